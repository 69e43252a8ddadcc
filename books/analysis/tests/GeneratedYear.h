#pragma once

// A generated year of the accounting book, for the analysis tables' cross-check (small) and
// their benchmark (200,000 lines): first-level accounts, debit ones ("13…") and credit ones
// ("22…", clear of the test fixtures' charts), each with second-level accounts that carry auxiliary group 0 (部门); the items of
// that group; opening rows on every leaf account and item; and reviewed vouchers of two
// lines each, one debit and one credit of the same amount, spread over the twelve months.
// Every voucher and the openings balance, so the whole book does.

#include "accounts/CQoPrj.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "ledger/CCwBill.h"

#include <QList>
#include <QString>

struct CGeneratedYear {
    int year = 2026;
    int firstLevel = 40; // first-level accounts; the last quarter of them are credit accounts
    int children = 5;    // second-level accounts under each
    int items = 30;      // items of auxiliary group 0
    int lines = 200000;  // reviewed voucher lines, two a voucher
    int debitBase = 1301; // the first debit and credit first-level codes
    int creditBase = 2201;
    QString unit;        // the unit of the book's rows; none when empty

    bool IsCredit(int first) const { return first >= firstLevel - firstLevel / 4; }
    QString FirstLevel(int first) const
    {
        return IsCredit(first) ? QString::number(creditBase + first) : QString::number(debitBase + first);
    }
    int Leaves() const { return firstLevel * children; }
    // Leaf l lies under first-level account l / children.
    QString Leaf(int l) const
    {
        return FirstLevel(l / children) + QStringLiteral("%1").arg(l % children + 1, 2, 10, QLatin1Char('0'));
    }
    QString Item(int i) const { return QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')); }

    // The chart, the items and the book's rows, in one transaction; false (with the data
    // file's error) when a write fails.
    bool Fill(CQodbs& db) const
    {
        CQoTransaction trans(&db);
        return FillChart(db) && FillBook(db) && trans.Commit();
    }

    // The chart and the items alone.
    bool FillChart(CQodbs& db) const
    {
        // The fixed groups, as a new data file holds them: group 0 is 部门.
        if (!CQoPrj().InstallFixedGroups(&db, false))
            return false;
        for (int f = 0; f < firstLevel; ++f) {
            const int direction = IsCredit(f) ? -1 : 1;
            CQoPrj top(FirstLevel(f), QString(), QStringLiteral("科目") + FirstLevel(f), direction, 0, QString(), QString());
            if (CQordsSql::Insert(top, &db, QoAccountLedger) != 1)
                return false;
            for (int c = 0; c < children; ++c) {
                const QString code = Leaf(f * children + c);
                CQoPrj leaf(code, FirstLevel(f), QStringLiteral("科目") + code, direction, 0, QString(), QString());
                leaf.SetAuxiliaryMode(0, 1);
                if (CQordsSql::Insert(leaf, &db, QoAccountLedger) != 1)
                    return false;
            }
        }
        for (int i = 0; i < items; ++i) {
            CQoPrj item(Item(i), QString(), QStringLiteral("部门") + Item(i), 1, 0, QString(), QString());
            if (CQordsSql::Insert(item, &db, QoAccountSubjects + 0) != 1)
                return false;
        }
        return true;
    }

    // The openings and the vouchers of the year, of the unit when one is set.
    bool FillBook(CQodbs& db) const
    {
        QList<CQords> rows;
        rows.reserve(lines + Leaves() * items);
        // Openings: each debit leaf and item against a credit one, in pairs of one amount.
        const int creditLeaves = (firstLevel / 4) * children;
        const int debitLeaves = Leaves() - creditLeaves;
        int n = 0;
        for (int l = 0; creditLeaves > 0 && l < debitLeaves; ++l) {
            for (int i = 0; i < items; ++i, ++n) {
                const double amount = 1000 + (n % 89) * 10.5;
                rows << Row(QStringLiteral("01"), 1, Leaf(l), Item(i), 1, amount, true, QString(), n)
                     << Row(QStringLiteral("01"), 1, Leaf(debitLeaves + n % creditLeaves), Item((i + l) % items), -1,
                            amount, true, QString(), n);
            }
        }
        // Vouchers: line 2v on one leaf and item, line 2v + 1 on another, debit and credit in turn.
        for (int v = 0; v < lines / 2; ++v) {
            const int month = v % 12 + 1;
            const QString mm = QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
            const QString number = QStringLiteral("J%1").arg(v / 12 + 1, 5, 10, QLatin1Char('0'));
            const double amount = (v % 997) * 1.25 + 0.5;
            const int a = (v * 7) % Leaves();
            const int b = (v * 13 + 5) % Leaves();
            const int f = v % 3 ? 1 : -1;
            rows << Row(mm, v % 27 + 1, Leaf(a), Item(v % items), f, amount, false, number, 1)
                 << Row(mm, v % 27 + 1, Leaf(b), Item((v / 3) % items), -f, amount, false, number, 2);
        }
        CCwBill writer;
        return CQordsSql::InsertRecords(writer, &db, QoLedgerBook1, rows) == 1;
    }

    // One reviewed line of the year's month and day; an opening row (YE '0') without a number.
    CCwBill Row(const QString& month, int day, const QString& account, const QString& item, int f, double amount,
                bool opening, const QString& number, int line) const
    {
        CCwBill row;
        row.SetUnit(unit);
        row.GetStr(CCwBill::ColMonth) = QString::number(year) + month;
        row.GetStr(CCwBill::ColDate) = row.GetStr(CCwBill::ColMonth) + QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
        row.GetStr(CCwBill::ColNumber) = number;
        row.GetLong(CCwBill::ColLine) = line;
        row.GetStr(CCwBill::ColAccount) = account;
        row.GetStr(CCwBill::ColAux0) = item;
        row.GetStr(CCwBill::ColSummary) = opening ? QStringLiteral("期初") : QStringLiteral("摘要");
        row.GetStr(CCwBill::ColMaker) = QStringLiteral("001");
        row.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
        row.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
        row.GetStr(CCwBill::ColBalance) = opening ? QStringLiteral("0") : QStringLiteral("1");
        row.GetLong(CCwBill::ColDirection) = f;
        row.GetDouble(CCwBill::ColAmount) = amount;
        return row;
    }
};
