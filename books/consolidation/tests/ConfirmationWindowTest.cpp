#include "books/consolidation/HbDocs.h"
#include "books/consolidation/PzHbDoc.h"
#include "books/consolidation/tests/ConsolidationFixture.h"
#include "accounts/CwDataType.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "documents/DocTemplate.h"
#include "ledger/tests/VoucherFixture.h"
#include "tests/support/CheckListAnswer.h"
#include "tests/support/FunctionTree.h"
#include "tests/support/MessageRecorder.h"

#include <QMenu>
#include <QTreeWidget>

#include <gtest/gtest.h>

// 内部交易凭证确认 over vouchers of March 2023 in a data file without units: the list, its
// columns, and marking, changing and cancelling through the window with the questions answered
// and the choice of counterpart made by the test.
class ConfirmationWindowTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        rights = InstallConsolidationServices(services, app.get());
        parameter(24, 1);
        external(QStringLiteral("01"), QStringLiteral("甲公司"));
        external(QStringLiteral("02"), QStringLiteral("乙公司"));
        filter.year = QStringLiteral("2023");
        filter.month = QStringLiteral("03");
        list.SetDb(&db);
    }
    void TearDown() override
    {
        VoucherTest::TearDown();
    }
    void external(const QString& code, const QString& name)
    {
        CQodw u;
        u.SetCode(code);
        u.SetName(name);
        u.GetStr(CQodw::ColShortName) = name.left(1);
        u.GetLong(CQodw::ColLevel) = 1;
        ASSERT_EQ(CQordsSql::Insert(u, &db, 1), 1) << db.GetLastError().toStdString();
    }
    // A voucher of one line: its directory row, its book line and its cash-flow record.
    void voucher(const QString& number, const QString& hb, const QString& month = QStringLiteral("202303"))
    {
        CCwBill r = line(QString(), month, number, QStringLiteral("1001"), 1, 10);
        r.GetStr(CCwBill::ColRelatedUnit) = hb;
        r.GetStr(CCwBill::ColMaker) = QStringLiteral("001");
        for (int kind : {int(QoLedgerDir1), int(QoLedgerBook1), int(QoLedgerCashFlow)})
            insert(r, kind);
    }
    QStringList marks(const QString& number)
    {
        QStringList out;
        for (const char* table : {"CwDir1", "CwBook1", "CwBookC"})
            out << column(QStringLiteral("Select rtrim(HB) From %1 Where CER='%2'").arg(QLatin1String(table), number))
                       .join(u'|');
        return out;
    }
    QStringList logLines()
    {
        QStringList lines = column(QStringLiteral("Select sNote From QoLog"));
        lines.sort();
        return lines;
    }
    QStringList columnTexts(const QString& caption)
    {
        QStringList out;
        const int c = int(list.Captions().indexOf(caption));
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            out << (c < 0 ? QStringLiteral("<none>") : list.topLevelItem(i)->text(c));
        return out;
    }
    void select(const QList<int>& rows)
    {
        list.clearSelection();
        for (int r : rows)
            list.topLevelItem(r)->setSelected(true);
    }

    ConsolidationServicesOf<CVoucherTestServices>* rights = nullptr;
    // The operator's choice of counterpart.
    CheckListAnswer choice;
    CPzHbFilter filter;
    CPzHbList list{&filter};
};

