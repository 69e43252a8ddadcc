/*
 * Drives a real main window together with an application object and checks what an operator would
 * see of it: bars, title and documents, the appearance, picture and placement kept between starts,
 * the question about running tasks at closing, and where commands go. The fixture resets the
 * stored settings first, so a value found later was written by the test itself. Tests about
 * remembered state destroy one frame and build a second against the same settings. Others act
 * through OnCommand, close or Qt's own widgets and read back widget state, stored values or
 * recorded messages. Wherever a question or refusal is expected, a recorder or a replaced handler
 * takes the place of the person at the screen.
 */
#include "controls/app/CQoChildFrm.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CommandTarget.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/Help.h"
#include "controls/dialogs/MsgDlg.h"
#include "controls/dialogs/QoDlg.h"
#include "controls/lists/CtrlThread.h"
#include "foundation/util/QoRegKey.h"
#include "shell/AppAccessors.h"
#include "shell/AppLook.h"
#include "shell/QoDTTree.h"
#include "shell/QoDataType.h"
#include "shell/QoMainFrm.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSemaphore>
#include <QThread>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>

#include <atomic>

namespace {

// The application object is a member while frames are locals of the test bodies, so each frame is
// destroyed before the application it works with.
class MainFrmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before any frame is built: placement, appearance and tree selection are kept
        // in the settings, and leftovers from an earlier test would change how the frame opens.
        ResetShellSettings();
        // The function tree takes its entries from the registered types; the tests below rely on
        // five modules under its root.
        app.RegisterDataTypes();
    }
    // A frame of the product, shown and active, as after the login.
    std::unique_ptr<CQoMainFrm> makeShownFrame()
    {
        auto frame = std::make_unique<CQoMainFrm>();
        // The application gets a plain pointer; the returned unique_ptr stays the owner, so the
        // caller decides how long the frame lives.
        app.SetMainWindow(frame.get());
        frame->show();
        frame->activateWindow();
        // Tells Qt directly which window is active instead of relying on the window system to do
        // so; a widget can only hold the keyboard focus in an active window.
        QApplication::setActiveWindow(frame.get());
        // Delivers the pending show, activation and layout events, so that visibility and sizes
        // are settled when the caller reads them.
        QCoreApplication::processEvents();
        return frame;
    }

    CQolt app;
};

TEST_F(MainFrmTest, ShowsItsBarsPaneAndTitle)
{
    auto frame = makeShownFrame();
    EXPECT_TRUE(frame->menuBar()->isVisible());
    EXPECT_TRUE(frame->ToolBar()->isVisible());
    EXPECT_TRUE(frame->statusBar()->isVisible());
    EXPECT_TRUE(frame->FunctionPane()->isVisible());
    EXPECT_TRUE(frame->MdiArea()->isVisible());
    EXPECT_EQ(frame->FunctionPane()->windowTitle(), QStringLiteral("软件功能框"));
    EXPECT_EQ(frame->dockWidgetArea(frame->FunctionPane()), Qt::LeftDockWidgetArea);
    EXPECT_EQ(GetCtrlId(frame->FunctionPane()), 43175);
    EXPECT_EQ(GetCtrlId(frame->ToolBar()), 43120);
    ASSERT_NE(frame->FunctionTree()->RootItem(), nullptr);
    EXPECT_EQ(frame->FunctionTree()->RootItem()->childCount(), 5);
    EXPECT_EQ(frame->StatusPane(1)->width(), 120);
    // Before a login the unit name and the data file are both empty, which leaves just the colon
    // and an empty pair of brackets after the product name.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("澜启星财政预算和会计软件(A8.0)：()"));

    app.SysTab().unitName = QStringLiteral("某县财政局");
    app.SysTab().dataFile = QStringLiteral("/data/set1/2024.vqd");
    app.SysTab().operatorCode = QStringLiteral("101");
    app.SysTab().operatorName = QStringLiteral("系统管理员");
    // The record's fields were assigned directly, so the frame has to be told to build its title
    // and status panes from them again.
    frame->UpdateFrameTitle();
    // Year files of several account sets share their names: the account-set folder comes with it.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("澜启星财政预算和会计软件(A8.0)：某县财政局(set1/2024.vqd)"));
    EXPECT_EQ(frame->StatusPane(3)->text(), QStringLiteral("set1/2024.vqd"));
    EXPECT_EQ(frame->StatusPane(1)->text(), QStringLiteral("操作：101,系统管理员"));
    // A server database names its account set itself.
    app.SysTab().dbKind = 1;
    // There is no folder part to keep here, so the name appears whole, where the path above was
    // cut to its last two parts.
    app.SysTab().dataFile = QStringLiteral("vqd00012024");
    frame->UpdateFrameTitle();
    EXPECT_TRUE(frame->windowTitle().endsWith(QStringLiteral("：某县财政局(vqd00012024)"))) << frame->windowTitle().toStdString();
    app.SysTab().dbKind = 0;

    QStringList buttons;
    for (QAction* action : frame->ToolBar()->actions()) {
        // Separators are actions too but carry no button; leaving them out makes the comparison
        // cover the buttons and their order only.
        if (!action->isSeparator())
            buttons << action->text();
    }
    EXPECT_EQ(buttons, (QStringList{"新建", "打开", "登录", "操作员密码", "计算器", "计息器", "计税器", "帮助", "现场帮助"}));
}

