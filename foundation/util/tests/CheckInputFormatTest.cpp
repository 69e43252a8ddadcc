#include "foundation/util/CheckInputFormat.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
    const char* spec;
    int first;
    int second;
    const char* text; // the whole text, as an edit control checks it
    int expected;
};

// One row per rule of the format language; an edit passes position 0 and an empty base.
const FormatCase kWholeTextCases[] = {
    // No constraint.
    {"", -1, -1, "anything", 1},
    {"LISTBOX", 3, 3, "unknown keywords accept all", 1},
    {"NUMBER 0", 5, 0, "", 1},
    {"   ", -1, -1, "blanks only", 1},

    // NUMBER: digit limits.
    {"NUMBER 0", 5, 0, "12345", 1},
    {"NUMBER 0", 5, 0, "123456", 0},
    {"NUMBER 0", 5, 0, "1.5", 0},
    {"NUMBER 0", 5, 0, "-", 0},
    {"NUMBER 0", 5, 0, "0012345", 1}, // leading zeros are not counted
    {"NUMBER", -1, 2, "1.2", 1},
    {"NUMBER", -1, 2, "1.234", 0},
    {"NUMBER", -1, 2, "1.230", 1}, // trailing zeros are not counted
    {"NUMBER", -1, -1, "1.23456789", 1},
    {"NUMBER", -1, -1, "1,234", 0},
    {"NUMBER", -1, -1, "1-2", 0},
    {"NUMBER", -1, -1, "1.2.3", 0},
    {"NUMBER", -1, -1, "abc", 0},
    {"NUMBER", -1, -1, "-7", 1},
    // NUMBER: ranges.
    {"NUMBER - +", 3, 2, "-999.99", 1},
    {"NUMBER - +", 3, 2, "-1000", 0},
    {"NUMBER -100 +", -1, -1, "-50", 1},
    {"NUMBER -100 +", -1, -1, "-150", 0},
    {"NUMBER -100 +", -1, -1, "-", 1},
    {"NUMBER -100 +", -1, -1, "99999", 1}, // a maximum reading 0 sets no limit
    {"NUMBER 0 100", -1, -1, "100", 1},
    {"NUMBER 0 100", -1, -1, "150", 0},
    {"NUMBER 0 100", -1, -1, "-0", 0}, // a non-negative minimum forbids the sign itself
    {"NUMBER 100 900", -1, -1, "5", 1}, // a positive minimum is not enforced while typing
    {"NUMBER 100 900", -1, -1, "901", 0},
    {"NUMBER - 50", -1, -1, "-100000", 1},
    {"NUMBER - 50", -1, -1, "51", 0},
    {"NUMBER - -1", -1, -1, "0", 1},
    {"NUMBER - -1", -1, -1, "0.5", 0}, // a negative maximum keeps the value at or below zero
    {"NUMBER -5 5", -1, -1, "-6", 0},
    {"NUMBER   0   1 0", -1, -1, "10", 1}, // blanks of the maximum are removed: 10
    {"NUMBER   0   1 0", -1, -1, "11", 0},

    // DOUBLE: NUMBER with thousands separators ignored.
    {"DOUBLE 0", 10, 2, "1,234,567.25", 1},
    {"DOUBLE 0", 10, 2, "-1,234", 0},
    {"DOUBLE 0", 3, 2, "1,234", 0},
    {"DOUBLE", -1, -1, ",", 1}, // only separators: nothing left to check

    // MDBSTRING: no characters that break database names and SQL.
    {"MDBSTRING", -1, -1, "凭证表", 1},
    {"MDBSTRING", -1, -1, "it's", 0},
    {"MDBSTRING", -1, -1, "a|b", 0},
    {"MDBSTRING", -1, -1, "[x]", 0},
    {"MDBSTRING", 4, -1, "12345", 0},
    {"MDBSTRING 20", -1, -1, "it's", 1}, // only the exact keyword is rewritten

    // STRING classes and exclusions.
    {"STRING", 3, -1, "中文字", 1},
    {"STRING", 3, -1, "中文字符", 0},
    {"STRING DIGIT", 8, -1, "12345678", 1},
    {"STRING DIGIT", 8, -1, "123456789", 0},
    {"STRING DIGIT", 8, -1, "12a", 0},
    {"STRING UPPERCHAR", -1, -1, "ABZ", 1},
    {"STRING UPPERCHAR", -1, -1, "ABz", 0},
    {"STRING LOWERCHAR", -1, -1, "abz", 1},
    {"STRING LOWERCHAR", -1, -1, "Ab", 0},
    {"STRING SPACE", -1, -1, " \t", 1},
    {"STRING SPACE", -1, -1, " x", 0},
    {"STRING ASCII", -1, -1, "a~1", 1},
    {"STRING ASCII", -1, -1, "a中", 0},
    {"STRING CHAR_DIGIT", -1, -1, "Ab09", 1},
    {"STRING CHAR_DIGIT", -1, -1, "A_", 0},
    {"STRING CHAR", -1, -1, "Ab", 1},
    {"STRING CHAR", -1, -1, "A1", 0},
    {"STRING CHAR", -1, -1, "Ａ", 0}, // a full-width letter is no ASCII letter
    {"STRING ;1234567890", -1, -1, "1;2", 1},
    {"STRING ;1234567890", -1, -1, "1,2", 0},
    {"STRING NOT *?\"<>|", -1, -1, "报表 2024.xls", 1},
    {"STRING NOT *?\"<>|", -1, -1, "a*b", 0},
    {"STRING NOT *?\"<>|", -1, -1, "what?", 0},
    {"STRING NOT *?\"<>|", -1, -1, "x|y", 0},
    {"STRING DIGIT 9", -1, -1, "1234", 1},
    {"STRING DIGIT 9", -1, -1, "1934", 0}, // the excluded set wins over the class
    {"STRING   ", -1, -1, "a", 0},         // an empty class admits nothing
    {"  STRING DIGIT", -1, -1, "12", 1},   // leading blanks of the format are ignored

    // CLASSNOSTRING: digit groups with one separator.
    {"CLASSNOSTRING", -1, -1, "101-01", 0}, // a group may not start with 0
    {"CLASSNOSTRING", -1, -1, "101-10", 1},
    {"CLASSNOSTRING", -1, -1, "101-", 1}, // a separator just typed at the end
    {"CLASSNOSTRING", -1, -1, "-101", 0},
    {"CLASSNOSTRING", -1, -1, "10a", 0},
    {"CLASSNOSTRING", 1, -1, "1-2", 1},
    {"CLASSNOSTRING", 1, -1, "1-2-3", 0},
    {"CLASSNOSTRING", -1, 4, "1-23", 1},
    {"CLASSNOSTRING", -1, 4, "1-234", 0},
    {"CLASSNOSTRING .", -1, -1, "1.2", 1},
    {"CLASSNOSTRING .", -1, -1, "1-2", 0},

    // TIMESTRING: whole dates only.
    {"TIMESTRING", 111, -1, "20240229", 1},
    {"TIMESTRING", 111, -1, "20230229", 0},
    {"TIMESTRING", 111, -1, "20231231", 1},
    {"TIMESTRING", 111, -1, "20231301", 0},
    {"TIMESTRING", 111, -1, "20230100", 0},
    {"TIMESTRING", 111, -1, "20230431", 0},
    {"TIMESTRING", 111, -1, "19891231", 0},
    {"TIMESTRING", 111, -1, "2024", 0}, // incomplete
    {"TIMESTRING", 111, -1, "202401011", 0},
    {"TIMESTRING", 110, -1, "202412", 1},
    {"TIMESTRING", 110, -1, "202400", 0},
    {"TIMESTRING", 100, -1, "1990", 1},
    {"TIMESTRING", 100, -1, "199", 0},
    {"TIMESTRING", 11, -1, "0229", 1}, // without a year February has 29 days
    {"TIMESTRING", 11, -1, "0230", 0},
    {"TIMESTRING", 1, -1, "31", 1},
    {"TIMESTRING", 1, -1, "32", 0},
};

} // namespace

