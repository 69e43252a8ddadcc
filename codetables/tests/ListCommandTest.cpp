/*
 * Drives the code list and the code tree as a window would: a table is filled, a view is set up
 * and loaded, rows are selected, and a command, a paste or a key press follows. The outcome is
 * read back from the table by SQL, from the view's rows and selection, from its menu, and from the
 * recorder's questions and messages. A list needs Setup, then the parent of the shown level, then
 * Reload; a tree needs Setup and FillItems. Answers are queued in the recorder before the call
 * that asks, because the question is answered inside that call.
 */
#include "UnitFixture.h"

#include "codetables/CQoCodeCard.h"
#include "codetables/CQosetList.h"
#include "codetables/CQosetTree.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "foundation/util/CommandRefusal.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

// Adds list services whose write right a test can take away, and helpers that turn rows and menus
// into string lists, so that one comparison checks both content and order.
class ListCommandTest : public UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        // A fatal failure or a skip in the base set-up returns from that function alone, so it is
        // tested here before the base's services are used.
        if (HasFatalFailure() || IsSkipped())
            return;
        rights.tables = services.tables;
        rights.operatorRecord = services.operatorRecord;
        // The lists get the address of the member, and a test that changes rights.write later
        // expects them to follow it.
        SetQoListServices(&rights);
    }
    static QStringList firstColumn(const QTreeWidget& list)
    {
        QStringList out;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            out << list.topLevelItem(i)->text(0);
        return out;
    }
    // Walks the rows from top to bottom instead of asking for the selected items, so the result is
    // in display order however the rows came to be selected.
    static QStringList selectedTexts(const QTreeWidget& list)
    {
        QStringList out;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            if (list.topLevelItem(i)->isSelected())
                out << list.topLevelItem(i)->text(0);
        return out;
    }
    // The texts of the menu's commands just above "删除".
    static QStringList textsAboveDelete(QMenu* menu)
    {
        QStringList out;
        for (QAction* a : menu->actions()) {
            // Nothing from the delete command downwards is collected; in a menu without it the
            // loop would run to the end.
            if (CommandIdOf(a) == 43007)
                break;
            // Separators and commands with ids up to 43100 are passed over, so a standard command
            // among the collected ones does not show up in the expected lists.
            if (!a->isSeparator() && CommandIdOf(a) > 43100)
                out << a->text();
        }
        return out;
    }
    CTestWriteServices rights;
};

TEST_P(ListCommandTest, PastedRecordsGoUnderTheShownLevelAndAreSelected)
{
    putChart();
    CQosetList from;
    from.Setup(&db, TestCode(), 0, 0);
    // The parent picks the level that Reload reads, so it is set first; here the rows are 0101 and
    // 0102.
    from.Record().SetParent("01");
    from.Reload();
    from.selectAll();
    QStringList entries;
    ASSERT_GT(from.GetCopyTexts(entries), 0);

    CQosetList to;
    to.Setup(&db, TestCode(), 0, 0);
    to.Record().SetParent("02");
    to.Reload();
    // The entries come from under 01 and the target list stands on 02, so 0101 becomes 0201 and
    // 0102 becomes 0202. A one-level list shows the part below the parent, which is why both
    // checks expect 01 and 02.
    to.InsertPastedItems(entries, false, 1, &db);
    EXPECT_EQ(firstColumn(to), QStringList({"01", "02"}));
    EXPECT_EQ(selectedTexts(to), QStringList({"01", "02"}));
    // 020101 was not selected itself: it came along as the sub-item of 0101.
    EXPECT_EQ(column("Select KNO From TestCode Where KNO Like '02%' Order By KNO"),
              QStringList({"02", "0201", "020101", "0202"}));

    // In all levels under the selected record.
    CQosetList all;
    all.Setup(&db, TestCode(), 0, 1);
    all.Reload();
    // Sets the state of every row, true or false, so that 0102 alone is selected whatever Reload
    // left behind; in this mode the first column holds the full code.
    for (int i = 0; i < all.topLevelItemCount(); ++i)
        all.topLevelItem(i)->setSelected(all.topLevelItem(i)->text(0) == "0102");
    all.InsertPastedItems(entries, false, 1, &db);
    // The same entries now go under 0102. The filter on FNO keeps the sub-item of 010201 out of
    // the result, since its parent is 010201.
    EXPECT_EQ(column("Select KNO From TestCode Where FNO='0102' Order By KNO"), QStringList({"010201", "010202"}));
    EXPECT_EQ(selectedTexts(all), QStringList({"010201", "010202"}));
}

