/*
 * Tests the tree control: check boxes, search, item paths, command states, clipboard and mouse
 * handling. TestTree builds a fixed tree and overrides the control's virtual methods to record
 * what reaches them, so a test sends a key, a click or a direct call and then compares the records
 * and the item states. ChineseTree and CodeTree supply the texts for searching and for selecting
 * by key. The clipboard belongs to the whole application and keeps its content from one test to
 * the next, so tests that depend on it set or clear it first.
 */
#include "controls/lists/QoTreeCtrl.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/lists/tests/FakeDataFile.h"
#include "foundation/util/CommandRefusal.h"
#include "tests/support/MessageRecorder.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QContextMenuEvent>

#include <gtest/gtest.h>

namespace {

// Image 1 gives the item an unchecked box and image 0 gives it none, which GetTreeItemCheck()
// reports as 0 and -1.
QTreeWidgetItem* add(QTreeWidgetItem* parent, const QString& text, int image = 1)
{
    auto* item = new QTreeWidgetItem(parent, QStringList{text});
    SetTreeItemStateImage(item, image);
    return item;
}

// A tree of three levels:
//   A: a1 (a1x, a1y), a2, nobox (nb1)
//   B
class TestTree : public CQoTreeCtrl {
public:
    // The constructor fills the tree itself, because a call made from the base constructor would
    // not reach this override. It also accounts for the first count in fills.
    TestTree()
    {
        SetDb(fake.own());
        FillItems();
    }
    void FillItems() override
    {
        // Deletes the old items, so each pointer below is set anew; a copy of a pointer taken
        // before a refresh must not be used after it.
        clear();
        a = new QTreeWidgetItem(this, QStringList{QStringLiteral("A")});
        SetTreeItemStateImage(a, 1);
        a1 = add(a, QStringLiteral("a1"));
        a1x = add(a1, QStringLiteral("a1x"));
        a1y = add(a1, QStringLiteral("a1y"));
        a2 = add(a, QStringLiteral("a2"));
        nobox = add(a, QStringLiteral("nobox"), 0);
        nb1 = add(nobox, QStringLiteral("nb1"));
        b = new QTreeWidgetItem(this, QStringList{QStringLiteral("B")});
        SetTreeItemStateImage(b, 1);
        ++fills;
    }
    // Inserts nothing and only keeps the arguments, so a test can see which lines, which flags and
    // which connection a paste arrived with.
    void InsertPastedItems(const QStringList& lines, bool cut, int sameDb, CQodbs* src) override
    {
        pasted = lines;
        pastedCut = cut;
        pastedSame = sameDb;
        pastedDb = src;
    }
    // Refuses the one item in refuse and allows the others; while refuse is null, no item is
    // refused.
    int CanChangeCheck(QTreeWidgetItem* item, int) override { return item != refuse; }
    // Joins the item's text and its new state, so "a10" means that a1 was set to 0.
    void OnCheckChanged(QTreeWidgetItem* item, int check) override { changes << item->text(0) + QString::number(check); }
    void OpenItem() override { ++opened; }

    FakeDataFile fake;
    QTreeWidgetItem *a, *a1, *a1x, *a1y, *a2, *nobox, *nb1, *b;
    QTreeWidgetItem* refuse = nullptr;
    QStringList changes;
    QStringList pasted;
    bool pastedCut = false;
    // Starts at a value that is neither 0 nor 1, so a paste that never arrived cannot pass for
    // either answer.
    int pastedSame = -1;
    CQodbs* pastedDb = nullptr;
    int fills = 0;
    int opened = 0;
};

// Lists the states in tree order from a to b: 0 is unchecked, 1 checked, 2 partly checked and -1
// without a box. A fresh tree gives "0 0 0 0 0 -1 0 0".
QString checks(TestTree& t)
{
    QString s;
    for (QTreeWidgetItem* it : {t.a, t.a1, t.a1x, t.a1y, t.a2, t.nobox, t.nb1, t.b})
        s += QString::number(GetTreeItemCheck(it)) + ' ';
    return s.trimmed();
}

} // namespace

