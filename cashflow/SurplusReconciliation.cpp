/*
 * Builds the table that leads from the budget surplus of a voucher range to its current surplus.
 * BuildReconciliationTable sums the signed difference records by item code, takes both surpluses
 * from ComputeSurplusTotals under the same range condition, loads the items in code order and
 * rolls the sums up by code prefix. A read that fails ends the build before the caller's rows are
 * assigned.
 */
#include "cashflow/SurplusReconciliation.h"

#include "cashflow/CashFlowItems.h"
#include "cashflow/DifferenceRegeneration.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"

#include <algorithm>
#include <utility>

bool LoadDifferenceItems(CQodbs* db, QList<CQords>& items)
{
    CCashFlow reader;
    if (CQordsSql::Select(reader, db, QoDifferenceItems, QString(), &items) < 0)
        return false;
    // The select passes no order, so the promised code order comes from this sort alone.
    std::stable_sort(items.begin(), items.end(),
                     [](const CQords& a, const CQords& b) { return a.GetCode() < b.GetCode(); });
    reader.SetLevelNumbers(items);
    return true;
}

int ComputeSurplusTotals(CQodbs* db, CCwBill (&records)[2], const QString& condition)
{
    // Each account's rows count once, with its unit's own account or else the public one.
    QList<CQords> sums;
    if (ReadAccountClassSums(db, QStringLiteral("Where ") + condition, false, sums) < 0)
        return 0;
    const char16_t* names[2] = {u"当期盈余", u"预算结余"};
    for (int i = 0; i < 2; ++i) {
        records[i] = CCwBill();
        records[i].GetStr(CCwBill::ColSummary) = QString::fromUtf16(names[i]);
        records[i].GetLong(CCwBill::ColDirection) = 1;
        // Credits count as negative in the sums: income of 100 and expense of 60 total -40, and
        // the minus makes that a surplus of 40. The direction stays 1, so a deficit shows as a
        // negative amount.
        records[i].GetDouble(CCwBill::ColAmount) = -SurplusOfClasses(sums, i == 1);
    }
    return 1;
}

int ComputeSurplusTotals(CQodbs* db, CCwBill (&records)[2], const CQoVoucherRange& range)
{
    return ComputeSurplusTotals(db, records, BuildVoucherRangeCondition(range));
}

int BuildReconciliationTable(CQodbs* db, const CQoVoucherRange& range, QList<QoReconciliationRow>& rows)
{
    QStringList sums[3];
    if (db->QueryColumns(QStringLiteral("Select KNO,'',sum(f*my) From %1 Where %2 Group By KNO Order By KNO")
                             .arg(CCwBill::GetBookTableName(false, QoLedgerBook1, 2), BuildVoucherRangeCondition(range)),
                         sums, 3)
        < 0)
        return 0;
    // Added up from the sums themselves and not from the rows below, where the amount of a
    // sub-item counts again in each of its parents.
    double total = 0;
    for (const QString& s : std::as_const(sums[2]))
        total += s.toDouble();
    CCwBill surplus[2];
    if (!ComputeSurplusTotals(db, surplus, range))
        return 0;
    QList<CQords> items;
    if (!LoadDifferenceItems(db, items))
        return 0;
    const double budget = surplus[1].GetDouble(CCwBill::ColAmount);
    QList<QoReconciliationRow> out{{QString(), QStringLiteral("本期预算结余（本期预算收支差额）"), budget}};
    for (const CQords& item : std::as_const(items)) {
        const QString code = item.GetCode();
        double amount = 0;
        for (int r = 0; r < sums[0].size(); ++r)
            if (sums[0].at(r).trimmed().startsWith(code))
                amount += sums[2].at(r).toDouble();
        const int level = qMax(0, int(item.GetLong(CCashFlow::ColLevel)));
        // The item's direction turns the signed sum to its own side: a sum of -30 under an item of
        // direction -1 shows as 30.
        out << QoReconciliationRow{QString(level, u' ') + code, CCashFlow(item).GetOutlineLabel(items),
                                   item.GetLong(CCashFlow::ColDirection) * amount};
    }
    out << QoReconciliationRow{QString(), QStringLiteral("调整后得到的当期盈余"), budget + total}
        << QoReconciliationRow{QString(), QStringLiteral("本期实际盈余（本年收入与费用的差额）"),
                               surplus[0].GetDouble(CCwBill::ColAmount)};
    rows = out;
    return 1;
}
