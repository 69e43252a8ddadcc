/*
 * Checks the clipboard helpers, which store text under a given format, and the choice of a
 * contrasting colour.
 */
#include "controls/dialogs/ClipboardText.h"
#include "controls/dialogs/ContrastColor.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>

TEST(ClipboardText, TextAndPrivateFormatsRoundTrip)
{
    ASSERT_TRUE(CopyTextToClipboard(kQoTextFormat, QStringLiteral("摘要\n第二行")));
    // Filled beforehand so that a read that leaves the variable untouched is noticed.
    QString out = "stale";
    ASSERT_TRUE(GetClipboardText(out));
    EXPECT_EQ(out, QStringLiteral("摘要\n第二行"));

    const QString records = "application/x-qolt-records";
    ASSERT_TRUE(CopyTextToClipboard(records, QStringLiteral("头\t101")));
    ASSERT_TRUE(GetClipboardText(out, records));
    EXPECT_EQ(out, QStringLiteral("头\t101"));
    // The private copy replaced the plain text.
    EXPECT_FALSE(GetClipboardText(out));
    // A failed read empties the result and does not keep the text of the previous one.
    EXPECT_TRUE(out.isEmpty());
}

TEST(ContrastColor, StandardColoursHavePartnersOthersGetTheTextColour)
{
    EXPECT_EQ(ContrastColor(QColor(0, 0, 128), false), QColor(255, 255, 0));
    EXPECT_EQ(ContrastColor(QColor(255, 0, 0), false), QColor(0, 128, 128));
    // Red and this colour are each other's partner; the mapping is not mutual for every colour
    // listed here.
    EXPECT_EQ(ContrastColor(QColor(0, 128, 128), false), QColor(255, 0, 0));
    EXPECT_EQ(ContrastColor(QColor(192, 192, 192), false), QColor(128, 128, 128));
    EXPECT_EQ(ContrastColor(QColor(0, 255, 255), false), QColor(128, 0, 0));
    EXPECT_EQ(ContrastColor(QColor(1, 2, 3), false), QGuiApplication::palette().color(QPalette::WindowText));
    // With true the colour comes back unchanged, although it has the partner shown in the first
    // check.
    EXPECT_EQ(ContrastColor(QColor(0, 0, 128), true), QColor(0, 0, 128));
}