// Checking a whole branch then unchecking a part of it leaves its ancestors partly checked;
// items without a box are never given one and never counted.
TEST(TreeChecks, UncheckingASubtreeLeavesAncestorsPartlyChecked)
{
    TestTree t;
    // The check passes through nobox, which has no box itself, and reaches nb1 below it. B is
    // another root and stays at 0.
    SetTreeItemCheck(&t, t.a, 1);
    EXPECT_EQ(checks(t), "1 1 1 1 1 -1 1 0");
    ASSERT_TRUE(t.ClickCheckBox(t.a1));
    EXPECT_EQ(checks(t), "2 0 0 0 1 -1 1 0");
    // Only the clicked item is reported. The changes to a1x, a1y and A that follow from it, and
    // the earlier SetTreeItemCheck(), leave no entry.
    EXPECT_EQ(t.changes, QStringList{"a10"});
}

// Follows the state upwards one click at a time: a1 goes from 1 to 2 when a1x is unchecked and to
// 0 with a1y. A then drops from 2 to 0, as nobox does not count and nb1 was never checked.
TEST(TreeChecks, LastSiblingUncheckedUnchecksTheParent)
{
    TestTree t;
    SetTreeItemCheck(&t, t.a1, 1);
    EXPECT_EQ(GetTreeItemCheck(t.a), 2) << "a2 and nb1 are unchecked";
    t.ClickCheckBox(t.a1x);
    EXPECT_EQ(GetTreeItemCheck(t.a1), 2);
    t.ClickCheckBox(t.a1y);
    EXPECT_EQ(GetTreeItemCheck(t.a1), 0);
    EXPECT_EQ(GetTreeItemCheck(t.a), 0) << "every box under A is unchecked again";
}

// A click on a partly checked box moves it to 1 and not to 0, and a1y, which was unchecked, is
// checked with it.
TEST(TreeChecks, PartlyCheckedBoxChecksItsSubtree)
{
    TestTree t;
    SetTreeItemCheck(&t, t.a1x, 1);
    ASSERT_EQ(GetTreeItemCheck(t.a1), 2);
    t.ClickCheckBox(t.a1);
    EXPECT_EQ(GetTreeItemCheck(t.a1), 1);
    EXPECT_EQ(GetTreeItemCheck(t.a1y), 1);
}

// The two refusals have different causes, CanChangeCheck() for a2 and the missing box for nobox,
// but both return false and neither calls OnCheckChanged().
TEST(TreeChecks, RefusedAndBoxlessItemsDoNotChange)
{
    TestTree t;
    t.refuse = t.a2;
    EXPECT_FALSE(t.ClickCheckBox(t.a2));
    EXPECT_FALSE(t.ClickCheckBox(t.nobox));
    EXPECT_EQ(checks(t), "0 0 0 0 0 -1 0 0");
    EXPECT_TRUE(t.changes.isEmpty());
}

TEST(TreeChecks, SpaceTogglesAndIsConsumedWithoutABox)
{
    TestTree t;
    t.setCurrentItem(t.a1);
    QTest::keyClick(&t, Qt::Key_Space);
    EXPECT_EQ(GetTreeItemCheck(t.a1y), 1);
    t.setCurrentItem(t.nobox);
    t.nobox->setExpanded(false);
    // The key has nothing to toggle here, yet it must not become search text either.
    QTest::keyClick(&t, Qt::Key_Space);
    EXPECT_EQ(GetTreeItemCheck(t.nobox), -1);
    EXPECT_TRUE(t.SearchText().isEmpty()) << "the space never reaches the search";
}

TEST(TreeChecks, ClickOnTheBoxTogglesClickBesideItOnlySelects)
{
    TestTree t;
    t.resize(300, 300);
    t.show();
    t.expandAll();
    const QRect r = t.visualItemRect(t.b);
    // Two pixels inside the right edge of the row is well clear of the box, so this click may only
    // move the current item.
    QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, QPoint(r.right() - 2, r.center().y()));
    EXPECT_EQ(GetTreeItemCheck(t.b), 0);
    EXPECT_EQ(t.currentItem(), t.b);
    // The box sits at the left of the item's text.
    bool toggled = false;
    // The exact place of the box depends on the style, so the loop tries every second pixel over
    // 40 pixels. It stops at the first hit, because another click on the box would uncheck it
    // again.
    for (int x = r.left(); x < r.left() + 40 && !toggled; x += 2) {
        QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, QPoint(x, r.center().y()));
        toggled = GetTreeItemCheck(t.b) == 1;
    }
    EXPECT_TRUE(toggled);
}

