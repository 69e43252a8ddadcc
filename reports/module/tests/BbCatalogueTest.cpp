/*
 * Drives the report catalogue through a real test database: directory rows become tree items,
 * commands run on the current item, and the outcome is read back from the tables, the tree texts
 * and the recorded messages. The fixture sets up the tables, an application object with adjustable
 * rights, the report module and the main frame whose tree is used. Rows inserted by a test show
 * only after the tree is built again. Answers to questions are put into rec before the command
 * that asks them.
 */
#include "reports/module/BbDataType.h"

#include "calculator/QoVar.h"
#include "codetables/CQodw.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/lists/ClipboardRecord.h"
#include "controls/lists/QoTreeCtrl.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "reports/model/CQobb.h"
#include "reports/model/CQobbPsdCheck.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/BbTables.h"
#include "reports/storage/ReportTables.h"
#include "shell/ModuleIds.h"
#include "shell/NoMenu.h"
#include "shell/Opr.h"
#include "shell/QoDTTree.h"
#include "shell/QoLog.h"
#include "shell/QoMainFrm.h"
#include "shell/Qolt.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenu>

#include <functional>
#include <memory>

namespace {

// Grants every right except the numbers listed in denied, whatever the module, so a test can
// refuse one right without preparing operator data. The tests here refuse 1 for deleting and 5 for
// summing by unit.
class CRightsQolt : public CQolt {
public:
    int CheckModuleRight(int, int right, int) override { return denied.contains(right) ? 0 : 1; }
    QList<int> denied;
};

} // namespace

class BbCatalogueTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A skip or fatal failure in the base setup returns from the base call only; without this
        // check the setup would go on with no usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallReportTables();
        QoRegisterTableClasses<CQoLogTable>();
        app = std::make_unique<CRightsQolt>();
        app->SysTab().dbKind = kind;
        app->SysTab().db = &db;
        // 102 is the operator logged in. The rights tests also edit 105 and 106, so that a mix-up
        // of the logged-in and the edited operator shows in the result.
        app->SysTab().Operator().SetCode(QStringLiteral("102"));
        app->SysTab().operatorCode = QStringLiteral("102");
        QList<CQoTable> tables;
        GetReportTables(tables);
        // The log table is needed besides the report tables because deleting from the catalogue
        // writes a log row, which a test reads back.
        tables << CQoTable{0, CQoVar()} << CQoTable{0, CQoLog()};
        for (const CQoTable& t : tables)
            ASSERT_TRUE(db.CreateTable(t.record.BuildTableDef(t.nTab))) << db.GetLastError().toStdString();
        module = new CBbDataType;
        module->Register();
        frame = std::make_unique<CQoMainFrm>();
        app->SetMainWindow(frame.get());
        tree = frame->FunctionTree();
    }

    void TearDown() override
    {
        // app is null when SetUp stopped early. Otherwise its pointers to the window and the
        // database are cleared first, so that it does not refer to a frame that is already gone.
        if (app) {
            app->SetMainWindow(nullptr);
            app->SysTab().db = nullptr;
        }
        frame.reset();
        // No event loop runs here, so objects waiting in deleteLater are destroyed by sending
        // those events by hand, while app still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app.reset();
    }

    // Adds one directory row. An empty sub makes it the master row of a report, which also gets a
    // header row with an empty write password, so that deleting it prompts for none. A failing
    // ASSERT leaves only this helper, not the calling test.
    void entry(int nNo, const QString& sub, const QString& name = QString())
    {
        CQobbDir e;
        e.SetReportNo(nNo);
        e.SetSubNo(sub);
        e.GetStr(CQobbDir::ColName) = name;
        ASSERT_EQ(e.Insert(&db), 1) << db.GetLastError().toStdString();
        if (sub.isEmpty()) {
            ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into BbInfo(nNo,sNa,sWritePsd) Values(%1,'11','')").arg(nNo)));
        }
    }

    // The items below the report node, indented by depth.
    QStringList branch()
    {
        QStringList out;
        // A std::function is used because the lambda calls itself by name. Reports are at depth 0
        // without indent, so a sub-table "1\3" shows as "    (3)" at depth 2.
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
            for (int i = 0; i < item->childCount(); ++i) {
                out << QString(depth * 2, u' ') + item->child(i)->text(0);
                walk(item->child(i), depth + 1);
            }
        };
        if (QTreeWidgetItem* top = tree->FindModuleItem(QoModuleReports))
            walk(top, 0);
        return out;
    }

    // Returns whatever item is current after the module's own selection, which is not the item of
    // the key when that key no longer exists.
    QTreeWidgetItem* select(const QStringList& key)
    {
        module->SelectReportItem(key);
        return tree->currentItem();
    }

    std::unique_ptr<CRightsQolt> app;
    std::unique_ptr<CQoMainFrm> frame;
    CQoDTTree* tree = nullptr;
    CBbDataType* module = nullptr;
};

