#include "controls/app/CQoChildFrm.h"
#include "controls/app/CommandEvent.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CommandStates.h"
#include "controls/app/CommandTarget.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/Help.h"
#include "controls/app/KelApp.h"
#include "foundation/util/CommandRefusal.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QTest>

namespace {

// A module frame that names its buttons and hides the modify button.
class ModuleFrame : public CQoChildFrm {
public:
    void GetCommandText(int commandId, int& hide, QString& text) override
    {
        hide = 0;
        text.clear();
        if (commandId == QoCmd::New)
            text = QStringLiteral("新增\n新增一张凭证");
        else if (commandId == QoCmd::Modify)
            hide = 1;
        else if (commandId == QoCmd::Delete)
            text = QStringLiteral("删除");
    }
};

// A view that takes the refresh command itself.
class RefreshingView : public QWidget, public CQoCmdTarget {
public:
    bool IsCmdAvailable(int commandId) override { return commandId == QoCmd::Refresh; }
    bool RunCommand(int commandId) override
    {
        ran << commandId;
        return true;
    }
    QList<int> ran;
};

// Stands in for the main window and records the commands it is sent.
class MainWindowProbe : public QWidget {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QoCommandEvent::EventType()) {
            commands << static_cast<QoCommandEvent*>(e)->CommandId();
            return true;
        }
        return QWidget::event(e);
    }
    QList<int> commands;
};

QList<int> commandsOf(const QToolBar& bar)
{
    QList<int> out;
    for (const QAction* a : bar.actions())
        out << (a->isSeparator() ? 0 : CommandIdOf(a));
    return out;
}

} // namespace

TEST(QoChildFrm, ToolBarTakesTheFrameTextsAndDropsHiddenButtonsAndTheLastSeparator)
{
    ModuleFrame frame;
    auto* bar = new CQoToolBar;
    frame.AddToolBar(bar);
    bar->addAction(MakeCommandAction(bar, QoCmd::New, "A"));
    bar->addSeparator();
    bar->addAction(MakeCommandAction(bar, QoCmd::Modify, "B"));
    bar->addAction(MakeCommandAction(bar, QoCmd::Delete, "C"));
    bar->addAction(MakeCommandAction(bar, QoCmd::Print, "打印"));
    bar->addSeparator();

    frame.SetupToolBar(bar);
    EXPECT_EQ(commandsOf(*bar), (QList<int>{QoCmd::New, 0, QoCmd::Delete, QoCmd::Print}));
    const QList<QAction*> buttons = bar->actions();
    EXPECT_EQ(buttons.at(0)->text(), QStringLiteral("新增"));
    EXPECT_EQ(buttons.at(2)->text(), QStringLiteral("删除"));
    EXPECT_EQ(buttons.at(3)->text(), QStringLiteral("打印")); // no frame text: the button keeps its own

    // Two fields: the second is the status prompt; one field serves for both.
    EXPECT_EQ(buttons.at(0)->statusTip(), QStringLiteral("新增一张凭证"));
    EXPECT_EQ(buttons.at(2)->statusTip(), QStringLiteral("删除"));
    EXPECT_EQ(frame.GetMessageString(QoCmd::Print, "platform"), "platform");
}

TEST(QoChildFrm, ToolTipsKeepTheAcceleratorHintBehindTheFrameText)
{
    EXPECT_EQ(CQoToolBar::ComposeToolTip(QStringLiteral("新增"), "New (Ctrl+N)"), QStringLiteral("新增(Ctrl+N)"));
    EXPECT_EQ(CQoToolBar::ComposeToolTip(QStringLiteral("新增"), "New"), QStringLiteral("新增"));

    ModuleFrame frame;
    auto* bar = new CQoToolBar;
    frame.AddToolBar(bar);
    QAction* add = MakeCommandAction(bar, QoCmd::New, "New");
    add->setToolTip("New (Ctrl+N)");
    bar->addAction(add);
    QAction* print = MakeCommandAction(bar, QoCmd::Print, "Print");
    bar->addAction(print);
    EXPECT_EQ(bar->ToolTipFor(add), QStringLiteral("新增(Ctrl+N)"));
    EXPECT_EQ(bar->ToolTipFor(print), "Print");

    CQoToolBar loose;
    EXPECT_EQ(loose.ToolTipFor(add), "New (Ctrl+N)");
}

