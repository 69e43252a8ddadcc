/*
 * Checks the text helpers used around formulas, each called directly with literal input. Tagged
 * texts, where a backslash and a letter introduce codes of a group, are split into parts and
 * joined again. Cell names are turned into zero-based columns and rows, singly or as a range. The
 * last test looks up the function name that belongs to a cursor position.
 */
#include "calculator/FormulaTexts.h"

#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

TEST(TaggedText, SplitsCodesIntoTheirGroups)
{
    struct Case {
        const char* text;
        bool ok;
        const char* plain;
        // Pairs of group index and codes, the index being the letter's distance from A: A is 0, E
        // is 4, O is 14. Groups not listed are expected to be empty.
        std::initializer_list<std::pair<int, const char*>> parts;
    };
    // Tags are read in either case, blanks around tags and codes are dropped, and a repeated group
    // is joined with ";": \e201 and \E3 give "201;3" in group 4.
    const Case cases[] = {
        {"504;501\\E201;205\\F301\\A01", true, "504;501", {{4, "201;205"}, {5, "301"}, {0, "01"}}},
        // A backslash before a digit starts another plain piece.
        {"504\\201", true, "504;201", {}},
        {"504\\e201\\E3", true, "504", {{4, "201;3"}}},
        {"504 \\ e 201", true, "504", {{4, "201"}}},
        {"\\A01", true, "", {{0, "01"}}},
        {"", true, "", {}},
        {"1001\\O9", true, "1001", {{14, "9"}}},
        // Letters after O name no group; what came before stays.
        {"504\\A1\\Z01", false, "504", {{0, "1"}}},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.text);
        // The stale entry shows that the call replaces the list, which must have kQoTaggedGroups
        // entries even when splitting fails.
        QStringList parts{QStringLiteral("stale")};
        EXPECT_EQ(SplitTaggedText(text, parts), c.ok) << c.text;
        EXPECT_EQ(text, QString::fromUtf8(c.plain)) << c.text;
        QStringList expected(kQoTaggedGroups);
        for (const auto& [group, codes] : c.parts)
            expected[group] = QString::fromUtf8(codes);
        EXPECT_EQ(parts, expected) << c.text;
    }
}

TEST(TaggedText, PiecesKeepTheirTags)
{
    QStringList pieces;
    QList<QChar> tags;
    // Pieces and tags run in parallel, with a null QChar for an untagged piece. Nothing is merged
    // here, so "7" stays apart from "504".
    EXPECT_EQ(SplitTaggedPieces(QStringLiteral("504\\e201;3\\7"), pieces, tags), 3);
    EXPECT_EQ(pieces, (QStringList{"504", "201;3", "7"}));
    EXPECT_EQ(tags, (QList<QChar>{QChar(), QLatin1Char('E'), QChar()}));
}

TEST(TaggedText, JoinLeavesEmptyPartsOut)
{
    // The index gives the letter back: entry 0 becomes \A, the empty entry 1 is skipped and entry
    // 2 becomes \C.
    EXPECT_EQ(JoinTaggedText(QStringLiteral("504"), {"01", "", "3"}, 3), QStringLiteral("504\\A01\\C3"));
    EXPECT_EQ(JoinTaggedText(QStringLiteral("504"), QStringList(kQoTaggedGroups), kQoTaggedGroups),
              QStringLiteral("504"));
    // Only the first count parts are joined.
    EXPECT_EQ(JoinTaggedText(QStringLiteral("504"), {"01", "", "3"}, 2), QStringLiteral("504\\A01"));

    QString text = QStringLiteral("504;501\\E201;205\\A01");
    QStringList parts;
    ASSERT_TRUE(SplitTaggedText(text, parts));
    // A round trip keeps the codes but not the order of the tags: groups are written by index, so
    // \A now precedes \E.
    EXPECT_EQ(JoinTaggedText(text, parts, kQoTaggedGroups), QStringLiteral("504;501\\A01\\E201;205"));
}

TEST(CellReference, ReadsReportCellNames)
{
    struct Case {
        const char* text;
        bool ok;
        int column;
        int row;
    };
    // Letters count in base 26 without a zero: AB is 1*26+2, less 1 for the zero-based column, so
    // 27. At most two capital letters and three digits are accepted, row 0 is refused, and so is
    // anything before, between or after them.
    const Case cases[] = {
        {"B12", true, 1, 11}, {"AB3", true, 27, 2}, {"A1", true, 0, 0},   {"Z999", true, 25, 998},
        {"ABC1", false, 0, 0}, {"A1234", false, 0, 0}, {"a1", false, 0, 0}, {"A0", false, 0, 0},
        {"1A", false, 0, 0},   {"", false, 0, 0},      {"AB", false, 0, 0}, {"A 1", false, 0, 0},
        {"A1B", false, 0, 0},
    };
    for (const Case& c : cases) {
        QoCellRef cell{-5, -5};
        EXPECT_EQ(ParseCellRef(QString::fromUtf8(c.text), cell), c.ok) << c.text;
        // The cell is compared only on success; its content after a failure is left open.
        if (c.ok) {
            EXPECT_EQ(cell.column, c.column) << c.text;
            EXPECT_EQ(cell.row, c.row) << c.text;
        }
    }

    QoCellRef first;
    QoCellRef last;
    ASSERT_TRUE(ParseCellRange(QStringLiteral("A1:C3"), first, last));
    EXPECT_EQ(std::make_pair(first.column, first.row), std::make_pair(0, 0));
    EXPECT_EQ(std::make_pair(last.column, last.row), std::make_pair(2, 2));
    // A single cell is a range whose two ends are equal.
    ASSERT_TRUE(ParseCellRange(QStringLiteral("C3"), first, last));
    EXPECT_EQ(std::make_pair(first.column, first.row), std::make_pair(2, 2));
    EXPECT_EQ(std::make_pair(last.column, last.row), std::make_pair(2, 2));
    EXPECT_FALSE(ParseCellRange(QStringLiteral("A1:c3"), first, last));
    EXPECT_FALSE(ParseCellRange(QStringLiteral("A0:C3"), first, last));
}

TEST(FormulaWordAt, FindsTheFunctionUnderTheCursor)
{
    struct Case {
        const char* text;
        int position;
        const char* word;
    };
    // A position inside the parentheses or on the closing one belongs to the function before them:
    // 15 is the last ")" and gives "fd". A name beginning with "#" yields just "#", numbers and
    // bare parentheses yield nothing, and a position past the end, such as 40, still finds "abs".
    const Case cases[] = {
        {"y(1001)+fd(1002)", 9, "fd"},
        {"y(1001)+fd(1002)", 2, "y"},
        {"y(1001)+fd(1002)", 15, "fd"},
        {"#q2", 0, "#"},
        {"1+#q2", 4, "#"},
        {"(1+2)", 0, ""},
        {"12", 1, ""},
        {"abs(x)", 40, "abs"},
        {"", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormulaWordAt(QString::fromUtf8(c.text), c.position), QString::fromUtf8(c.word))
            << c.text << " at " << c.position;
}