TEST_P(BbCatalogueTest, ReportsListWithTheirSubTablesLevelByLevel)
{
    entry(4, "", QStringLiteral("资产负债表"));
    // The order of insertion is mixed on purpose: "10" must come after "2", which a plain text
    // sort would not give, and the period sub-tables must follow the numbered ones.
    for (const char* sub : {"10", "2", "1", "1\\3", "N2024", "N2024\\Y04"})
        entry(4, sub);
    entry(5, "", QStringLiteral("收支表"));
    entry(5, "01", QStringLiteral("附表"));
    tree->Build();
    EXPECT_EQ(branch(), QStringList({QStringLiteral("(4)资产负债表"), "  (1)", "    (3)", "  (2)", "  (10)", QStringLiteral("  (N2024)年"),
                                     QStringLiteral("    (Y04)月"), QStringLiteral("(5)收支表"), QStringLiteral("  (01)附表")}));

    // An operator denied report 5 does not see it; setting rights shows it unticked.
    app->SysTab().Operator().GetStr(COpr::ColNoMenu) = QStringLiteral("3/5/0");
    tree->Build();
    EXPECT_FALSE(branch().contains(QStringLiteral("(5)收支表")));
    // The rights tree takes its state from rows of the NoMenu table, so the same denial is written
    // there as well.
    ASSERT_TRUE(db.CreateTable(CNoMenu().BuildTableDef(0))) << db.GetLastError().toStdString();
    ASSERT_EQ(WriteNoMenuRow(&db, false, QStringLiteral("102"), QoModuleReports, 5, 0), 1);
    tree->SetRightsMode(1);
    tree->SetOperatorCode(QStringLiteral("102"));
    tree->Build();
    // Report 5 is listed again although denied, and the sub-tables of report 4 are absent: in this
    // mode the tree stops at the reports.
    EXPECT_EQ(branch(), QStringList({QStringLiteral("(4)资产负债表"), QStringLiteral("(5)收支表")}));
}

// In the rights tree every report has its own box, ticked as the operator being edited may use
// it (not the one logged in), and the module's box shows whether all, some or none are allowed.
TEST_P(BbCatalogueTest, TheRightsTreeTicksEachReportForTheEditedOperator)
{
    ASSERT_TRUE(db.CreateTable(CNoMenu().BuildTableDef(0))) << db.GetLastError().toStdString();
    for (int nNo : {4, 5, 6})
        entry(nNo, "", QStringLiteral("表%1").arg(nNo));
    // The administrator logged in may use every report; he edits 105, denied report 5.
    app->SysTab().Operator().GetStr(COpr::ColNoMenu) = QStringLiteral("3/4/0");
    ASSERT_EQ(WriteNoMenuRow(&db, false, QStringLiteral("105"), QoModuleReports, 5, 0), 1);
    tree->SetRightsMode(1);
    // Rebuilds the tree for one operator and returns the box state of the module followed by
    // "text:state" for each report. State 1 is unticked, 2 partly ticked and 3 ticked.
    const auto boxes = [&](const QString& opr) {
        tree->SetOperatorCode(opr);
        tree->Build();
        QStringList out;
        QTreeWidgetItem* top = tree->FindModuleItem(QoModuleReports);
        out << QString::number(GetTreeItemStateImage(top));
        for (int i = 0; top && i < top->childCount(); ++i)
            out << top->child(i)->text(0) + u':' + QString::number(GetTreeItemStateImage(top->child(i)));
        return out;
    };
    // The denial of report 5 gives 1 there and 2 on the module. If the logged-in operator's
    // "3/4/0" were used by mistake, report 4 would be the unticked one.
    EXPECT_EQ(boxes(QStringLiteral("105")), QStringList({"2", QStringLiteral("(4)表4:3"), QStringLiteral("(5)表5:1"),
                                                         QStringLiteral("(6)表6:3")}));
    // 106 has no rows at all, and no row means allowed.
    EXPECT_EQ(boxes(QStringLiteral("106")), QStringList({"3", QStringLiteral("(4)表4:3"), QStringLiteral("(5)表5:3"),
                                                         QStringLiteral("(6)表6:3")}));
    // Report 5 is denied already, so adding 4 and 6 leaves none allowed and the module's box turns
    // from 2 to 1.
    for (int nNo : {4, 6})
        ASSERT_EQ(WriteNoMenuRow(&db, false, QStringLiteral("105"), QoModuleReports, nNo, 0), 1);
    EXPECT_EQ(boxes(QStringLiteral("105")).first(), "1") << "every report denied";
}

