/*
 * Checks three groups of text helpers through tables and direct calls: codes made of digit groups,
 * names cleaned for storage or cut at a separator, and Excel number formats. The inputs sit mostly
 * at the edges, such as empty text, a leading or trailing separator and a negative count.
 */
#include "foundation/util/DigitCodeText.h"
#include "foundation/util/ExcelNumberFormat.h"
#include "foundation/util/NameText.h"
#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(DigitCodeText, GroupsOfDigitsJoinedBySeparators)
{
    // A maxSeparators of -1 lifts the limit: "1-2-3" has two separators and fails at 1 but passes
    // at -1.
    struct Case { const char* text; int maxSeparators; char sep; bool ok; };
    const Case cases[] = {
        {"1-2-3", 2, '-', true},
        {"1-2-3", 1, '-', false},
        {"1-2-3", -1, '-', true},
        {"1-2-3-4-5-6", -1, '-', true},
        {"1-02", 2, '-', false},
        {"-1", 2, '-', false},
        {"1-", 2, '-', false},
        {"102", 0, '-', true},
        {"012", 0, '-', true},
        {"1.2", 2, '-', false},
        {"1.2", 2, '.', true},
        {"1a", 2, '-', false},
        {"", 0, '-', true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDigitCodeText(c.text, c.maxSeparators, QChar(c.sep)), c.ok) << c.text << " max " << c.maxSeparators;
}

TEST(NameText, NormalizedNamesAndTextBeforeLast)
{
    // Blanks, line breaks and the backslash go wherever they stand, and half-width brackets become
    // full-width ones.
    EXPECT_EQ(NormalizeNameText(" 应付账款(单位)\t\r\n\\ 甲 "), u"应付账款（单位）甲"_s);
    EXPECT_EQ(NormalizeNameText("（已是全角）"), u"（已是全角）"_s);
    EXPECT_EQ(GetTextBeforeLast("a.b.c", u'.'), u"a.b"_s);
    // A separator at the very start and no separator at all both give empty text, so the result
    // can't tell them apart.
    EXPECT_EQ(GetTextBeforeLast(".c", u'.'), u""_s);
    EXPECT_EQ(GetTextBeforeLast("abc", u'.'), u""_s);
}

TEST(ExcelNumberFormat, DecimalsAfterThousands)
{
    EXPECT_EQ(ExcelNumberFormat(0), u"#,##0"_s);
    EXPECT_EQ(ExcelNumberFormat(-1), u"#,##0"_s);
    EXPECT_EQ(ExcelNumberFormat(2), u"#,##0.00"_s);
    EXPECT_EQ(ExcelNumberFormat(4), u"#,##0.0000"_s);
}

// A workbook cell shows a number as the document's number format shows it: at least the
// fewest and at most the most decimals, the trailing zeros beyond the fewest dropped.
TEST(ExcelNumberFormat, TheDocumentsOwnDecimals)
{
    struct Case {
        double value;
        int fewest, most;
        bool separators;
        const char16_t* format;
    };
    // With 0 to 2 decimals 253799.5 needs one, hence "0.0", while 2000.754 is cut to two.
    const Case cases[] = {
        {253799.5, 2, 2, true, u"#,##0.00"},
        {253799.5, 0, 2, true, u"#,##0.0"},
        {253799.0, 0, 2, true, u"#,##0"},
        {2000.754, 0, 2, true, u"#,##0.00"},
        {1.5, 2, 4, true, u"#,##0.00"},
        {1.23456, 2, 4, true, u"#,##0.0000"},
        {253799.5, 2, 2, false, u"0.00"},
        {1001, 0, 0, false, u"0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExcelNumberFormatOf(c.value, c.fewest, c.most, c.separators), QString::fromUtf16(c.format))
            << c.value << " " << c.fewest << "/" << c.most;
}
