/*
 * Sets up a balance document without any window and reads it back by caption, for tests. The
 * constructor fixes the request and conditions, load() then fills the rows, and the readers look
 * into those rows, so they are of use only after load().
 */
#pragma once

#include "books/analysis/CwBalDoc.h"

// A balance table (kind 1) or turnover table (kind 6) up to March 2023 by default, with the
// cells read by column caption.
class TestBalDoc : public CCwBalDoc {
public:
    TestBalDoc(CQodbs* db, int kind, bool direction, const QString& allowed = QString(), int amountKind = 0,
               const QString& month = QStringLiteral("202303"))
    {
        SetDb(db);
        SetModuleNumber(1);
        SetDocKey(106);
        CQoOpenRequest request;
        request.key = 106;
        request.flag = 106;
        request.number = kind;
        SetRequest(request);
        QStringList& c = Conditions();
        // Replaces the whole list with blanks first, so that only the conditions set below differ
        // from empty.
        c = QStringList(kConditionCount, QString());
        c[2] = month;
        c[43] = QStringLiteral("15");
        c[81] = direction ? QStringLiteral("1") : QStringLiteral("0");
        c[6] = QStringLiteral("1");
        c[24] = allowed;
        c[80] = QString::number(amountKind);
    }
    void load()
    {
        InitDefaults();
        BeforeLoad();
        LoadData();
        FillBody(1);
    }
    // The shown cells of the row by column caption.
    QString cell(int row, const QString& caption) const
    {
        // p counts shown columns, while ColumnMap() leads from p to the template column that holds
        // the caption. The first match wins.
        for (int p = 0; p < ShownCount(); ++p)
            if (Template().columns.at(ColumnMap().at(p)).GetName() == caption)
                return Rows().at(row).value(p);
        // Differs from an empty cell, so a mistyped caption can't pass for a blank.
        return QStringLiteral("<no column>");
    }
    QString total(const QString& caption)
    {
        QStringList totals;
        BuildTotalsRow(0, -1, totals);
        for (int p = 0; p < ShownCount(); ++p)
            if (Template().columns.at(ColumnMap().at(p)).GetName() == caption)
                return totals.value(p);
        return QStringLiteral("<no column>");
    }
    QStringList codes() const
    {
        QStringList out;
        // The cell just past the shown ones holds the row's code.
        for (const QStringList& r : Rows())
            out << r.value(ShownCount() + 0);
        return out;
    }
};