// The number holds one bit for each root item, the first root in the lowest bit: B alone gives 2
// and A alone gives 1. SetRootChecks(1) therefore checks A with its subtree and unchecks B.
TEST(TreeChecks, RootChecks)
{
    TestTree t;
    EXPECT_EQ(t.GetRootChecks(), 0);
    SetTreeItemCheck(&t, t.b, 1);
    EXPECT_EQ(t.GetRootChecks(), 2);
    t.SetRootChecks(1);
    EXPECT_EQ(t.GetRootChecks(), 1);
    EXPECT_EQ(GetTreeItemCheck(t.a1y), 1);
}

// Each child repeats its parent's text with an ending, so a search text that finds a root finds
// its child too. This makes the starting point and the wrap to the top visible.
class ChineseTree : public CQoTreeCtrl {
public:
    ChineseTree()
    {
        for (const char* text : {"现金", "银行存款", "其他货币资金"}) {
            auto* top = new QTreeWidgetItem(this, QStringList{QString::fromUtf8(text)});
            new QTreeWidgetItem(top, QStringList{QString::fromUtf8(text) + QStringLiteral("明细")});
        }
    }
};

TEST(TreeSearch, FindNextWrapsAndMatchesPinyinInitials)
{
    ChineseTree t;
    QTreeWidgetItem* xj = t.topLevelItem(0);
    EXPECT_TRUE(FindNextTreeItem("XJ", &t));
    EXPECT_EQ(t.currentItem(), xj->child(0)) << "the search starts after the first item";
    EXPECT_TRUE(FindNextTreeItem("XJ", &t));
    EXPECT_EQ(t.currentItem(), xj) << "wraps to the first match";
    // The initials may match inside a text: 资金 at the end of 其他货币资金 gives ZJ.
    EXPECT_TRUE(FindNextTreeItem("ZJ", &t));
    EXPECT_EQ(t.currentItem(), t.topLevelItem(2)) << "其他货币资金";
    EXPECT_TRUE(FindNextTreeItem(QStringLiteral("存款"), &t));
    EXPECT_EQ(t.currentItem(), t.topLevelItem(1)) << "Chinese text is compared as it is";
    EXPECT_FALSE(FindNextTreeItem("QQ", &t));
    EXPECT_EQ(t.currentItem(), t.topLevelItem(1)) << "nothing found keeps the selection";
    CQoTreeCtrl empty;
    EXPECT_FALSE(FindNextTreeItem("A", &empty));
}

TEST(TreeSearch, TypedLettersSearchPunctuationClearsAndF3NeedsAText)
{
    ChineseTree t;
    // Command 57640 is disabled while there is no search text and enabled once something has been
    // typed.
    EXPECT_FALSE(t.IsCmdEnabled(57640));
    // Letters are typed in lower case and kept in upper case.
    QTest::keyClicks(&t, "zj");
    EXPECT_EQ(t.SearchText(), "ZJ");
    // Z found 其他货币资金, and each typed letter searches on from there.
    EXPECT_EQ(t.currentItem(), t.topLevelItem(2)->child(0));
    EXPECT_EQ(t.SearchBoxText(), "ZJ");
    EXPECT_TRUE(t.IsCmdEnabled(57640));
    QTest::keyClick(&t, Qt::Key_F3);
    EXPECT_EQ(t.currentItem(), t.topLevelItem(2));
    // The letter stays in the search text although nothing matches, which is why one Backspace
    // leads back to ZJ.
    QTest::keyClick(&t, 'q');
    EXPECT_EQ(t.SearchBoxText(), QStringLiteral("ZJQ  <没有找到>"));
    QTest::keyClick(&t, Qt::Key_Backspace);
    EXPECT_EQ(t.SearchText(), "ZJ");
    QTest::keyClick(&t, ',');
    EXPECT_TRUE(t.SearchText().isEmpty());
    EXPECT_TRUE(t.SearchBoxText().isEmpty());
}

