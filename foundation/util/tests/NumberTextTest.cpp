#include "foundation/util/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <climits>
#include <cmath>
#include <string>

namespace {

std::string s(const QString& text)
{
    return text.toStdString();
}

struct NumberFormatCase {
    int width;
    int minDecimals;
    int maxDecimals;
    bool showZero;
    double value;
    const char* expected;
};

// Every displayed and printed amount goes through FormatNumber, so each rule has a row here.
const NumberFormatCase kFormatCases[] = {
    // separators every three integer digits, decimals cut down to the minimum
    {0, 2, 2, false, 1234567.891, "1,234,567.89"},
    {0, 0, 4, false, 1234.5, "1,234.5"},
    {0, 0, 2, false, 123, "123"},
    {0, 0, 2, false, 123456, "123,456"},
    {0, 2, 2, false, 12345678901.5, "12,345,678,901.50"},
    {0, 0, 2, false, 999.999, "1,000"},
    {0, 2, 4, false, 1.5, "1.50"},
    {0, 2, 4, false, 1.23456, "1.2346"},
    {0, 3, 1, false, 1.5, "1.500"}, // the maximum is raised to the minimum
    // halves round away from zero
    {0, 2, 2, false, 0.125, "0.13"},
    {0, 2, 2, false, -0.125, "-0.13"},
    {0, 0, 0, false, 2.5, "3"},
    {0, 0, 0, false, -2.5, "-3"},
    // zeros: blank unless shown, never "-0"
    {8, 2, 2, false, 0, "        "},
    {0, 2, 2, false, 0, ""},
    {8, 2, 2, true, 0, "    0.00"},
    {8, 2, 2, true, -0.0, "    0.00"},
    {8, 2, 2, true, -1e-9, "    0.00"},
    {0, 0, 2, true, 0, "0"},
    {0, 0, 2, false, -0.004, ""},
    {6, 0, 2, false, -0.004, "      "},
    {6, 2, 2, true, -0.004, "  0.00"}, // rounds to zero: shown as zero too
    // widths: right-aligned, separators dropped before the field overflows into "*"
    {12, 2, 2, false, -1234.5, "   -1,234.50"},
    {9, 2, 2, false, -1234.5, "-1,234.50"},
    {8, 2, 2, false, -1234.5, "-1234.50"},
    {7, 2, 2, false, -1234.5, "*******"},
    {5, 0, 4, false, -1234.5, "*****"},
    {6, 0, 2, false, 1000, " 1,000"},
    {4, 0, 2, false, 1000, "1000"},
    {3, 0, 2, false, 1000, "***"},
    {6, 0, 2, false, -1000, "-1,000"},
    {5, 0, 2, false, -1000, "-1000"},
    {4, 0, 2, false, -1000, "****"},
    {-10, 2, 2, false, 1.5, "      1.50"}, // a negative width counts as its size
};

class FormatNumberTable : public ::testing::TestWithParam<NumberFormatCase> {};

TEST_P(FormatNumberTable, GivesTheDisplayText)
{
    const NumberFormatCase& c = GetParam();
    QString out = QStringLiteral("old");
    FormatNumber(out, c.width, c.minDecimals, c.maxDecimals, c.showZero, c.value);
    EXPECT_EQ(s(out), c.expected) << "width " << c.width << " min " << c.minDecimals << " max " << c.maxDecimals
                                  << " showZero " << c.showZero << " value " << c.value;
}

INSTANTIATE_TEST_SUITE_P(Amounts, FormatNumberTable, ::testing::ValuesIn(kFormatCases));

// Qt applications take the C library's number locale from the environment; amounts must
// still come out with "." and ",".
TEST(FormatNumber, IgnoresTheProcessNumberLocale)
{
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    QString out;
    FormatNumber(out, 0, 2, 2, false, 1234.5);
    const double back = StrToDouble(QStringLiteral("12.5"));
    std::setlocale(LC_NUMERIC, old.c_str());
    EXPECT_EQ(s(out), "1,234.50");
    EXPECT_EQ(back, 12.5);
}

TEST(FormatNumber, PrefixStandsBeforeTheTrimmedNumber)
{
    EXPECT_EQ(s(FormatNumberPrefixed(12, 2, 2, false, QStringLiteral("￥"), 1234.5)), "￥1,234.50");
    EXPECT_EQ(s(FormatNumberPrefixed(6, 2, 2, false, QStringLiteral("￥"), 0)), "      ");
    EXPECT_EQ(s(FormatNumberPrefixed(8, 2, 2, false, QString(), 1.5)), "    1.50");
    EXPECT_EQ(s(FormatIntPrefixed(1234567, 2, QString())), "1,234,567");
    EXPECT_EQ(s(FormatIntPrefixed(-1234, 2, QStringLiteral("$"))), "$-1,234");
    EXPECT_EQ(s(FormatIntPrefixed(0, 2, QString())), "");
}

TEST(NumberText, DoubleAndIntTextsHaveNoSeparators)
{
    EXPECT_EQ(s(DoubleToText(1234.5)), "1234.5");
    EXPECT_EQ(s(DoubleToText(-1234567.25)), "-1234567.25");
    EXPECT_EQ(s(DoubleToText(0.1234567)), "0.123457");
    EXPECT_EQ(s(DoubleToText(0)), "");
    EXPECT_EQ(s(DoubleToText(1e-7)), "");
    EXPECT_EQ(s(IntToText(0)), "");
    EXPECT_EQ(s(IntToText(-1234567)), "-1234567");
    EXPECT_EQ(s(IntToText(INT_MIN)), "-2147483648");
}

struct NumberTextCase {
    const char* text;
    int maxIntDigits;
    int maxDecimals;
    bool accepted;
};

TEST(NumberText, IsNumberTextAcceptsPlainDecimalsOnly)
{
    const NumberTextCase cases[] = {
        {"-0.50", -1, 1, true},  // trailing zeros are not counted
        {"-0.50", -1, 0, false}, // no point allowed at all
        {"1.25", -1, 1, false},
        {"12", -1, 0, true},
        {"007", 1, -1, true}, // leading zeros are not counted
        {"17", 1, -1, false},
        {"+1.5", -1, -1, true},
        {"1-2", -1, -1, false},
        {"+-1", -1, -1, false},
        {"1.2.3", -1, -1, false},
        {"1,234", -1, -1, false},
        {" 1", -1, -1, false},
        {"1e5", -1, -1, false},
        {"", -1, -1, true},
        {"-", -1, -1, true},
        {".", -1, -1, true},
        {".", -1, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNumberText(QString::fromUtf8(c.text), c.maxIntDigits, c.maxDecimals), c.accepted)
            << '"' << c.text << "\" " << c.maxIntDigits << ' ' << c.maxDecimals;
}

TEST(NumberText, StrToDoubleReadsOnlyPlainNumbers)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"12.5", 12.5}, {"-0.5", -0.5}, {"+3", 3}, {"5.", 5},    {".5", 0.5},   {" 12", 0},
        {"12 ", 0},     {"1,000", 0},   {"abc", 0}, {"", 0},     {"-", 0},      {"1e3", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToDouble(QString::fromUtf8(c.text)), c.value) << '"' << c.text << '"';
    EXPECT_EQ(StrToDouble(QString(400, QLatin1Char('9'))), HUGE_VAL);
}