TEST_F(MainFrmTest, ClosingTheLastDocumentGivesTheFocusBackToTheTree)
{
    auto frame = makeShownFrame();
    // Hidden by hand so that its being visible at the end can only come from closing the last
    // document.
    frame->ToolBar()->hide();
    QMdiSubWindow* first = frame->MdiArea()->addSubWindow(new QTextEdit);
    first->setWindowTitle(QStringLiteral("凭证操作"));
    first->show();
    QMdiSubWindow* second = frame->MdiArea()->addSubWindow(new QTextEdit);
    second->show();
    frame->MdiArea()->setActiveSubWindow(second);
    QCoreApplication::processEvents();
    EXPECT_EQ(IsDocumentOpen(), 1);
    {
        // The recorder lives for this block only, so its list holds exactly the one refusal that
        // RequireNoOpenDocument gives while a document is open.
        MessageRecorder recorder;
        EXPECT_EQ(RequireNoOpenDocument(), 0);
        EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("请关闭当前打开的文档，再执行此功能！")});
    }

    second->close();
    QCoreApplication::processEvents();
    // Closing one of two documents hands activity to the remaining one, and the frame's title then
    // begins with that window's title.
    EXPECT_EQ(frame->MdiArea()->activeSubWindow(), first);
    EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("凭证操作 - ")));
    // A document saved under a name renames its window; the frame's title follows.
    first->setWindowTitle(QStringLiteral("12(资产表)"));
    // No events are processed between the renaming and this check, so the title has to follow at
    // once.
    EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("12(资产表) - "))) << frame->windowTitle().toStdString();

    first->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 0);
    // With no document left the frame returns to its starting state: toolbar shown again, focus in
    // the function tree, and commands that need an empty work area allowed.
    EXPECT_TRUE(frame->ToolBar()->isVisible());
    EXPECT_TRUE(frame->FunctionTree()->hasFocus());
    EXPECT_EQ(RequireNoOpenDocument(), 1);
}

// The four bar switches, in the 视图 menu and the work area's menu, show whether each bar is on.
TEST_F(MainFrmTest, BarSwitchesShowWhetherTheirBarIsOn)
{
    auto frame = makeShownFrame();
    QMenu* view = frame->menuBar()->findChild<QMenu*>(QStringLiteral("viewMenu"));
    ASSERT_NE(view, nullptr);
    // Collects the texts of the checked switches in the order the menu lists them, so a comparison
    // with a fixed list checks both state and order. Other entries of the menu are passed over.
    const auto checkedSwitches = [](QMenu* menu) {
        QStringList on;
        for (QAction* action : menu->actions()) {
            const QString text = action->text();
            if (QStringList{"菜单栏", "工具栏", "状态栏", "功能框"}.contains(text) && action->isCheckable() && action->isChecked())
                on << text;
        }
        return on;
    };
    // Builds a new menu on each call, so it shows the bars as they are at that moment. The
    // temporary owner lives until the end of the statement that uses it.
    const auto workAreaMenu = [&] { return std::unique_ptr<QMenu>(frame->CreateViewMenu(frame.get())); };
    const QStringList all {"菜单栏", "工具栏", "状态栏", "功能框"};
    // Stands in for opening the menu. The 视图 menu lives as long as the frame, so its check marks
    // are brought up to date on this signal and it is sent again after the bars change.
    emit view->aboutToShow();
    EXPECT_EQ(checkedSwitches(view), all);
    EXPECT_EQ(checkedSwitches(workAreaMenu().get()), all);

    frame->FunctionPane()->hide();
    frame->statusBar()->hide();
    const QStringList some {"菜单栏", "工具栏"};
    emit view->aboutToShow();
    EXPECT_EQ(checkedSwitches(view), some);
    EXPECT_EQ(checkedSwitches(workAreaMenu().get()), some);
}

