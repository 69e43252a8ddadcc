#include "ledger/tests/VoucherFixture.h"

#include "foundation/util/MessageSink.h"
#include "vouchers/CwPzDlg.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class AllRights : public CVoucherTestServices {
public:
    using CVoucherTestServices::CVoucherTestServices;
    int CheckModuleRight(int, int, bool) override { return 1; }
};

} // namespace

class VoucherListTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        rights = std::make_unique<AllRights>(app.get());
        rights->opr.SetCode(QStringLiteral("001"));
        SetQoListServices(rights.get());
        SetQosetServices(rights.get());
        previousQuestion = SetQoQuestionHandler([](const QString&, int) { return int(QoAnswerYes); });
        previousMessage = SetQoMessageHandler([this](QoMsgKind, const QString& text) { told << text; });
    }
    void TearDown() override
    {
        SetQoQuestionHandler(previousQuestion);
        SetQoMessageHandler(previousMessage);
        VoucherTest::TearDown();
        rights.reset();
    }
    void voucher(const QString& number, const QString& maker = QStringLiteral("001"))
    {
        CCwBill h = header("20230410", number);
        h.GetStr(CCwBill::ColMaker) = maker;
        ASSERT_EQ(save(h, balancedLines()), 2) << error().toStdString();
    }
    void review(const QString& number, const QString& reviewer)
    {
        rights->opr.SetCode(reviewer);
        CQoTransaction trans(&db);
        ASSERT_TRUE(CCwBill().AuditVoucher(&db, 1, QString(), "202304", number)) << error().toStdString();
        trans.Commit();
        rights->opr.SetCode(QStringLiteral("001"));
    }
    std::unique_ptr<CCwPzList> list()
    {
        auto l = std::make_unique<CCwPzList>(&db, 1);
        l->month = QStringLiteral("202304");
        l->SetupColumns();
        l->FillItems();
        return l;
    }
    static void selectAll(CCwPzList& l)
    {
        for (int i = 0; i < l.topLevelItemCount(); ++i)
            l.topLevelItem(i)->setSelected(true);
    }

    std::unique_ptr<AllRights> rights;
    QoQuestionHandler previousQuestion;
    QoMessageHandler previousMessage;
    QStringList told;
};

TEST_P(VoucherListTest, TheListShowsEachVoucherOnce)
{
    voucher(QStringLiteral("J0001"));
    voucher(QStringLiteral("J0002"));
    auto l = list();
    ASSERT_EQ(l->topLevelItemCount(), 2);
    EXPECT_EQ(l->topLevelItem(0)->text(0), "04_J0001");
    EXPECT_EQ(l->topLevelItem(0)->text(1), "04.10");
    EXPECT_EQ(l->topLevelItem(0)->text(3), "001");
    l->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(l->CollectSelectedVouchers(), QStringList{"202304_J0002"});
}

TEST_P(VoucherListTest, DeletingVouchersOfTwoMakersDeletesNothing)
{
    voucher(QStringLiteral("J0001"));
    voucher(QStringLiteral("J0002"), QStringLiteral("002"));
    auto l = list();
    selectAll(*l);
    l->OnDelete();
    EXPECT_EQ(told, QStringList{QStringLiteral("所选择凭证的操作员不一致！")});
    EXPECT_EQ(count("CWDIR1"), 2);
}

TEST_P(VoucherListTest, ReviewedVouchersAreNotDeleted)
{
    voucher(QStringLiteral("J0001"));
    voucher(QStringLiteral("J0002"));
    review(QStringLiteral("J0002"), QStringLiteral("002"));
    auto l = list();
    l->topLevelItem(1)->setSelected(true);
    l->OnDelete();
    selectAll(*l);
    l->OnDelete();
    EXPECT_EQ(told, (QStringList{QStringLiteral("所选择凭证，已经审核！"), QStringLiteral("所选择凭证，有的已经审核！")}));
    EXPECT_EQ(count("CWDIR1"), 2);

    l->clearSelection();
    l->topLevelItem(0)->setSelected(true);
    l->OnDelete();
    EXPECT_EQ(column("Select CER From CWDIR1"), QStringList{"J0002"});
}

// One refusal undoes the whole batch: the vouchers before it stay unreviewed too.
TEST_P(VoucherListTest, AFailedReviewLeavesTheWholeBatchUnreviewed)
{
    for (const char* n : {"J0001", "J0002", "J0003", "J0004", "J0005"})
        voucher(QString::fromLatin1(n));
    // The third is reviewed already: reviewing it again is refused.
    review(QStringLiteral("J0003"), QStringLiteral("003"));
    rights->opr.SetCode(QStringLiteral("002"));
    auto l = list();
    selectAll(*l);
    l->ReviewSelected(CCwPzList::CmdReview);
    EXPECT_EQ(column("Select CER From CWDIR1 Where OPR1='002'"), QStringList());
    EXPECT_FALSE(told.isEmpty());

    told.clear();
    l->topLevelItem(2)->setSelected(false);
    l->ReviewSelected(CCwPzList::CmdReview);
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
    EXPECT_EQ(column("Select CER From CWDIR1 Where OPR1='002' Order By CER"),
              (QStringList{"J0001", "J0002", "J0004", "J0005"}));
}

TEST_P(VoucherListTest, ConditionsEnterTheQueryAsEscapedLiterals)
{
    voucher(QStringLiteral("J0001"));
    auto l = std::make_unique<CCwPzList>(&db, 1);
    l->month = QStringLiteral("2023");
    l->operators[0] = QStringLiteral("0' Or '1'='1");
    l->FillItems();
    EXPECT_EQ(l->topLevelItemCount(), 0);
    l->operators[0] = QStringLiteral("001");
    l->FillItems();
    EXPECT_EQ(l->topLevelItemCount(), 1);
}

QOLT_ENGINE_SUITE(VoucherListTest);