// Takes catalogue items through the full round trip: from item to path texts, on to report number
// and sub-table number, and back to the key that selected the item.
TEST_P(BbCatalogueTest, KeysOfCatalogueItems)
{
    entry(4, "", QStringLiteral("表"));
    entry(4, "1");
    entry(4, "1\\3", QStringLiteral("三"));
    tree->Build();
    struct Case {
        QStringList key;
        int depth;
        int nNo;
        const char* sub;
    };
    // The depth counts the report itself, so the key 4, 1, 3 has depth 3 but a sub-table number of
    // only two parts, "1\3".
    const Case cases[] = {{{"4", "1", "3"}, 3, 4, "1\\3"}, {{"4"}, 1, 4, ""}};
    for (const Case& c : cases) {
        QTreeWidgetItem* item = select(c.key);
        ASSERT_TRUE(item);
        QStringList texts;
        EXPECT_EQ(ParseReportTreePath(texts, item), c.depth);
        int nNo = 0;
        QString sub;
        BuildReportKey(texts, nNo, sub);
        EXPECT_EQ(nNo, c.nNo);
        EXPECT_EQ(sub, c.sub);
        QStringList back;
        SplitReportKey(back, nNo, sub);
        EXPECT_EQ(back, c.key);
    }
    QStringList top;
    // The module item gives 0 and the root gives -1. Callers test for less than 1 and so treat
    // both as naming no report.
    EXPECT_EQ(ParseReportTreePath(top, tree->FindModuleItem(QoModuleReports)), 0);
    QStringList root;
    EXPECT_EQ(ParseReportTreePath(root, tree->RootItem()), -1);
    // A key that is gone selects the last item of its level.
    EXPECT_EQ(select({"4", "7"})->text(0), QStringLiteral("(1)"));
}

TEST_P(BbCatalogueTest, CommandsThatAreBuiltAreEnabled)
{
    entry(4, "", QStringLiteral("表"));
    entry(4, "01");
    tree->Build();
    struct Case {
        int command;
        bool onNode;
        bool onReport;
    };
    // Each row holds the command, whether it is enabled on the module item, and whether it is
    // enabled on sub-table 01.
    const Case cases[] = {
        {QoCmd::Delete, false, true},        {QoCmd::Copy, false, true},       {QoCmd::Refresh, true, true},
        {QoCmd::Cut, false, false},          {QoCmd::New, true, true},         {QoCmd::Open, false, true},
        {QoCmd::Modify, true, true},         {QoCmd::Paste, true, true},     {kBbCmdCalculate, true, true},
        {kBbCmdSumByUnit, true, true},     {kBbCmdPasteStructure, false, true},
    };
    // A catalogue item on the clipboard enables pasting its structure onto a report.
    CopyLinesToClipboard(&db, kBbClipboardFormat, {"4\t01"}, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The item is set anew for each command because the second half of the previous round
        // moved the selection to the sub-table.
        tree->setCurrentItem(tree->FindModuleItem(QoModuleReports));
        EXPECT_EQ(module->IsCommandEnabled(c.command, 0) != 0, c.onNode);
        select({"4", "01"});
        EXPECT_EQ(module->IsCommandEnabled(c.command, 0) != 0, c.onReport);
    }
    QMenu menu;
    for (const int id : {QoCmd::Open, QoCmd::Delete, QoCmd::Copy, QoCmd::Paste, QoCmd::Refresh})
        menu.addAction(MakeCommandAction(&menu, id, QString::number(id)));
    tree->setCurrentItem(tree->FindModuleItem(QoModuleReports));
    // Open, Delete and Copy are not enabled on the module item and must vanish from the menu,
    // while the calculation command and a separator are added between Paste and Refresh.
    module->OnContextMenu(&menu, 0);
    QStringList texts;
    for (QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts, QStringList({QString::number(QoCmd::Paste), QStringLiteral("报表计算"), "-", QString::number(QoCmd::Refresh)}));
}

