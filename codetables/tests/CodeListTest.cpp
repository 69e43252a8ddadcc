/*
 * Tests the list and the tree of a code table without the dialog around them: how rows are loaded,
 * what they show, what a selection yields and which commands are open. A test puts rows in, calls
 * Setup and then Reload or FillItems before it reads anything. What the list shows depends on its
 * mode and on the parent held in Record(), and a change of either takes effect with the next
 * Reload. StoreSelection works the other way and writes the selected codes into Record(). The
 * command tests put in services whose write right can be switched off.
 */
#include "CodeTableFixture.h"

#include "codetables/CQosetList.h"
#include "codetables/CQosetTree.h"
#include "foundation/database/QoTransaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// A list that notes the connection and the thread each load builds its rows on.
class CWatchedList : public CQosetList {
public:
    // Runs where the rows are built, which may be the loader's thread. thread() is the one the
    // widget belongs to, so the two differ when a loader does the work. The fields are plain
    // variables, so read them after the load has ended.
    void OnBuildingRows(CQodbs* on) override
    {
        builtOn = on;
        builtOnOwnThread = QThread::currentThread() != thread();
    }
    // Serves just for comparison with &db and is not dereferenced.
    CQodbs* builtOn = nullptr;
    bool builtOnOwnThread = false;
};

QStringList firstColumn(QTreeWidget& list)
{
    // Gives the texts as shown: segments in level mode, full codes when all levels are listed.
    QStringList out;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        out << list.topLevelItem(i)->text(0);
    return out;
}

// Runs the events until the list's load is done (a hang fails instead of blocking the run).
bool waitLoaded(CQosetList& list)
{
    QElapsedTimer t;
    t.start();
    // Both have to end, the load and the loader thread. After 60 seconds the loop gives up, and a
    // load that is still open makes the result false.
    while ((list.IsLoading() || list.IsLoaderRunning()) && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // One more round delivers events that were posted after the loop's last pass.
    QCoreApplication::processEvents();
    return !list.IsLoading();
}

class CodeListTest : public CodeTableTest {
protected:
    // Top-level rows "0001".. without parents, in one transaction.
    void putMany(int n, int from = 1)
    {
        CQoTransaction t(&db);
        // Codes are padded to four digits, 7 becoming "0007", so that text order equals number
        // order. "from" lets a later call go on where an earlier one stopped: putMany(1, 1001)
        // adds just "1001".
        for (int i = from; i < from + n; ++i)
            put("", QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), "", QStringLiteral("行%1").arg(i));
        ASSERT_TRUE(t.Commit());
    }
};

TEST_P(CodeListTest, AThousandRowsLoadInlineOneMoreThroughTheLoaderOnItsOwnConnection)
{
    putMany(1000);
    CWatchedList list;
    list.Setup(&db, TestCode(), 0, 1);
    list.Reload();
    // Nothing is waited for here: an inline load is complete when Reload returns.
    EXPECT_EQ(list.builtOn, &db);
    EXPECT_FALSE(list.builtOnOwnThread);
    EXPECT_FALSE(list.IsLoading());
    EXPECT_EQ(list.topLevelItemCount(), 1000);

    // Brings the table to 1001 rows, one above the number that is still loaded inline.
    putMany(1, 1001);
    list.Reload();
    ASSERT_TRUE(waitLoaded(list));
    EXPECT_TRUE(list.builtOnOwnThread);
    EXPECT_NE(list.builtOn, &db);
    ASSERT_EQ(list.topLevelItemCount(), 1001);
    // The last row is checked by its index, so a loader that dropped or reordered rows would be
    // noticed.
    EXPECT_EQ(list.topLevelItem(1000)->text(0), "1001");
    EXPECT_EQ(list.topLevelItem(1000)->text(1), "行1001");
}

TEST_P(CodeListTest, ReloadingWhileTheLoaderRunsShowsOnlyTheNewRows)
{
    // More than 1000 rows, so that the first Reload goes through the loader.
    putMany(1200);
    put("", "000101", "0001", "甲");
    put("", "000102", "0001", "乙");
    CQosetList list;
    list.Setup(&db, TestCode(), 0, 1);
    list.Reload();
    // The test needs the first load to be still under way at this point; otherwise the second
    // Reload would interrupt nothing.
    EXPECT_TRUE(list.IsLoading());
    // One level below 0001, shown by segment.
    list.SetMode(0);
    list.Record().SetParent("0001");
    list.Reload();
    ASSERT_TRUE(waitLoaded(list));
    // The abandoned loader must have stopped too, not just the load that replaced it.
    EXPECT_FALSE(list.IsLoaderRunning());
    // 000101 and 000102 less their parent 0001. Rows arriving late from the first load would make
    // this list longer.
    EXPECT_EQ(firstColumn(list), QStringList({"01", "02"}));
}

