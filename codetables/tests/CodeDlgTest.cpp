/*
 * Opens the code table dialog on rows put in by the fixture and reads back what a user would see:
 * tabs, list, tree, level path, buttons and the dialog's result. Each test gives its CQosetDlg a
 * number of its own. That number is part of the registry names under which the dialog keeps its
 * tab and its place, so a test that wants a certain tab writes "Tab" + number + "_Index" before
 * the dialog is shown. Questions go to the fixture's recorder rec, whose answers have to be queued
 * before the dialog asks.
 */
#include "CodeTableFixture.h"

#include "codetables/CQosetDlg.h"
#include "codetables/CQosetList.h"
#include "codetables/CQosetModifyDlg.h"
#include "codetables/CQosetTree.h"
#include "controls/app/CommandStates.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CTreeCombo.h"
#include "controls/lists/UnitHooks.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QTabBar>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// A coded table with mnemonics.
class CTestMnemonicClass : public CTestCodeClass {
public:
    CTestMnemonicClass()
        : CTestCodeClass(QStringLiteral("CTestMnemonic"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CTestCodeClass::GetColumns(columns);
        // The mnemonic has to stay the last column: the filter test reaches it as
        // GetColumns().size() - 1.
        columns << Col::Text("ZJM", "助记码", 20).Kind(QoKindMnemonic);
        return int(columns.size());
    }
    bool HasMnemonic(int) const override { return true; }
};

// A flat table whose code may be empty.
class CTestOptionalClass : public CTestFlatClass {
public:
    bool AllowsEmptyCode(int) const override { return true; }
    // Names the table that putFlat fills, so a row put there ends the question asked for an empty
    // table.
    QString GetTableName(int) const override { return QStringLiteral("TestFlat"); }
};

class CodeDlgTest : public CodeTableTest {
protected:
    void SetUp() override
    {
        CodeTableTest::SetUp();
        // Settings of this case only.
        SetAppRegPath(QStringLiteral("Software\\qolt-test\\") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    void TearDown() override
    {
        // The dialogs are locals of the test body and already destroyed here, so anything they
        // write on their way out still lands under the case's own path.
        SetAppRegPath(QString());
        CodeTableTest::TearDown();
    }
};

TEST_P(CodeDlgTest, AFlatTableShowsOnlyTheList)
{
    putFlat("01", "甲");
    CQosetDlg dlg(690, TestFlat(), &db);
    dlg.show();
    EXPECT_FALSE(dlg.Tabs()->isVisible());
    EXPECT_FALSE(dlg.Tree()->isVisible());
    EXPECT_FALSE(dlg.ParentPath()->isVisible());
    EXPECT_TRUE(dlg.List()->isVisible());
    // 1412 goes up a level and 1413 goes into the selected one. A flat table has no levels, so
    // both are hidden along with the tabs, the tree and the path.
    EXPECT_FALSE(FindCtrl(&dlg, 1412)->isVisible());
    EXPECT_FALSE(FindCtrl(&dlg, 1413)->isVisible());
    EXPECT_EQ(dlg.List()->topLevelItemCount(), 1);
}

TEST_P(CodeDlgTest, AFirstOpeningShowsTheTreeAndTheTabIsKept)
{
    putChart();
    {
        // The inner scope destroys this dialog before the second one opens, so the second can know
        // the tab only from what was stored under 691.
        CQosetDlg dlg(691, TestCode(), &db);
        dlg.show();
        // The mode equals the tab index: 0 is one level as a list, 1 all levels as a list, 2 the
        // tree. With nothing stored the tree comes first.
        EXPECT_EQ(dlg.Panel().mode, 2);
        EXPECT_TRUE(dlg.Tree()->isVisible());
        EXPECT_FALSE(dlg.List()->isVisible());
        EXPECT_EQ(dlg.Tabs()->count(), 3);
        EXPECT_EQ(dlg.Tabs()->tabText(1), "多级列表");
        dlg.Tabs()->setCurrentIndex(1);
        EXPECT_EQ(dlg.Panel().mode, 1);
        EXPECT_TRUE(dlg.List()->isVisible());
        // All five rows of the chart, whatever their level: 01, 0101, 010101, 0102 and 02.
        EXPECT_EQ(dlg.List()->topLevelItemCount(), 5);
    }
    CQosetDlg again(691, TestCode(), &db);
    again.show();
    EXPECT_EQ(again.Panel().mode, 1);
    EXPECT_EQ(again.Tabs()->currentIndex(), 1);
}

// Pictures of the dialog in list and tree mode beside the test program, for a person to look at.
TEST_P(CodeDlgTest, PicturesOfTheListAndTheTree)
{
    putChart();
    CQosetDlg dlg(694, TestCode(), &db);
    dlg.resize(640, 420);
    dlg.show();
    // EngineName takes the parameter info that gtest hands to a name generator. It is built by
    // hand here so that the file names differ by engine and one engine's pictures do not overwrite
    // another's.
    const QString engine = QString::fromStdString(EngineName(::testing::TestParamInfo<int>(kind, 0)));
    const QString dir = QCoreApplication::applicationDirPath();
    dlg.Tree()->expandAll();
    const QImage tree = dlg.grab().toImage();
    EXPECT_FALSE(tree.isNull());
    EXPECT_TRUE(tree.save(dir + QStringLiteral("/codetable_tree_%1.png").arg(engine)));
    dlg.Tabs()->setCurrentIndex(1);
    const QImage list = dlg.grab().toImage();
    EXPECT_TRUE(list.save(dir + QStringLiteral("/codetable_list_%1.png").arg(engine)));
    // Equal pictures would mean that switching the tab did not change what is drawn.
    EXPECT_NE(tree, list);
}

TEST_P(CodeDlgTest, AMnemonicFilterOpensOnItsOwnTabAndIsNotKept)
{
    CQoset table(QoTableClassOf<CTestMnemonicClass>());
    table.InitSchema();
    ASSERT_TRUE(create(table)) << db.GetLastError().toStdString();
    for (auto [code, zjm] : {std::pair{"01", "ZC"}, std::pair{"0101", "XJ"}, std::pair{"02", "FZ"}}) {
        CQoset r(table);
        r.SetCode(code);
        // The parent follows from the length: "0101" has four characters and goes under 01, while
        // "01" and "02" have two and stay at the top.
        r.SetParent(QString(code).size() > 2 ? QStringLiteral("01") : QString());
        r.SetName(QStringLiteral("名"));
        r.GetValue(int(r.GetColumns().size()) - 1) = CQov(QString::fromLatin1(zjm));
        ASSERT_TRUE(CQordsSql::Insert(r, &db, 0)) << db.GetLastError().toStdString();
    }
    {
        // The filter is in lower case while the stored mnemonic is "XJ", so the single hit also
        // shows that the search ignores case.
        CQosetDlg dlg(692, table, &db, 0, 0, QStringLiteral("xj"));
        dlg.show();
        EXPECT_EQ(dlg.Panel().mode, 1);
        EXPECT_EQ(dlg.Tabs()->currentIndex(), 1);
        EXPECT_EQ(dlg.Tabs()->tabText(1), "助记码");
        ASSERT_EQ(dlg.List()->topLevelItemCount(), 1);
        EXPECT_EQ(dlg.List()->topLevelItem(0)->text(0), "0101");
        EXPECT_TRUE(dlg.List()->topLevelItem(0)->isSelected());
    }
    // The search list was not remembered; a code as filter text is no search.
    CQosetDlg again(692, table, &db, 0, 0, QStringLiteral("01;02"));
    again.show();
    // Had the search tab been stored under 692, this dialog would open in mode 1. It falls back to
    // the tree, as a first opening does.
    EXPECT_EQ(again.Panel().mode, 2);
    EXPECT_EQ(again.Tabs()->tabText(1), "多级列表");
}

TEST_P(CodeDlgTest, AnEmptyTableWhoseCodeMayBeEmptyAsksAndClosesOnNo)
{
    CQoset optional(QoTableClassOf<CTestOptionalClass>());
    optional.InitSchema();
    // Queued before show(), because the question is already recorded when show() returns.
    rec.answers.push_back(QoAnswerNo);
    CQosetDlg dlg(693, optional, &db);
    dlg.show();
    ASSERT_EQ(rec.questions.size(), 1);
    // The expected text goes through the same ReplaceTerms, so the test does not depend on the
    // term this table uses. The next check makes sure that the placeholders were really replaced.
    EXPECT_EQ(rec.questions.first(), optional.ReplaceTerms(QStringLiteral("如果没有多个##rds@，可以不设置##rds@，设置吗？")));
    EXPECT_FALSE(rec.questions.first().contains(u'#'));
    // Lets the event loop run before looking, since a dialog turned down while it is being shown
    // may close only afterwards.
    QCoreApplication::processEvents();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);

    // With a row there is no question.
    putFlat("01", "甲");
    CQosetDlg kept(693, optional, &db);
    kept.show();
    EXPECT_EQ(rec.questions.size(), 1);
    // Gives a wrongly posted close the chance to take effect before visibility is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(kept.isVisible());
}

TEST_P(CodeDlgTest, TheDialogOpensAtTheLevelOfTheStartCode)
{
    putChart();
    // Has to be written before the dialog opens. The value is the mode, so "0" starts in the
    // single-level list.
    CQoRegKey().WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), "Tab695_Index", "0");
    CQosetDlg dlg(695, TestCode(), &db);
    dlg.SetStartCode("0101;0102");
    dlg.show();
    EXPECT_EQ(dlg.Panel().mode, 0);
    EXPECT_EQ(dlg.List()->Record().GetParent(), "01");
    EXPECT_EQ(dlg.ParentPath()->text(), "01 资产");
    ASSERT_EQ(dlg.List()->selectedItems().size(), 1);
    // The row is 0101, shown without its parent: "0101" less "01" leaves "01". Of the two start
    // codes the first one is selected.
    EXPECT_EQ(dlg.List()->selectedItems().first()->text(0), "01");