TEST(QoChildFrm, ToolBarToggleFollowsTheBarAndLeavesOtherBarsToOthers)
{
    CQoChildFrm frame;
    auto* bar = new CQoToolBar;
    SetCtrlId(bar, QoCmd::ToggleToolBar);
    frame.AddToolBar(bar);
    QAction item;
    item.setData(QoCmd::ToggleToolBar);

    ASSERT_TRUE(frame.UpdateCommandUi(&item));
    EXPECT_TRUE(item.isChecked());
    EXPECT_TRUE(frame.RouteCommand(QoCmd::ToggleToolBar));
    EXPECT_TRUE(bar->isHidden());
    frame.UpdateCommandUi(&item);
    EXPECT_FALSE(item.isChecked());
    frame.RouteCommand(QoCmd::ToggleToolBar);
    EXPECT_FALSE(bar->isHidden());

    // The format bar is not this frame's.
    QAction format;
    format.setData(QoCmd::ToggleFormatBar);
    EXPECT_FALSE(frame.UpdateCommandUi(&format));
    EXPECT_FALSE(frame.RouteCommand(QoCmd::ToggleFormatBar));

    CQoChildFrm bare;
    EXPECT_FALSE(bare.UpdateCommandUi(&item));
    EXPECT_FALSE(bare.RouteCommand(QoCmd::ToggleToolBar));
}

TEST(QoChildFrm, AcceleratorsOfTheFrameTableRunCommands)
{
    RegisterAcceleratorTable(910, {{QKeySequence(Qt::CTRL | Qt::Key_T), QoCmd::ToggleToolBar},
                                   {QKeySequence(Qt::Key_F5), QoCmd::Refresh}});
    QMdiArea area;
    auto* frame = new CQoChildFrm;
    frame->SetAcceleratorId(910);
    auto* view = new RefreshingView;
    frame->SetView(view);
    auto* bar = new CQoToolBar;
    SetCtrlId(bar, QoCmd::ToggleToolBar);
    frame->AddToolBar(bar);
    area.addSubWindow(frame);
    area.show();
    frame->show();

    QAction* toggle = nullptr;
    QAction* refresh = nullptr;
    for (QAction* a : frame->actions()) {
        if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_T))
            toggle = a;
        if (a->shortcut() == QKeySequence(Qt::Key_F5))
            refresh = a;
    }
    ASSERT_NE(toggle, nullptr);
    ASSERT_NE(refresh, nullptr);
    toggle->trigger();
    EXPECT_TRUE(bar->isHidden());
    refresh->trigger();
    EXPECT_EQ(view->ran, QList<int>{QoCmd::Refresh}); // the view takes its own command first
}