TEST_P(CodeListTest, LevelModeShowsSegmentsAndCopiesThemAfterTheParent)
{
    put("", "10", "", "资产");
    put("", "1001", "10", "现金");
    put("", "1002", "10", "银行");
    CQosetList list;
    list.Setup(&db, TestCode(), 0, 0);
    list.Record().SetParent("10");
    list.Reload();
    ASSERT_EQ(firstColumn(list), QStringList({"01", "02"}));
    list.topLevelItem(0)->setSelected(true);
    EXPECT_EQ(list.StoreSelection(), 1);
    // The row shows "01"; the record gets the parent put back in front, "10" + "01" = "1001".
    EXPECT_EQ(list.Record().GetCode(), "1001");
    EXPECT_EQ(list.Record().GetName(), "现金");
    QStringList texts;
    ASSERT_GT(list.GetCopyTexts(texts), 0);
    ASSERT_GE(texts.size(), 2);
    // The parent and the segment are separate texts. Just the last two are compared, so whatever
    // stands before them does not matter.
    EXPECT_EQ(texts.mid(texts.size() - 2), QStringList({"10", "01"}));

    // Both selected: the record holds the two full codes.
    list.topLevelItem(1)->setSelected(true);
    EXPECT_EQ(list.StoreSelection(), 2);
    EXPECT_EQ(list.Record().GetCode(), "1001;1002");
    list.clearSelection();
    // The selection was cleared, so the two rows can be found again only through "1001;1002" in
    // the record.
    EXPECT_EQ(list.RestoreSelection(), 2);
}

TEST_P(CodeListTest, AllLevelsShowFullCodesAndPrivateRowsTakeTheirImage)
{
    putChart();
    CQosetList list;
    list.Setup(&db, TestCode(), 0, 1);
    list.Reload();
    // Each parent comes directly before its own branch, which is why 010101 stands ahead of 0102.
    EXPECT_EQ(firstColumn(list), QStringList({"01", "0101", "010101", "0102", "02"}));
    CQoset priv = TestCode("0101", "03", "", "私有");
    // None of these three records is a row of the table; the image follows from the record passed
    // in: 2 with a unit, 0 without one, 5 with an empty code.
    EXPECT_EQ(list.RowImage(priv), 2);
    EXPECT_EQ(list.RowImage(TestCode("", "03")), 0);
    EXPECT_EQ(list.RowImage(TestCode("", "")), 5);
}

QStringList treeLines(QTreeWidget& tree)
{
    // Writes the tree as lines, parents before their children, with one dash for each level. "--01
    // 现金" is a node two levels below the top, so one comparison covers order, nesting and text.
    QStringList out;
    QTreeWidgetItemIterator it(&tree);
    for (; *it; ++it) {
        int depth = 0;
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            ++depth;
        out << QString(depth, u'-') + (*it)->text(0);
    }
    return out;
}

