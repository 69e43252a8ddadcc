/*
 * Exercises the function tree, which shows a branch for each enabled module and passes commands on
 * the selected item to the module that owns it. The fixture registers five recording modules and
 * builds the tree; a test then selects an item by its path, sends a command or key, and reads from
 * the module's lists what reached it. Captions, enabling, rights mode and operator code show in
 * the tree only after the next Build(), so tests change them first and rebuild. Other tests follow
 * what is stored between uses, namely recently opened items and renamed modules, and the last
 * suite checks which boxes may be changed in rights mode.
 */
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/CommandRefusal.h"
#include "foundation/util/QoRegKey.h"
#include "shell/Opr.h"
#include "shell/QoDTTree.h"
#include "shell/QoDataType.h"
#include "shell/QoMainFrm.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"
#include "tests/support/FunctionTree.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A module with two items of its own that records what reaches it.
class TreeModule : public CQoDataType {
public:
    TreeModule(int id, const QString& caption) : m_id(id), m_name(caption) { }
    void RegisterTemplates() override { SetIdentity(m_id, m_name, 600 + m_id); }
    // Builds a group with one or two leaves under the module's item. The flag is read on each
    // fill, so a change to withSecond shows only after a refresh or rebuild. Each new item belongs
    // to the parent passed to it.
    void FillTree(QTreeWidget*, QTreeWidgetItem* top) override
    {
        auto* group = new QTreeWidgetItem(top, QStringList(m_name + QStringLiteral("设置")));
        new QTreeWidgetItem(group, QStringList(m_name + QStringLiteral("甲")));
        if (withSecond)
            new QTreeWidgetItem(group, QStringList(m_name + QStringLiteral("乙")));
    }
    // The attempt is recorded whatever the result. A result of 0 stands for an open that failed,
    // which the tree leaves out of its recent items.
    int OnTreeOpen(QTreeWidgetItem* item) override
    {
        opened << item->text(0);
        return openResult;
    }
    // Returning 0 tells the tree that the module dealt with the command itself. With 1 the tree
    // goes on with its own handling, which for Open leads to OnTreeOpen().
    int OnCommand(int commandId, int) override
    {
        commands << commandId;
        return commandId == swallowed ? 0 : 1;
    }
    // Delete is disabled silently, while a refused Open also hands over its reason, which the tree
    // can then show to the operator.
    int IsCommandEnabled(int commandId, int) override
    {
        if (commandId == QoCmd::Open && !refusal.isEmpty())
            return QoAllowedOrNoted(false, refusal) ? 1 : 0;
        return commandId == QoCmd::Delete ? 0 : 1;
    }
    int OnTreeNew(QTreeWidgetItem* item) override
    {
        added << item->text(0);
        return 1;
    }
    // Goes by the item's text. It is separate from IsCommandEnabled(), so a test can take an item
    // out of the recent list without disabling Open.
    bool MayOpenTreeItem(const QTreeWidgetItem* item) override { return !denied.contains(item->text(0)); }

    QStringList opened;
    QString refusal; // why an open is refused; empty: allowed
    QStringList denied;
    QStringList added;
    QList<int> commands;
    int openResult = 1;
    int swallowed = 0;
    bool withSecond = true;

private:
    int m_id;
    QString m_name;
};

class FunctionTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetShellSettings();
        // The array is indexed by module id, not by position in the tree: 预算 has id 4 but is the
        // second branch.
        for (auto [id, name] : {std::pair{0, "管理"}, std::pair{4, "预算"}, std::pair{1, "会计账务"},
                                std::pair{2, "出纳账务"}, std::pair{3, "报表"}}) {
            auto* module = new TreeModule(id, QString::fromUtf8(name));
            module->Register();
            modules[id] = module;
        }
        // The modules must be registered before this, since the tree is filled from them.
        tree.Build();
    }

    QStringList moduleItems() const
    {
        QStringList out;
        // The root is tested in the loop condition because a tree without one, as in rights mode
        // with no operator, must give an empty list.
        for (int i = 0; tree.RootItem() && i < tree.RootItem()->childCount(); ++i)
            out << tree.RootItem()->child(i)->text(0);
        return out;
    }
    // Only moves the selection; the item is not opened, so the modules' lists stay as they were.
    void select(const QString& path) { SelectTreePath(&tree, path.split(u'\n'), false); }
    QString selectedPath() const { return CQoDTTree::ItemPath(tree.currentItem()); }
    void press(int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        // The event is delivered directly and handled before the call returns, so the tree needs
        // neither focus nor a visible window.
        QCoreApplication::sendEvent(&tree, &event);
    }

    // Members are destroyed in reverse order, so the tree goes before the application it was built
    // from.
    CQolt app;
    TreeModule* modules[5] = {};
    CQoDTTree tree;
};

TEST_F(FunctionTreeTest, BuildsOneBranchPerEnabledModuleAndFindsModulesByPosition)
{
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.RootItem()->text(0), QStringLiteral("软件功能"));
    EXPECT_TRUE(tree.RootItem()->isExpanded());
    EXPECT_EQ(moduleItems(), (QStringList{"管理", "预算", "会计账务", "出纳账务", "报表"}));

    // Disabling alone does not touch the tree; the branch disappears with the Build() that
    // follows.
    modules[4]->SetEnabled(false);
    tree.Build();
    EXPECT_EQ(moduleItems(), (QStringList{"管理", "会计账务", "出纳账务", "报表"}));
    select(QStringLiteral("软件功能\n会计账务\n会计账务设置\n会计账务乙"));
    EXPECT_EQ(selectedPath(), QStringLiteral("软件功能\n会计账务\n会计账务设置\n会计账务乙"));
    // The selected leaf is two levels below the module's item and still leads to module 1. The
    // root belongs to no module and gives -1.
    EXPECT_EQ(tree.GetItemModule(tree.currentItem()), 1);
    EXPECT_EQ(tree.GetItemModule(tree.RootItem()), -1);
    // With 预算 gone the remaining ids 0, 1, 2 and 3 happen to match the positions. Id 4 is still
    // registered but has no item, hence the null below.
    EXPECT_EQ(tree.FindModuleItem(3), tree.RootItem()->child(3));
    EXPECT_EQ(tree.FindModuleItem(4), nullptr);
}

TEST_F(FunctionTreeTest, CommandsGoToTheModuleOfTheBranch)
{
    select(QStringLiteral("软件功能\n报表\n报表设置\n报表甲"));
    EXPECT_TRUE(tree.RunCommand(QoCmd::Open));
    // One command makes two calls: OnCommand() comes first and returns 1, and so the tree goes on
    // to OnTreeOpen().
    EXPECT_EQ(modules[3]->commands, QList<int>{QoCmd::Open});
    EXPECT_EQ(modules[3]->opened, QStringList{QStringLiteral("报表甲")});
    EXPECT_TRUE(modules[1]->opened.isEmpty());

    // A module that handles the command itself stops the tree's own handling.
    modules[3]->swallowed = QoCmd::Open;
    tree.RunCommand(QoCmd::Open);
    EXPECT_EQ(modules[3]->opened.size(), 1);

    // A command the module disables never reaches it.
    modules[3]->commands.clear();
    tree.RunCommand(QoCmd::Delete);
    EXPECT_TRUE(modules[3]->commands.isEmpty());
    // The module would allow Cut, as it disables only Delete, so the refusal here is the tree's
    // own.
    EXPECT_EQ(tree.IsCmdEnabled(QoCmd::Cut), 0);

    // On the root the module commands are off.
    select(QStringLiteral("软件功能"));
    for (int id : {QoCmd::New, QoCmd::Open, QoCmd::Modify, QoCmd::Delete})
        EXPECT_EQ(tree.IsCmdAllowed(id), 0) << id;
}