// Ctrl+S saves in every frame, through the frame's command routing, and is bound only while
// the frame can save: otherwise the key reaches the focused control. A table of the frame's own
// that binds Ctrl+S keeps it.
TEST(QoChildFrm, CtrlSSavesInEveryFrameThatCanSave)
{
    class SavingView : public QWidget, public CQoCmdTarget {
    public:
        bool IsCmdAvailable(int commandId) override { return commandId == QoCmd::FileSave && saves; }
        bool RunCommand(int commandId) override
        {
            ran << commandId;
            return true;
        }
        bool saves = true;
        QList<int> ran;
    };
    const auto saveKeys = [](CQoChildFrm& frame) {
        QList<QAction*> keys;
        for (QAction* a : frame.actions())
            if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_S))
                keys << a;
        return keys;
    };
    QMdiArea area;
    auto* frame = new CQoChildFrm;
    auto* view = new SavingView;
    frame->SetView(view);
    area.addSubWindow(frame);
    area.show();
    frame->show();
    ASSERT_EQ(saveKeys(*frame).size(), 1);
    QAction* save = saveKeys(*frame).first();
    EXPECT_EQ(CommandIdOf(save), QoCmd::FileSave);
    EXPECT_TRUE(save->isEnabled());
    save->trigger();
    EXPECT_EQ(view->ran, QList<int>{QoCmd::FileSave});
    view->saves = false;
    frame->UpdateToolBarStates();
    EXPECT_FALSE(save->isEnabled());

    RegisterAcceleratorTable(911, {{QKeySequence(Qt::CTRL | Qt::Key_S), QoCmd::Refresh}});
    auto* own = new CQoChildFrm;
    own->SetAcceleratorId(911);
    own->SetView(new RefreshingView);
    area.addSubWindow(own);
    own->show();
    ASSERT_EQ(saveKeys(*own).size(), 1);
    EXPECT_EQ(CommandIdOf(saveKeys(*own).first()), QoCmd::Refresh);
}

// A button is enabled exactly while its command can run: when the frame shows, when the pointer
// comes to the toolbar and after each command; the views's own commands and a split frame's
// pane are asked through the frame's command target.
TEST(QoChildFrm, ToolBarButtonsFollowWhatTheCommandsCanDo)
{
    class SwitchingView : public QWidget, public CQoCmdTarget {
    public:
        bool IsCmdAvailable(int commandId) override { return commandId == QoCmd::Copy && canCopy; }
        bool RunCommand(int) override
        {
            canCopy = false;
            return true;
        }
        bool canCopy = false;
    };
    class SplitFrame : public CQoChildFrm {
    public:
        CQoCmdTarget* CommandTarget() const override { return pane; }
        SwitchingView* pane = nullptr;
    };
    const QoHelpHooks oldHelp = SetQoHelpHooks({});
    QMdiArea area;
    auto* frame = new SplitFrame;
    SwitchingView pane;
    frame->pane = &pane;
    frame->SetView(new QWidget);
    auto* bar = new CQoToolBar;
    frame->AddToolBar(bar);
    QAction* copy = MakeCommandAction(bar, QoCmd::Copy, "复制");
    QAction* help = MakeCommandAction(bar, QoCmd::Help, "帮助");
    bar->addAction(copy);
    bar->addAction(help);
    area.addSubWindow(frame);
    area.show();
    frame->show();
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_FALSE(help->isEnabled()); // no help dialog installed

    pane.canCopy = true;
    EXPECT_FALSE(copy->isEnabled());
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(bar, &enter);
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_TRUE(frame->RouteCommand(QoCmd::Copy));
    EXPECT_FALSE(copy->isEnabled());
    SetQoHelpHooks(oldHelp);
}

// A button greyed for a right, a state or a set-up says why in its tooltip and status tip, and
// gets its own texts back once it can run; a command the frame does not offer names the frame.
TEST(QoChildFrm, AGreyedButtonSaysWhyItIsGrey)
{
    class GuardedView : public QWidget, public CQoCmdTarget {
    public:
        bool IsCmdAvailable(int commandId) override
        {
            return commandId == QoCmd::Delete && QoAllowedOrNoted(allowed, QStringLiteral("您没有删除权限！"));
        }
        bool RunCommand(int) override { return true; }
        bool allowed = false;
    };
    QMdiArea area;
    auto* frame = new ModuleFrame;
    frame->setWindowTitle(QStringLiteral("支票登记簿"));
    auto* view = new GuardedView;
    frame->SetView(view);
    auto* bar = new CQoToolBar;
    frame->AddToolBar(bar);
    QAction* remove = MakeCommandAction(bar, QoCmd::Delete, "Delete");
    remove->setStatusTip(QStringLiteral("删除所选单据"));
    bar->addAction(remove);
    area.addSubWindow(frame);
    area.show();
    frame->show();
    frame->SetupToolBar(bar);
    frame->UpdateToolBarStates();
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_EQ(QoCommandRefusalOf(remove), QStringLiteral("您没有删除权限！"));
    EXPECT_EQ(remove->statusTip(), QStringLiteral("您没有删除权限！"));
    EXPECT_EQ(bar->ToolTipFor(remove), QStringLiteral("删除\n您没有删除权限！"));

    view->allowed = true;
    frame->UpdateToolBarStates();
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_EQ(QoCommandRefusalOf(remove), QString());
    EXPECT_EQ(remove->statusTip(), QStringLiteral("删除"));
    EXPECT_EQ(bar->ToolTipFor(remove), QStringLiteral("删除"));

    // What the frame hides it does not offer: the check names the window.
    {
        QoCommandCheck check;
        EXPECT_FALSE(frame->IsCommandAvailable(QoCmd::Modify));
        EXPECT_EQ(check.Reason(), QStringLiteral("“支票登记簿”窗口没有这一功能"));
    }
    // A test outside any check notes nothing for a later one.
    QoNoteCommandRefusal(QStringLiteral("迷途的理由"));
    QoCommandCheck later;
    EXPECT_TRUE(later.Reason().isEmpty());
}

