#include "controls/dialogs/WaitWnd.h"
#include "controls/app/BusyHook.h"
#include "tests/support/WaitWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <QDialog>
#include <QTimer>
#include <QWidget>

namespace {

TEST(WaitWnd, ShowsOnTopWithTheWaitCursorUntilItGoes)
{
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        CQoWaitWnd wait;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        ASSERT_TRUE(wait.Window());
        EXPECT_TRUE(wait.Window()->isVisible());
        EXPECT_TRUE(wait.Window()->windowFlags() & Qt::WindowStaysOnTopHint);

        wait.Hide();
        EXPECT_FALSE(wait.Window()->isVisible());
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Work on a worker thread (the archive reloads documents there) gets no busy window: a widget
// made off the GUI thread brought the program down.
TEST(WaitWnd, OffTheGuiThreadThereIsNoWindow)
{
    bool windowless = false;
    std::unique_ptr<QThread> worker(QThread::create([&windowless] {
        CQoWaitWnd wait;
        wait.Hide();
        windowless = wait.Window() == nullptr;
    }));
    worker->start();
    ASSERT_TRUE(worker->wait(10000));
    EXPECT_TRUE(windowless);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A dialog asks the operator something and the work waits for the answer: the busy window steps
// aside while the dialog is open and comes back for the rest of the work, unless it was hidden
// for good.
TEST(WaitWnd, StepsAsideWhileADialogAsksTheOperator)
{
    CQoWaitWnd wait;
    const auto shownDuringDialog = [] {
        bool shown = true;
        QDialog dialog;
        QTimer::singleShot(0, &dialog, [&] {
            shown = WaitWindowShown();
            dialog.reject();
        });
        dialog.exec();
        return shown;
    };
    ASSERT_TRUE(WaitWindowShown());
    EXPECT_FALSE(shownDuringDialog());
    EXPECT_TRUE(WaitWindowShown());

    // A dialog that goes while it is still shown counts as closed as well.
    {
        auto* dialog = new QDialog;
        dialog->setModal(true);
        dialog->show();
        EXPECT_FALSE(WaitWindowShown());
        delete dialog;
    }
    EXPECT_TRUE(WaitWindowShown());

    wait.Hide();
    EXPECT_FALSE(shownDuringDialog());
    EXPECT_FALSE(WaitWindowShown());
}

} // namespace

// Domain code marks its long work with CQoBusy: with the window layer's hook installed the
// busy window and the wait cursor show while the mark lives; without it nothing shows.
TEST(WaitWnd, BusyMarkShowsTheWindowOnlyThroughTheInstalledHook)
{
    const QoBusyHook old = SetQoBusyHook({});
    {
        CQoBusy busy;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(WaitWindowShown());
    }
    InstallWaitWndBusyHook();
    {
        CQoBusy busy;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_TRUE(WaitWindowShown());
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(WaitWindowShown());
    SetQoBusyHook(old);
}
