/*
 * Compares exact Chinese capital texts for amounts, single digits, bill dates and the character
 * boxes of printed forms. Rows of input and expected text go straight to the conversion functions,
 * and no state passes from one row to the next. Amounts are rounded to fen before they are
 * written, while malformed date parts give an empty text.
 */
#include "foundation/util/ChineseCapital.h"
#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ChineseCapital, AmountsInCapitals)
{
    struct Case { double amount; const char* text; };
    // 整 closes an amount without fen. Skipped places give one 零, so 10010 reads 壹万零壹拾元整, and an
    // empty yuan digit before jiao or fen also gives one, as in 10.5.
    const Case cases[] = {
        {0, "零元整"},
        {0.004, "零元整"},
        {-0.004, "零元整"},
        {1, "壹元整"},
        {0.5, "伍角整"},
        {0.05, "伍分"},
        {0.55, "伍角伍分"},
        {10.05, "壹拾元零伍分"},
        {10.5, "壹拾元零伍角整"},
        {1005, "壹仟零伍元整"},
        {10010, "壹万零壹拾元整"},
        {100000.5, "壹拾万元零伍角整"},
        {1234567.89, "壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分"},
        {100000000, "壹亿元整"},
        {200000001, "贰亿零壹元整"},
        {300050000, "叁亿零伍万元整"},
        {-3.2, "负叁元贰角整"},
        // Rounds to one fen but stays above the sign limit.
        {-0.008, "壹分"},
        {-0.01, "负壹分"},
        {0.006, "壹分"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AmountToChineseCapital(c.amount), QString(c.text)) << c.amount;
}

TEST(ChineseCapital, DigitWithUnitOfItsPosition)
{
    // Position is the power of ten counted from yuan at 0, so fen is -2. A zero digit keeps only
    // the group units 元, 万 and 亿 at 0, 4 and 8.
    struct Case { int digit, position; const char* text; };
    const Case cases[] = {
        {3, -2, "叁分"}, {3, -1, "叁角"}, {3, 0, "叁元"}, {3, 1, "叁拾"}, {3, 2, "叁佰"}, {3, 3, "叁仟"},
        {3, 4, "叁万"}, {3, 5, "叁拾"}, {3, 8, "叁亿"}, {3, 11, "叁仟"}, {3, 12, "叁"},
        {0, 0, "元"}, {0, 4, "万"}, {0, 8, "亿"}, {0, 1, ""}, {0, -2, ""}, {0, -1, ""},
    };
    for (const Case& c : cases) {
        // The old content shows that the text is replaced, even when the result is empty.
        QString text = "old";
        ChineseDigitWithUnit(c.digit, c.position, text);
        EXPECT_EQ(text, QString(c.text)) << c.digit << "@" << c.position;
    }
}

TEST(ChineseCapital, BillDatesInCapitals)
{
    EXPECT_EQ(YearToCapital("2023"), u"贰零贰叁"_s);
    EXPECT_EQ(YearToCapital("1990"), u"壹玖玖零"_s);
    EXPECT_EQ(YearToCapital("023"), u""_s);
    EXPECT_EQ(YearToCapital("20a3"), u""_s);
    EXPECT_EQ(YearToCapital("２０２３"), u""_s);

    // Months 1, 2 and 10 take a leading 零, as do days 1 to 9, 10, 20 and 30. The flag therefore
    // matters: "09" is 玖 as a month but 零玖 as a day.
    struct Case { const char* part; bool isDay; const char* text; };
    const Case cases[] = {
        {"1", false, "零壹"}, {"01", false, "零壹"}, {"2", false, "零贰"}, {"3", false, "叁"},
        {"09", false, "玖"}, {"10", false, "零壹拾"}, {"11", false, "壹拾壹"}, {"12", false, "壹拾贰"},
        {"5", true, "零伍"}, {"09", true, "零玖"}, {"10", true, "零壹拾"}, {"15", true, "壹拾伍"},
        {"20", true, "零贰拾"}, {"30", true, "零叁拾"}, {"31", true, "叁拾壹"},
        {"", false, ""}, {"123", true, ""}, {"1a", true, ""}, {" 1", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DatePartToCapital(c.part, c.isDay), QString(c.text)) << c.part << (c.isDay ? " day" : " month");
}

TEST(ChineseCapital, AmountBoxesOfPrintedForms)
{
    EXPECT_EQ(AmountToDigitText(1234.5, false, true), u"￥１２３４５０"_s);
    EXPECT_EQ(AmountToDigitText(1234.5, false, false), u"１２３４５０"_s);
    EXPECT_EQ(AmountToDigitText(1234567.891, false, false), u"１２３４５６７８９"_s);
    // Zero leaves the boxes blank, currency sign included, unless the second argument asks for
    // zeros.
    EXPECT_EQ(AmountToDigitText(0, false, true), u""_s);
    EXPECT_EQ(AmountToDigitText(0, true, false), u"０００"_s);
    EXPECT_EQ(AmountToDigitText(-12.3, false, false), u"－１２３０"_s);

    // One numeral per digit down to fen, padded to three: 0.07 gives 零零柒.
    EXPECT_EQ(AmountToCapitalColumns(1234.5), u"壹贰叁肆伍零"_s);
    EXPECT_EQ(AmountToCapitalColumns(1000000), u"壹零零零零零零零零"_s);
    EXPECT_EQ(AmountToCapitalColumns(0.07), u"零零柒"_s);
    EXPECT_EQ(AmountToCapitalColumns(0), u""_s);
    EXPECT_EQ(AmountToCapitalColumns(0.004), u""_s);
}
