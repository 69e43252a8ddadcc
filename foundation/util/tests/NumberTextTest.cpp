/*
 * Pins down how numbers become display text and how text becomes numbers again. A table of
 * expected texts drives FormatNumber through a parameterised test, and a second test compares it
 * with a string-based reference over a grid of values, widths and decimals. The reference borrows
 * RoundDecimal and StrToDouble from the header under test, so it is not independent of those two;
 * they have tests of their own further down. The remaining tests cover prefixed amounts, text
 * filters, parsing, rounding and zero padding.
 */
#include "foundation/util/NumberText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Gives UTF-8, so results compare directly with the literals here and failures print as readable
// text.
std::string s(const QString& text)
{
    return text.toStdString();
}

// Fields stand in the order of FormatNumber's arguments after the output text. The rows are filled
// by position, so reordering fields changes their meaning without always failing to compile.
struct NumberFormatCase {
    // 0 means no padding and no overflow limit.
    int width;
    int minDecimals;
    int maxDecimals;
    // Decides whether a value that rounds to zero prints digits or only blanks.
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
    // Starts with old text so that appending to the output, or leaving it alone where an empty
    // text is expected, fails.
    QString out = QStringLiteral("old");
    FormatNumber(out, c.width, c.minDecimals, c.maxDecimals, c.showZero, c.value);
    EXPECT_EQ(s(out), c.expected) << "width " << c.width << " min " << c.minDecimals << " max " << c.maxDecimals
                                  << " showZero " << c.showZero << " value " << c.value;
}

// Each row becomes a test of its own, so one wrong row does not hide the others.
INSTANTIATE_TEST_SUITE_P(Amounts, FormatNumberTable, ::testing::ValuesIn(kFormatCases));

// FormatNumber as it was written before it formatted into one buffer: every amount on screen,
// in print and in the analysis tables' cells came through it, so the buffered one must give
// the same text for every value, width and number of decimals.
QString referenceFixedText(double value, int decimals)
{
    // Handled before to_chars, which may write the sign of a NaN; here every NaN reads "nan".
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // Room for the largest double in fixed form: 309 integer digits, a sign and a point make 311,
    // which leaves 19 spare before the decimals are added.
    std::string buf(size_t(330 + decimals), '\0');
    // to_chars ignores the locale and writes no terminating zero, so the length has to come from
    // res.ptr.
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, decimals);
    return QString::fromLatin1(buf.data(), qsizetype(res.ptr - buf.data()));
}

// Rounds first, then takes the zero path or builds the digits, trims optional decimals, and
// finally fits the text into the width: with separators if possible, without them if not, and as
// stars if even that is too long.
QString referenceFormatNumber(int width, int minDecimals, int maxDecimals, bool showZero, double value)
{
    // The size of INT_MIN does not fit into an int, so std::abs cannot be used on it.
    width = width == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : std::abs(width);
    minDecimals = std::max(minDecimals, 0);
    // Must follow the clamping of the minimum: decimals 3 and 1 become 3 and 3.
    maxDecimals = std::max(maxDecimals, minDecimals);
    // to_chars alone would turn the exact half 0.125 into "0.12"; rounding beforehand gives 0.13.
    // Going through text and back leaves v as the number that will actually be printed.
    const double rounded = StrToDouble(referenceFixedText(RoundDecimal(maxDecimals, value), maxDecimals));
    // Two ways to be zero: the value itself is tiny, or it vanishes at this precision, as -0.004
    // does with two decimals.
    const bool zero = std::fabs(value) < 1e-6 || std::fabs(rounded) <= 1e-7;
    if (showZero && zero) {
        // A value of 1e-6 or more that rounded away is replaced by 0.0, while a smaller one is
        // printed as it is: 4e-7 with seven decimals still reads "0.0000004".
        QString t = referenceFixedText(std::fabs(value) < 1e-6 ? value : 0.0, minDecimals);
        // The minus goes only when nothing but zeros and the point follow it, so -1e-9 gives
        // "0.00" and not "-0.00".
        if (t.startsWith(QLatin1Char('-'))) {
            bool allZero = true;
            for (qsizetype i = 1; i < t.size() && allZero; ++i)
                allZero = t[i] == QLatin1Char('0') || t[i] == QLatin1Char('.');
            if (allZero)
                t.remove(0, 1);
        }
        return t.rightJustified(width, QLatin1Char(' '));
    }
    const double v = rounded;
    // Uses the same 1e-7 limit as the zero test above, so both agree on what counts as nothing.
    const int sign = v > 1e-7 ? 1 : (v < -1e-7 ? -1 : 0);
    if (sign == 0)
        return QString(width, QLatin1Char(' '));
    // Formatted without its sign, which is placed by hand once the layout is known.
    QString t = referenceFixedText(std::fabs(v), maxDecimals);
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    // Taken before the trimming below; without a point the whole text is integer digits.
    const qsizetype intDigits = point < 0 ? t.size() : point;
    // Drops at most the optional decimals: 1.5 with 2 to 4 decimals goes from "1.5000" to "1.50".
    // The count also protects integer zeros, since 100 with no decimals has nothing to drop.
    for (int drop = maxDecimals - minDecimals; drop > 0 && t.endsWith(QLatin1Char('0')); --drop)
        t.chop(1);
    // With no minimum, "123.00" has shrunk to "123." by now.
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    const qsizetype signWidth = sign < 0 ? 1 : 0;
    // For -1234.5 with two decimals the digits take 7 places and the sign 1, so width 7 gives
    // stars. Width 8 fits without the comma, and width 9 fits with it.
    if (width > 0 && width < t.size() + signWidth)
        return QString(width, QLatin1Char('*'));
    // One fewer than the digits, so a full group gets no leading comma: 3 digits give 0, 4 give 1,
    // 7 give 2.
    const qsizetype separators = (intDigits - 1) / 3;
    if (width > 0 && width < t.size() + signWidth + separators) {
        QString out = t.rightJustified(width, QLatin1Char(' '));
        // The overflow check has left at least one blank before the digits, and the sign
        // overwrites the last of them.
        if (sign < 0)
            out[width - t.size() - 1] = QLatin1Char('-');
        return out;
    }
    QString r;
    if (sign < 0)
        r += QLatin1Char('-');
    for (qsizetype i = 0; i < t.size(); ++i) {
        // A comma goes where the integer digits still to come are a multiple of three: in
        // "1234567" before index 1 and index 4. The limit intDigits keeps commas out of the
        // decimals.
        if (i > 0 && i < intDigits && (intDigits - i) % 3 == 0)
            r += QLatin1Char(',');
        r += t[i];
    }
    return r.rightJustified(width, QLatin1Char(' '));
}