TEST(NumberText, StrToIntTakesTheIntegerPart)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"12.5", 12},  {" 42 ", 42},  {"-7", -7},  {"-0.9", 0}, {"abc", 0},
        {"", 0},       {"1,000", 0},  {"12ab", 0}, {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToInt(QString::fromUtf8(c.text)), c.value) << '"' << c.text << '"';
}

TEST(NumberText, RoundDecimalRoundsHalvesAwayFromZero)
{
    EXPECT_DOUBLE_EQ(RoundDecimal(2, 0.125), 0.13);
    EXPECT_DOUBLE_EQ(RoundDecimal(2, -0.125), -0.13);
    EXPECT_DOUBLE_EQ(RoundDecimal(0, 2.5), 3);
    EXPECT_DOUBLE_EQ(RoundDecimal(0, -2.5), -3);
    EXPECT_DOUBLE_EQ(RoundDecimal(-2, 1250), 1300);
    // Far beyond the decimals a double can hold: the value stays, never infinity.
    EXPECT_EQ(RoundDecimal(10, 1e300), 1e300);
}

TEST(ZeroPad, FormatZeroPadIntKeepsTheLastDigitsAndTellsWhatWasLost)
{
    const struct {
        int value, width;
        bool keepZero;
        const char* text;
        bool ok;
    } cases[] = {
        {5, 2, true, "05", true},       {0, 2, true, "00", true},          {0, 2, false, "", false},
        {-5, 3, true, "005", false},    {12345, 3, true, "345", false},    {123, 3, true, "123", true},
        {INT_MIN, 10, true, "2147483648", false},
    };
    for (const auto& c : cases) {
        QString out = QStringLiteral("old");
        EXPECT_EQ(FormatZeroPadInt(out, c.value, c.width, c.keepZero), c.ok) << c.value << ' ' << c.width;
        EXPECT_EQ(s(out), c.text) << c.value << ' ' << c.width;
    }
    EXPECT_EQ(s(ZeroPadInt(5, 2)), "05");
    EXPECT_EQ(s(ZeroPadInt(0, 2)), "00");
}

TEST(ZeroPad, PadLeftWithZerosFillsEveryBlank)
{
    const struct {
        const char* text;
        int width;
        bool allowAllZero;
        const char* result;
        bool ok;
    } cases[] = {
        {"12", 4, true, "0012", true},   {"1 2", 4, true, "0102", true},  {"12345", 4, true, "12345", false},
        {"", 3, false, "000", false},    {"00", 3, false, "000", false},  {"01", 3, false, "001", true},
        {"", 3, true, "000", true},
    };
    for (const auto& c : cases) {
        QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(PadLeftWithZeros(text, c.width, c.allowAllZero), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(s(text), c.result) << '"' << c.text << '"';
    }
    EXPECT_EQ(s(ZeroPadText(QStringLiteral("7"), 3)), "007");
    EXPECT_EQ(s(ZeroPadText(QStringLiteral("1234"), 3)), "1234");
}

} // namespace