TEST_P(CodeListTest, TreeShowsEveryRecordOrphansUnderTheirNearestAncestor)
{
    putChart();
    // Rows whose parent records are missing.
    put("", "010299", "0102x", "孤立甲");
    put("", "0301", "03", "孤立乙");
    CQosetTree tree;
    tree.Setup(&db, TestCode(), 0);
    tree.FillItems();
    // The root has no code, so its text begins with the blank before the table's name. 010299
    // names a missing parent but hangs under 0102, the longest existing start of its code, and
    // shows "99". For 0301 there is no such record, so it sits under the root with its full code.
    EXPECT_EQ(treeLines(tree), QStringList({" 测试科目", "-01 资产", "--01 现金", "---01 库存现金", "--02 银行",
                                            "---99 孤立甲", "-02 负债", "-0301 孤立乙"}));
    EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());

    // A root below the top level shows its branch.
    CQosetTree branch;
    CQoset root = TestCode("", "01", "", "资产");
    branch.Setup(&db, root, 0);
    branch.FillItems();
    // The branch keeps what lies under 01, the orphan 010299 included, and leaves out 02 and 0301.
    // Its top node shows the full code.
    EXPECT_EQ(treeLines(branch), QStringList({"01 资产", "-01 现金", "--01 库存现金", "-02 银行", "--99 孤立甲"}));

    // The selection gives the full code and its parent.
    QTreeWidgetItem* cash = branch.topLevelItem(0)->child(0)->child(0);
    branch.setCurrentItem(cash);
    // Starts at -1 so that the 0 checked below must have been written by StoreSelection.
    int children = -1;
    EXPECT_EQ(branch.StoreSelection(&children), 1);
    EXPECT_EQ(branch.Record().GetCode(), "010101");
    EXPECT_EQ(branch.Record().GetParent(), "0101");
    EXPECT_EQ(children, 0);
}

TEST_P(CodeListTest, TreeFolderImagesOpenAndCloseInPairs)
{
    putChart();
    put("0101", "03", "", "私有");
    // Gives the private 03 a child, so that there is a private folder to open.
    put("0101", "0301", "03", "私有下级");
    CQosetTree tree;
    // The unit is passed so that the private rows of 0101 appear beside the public ones.
    tree.Setup(&db, TestCode(), 0, "0101");
    tree.FillItems();
    QTreeWidgetItem* root = tree.topLevelItem(0);
    QTreeWidgetItem* pub = nullptr;
    QTreeWidgetItem* priv = nullptr;
    for (int i = 0; i < root->childCount(); ++i) {
        if (CQosetTree::NodeCode(root->child(i)) == "01")
            pub = root->child(i);
        if (CQosetTree::NodeCode(root->child(i)) == "03")
            priv = root->child(i);
    }
    ASSERT_TRUE(pub && priv);
    EXPECT_EQ(tree.GetItemImage(pub), 0);
    EXPECT_EQ(tree.GetItemImage(priv), 2);
    pub->setExpanded(true);
    priv->setExpanded(true);
    EXPECT_EQ(tree.GetItemImage(pub), 1);
    // Public folders use 0 closed and 1 open, private ones 2 and 3. Opening adds one and closing
    // takes it away again.
    EXPECT_EQ(tree.GetItemImage(priv), 3);
    priv->setExpanded(false);
    EXPECT_EQ(tree.GetItemImage(priv), 2);
}

QOLT_ENGINE_SUITE(CodeListTest);

} // namespace

