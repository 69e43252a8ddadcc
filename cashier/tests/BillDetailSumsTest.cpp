/*
 * Checks that the cumulative bill sum takes quotes and wildcards in a bill's values as plain text.
 */
#include "BillDetailBills.h"
#include "CashierCoreFixture.h"

#include "cashier/BillDetailSums.h"
#include "cashier/YsMoney.h"

#include <gtest/gtest.h>

// The cheques of BillDetailBills.h on the core data file.
class BillDetailTest : public BillDetailBillsOf<CashierCoreTest> {};

TEST_P(BillDetailTest, CumulativeAmountReachesSqlEscaped)
{
    // Unescaped, the quote would end the literal and the Or could match the stored cheques.
    CYsMoney bill = billRow(QString(), 1, 0, QStringLiteral("0002' Or '1'='1"), QStringLiteral("202304"), 1);
    bill.GetStr(CYsMoney::ColAccount) = QStringLiteral("1122%");
    bool ok = false;
    CQoShowErrors quiet(&db, false);
    EXPECT_EQ(GetCumulativeBillAmount(&db, bill, &ok), 0);
    // A sum of 0 alone would not prove the query ran.
    EXPECT_TRUE(ok) << db.GetLastError().toStdString();
}

QOLT_ENGINE_SUITE(BillDetailTest);
