/*
 * Computes the cash flow statement of a voucher range from the ledger tables. BuildCashFlowAmounts
 * reads the items, sums the cash-flow records by item code in one grouped query, rolls those sums
 * up onto the items and appends two closing rows, the second summed from the cash accounts by
 * addCashMovement. The three figures of a row travel together, carried in one bill. Results are
 * collected in local lists and handed over only at the end, after the last query that can fail.
 */
#include "cashflow/CashFlowStatement.h"

#include "accounts/CQoPrj.h"
#include "cashflow/CashFlowItems.h"
#include "cashflow/CashFlowLinks.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "ledger/CCwBill.h"
#include "ledger/LedgerQueries.h"

#include <algorithm>

namespace {

// "sum(f*my)" and the two related-unit parts.
QString sumList(const QString& relatedPrefix)
{
    QString list = QStringLiteral("sum(f*my)");
    for (int voucherClass = 0; voucherClass < 2; ++voucherClass) {
        LedgerSelection related;
        related.related = CQoBookFilter{.dataType = voucherClass,
                                        .relatedSelection = 1,
                                        .relatedUnit = relatedPrefix,
                                        .openingForm = 1,
                                        .openingSides = 0};
        // The case gives 1 for a matching record and 0 for the rest: a record with f = -1 and my =
        // 200 adds -200 to the part when it matches and nothing otherwise.
        list += QStringLiteral(",sum(f*my*%1)")
                    .arg(BuildLedgerCase(related, {QStringLiteral("1"), {}}, QStringLiteral("0")).Inline());
    }
    return list;
}

// The movements of the period of the pattern's accounts, of every voucher flag and class.
LedgerSelection periodMovements(const CQoVoucherRange& period, const CCwBill& pattern)
{
    LedgerSelection s = VoucherRangeSelection(period);
    s.flag = -1;
    s.voucherClass = -1;
    s.IncludeAccountOf(pattern);
    return s;
}

// Carries the three sums in the amount, quantity and foreign columns so that the bill's own
// accumulation adds them together; here the last two hold the related-unit parts, not quantities
// or currency. The direction is 1 because the sums are already signed.
CCwBill sumsRow(double my, double nu, double wb)
{
    CCwBill row;
    row.GetLong(CCwBill::ColDirection) = 1;
    row.GetDouble(CCwBill::ColAmount) = my;
    row.GetDouble(CCwBill::ColQuantity) = nu;
    row.GetDouble(CCwBill::ColForeign) = wb;
    return row;
}

// The net movement of the cash accounts of asset class (links of class 0) into total.
bool addCashMovement(CQodbs* db, const CQoVoucherRange& period, const QString& sums, CCwBill& total)
{
    QList<CQords> links;
    if (BuildCashFlowLinkWhere(db, links, 0) < 0)
        return false;
    const QString table = CCwBill::GetBookTableName(false, QoLedgerBook1, 0);
    for (const CQords& link : std::as_const(links)) {
        CQoPrj account;
        const int found = account.FindByUnitCode(db, QoAccountLedger, QString(),
                                                 link.GetStr(CCashFlowPrg::ColAccount).trimmed(), 0);
        // A failed search ends the statement, whereas an account that does not exist or has a
        // non-zero attribute 1 is merely left out.
        if (found < 0)
            return false;
        if (found == 0 || account.GetAttribute(1) != 0)
            continue;
        const QString where =
            BuildLedgerWhere(periodMovements(period, CCwBill(MakeBillFromCashFlowLink(link)))).Inline();
        QList<CQov> values;
        // The three-text arg() replaces its markers in one pass, so a percent sign followed by a
        // digit inside the condition is not taken for a marker. The sums are read from position 1
        // on.
        const int count = db->QueryValues(QStringLiteral("%1 From %2 Where %3").arg(sums, table, where), values);
        if (count < 0)
            return false;
        if (count > 0)
            total.AccumulateAmounts(sumsRow(values.value(1).GetDouble(), values.value(2).GetDouble(),
                                            values.value(3).GetDouble()));
    }
    return true;
}

} // namespace

