/*
 * Checks the conversions between zero-based column and row numbers and spreadsheet-style cell
 * names in both directions, with fixed pairs, a round trip over many columns and unusual input.
 */
#include "foundation/util/CellNames.h"

#include <gtest/gtest.h>

TEST(CellNames, ColumnLettersBothWays)
{
    struct Case {
        int column;
        const char* letters;
    };
    // The pairs sit where names grow by a letter: 26 one-letter and 676 two-letter names put ZZ at
    // 701 and AAA at 702; 17576 more put ZZZ at 18277.
    const Case cases[] = {{0, "A"},     {1, "B"},     {25, "Z"},    {26, "AA"},     {27, "AB"},
                          {51, "AZ"},   {52, "BA"},   {701, "ZZ"},  {702, "AAA"},   {16383, "XFD"},
                          {18277, "ZZZ"}, {18278, "AAAA"}};
    for (const Case& c : cases) {
        EXPECT_EQ(ColumnLetters(c.column), QString(c.letters)) << c.column;
        EXPECT_EQ(ColumnIndexFromLetters(c.letters), c.column) << c.letters;
    }
}

TEST(CellNames, EveryColumnRoundTrips)
{
    // The range runs past 18278, so names of one to four letters are covered.
    for (int column = 0; column < 20000; ++column)
        ASSERT_EQ(ColumnIndexFromLetters(ColumnLetters(column)), column) << column;
}

TEST(CellNames, OddInput)
{
    EXPECT_EQ(ColumnLetters(-1), QString());
    EXPECT_EQ(ColumnIndexFromLetters(""), -1);
    // Typed cell names are often lower case; they name the same columns.
    EXPECT_EQ(ColumnIndexFromLetters("a"), 0);
    EXPECT_EQ(ColumnIndexFromLetters("ab"), 27);
    EXPECT_EQ(ColumnIndexFromLetters("zz"), 701);
    // A name too long for any column is no column, not an overflow.
    EXPECT_EQ(ColumnIndexFromLetters("ZZZZZZZZZZZZZZZZ"), -1);
}

TEST(CellNames, CellNameAndParseCellRef)
{
    // The column comes first, and the row is counted from 0, so 11 shows as 12.
    EXPECT_EQ(CellName(1, 11), QString("B12"));
    EXPECT_EQ(CellName(0, 0), QString("A1"));
    EXPECT_EQ(CellName(27, 2), QString("AB3"));

    struct Case {
        const char* name;
        int column;
        int row;
    };
    const Case cases[] = {{"B12", 1, 11}, {"AB3", 27, 2}, {"A1", 0, 0}, {"b12", 1, 11}, {"ZZ100", 701, 99},
                          {"B", 1, -1},  {"12", -1, 11}};
    for (const Case& c : cases) {
        // Starting at -99 reveals an output that was never written, since -1 is the expected value
        // for a missing part.
        int column = -99;
        int row = -99;
        ParseCellRef(c.name, column, row);
        EXPECT_EQ(column, c.column) << c.name;
        EXPECT_EQ(row, c.row) << c.name;
    }
}
