#pragma once

// 余额及发生额表 of a whole year, rows by account and 部门, empty rows deleted, as the
// benchmarks load it; and the one grouped statement of the same sums (opening, debit, credit
// and closing balance per account and item) that it is measured against.

#include "accounts/CwDataType.h"
#include "books/analysis/CwBalDoc.h"
#include "foundation/database/SqlConditions.h"

#include <cmath>

class CBenchYearTable : public CCwBalDoc {
public:
    // The table of the year; of one unit when unit is not empty.
    CBenchYearTable(CQodbs* db, int year, const QString& unit = QString())
    {
        SetDb(db);
        SetModuleNumber(1);
        SetDocKey(106);
        if (!unit.isEmpty())
            SetUnit(unit);
        CQoOpenRequest request;
        request.key = 106;
        request.flag = 106;
        request.number = 6;
        SetRequest(request);
        QStringList& c = Conditions();
        c = QStringList(kConditionCount, QString());
        c[0] = QStringLiteral("1");
        c[1] = QString::number(year) + QStringLiteral("01");
        c[2] = QString::number(year) + QStringLiteral("12");
        c[6] = QStringLiteral("1");
        c[43] = QString::number(kQoKeyAccount);
        c[44] = QStringLiteral("0");
    }
    bool load()
    {
        InitDefaults();
        BeforeLoad();
        if (!LoadData())
            return false;
        FillBody(1);
        return true;
    }
    // The sum of a value column over the rows.
    double columnSum(const QString& caption) const
    {
        for (int p = 0; p < ShownCount(); ++p) {
            if (Template().columns.at(ColumnMap().at(p)).GetName() != caption)
                continue;
            double sum = 0;
            for (const QStringList& row : Rows())
                sum += row.value(p).toDouble();
            return sum;
        }
        return qQNaN();
    }
};

// The bare statement of the same year (and unit): per account and item the opening, the
// debit and credit turnovers and the closing balance.
inline QString BenchYearTableSql(int year, const QString& unit = QString())
{
    const QString from = QString::number(year) + QStringLiteral("01");
    const QString to = QString::number(year) + QStringLiteral("12");
    QString sql = QStringLiteral("Select KNO,K0,"
                                 "Sum(Case When YE='0' Or TT<'%1' Then F*MY Else 0 End),"
                                 "Sum(Case When YE<>'0' And TT>='%1' And F=1 Then MY Else 0 End),"
                                 "Sum(Case When YE<>'0' And TT>='%1' And F=-1 Then MY Else 0 End),"
                                 "Sum(F*MY) "
                                 "From CWBOOK1 Where TT<='%2' And OPR1<>''")
                      .arg(from, to);
    if (!unit.isEmpty())
        sql += QStringLiteral(" And HDO=") + QuoteText(unit);
    return sql + QStringLiteral(" Group By KNO,K0");
}

// The table's turnovers against the statement's: "" when they agree, else both.
inline QString CompareYearTable(const CBenchYearTable& table, const QStringList (&cols)[6], int rows)
{
    double bare[2] = {0, 0};
    for (int r = 0; r < rows; ++r) {
        bare[0] += cols[3].at(r).toDouble();
        bare[1] += cols[4].at(r).toDouble();
    }
    const double debit = table.columnSum(QStringLiteral("借方发生额"));
    const double credit = table.columnSum(QStringLiteral("贷方发生额"));
    if (std::fabs(debit - bare[0]) <= 0.01 && std::fabs(credit - bare[1]) <= 0.01)
        return QString();
    return QStringLiteral("turnovers %1/%2, bare %3/%4")
        .arg(debit, 0, 'f', 2)
        .arg(credit, 0, 'f', 2)
        .arg(bare[0], 0, 'f', 2)
        .arg(bare[1], 0, 'f', 2);
}
