#include "ledger/tests/VoucherFixture.h"

#include "accounts/AccountingHooks.h"
#include "controls/app/CommandIds.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/CommandRefusal.h"

#include "foundation/util/MessageSink.h"
#include "vouchers/CwPzDlg.h"
#include "vouchers/VoucherBatch.h"

#include <gtest/gtest.h>

#include <memory>

#include <csignal>
#include <unistd.h>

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

// The commands on the chosen vouchers, the cash-flow button among them, stay grey until a
// voucher is chosen and say so; without the cash-flow module its button has nothing to open.
TEST_P(VoucherListTest, CommandsOnTheChosenVouchersSayWhyTheyAreGrey)
{
    voucher(QStringLiteral("J0001"));
    const QoVoucherCashFlowViewer before = SetVoucherCashFlowViewer([](CQodbs*, const QList<CQords>&) {});
    auto l = list();
    const int commands[] = {CCwPzList::CmdOpen, CCwPzList::CmdDelete, CCwPzList::CmdReview, CCwPzList::CmdUnreview,
                            CCwPzList::CmdCashFlow};
    for (const int command : commands) {
        QoCommandCheck check;
        EXPECT_EQ(l->IsCmdAllowed(command), 0) << command;
        EXPECT_EQ(check.Reason(), QStringLiteral("请先在列表中选择凭证")) << command;
    }
    selectAll(*l);
    for (const int command : commands) {
        QoCommandCheck check;
        EXPECT_EQ(l->IsCmdAllowed(command), 1) << command;
        EXPECT_EQ(check.Reason(), QString()) << command;
    }
    SetVoucherCashFlowViewer(nullptr);
    EXPECT_EQ(l->IsCmdAllowed(CCwPzList::CmdCashFlow), 0);
    SetVoucherCashFlowViewer(before);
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

// The list still shows a voucher as unreviewed that another operator reviewed since it was
// filled: deleting it says who reviewed it, deletes nothing of the batch, and the list shows
// the vouchers as they are now.
TEST_P(VoucherListTest, AVoucherReviewedSinceTheListWasFilledIsNotDeletedAndTheListShowsIt)
{
    voucher(QStringLiteral("J0001"));
    voucher(QStringLiteral("J0002"));
    auto l = list();
    selectAll(*l);
    review(QStringLiteral("J0002"), QStringLiteral("002"));
    l->OnDelete();
    ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
    EXPECT_TRUE(told.first().contains(QStringLiteral("(002)审核，不能删除！"))) << told.first().toStdString();
    EXPECT_EQ(column("Select CER From CWDIR1 Order By CER"), (QStringList{"J0001", "J0002"}));
    ASSERT_EQ(l->Rows().size(), 2);
    EXPECT_EQ(l->Rows().at(1).reviewer.trimmed(), QStringLiteral("002"));

    // Deleted meanwhile: the reason names that too.
    told.clear();
    l->clearSelection();
    l->topLevelItem(0)->setSelected(true);
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWDIR1 Where CER='J0001'")));
    l->OnDelete();
    ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
    EXPECT_TRUE(told.first().contains(QStringLiteral("已不存在"))) << told.first().toStdString();
    EXPECT_EQ(l->Rows().size(), 1);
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

// The list's batch operations without the list: every voucher goes through or none does, and
// what went through left its log line.
TEST_P(VoucherListTest, BatchOperationsChangeEveryVoucherOrNone)
{
    for (const char* n : {"J0001", "J0002", "J0003"})
        voucher(QString::fromLatin1(n));
    const auto rows = [](std::initializer_list<const char*> numbers) {
        QList<QoVoucherListRow> out;
        for (const char* n : numbers) {
            QoVoucherListRow r;
            r.month = QStringLiteral("202304");
            r.number = QString::fromLatin1(n);
            out << r;
        }
        return out;
    };
    const auto logged = [this](const char* text) {
        return db.QueryCount(QStringLiteral("Select Count(*) From QoLog Where sNote Like '%1%'").arg(QString::fromUtf8(text)));
    };
    const QString reviewed = QStringLiteral("Select CER From CWDIR1 Where OPR1<>'' Order By CER");
    CQoShowErrors quiet(&db, false);

    review(QStringLiteral("J0002"), QStringLiteral("003"));
    EXPECT_FALSE(DeleteVouchers(&db, 1, rows({"J0001", "J0002", "J0003"})));
    EXPECT_FALSE(error().isEmpty());
    EXPECT_EQ(column("Select CER From CWDIR1 Order By CER"), (QStringList{"J0001", "J0002", "J0003"}));
    EXPECT_EQ(logged("删除凭证"), 0);
    EXPECT_FALSE(db.IsInTransaction());

    rights->opr.SetCode(QStringLiteral("002"));
    EXPECT_FALSE(ReviewVouchers(&db, 1, rows({"J0001", "J0002", "J0003"}), true));
    EXPECT_EQ(column(reviewed), QStringList{"J0002"});
    ASSERT_TRUE(ReviewVouchers(&db, 1, rows({"J0001", "J0003"}), true)) << error().toStdString();
    EXPECT_EQ(column(reviewed), (QStringList{"J0001", "J0002", "J0003"}));
    EXPECT_EQ(logged("审核凭证"), 3);
    ASSERT_TRUE(ReviewVouchers(&db, 1, rows({"J0001", "J0003"}), false)) << error().toStdString();
    EXPECT_EQ(column(reviewed), QStringList{"J0002"});
    EXPECT_EQ(logged("取消凭证审核"), 2);

    rights->opr.SetCode(QStringLiteral("001"));
    ASSERT_TRUE(DeleteVouchers(&db, 1, rows({"J0001", "J0003"}))) << error().toStdString();
    EXPECT_EQ(column("Select CER From CWDIR1 Order By CER"), QStringList{"J0002"});
    EXPECT_EQ(logged("删除凭证"), 2);
}

TEST_P(VoucherListTest, ConditionsEnterTheQueryAsValues)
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

// The review states list the vouchers the operator (001) may review or cancel the review of,
// or those unreviewed or reviewed, from the directory and from the book's lines alike; a
// reviewer chosen besides must hold too.
TEST_P(VoucherListTest, TheReviewStateChoosesTheVouchersListed)
{
    voucher(QStringLiteral("J0001"));
    voucher(QStringLiteral("J0002"), QStringLiteral("002"));
    voucher(QStringLiteral("J0003"), QStringLiteral("002"));
    voucher(QStringLiteral("J0004"));
    review(QStringLiteral("J0003"), QStringLiteral("001"));
    review(QStringLiteral("J0004"), QStringLiteral("003"));
    enum { CanReview = 1003, CanUnreview = 1004, Reviewed = 1007, Unreviewed = 1008 };
    const struct {
        int state;
        int makerMayReview;
        const char* closed;
        const char* reviewer;
        QStringList listed;
    } cases[] = {
        {0, 0, "202212", "", {"04_J0001", "04_J0002", "04_J0003", "04_J0004"}},
        {CanReview, 0, "202212", "", {"04_J0002"}},
        {CanReview, 1, "202212", "", {"04_J0001", "04_J0002"}},
        {CanUnreview, 0, "202212", "", {"04_J0003"}},
        {CanUnreview, 0, "202212", "001", {"04_J0003"}},
        {CanUnreview, 0, "202212", "003", {}},
        {CanUnreview, 0, "202304", "", {}},
        {Unreviewed, 0, "202212", "", {"04_J0001", "04_J0002"}},
        {Reviewed, 0, "202212", "", {"04_J0003", "04_J0004"}},
        {Reviewed, 0, "202212", "003", {"04_J0004"}},
    };
    for (const auto& c : cases) {
        parameter(QoParamMakerMayReview, c.makerMayReview);
        app->SysTab().GetStr(CSysTab::ColClosed) = QString::fromLatin1(c.closed);
        for (const bool parallel : {false, true}) {
            CCwPzList l(&db, 1);
            l.month = QStringLiteral("202304");
            l.reviewState = c.state;
            l.operators[1] = QString::fromLatin1(c.reviewer);
            l.parallel = parallel;
            l.FillItems();
            QStringList listed;
            for (int i = 0; i < l.topLevelItemCount(); ++i)
                listed << l.topLevelItem(i)->text(0);
            EXPECT_EQ(listed, c.listed) << "state " << c.state << " maker may review " << c.makerMayReview
                                        << " closed " << c.closed << " reviewer " << c.reviewer
                                        << " parallel " << parallel;
        }
    }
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
    void stored(const QString& date, const QString& number, const QString& unit = QString(), CQodbs* on = nullptr)
    {
        CQodbs* target = on ? on : &db;
        CCwBill dir = header(date, number, unit);
        dir.GetLong(CCwBill::ColAttachments) = 1;
        ASSERT_EQ(CQordsSql::Insert(dir, target, QoLedgerDir1), 1) << target->GetLastError().toStdString();
        for (int f : {1, -1}) {
            CCwBill line = header(date, number, unit);
            line.GetStr(CCwBill::ColAccount) = f > 0 ? QStringLiteral("1001") : QStringLiteral("2001");
            line.GetLong(CCwBill::ColDirection) = f;
            line.GetDouble(CCwBill::ColAmount) = 10;
            line.GetStr(CCwBill::ColSummary) = date;
            line.GetLong(CCwBill::ColAttachments) = 1;
            ASSERT_EQ(CQordsSql::Insert(line, target, QoLedgerBook1), 1) << target->GetLastError().toStdString();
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

// Numbered through the year, a voucher is pasted into the latest month of the year that has
// vouchers of the target unit (not of another unit, not of another year), at the earliest the
// list's own month; a unit without vouchers that year starts in January.
TEST_P(VoucherListNumbersTest, NumberedByYearAPasteGoesToTheUnitsLatestMonth)
{
    parameter(QoParamNumberingByYear, 1);
    UnloadAccountingParameters(1);
    stored(QStringLiteral("20230305"), QStringLiteral("J0001"), QStringLiteral("01"));
    stored(QStringLiteral("20230610"), QStringLiteral("J0002"), QStringLiteral("0101"));
    stored(QStringLiteral("20230815"), QStringLiteral("J0003"), QStringLiteral("02"));
    stored(QStringLiteral("20240105"), QStringLiteral("J0001"), QStringLiteral("01"));
    stored(QStringLiteral("20230420"), QStringLiteral("J0004"));
    const struct {
        const char* month;
        const char* unit;
        const char* expected;
    } cases[] = {
        {"2023", "01", "202303"},   {"2023", "0101", "202306"}, {"2023", "02", "202308"}, {"2023", "03", "202301"},
        {"2023", "", "202304"},     {"202302", "01", "202303"}, {"202305", "01", "202305"}, {"2024", "02", "202401"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.month) + " " + c.unit);
        CCwPzList l(&db, 1);
        l.month = QString::fromLatin1(c.month);
        EXPECT_EQ(l.PasteMonth(QString::fromLatin1(c.unit)).toStdString(), c.expected);
    }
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

// Without a window: a paste copies every voucher, each with its save's log line, or none when
// one of them cannot be copied; the refusal is returned, nothing is shown.
TEST_P(VoucherListNumbersTest, APasteWithoutTheListCopiesEveryVoucherOrNone)
{
    parameter(QoParamOneUnitPerVoucher, 0);
    stored(QStringLiteral("20230310"), QStringLiteral("J0001"));
    stored(QStringLiteral("20230315"), QStringLiteral("J0002"));
    stored(QStringLiteral("20230505"), QStringLiteral("J0001"));
    QoVoucherPasteTarget may;
    may.month = QStringLiteral("202305");
    may.letters = QStringLiteral("J");
    const auto logNotes = [this] { return column("Select sNote From QoLog Order By sNote"); };
    const auto state = [&] { return numbers() + u'|' + logNotes().join(u','); };
    const QString before = state();

    QStringList rows{QStringLiteral("202303_J0001"), QStringLiteral("202303_J0009")};
    EXPECT_FALSE(PasteVouchers(&db, may, &db, true, QString(), rows));
    EXPECT_EQ(error(), QStringLiteral("凭证“202303_J0009”不存在！"));
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(db.IsInTransaction());

    const QStringList copied{QStringLiteral("202303_J0001"), QStringLiteral("202303_J0002")};
    failEachStatement([&] {
        QStringList again = copied;
        return PasteVouchers(&db, may, &db, true, QString(), again);
    });
    rows = copied;
    ASSERT_TRUE(PasteVouchers(&db, may, &db, true, QString(), rows)) << error().toStdString();
    EXPECT_EQ(rows, (QStringList{"05_J0002", "05_J0003"}));
    EXPECT_EQ(column("Select rtrim(CER)||':'||T From CWDIR1 Where TT='202305' Order By CER"),
              (QStringList{"J0001:20230505", "J0002:20230531", "J0003:20230531"}));
    EXPECT_EQ(logNotes(), (QStringList{"新增凭证：202305_J0002", "新增凭证：202305_J0003"}));
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
}

QOLT_ENGINE_SUITE(VoucherListNumbersTest);

// What the books read of the vouchers, to compare before and after a number change.
class VoucherListIntegrityTest : public VoucherListNumbersTest {
protected:
    // The directory as stored, and as a rebuild from the lines makes it (rolled back): the
    // rows must agree on unit, month, number, date, attachments and operators. (The amount of
    // a stored row is the voucher's imbalance, of a rebuilt one its debit total.)
    std::pair<QStringList, QStringList> directoryAndRebuild()
    {
        const QString sql = QStringLiteral("Select Coalesce(HDO,'')||'/'||TT||'/'||rtrim(CER)||'/'||T||'/'||"
                                           "Cast(PN As Integer)||'/'||OPR0||'/'||Coalesce(OPR1,'') "
                                           "From CWDIR1 Order By HDO,TT,CER");
        const QStringList stored = column(sql);
        QStringList rebuilt;
        {
            CQoTransaction trans(&db);
            EXPECT_TRUE(RebuildVoucherDirectory(&db, GetAccountingParameterInt(1, QoParamOneUnitPerVoucher, &db)))
                << error().toStdString();
            rebuilt = column(sql);
            trans.Rollback(false);
        }
        return {stored, rebuilt};
    }
    // The sums the balance tables are made of: by unit, month and account.
    QStringList balances()
    {
        return column(QStringLiteral("Select Coalesce(HDO,'')||'/'||TT||'/'||KNO||'/'||Cast(Sum(F*MY) As Integer) "
                                     "From CWBOOK1 Group By HDO,TT,KNO Order By HDO,TT,KNO"));
    }
    // The debit total of each voucher's lines by month and date, which no number change alters.
    QStringList voucherTotals()
    {
        return column(QStringLiteral("Select TT||'/'||T||'/'||Cast(Sum(Case When F=1 Then MY Else 0 End) As Integer) "
                                     "From CWBOOK1 Group By HDO,TT,CER,T Order By 1"));
    }
    // "unit:number:date" of the directory, per unit in number order.
    QStringList unitNumbers()
    {
        return column(QStringLiteral("Select Coalesce(HDO,'')||':'||rtrim(CER)||':'||T From CWDIR1 Order By HDO,CER"));
    }
    // A second data file of the year with its tables, open on its own connection.
    bool openSecondDataFile(CQodbs& other, QString& where)
    {
        other.SetKind(kind);
        if (isPg()) {
            where = serverDatabase();
        } else {
            where = dir.filePath(QStringLiteral("来源.vqd"));
            if (!other.CreateDatabase(where, info))
                return false;
        }
        return other.Open(where, info) && app->CheckTables(&other);
    }
};

// The list's own copy and paste commands, through the clipboard, copy into the same data file;
// with one unit per voucher they are offered only on the list of one leaf unit.
TEST_P(VoucherListNumbersTest, CopyAndPasteThroughTheClipboard)
{
    stored(QStringLiteral("20230310"), QStringLiteral("J0001"));
    auto march = list();
    march->month = QStringLiteral("202303");
    march->letters = QStringLiteral("J");
    march->FillItems();
    selectAll(*march);
    parameter(QoParamOneUnitPerVoucher, 1);
    EXPECT_EQ(march->IsCmdEnabled(QoCmd::Copy), 0);
    EXPECT_EQ(march->IsCmdEnabled(QoCmd::Cut), 0);
    march->unitIsLeaf = true;
    EXPECT_EQ(march->IsCmdEnabled(QoCmd::Copy), 1);
    march->unitIsLeaf = false;
    parameter(QoParamOneUnitPerVoucher, 0);
    EXPECT_EQ(march->IsCmdEnabled(QoCmd::Copy), 1);
    march->OnEditCopy();
    EXPECT_EQ(march->IsCmdEnabled(QoCmd::Paste), 1);
    march->OnEditPaste();
    EXPECT_EQ(column("Select rtrim(CER) From CWDIR1 Where TT='202303' Order By CER"),
              (QStringList{"J0001", "J0002"}))
        << told.join(u'|').toStdString();
}

TEST_P(VoucherListIntegrityTest, RenumberMoveAndPasteKeepTheDirectoryTrueToTheLines)
{
    parameter(QoParamOneUnitPerVoucher, 0);
    stored(QStringLiteral("20230410"), QStringLiteral("J0001"));
    stored(QStringLiteral("20230405"), QStringLiteral("J0002"));
    stored(QStringLiteral("20230402"), QStringLiteral("J0003"));
    stored(QStringLiteral("20230315"), QStringLiteral("J0001"));
    const QStringList sums = balances();
    const QStringList totals = voucherTotals();
    auto l = list();

    l->OnRenumber();
    EXPECT_EQ(numbers(), "J0001:20230315 J0001:20230402 J0002:20230405 J0003:20230410 | "
                         "J0001:20230315 J0001:20230402 J0002:20230405 J0003:20230410");
    auto [stored1, rebuilt1] = directoryAndRebuild();
    EXPECT_EQ(stored1, rebuilt1);
    EXPECT_EQ(balances(), sums);
    EXPECT_EQ(voucherTotals(), totals);

    l->clearSelection();
    l->topLevelItem(1)->setSelected(true);
    l->setCurrentItem(l->topLevelItem(1));
    l->OnMoveNumbers();
    EXPECT_EQ(numbers(), "J0001:20230315 J0001:20230402 J0003:20230405 J0004:20230410 | "
                         "J0001:20230315 J0001:20230402 J0003:20230405 J0004:20230410");
    auto [stored2, rebuilt2] = directoryAndRebuild();
    EXPECT_EQ(stored2, rebuilt2);
    EXPECT_EQ(balances(), sums);
    EXPECT_EQ(voucherTotals(), totals);

    auto march = list();
    march->month = QStringLiteral("202303");
    march->FillItems();
    selectAll(*march);
    QStringList copied;
    ASSERT_EQ(march->GetCopyTexts(copied), 2);
    auto may = list();
    may->month = QStringLiteral("202305");
    may->letters = QStringLiteral("J");
    may->PasteRows(copied, true, &db);
    EXPECT_EQ(column("Select rtrim(CER)||':'||T From CWDIR1 Where TT='202305'"), QStringList{"J0001:20230531"});
    auto [stored3, rebuilt3] = directoryAndRebuild();
    EXPECT_EQ(stored3, rebuilt3);
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
}

// Where each voucher keeps one unit, every unit numbers its vouchers by itself.
TEST_P(VoucherListIntegrityTest, RenumberWithOneUnitPerVoucherKeepsEachUnitApart)
{
    parameter(QoParamOneUnitPerVoucher, 1);
    unit(QStringLiteral("01"), QStringLiteral("一处"));
    unit(QStringLiteral("02"), QStringLiteral("二处"));
    stored(QStringLiteral("20230410"), QStringLiteral("J0001"), QStringLiteral("01"));
    stored(QStringLiteral("20230405"), QStringLiteral("J0002"), QStringLiteral("01"));
    stored(QStringLiteral("20230420"), QStringLiteral("J0001"), QStringLiteral("02"));
    stored(QStringLiteral("20230402"), QStringLiteral("J0002"), QStringLiteral("02"));
    auto l = list();
    l->unit = QStringLiteral("01");
    l->unitIsLeaf = true;
    l->FillItems();
    l->OnRenumber();
    EXPECT_EQ(unitNumbers(), (QStringList{"01:J0001:20230405", "01:J0002:20230410", "02:J0001:20230420",
                                          "02:J0002:20230402"}));
    // All units at once: the second unit is renumbered within itself, the first stays.
    l->unit.clear();
    l->unitIsLeaf = false;
    l->FillItems();
    l->OnRenumber();
    EXPECT_EQ(unitNumbers(), (QStringList{"01:J0001:20230405", "01:J0002:20230410", "02:J0001:20230402",
                                          "02:J0002:20230420"}));
    auto [stored, rebuilt] = directoryAndRebuild();
    EXPECT_EQ(stored, rebuilt);
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
}

// A copy from another data file pastes only after that file is opened through the login; in
// the same year the vouchers keep their months.
TEST_P(VoucherListIntegrityTest, PasteFromAnotherDataFileKeepsTheMonths)
{
    parameter(QoParamOneUnitPerVoucher, 0);
    CQodbs other;
    QString otherCatalog;
    ASSERT_TRUE(openSecondDataFile(other, otherCatalog)) << other.GetLastError().toStdString();
    // The source file too keeps vouchers without units, so its list copies them.
    ASSERT_TRUE(CSysCsTab().InsertRow(&other, kQoParameterCs, 1, QString::number(QoParamOneUnitPerVoucher),
                                      QStringLiteral("0"), QString()))
        << other.GetLastError().toStdString();
    UnloadAccountingParameters(1);
    stored(QStringLiteral("20230310"), QStringLiteral("J0001"), QString(), &other);
    stored(QStringLiteral("20230612"), QStringLiteral("J0001"), QString(), &other);
    stored(QStringLiteral("20230305"), QStringLiteral("J0001"));
    CCwPzList source(&other, 1);
    source.month = QStringLiteral("2023");
    source.SetupColumns();
    source.FillItems();
    ASSERT_EQ(source.topLevelItemCount(), 2);
    selectAll(source);
    source.OnEditCopy();

    QStringList logins;
    bool loginAgrees = false;
    QoDataFileHooks hooks = SetQoDataFileHooks({});
    hooks.loginToDataFile = [&](int fileKind, const QString&, QWidget*) -> std::shared_ptr<CQodbs> {
        logins << QString::number(fileKind);
        if (!loginAgrees)
            return nullptr;
        auto connection = std::make_shared<CQodbs>();
        connection->SetKind(kind);
        return connection->Open(otherCatalog, info) ? connection : nullptr;
    };
    SetQoDataFileHooks(hooks);

    auto may = list();
    may->month = QStringLiteral("202305");
    may->letters = QStringLiteral("J");
    const QString before = numbers();
    may->OnEditPaste();
    EXPECT_EQ(told, QStringList{QStringLiteral("没有登录来源数据文件，不能粘贴！")});
    EXPECT_EQ(numbers(), before);

    told.clear();
    loginAgrees = true;
    may->OnEditPaste();
    EXPECT_EQ(logins, (QStringList{QString::number(kind), QString::number(kind)}));
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
    // March's number is taken here: the pasted voucher gets the next one; June stays June.
    EXPECT_EQ(column("Select TT||':'||rtrim(CER)||':'||T||':'||OPR0||':'||Coalesce(OPR1,'') From CWDIR1 "
                     "Order By TT,CER"),
              (QStringList{"202303:J0001:20230305:001:", "202303:J0002:20230310:001:", "202306:J0001:20230612:001:"}));
    EXPECT_EQ(column("Select Count(*) From CWBOOK1"), QStringList{"6"});
    auto [stored, rebuilt] = directoryAndRebuild();
    EXPECT_EQ(stored, rebuilt);
}

// A voucher pasted from another data file passes the checks of a typed one against this file:
// one on an account this chart lacks is refused with the reason, and the paste, all or none,
// leaves nothing behind, not even the sound voucher copied with it.
TEST_P(VoucherListIntegrityTest, APastedVoucherOnAnAccountThisFileLacksIsRefused)
{
    parameter(QoParamOneUnitPerVoucher, 0);
    CQodbs other;
    QString otherCatalog;
    ASSERT_TRUE(openSecondDataFile(other, otherCatalog)) << other.GetLastError().toStdString();
    ASSERT_TRUE(CSysCsTab().InsertRow(&other, kQoParameterCs, 1, QString::number(QoParamOneUnitPerVoucher),
                                      QStringLiteral("0"), QString()))
        << other.GetLastError().toStdString();
    UnloadAccountingParameters(1);
    stored(QStringLiteral("20230310"), QStringLiteral("J0001"), QString(), &other);
    stored(QStringLiteral("20230311"), QStringLiteral("J0002"), QString(), &other);
    // The second one's credit line stands on 5999, an account of the other file's chart only.
    ASSERT_TRUE(other.Execute(QStringLiteral("Update CWBOOK1 Set KNO='5999' Where CER='J0002' And F=-1")));
    CCwPzList source(&other, 1);
    source.month = QStringLiteral("202303");
    source.SetupColumns();
    source.FillItems();
    ASSERT_EQ(source.topLevelItemCount(), 2);
    selectAll(source);
    QStringList copied;
    ASSERT_EQ(source.GetCopyTexts(copied), 3);

    auto march = list();
    march->month = QStringLiteral("202303");
    march->letters = QStringLiteral("J");
    const QString before = numbers();
    const QStringList balancesBefore = balances();
    march->PasteRows(copied, false, &other);
    EXPECT_EQ(numbers(), before);
    EXPECT_EQ(balances(), balancesBefore);
    ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
    EXPECT_TRUE(told.first().contains(QStringLiteral("5999不存在"))) << told.first().toStdString();

    // With the account added here the same copy is pasted whole.
    told.clear();
    account(QStringLiteral("5999"), QString(), -1, 0);
    march->PasteRows(copied, false, &other);
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
    EXPECT_EQ(column("Select Count(*) From CWDIR1 Where TT='202303'"), QStringList{"2"});
}

QOLT_ENGINE_SUITE(VoucherListIntegrityTest);

// A run killed by the system in the middle of its statements leaves every number or every
// pasted voucher as before; it never commits a part.
class VoucherListKillTest : public VoucherListIntegrityTest {
protected:
    // Runs the work in a forked child on a connection of its own, killed at the statement of
    // the kind (its first word) numbered at.
    void killedAt(const char* statement, int at, const std::function<void()>& work)
    {
        const std::string style = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "fast");
        db.Close();
        EXPECT_EXIT(
            {
                if (db.Open(catalog, info)) {
                    int seen = 0;
                    CQodbs::SetStatementFault([&](const QString& sql) {
                        if (sql.trimmed().startsWith(QLatin1String(statement), Qt::CaseInsensitive) && ++seen == at)
                            ::raise(SIGKILL);
                        return false;
                    });
                    work();
                }
                // Not killed: the work never reached the statement.
                ::_exit(3);
            },
            ::testing::KilledBySignal(SIGKILL), "");
        GTEST_FLAG_SET(death_test_style, style);
        ASSERT_TRUE(db.Open(catalog, info)) << error().toStdString();
    }
    // Vouchers of the month numbered against their dates, so that a renumbering changes each.
    void storedBackwards(const QString& month, int count)
    {
        CQoTransaction trans(&db);
        for (int i = 1; i <= count; ++i)
            stored(month + QStringLiteral("%1").arg(28 - (i - 1) * 27 / count, 2, 10, QChar(u'0')),
                   QStringLiteral("J%1").arg(i, 4, 10, QChar(u'0')));
        ASSERT_TRUE(trans.Commit()) << error().toStdString();
    }
};

TEST_P(VoucherListKillTest, AKilledRenumberingKeepsEveryOldNumber)
{
    storedBackwards(QStringLiteral("202304"), 500);
    const QString before = numbers();
    // The third update: the directory carries the new numbers, the lines do not yet.
    killedAt("Update", 3, [this] { list()->OnRenumber(); });
    EXPECT_EQ(numbers(), before);
    auto [stored, rebuilt] = directoryAndRebuild();
    EXPECT_EQ(stored, rebuilt);
    // Run again to its end, every number changes at once.
    list()->OnRenumber();
    EXPECT_EQ(column("Select Count(*) From CWDIR1 Where CER='J0001' And T='20230402'"), QStringList{"1"});
}

TEST_P(VoucherListKillTest, AKilledPasteLeavesNoVoucherOfIt)
{
    parameter(QoParamOneUnitPerVoucher, 0);
    storedBackwards(QStringLiteral("202303"), 50);
    const QStringList before = snapshot();
    const auto paste = [this] {
        auto march = list();
        march->month = QStringLiteral("202303");
        march->FillItems();
        selectAll(*march);
        QStringList copied;
        march->GetCopyTexts(copied);
        auto may = list();
        may->month = QStringLiteral("202305");
        may->letters = QStringLiteral("J");
        may->PasteRows(copied, true, &db);
    };
    killedAt("Insert", 60, paste);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(column("Select Count(*) From CWBOOK1 Where TT='202305'"), QStringList{"0"});
    paste();
    EXPECT_EQ(column("Select Count(*) From CWDIR1 Where TT='202305'"), QStringList{"50"});
    EXPECT_EQ(column("Select Count(*) From CWBOOK1 Where TT='202305'"), QStringList{"100"});
}

QOLT_ENGINE_SUITE(VoucherListKillTest);
