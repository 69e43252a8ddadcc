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

// A fixed asset bought in cash gets its difference record; a voucher that breaks a combination
// rule is refused with the rule, and nothing of it is written.
TEST_P(CashFlowWindowTest, DifferencesAreWrittenAndRulesKept)
{
    // 1601 固定资产 bought under item 121; 8201 the budget side's 资金结存, a cash account.
    account(QStringLiteral("1601"), QString(), 1, 0);
    account(QStringLiteral("8201"), QString(), -1, 9);
    for (CCashFlowPrg link : {Link(0, QString(), 1, QStringLiteral("8201")), Link(1, QStringLiteral("121"), 1, QStringLiteral("1601"))})
        ASSERT_EQ(CQordsSql::Insert(link, &db, 0), 1) << error().toStdString();
    ASSERT_TRUE(CCashFlow::InstallDefaultItems(QoDifferenceItems, 1, &db)) << error().toStdString();

    auto purchase = newVoucher();
    purchase->LoadRows({entry("1601", 1, 500), entry("1001", -1, 500), entry("8001", 1, 500), entry("8201", -1, 500)});
    ASSERT_EQ(purchase->OnFileSave(), 1) << error().toStdString() << told.join(u'|').toStdString();
    EXPECT_EQ(column("Select KNO From CWBOOKD"), QStringList{"1123"});
    EXPECT_DOUBLE_EQ(scalar("Select Sum(F*MY) From CWBOOKD").toDouble(), 500);

    CZwPrjRuler rule = RuleOf(QStringLiteral("(禁用)1122×B002"));
    ASSERT_TRUE(rule.SaveAccountRule(&db, true, CZwPrjRuler())) << error().toStdString();
    const int lines = count("CWBOOK1");
    const int cash = count("CWBOOKC");
    auto refused = newVoucher();
    refused->LoadRows({entry("1001", 1, 100), entry("1122", -1, 100, QString(), "002")});
    EXPECT_EQ(refused->OnFileSave(), 0);
    EXPECT_TRUE(told.contains(QStringLiteral("分录行科目“1122\\B002”违背凭证科目组合规则“(禁用)1122×B002”")))
        << told.join(u'|').toStdString();
    EXPECT_EQ(count("CWBOOK1"), lines);
    EXPECT_EQ(count("CWBOOKC"), cash);
}

QOLT_ENGINE_SUITE(CashFlowWindowTest);