// Once the year is closed and carried into the next year's data file, nothing in this data file
// is changed from the tree any more.
TEST_F(FunctionTreeTest, AYearCarriedIntoTheNextDataFileRefusesChanges)
{
    MessageRecorder rec;
    QTemporaryDir folder;
    CQodbs local(0);
    CSysTab& sys = app.SysTab();
    sys.SetYear(2023);
    // The month 202312 marks the whole of 2023 as closed. That alone does not block changes; the
    // next year's file must exist too.
    sys.GetStr(CSysTab::ColClosed) = QStringLiteral("202312");
    sys.dataFolder = folder.path();
    sys.db = &local;
    QFile next(folder.filePath(QStringLiteral("2024.vqd")));
    // An empty file is enough, because only its existence under the name 2024.vqd in the data
    // folder counts.
    ASSERT_TRUE(next.open(QIODevice::WriteOnly));
    next.close();

    select(QStringLiteral("软件功能\n报表\n报表设置\n报表甲"));
    tree.AddItem();
    EXPECT_EQ(rec.messages,
              QStringList{QStringLiteral("2023已经年结，2024年度数据文件已经生成，不能再操作2023年度的数据")});
    // The refusal comes before the module is asked, so it never sees the new item.
    EXPECT_TRUE(modules[3]->added.isEmpty());

    // Until the next year's data file exists the closed year is still this file's to change.
    ASSERT_TRUE(next.remove());
    rec.messages.clear();
    tree.AddItem();
    EXPECT_TRUE(rec.messages.isEmpty());
    EXPECT_EQ(modules[3]->added, QStringList{QStringLiteral("报表甲")});
    // The connection is a local of this test and the application outlives it, so the pointer must
    // not stay behind.
    sys.db = nullptr;
}

TEST_F(FunctionTreeTest, OpenedItemsAreCountedAndListedMostOftenFirst)
{
    const auto open = [this](const QString& path, int times) {
        select(path);
        for (int i = 0; i < times; ++i)
            tree.RunCommand(QoCmd::Open);
    };
    open(QStringLiteral("软件功能\n预算\n预算设置\n预算甲"), 3);
    open(QStringLiteral("软件功能\n报表\n报表设置\n报表乙"), 5);
    // Opens that return 0 are not counted. The seven tries on 会计账务甲 would otherwise put it first,
    // ahead of the items opened five and three times.
    modules[1]->openResult = 0;
    open(QStringLiteral("软件功能\n会计账务\n会计账务设置\n会计账务甲"), 7);

    QStringList recent;
    EXPECT_EQ(tree.GetRecentItems(recent), 2);
    EXPECT_EQ(recent, (QStringList{"软件功能\n报表\n报表设置\n报表乙", "软件功能\n预算\n预算设置\n预算甲"}));

    // A limit of 1 keeps only the most used item, so below index 0 still opens and index 1 is out
    // of range.
    app.SetRecentMenuItemNum(1);
    EXPECT_EQ(tree.GetRecentItems(), QStringList{QStringLiteral("软件功能\n报表\n报表设置\n报表乙")});

    // The selection is moved away and the record cleared, so that the checks show OpenRecentItem()
    // both selects the item and opens it.
    select(QStringLiteral("软件功能"));
    modules[3]->opened.clear();
    EXPECT_TRUE(tree.OpenRecentItem(0));
    EXPECT_EQ(selectedPath(), QStringLiteral("软件功能\n报表\n报表设置\n报表乙"));
    EXPECT_EQ(modules[3]->opened, QStringList{QStringLiteral("报表乙")});
    EXPECT_FALSE(tree.OpenRecentItem(1));
}