// One row of the mapping: the value found in the settings and the appearance that must be in force
// once a frame has been built.
struct LookCase {
    int stored;
    int restored;
};

// Reuses the fixture's clean settings and application for each row of the table.
class AppLookTest : public MainFrmTest, public ::testing::WithParamInterface<LookCase> { };

TEST_P(AppLookTest, StoredAppearanceRestoresAsMapped)
{
    CQoRegKey reg;
    // Written before the frame exists, because the stored appearance is taken up while the frame
    // is being constructed.
    ASSERT_TRUE(reg.WriteInt(AppLookRegKey(), QStringLiteral("ApplicationLook"), GetParam().stored));
    CQoMainFrm frame;
    EXPECT_EQ(app.AppLook(), GetParam().restored);
}

// Three values come back as stored: 43190, 43194 and 43197. The others, 43187 to 43189, 43198 and
// the 0 that is no appearance at all, end as 43190.
INSTANTIATE_TEST_SUITE_P(Shell, AppLookTest,
                         ::testing::Values(LookCase{43187, 43190}, LookCase{43188, 43190}, LookCase{43189, 43190},
                                           LookCase{43190, 43190}, LookCase{43194, 43194}, LookCase{43197, 43197},
                                           LookCase{43198, 43190}, LookCase{0, 43190}));

TEST_F(MainFrmTest, ChosenAppearanceIsStoredForTheNextStart)
{
    {
        // The block ends this frame's life before the next one is built, as between two starts of
        // the program.
        CQoMainFrm frame;
        frame.OnCommand(43194);
        EXPECT_EQ(app.AppLook(), 43194);
    }
    EXPECT_EQ(AppLookRegKey(), QStringLiteral("Software\\verolan\\Qolt\\Workspace"));
    CQoMainFrm next;
    EXPECT_EQ(app.AppLook(), 43194);
    EXPECT_EQ(AppLookMenuText(43193), QStringLiteral("蓝色样式(&B)"));
    // 43197 is accepted from the settings although it has no menu text, so an empty text does not
    // mean that a value is invalid.
    EXPECT_TRUE(AppLookMenuText(43197).isEmpty());
}

// In every appearance a toolbar button whose command cannot run looks different from one that
// can: the bars' own text colour must not hide the disabled state.
TEST_F(MainFrmTest, DisabledToolBarButtonsLookDisabledInEveryAppearance)
{
    auto frame = makeShownFrame();
    auto* bar = new QToolBar(frame.get());
    frame->addToolBar(bar);
    QAction* on = bar->addAction(QStringLiteral("复制"));
    // Same text as the first action, so once this one is disabled, any difference between the two
    // pictures comes from the enabled state alone.
    QAction* off = bar->addAction(QStringLiteral("复制"));
    off->setEnabled(false);
    for (int look = QoAppLookFirst; look <= QoAppLookLast; ++look) {
        // Not every number in the range has a menu entry; those without a text are skipped.
        if (AppLookMenuText(look).isEmpty())
            continue;
        frame->SetAppLook(look);
        // Lets the style change reach the toolbar before its buttons are grabbed, otherwise the
        // pictures could still show the previous appearance.
        QCoreApplication::processEvents();
        const QImage enabled = bar->widgetForAction(on)->grab().toImage();
        const QImage disabled = bar->widgetForAction(off)->grab().toImage();
        EXPECT_NE(enabled, disabled) << AppLookMenuText(look).toStdString();
    }
}