TEST(CheckInputFormat, EveryFormatAndItsBounds)
{
    for (const FormatCase& c : kWholeTextCases) {
        EXPECT_EQ(CheckInputFormat(0, c.first, QString::fromUtf8(c.text), QString(), QString::fromUtf8(c.spec), c.second),
                  c.expected)
            << "spec \"" << c.spec << "\" limits " << c.first << "/" << c.second << " text \"" << c.text << "\"";
    }
}

// Editors of the grid pass the cell text, the caret and one typed character.
TEST(CheckInputFormat, InsertsIntoTheBaseTextAtTheCaret)
{
    // 12|45 + 3 gives 12345: within five digits.
    EXPECT_EQ(CheckInputFormat(2, 5, "3", "1245", "NUMBER 0", 0), 1);
    // 12345 + 6 anywhere is six digits.
    EXPECT_EQ(CheckInputFormat(0, 5, "6", "12345", "NUMBER 0", 0), 0);
    // A minus sign may only stand in front.
    EXPECT_EQ(CheckInputFormat(0, -1, "-", "12", "NUMBER - +", -1), 1);
    EXPECT_EQ(CheckInputFormat(1, -1, "-", "12", "NUMBER - +", -1), 0);
    // The STRING class is tested on the inserted characters only.
    EXPECT_EQ(CheckInputFormat(1, -1, "7", "a", "STRING DIGIT", -1), 1);
    EXPECT_EQ(CheckInputFormat(1, 2, "7", "ab", "STRING DIGIT", -1), 0);
    // A separator counts as followed by a digit only when typed at the end.
    EXPECT_EQ(CheckInputFormat(3, -1, "-", "101", "CLASSNOSTRING", -1), 1);
    EXPECT_EQ(CheckInputFormat(1, -1, "-", "101", "CLASSNOSTRING", -1), 0); // 1-01
    // A caret outside the base text does not duplicate the text.
    EXPECT_EQ(CheckInputFormat(-1, 3, "1", "23", "NUMBER", -1), 1);
    EXPECT_EQ(CheckInputFormat(99, 3, "1", "234", "NUMBER", -1), 0);
    // DOUBLE drops the separators of what is typed or pasted.
    EXPECT_EQ(CheckInputFormat(0, 6, "1,234,", "", "DOUBLE 0", 2), 1);
    // An empty insertion is always fine, whatever the base.
    EXPECT_EQ(CheckInputFormat(0, 1, "", "not a number", "NUMBER", 0), 1);
}