TEST_P(ListCommandTest, TheRenumberTextFollowsTheLevelAndTheSelection)
{
    putChart();
    // ReplaceTerms puts the table's own word in place of the ##code@ mark, so the expected texts
    // do not depend on what that table calls its codes.
    const QString code = TestCode().ReplaceTerms(QStringLiteral("##code@"));
    // Mode 0 shows one level and mode 1 all levels. With nothing selected the text names the shown
    // level or the first one; with 0101 selected it names the level below, and with 0102, which
    // has no sub-items, there is nothing to renumber and the text is empty. Without the write
    // right it is empty as well.
    struct Case {
        int mode;
        const char* selected; // the selected row's code, or none
        bool write;
        QString expected;
    } cases[] = {
        {0, nullptr, true, "重排本级" + code},      {1, nullptr, true, "重排一级" + code},
        {1, "0101", true, "重排下一级" + code},     {1, "0102", true, QString()},
        {0, nullptr, false, QString()},
    };
    for (const Case& c : cases) {
        rights.write = c.write;
        CQosetList list;
        list.Setup(&db, TestCode(), 0, c.mode);
        list.Reload();
        // The test for null stands in the loop condition, so a case without a row selects nothing
        // and never compares a text with a null pointer.
        for (int i = 0; c.selected && i < list.topLevelItemCount(); ++i)
            list.topLevelItem(i)->setSelected(list.topLevelItem(i)->text(0) == c.selected);
        EXPECT_EQ(list.GetRenumberText(), c.expected) << c.mode << " " << (c.selected ? c.selected : "-");
    }
    // The last case took the write right away; without it the flat table's text would be empty
    // too.
    rights.write = true;
    putFlat("01", "甲");
    CQosetList flat;
    flat.Setup(&db, TestFlat(), 0, 0);
    flat.Reload();
    // A flat table has no levels, so the text carries no level word.
    EXPECT_EQ(flat.GetRenumberText(), "重排" + TestFlat().ReplaceTerms(QStringLiteral("##code@")));
    // A flat table offers no cut.
    auto menu = flat.PrepareContextMenu();
    EXPECT_EQ(FindMenuCommand(menu.get(), 57635), nullptr);
    EXPECT_EQ(textsAboveDelete(menu.get()).last(), "消除重复记录\tCtrl+Alt+R");
}

TEST_P(ListCommandTest, PublicAndPrivateWorkOnTheLevelOfTheFirstRowAndStandAboveDelete)
{
    putUnits();
    putChart();
    CQosetList list;
    list.Setup(&db, TestCode(), 0, 0);
    list.Record().SetParent("01");
    list.Reload();
    QString text;
    // The result is 0 when the command is not on offer; here the level of 0101 and 0102 can be
    // made private, and the text says so.
    ASSERT_EQ(list.GetPublicPrivateText(&text), 2) << rec.messages.join(u'|').toStdString();
    EXPECT_EQ(text, "本级及其下级单位私有化");
    auto menu = list.PrepareContextMenu();
    EXPECT_EQ(textsAboveDelete(menu.get()), QStringList({"从Excel导入 ...", "本级及其下级单位私有化", "重排本级" + TestCode().ReplaceTerms("##code@"),
                                                        "消除重复记录\tCtrl+Alt+R"}));

    // Nothing selected: the level of 0101 and 0102. Cancel leaves it as it was.
    list.clearSelection();
    // No answer is queued, so the question counts as cancelled: it is asked once and no row gets a
    // unit in HDO.
    list.RunCommand(43176);
    ASSERT_EQ(rec.questions.size(), 1) << rec.messages.join(u'|').toStdString();
    EXPECT_EQ(column("Select KNO From TestCode Where HDO<>'' Order By KNO"), QStringList());
    rec.answers.push_back(QoAnswerYes);
    list.RunCommand(43176);
    // The recorder was not cleared, so the cancelled question still counts and the second run
    // brings the total to two.
    EXPECT_EQ(rec.questions.size(), 2);
    EXPECT_FALSE(column("Select KNO From TestCode Where HDO<>'' And FNO='01'").isEmpty())
        << rec.messages.join(u'|').toStdString();
    EXPECT_EQ(column("Select KNO From TestCode Where HDO<>'' And FNO=''"), QStringList()) << "the level above stays";

    // In all levels the command needs one selected row.
    CQosetList all;
    all.Setup(&db, TestCode(), 0, 1);
    all.Reload();
    // Reload leaves nothing selected, which is one row too few; selectAll then gives more than
    // one, and the command is refused again.
    EXPECT_EQ(all.GetPublicPrivateText(), 0);
    all.selectAll();
    EXPECT_EQ(all.IsCmdAllowed(43176), 0);
}