TEST_F(MainFrmTest, ChosenBackgroundPictureIsFoundAtTheNextStart)
{
    const QString chosen = TestEnv::tempRoot() + QStringLiteral("/背景.png");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(chosen));
    QString target;
    {
        CQoMainFrm frame;
        // A picture that cannot be found is refused with false, and the frame remains usable for
        // the valid choice that follows.
        EXPECT_FALSE(frame.ChangeBackgroundPicture(TestEnv::tempRoot() + QStringLiteral("/missing.png")));
        ASSERT_TRUE(frame.ChangeBackgroundPicture(chosen));
        target = frame.BackgroundPicture();
    }
    // The picture in use lies beside the program under the program's own name plus a suffix, not
    // at the place it was chosen from.
    EXPECT_EQ(target, QCoreApplication::applicationFilePath() + QStringLiteral("_MainFrm.png"));
    CQoMainFrm next;
    EXPECT_EQ(next.BackgroundPicture(), target);
    // The file lies outside the settings that SetUp resets, and any later frame would find it as
    // its background just as the second one did here.
    QFile::remove(target);
}

// The forms want room: the frame opens maximised the first time, and later where the operator
// left it, maximised or not; a place that lies on no screen now counts as none.
TEST_F(MainFrmTest, TheFrameOpensMaximisedFirstAndThenWhereItWasLeft)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Half the screen in each direction, 40 right and 30 down from its corner. On an available
    // area of 1920 by 1040 starting at 0,0 that is a 960 by 520 window at 40,30, fully on the
    // screen.
    const QRect left(screen.topLeft() + QPoint(40, 30), QSize(screen.width() / 2, screen.height() / 2));
    const auto openFrame = [] {
        auto frame = std::make_unique<CQoMainFrm>();
        frame->ShowAtSavedPlacement();
        return frame;
    };
    {
        auto frame = openFrame();
        EXPECT_TRUE(frame->isMaximized());
        EXPECT_EQ(frame->size(), screen.size());
        // The frame must leave the maximised state first, so that the geometry set next is its
        // normal place and closing stores it as such.
        frame->showNormal();
        frame->setGeometry(left);
        EXPECT_TRUE(frame->close());
    }
    {
        auto frame = openFrame();
        EXPECT_FALSE(frame->isMaximized());
        EXPECT_EQ(frame->geometry(), left);
        frame->showMaximized();
        EXPECT_TRUE(frame->close());
    }
    // The last frame was closed maximised, so that state wins over the normal place used before
    // it.
    EXPECT_TRUE(openFrame()->isMaximized());

    // Stores a place in the same text form the frame uses, moved 20000 to the right and down: a
    // corner at 40,30 becomes 20040,20030, which no screen reaches. The frame must then open as if
    // nothing had been stored.
    CQoRegKey().WriteString(QoRegRoot::CurrentUser, QStringLiteral("Software\\verolan\\Qolt\\8.0"),
                            QStringLiteral("Rect_QoMainFrm"), PlacementText(left.translated(20000, 20000)));
    EXPECT_TRUE(openFrame()->isMaximized());
}

// The function tree opens wide enough for its names and keeps the width the operator gives it.
TEST_F(MainFrmTest, TheFunctionTreeOpensWideEnoughAndKeepsItsWidth)
{
    int given = 0;
    {
        auto frame = std::make_unique<CQoMainFrm>();
        app.SetMainWindow(frame.get());
        frame->ShowAtSavedPlacement();
        QCoreApplication::processEvents();
        CQoDTTree* tree = frame->FunctionTree();
        EXPECT_GE(tree->width(), tree->PreferredWidth());
        // An odd surplus over the opening width, so that the second frame cannot arrive at the
        // same number just by using its default.
        given = frame->FunctionPane()->width() + 57;
        frame->resizeDocks({frame->FunctionPane()}, {given}, Qt::Horizontal);
        QCoreApplication::processEvents();
        // Qt may give a dock less than was asked for. If the width did not take effect, the later
        // comparison would mean nothing, so the test stops here.
        ASSERT_EQ(frame->FunctionPane()->width(), given);
        EXPECT_TRUE(frame->close());
        // The frame dies at the end of this block; the application must not keep a pointer to it.
        app.SetMainWindow(nullptr);
    }
    auto frame = std::make_unique<CQoMainFrm>();
    app.SetMainWindow(frame.get());
    frame->ShowAtSavedPlacement();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->FunctionPane()->width(), given);
    app.SetMainWindow(nullptr);
}