// What was typed to search leaves the screen when the tree loses the focus, unless to its own
// context menu: it may have been a password typed while the tree had the focus.
TEST(TreeSearch, TheTypedSearchGoesWhenTheFocusLeaves)
{
    ChineseTree t;
    QTest::keyClicks(&t, "pw103");
    ASSERT_FALSE(t.SearchBoxText().isEmpty());
    // Both events are sent directly to the tree, so the reason they carry is what differs: a popup
    // keeps the text, another window becoming active clears it.
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(&t, &popup);
    EXPECT_EQ(t.SearchText(), "PW103");
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&t, &away);
    EXPECT_TRUE(t.SearchText().isEmpty());
    EXPECT_TRUE(t.SearchBoxText().isEmpty());
}

TEST(TreePaths, RefreshSelectsTheSameItemOnlyWhenTheWholePathStillMatches)
{
    TestTree t;
    t.setCurrentItem(t.a1y);
    // The refresh deletes all items, so the selection can only be found again by its texts. t.a1y
    // already points to the new item afterwards.
    t.OnRefresh();
    EXPECT_EQ(t.fills, 2);
    ASSERT_TRUE(t.currentItem());
    EXPECT_EQ(t.currentItem()->text(0), "a1y");

    QStringList path;
    EXPECT_EQ(t.GetSelectedTexts(path), 3);
    EXPECT_EQ(path, (QStringList{"A", "a1", "a1y"}));
    // Selection and current item are both cleared, so that anything selected after the next call
    // would come from that call.
    t.clearSelection();
    t.setCurrentItem(nullptr);
    // The path breaks at its second level, so nothing is selected even though the tree holds an
    // item named a1y.
    SelectTreePath(&t, {"A", "gone", "a1y"}, false);
    EXPECT_TRUE(t.selectedItems().isEmpty());
}

class CodeTree : public CQoTreeCtrl {
public:
    CodeTree()
    {
        auto* k1 = new QTreeWidgetItem(this, QStringList{"101 现金"});
        auto* k2 = new QTreeWidgetItem(this, QStringList{"102 银行存款"});
        new QTreeWidgetItem(k2, QStringList{"01 工行"});
        new QTreeWidgetItem(k2, QStringList{"03 农行"});
        new QTreeWidgetItem(this, QStringList{"121 应收"});
        Q_UNUSED(k1);
    }
    // The key is the text before the first blank, "102" for "102 银行存款"; a text without a blank is
    // its own key.
    QString GetItemKey(const QString& text) override { return text.section(' ', 0, 0); }
};

TEST(TreePaths, SelectByKeyAndKeyPrefix)
{
    CodeTree t;
    // A null start searches the whole tree, and the key is compared with the item's own part, so
    // "03" finds the item below 102.
    EXPECT_TRUE(t.SelectItemByKey(nullptr, "03"));
    EXPECT_EQ(t.currentItem()->text(0), "03 农行");
    EXPECT_FALSE(t.SelectItemByKey(nullptr, "999"));

    // The code is consumed level by level: 102 matches the start of 10203, and the rest, 03, is
    // looked for among its children.
    QString code = "10203";
    t.SelectByKeyPrefix(code, true);
    EXPECT_EQ(code, "10203");
    EXPECT_EQ(t.currentItem()->text(0), "03 农行");
    // Sorted siblings: the first key not below the rest is taken and ends the walk.
    code = "10202";
    // After 102 the rest is 02: 01 lies below it and is passed over, 03 is the first that does
    // not. The string is passed by reference and comes back as 10203, the code of the item really
    // selected.
    t.SelectByKeyPrefix(code, false);
    EXPECT_EQ(code, "10203");
    EXPECT_EQ(t.GetItemPathText(), "10203");
}

