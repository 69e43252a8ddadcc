#pragma once

#include "books/archive/ZwBookDoc.h"
#include "ledger/tests/VoucherFixture.h"

#include <QStringList>

// An archive document of the voucher tests' 2023 data file, made without a window.
class TestArchive : public CZwBookDoc {
public:
    TestArchive(CQodbs* db, int module)
    {
        SetDb(db);
        SetModuleNumber(module);
        SetDocKey(kTemplateKey);
        InitDefaults();
        year = QStringLiteral("2023");
    }
    // The cells of the page now shown.
    const QList<CVrlCell>& page()
    {
        QueryRows();
        return cells;
    }
    // The first cell with the text, or null.
    const CVrlCell* find(const QString& text) const
    {
        for (const CVrlCell& c : cells) {
            if (c.text == text)
                return &c;
        }
        return nullptr;
    }
    QStringList texts() const
    {
        QStringList out;
        for (const CVrlCell& c : cells)
            out << c.text;
        return out;
    }
};

// Reviewed rows of 2023: 1001 and 2001 in January to March.
class ArchiveTest : public VoucherTest {
protected:
    void post(const QString& date, const QString& account, int f, double amount, const QString& staff = QString())
    {
        CCwBill r = line(QString(), date.left(6), QStringLiteral("J%1").arg(++number, 4, 10, QLatin1Char('0')), account, f,
                         amount);
        r.GetStr(CCwBill::ColDate) = date;
        r.GetStr(CCwBill::ColMaker) = QStringLiteral("001");
        r.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
        r.GetStr(CCwBill::ColAux0 + 1) = staff;
        insert(r);
    }
    void postQuarter()
    {
        for (int m = 1; m <= 3; ++m) {
            const QString date = QStringLiteral("2023%1%2").arg(m, 2, 10, QLatin1Char('0')).arg(10);
            post(date, QStringLiteral("1001"), 1, 100 * m);
            post(date, QStringLiteral("2001"), -1, 100 * m);
        }
    }
    int number = 0;
};