TEST_F(MainFrmTest, ClosingSavesTheTreeSelectionAndAsksAboutRunningTasks)
{
    auto frame = makeShownFrame();
    CQoDTTree* tree = frame->FunctionTree();
    // The third entry under the root is 会计账务, whose type number is 1: the order in the tree and
    // the type numbers differ, as the checks below show.
    tree->setCurrentItem(tree->RootItem()->child(2));

    // The task runs until it is let go or asked to stop.
    QSemaphore letGo;
    // Set on the task's thread and read on the test's, hence atomic.
    std::atomic<bool> stopped = false;
    // Waits for the semaphore in steps of 5 ms and looks for a stop request between them. Ending
    // through the semaphore leaves stopped false, ending on request sets it, so the test can tell
    // 等待 from 中止.
    const auto task = [&](CQodbs*) {
        while (!letGo.tryAcquire(1, 5)) {
            if (QoTaskStopRequested()) {
                stopped = true;
                return;
            }
        }
    };
    // A finished task stays listed but is never named.
    CQoThread done = app.StartBackgroundTask(QStringLiteral("已完成"), [](CQodbs*) {});
    ASSERT_TRUE(done.handle);
    // Only once this thread has ended is the task surely a finished one when the frame asks about
    // unfinished work.
    done.handle->wait();
    CQoThread running = app.StartBackgroundTask(QStringLiteral("数据备份"), task);
    ASSERT_TRUE(running.IsRunning());

    QList<QoMsgDlgRequest> asked;
    int choice = 2;
    // Answers with the index of the button: 0 for 中止, 1 for 等待, 2 for 返回. The request is kept so
    // that its wording can be checked afterwards.
    const QoMsgDlgHandler previous = SetQoMsgDlgHandler([&](const QoMsgDlgRequest& request) {
        asked << request;
        // The semaphore is released inside the answer because the frame waits for the task right
        // after it; without this the wait would never end.
        if (choice == 1)
            letGo.release();
        return choice;
    });

    // 返回 keeps the frame and the task.
    EXPECT_FALSE(frame->close());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("以下任务还未完成：\r\n\r\n\t数据备份\r\n\r\n\t您作何选择？"));
    EXPECT_EQ(asked[0].buttons, QStringLiteral("&Y.中止\n&N.等待\n&X.返回"));
    EXPECT_EQ(asked[0].count, 3);
    EXPECT_TRUE(running.IsRunning());
    // The finished task is still in the list although the question named only the running one.
    EXPECT_EQ(app.Tasks().size(), 2);
    CQoRegKey reg;
    QString saved;
    ASSERT_TRUE(reg.ReadString(QoRegRoot::CurrentUser, QStringLiteral("Software\\verolan\\Qolt\\8.0"),
                               QStringLiteral("DTTreeItem"), saved));
    // The tree selection is stored even though this closing was turned down.
    EXPECT_EQ(saved, QStringLiteral("软件功能\n会计账务"));
    EXPECT_EQ(GetCurrentDataType(), FindDataType(1));

    // 等待 lets the task end on its own, then the frame closes as usual.
    choice = 1;
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(asked.size(), 2);
    EXPECT_FALSE(running.IsRunning());
    EXPECT_FALSE(stopped);

    // 中止 asks the task to stop and waits for it; nothing is killed.
    frame->show();
    // The earlier task used up the one release of the semaphore, so this one runs until it is
    // asked to stop.
    CQoThread next = app.StartBackgroundTask(QStringLiteral("数据备份"), task);
    choice = 0;
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(asked.size(), 3);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(next.IsRunning());

    // Nothing running: nothing asked.
    frame->show();
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(asked.size(), 3);
    // The handler refers to locals of this test and must be taken out before they go.
    SetQoMsgDlgHandler(previous);
}

