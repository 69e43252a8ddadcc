/*
 * Folds ledger rows into one by adding up amount, quantity and foreign value, each multiplied by
 * its row's direction.
 */
#include "cashflow/LedgerRowSums.h"

CCwBill SumLedgerRows(const QList<CQords>& rows)
{
    CCwBill sum = rows.isEmpty() ? CCwBill() : CCwBill(rows.first());
    sum.GetStr(CCwBill::ColAccount).clear();
    for (int g = 0; g < 15; ++g)
        sum.GetStr(CCwBill::ColAux0 + g).clear();
    sum.GetStr(CCwBill::ColSummary).clear();
    sum.GetStr(CCwBill::ColMainSummary).clear();
    // The totals carry their own sign, so F is 1: 500 with F 1 and 200 with F -1 give 300.
    sum.GetLong(CCwBill::ColDirection) = 1;
    for (const int c : {CCwBill::ColAmount, CCwBill::ColQuantity, CCwBill::ColForeign}) {
        double total = 0;
        for (const CQords& row : rows)
            total += row.GetLong(CCwBill::ColDirection) * row.GetDouble(c);
        sum.GetDouble(c) = total;
    }
    return sum;
}