// The columns follow the period: a month hides 月份, the whole year shows it; the data file
// without units is itself a leaf unit, so 单位 is not shown. Cells as the operator reads them.
TEST_P(ConfirmationWindowTest, ListShowsTheVouchersOfThePeriod)
{
    voucher(QStringLiteral("0001"), QStringLiteral("01"));
    voucher(QStringLiteral("0002"), QString(), QStringLiteral("202304"));
    db.Execute(QStringLiteral("Update CwDir1 Set PN=2,OPR1='002' Where CER='0001'"));
    list.FillItems();
    EXPECT_EQ(list.Captions(), QStringList({"对方单位", "凭证号", "日期", "摘要", "制作", "审核", "出纳", "附件", "结转标志"}));
    EXPECT_EQ(columnTexts(QStringLiteral("对方单位")), QStringList{QStringLiteral("01 甲")});
    EXPECT_EQ(columnTexts(QStringLiteral("日期")), QStringList{QStringLiteral("03.15")});
    EXPECT_EQ(columnTexts(QStringLiteral("附件")), QStringList{QStringLiteral("2")});
    EXPECT_EQ(columnTexts(QStringLiteral("审核")), QStringList{QStringLiteral("002")});
    EXPECT_EQ(columnTexts(QStringLiteral("结转标志")),
              column(QStringLiteral("Select NA From CwBz Where RN='0'")).replaceInStrings(QStringLiteral(" "), QString()));

    filter.month.clear();
    list.FillItems();
    EXPECT_EQ(list.Captions().mid(0, 3), QStringList({"对方单位", "月份", "凭证号"}));
    EXPECT_EQ(columnTexts(QStringLiteral("月份")), QStringList({"03", "04"}));
    EXPECT_EQ(columnTexts(QStringLiteral("对方单位")), QStringList({"01 甲", ""}));
    EXPECT_EQ(list.GetItemVoucher(1).GetStr(CCwBill::ColMonth), QStringLiteral("202304"));
    EXPECT_EQ(list.GetItemVoucher(0).GetStr(CCwBill::ColRelatedUnit), QStringLiteral("01"));
    EXPECT_TRUE(list.GetItemVoucher(2).GetStr(CCwBill::ColNumber).isEmpty());
}

// Marking, changing and cancelling through the command: which question is asked, which
// counterpart is chosen, what every selected voucher carries afterwards and what is logged.
TEST_P(ConfirmationWindowTest, ConfirmMarksChangesAndCancelsTheSelectedVouchers)
{
    voucher(QStringLiteral("0005"), QString());
    voucher(QStringLiteral("0006"), QStringLiteral("02"));
    const QString question = QStringLiteral("合并报表：你要取消对所选择凭证的“内部交易”确认吗？\n选择“否”表示更改内部交易单位。");
    const struct Step {
        QList<int> rows;
        int answer;  // to the question, when asked
        int choice;  // index among the external units; -1 cancels the choice
        bool asked;
        const char* marks5;
        const char* marks6;
        QStringList log;
    } steps[] = {
        // The first selected voucher is unmarked: no question; the other one is changed.
        {{0, 1}, QoAnswerYes, 0, false, "01", "01",
         {"202303_0005的内部交易确认：01(甲公司)", "修改202303_0006的内部交易确认：02->01"}},
        // Cancel on the question, and cancel in the choice: nothing changes.
        {{0, 1}, QoAnswerCancel, 1, true, "01", "01", {}},
        {{0}, QoAnswerNo, -1, true, "01", "01", {}},
        // No: the choice changes the counterpart.
        {{0}, QoAnswerNo, 1, true, "02", "01", {"修改202303_0005的内部交易确认：01->02"}},
        // Yes clears every selected voucher.
        {{0, 1}, QoAnswerYes, 1, true, "", "", {"取消202303_0005的内部交易确认：02", "取消202303_0006的内部交易确认：01"}},
    };
    QStringList expectedLog;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string("step ") + s.marks5 + "/" + s.marks6);
        MessageRecorder rec;
        rec.answers.push_back(s.answer);
        choice.pick = s.choice;
        list.FillItems();
        select(s.rows);
        ASSERT_TRUE(list.IsCmdEnabled(CPzHbList::CmdConfirm));
        list.RunCommand(CPzHbList::CmdConfirm);
        EXPECT_EQ(rec.questions, s.asked ? QStringList{question} : QStringList());
        EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
        EXPECT_EQ(marks(QStringLiteral("0005")), QStringList(3, QString::fromUtf8(s.marks5)));
        EXPECT_EQ(marks(QStringLiteral("0006")), QStringList(3, QString::fromUtf8(s.marks6)));
        expectedLog << s.log;
        expectedLog.sort();
        EXPECT_EQ(logLines(), expectedLog);
        // The list is refilled with the same rows selected.
        EXPECT_EQ(list.SelectedRows(), s.rows);
    }
    EXPECT_EQ(choice.offered, QStringList({"01 甲公司", "02 乙公司"}));
    EXPECT_EQ(choice.prompt, QStringLiteral("&C.请选择："));
}