TEST_F(MainFrmTest, OperatorManagementIsTheAdministratorsWithNoDocumentOpen)
{
    MessageRecorder rec;
    auto frame = makeShownFrame();
    CQoDTTree* tree = frame->FunctionTree();
    tree->setCurrentItem(tree->RootItem()->child(1));
    const QString before = CQoDTTree::ItemPath(tree->currentItem());
    int shown = 0;
    int modeInside = -1;
    // Takes the place of the real dialog: it notes the tree's rights mode while the command runs
    // and moves the selection to the root, so that the restoring afterwards has something to undo.
    app.SetCommandDialog(43104, [&](CQodbs*) {
        ++shown;
        modeInside = GetFunctionTree()->RightsMode();
        GetFunctionTree()->setCurrentItem(GetFunctionTree()->RootItem());
        return true;
    });

    // The operator is checked before the open document is: first a wrong operator is refused, then
    // the right one with a document open, each with its own message and without the dialog.
    app.SysTab().Operator().SetCode(QStringLiteral("102"));
    frame->OnCommand(43104);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("只有代码为“101”的操作员，即管理员才能使用此功能！")});

    app.SysTab().Operator().SetCode(QStringLiteral("101"));
    QMdiSubWindow* child = frame->MdiArea()->addSubWindow(new QTextEdit);
    child->show();
    frame->MdiArea()->setActiveSubWindow(child);
    frame->OnCommand(43104);
    EXPECT_EQ(rec.messages.value(1), QStringLiteral("请关闭当前打开的文档，再执行此功能！"));
    EXPECT_EQ(shown, 0);
    delete child;
    QCoreApplication::processEvents();

    frame->OnCommand(43104);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(modeInside, 1);
    // Fetched again instead of using the earlier pointer, so the checks hold even if the command
    // replaced the tree.
    tree = frame->FunctionTree();
    EXPECT_EQ(tree->RightsMode(), 0);
    ASSERT_TRUE(tree->currentItem());
    // Rights mode is over and the selection is back at the path noted before the command, although
    // the dialog had moved it to the root.
    EXPECT_EQ(CQoDTTree::ItemPath(tree->currentItem()), before);
    EXPECT_EQ(rec.messages.size(), 2);
}

// A command whose dialog nobody brought along is off in the menu and does nothing.
TEST_F(MainFrmTest, ACommandWithoutItsDialogIsDisabled)
{
    MessageRecorder rec;
    auto frame = makeShownFrame();
    // Returns the first action with this command number among everything below the frame, menus
    // and toolbars alike, or null when there is none.
    const auto action = [&](int id) -> QAction* {
        for (QAction* a : frame->findChildren<QAction*>()) {
            if (CommandIdOf(a) == id)
                return a;
        }
        return nullptr;
    };
    app.SysTab().Operator().SetCode(QStringLiteral("101"));
    ASSERT_TRUE(action(43168));
    frame->UpdateCommandStates();
    EXPECT_FALSE(action(43168)->isEnabled());
    EXPECT_TRUE(action(43105)->isEnabled());
    EXPECT_FALSE(frame->OnCommand(43168));

    int printers = 0;
    int info = 0;
    app.SetCommandDialog(43168, [&](CQodbs*) { return ++printers > 0; });
    app.SetCommandDialog(43108, [&](CQodbs*) { return ++info > 0; });
    // Registering a dialog does not by itself count as a refresh here; the states are recomputed
    // before they are read.
    frame->UpdateCommandStates();
    EXPECT_TRUE(action(43168)->isEnabled());
    EXPECT_TRUE(frame->OnCommand(43168));
    EXPECT_EQ(printers, 1);
    EXPECT_TRUE(frame->OnCommand(43108));
    EXPECT_EQ(info, 1);

    // The data-file information waits until no document is open.
    QMdiSubWindow* child = frame->MdiArea()->addSubWindow(new QTextEdit);
    child->show();
    frame->MdiArea()->setActiveSubWindow(child);
    frame->OnCommand(43108);
    // Still 1: the command was refused before its dialog was called.
    EXPECT_EQ(info, 1);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("请关闭当前打开的文档，再执行此功能！")});
    delete child;

    // Help and context help wait for their dialogs.
    const QoHelpHooks oldHelp = SetQoHelpHooks({});
    frame->UpdateCommandStates();
    EXPECT_FALSE(action(QoCmd::Help)->isEnabled());
    EXPECT_FALSE(action(QoCmd::ContextHelp)->isEnabled());
    QoHelpHooks hooks;
    // The hooks do nothing; that they are set is enough to enable the two commands.
    hooks.helpTopics = [](QWidget*, const QString&) {};
    hooks.contextHelp = [](QWidget*, const QString&) { return QString(); };
    SetQoHelpHooks(hooks);
    frame->UpdateCommandStates();
    EXPECT_TRUE(action(QoCmd::Help)->isEnabled());
    EXPECT_TRUE(action(QoCmd::ContextHelp)->isEnabled());
    SetQoHelpHooks(oldHelp);
}