// Walks through the checks that stand before a deletion, one after another: the right, the fixed
// period, the write password and the question. Each refusal must leave the rows in place.
TEST_P(BbCatalogueTest, DeletingFromTheCatalogue)
{
    entry(4, "", QStringLiteral("表"));
    for (const char* sub : {"01", "01\\2", "N2024"})
        entry(4, sub);
    // A stored figure in "01\2" lets the test see that deleting "01" also clears the figures of
    // the sub-tables below it.
    ASSERT_TRUE(db.Execute("Insert Into BbInfo6(HDO,nNo,sSubNo,nx,ny,sValue,DEP) Values('A',4,'01\\2',1,1,'5','')"));
    tree->Build();

    // Without right 01 nothing is asked.
    app->denied = {1};
    select({"4", "01"});
    tree->RunCommand(QoCmd::Delete);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("你没有报表目录操作权！")});
    app->denied.clear();
    rec.messages.clear();

    // A period sub-table is kept.
    select({"4", "N2024"});
    tree->RunCommand(QoCmd::Delete);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("不能删除固定报告期的报表！")});
    // The refusal comes before the question, so the user is not asked about something that cannot
    // be done.
    EXPECT_TRUE(rec.questions.isEmpty());

    // Anything but Yes keeps it.
    select({"4", "01"});
    rec.answers = {QoAnswerNo};
    tree->RunCommand(QoCmd::Delete);
    EXPECT_EQ(rec.questions, QStringList{QStringLiteral("真的要删除此表吗？")});
    // The pattern matches both "01" and "01\2", so 2 means nothing was removed.
    EXPECT_EQ(count("BbInfo7", "Where sSubNo Like '01%'"), 2);

    select({"4", "01"});
    rec.answers = {QoAnswerYes};
    tree->RunCommand(QoCmd::Delete);
    // Of the four rows (master, "01", "01\2", "N2024") two go, because the deletion takes the
    // lower level along; the master and the period remain.
    EXPECT_EQ(count("BbInfo7", "Where nNo=4"), 2);
    EXPECT_EQ(count("BbInfo6"), 0);
    EXPECT_EQ(scalar("Select nType From QoLog"), "3");
    EXPECT_EQ(scalar("Select nTaskID From QoLog"), "0");
    // The note joins report number and sub-table number with a backslash.
    EXPECT_EQ(scalar("Select sNote From QoLog"), QStringLiteral("删除：4\\01"));
    EXPECT_EQ(branch(), QStringList({QStringLiteral("(4)表"), QStringLiteral("  (N2024)年")}));
    ASSERT_TRUE(tree->currentItem());
    // With the deleted item gone, the selection falls on the item left at its level and not on the
    // report above.
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("(N2024)年"));

    // A report with a write password asks for it first; a refused prompt keeps the report
    // without asking the question.
    ASSERT_TRUE(db.Execute("Update BbInfo Set sWritePsd='x' Where nNo=4"));
    QStringList prompted;
    bool promptAnswer = false;
    // The replacement prompt refers to local variables of this test, so the previous one has to be
    // put back before the test ends.
    const QoBbPasswordPrompt oldPrompt = SetReportPasswordPrompt([&](const QString& stored, const QString&) {
        prompted << stored;
        return promptAnswer;
    });
    rec.messages.clear();
    rec.questions.clear();
    select({"4"});
    tree->RunCommand(QoCmd::Delete);
    EXPECT_EQ(prompted, QStringList{"x"});
    EXPECT_TRUE(rec.questions.isEmpty());
    EXPECT_EQ(count("BbInfo", "Where nNo=4"), 1);

    // A passed password does not replace the question: both must be answered before the report and
    // its header row go.
    promptAnswer = true;
    rec.answers = {QoAnswerYes};
    select({"4"});
    tree->RunCommand(QoCmd::Delete);
    EXPECT_EQ(rec.questions, QStringList{QStringLiteral("真的要删除此表吗？")});
    EXPECT_EQ(count("BbInfo", "Where nNo=4"), 0);
    SetReportPasswordPrompt(oldPrompt);
}

