#include "CashierCoreFixture.h"

#include "cashier/BillDetailSums.h"
#include "cashier/YsMoney.h"

#include <gtest/gtest.h>

// Cheques of April 2023 on the staff account 1122 (group B): 0001 and 0002 for staff 001, 0003
// for staff 002.
class BillDetailTest : public CashierCoreTest {
protected:
    void SetUp() override
    {
        CashierCoreTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        bill(QStringLiteral("0001"), QStringLiteral("001"), 30);
        bill(QStringLiteral("0002"), QStringLiteral("001"), 20);
        bill(QStringLiteral("0003"), QStringLiteral("002"), 5);
    }
    void bill(const QString& number, const QString& staff, double amount)
    {
        CYsMoney row = billRow(QString(), 1, 0, number, QStringLiteral("202304"), amount);
        row.GetStr(CYsMoney::ColDate) = QStringLiteral("202304") + number.right(2);
        row.SetInt(CYsMoney::ColAccountBook, 1);
        row.GetStr(CYsMoney::ColAccount) = QStringLiteral("1122");
        row.GetStr(CYsMoney::ColAux0 + 1) = staff;
        ASSERT_TRUE(saveBill({row})) << db.GetLastError().toStdString();
    }
};

TEST_P(BillDetailTest, CumulativeAmountReachesSqlEscaped)
{
    CYsMoney bill = billRow(QString(), 1, 0, QStringLiteral("0002' Or '1'='1"), QStringLiteral("202304"), 1);
    bill.GetStr(CYsMoney::ColAccount) = QStringLiteral("1122%");
    bool ok = false;
    CQoShowErrors quiet(&db, false);
    EXPECT_EQ(GetCumulativeBillAmount(&db, bill, &ok), 0);
    EXPECT_TRUE(ok) << db.GetLastError().toStdString();
}

QOLT_ENGINE_SUITE(BillDetailTest);