// A command that asked a question left no control of the frame with the focus, so the buttons
// it asked about were greyed; when the control takes the focus back they follow it again, with
// no click needed.
TEST(QoChildFrm, ToolBarButtonsFollowTheFocusComingBack)
{
    class FocusView : public QWidget, public CQoCmdTarget {
    public:
        FocusView() : list(new QLineEdit(this)) {}
        bool IsCmdAvailable(int commandId) override { return commandId == QoCmd::Copy && list->hasFocus(); }
        bool RunCommand(int) override
        {
            // The question's window takes the focus while the command runs.
            list->clearFocus();
            return true;
        }
        QLineEdit* list;
    };
    QMdiArea area;
    auto* frame = new CQoChildFrm;
    auto* view = new FocusView;
    frame->SetView(view);
    auto* bar = new CQoToolBar;
    frame->AddToolBar(bar);
    QAction* copy = MakeCommandAction(bar, QoCmd::Copy, "复制");
    bar->addAction(copy);
    area.addSubWindow(frame);
    area.show();
    frame->show();
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    view->list->setFocus();
    frame->UpdateToolBarStates();
    ASSERT_TRUE(copy->isEnabled());

    EXPECT_TRUE(frame->RouteCommand(QoCmd::Copy));
    EXPECT_FALSE(copy->isEnabled());
    view->list->setFocus();
    QTRY_VERIFY(copy->isEnabled());
}

// Help opens the help topics; while no help dialog is installed the command is not offered.
TEST(QoChildFrm, HelpCommandOpensTheHelpTopics)
{
    int shown = 0;
    CQoChildFrm frame;
    const QoHelpHooks old = SetQoHelpHooks({});
    EXPECT_FALSE(frame.IsCommandAvailable(QoCmd::Help));
    QoHelpHooks hooks;
    hooks.helpTopics = [&shown](QWidget*, const QString&) { ++shown; };
    SetQoHelpHooks(hooks);
    EXPECT_TRUE(frame.IsCommandAvailable(QoCmd::Help));
    EXPECT_TRUE(frame.RouteCommand(QoCmd::Help));
    EXPECT_EQ(shown, 1);
    SetQoHelpHooks(old);
}

TEST(QoChildFrm, ClosingTellsTheMainWindowAfterwards)
{
    CKelApp app;
    MainWindowProbe mainWindow;
    app.SetMainWindow(&mainWindow);
    QMdiArea area;
    auto* frame = new CQoChildFrm;
    frame->SetView(new QWidget);
    area.addSubWindow(frame);
    area.show();
    frame->show();

    frame->close();
    EXPECT_TRUE(mainWindow.commands.isEmpty()); // not while the frame is still closing
    QTRY_COMPARE(mainWindow.commands, QList<int>{QoCmd::ChildFrameClosed});
}