namespace {

// A document view that copies and finds, and does nothing else.
class CopyingView : public QWidget, public CQoCmdTarget {
public:
    // Exactly two commands are available, which gives the test both enabled and greyed entries in
    // the same menu.
    bool IsCmdAvailable(int commandId) override { return commandId == QoCmd::Copy || commandId == 57636; }
    bool RunCommand(int commandId) override
    {
        ran << commandId;
        return true;
    }
    QList<int> ran;
};

} // namespace

// While a document frame is active the menu offers the document's file and edit commands, each
// enabled as the frame says and carried out by it; without one they are gone.
TEST_F(MainFrmTest, TheDocumentMenuServesTheActiveDocumentFrame)
{
    auto frame = makeShownFrame();
    // Looks through menus only, so a toolbar button with the same command number is not returned
    // in place of the menu entry.
    const auto action = [&](int id) -> QAction* {
        for (QMenu* menu : frame->findChildren<QMenu*>()) {
            for (QAction* a : menu->actions()) {
                if (CommandIdOf(a) == id)
                    return a;
            }
        }
        return nullptr;
    };
    const auto editMenu = [&]() -> QMenu* {
        for (QAction* a : frame->menuBar()->actions()) {
            if (a->text() == QStringLiteral("编辑(&E)"))
                return a->menu();
        }
        return nullptr;
    };
    ASSERT_NE(editMenu(), nullptr);
    ASSERT_NE(action(QoCmd::SaveAs), nullptr);
    EXPECT_FALSE(editMenu()->menuAction()->isVisible());
    EXPECT_FALSE(action(QoCmd::SaveAs)->isVisible());
    // With no document to take it, the command counts as not carried out.
    EXPECT_FALSE(frame->OnCommand(QoCmd::Copy));

    auto* child = new CQoChildFrm;
    auto* view = new CopyingView;
    child->SetView(view);
    frame->MdiArea()->addSubWindow(child);
    child->show();
    frame->MdiArea()->setActiveSubWindow(child);
    EXPECT_TRUE(editMenu()->menuAction()->isVisible());
    EXPECT_TRUE(action(QoCmd::SaveAs)->isVisible());
    // The entries become visible as soon as the document is active, but their enabled states are
    // read after the signal that opening the menu would send.
    emit editMenu()->aboutToShow();
    EXPECT_TRUE(action(QoCmd::Copy)->isEnabled());
    EXPECT_TRUE(action(57636)->isEnabled());
    EXPECT_FALSE(action(QoCmd::Cut)->isEnabled());
    // Visible but grey: the frame offers the whole document menu and lets the active document
    // decide what can be used.
    EXPECT_FALSE(action(QoCmd::SaveAs)->isEnabled());

    EXPECT_TRUE(frame->OnCommand(QoCmd::Copy));
    EXPECT_FALSE(frame->OnCommand(QoCmd::Cut));
    // Cut was turned down before it reached the view, so Copy is the only command recorded.
    EXPECT_EQ(view->ran, QList<int>{QoCmd::Copy});
    delete child;
    QCoreApplication::processEvents();
    EXPECT_FALSE(editMenu()->menuAction()->isVisible());
}

