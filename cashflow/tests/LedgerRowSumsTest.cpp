/*
 * Checks SumLedgerRows on three rows worked out by hand and on an empty list, reading the result
 * back through CCwBill.
 */
#include "cashflow/CashFlowGeneration.h"
#include "ledger/CCwBill.h"

#include <gtest/gtest.h>

// Debits add, credits subtract, in each of the three amounts; the row names no account or
// summary of any one row.
TEST(LedgerRowSums, TheSumIsSignedByDirectionAndNamesNoAccount)
{
    const auto row = [](const char* account, int f, double my, double nu, double wb) {
        CCwBill r;
        r.SetUnit(QStringLiteral("01"));
        r.GetStr(CCwBill::ColNumber) = QStringLiteral("0007");
        r.GetStr(CCwBill::ColAccount) = QString::fromLatin1(account);
        r.GetStr(CCwBill::ColAux0 + 2) = QStringLiteral("0201");
        r.GetStr(CCwBill::ColSummary) = QStringLiteral("收款");
        r.GetLong(CCwBill::ColDirection) = f;
        r.GetDouble(CCwBill::ColAmount) = my;
        r.GetDouble(CCwBill::ColQuantity) = nu;
        r.GetDouble(CCwBill::ColForeign) = wb;
        return CQords(r);
    };
    // By direction the amounts give 100 - 60 + 5 = 45, because a credit of -5 adds; quantities
    // give 2 - 1 - 0 = 1 and foreign amounts 10 - 0 - 3 = 7.
    const CCwBill sum(SumLedgerRows({row("1001", 1, 100, 2, 10), row("4001", -1, 60, 1, 0), row("4002", -1, -5, 0, 3)}));
    EXPECT_EQ(sum.GetLong(CCwBill::ColDirection), 1);
    EXPECT_DOUBLE_EQ(sum.GetDouble(CCwBill::ColAmount), 45);
    EXPECT_DOUBLE_EQ(sum.GetDouble(CCwBill::ColQuantity), 1);
    EXPECT_DOUBLE_EQ(sum.GetDouble(CCwBill::ColForeign), 7);
    EXPECT_EQ(sum.AccountKey(), QString());
    EXPECT_EQ(sum.GetStr(CCwBill::ColSummary), QString());

    // An empty list still yields a usable row: direction 1 and a zero amount.
    const CCwBill none(SumLedgerRows({}));
    EXPECT_EQ(none.GetLong(CCwBill::ColDirection), 1);
    EXPECT_DOUBLE_EQ(none.GetDouble(CCwBill::ColAmount), 0);
}
