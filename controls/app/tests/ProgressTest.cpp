/*
 * Checks the progress dialog: the text and fill computed from position and maximum, the limits of
 * stepping, and its place over the main window. Painted pixels are compared as well as the
 * computed values.
 */
#include "controls/app/KelApp.h"
#include "controls/app/Progress.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMainWindow>

namespace {

TEST(Progress, OnePerCentShowsItsTextAndFillsOnePerCentOfTheBar)
{
    CQoProgress progress;
    progress.resize(420, 60);
    progress.Begin();
    EXPECT_EQ(progress.Position(), 1);
    EXPECT_EQ(progress.ProgressText(), QStringLiteral("1％"));
    const QRect bar = progress.BarRect();
    // The fraction is cut off: a bar 350 pixels wide would fill 3 at one per cent.
    EXPECT_EQ(progress.FillEnd(), bar.left() + int(bar.width() / 100.0));

    progress.SetPosition(50);
    const QImage image = progress.Bar()->grab().toImage();
    const int y = bar.top() + 1;
    EXPECT_EQ(QColor(image.pixel(bar.left() + 1, y)), QColor(0, 0, 128));
    EXPECT_EQ(QColor(image.pixel(bar.right() - 1, y)), QApplication::palette().color(QPalette::Base));
    progress.End();
    EXPECT_FALSE(progress.isVisible());
}

TEST(Progress, StepStopsAtTheMaximumAndNoMaximumShowsNothingDone)
{
    CQoProgress progress;
    progress.SetMaximum(3);
    progress.SetPosition(2);
    progress.Step();
    EXPECT_EQ(progress.Position(), 3);
    EXPECT_EQ(progress.ProgressText(), QStringLiteral("100％"));
    progress.Step();
    EXPECT_EQ(progress.Position(), 3);

    // A maximum of 0 used to divide by zero.
    progress.SetMaximum(0);
    EXPECT_EQ(progress.ProgressText(), QStringLiteral("0％"));
    EXPECT_EQ(progress.FillEnd(), progress.BarRect().left());
    // Grabbing paints the bar, so the drawing code also runs with a maximum of 0.
    progress.Bar()->grab();
}

TEST(Progress, TheDialogStandsCentredTwoHeightsAboveTheMainWindowsBottom)
{
    CKelApp app;
    QMainWindow main;
    main.setGeometry(100, 100, 800, 600);
    app.SetMainWindow(&main);
    CQoProgress progress;
    progress.resize(300, 50);
    ASSERT_TRUE(progress.CreateModeless(&main));
    const QRect frame = progress.frameGeometry();
    const QRect mainFrame = main.frameGeometry();
    EXPECT_NEAR(frame.center().x(), mainFrame.center().x(), 1);
    // QRect's bottom is top + height - 1, hence the + 1. Without window borders the main window
    // ends at 700, so a dialog 50 high starts at 600.
    EXPECT_EQ(frame.top(), mainFrame.bottom() + 1 - 2 * frame.height());
    EXPECT_EQ(progress.Owner(), &main);
}

} // namespace