int BuildCashFlowAmounts(CQodbs* db, const CQoVoucherRange& period, const QString& relatedPrefix,
                         QList<CQords>& items, QList<double> (&amounts)[3])
{
    const QString sums = sumList(relatedPrefix);

    QList<CQords> list;
    CCashFlow reader;
    if (CQordsSql::Select(reader, db, QoCashFlowItems, QStringLiteral("Order By KNO"), &list) < 0)
        return 0;
    // Sorted again here because the database's collation may order codes differently from QString.
    std::stable_sort(list.begin(), list.end(),
                     [](const CQords& a, const CQords& b) { return a.GetCode() < b.GetCode(); });

    const QString where = BuildLedgerWhere(periodMovements(period, CCwBill())).Inline();
    QList<QStringList> result(4);
    if (db->QueryColumns(QStringLiteral("Select %1,rtrim(KNO) From %2 Where %3 Group By KNO Order By KNO")
                             .arg(sums, CCwBill::GetBookTableName(false, QoLedgerCashFlow % 100, QoLedgerCashFlow / 100),
                                  where),
                         result.data(), 4)
        < 0)
        return 0;
    QList<CQords> records;
    CCwBill total = sumsRow(0, 0, 0);
    for (qsizetype r = 0; r < result[0].size(); ++r) {
        CCwBill row = sumsRow(result[0].at(r).toDouble(), result[1].at(r).toDouble(), result[2].at(r).toDouble());
        row.GetStr(CCwBill::ColAccount) = result[3].at(r);
        // The total adds the grouped records, not the item rows: a record under a sub-item also
        // counts in the items above it, so adding rows would count it more than once.
        total.AccumulateAmounts(row);
        records << row;
    }
    CCwBill cash = sumsRow(0, 0, 0);
    if (!addCashMovement(db, period, sums, cash))
        return 0;

    QList<double> out[3];
    for (QList<double>& a : out)
        a.fill(0, list.size());
    for (int i = 0; i < list.size(); ++i) {
        const CQords sum = SumCashFlowItemRecords(list.at(i), records);
        out[0][i] = sum.GetDouble(CCwBill::ColAmount);
        out[1][i] = sum.GetDouble(CCwBill::ColQuantity);
        out[2][i] = sum.GetDouble(CCwBill::ColForeign);
    }
    reader.SetLevelNumbers(list);
    for (CQords& item : list) {
        CCashFlow labelled(item);
        item.GetStr(CCashFlow::ColName) = labelled.GetOutlineLabel(list);
    }
    // Indented only after the sums and labels were made from the plain codes. An item of level 2
    // with code 0101 becomes two blanks and 0101; qMax keeps a negative level from giving a
    // negative length.
    for (CQords& item : list)
        item.SetCode(QString(qMax(0, int(item.GetLong(CCashFlow::ColLevel))), u' ') + item.GetCode());
    for (const auto& [name, row] : {std::pair{QStringLiteral("现金流量合计"), total},
                                    std::pair{QStringLiteral("现金和现金等价物会计账户净增加额"), cash}}) {
        CCashFlow summary;
        summary.GetStr(CCashFlow::ColName) = name;
        summary.GetLong(CCashFlow::ColDirection) = 1;
        // Each closing row is added to the list and to the three amount lists together, which
        // keeps an item and its amounts at the same index.
        list << summary;
        out[0] << row.GetDouble(CCwBill::ColAmount);
        out[1] << row.GetDouble(CCwBill::ColQuantity);
        out[2] << row.GetDouble(CCwBill::ColForeign);
    }
    items = list;
    for (int k = 0; k < 3; ++k)
        amounts[k] = out[k];
    return 1;
}

int GetCashFlowAmounts(CQodbs* db, const CQoVoucherRange& period, QList<CQords>& items, QList<double>& amounts)
{
    QList<double> all[3];
    if (!BuildCashFlowAmounts(db, period, QString(), items, all))
        return 0;
    amounts = all[0];
    return 1;
}
