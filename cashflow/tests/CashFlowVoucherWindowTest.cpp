#include "CashFlowFixture.h"

#include "vouchers/tests/VoucherDocFixture.h"

// The voucher window with the cash-flow services installed, the administrative item list and
// the standard links.
class CashFlowWindowTest : public VoucherDocTest {
protected:
    void SetUp() override
    {
        InstallCashFlowTables();
        VoucherDocTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        account(QStringLiteral("4001"), QString(), -1, 5);
        account(QStringLiteral("5001"), QString(), 1, 6);
        account(QStringLiteral("2302"), QString(), -1, 1);
        ASSERT_TRUE(CCashFlow::InstallDefaultItems(QoCashFlowItems, 1, &db)) << error().toStdString();
        for (CCashFlowPrg link : StandardLinks())
            ASSERT_EQ(CQordsSql::Insert(link, &db, 0), 1) << error().toStdString();
        SetVoucherServices(&CashFlowVoucherServices());
    }
    void TearDown() override
    {
        SetVoucherServices(nullptr);
        VoucherDocTest::TearDown();
    }
    QString serverDatabase() override
    {
        return ServerDatabaseWithTables(*app, QStringLiteral("qolt_template_cashflow"));
    }
};

TEST_P(CashFlowWindowTest, ReceiptSavedInTheWindowGetsItsRecords)
{
    auto doc = newVoucher();
    doc->LoadRows({entry("1001", 1, 100), entry("4001", -1, 100)});
    ASSERT_EQ(doc->OnFileSave(), 1) << error().toStdString() << told.join(u'|').toStdString();
    EXPECT_EQ(column("Select KNO From CWBOOKC"), QStringList{"111"});
    EXPECT_DOUBLE_EQ(scalar("Select Sum(F*MY) From CWBOOKC").toDouble(), 100);
    QList<CQords> stored;
    EXPECT_EQ(CheckVoucherCashFlow(&db, QString(), "202304", "J0001", stored), 1) << error().toStdString();
}

// A voucher that moves cash against an account no link explains is refused with the reason,
// and nothing of it is written.
TEST_P(CashFlowWindowTest, UnexplainedCashIsRefused)
{
    auto doc = newVoucher();
    doc->LoadRows({entry("1001", 1, 100), entry("2001", -1, 100)});
    EXPECT_EQ(doc->OnFileSave(), 0);
    EXPECT_TRUE(told.join(u'|').contains(QStringLiteral("凭证中的科目：2001的贷方"))) << told.join(u'|').toStdString();
    EXPECT_EQ(count("CWDIR1"), 0);
    EXPECT_EQ(count("CWBOOK1"), 0);
    EXPECT_EQ(count("CWBOOKC"), 0);
}

QOLT_ENGINE_SUITE(CashFlowWindowTest);
