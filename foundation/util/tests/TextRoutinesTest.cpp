/*
 * Checks formatting, right trimming and case copies against literal results, with Chinese text
 * among the inputs, so that a change in how they treat non-ASCII characters or the order of
 * trimming shows here.
 */
#include "foundation/util/TextRoutines.h"

#include <gtest/gtest.h>

TEST(FormatText, TakesQStringsAndNumbers)
{
    EXPECT_EQ(FormatText("“%s（%s）”不能超过个%d字！", QStringLiteral("名称"), QString("abc"), 3),
              QStringLiteral("“名称（abc）”不能超过个3字！"));
    EXPECT_EQ(FormatText("%s=%.2f %s", "x", 1.5, QStringLiteral("中")), QStringLiteral("x=1.50 中"));
    EXPECT_EQ(FormatText(QStringLiteral("\aNumeric(%d,%d)\b"), 18, 2), QStringLiteral("\aNumeric(18,2)\b"));
}

TEST(FormatText, WithoutArgumentsStillFoldsPercentSigns)
{
    EXPECT_EQ(FormatText("100%% 完成"), QStringLiteral("100% 完成"));
}

TEST(TrimRightChars, TakesTheSetInOrderAndNeverGoesBack)
{
    // Comma then semicolon: the last comma and the semicolon go, the first comma stays.
    EXPECT_EQ(TrimRightChars(QStringLiteral("a,;,"), QStringLiteral(",;")), QStringLiteral("a,"));
    // Each character of the set gets one turn and takes its whole run: the backslash goes, then
    // both slashes.
    EXPECT_EQ(TrimRightChars(QStringLiteral("C:/A//\\"), QStringLiteral("\\/")), QStringLiteral("C:/A"));
    // The backslash has its turn while the slash still ends the text, so it stays.
    EXPECT_EQ(TrimRightChars(QStringLiteral("C:/A\\/"), QStringLiteral("\\/")), QStringLiteral("C:/A\\"));
    EXPECT_EQ(TrimRightChars(QString(), QStringLiteral(",")), QString());
}

TEST(CaseCopies, LeaveTheArgumentAlone)
{
    const QString text = QStringLiteral("Kno中a");
    EXPECT_EQ(ToUpperCopy(text), QStringLiteral("KNO中A"));
    EXPECT_EQ(ToLowerCopy(text), QStringLiteral("kno中a"));
    EXPECT_EQ(text, QStringLiteral("Kno中a"));
}
