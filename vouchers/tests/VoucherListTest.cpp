#include "ledger/tests/VoucherFixture.h"

#include "accounts/AccountingHooks.h"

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

// A voucher written straight into the directory and the book, so that numbers may stand
// against their dates as an import or an older program version leaves them.
class VoucherListNumbersTest : public VoucherListTest {
protected:
    void SetUp() override
    {
        VoucherListTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        previousBackup = SetChangeBackup([this](CQodbs*, const QString& operation) {
            backups << operation;
            return backupAgrees;
        });
        SetQoQuestionHandler([this](const QString& text, int) {
            asked << text;
            return answer;
        });
    }
    void TearDown() override
    {
        SetChangeBackup(previousBackup);
        VoucherListTest::TearDown();
    }
    void stored(const QString& date, const QString& number)
    {
        CCwBill dir = header(date, number);
        ASSERT_EQ(CQordsSql::Insert(dir, &db, QoLedgerDir1), 1) << error().toStdString();
        for (int f : {1, -1}) {
            CCwBill line = header(date, number);
            line.GetStr(CCwBill::ColAccount) = f > 0 ? QStringLiteral("1001") : QStringLiteral("2001");
            line.GetLong(CCwBill::ColDirection) = f;
            line.GetDouble(CCwBill::ColAmount) = 10;
            line.GetStr(CCwBill::ColSummary) = date;
            insert(line);
        }
    }
    // "number:date" of the directory and of each line, which must agree after every change.
    QString numbers()
    {
        const QStringList dir = column("Select rtrim(CER)||':'||T From CWDIR1 Order By CER");
        const QStringList lines = column("Select Distinct rtrim(CER)||':'||MRY From CWBOOK1 Order By 1");
        return dir.join(u' ') + QStringLiteral(" | ") + lines.join(u' ');
    }

    QoChangeBackup previousBackup;
    QStringList backups;
    bool backupAgrees = true;
    QStringList asked;
    int answer = QoAnswerYes;
};

TEST_P(VoucherListNumbersTest, RenumberFollowsTheDatesAfterQuestionAndBackup)
{
    stored(QStringLiteral("20230410"), QStringLiteral("J0001"));
    stored(QStringLiteral("20230405"), QStringLiteral("J0002"));
    stored(QStringLiteral("20230405"), QStringLiteral("J0005"));
    const QString before = numbers();
    auto l = list();

    // Refused at the question, or by the backup: nothing is written.
    answer = QoAnswerNo;
    l->OnRenumber();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().endsWith(QStringLiteral("凭证的凭证号经重排后，有3张凭证的凭证号将发生变化，真的要执行重排吗？")))
        << asked.first().toStdString();
    EXPECT_TRUE(backups.isEmpty());
    answer = QoAnswerYes;
    backupAgrees = false;
    l->OnRenumber();
    EXPECT_EQ(backups, QStringList{QStringLiteral("重排凭证号")});
    EXPECT_EQ(numbers(), before);

    // A statement that fails half-way leaves every number as it was.
    backupAgrees = true;
    int updates = 0;
    CQodbs::SetStatementFault([&](const QString& sql) {
        return sql.startsWith(QLatin1String("Update"), Qt::CaseInsensitive) && ++updates == 2;
    });
    l->OnRenumber();
    CQodbs::SetStatementFault(nullptr);
    EXPECT_EQ(numbers(), before);
    EXPECT_FALSE(told.isEmpty());

    // Same-date vouchers keep their order; the lines follow their directory rows.
    l->OnRenumber();
    EXPECT_EQ(numbers(), "J0001:20230405 J0002:20230405 J0003:20230410 | J0001:20230405 J0002:20230405 J0003:20230410");
    EXPECT_EQ(l->topLevelItemCount(), 3);

    told.clear();
    asked.clear();
    l->OnRenumber();
    EXPECT_TRUE(asked.isEmpty());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().endsWith(QStringLiteral("凭证的凭证号经重排后，没有变化，不需要重排！")));
}

TEST_P(VoucherListNumbersTest, AClosedPeriodIsRefusedBeforeTheQuestion)
{
    stored(QStringLiteral("20230410"), QStringLiteral("J0002"));
    rights->closed = QStringLiteral("202304");
    auto l = list();
    l->topLevelItem(0)->setSelected(true);
    l->setCurrentItem(l->topLevelItem(0));
    l->OnRenumber();
    l->OnMoveNumbers();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(told.size(), 2);
    EXPECT_EQ(column("Select CER From CWDIR1"), QStringList{"J0002"});
}