TEST(TreeCommands, EnablingFollowsSelectionAndClipboard)
{
    TestTree t;
    // A record left by an earlier test would enable Paste and break the checks below.
    QGuiApplication::clipboard()->clear();
    for (int id : {QoCmd::Open, QoCmd::Modify, QoCmd::Delete, QoCmd::Copy, QoCmd::Cut, QoCmd::Paste, QoCmd::Print,
                   QoCmd::SaveAs, QoCmd::ChooseFont})
        EXPECT_EQ(t.IsCmdEnabled(id), 0) << id;
    EXPECT_EQ(t.IsCmdEnabled(QoCmd::New), 1);
    // A command greyed for the selection or the clipboard says which.
    for (const auto& [id, why] : {std::pair{QoCmd::Modify, QStringLiteral("请先在树中选择要操作的项")},
                                  std::pair{QoCmd::Paste, QStringLiteral("剪贴板中没有可粘贴的内容：请先复制或剪切")}}) {
        // Created before the query and anew for each command, so that Reason() belongs to this
        // query alone.
        QoCommandCheck check;
        EXPECT_EQ(t.IsCmdEnabled(id), 0) << id;
        EXPECT_EQ(check.Reason(), why) << id;
    }
    t.setCurrentItem(t.a2);
    EXPECT_EQ(t.IsCmdEnabled(QoCmd::Copy), 1);
    auto menu = t.PrepareContextMenu();
    EXPECT_TRUE(FindMenuCommand(menu.get(), QoCmd::Copy)->isEnabled());
    EXPECT_FALSE(FindMenuCommand(menu.get(), QoCmd::Paste)->isEnabled());
    // A separator at either end of the menu would have no commands to separate on one side.
    EXPECT_FALSE(menu->actions().first()->isSeparator());
    EXPECT_FALSE(menu->actions().last()->isSeparator());
}

// The record on the clipboard names the data file by its identity only; a header never
// carries a password, and a paste into the same data file uses the tree's own connection.
TEST(TreeClipboard, CopyPasteWithinTheSameDataFile)
{
    TestTree t;
    t.setCurrentItem(t.a1x);
    QTest::keyClick(&t, Qt::Key_C, Qt::ControlModifier);
    const QString text = QString::fromUtf8(QGuiApplication::clipboard()->mimeData()->data(ClipboardMimeType(512)));
    // The header line is a digit for the kind of data file, the word for copy or cut, the identity
    // and a tab. Below it comes the item's path, one text per line from the root down, and the
    // paste hands on these lines without the header.
    EXPECT_EQ(text, QStringLiteral("0复制/home/kj/澜启星数据/2023.vqd\t\nA\na1\na1x\n"));
    t.OnEditPaste();
    EXPECT_EQ(t.pasted, (QStringList{"A", "a1", "a1x"}));
    EXPECT_EQ(t.pastedSame, 1);
    EXPECT_EQ(t.pastedDb, t.fake.own());
    EXPECT_TRUE(t.IsCmdEnabled(QoCmd::Paste)) << "a copy can be pasted again";
}

TEST(TreeClipboard, ServerHeaderHoldsNoSecretAndACutPastesOnce)
{
    TestTree t;
    // Kind and identity are changed after the tree was built and still appear in the record, so
    // the header is made up at the time of the cut.
    t.fake.kind = 1;
    t.fake.identity = "db.example:5432/qolt2023";
    t.setCurrentItem(t.b);
    t.OnEditCut();
    const QString text = QString::fromUtf8(QGuiApplication::clipboard()->mimeData()->data(ClipboardMimeType(512)));
    EXPECT_EQ(text, QStringLiteral("1剪切db.example:5432/qolt2023\t\nB\n"));
    EXPECT_FALSE(text.contains("Password", Qt::CaseInsensitive));
    EXPECT_FALSE(text.contains("User", Qt::CaseInsensitive));
    t.OnEditPaste();
    EXPECT_TRUE(t.pastedCut);
    // Unlike a copy, a cut is used up by its first paste.
    EXPECT_FALSE(t.IsCmdEnabled(QoCmd::Paste));
}

