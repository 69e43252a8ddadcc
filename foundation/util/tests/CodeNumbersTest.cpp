#include "foundation/util/CodeNumbers.h"

#include <gtest/gtest.h>

TEST(StepCodeNumber, StepsTheTrailingRunKeepingItsWidth)
{
    struct Case {
        const char* code;
        bool up;
        bool stepped;
        const char* result;
    };
    const Case cases[] = {
        {"A009", true, true, "A010"},
        {"010", false, true, "009"},
        {"0109", true, true, "0110"},
        {"1", true, true, "2"},
        {"X19Y0199", true, true, "X19Y0200"},
        {"9", false, true, "8"},
        // The carry never leaves the run: the code stays as it was.
        {"999", true, false, "999"},
        {"99", true, false, "99"},
        {"A000", false, false, "A000"},
        {"ABC", true, false, "ABC"},
        {"", true, false, ""},
        // A wide character ends the run like any other non-digit.
        {"科目", true, false, "科目"},
        {"科目08", true, true, "科目09"},
        // Full-width digits are not ASCII digits.
        {"A１", true, false, "A１"},
    };
    for (const Case& c : cases) {
        QString code = QString::fromUtf8(c.code);
        EXPECT_EQ(StepCodeNumber(code, c.up), c.stepped) << c.code;
        EXPECT_EQ(code, QString::fromUtf8(c.result)) << c.code;
    }
}

TEST(CodeNumbers, CountWithoutLeadingZeros)
{
    EXPECT_EQ(CountWithoutLeadingZeros("000123"), 3);
    EXPECT_EQ(CountWithoutLeadingZeros("1020"), 4);
    EXPECT_EQ(CountWithoutLeadingZeros("000"), 0);
    EXPECT_EQ(CountWithoutLeadingZeros(""), 0);
}

// Operator codes are exchanged through shifted temporary codes; a shifted code must never
// equal a code an operator can type, and distinct codes must stay distinct.
TEST(CodeNumbers, ShiftedCodesLeaveTheTypedRange)
{
    const QString typed = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_-.");
    const QString shifted = ShiftTextChars(typed);
    ASSERT_EQ(shifted.size(), typed.size());
    for (qsizetype i = 0; i < shifted.size(); ++i) {
        EXPECT_FALSE(typed.contains(shifted.at(i))) << i;
        EXPECT_EQ(shifted.at(i).unicode() - typed.at(i).unicode(), shifted.at(0).unicode() - typed.at(0).unicode());
    }
    EXPECT_NE(ShiftTextChars("101"), ShiftTextChars("102"));
    EXPECT_TRUE(ShiftTextChars("").isEmpty());
}

TEST(CodeNumbers, StartsWithIsExact)
{
    EXPECT_TRUE(StartsWith("100101", "1001"));
    EXPECT_TRUE(StartsWith("abc", ""));
    EXPECT_FALSE(StartsWith("Abc", "ab"));
    EXPECT_FALSE(StartsWith("10", "1001"));
}
