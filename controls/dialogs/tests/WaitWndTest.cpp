#include "controls/dialogs/WaitWnd.h"

#include <gtest/gtest.h>

#include <QApplication>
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

} // namespace