TEST(FormatNumber, GivesTheTextsOfTheFormerFormatting)
{
    // Limits picked by hand: both zeros, values around the zero thresholds, halves, the smallest
    // positive double, very large amounts, infinities and NaN.
    QList<double> values{0.0, -0.0, 1e-9, -1e-9, 4e-7, 0.004, 0.005, 0.0049999, -0.005, 0.125, 2.5, -2.5, 999.995,
                         1e15, -1e15, 123456789012.345, 1e300, -1e300, 5e-324, std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    // Amounts of every size and sign, cents and odd fractions, from a fixed sequence.
    quint64 state = 12345;
    for (int i = 0; i < 3000; ++i) {
        // The product wraps modulo 2^64, which is well defined for an unsigned type. The fixed
        // seed yields the same 6000 values in each run, so a failure can be repeated.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift leaves 44 bits, so the cast cannot turn negative. The result runs from 0.00 to
        // 19999999.99; signs are added below.
        const double cents = double(qint64(state >> 20) % 2000000000LL) / 100.0;
        // The top four bits give 0 to 15, and the remainder moves that to exponents from -4 to 4;
        // 15 becomes 6 and then 2, a factor of 100.
        const double scale = std::pow(10.0, int(state >> 60) % 9 - 4);
        values << (i % 2 ? -1 : 1) * cents * scale << cents / 7.0;
    }
    for (const double value : std::as_const(values)) {
        for (const int width : {0, 4, 7, 9, 12, -10}) {
            for (int minDecimals = 0; minDecimals <= 3; ++minDecimals) {
                // Includes maxima below the minimum, so the raising of the maximum is compared
                // too.
                for (const int maxDecimals : {0, 1, 2, 4, 6}) {
                    for (const bool showZero : {false, true}) {
                        QString out = QStringLiteral("old");
                        FormatNumber(out, width, minDecimals, maxDecimals, showZero, value);
                        // ASSERT stops at the first difference; with 240 combinations per value,
                        // one broken rule could otherwise report a flood of failures.
                        ASSERT_EQ(s(out), s(referenceFormatNumber(width, minDecimals, maxDecimals, showZero, value)))
                            << "width " << width << " min " << minDecimals << " max " << maxDecimals << " showZero "
                            << showZero << " value " << value;
                    }
                }
            }
        }
    }
}

// Qt applications take the C library's number locale from the environment; amounts must
// still come out with "." and ",".
TEST(FormatNumber, IgnoresTheProcessNumberLocale)
{
    // Copied at once, because a later setlocale call may overwrite the text it returned.
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    // A failed setlocale changes nothing, so the skip has no locale to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    QString out;
    FormatNumber(out, 0, 2, 2, false, 1234.5);
    const double back = StrToDouble(QStringLiteral("12.5"));
    // The locale belongs to the whole process, so it is put back before the results are checked.
    std::setlocale(LC_NUMERIC, old.c_str());
    EXPECT_EQ(s(out), "1,234.50");
    EXPECT_EQ(back, 12.5);
}

// With a prefix the padding is cut away, so width 12 does not show in the first result. An empty
// prefix keeps the padding, and a blank zero stays blank without its prefix.
TEST(FormatNumber, PrefixStandsBeforeTheTrimmedNumber)
{
    EXPECT_EQ(s(FormatNumberPrefixed(12, 2, 2, false, QStringLiteral("￥"), 1234.5)), "￥1,234.50");
    EXPECT_EQ(s(FormatNumberPrefixed(6, 2, 2, false, QStringLiteral("￥"), 0)), "      ");
    EXPECT_EQ(s(FormatNumberPrefixed(8, 2, 2, false, QString(), 1.5)), "    1.50");
    EXPECT_EQ(s(FormatIntPrefixed(1234567, 2, QString())), "1,234,567");
    // The minus stays with the digits, after the prefix.
    EXPECT_EQ(s(FormatIntPrefixed(-1234, 2, QStringLiteral("$"))), "$-1,234");
    EXPECT_EQ(s(FormatIntPrefixed(0, 2, QString())), "");
}

// Zero becomes an empty text, and so does 1e-7. Decimals are rounded to six places and carry no
// trailing zeros.
TEST(NumberText, DoubleAndIntTextsHaveNoSeparators)
{
    EXPECT_EQ(s(DoubleToText(1234.5)), "1234.5");
    EXPECT_EQ(s(DoubleToText(-1234567.25)), "-1234567.25");
    EXPECT_EQ(s(DoubleToText(0.1234567)), "0.123457");
    EXPECT_EQ(s(DoubleToText(0)), "");
    EXPECT_EQ(s(DoubleToText(1e-7)), "");
    EXPECT_EQ(s(IntToText(0)), "");
    EXPECT_EQ(s(IntToText(-1234567)), "-1234567");
    // INT_MIN has no positive counterpart in an int, so negating it first would not work.
    EXPECT_EQ(s(IntToText(INT_MIN)), "-2147483648");
}

// A limit of -1 in the rows means no limit.
struct NumberTextCase {
    const char* text;
    int maxIntDigits;
    int maxDecimals;
    bool accepted;
};

// Unfinished texts such as "", "-" and "." are accepted too, so acceptance does not mean that
// there is a number to read.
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

// The whole text must be a number: a blank at either end, a comma or an exponent gives 0 instead
// of a partial result. A caller cannot tell such a 0 from a real one.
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
    // 400 nines exceed the range of a double, and that gives infinity, not 0.
    EXPECT_EQ(StrToDouble(QString(400, QLatin1Char('9'))), HUGE_VAL);
}