    // A button runs its command once.
    dlg.List()->clearSelection();
    dlg.List()->topLevelItem(0)->setSelected(true); // 0101, which has 010101 under it
    qobject_cast<QPushButton*>(FindCtrl(&dlg, 1413))->click();
    EXPECT_EQ(dlg.List()->Record().GetParent(), "0101");
    // One step up from 0101 is 01. If the click ran the command twice, the list would end at the
    // top with an empty parent.
    qobject_cast<QPushButton*>(FindCtrl(&dlg, 1412))->click();
    EXPECT_EQ(dlg.List()->Record().GetParent(), "01");

    // All levels tell the level of the selected row.
    dlg.Tabs()->setCurrentIndex(1);
    QLabel* level = qobject_cast<QLabel*>(FindCtrl(&dlg, 1403));
    ASSERT_NE(level, nullptr);
    dlg.List()->clearSelection();
    dlg.List()->topLevelItem(2)->setSelected(true); // 010101
    // 010101 lies below 0101, which lies below 01, hence level 3. The level is that of the
    // selected row, as this list has no single level of its own.
    EXPECT_EQ(level->text(), "当前选项级次：3");

    // The tree selects the node of the first code.
    CQosetDlg tree(696, TestCode(), &db);
    tree.SetStartCode("0102");
    tree.show();
    ASSERT_EQ(tree.Panel().mode, 2);
    ASSERT_NE(tree.Tree()->currentItem(), nullptr);
    EXPECT_EQ(CQosetTree::NodeCode(tree.Tree()->currentItem()), "0102");
}