// A setup dialog that refreshes its module's branch, a rebuild for other modules and the rights
// mode of operator management leave the operator's open branches and his selection as they were.
TEST_F(FunctionTreeTest, RefreshesAndRebuildsKeepTheOpenBranchesAndTheSelection)
{
    CQoMainFrm frame;
    // The frame has a tree of its own, and as the main window's tree it is the one a module's
    // RefreshTree() has to reach.
    app.SetMainWindow(&frame);
    CQoDTTree* t = frame.FunctionTree();
    t->Build();
    // Items are looked up by path each time. A rebuild replaces the item objects, so a pointer
    // kept from before could dangle.
    const auto item = [t](const QString& below) { return FindTreeItem(t->RootItem(), below); };
    const QStringList open{QStringLiteral("会计账务"), QStringLiteral("会计账务/会计账务设置"), QStringLiteral("报表")};
    for (const QString& path : open)
        item(path)->setExpanded(true);
    t->setCurrentItem(item(QStringLiteral("会计账务/会计账务设置/会计账务乙")));
    const auto expectKept = [&](const char* after, const QString& selected) {
        SCOPED_TRACE(after);
        for (const QString& path : open) {
            ASSERT_NE(item(path), nullptr) << path.toStdString();
            EXPECT_TRUE(item(path)->isExpanded()) << path.toStdString();
        }
        // This branch was never opened. It guards against a rebuild that passes the other checks
        // by simply expanding everything.
        EXPECT_FALSE(item(QStringLiteral("出纳账务"))->isExpanded());
        EXPECT_EQ(t->currentItem(), item(selected));
        EXPECT_TRUE(t->currentItem() && t->currentItem()->isSelected());
    };
    const QString second = QStringLiteral("会计账务/会计账务设置/会计账务乙");

    modules[1]->RefreshTree();
    expectKept("a refresh of the branch", second);
    modules[4]->SetEnabled(false);
    t->Build();
    expectKept("a rebuild with a module less", second);
    t->SetRightsMode(1);
    t->SetOperatorCode(QStringLiteral("102"));
    t->Build();
    // The root's text changes with the mode, so the open branches and the selection have to be
    // found again by what lies below the root.
    EXPECT_EQ(t->RootItem()->text(0), QStringLiteral("菜单权限"));
    expectKept("the rights mode", second);
    t->SetRightsMode(0);
    t->Build();
    expectKept("back to the normal mode", second);
    // An item that is gone leaves the nearest of its parents selected.
    modules[1]->withSecond = false;
    modules[1]->RefreshTree();
    // Its group 会计账务设置 still exists with one leaf, so it is the nearest parent and takes the
    // selection.
    expectKept("the selected item gone", QStringLiteral("会计账务/会计账务设置"));
    // The frame is destroyed at the end of this test, before the application, which must not keep
    // a pointer to it.
    app.SetMainWindow(nullptr);
}

// Each operator's recently opened items are his own, and only those he may open now are offered:
// another operator logging in on the same computer does not see the administrator's.
TEST_F(FunctionTreeTest, RecentItemsAreTheOperatorsOwnAndOnlyThoseHeMayOpen)
{
    COpr& current = app.SysTab().Operator();
    // Only the operator's code changes here; that is enough for the tree to keep a separate list
    // for each operator.
    const auto login = [&current](const QString& code) { current.SetCode(code); };
    const auto open = [this](const QString& path) {
        select(path);
        tree.RunCommand(QoCmd::Open);
    };
    login(QStringLiteral("101"));
    open(QStringLiteral("软件功能\n管理\n管理设置\n管理甲"));
    open(QStringLiteral("软件功能\n报表\n报表设置\n报表乙"));
    EXPECT_EQ(tree.GetRecentItems().size(), 2);

    login(QStringLiteral("102"));
    EXPECT_TRUE(tree.GetRecentItems().isEmpty());
    open(QStringLiteral("软件功能\n报表\n报表设置\n报表甲"));
    EXPECT_EQ(tree.GetRecentItems(), QStringList{QStringLiteral("软件功能\n报表\n报表设置\n报表甲")});

    // Back as 101: an item whose right he no longer holds, or that the tree no longer shows,
    // is left out.
    login(QStringLiteral("101"));
    // 管理甲 stays in the tree and is hidden from the list by the right alone. Disabling the module
    // below then removes the other item from the tree, so the list of 101 goes from two entries to
    // one to none.
    modules[0]->denied << QStringLiteral("管理甲");
    EXPECT_EQ(tree.GetRecentItems(), QStringList{QStringLiteral("软件功能\n报表\n报表设置\n报表乙")});
    modules[3]->SetEnabled(false);
    tree.Build();
    EXPECT_TRUE(tree.GetRecentItems().isEmpty());
    login(QString());
}

