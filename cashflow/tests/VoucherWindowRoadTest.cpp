/*
 * Saves vouchers through the document's own save and then reads the books back, so the voucher
 * checks, the cash-flow generation and the database writes are exercised together. The fixture
 * prepares the accounts, items and links that generation needs and only then hands the cash-flow
 * services to the voucher code. The test saves a receipt and a purchase, each giving one record in
 * its own table, then adds a combination rule and shows that a voucher breaking it leaves both
 * books as they were.
 */
#include "cashflow/CZwPrjRuler.h"
#include "cashflow/CashFlowItems.h"
#include "cashflow/CashFlowLinks.h"
#include "cashflow/CashFlowServices.h"
#include "cashflow/tests/CashFlowFixture.h"
#include "vouchers/tests/VoucherDocFixture.h"

// The voucher window on a data file with the cash-flow subsystem installed: cash on 1001 and
// 1002, 8201 the budget side's 资金结存, receipts of 1122 under item 114, fixed assets (1601)
// bought under item 121, and the default difference items.
class VoucherWindowRoadTest : public VoucherDocTest {
protected:
    void SetUp() override
    {
        InstallCashFlowTables();
        VoucherDocTest::SetUp();
        // A fatal failure or a skip in the base set-up only returns from that function, so it has
        // to be asked for here, or the accounts below would go into a half-built fixture.
        if (HasFatalFailure() || IsSkipped())
            return;
        account(QStringLiteral("1601"), QString(), 1, 0);
        account(QStringLiteral("8201"), QString(), -1, 9);
        ASSERT_TRUE(CCashFlow::InstallDefaultItems(QoCashFlowItems, 1, &db)) << error().toStdString();
        ASSERT_TRUE(CCashFlow::InstallDefaultItems(QoDifferenceItems, 1, &db)) << error().toStdString();
        for (const CCashFlowPrg& link :
             {Link(0, QString(), 1, QStringLiteral("1001")), Link(0, QString(), 1, QStringLiteral("1002")),
              Link(0, QString(), 1, QStringLiteral("8201")), Link(1, QStringLiteral("114"), -1, QStringLiteral("1122")),
              Link(1, QStringLiteral("121"), 1, QStringLiteral("1601"))}) {
            // The elements of the braced list are const, so each insert works on a copy of its
            // own.
            CCashFlowPrg row(link);
            ASSERT_EQ(CQordsSql::Insert(row, &db, 0), 1) << error().toStdString();
        }
        SetVoucherServices(&CashFlowVoucherServices());
    }
    void TearDown() override
    {
        // Runs even when SetUp returned early; the services are detached before the base fixture
        // is torn down.
        SetVoucherServices(nullptr);
        VoucherDocTest::TearDown();
    }
    QString serverDatabase() override { return ServerDatabaseWithTables(*app, QStringLiteral("qolt_template_cashflow")); }
};
QOLT_ENGINE_SUITE(VoucherWindowRoadTest);

TEST_P(VoucherWindowRoadTest, ASavedVoucherGetsItsRecordsAndARuleBreakingOneNothing)
{
    auto receipt = newVoucher();
    receipt->LoadRows({entry("1001", 1, 100), entry("1122", -1, 100, QString(), "001")});
    ASSERT_EQ(receipt->OnFileSave(), 1) << error().toStdString() << told.join(u'|').toStdString();
    EXPECT_EQ(column("Select KNO From CWBOOKC"), QStringList{"114"});

    auto purchase = newVoucher();
    // The first pair of lines is the financial entry and the second the budget entry, 500 each.
    // The query below has no condition, so it also shows that the receipt saved before left
    // nothing in CWBOOKD.
    purchase->LoadRows({entry("1601", 1, 500), entry("1001", -1, 500), entry("8001", 1, 500), entry("8201", -1, 500)});
    ASSERT_EQ(purchase->OnFileSave(), 1) << error().toStdString() << told.join(u'|').toStdString();
    EXPECT_EQ(column("Select KNO From CWBOOKD"), QStringList{"1123"});

    CZwPrjRuler rule = RuleOf(QStringLiteral("(禁用)1122×B002"));
    ASSERT_TRUE(rule.SaveAccountRule(&db, true, CZwPrjRuler())) << error().toStdString();
    // Counted after the two good saves, so the comparison at the end sees only what the refused
    // voucher might have written.
    const int lines = count("CWBOOK1");
    const int cash = count("CWBOOKC");
    auto refused = newVoucher();
    // Differs from the first receipt only in the last code, 002 for 001, so the rule alone decides
    // the refusal.
    refused->LoadRows({entry("1001", 1, 100), entry("1122", -1, 100, QString(), "002")});
    EXPECT_NE(refused->OnFileSave(), 1);
    EXPECT_TRUE(told.contains(QStringLiteral("分录行科目“1122\\B002”违背凭证科目组合规则“(禁用)1122×B002”")))
        << told.join(u'|').toStdString();
    EXPECT_EQ(count("CWBOOK1"), lines);
    EXPECT_EQ(count("CWBOOKC"), cash);
}