TEST_P(CodeDlgTest, APickingDialogClosesOnOpenWithTheRecordChosen)
{
    putChart();
    CQoRegKey().WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), "Tab697_Index", "1");
    // The last argument is the purpose of the dialog: with 2 a record that has sub-items can be
    // picked, with 1, as in leafTree below, just a leaf.
    CQosetDlg dlg(697, TestCode(), &db, 0, 2);
    dlg.show();
    ASSERT_EQ(dlg.Panel().mode, 1);
    dlg.List()->clearSelection();
    // With nothing chosen 打开 is grey and says why, rather than doing nothing.
    auto* open = qobject_cast<QPushButton*>(FindCtrl(&dlg, 1411));
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->isEnabled());
    EXPECT_EQ(QoCommandRefusalOf(open), QStringLiteral("请先在列表中选择要操作的行"));
    // Row 1 is 0101, which has 010101 below it and is still accepted for this purpose.
    dlg.List()->topLevelItem(1)->setSelected(true);
    EXPECT_TRUE(open->isEnabled());
    open->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The chosen record is read after the dialog has closed, so it must outlast the closing.
    EXPECT_EQ(dlg.Record().GetCode(), "0101");
    EXPECT_EQ(dlg.Record().GetName(), "现金");

    // Picking a leaf: a record with sub-items does not close the dialog.
    CQoRegKey().WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), "Tab698_Index", "2");
    CQosetDlg leafTree(698, TestCode(), &db, 0, 1);
    leafTree.SetStartCode("0101");
    leafTree.show();
    leafTree.OnEnterKey();
    EXPECT_TRUE(leafTree.isVisible());
    // The code goes into the tree's record first, because SelectRecordCode looks for the node
    // named there.
    leafTree.Tree()->Record().SetCode("010101");
    leafTree.Tree()->SelectRecordCode();
    leafTree.OnEnterKey();
    EXPECT_EQ(leafTree.result(), QDialog::Accepted);
    EXPECT_EQ(leafTree.Record().GetCode(), "010101");
}