namespace {

// A document view that makes new items of its own (a voucher window, a bill list).
class MakingView : public QWidget, public CQoCmdTarget {
public:
    // The flag lets one view play both kinds of document, one that makes new items and one that
    // does not.
    bool IsCmdAvailable(int commandId) override { return commandId == QoCmd::FileNew && makes; }
    bool RunCommand(int commandId) override
    {
        ran << commandId;
        return true;
    }
    bool makes = true;
    QList<int> ran;
};

} // namespace

// 文件 › 新建 and the toolbar's 新建 belong to the active document window when there is one: they
// are enabled as it says and carried out by it, and its own buttons of the same command keep
// the state it gives them. The frame's Ctrl+N waits until no document window is active, so the
// window's own key is the only one bound.
TEST_F(MainFrmTest, NewGoesToTheActiveDocumentWindow)
{
    auto frame = makeShownFrame();
    const auto frameActions = [&](int id) {
        QList<QAction*> found;
        for (QAction* a : frame->findChildren<QAction*>()) {
            bool inDocument = false;
            // Climbs the chain of parents; an action with the work area above it belongs to a
            // document window and is not counted as the frame's own.
            for (QObject* o = a->parent(); o; o = o->parent())
                inDocument = inDocument || o == frame->MdiArea();
            if (CommandIdOf(a) == id && !inDocument)
                found << a;
        }
        return found;
    };
    // Of the frame's own 新建 actions this is the one that carries the shortcut; the menu item and
    // the toolbar button are told apart from it that way.
    const auto key = [&]() -> QAction* {
        for (QAction* a : frameActions(QoCmd::FileNew))
            if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_N))
                return a;
        return nullptr;
    };
    ASSERT_NE(key(), nullptr);
    ASSERT_EQ(frameActions(QoCmd::FileNew).size(), 3); // menu item, toolbar button, key

    auto* child = new CQoChildFrm;
    auto* view = new MakingView;
    child->SetView(view);
    auto* bar = new QToolBar;
    // The document's own button uses the same command number as the frame's actions, which is how
    // it could be mistaken for one of them when states are updated.
    QAction* own = MakeCommandAction(bar, QoCmd::FileNew, QStringLiteral("新增"));
    bar->addAction(own);
    child->AddToolBar(bar);
    frame->MdiArea()->addSubWindow(child);
    child->show();
    frame->MdiArea()->setActiveSubWindow(child);
    frame->UpdateCommandStates();
    // Menu item and toolbar button must be enabled and the key action disabled. Two enabled
    // actions with the same shortcut would be ambiguous to Qt, and neither would be triggered.
    for (QAction* a : frameActions(QoCmd::FileNew))
        EXPECT_EQ(a->isEnabled(), a != key()) << a->text().toStdString();
    EXPECT_TRUE(own->isEnabled());
    EXPECT_TRUE(frame->OnCommand(QoCmd::FileNew));
    EXPECT_EQ(view->ran, QList<int>{QoCmd::FileNew});

    // A document window that makes nothing new greys them and takes nothing.
    view->makes = false;
    frame->UpdateCommandStates();
    for (QAction* a : frameActions(QoCmd::FileNew))
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_FALSE(frame->OnCommand(QoCmd::FileNew));
    // Still the one command from before: the refused one did not reach the view.
    EXPECT_EQ(view->ran.size(), 1);
    delete child;
    QCoreApplication::processEvents();
}

// Leaves a picture of the main frame beside the test program for a person to look at.
TEST_F(MainFrmTest, ScreenshotOfTheMainFrame)
{
    auto frame = makeShownFrame();
    // A fixed size keeps the picture's dimensions the same from run to run.
    frame->resize(1024, 700);
    QMdiSubWindow* child = frame->MdiArea()->addSubWindow(new QTextEdit(QStringLiteral("文档窗口")));
    child->setWindowTitle(QStringLiteral("文档"));
    child->show();
    QCoreApplication::processEvents();
    const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/mainframe.png");
    ASSERT_TRUE(frame->grab().save(file));
    // Reading the file back shows that a complete picture was written, not just that saving
    // reported success.
    EXPECT_FALSE(QImage(file).isNull());
}

} // namespace