TEST(CheckInputFormat, CharacterClassCounts)
{
    EXPECT_EQ(CountMatchingChars("DIGIT", ""), 1);
    EXPECT_EQ(CountMatchingChars("DIGIT", "123"), 1);
    EXPECT_EQ(CountMatchingChars("DIGIT", "1a"), 0);
    EXPECT_EQ(CountMatchingChars("DIGIT", "ab"), -1);
    EXPECT_EQ(CountMatchingChars("", "ab"), -1);
    // CHAR_DIGIT is read before CHAR, so digits belong to it.
    EXPECT_TRUE(CharMatchesClass("CHAR_DIGIT", QLatin1Char('5')));
    EXPECT_FALSE(CharMatchesClass("CHAR", QLatin1Char('5')));
    EXPECT_TRUE(CharMatchesClass("NOTHING", QChar(0x4E2D))); // "NOT..." admits everything
    EXPECT_FALSE(CharMatchesClass("DIGIT", QChar(0xFF11)));   // full-width 1
}

TEST(CheckInputFormat, CharToTextDropsControlCharacters)
{
    EXPECT_EQ(CharToText(U'a'), "a");
    EXPECT_EQ(CharToText(U' '), " ");
    EXPECT_EQ(CharToText(U'中'), "中");
    EXPECT_EQ(CharToText(0x1F600), QString::fromUcs4(U"\U0001F600", 1));
    EXPECT_EQ(CharToText(8), "");    // backspace
    EXPECT_EQ(CharToText(13), "");   // Enter
    EXPECT_EQ(CharToText(0x7f), ""); // delete
}
