/*
 * Checks helpers that cut text into pieces and put pieces together: delimited fields, splitting
 * and joining with optional cleaning, leading words, wrapping and runs of digits. Results are
 * turned into UTF-8 standard strings or compared as string lists built from literals. Several
 * functions also change a list passed by the caller, so the tests check that list as well as the
 * returned value.
 */
#include "foundation/util/TextPieces.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Standard strings compare directly with the literals and are printed readably by GoogleTest on
// failure.
std::string piecesStd(const QString& text)
{
    return text.toStdString();
}

QStringList list(std::initializer_list<const char*> items)
{
    QStringList l;
    for (const char* i : items)
        l << QString::fromUtf8(i);
    return l;
}

TEST(DelimitedFields, QuotesHideSeparatorsAndStayInTheField)
{
    const QString text = QStringLiteral("a,\"b,c\",d");
    const QChar q(u'"');
    // A null QChar as quote switches quoting off. The same text then has four fields, a and "b and
    // c" and d, instead of three. An index outside the fields gives an empty string.
    const struct {
        QString text;
        int index;
        QChar quote;
        const char* field;
    } cases[] = {
        {text, 0, q, "a"},          {text, 1, q, "\"b,c\""},     {text, 2, q, "d"},
        {text, 3, q, ""},           {text, -1, q, ""},           {text, 1, QChar(), "\"b"},
        {text, 2, QChar(), "c\""},  {QStringLiteral("a,,c"), 1, QChar(), ""},
        {QStringLiteral("a,,c"), 2, QChar(), "c"},               {QString(), 0, QChar(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(piecesStd(GetDelimitedField(c.text, c.index, u',', c.quote)), c.field) << piecesStd(c.text) << ' ' << c.index;

    // Empty text counts as one empty field, and a final separator opens another.
    EXPECT_EQ(CountDelimitedFields(QString(), u','), 1);
    EXPECT_EQ(CountDelimitedFields(text, u',', q), 3);
    EXPECT_EQ(CountDelimitedFields(text, u','), 4);
    EXPECT_EQ(CountDelimitedFields(QStringLiteral("a,"), u','), 2);
}

TEST(SplitAndJoin, SplitKeepsEmptyFieldsOnlyWhenAsked)
{
    // Filled beforehand to show that SplitString empties the list even when it finds no items.
    QStringList out = list({"old"});
    EXPECT_EQ(SplitString(QString(), u',', out, false, false, false), 0);
    EXPECT_TRUE(out.isEmpty());
    // The first flag keeps empty fields, so empty text yields one empty item instead of none.
    EXPECT_EQ(SplitString(QString(), u',', out, true, false, false), 1);
    EXPECT_EQ(out, list({""}));
    EXPECT_EQ(SplitString(QStringLiteral("a,,b"), u',', out, false, false, false), 2);
    EXPECT_EQ(out, list({"a", "b"}));
    EXPECT_EQ(SplitString(QStringLiteral("a,,b"), u',', out, true, false, false), 3);
    EXPECT_EQ(out, list({"a", "", "b"}));
}

TEST(SplitAndJoin, CleaningKeepsTheFirstCopyAndTheShortestCode)
{
    QStringList out;
    EXPECT_EQ(SplitString(QStringLiteral("b,a,b,a"), u',', out, false, true, false), 2);
    EXPECT_EQ(out, list({"b", "a"}));
    // The last flag drops a code that begins with another in the list: 0101 goes because of 01,
    // and 0201 because of 02. The repeated 01 goes too, although the flag for duplicates is off.
    EXPECT_EQ(SplitString(QStringLiteral("0101,01,02,0201,01"), u',', out, false, false, true), 2);
    EXPECT_EQ(out, list({"01", "02"}));
}

TEST(SplitAndJoin, JoinPlacesSeparatorsAroundEmptyItemsOnlyWhenKept)
{
    QStringList items = list({"a", "", "b"});
    EXPECT_EQ(piecesStd(JoinStrings(items, u',', false, false, false)), "a,b");
    EXPECT_EQ(piecesStd(JoinStrings(items, u',', true, false, false)), "a,,b");
    items = list({"", "a"});
    // A kept empty item in front still gets its separator, so the text begins with a comma.
    EXPECT_EQ(piecesStd(JoinStrings(items, u',', true, false, false)), ",a");

    // The caller's list is cleaned in place.
    items = list({"0101", "01", "01"});
    EXPECT_EQ(piecesStd(JoinStrings(items, u';', false, false, true)), "01");
    EXPECT_EQ(items, list({"01"}));
}

// An empty entry begins every text; letting it count would throw away every code in the list.
TEST(SplitAndJoin, AnEmptyItemDoesNotRemoveTheOthers)
{
    QStringList items = list({"", "01", "0101"});
    EXPECT_EQ(piecesStd(JoinStrings(items, u',', false, false, true)), "01");
    // The empty item stays in the list; it is absent from the joined text because empty items are
    // not kept there.
    EXPECT_EQ(items, list({"", "01"}));
}

TEST(SplitAndJoin, IntegersAndFiveTexts)
{
    EXPECT_EQ(piecesStd(JoinIntegers({1, -2, 3}, u';')), "1;-2;3");
    EXPECT_EQ(piecesStd(JoinIntegers({}, u';')), "");
    // The array has exactly five entries, and empty ones are skipped together with their
    // separator.
    const QString five[5] = {QStringLiteral("甲"), QString(), QStringLiteral("乙"), QString(), QString()};
    EXPECT_EQ(piecesStd(JoinFiveTexts(five, QStringLiteral(" - "))), "甲 - 乙");
}

TEST(Words, FirstWordAndLeadingToken)
{
    EXPECT_EQ(piecesStd(GetFirstWord(QStringLiteral("101 张三"))), "101");
    EXPECT_EQ(piecesStd(GetFirstWord(QStringLiteral("abc\tdef"))), "abc");
    EXPECT_EQ(piecesStd(GetFirstWord(QStringLiteral("abc\r\n"))), "abc");
    EXPECT_EQ(piecesStd(GetFirstWord(QStringLiteral("张三"))), "张三");
    // A leading token ends before the first Chinese character, while GetFirstWord takes such
    // characters as part of the word.
    EXPECT_EQ(piecesStd(GetLeadingToken(QStringLiteral("A01张三"))), "A01");
    EXPECT_EQ(piecesStd(GetLeadingToken(QStringLiteral("abc def"))), "abc");
    // Split so that c, a hex digit, is not read as part of the escape. The control character ends
    // the token.
    EXPECT_EQ(piecesStd(GetLeadingToken(QStringLiteral("ab\x01" "c"))), "ab");
    EXPECT_EQ(piecesStd(GetLeadingToken(QStringLiteral("abc"))), "abc");
}

TEST(WrapTextEvenly, CutsIntoPiecesAndCountsWideCharactersTwice)
{
    QStringList pieces;
    // Pieces are joined with a backslash and also stored in the list if one is given. Ten narrow
    // characters and a 4 give three per piece, with one left over.
    EXPECT_EQ(piecesStd(WrapTextEvenly(QStringLiteral("abcdefghij"), 4, &pieces)), "abc\\def\\ghi\\j");
    EXPECT_EQ(pieces, list({"abc", "def", "ghi", "j"}));
    // Six wide characters with the same 4 make two pieces, not four, so callers can't rely on the
    // number as the count of pieces.
    EXPECT_EQ(piecesStd(WrapTextEvenly(QStringLiteral("会计科目名称"), 4)), "会计科目\\名称");
    // Zero leaves the text in one piece.
    EXPECT_EQ(piecesStd(WrapTextEvenly(QStringLiteral("abc"), 0)), "abc");
    // Emptied here so that the check below does not depend on what the earlier call stored.
    pieces.clear();
    EXPECT_EQ(piecesStd(WrapTextEvenly(QString(), 3, &pieces)), "");
    EXPECT_TRUE(pieces.isEmpty());
}

// Rare characters of personal names lie outside the basic plane; half of one is garbage.
TEST(WrapTextEvenly, NeverSplitsASurrogatePair)
{
    QStringList pieces;
    // The middle character takes two UTF-16 units, so the cut has to fall after both of them.
    WrapTextEvenly(QStringLiteral("中𠮷x"), 2, &pieces);
    EXPECT_EQ(pieces, list({"中𠮷", "x"}));
}

TEST(DigitRuns, ExtractAndCut)
{
    // ExtractDigits skips what precedes the first digit and passes over spaces, points, dashes and
    // slashes between digits, but another character ends the run: 12号34 gives 12. GetLeadingNumber
    // accepts a sign and one decimal point, so 1.2.3 ends at 1.2.
    const struct {
        QString (*fn)(const QString&);
        const char* text;
        const char* result;
    } cases[] = {
        {ExtractDigits, "2024-03-15", "20240315"},
        {ExtractDigits, " 1 2.3/4\\5", "12345"},
        {ExtractDigits, "第12号", "12"},
        {ExtractDigits, "12号34", "12"},
        {ExtractDigits, "abc", ""},
        {GetLeadingDigits, "123abc", "123"},
        {GetLeadingDigits, "a1", ""},
        {GetTrailingDigits, "abc123", "123"},
        {GetTrailingDigits, "12a", ""},
        {GetLeadingNumber, "12.5元", "12.5"},
        {GetLeadingNumber, "1.2.3", "1.2"},
        {GetLeadingNumber, "-3x", "-3"},
        {GetLeadingNumber, "+.5", "+.5"},
        {GetLeadingNumber, "abc", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(piecesStd(c.fn(QString::fromUtf8(c.text))), c.result) << c.text;
}

} // namespace