TEST_P(VoucherListNumbersTest, MoveMakesRoomOrRefusesPast9999)
{
    stored(QStringLiteral("20230401"), QStringLiteral("J0001"));
    stored(QStringLiteral("20230402"), QStringLiteral("J0002"));
    auto l = list();
    EXPECT_EQ(l->IsCmdAllowed(CCwPzList::CmdMoveNumbers), 0);
    selectAll(*l);
    EXPECT_EQ(l->IsCmdAllowed(CCwPzList::CmdMoveNumbers), 0);
    l->clearSelection();
    l->topLevelItem(1)->setSelected(true);
    l->setCurrentItem(l->topLevelItem(1));
    ASSERT_EQ(l->IsCmdAllowed(CCwPzList::CmdMoveNumbers), 1);
    l->OnMoveNumbers();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains(QStringLiteral("的凭证中,把凭证“2023年04月№J0002”及其之后的凭证的凭证号向后移动一号，继续否？")))
        << asked.first().toStdString();
    EXPECT_EQ(backups, QStringList{QStringLiteral("移动凭证号")});
    EXPECT_EQ(numbers(), "J0001:20230401 J0003:20230402 | J0001:20230401 J0003:20230402");
    ASSERT_NE(l->currentItem(), nullptr);
    EXPECT_EQ(l->currentItem()->text(0), "04_J0003");

    stored(QStringLiteral("20230430"), QStringLiteral("J9999"));
    const QString before = numbers();
    l->FillItems();
    l->clearSelection();
    l->topLevelItem(0)->setSelected(true);
    l->OnMoveNumbers();
    EXPECT_EQ(numbers(), before);
    EXPECT_TRUE(told.contains(QStringLiteral("移动号数太大！"))) << told.join(u'|').toStdString();
}

TEST_P(VoucherListNumbersTest, PasteCopiesVouchersIntoTheListsPeriodAllOrNone)
{
    parameter(QoParamOneUnitPerVoucher, 0);
    stored(QStringLiteral("20230310"), QStringLiteral("J0001"));
    stored(QStringLiteral("20230315"), QStringLiteral("J0002"));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWDIR1 Set OPR0='002',OPR1='003'")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK1 Set OPR0='002',OPR1='003'")));
    auto march = list();
    march->month = QStringLiteral("202303");
    march->FillItems();
    selectAll(*march);
    QStringList copied;
    ASSERT_EQ(march->GetCopyTexts(copied), 3);
    EXPECT_EQ(copied, (QStringList{"", "202303_J0001", "202303_J0002"}));

    stored(QStringLiteral("20230505"), QStringLiteral("J0001"));
    auto may = list();
    may->month = QStringLiteral("202305");
    const QString before = numbers();
    // Without a class while classes exist, and with only the unit line, nothing is pasted.
    may->PasteRows(copied, true, &db);
    EXPECT_EQ(told, QStringList{QStringLiteral("未选择目标位置的凭证类别字！")});
    may->letters = QStringLiteral("J");
    may->PasteRows({QString()}, true, &db);
    // A voucher that cannot be copied undoes the ones before it.
    may->PasteRows(copied + QStringList{QStringLiteral("202303_J0009")}, true, &db);
    EXPECT_EQ(numbers(), before);
    EXPECT_EQ(told.size(), 2);

    may->PasteRows(copied, true, &db);
    EXPECT_EQ(column("Select rtrim(CER)||':'||T||':'||OPR0||':'||OPR1 From CWDIR1 Where TT='202305' Order By CER"),
              (QStringList{"J0001:20230505:001:", "J0002:20230531:001:", "J0003:20230531:001:"}));
    EXPECT_EQ(column("Select Count(*) From CWBOOK1 Where TT='202305'"), QStringList{"6"});
    QStringList selected;
    for (int i = 0; i < may->topLevelItemCount(); ++i) {
        if (may->topLevelItem(i)->isSelected())
            selected << may->topLevelItem(i)->text(0);
    }
    EXPECT_EQ(selected, (QStringList{"05_J0002", "05_J0003"}));
}

QOLT_ENGINE_SUITE(VoucherListNumbersTest);