// Enter and a double click open an item; an item the operator may not open says why, where it
// once did nothing at all. Enter on a group folds or unfolds it.
TEST_F(FunctionTreeTest, EnterAndDoubleClickOpenOrSayWhyNot)
{
    MessageRecorder rec;
    // The mouse test needs a laid-out tree, since the click is aimed at the rectangle of the item.
    tree.resize(400, 600);
    tree.show();
    const QString leaf = QStringLiteral("软件功能\n管理\n管理设置\n管理甲");
    const auto doubleClick = [this](const QString& path) {
        select(path);
        // An item outside the visible area would give a point that the viewport does not show, and
        // the click would miss it.
        tree.scrollToItem(tree.currentItem());
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(tree.currentItem()).center());
    };
    // An empty refusal means the open is allowed, so the four cases pair each way of opening with
    // both outcomes.
    const struct {
        const char* refusal;
        bool byKey;
    } cases[] = {{"", true}, {"", false}, {"您没有“管理甲”的操作权限！", true}, {"您没有“管理甲”的操作权限！", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.refusal) + (c.byKey ? " Enter" : " double click"));
        modules[0]->opened.clear();
        rec.messages.clear();
        modules[0]->refusal = QString::fromUtf8(c.refusal);
        if (c.byKey) {
            select(leaf);
            press(Qt::Key_Return);
        } else {
            doubleClick(leaf);
        }
        const bool refused = !modules[0]->refusal.isEmpty();
        EXPECT_EQ(modules[0]->opened, refused ? QStringList() : QStringList{QStringLiteral("管理甲")});
        EXPECT_EQ(rec.messages, refused ? QStringList{modules[0]->refusal} : QStringList());
    }

    modules[0]->refusal.clear();
    modules[0]->opened.clear();
    rec.messages.clear();
    select(QStringLiteral("软件功能\n管理\n管理设置"));
    // Selecting the group may or may not have unfolded it, so the state is noted first and only
    // the change is checked.
    const bool expanded = tree.currentItem()->isExpanded();
    press(Qt::Key_Return);
    EXPECT_NE(tree.currentItem()->isExpanded(), expanded);
    EXPECT_TRUE(modules[0]->opened.isEmpty());
    EXPECT_TRUE(rec.messages.isEmpty());
}

TEST_F(FunctionTreeTest, EscapeSelectsTheParentButNotAboveTheRoot)
{
    select(QStringLiteral("软件功能\n出纳账务"));
    press(Qt::Key_Escape);
    EXPECT_EQ(selectedPath(), QStringLiteral("软件功能"));
    press(Qt::Key_Escape);
    EXPECT_EQ(selectedPath(), QStringLiteral("软件功能"));
}

TEST_F(FunctionTreeTest, RenamedModuleKeepsItsNameAtTheNextBuild)
{
    QTreeWidgetItem* reports = tree.FindModuleItem(3);
    ASSERT_NE(reports, nullptr);
    // The second call offers the name the module already has and is refused, as there is nothing
    // to change.
    EXPECT_TRUE(tree.RenameModule(reports, QStringLiteral("报表中心")));
    EXPECT_FALSE(tree.RenameModule(tree.FindModuleItem(3), QStringLiteral("报表中心")));
    // Items below a module's item are not modules.
    EXPECT_FALSE(tree.RenameModule(tree.FindModuleItem(1)->child(0), QStringLiteral("别名")));
    CQoRegKey reg;
    QString saved;
    // The name is stored under a key that ends in the module's id, here 3, so it does not depend
    // on the position in the tree.
    ASSERT_TRUE(reg.ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("VerolanType_3"), saved));
    EXPECT_EQ(saved, QStringLiteral("报表中心"));

    // Puts the module's own caption back, so that after the rebuild the new name can come only
    // from the stored setting.
    modules[3]->SetCaption(QStringLiteral("报表"));
    tree.Build();
    EXPECT_EQ(tree.FindModuleItem(3)->text(0), QStringLiteral("报表中心"));
}