TEST(TreeClipboard, ClosedConnectionCopiesButItsRecordIsRefused)
{
    TestTree t;
    MessageRecorder rec;
    // With the connection closed the header carries no identity. The copy still works, but the
    // paste ends in one message and nothing reaches InsertPastedItems().
    t.fake.open = false;
    t.setCurrentItem(t.b);
    t.OnEditCopy();
    const QString text = QString::fromUtf8(QGuiApplication::clipboard()->mimeData()->data(ClipboardMimeType(512)));
    EXPECT_EQ(text, QStringLiteral("0复制\t\nB\n"));
    t.OnEditPaste();
    EXPECT_TRUE(t.pasted.isEmpty());
    EXPECT_EQ(rec.messages.size(), 1);
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. loginable lets the fake log in to /srv/other.vqd, and accepted selects the
// expectations.
struct ForeignCase {
    const char* name;
    const char* text;
    bool loginable;
    bool accepted;
};

class TreeForeignClipboard : public ::testing::TestWithParam<ForeignCase> {};

// Records of another data file paste only through a normal login to it; texts that are not
// our records are refused as a whole, with a message.
TEST_P(TreeForeignClipboard, RefusedUnlessLoggedIn)
{
    const ForeignCase c = GetParam();
    TestTree t;
    MessageRecorder rec;
    if (c.loginable)
        t.fake.loginable << "/srv/other.vqd";
    auto* data = new QMimeData;
    data->setData(ClipboardMimeType(512), QByteArray(c.text));
    // The clipboard takes ownership of the data object, so the test does not delete it.
    QGuiApplication::clipboard()->setMimeData(data);
    t.OnEditPaste();
    if (c.accepted) {
        // The text of this case ends in "tail" without a line break, and that last piece is not
        // passed on as an item.
        EXPECT_EQ(t.pasted, (QStringList{"X1", "X2"}));
        EXPECT_EQ(t.pastedSame, 0);
        EXPECT_NE(t.pastedDb, nullptr);
        // The lines come from another data file, so the connection handed over must be a different
        // one from the tree's own.
        EXPECT_NE(t.pastedDb, t.fake.own());
        EXPECT_TRUE(rec.messages.isEmpty());
    } else {
        EXPECT_TRUE(t.pasted.isEmpty());
        EXPECT_EQ(rec.messages.size(), 1) << rec.messages.join('|').toStdString();
    }
}

// BadKind, BadWord and PlainText run with the login allowed, so their refusal must come from the
// text itself and not from a failed login.
INSTANTIATE_TEST_SUITE_P(
    Cases, TreeForeignClipboard,
    ::testing::Values(ForeignCase{"OtherFileLoggedIn", "0复制/srv/other.vqd\t\nX1\nX2\ntail", true, true},
                      ForeignCase{"OtherFileNoLogin", "0复制/srv/other.vqd\t\nX1\nX2\n", false, false},
                      ForeignCase{"OldHeaderWithPassword", "1复制Provider=SQLOLEDB;Data Source=x\tsecret\nX1\n", false,
                                  false},
                      ForeignCase{"BadKind", "7复制/srv/other.vqd\t\nX1\n", true, false},
                      ForeignCase{"BadWord", "0移动/srv/other.vqd\t\nX1\n", true, false},
                      ForeignCase{"PlainText", "hello", true, false}),
    [](const ::testing::TestParamInfo<ForeignCase>& p) { return std::string(p.param.name); });

// A right-click selects the item under the mouse; on the item already selected it changes
// nothing, so that nobody is told of a selection change that is none.
TEST(TreeCommands, RightClickOnTheSelectedItemLeavesTheSelectionAlone)
{
    TestTree tree;
    tree.expandAll();
    tree.show();
    tree.setCurrentItem(tree.a2);
    int changes = 0;
    // Connected after a2 was made current, so that first selection is not counted.
    QObject::connect(&tree, &QTreeWidget::itemSelectionChanged, [&] { ++changes; });
    // The timer is set before the event is sent: if the menu runs its own event loop, sendEvent()
    // does not return until the menu has closed.
    const auto rightClick = [&](QTreeWidgetItem* item) {
        // The menu closes itself as soon as it is up.
        QTimer::singleShot(0, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        const QPoint at = tree.visualItemRect(item).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree.viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree.viewport(), &event);
    };
    rightClick(tree.a2);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(tree.currentItem(), tree.a2);
    rightClick(tree.b);
    // Moving the selection may raise the signal more than once, so only its occurrence is checked.
    EXPECT_GT(changes, 0);
    EXPECT_EQ(tree.currentItem(), tree.b);
    EXPECT_EQ(tree.selectedItems(), QList<QTreeWidgetItem*>{tree.b});
}

// The leaf a2 opens and raises the count to 1; a1 has children, so the second double-click must
// leave the count as it is.
TEST(TreeCommands, DoubleClickOpensOnlyLeaves)
{
    TestTree t;
    t.resize(300, 300);
    t.show();
    t.expandAll();
    QTest::mouseDClick(t.viewport(), Qt::LeftButton, {}, t.visualItemRect(t.a2).center());
    EXPECT_EQ(t.opened, 1);
    QTest::mouseDClick(t.viewport(), Qt::LeftButton, {}, t.visualItemRect(t.a1).center());
    EXPECT_EQ(t.opened, 1);
}