// 报表计算 on a report asks about it and computes its sub-tables; 按核算单位汇总报表 needs
// its right first.
TEST_P(BbCatalogueTest, CalculatingFromTheCatalogue)
{
    ASSERT_TRUE(db.CreateTable(CQodw().BuildTableDef(0))) << db.GetLastError().toStdString();
    SetQoDb(&db);
    app->InitRecordCaches();
    CQobb bb;
    bb.nRowNum = 1;
    bb.nColNum = 1;
    // The formula stands after the separator; its result, 5, is the value looked for in BbInfo6
    // further down.
    bb.cellTexts = {QString(kBbPartSeparator) + "2+3"};
    bb.numFormats = {{0, 2}};
    bb.sMasterName = QStringLiteral("报表");
    ASSERT_EQ(SaveReport(bb, "", "", 4, "", &db), 1) << db.GetLastError().toStdString();
    // Sub-table rows written along with the saved report are removed, so that "01" is the only one
    // left and the closing message counts exactly 1.
    ASSERT_TRUE(db.Execute("Delete From BbInfo7 Where nNo=4 And sSubNo<>''"));
    entry(4, "01");
    tree->Build();

    select({"4"});
    rec.answers = {QoAnswerNo};
    tree->RunCommand(kBbCmdCalculate);
    // The question names the report by number and name, and after No nothing has been computed or
    // stored.
    EXPECT_EQ(rec.questions, QStringList{QStringLiteral("你是要计算“4(报表)”的所有子表吗？")});
    EXPECT_EQ(count("BbInfo6"), 0);

    rec.questions.clear();
    rec.answers = {QoAnswerYes};
    tree->RunCommand(kBbCmdCalculate);
    EXPECT_EQ(scalar("Select sValue From BbInfo6 Where nNo=4 And sSubNo='01'"), "5");
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("一共成功计算了1张报表。\n报表计算完毕！")});

    // A table that cannot be stored: its error first, then the closing message.
    rec.messages.clear();
    rec.questions.clear();
    rec.answers = {QoAnswerYes};
    // Only statements that begin with Delete and mention BbInfo6 fail, so the table can still be
    // read and computed, and the fault strikes while the result is being stored.
    const CQodbs::StatementFault oldFault = CQodbs::SetStatementFault([](const QString& sql) {
        return sql.contains("BbInfo6", Qt::CaseInsensitive) && sql.trimmed().startsWith("Delete", Qt::CaseInsensitive);
    });
    tree->RunCommand(kBbCmdCalculate);
    // The fault is lifted before the checks, because a failing ASSERT would return and leave it
    // active for later tests.
    CQodbs::SetStatementFault(oldFault);
    ASSERT_EQ(rec.messages.size(), 2) << rec.messages.join(u'|').toStdString();
    EXPECT_EQ(rec.messages.first(), db.GetLastError());
    EXPECT_EQ(rec.messages.last(), QStringLiteral("一共成功计算了0张报表。\n报表未计算完！"));

    rec.messages.clear();
    rec.questions.clear();
    app->denied = {5};
    tree->RunCommand(kBbCmdSumByUnit);
    // The missing right is reported without any question being asked first.
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("你没有报表汇总权！")});
    EXPECT_TRUE(rec.questions.isEmpty());
    SetQoDb(nullptr);
}