// A refusal leaves every voucher and the log as they were: no selection, no right 50, one
// selected voucher in a closed month (its own message, before anything is written).
TEST_P(ConfirmationWindowTest, RefusedConfirmationChangesNothing)
{
    voucher(QStringLiteral("0001"), QString());
    voucher(QStringLiteral("0002"), QStringLiteral("02"));
    voucher(QStringLiteral("0003"), QString(), QStringLiteral("202302"));
    services->closed = QStringLiteral("202302");
    filter.month.clear();
    choice.pick = 0;
    const struct {
        QList<int> rows;
        bool rightRefused;
        const char* message; // empty: the closed month's message, whatever its words
    } cases[] = {
        {{}, false, "未选择操作凭证！"},
        {{1}, true, "您没有“会计账务”模块的权限50！"},
        // 0003 of the closed month lists first.
        {{1, 2, 0}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        MessageRecorder rec;
        rights->refused = c.rightRefused ? QList<int>{50} : QList<int>();
        list.FillItems();
        ASSERT_EQ(list.topLevelItemCount(), 3);
        select(c.rows);
        list.OnConfirmInternal();
        ASSERT_EQ(rec.messages.size(), 1);
        if (*c.message) {
            EXPECT_EQ(rec.messages.first(), QString::fromUtf8(c.message));
        }
        for (const char* number : {"0001", "0003"})
            EXPECT_EQ(marks(QString::fromLatin1(number)), QStringList(3, QString())) << number;
        EXPECT_EQ(marks(QStringLiteral("0002")), QStringList(3, QStringLiteral("02")));
        EXPECT_TRUE(logLines().isEmpty());
    }
}

TEST_P(ConfirmationWindowTest, ContextMenuOffersConfirmAndViewOnly)
{
    voucher(QStringLiteral("0001"), QString());
    list.FillItems();
    EXPECT_FALSE(list.IsCmdEnabled(CPzHbList::CmdConfirm));
    EXPECT_FALSE(list.IsCmdEnabled(QoCmd::Open));
    select({0});
    EXPECT_TRUE(list.IsCmdEnabled(CPzHbList::CmdConfirm));
    EXPECT_TRUE(list.IsCmdEnabled(QoCmd::Open));
    for (int id : {int(QoCmd::New), int(QoCmd::Modify), int(QoCmd::Delete), int(QoCmd::Copy), int(QoCmd::Cut),
                   int(QoCmd::Paste)})
        EXPECT_FALSE(list.IsCmdEnabled(id)) << id;
    const std::unique_ptr<QMenu> menu = list.PrepareContextMenu();
    QStringList texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    const qsizetype confirm = texts.indexOf(QStringLiteral("确认内部交易 ..."));
    ASSERT_GE(confirm, 0) << texts.join(u'|').toStdString();
    EXPECT_EQ(texts.value(confirm + 1), QStringLiteral("查看凭证\tCtrl+O"));
    EXPECT_EQ(FindMenuCommand(menu.get(), QoCmd::Delete), nullptr);
}

// The document opens only for an operator with the group right and while external group units are kept; the view restores its period,
// filters and selected rows from the five conditions and saves them back.
TEST_P(ConfirmationWindowTest, DocumentKeepsItsFiltersAndNeedsExternalUnits)
{
    voucher(QStringLiteral("0001"), QStringLiteral("01"));
    voucher(QStringLiteral("0002"), QStringLiteral("0101"));
    voucher(QStringLiteral("0003"), QStringLiteral("02"));
    CPzHbDoc doc;
    doc.SetDb(&db);
    {
        MessageRecorder rec;
        EXPECT_EQ(doc.AskConditions(0), 1);
        db.Execute(QStringLiteral("Delete From HBDW"));
        EXPECT_EQ(doc.AskConditions(0), 0);
        EXPECT_EQ(rec.messages, QStringList{QStringLiteral("请先设置“外部集团内单位”！")});
    }
    {
        // An operator without the group right hears about the right, not about the units.
        MessageRecorder rec;
        rights->refused << 50;
        EXPECT_EQ(doc.AskConditions(0), 0);
        EXPECT_EQ(rec.messages, QStringList{QStringLiteral("您没有“会计账务”模块的权限50！")});
        rights->refused.clear();
    }
    external(QStringLiteral("01"), QStringLiteral("甲公司"));
    doc.Conditions() = QStringList{"2023", "03", "", "01", "1"};
    CPzHbView view(&doc);
    view.OnInitialUpdate();
    // Counterpart 01 lists 01 and its sub-code 0101.
    ASSERT_EQ(view.List()->topLevelItemCount(), 2);
    EXPECT_EQ(view.List()->SelectedRows(), QList<int>{1});
    view.List()->topLevelItem(0)->setSelected(true);
    doc.SaveConditions();
    EXPECT_EQ(doc.Conditions(), QStringList({"2023", "03", "", "01", "0;1"}));

    // The frame's 刷新 is enabled without the list having the focus, and refills the list.
    bool handled = false;
    EXPECT_TRUE(view.IsCommandEnabled(QoCmd::Refresh, &handled));
    EXPECT_TRUE(handled);
    voucher(QStringLiteral("0004"), QStringLiteral("01"));
    EXPECT_TRUE(view.RouteCommand(QoCmd::Refresh));
    EXPECT_EQ(view.List()->topLevelItemCount(), 3);

    // Conditions of another shape: today's period, no filters.
    CPzHbDoc fresh;
    fresh.SetDb(&db);
    CPzHbView other(&fresh);
    other.OnInitialUpdate();
    EXPECT_EQ(fresh.Conditions().size(), 5);
    EXPECT_EQ(other.Filter().year.size(), 4);
    EXPECT_EQ(other.Filter().month.size(), 2);
    EXPECT_TRUE(other.Filter().counterpart.isEmpty());
}

// The consolidation items of the function tree open once their templates are installed;
// 年初余额调整 opens the opening balances' window, which the ledger installs.
TEST_P(ConfirmationWindowTest, ConsolidationItemsAreEnabled)
{
    struct Unregister {
        ~Unregister()
        {
            for (int key : {119, 502, 504, 505})
                SetAccountingTemplateMaker(key, {});
            ClearDocTemplates();
        }
    } unregister;
    InstallConsolidation();
    CQoDataType* books = FindDataType(1);
    ASSERT_NE(books, nullptr);
    books->RegisterTemplates();
    QTreeWidget tree;
    auto* top = new QTreeWidgetItem(&tree, QStringList(books->Caption()));
    books->FillTree(&tree, top);
    for (const char* item : {"内部交易凭证确认", "内部交易台账", "合并期初余额表", "合并发生额表", "合并期末余额表",
                             "内部交易现金流量台账", "合并现金流量表", "年初余额调整"}) {
        QTreeWidgetItem* found = FindTreeItem(top, QStringLiteral("合并报表/") + QString::fromUtf8(item));
        ASSERT_NE(found, nullptr) << item;
        EXPECT_TRUE(found->flags() & Qt::ItemIsEnabled) << item;
    }
}

QOLT_ENGINE_SUITE(ConfirmationWindowTest);