namespace {

// Services that also answer the table's write right.
class CWriteServices : public CTestListServices {
public:
    // Right 10 keeps the answer of the base class; every other right follows "write". The flag is
    // read at each call, so a test can change it without setting up the view again.
    int CheckModuleRight(int module, int right, bool show) override
    {
        return right == 10 ? CTestListServices::CheckModuleRight(module, right, show) : write;
    }
    bool write = true;
};

class CodeListCommandTest : public CodeListTest {
protected:
    void SetUp() override
    {
        CodeListTest::SetUp();
        // The tables are copied at this moment, after the base SetUp. Tables that a test adds to
        // "services" later do not reach "rights".
        rights.tables = services.tables;
        SetQoListServices(&rights);
    }
    CWriteServices rights;
};

// One case: a command, the state of the list when it is asked about, and the expected answer of
// IsCmdAllowed. The cases are filled by position, so the order of the fields must match them.
struct EnableCase {
    int command;
    int mode;
    bool filter;
    bool write;
    int selected; // rows selected from the first
    int expected;
};

TEST_P(CodeListCommandTest, CommandsAreEnabledByPositionSelectionFilterAndRight)
{
    putChart();
    put("", "0103", "01", "应收");
    // Read {43006, 0, false, true, 2, 0} as: modify, single-level list, no filter, write right
    // given, two rows selected, refused.
    const EnableCase cases[] = {
        // add: any level with the right, all levels only beside at most one row, never filtered
        {43004, 0, false, true, 0, 1}, {43004, 0, false, false, 0, 0}, {43004, 1, false, true, 2, 0},
        {43004, 1, false, true, 1, 1}, {43004, 1, true, true, 1, 0},
        // open follows the selection only
        {43005, 0, false, false, 1, 1}, {43005, 0, false, true, 2, 0}, {43005, 1, true, true, 1, 1},
        {43005, 0, false, true, 0, 0},
        // modify and delete need the right and no filter
        {43006, 0, false, true, 1, 1}, {43006, 0, false, true, 2, 0}, {43006, 0, true, true, 1, 0},
        {43006, 0, false, false, 1, 0}, {43007, 0, false, true, 2, 1}, {43007, 1, true, true, 1, 0},
        {43007, 0, false, false, 1, 0}, {43007, 0, false, true, 0, 0},
        // the level commands only in the single-level list
        {43012, 0, false, true, 0, 1}, {43012, 1, false, true, 0, 0}, {43013, 0, false, true, 1, 1},
        {43013, 0, false, true, 2, 0}, {43013, 1, false, true, 1, 0},
        // copy, cut, paste
        {57634, 0, false, false, 1, 1}, {57634, 1, true, true, 1, 0}, {57635, 0, false, true, 1, 1},
        {57635, 0, false, false, 1, 0}, {57635, 1, true, true, 1, 0}, {57637, 0, false, true, 0, 1},
        {57637, 1, true, true, 0, 0},
        // duplicate removal and renumbering keep their own conditions under a filter
        {43222, 1, true, true, 0, 1}, {43222, 0, false, false, 0, 0}, {43183, 1, true, false, 0, 1},
        {43223, 0, false, true, 1, 1}, {43223, 0, false, true, 0, 0},
    };
    for (const EnableCase& c : cases) {
        CQosetList list;
        list.Setup(&db, TestCode(), 0, c.mode);
        // Opened below the top, so that there is a level to go up to; at the top 43012 would be
        // refused whatever the mode. With 0103 this level has three rows, enough for the cases
        // that select two.
        if (c.mode == 0)
            list.Record().SetParent("01");
        list.SetFilterText(c.filter ? QStringLiteral("x") : QString());
        list.Reload();
        if (c.filter) {
            // Rows as a search would have found them.
            list.SetFilterText(QString());
            list.Reload();
            // No Reload follows: a real search for "x" could leave none of the chart's rows to
            // select. The list now counts as filtered and still has its rows.
            list.SetFilterText(QStringLiteral("x"));
        }
        rights.write = c.write;
        for (int i = 0; i < c.selected && i < list.topLevelItemCount(); ++i)
            list.topLevelItem(i)->setSelected(true);
        EXPECT_EQ(list.IsCmdAllowed(c.command), c.expected)
            << "command " << c.command << " mode " << c.mode << " filter " << c.filter << " write " << c.write
            << " selected " << c.selected;
    }
}

TEST_P(CodeListCommandTest, DeletingSeveralReportsThoseThatStay)
{
    putChart();
    put("", "0103", "01", "应收");
    book(1, "", "0102");
    CQosetList list;
    list.Setup(&db, TestCode(), 0, 0);
    list.Record().SetParent("01");
    list.Reload();
    ASSERT_EQ(list.topLevelItemCount(), 3);

    // Three selected, 0102 in use: one stays, and the list is reloaded.
    list.selectAll();
    // One answer serves for all three rows, as the list asks once and not for each record.
    rec.answers.push_back(QoAnswerYes);
    list.OnDelete();
    ASSERT_FALSE(rec.messages.isEmpty());
    EXPECT_EQ(rec.messages.last(), QStringLiteral("所选择单位还有1个不能被删除"));
    EXPECT_EQ(list.topLevelItemCount(), 1);
    // 01 and 0102 are left. 010101 was not selected itself but went together with 0101.
    EXPECT_EQ(count("TestCode", "Where KNO Like '01%'"), 2);

    // None of two deleted (01 holds 0102 in use, 02 is booked): the "都" form, no reload.
    book(2, "", "02");
    CQosetList both;
    both.Setup(&db, TestCode(), 0, 1);
    both.Reload();
    ASSERT_EQ(both.topLevelItemCount(), 3);
    // The three rows left are 01, 0102 and 02, so index 0 is 01 and index 2 is 02.
    both.topLevelItem(0)->setSelected(true);
    both.topLevelItem(2)->setSelected(true);
    QTreeWidgetItem* first = both.topLevelItem(0);
    const qsizetype before = rec.messages.size();
    rec.answers.push_back(QoAnswerYes);
    both.OnDelete();
    ASSERT_GT(rec.messages.size(), before);
    EXPECT_EQ(rec.messages.last(), QStringLiteral("所选择单位都不能被删除"));
    // The same item as before the deletion, so the rows were not built anew.
    EXPECT_EQ(both.topLevelItem(0), first);

    // One selected and refused: its own reason, no summary.
    const qsizetype once = rec.messages.size();
    both.clearSelection();
    both.topLevelItem(0)->setSelected(true);
    rec.answers.push_back(QoAnswerYes);
    both.OnDelete();
    for (qsizetype i = once; i < rec.messages.size(); ++i)
        EXPECT_FALSE(rec.messages.at(i).contains("不能被删除")) << rec.messages.at(i).toStdString();
}

TEST_P(CodeListCommandTest, TreeCommandsFollowTheSelectedNodeAndTheRight)
{
    putChart();
    CQosetTree tree;
    tree.Setup(&db, TestCode(), 0);
    tree.FillItems();
    // No record has been chosen yet, so there is nothing to modify or open, while adding is
    // possible.
    EXPECT_EQ(tree.IsCmdAllowed(43006), 0);
    EXPECT_EQ(tree.IsCmdAllowed(43005), 0);
    EXPECT_EQ(tree.IsCmdAllowed(43004), 1);
    // The top item is the root standing for the whole table; its first child is the record 01.
    QTreeWidgetItem* assets = tree.topLevelItem(0)->child(0);
    tree.setCurrentItem(assets);
    EXPECT_EQ(tree.IsCmdAllowed(43006), 1);
    EXPECT_EQ(tree.IsCmdAllowed(43007), 1);
    EXPECT_EQ(tree.IsCmdAllowed(57635), 1);
    EXPECT_EQ(tree.Record().GetCode(), "01");
    rights.write = false;
    EXPECT_EQ(tree.IsCmdAllowed(43006), 0);
    EXPECT_EQ(tree.IsCmdAllowed(43004), 0);
    // Copying changes nothing in the table, so it stays open without the write right.
    EXPECT_EQ(tree.IsCmdAllowed(57634), 1);
}

TEST_P(CodeListCommandTest, LevelsAreEnteredAndLeft)
{
    putChart();
    CQosetList list;
    QLineEdit path;
    QLabel level;
    list.SetPathControls(&path, &level);
    list.Setup(&db, TestCode(), 0, 0);
    list.Reload();
    ASSERT_EQ(firstColumn(list), QStringList({"01", "02"}));
    list.topLevelItem(0)->setSelected(true);
    ASSERT_TRUE(list.RunCommand(43013));
    EXPECT_EQ(path.text(), "01 资产");
    // The level counted is that of the rows shown: they lie below 01, which is level 1 itself.
    EXPECT_EQ(level.text(), "当前级次：2");
    EXPECT_EQ(list.Record().GetParent(), "01");
    // The same texts as at the top, but now they are the segments of 0101 and 0102. The parent and
    // the path tell the two levels apart.
    EXPECT_EQ(firstColumn(list), QStringList({"01", "02"}));
    list.clearSelection();
    list.topLevelItem(0)->setSelected(true);
    list.RunCommand(43013);
    EXPECT_EQ(firstColumn(list), QStringList({"01"}));
    EXPECT_EQ(list.Record().GetParent(), "0101");
    EXPECT_EQ(path.text(), "0101 现金");
    EXPECT_EQ(level.text(), "当前级次：3");
    list.RunCommand(43012);
    EXPECT_EQ(list.Record().GetParent(), "01");
    ASSERT_EQ(list.selectedItems().size(), 1);
    // Going up selects the level just left: 0101, shown below 01 as "01".
    EXPECT_EQ(list.selectedItems().first()->text(0), "01");
    list.RunCommand(43012);
    EXPECT_EQ(list.Record().GetParent(), "");
    EXPECT_EQ(firstColumn(list), QStringList({"01", "02"}));
    ASSERT_EQ(list.selectedItems().size(), 1);
    EXPECT_EQ(list.selectedItems().first()->text(0), "01");
    // An empty parent is the top, so there is no further level to go up to.
    EXPECT_EQ(list.IsCmdAllowed(43012), 0);
}

QOLT_ENGINE_SUITE(CodeListCommandTest);

} // namespace