// The rights tree: unticking a report writes its entry only, ticking a sub-table allows its
// report, ticking the module writes every entry below it.
TEST_P(BbCatalogueTest, OperatorAccessFromTheRightsTree)
{
    ASSERT_TRUE(db.CreateTable(CNoMenu().BuildTableDef(0))) << db.GetLastError().toStdString();
    // A tree built by hand is enough here, but its levels must match the real one: the module is
    // recognised as a child of the root, and a report by the number in its text.
    CQoDTTree rights;
    rights.SetOperatorCode(QStringLiteral("105"));
    auto* root = new QTreeWidgetItem(&rights, {QStringLiteral("功能")});
    auto* node = new QTreeWidgetItem(root, {QStringLiteral("报表")});
    auto* four = new QTreeWidgetItem(node, {QStringLiteral("(4)表")});
    auto* sub = new QTreeWidgetItem(four, {QStringLiteral("(01)一")});
    auto* six = new QTreeWidgetItem(node, {QStringLiteral("(6)表")});
    for (QTreeWidgetItem* item : {root, node, four, sub, six})
        SetTreeItemStateImage(item, 3);
    // Lists the entries denied to operator 105. Flag 0 is the module itself, other flags are
    // report numbers; an allowed entry has no row.
    const auto entries = [&] {
        QStringList col;
        db.QueryColumns("Select nFlag From NoMenu Where OPNO='105' And nTyp=3 Order By nFlag", &col, 1);
        return col;
    };

    // The module reads the boxes of the items above but does not set them, so the test first puts
    // them into the state a click would have left.
    SetTreeItemStateImage(four, 1);
    SetTreeItemStateImage(sub, 1);
    SetTreeItemStateImage(node, 2);
    module->SetItemMenuRight(&rights, four, 0);
    // The sub-table shares flag 4 with its report, so one row covers both. The module's box is
    // partly ticked, which counts as allowed, and no row 0 appears.
    EXPECT_EQ(entries(), QStringList{"4"});

    SetTreeItemStateImage(node, 1);
    SetTreeItemStateImage(six, 1);
    module->SetItemMenuRight(&rights, six, 0);
    // With the last report unticked the module's box is empty too, so walking up from report 6
    // also denies flag 0.
    EXPECT_EQ(entries(), QStringList({"0", "4", "6"}));

    SetTreeItemStateImage(sub, 3);
    SetTreeItemStateImage(four, 3);
    SetTreeItemStateImage(node, 2);
    module->SetItemMenuRight(&rights, sub, 1);
    // Starting at the sub-table, flag 4 is allowed, and the walk up allows 4 again and then 0;
    // report 6 is not on that path and stays denied.
    EXPECT_EQ(entries(), QStringList{"6"});

    // From the module the walk goes down through both reports and the sub-table, which clears row
    // 6. Nothing is written for the root, as it has no entry.
    module->SetItemMenuRight(&rights, node, 1);
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_TRUE(rec.messages.isEmpty());
}

// 粘贴 makes a copied report a new one; a copied sub-table is not pasted that way; 粘贴子表结构
// brings the entries below the copied item under the target item.
TEST_P(BbCatalogueTest, PastingCopiedReports)
{
    ASSERT_TRUE(db.CreateTable(CQodw().BuildTableDef(0))) << db.GetLastError().toStdString();
    CQobb bb;
    bb.nRowNum = bb.nColNum = 1;
    bb.cellTexts = {QStringLiteral("项目")};
    bb.sMasterName = QStringLiteral("表");
    ASSERT_EQ(SaveReport(bb, "", "", 4, "", &db), 1) << db.GetLastError().toStdString();
    // Leaves only the master row, so the copied report has exactly the two sub-tables added next.
    ASSERT_TRUE(db.Execute("Delete From BbInfo7 Where nNo=4 And sSubNo<>''"));
    entry(4, "01");
    entry(4, "01\\2");
    tree->Build();
    const auto reports = [&] {
        QStringList col;
        db.QueryColumns("Select sNa From BbInfo7 Where sSubNo='' Order By nNo", &col, 1);
        return col;
    };

    CopyLinesToClipboard(&db, kBbClipboardFormat, {"4\t01"}, false);
    tree->setCurrentItem(tree->FindModuleItem(QoModuleReports));
    tree->RunCommand(QoCmd::Paste);
    // Pasting a sub-table as a report changes nothing and gives no message, which the last check
    // of this test confirms.
    EXPECT_EQ(reports(), QStringList{QStringLiteral("表")});

    CopyLinesToClipboard(&db, kBbClipboardFormat, {"4\t"}, false);
    tree->RunCommand(QoCmd::Paste);
    EXPECT_EQ(reports(), QStringList({QStringLiteral("表"), QStringLiteral("复件_表")}));
    // The new report gets the next number, 5, and brings "01" and "01\2" with it.
    EXPECT_EQ(count("BbInfo7", "Where nNo=5 And sSubNo Like '01%'"), 2);
    ASSERT_TRUE(tree->currentItem());
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("(5)复件_表"));

    // The lower entry is taken out of the copy, so that pasting the structure has something to
    // bring back.
    ASSERT_TRUE(db.Execute("Delete From BbInfo7 Where nNo=5 And sSubNo='01\\2'"));
    tree->Build();
    CopyLinesToClipboard(&db, kBbClipboardFormat, {"4\t01"}, false);
    select({"5", "01"});
    tree->RunCommand(kBbCmdPasteStructure);
    // The source is "01" of report 4 and the target "01" of report 5, so the entry "01\2" below
    // the source appears below the target under the same number.
    EXPECT_EQ(count("BbInfo7", "Where nNo=5 And sSubNo='01\\2'"), 1);
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join("|").toStdString();
}

QOLT_ENGINE_SUITE(BbCatalogueTest);
