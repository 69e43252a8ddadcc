/*
 * Describes the exchange-rate table, reads its rows and carries the latest rates onto the first
 * day of a new year. Days are kept as yyyymmdd text, so comparing or sorting the text gives date
 * order, which both the loading and the carrying rely on.
 */
#include "accounts/Wbr.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"

int CWbrTable::GetColumns(CQoDbColArray& columns) const
{
    CQoList::GetColumns(columns);
    // Currency and day form the key together, so a currency has at most one rate per day. The
    // positions must match the enum of CWbr, through which the values are read.
    columns << Col::Text(QStringLiteral("WNO"), QStringLiteral("代码"), 4).Key().Pos(CWbr::ColCurrency)
            << Col::Text(QStringLiteral("T"), QStringLiteral("启用时间"), 8).Key().Kind(QoKindDay).Pos(CWbr::ColDate)
            << Col::Number(QStringLiteral("MY1"), QStringLiteral("买入价"), 14, 6).Align(1).Pos(CWbr::ColBuying)
            << Col::Number(QStringLiteral("MY2"), QStringLiteral("卖出价"), 14, 6).Align(1).Pos(CWbr::ColSelling);
    return int(columns.size());
}

QString CWbrTable::GetCaption(int) const
{
    return QStringLiteral("外币汇率");
}

int CWbrTable::GetRightNo(int, int op) const
{
    switch (op) {
    case 0: case 10: return -1;
    case 1: case 2: case 3: return 35;
    case 11: case 12: case 13: return 35;
    case 20: return 512;
    case 21: return 509;
    default: return 0;
    }
}

CWbr::CWbr() : CQords(QoTableClassOf<CWbrTable>()) { }

QString CWbr::BuildWhere(const QString& code, const QString& datePrefix)
{
    const QString date = MakeLikeCondition(QStringLiteral("T"), datePrefix);
    const QString currency = code.isEmpty() ? QString() : QStringLiteral("WNO=") + QuoteText(code);
    return CombineConditions(1, date, currency, 2);
}

int CWbr::LoadRates(CQodbs* db, const QString& code, const QString& datePrefix, QList<CQords>& rows)
{
    rows.clear();
    if (!db)
        return -1;
    CWbr record;
    return CQordsSql::Select(record, db, 0, BuildWhere(code, datePrefix) + QStringLiteral(" Order By WNO,T DESC"), &rows);
}

int CWbr::ClearPeriodData(CQodbs* source, CQodbs* target, int, int, int newStartYear)
{
    if (!source || !target)
        return 0;
    CWbr record;
    const QString table = record.GetTableName(0);
    QStringList columns;
    // Columns that are not stored do not exist in the table and must stay out of the Select. The
    // prefix A. ties the fields to the outer table, as the subqueries read the same one.
    for (const CQoDbCol& c : record.GetColumns())
        if (c.IsStored() && !c.field.isEmpty())
            columns << QStringLiteral("A.") + c.field;
    // For 2025 this is the quoted 20250101. A currency with rates of 20241105 and 20241220 yields
    // the row of 20241220.
    const QString firstDay = QuoteText(QString::number(newStartYear) + QStringLiteral("0101"));
    // A currency that already has a rate of the first day keeps it: a second row of that day
    // would break the key and with it the whole clearing.
    const QString sql = QStringLiteral("Select ") + columns.join(u',') + QStringLiteral(" From ") + table
        + QStringLiteral(" As A Where A.T In (Select Max(T) From ") + table + QStringLiteral(" Where WNO=A.WNO And T<")
        + firstDay + QStringLiteral(") And Not Exists (Select WNO From ") + table
        + QStringLiteral(" Where WNO=A.WNO And T=") + firstDay + u')';
    QList<CQords> rows;
    // Callers look for the reason in target, so it is copied there unless both are the same
    // connection.
    if (source->Query(sql, rows, &record) < 0) {
        if (target != source)
            target->SetErrorText(source->GetLastError());
        return 0;
    }
    // Nothing to carry counts as success and has to leave here, since the last line accepts only a
    // positive result.
    if (rows.isEmpty())
        return 1;
    // Only the day changes; currency and both rates go over as they were, and the older row is not
    // touched.
    for (CQords& row : rows)
        row.GetStr(ColDate) = QString::number(newStartYear) + QStringLiteral("0101");
    return CQordsSql::InsertRecords(record, target, 0, rows) > 0 ? 1 : 0;
}