TEST_P(ListCommandTest, CtrlAltRRemovesDuplicatesWithoutTheMenu)
{
    putFlat("01", "甲");
    putFlat("01", "甲");
    putFlat("02", "乙");
    for (int view = 0; view < 2; ++view) {
        // Held as a plain QWidget so that the key press and the checks below serve both the list
        // and the tree.
        std::unique_ptr<QWidget> widget;
        if (view == 0) {
            auto* list = new CQosetList;
            list->Setup(&db, TestFlat(), 0, 0);
            list->Reload();
            widget.reset(list);
        } else {
            // The list's pass has already removed the double 01. A second 02 gives the tree one
            // duplicate again, so both passes expect the same question about one record.
            putFlat("02", "乙");
            auto* tree = new CQosetTree;
            tree->Setup(&db, TestFlat(), 0);
            tree->FillItems();
            widget.reset(tree);
        }
        rec.questions.clear();
        rec.messages.clear();
        rec.answers.push_back(QoAnswerYes);
        // Sent straight to the widget, so neither a shown window nor a menu is involved; the same
        // event object serves for the second press.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        QCoreApplication::sendEvent(widget.get(), &press);
        EXPECT_EQ(column("Select KNO From TestFlat Order By KNO"), QStringList({"01", "02"})) << view;
        // The window asks the removal's question and shows what it reports.
        EXPECT_EQ(rec.questions, QStringList{TestFlat().ReplaceTerms(QStringLiteral("有1个##rds@出现重复，需要清除重复的##rds@吗？"))})
            << view;
        EXPECT_EQ(rec.messages, QStringList{QStringLiteral("消重完毕！")}) << view;
        // Without duplicates it says so.
        rec.messages.clear();
        QCoreApplication::sendEvent(widget.get(), &press);
        EXPECT_EQ(rec.messages, QStringList{TestFlat().ReplaceTerms(QStringLiteral("没有重复的##rds@！"))}) << view;
    }
}

// A copy pasted by a unit under a public parent with nothing under it: the list and the tree
// ask whether it is public, and paste it public after Yes, the unit's after No.
TEST_P(ListCommandTest, APastedCopyUnderAnEmptyPublicParentAsksWhetherItIsPublic)
{
    putPublicParents();
    const QString question = kPublicCopyQuestion;
    // Source unit, table type, source parent and segment: together they name the public record
    // 0101.
    const QStringList entries{"", "0", "01", "01"};
    for (int view = 0; view < 2; ++view) {
        const int answer = view == 0 ? QoAnswerYes : QoAnswerNo;
        // The question depends on 02 having nothing under it, and the list's pass has just pasted
        // a record there.
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From TestCode Where FNO='02'")));
        rec.questions.clear();
        rec.answers = {answer};
        if (view == 0) {
            CQosetList list;
            list.Setup(&db, TestCode(), 0, 0, QStringLiteral("0102"));
            // The list pastes under the parent of its record, the tree under its current item, so
            // the target 02 is set in two ways.
            list.Record().SetParent("02");
            list.Reload();
            list.InsertPastedItems(entries, false, 1, &db);
        } else {
            CQosetTree tree;
            tree.Setup(&db, TestCode(), 0, QStringLiteral("0102"));
            tree.FillItems();
            QTreeWidgetItem* debts = tree.topLevelItem(0)->child(1);
            ASSERT_EQ(CQosetTree::NodeCode(debts), "02");
            tree.setCurrentItem(debts);
            tree.InsertPastedItems(entries, false, 1, &db);
        }
        EXPECT_EQ(rec.questions, QStringList{question}) << view;
        // A public record has an empty HDO; after No it carries the pasting unit 0102.
        EXPECT_EQ(column("Select HDO From TestCode Where FNO='02'"), QStringList{answer == QoAnswerYes ? "" : "0102"})
            << view << " " << shown().toStdString();
    }
}

TEST_P(ListCommandTest, TheTreeDeletesANodeWithItsBranchOrShowsWhyNot)
{
    putChart();
    // Booking on 02 makes it a record in use, which the second half needs.
    book(1, "", "02");
    CQosetTree tree;
    tree.Setup(&db, TestCode(), 0);
    tree.FillItems();
    // The path is root, 01, 0101. The code is asserted next, so a changed chart stops the test
    // before a wrong node is deleted.
    QTreeWidgetItem* cash = tree.topLevelItem(0)->child(0)->child(0);
    ASSERT_EQ(CQosetTree::NodeCode(cash), "0101");
    tree.setCurrentItem(cash);
    rec.answers.push_back(QoAnswerYes);
    tree.RunCommand(43007);
    // The sub-item 010101 is gone together with 0101.
    EXPECT_EQ(column("Select KNO From TestCode Order By KNO"), QStringList({"01", "0102", "02"}));
    ASSERT_NE(tree.currentItem(), nullptr);
    // The selection moves up to the parent of the deleted node, so the tree is not left without a
    // current item.
    EXPECT_EQ(CQosetTree::NodeCode(tree.currentItem()), "01");

    // A record in use stays, with the reason shown.
    tree.setCurrentItem(tree.topLevelItem(0)->child(1));
    ASSERT_EQ(CQosetTree::NodeCode(tree.currentItem()), "02");
    const qsizetype shownBefore = rec.messages.size();
    rec.answers.push_back(QoAnswerYes);
    tree.RunCommand(43007);
    EXPECT_EQ(column("Select KNO From TestCode Order By KNO"), QStringList({"01", "0102", "02"}));
    EXPECT_GT(rec.messages.size(), shownBefore);
}