TEST_F(FunctionTreeTest, RightsModeOffersCopyAndPasteButNeverCutNorModuleCommands)
{
    tree.SetRightsMode(1);
    // Rights mode shows the menus of one operator. Without a code there is nobody to show them
    // for, and the tree has not even a root.
    tree.SetOperatorCode(QString());
    tree.Build();
    EXPECT_EQ(tree.topLevelItemCount(), 0);

    tree.SetOperatorCode(QStringLiteral("201"));
    tree.Build();
    ASSERT_NE(tree.RootItem(), nullptr);
    EXPECT_EQ(tree.RootItem()->text(0), QStringLiteral("菜单权限"));
    EXPECT_EQ(tree.GetClipboardFormat(), 551);
    select(QStringLiteral("菜单权限\n报表\n报表设置"));
    EXPECT_EQ(tree.IsCmdAllowed(QoCmd::Copy), 1);
    EXPECT_EQ(tree.IsCmdAllowed(QoCmd::Paste), 1);
    EXPECT_EQ(tree.IsCmdAllowed(QoCmd::Cut), 0);
    EXPECT_EQ(tree.IsCmdAllowed(QoCmd::Open), 0);
    EXPECT_TRUE(modules[3]->commands.isEmpty());

    auto menu = tree.PrepareContextMenu();
    QList<int> ids;
    for (QAction* action : menu->actions()) {
        // Separators and other actions without a command give 0 and are skipped.
        if (const int id = CommandIdOf(action))
            ids << id;
    }
    EXPECT_FALSE(ids.contains(QoCmd::Cut));
    EXPECT_FALSE(ids.contains(QoCmd::New));
    EXPECT_FALSE(ids.contains(QoCmd::Open));
    EXPECT_TRUE(ids.contains(QoCmd::Copy));
    EXPECT_TRUE(ids.contains(QoCmd::Paste));
}

// One row of the check-box test: who is being edited, which item, in which mode, and the expected
// answer of CanChangeCheck().
struct CheckCase {
    const char* operatorCode;
    const char* path;
    int rightsMode;
    int allowed;
};

// Adds a parameter to the existing fixture, so these cases run on the same five modules.
class FunctionTreeCheckTest : public FunctionTreeTest, public ::testing::WithParamInterface<CheckCase> { };

TEST_P(FunctionTreeCheckTest, CheckBoxesChangeOnlyWhereTheAdministratorKeepsHisOwnMenus)
{
    const CheckCase& c = GetParam();
    // Mode and operator are set before Build(), because the root's text and so the path to select
    // depend on them.
    tree.SetRightsMode(c.rightsMode);
    tree.SetOperatorCode(QString::fromUtf8(c.operatorCode));
    tree.Build();
    SelectTreePath(&tree, QString::fromUtf8(c.path).split(u'\n'), false);
    ASSERT_NE(tree.currentItem(), nullptr);
    EXPECT_EQ(tree.CanChangeCheck(tree.currentItem(), 1), c.allowed);
}

// In normal mode nothing can be changed. In rights mode operator 201 may be changed everywhere,
// while for 101 the root and the 管理 branch itself are fixed. What lies inside 管理, such as 管理设置,
// and other branches such as 出纳账务 stay open to change even for 101.
INSTANTIATE_TEST_SUITE_P(
    Shell, FunctionTreeCheckTest,
    ::testing::Values(CheckCase{"101", "软件功能\n报表", 0, 0}, CheckCase{"201", "菜单权限", 1, 1},
                      CheckCase{"201", "菜单权限\n管理", 1, 1}, CheckCase{"101", "菜单权限", 1, 0},
                      CheckCase{"101", "菜单权限\n管理", 1, 0}, CheckCase{"101", "菜单权限\n管理\n管理设置", 1, 1},
                      CheckCase{"101", "菜单权限\n出纳账务", 1, 1}));

} // namespace