TEST_P(CodeDlgTest, AnotherVariantReachesTheViewsAndTheItemDialog)
{
    putChart();
    CQosetDlg dlg(702, TestCode(), &db);
    dlg.show();
    // Set after show(), when the views already stand on variant 0. The list is checked as well
    // although the tree is in front, since a hidden view must not keep the old variant.
    dlg.SetTableVariant(1);
    EXPECT_EQ(dlg.Panel().tab, 1);
    EXPECT_EQ(dlg.List()->TableType(), 1);
    EXPECT_EQ(dlg.Tree()->TableType(), 1);
    EXPECT_EQ(dlg.ItemDialog()->TableType(), 1);
    EXPECT_EQ(dlg.windowTitle(), TestCode().GetCaptionFor(&db, 1));
}

TEST_P(CodeDlgTest, ThePlaceIsKeptPerTablePurposeAndTemplate)
{
    putChart();
    CQosetDlg dlg(699, TestCode(), &db, 0, 2);
    QString name;
    ASSERT_TRUE(dlg.GetRectValueName(&name));
    // Made of the table TestCode, the purpose 2 and the dialog number 699, so picking and editing
    // in the same table keep separate places.
    EXPECT_EQ(name, "Rect_TestCode_2_699");
    dlg.show();
    dlg.resize(700, 500);
    dlg.hide();
    QString kept;
    // Read while dlg still exists, so the place must have been written by the time hide()
    // returned.
    EXPECT_TRUE(CQoRegKey().ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), name, kept));
    EXPECT_FALSE(kept.isEmpty());
}

// A unit selector with the units 0101 and 0102.
struct TwoUnits {
    TwoUnits()
    {
        QoUnitHooks h;
        h.initUnitSelector = [](CQodbs*, CTreeCombo* c, QWidget*, int, const QString&, const QString&,
                                const QString&) {
            c->Tree().clear();
            // The tree passed as parent owns the items. It is cleared first so that filling the
            // same combo again does not double the units.
            new QTreeWidgetItem(&c->Tree(), {QStringLiteral("0101 本部")});
            new QTreeWidgetItem(&c->Tree(), {QStringLiteral("0102 分部")});
            c->SelectByText(QStringLiteral("0101 本部"));
            return true;
        };
        h.loadUnit = [](CQodbs*, const QString& code) { return code; };
        m_old = SetQoUnitHooks(h);
    }
    // Puts the former hooks back. Declared ahead of the dialogs in a test, this object is
    // destroyed after them, so the hooks stand as long as a dialog can call them.
    ~TwoUnits() { SetQoUnitHooks(m_old); }
    QoUnitHooks m_old;
};

TEST_P(CodeDlgTest, AnotherUnitReloadsOnlyATableKeptPerUnit)
{
    TwoUnits units;
    putChart();
    put("0102", "03", "", "分部专用");
    CQoRegKey().WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), "Tab700_Index", "0");
    CQosetDlg dlg(700, TestCode(), &db);
    dlg.show();
    ASSERT_NE(dlg.UnitCombo(), nullptr);
    EXPECT_TRUE(dlg.UnitCombo()->isVisible());
    dlg.UnitCombo()->SelectByText(QStringLiteral("0101 本部"));
    dlg.RefreshUnitCombo();
    EXPECT_EQ(dlg.UnitCode(), "0101");
    // Just the public top-level rows 01 and 02; the row 03 belongs to unit 0102 and stays hidden
    // from 0101.
    EXPECT_EQ(dlg.List()->topLevelItemCount(), 2);
    dlg.UnitCombo()->SelectByText(QStringLiteral("0102 分部"));
    dlg.RefreshUnitCombo();
    EXPECT_EQ(dlg.UnitCode(), "0102");
    EXPECT_EQ(dlg.List()->topLevelItemCount(), 3) << "the private row of 0102 is shown";

    // A table not kept per unit keeps its rows.
    putFlat("01", "甲");
    CQosetDlg flat(701, TestFlat(), &db);
    flat.show();
    // Kept to tell a reload from none: a reload builds new items, so finding the same pointer
    // afterwards means the rows were left alone.
    QTreeWidgetItem* first = flat.List()->topLevelItem(0);
    ASSERT_NE(first, nullptr);
    flat.UnitCombo()->SelectByText(QStringLiteral("0102 分部"));
    flat.RefreshUnitCombo();
    // The dialog still takes over the new unit, even though the rows do not depend on it.
    EXPECT_EQ(flat.UnitCode(), "0102");
    EXPECT_EQ(flat.List()->topLevelItem(0), first);
}

QOLT_ENGINE_SUITE(CodeDlgTest);

} // namespace