// More lenient than StrToDouble: surrounding blanks are allowed. Fractions are cut towards zero,
// so -0.9 gives 0, and values outside the int range stop at its ends.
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

// 0.125 and 2.5 are exact in binary, so these are true halves and not neighbours that would round
// one way anyway.
TEST(NumberText, RoundDecimalRoundsHalvesAwayFromZero)
{
    EXPECT_DOUBLE_EQ(RoundDecimal(2, 0.125), 0.13);
    EXPECT_DOUBLE_EQ(RoundDecimal(2, -0.125), -0.13);
    EXPECT_DOUBLE_EQ(RoundDecimal(0, 2.5), 3);
    EXPECT_DOUBLE_EQ(RoundDecimal(0, -2.5), -3);
    // Negative decimals round to the left of the point: -2 means hundreds.
    EXPECT_DOUBLE_EQ(RoundDecimal(-2, 1250), 1300);
    // Far beyond the decimals a double can hold: the value stays, never infinity.
    EXPECT_EQ(RoundDecimal(10, 1e300), 1e300);
}

// The result is false when the text no longer tells the value: a dropped sign (-5 gives "005"),
// cut leading digits (12345 gives "345") or a suppressed zero. The text is still written in these
// cases.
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

// Blanks inside the text are filled as well, so "1 2" at width 4 becomes "0102". A text that is
// too long stays whole and reports false; an all-zero result is written but reports false unless
// it is allowed.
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
        // Padded in place, so each row works on its own copy.
        QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(PadLeftWithZeros(text, c.width, c.allowAllZero), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(s(text), c.result) << '"' << c.text << '"';
    }
    EXPECT_EQ(s(ZeroPadText(QStringLiteral("7"), 3)), "007");
    EXPECT_EQ(s(ZeroPadText(QStringLiteral("1234"), 3)), "1234");
}

} // namespace