// The root of the kept table is no record: 打开 folds and unfolds it rather than opening an
// item dialog on an empty code ("待修改…“”不存在！"), and neither 修改 nor 删除 is offered on it.
TEST_P(ListCommandTest, TheRootOfTheTreeFoldsOnOpenAndIsNoRecordToModify)
{
    putChart();
    CQosetTree tree;
    tree.Setup(&db, TestCode(), 0);
    tree.FillItems();
    QTreeWidgetItem* root = tree.topLevelItem(0);
    tree.setCurrentItem(root);
    // Greyed, 修改 and 删除 say why (删除 asked to confirm and then did nothing).
    for (const int command : {43006, 43007}) {
        // The check takes no part in the call, yet the reason is read from it afterwards, so it
        // must exist before IsCmdEnabled runs. A new one per command keeps an earlier reason from
        // passing for this one.
        QoCommandCheck check;
        EXPECT_EQ(tree.IsCmdEnabled(command), 0) << command;
        EXPECT_TRUE(check.Reason().contains(QStringLiteral("根节点"))) << check.Reason().toStdString();
    }
    // The state is remembered rather than assumed: the first run must flip it and the second bring
    // it back, without a message in between.
    const bool expanded = root->isExpanded();
    const qsizetype shown = rec.messages.size();
    tree.RunCommand(43005);
    EXPECT_NE(root->isExpanded(), expanded);
    tree.RunCommand(43005);
    EXPECT_EQ(root->isExpanded(), expanded);
    EXPECT_EQ(rec.messages.size(), shown);

    tree.setCurrentItem(root->child(0));
    EXPECT_NE(tree.IsCmdAllowed(43006), 0) << "a record below the root may be changed";

    // Clearing the selection does not change the current item in Qt, so the refusals below show
    // that the commands go by what is selected. Opening, which worked on the root, is now refused
    // too.
    tree.clearSelection();
    for (const int command : {43005, 43006, 43007}) {
        QoCommandCheck check;
        EXPECT_EQ(tree.IsCmdEnabled(command), 0) << command;
        EXPECT_EQ(check.Reason(), QStringLiteral("请先在树中选择要操作的项")) << command;
    }
}

TEST_P(ListCommandTest, CodeCardsOpenOnTheSelectedCodesOnceTheWindowIsInstalled)
{
    putChart();
    CQosetList list;
    list.Setup(&db, TestCode(), 0, 0);
    list.Record().SetParent("01");
    list.Reload();
    list.selectAll();
    EXPECT_EQ(list.IsCmdAllowed(43224), 0) << "no card window, no cards";

    // The start values cannot come from a real card, so a runner that was never called fails the
    // checks on kind and database.
    struct Opened {
        int kind = -1;
        QString codes, unit;
        CQodbs* db = nullptr;
    } opened;
    // The runner keeps a reference to the local variable above, so the previous one has to be put
    // back before this test ends.
    const QoCodeCardRunner previous = SetCodeCardRunner([&opened](CQoCodeCard& card, QWidget*) {
        opened = {card.kind, card.record ? card.record->GetCode() : QString(), card.unitCode, card.db};
    });
    EXPECT_NE(list.IsCmdAllowed(43224), 0);
    list.RunCommand(43225);
    EXPECT_EQ(opened.kind, 1);
    // The card gets full codes joined by semicolons, although the list itself shows just the part
    // below 01.
    EXPECT_EQ(opened.codes, "0101;0102");
    EXPECT_EQ(opened.db, &db);
    list.clearSelection();
    EXPECT_EQ(list.IsCmdAllowed(43224), 0) << "nothing selected";

    // Both kinds stand just above "另存为".
    auto menu = list.PrepareContextMenu();
    QStringList above;
    for (QAction* a : menu->actions()) {
        if (CommandIdOf(a) == QoCmd::SaveAs)
            break;
        above << a->text();
    }
    // Separators are collected too, with an empty text, so one standing between the two commands
    // and the save command would fail this check.
    EXPECT_EQ(above.mid(above.size() - 2), QStringList({"条型码 ...", "二维码 ..."}));
    SetCodeCardRunner(previous);
}

QOLT_ENGINE_SUITE(ListCommandTest);

} // namespace
