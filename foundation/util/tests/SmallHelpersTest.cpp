/*
 * Checks small helpers for pasted tab-separated text, for text with embedded ESC codes and for the
 * sign of amounts. Tables of cases run through the measuring and skipping functions, which hand
 * results back through reference arguments; the other checks are direct calls.
 */
#include "foundation/util/DebitCredit.h"
#include "foundation/util/TabText.h"
#include "foundation/util/VisibleText.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(TabText, PastedBlocksAreMeasuredByLinesAndFields)
{
    // CR, LF, CRLF and LFCR each count as one line end. Rows and columns are at least 1, even for
    // empty text.
    const struct {
        QString text;
        int rows;
        int columns;
    } cases[] = {
        {u"a\tb\nc\td\n"_s, 2, 2},
        {u"a\tb\tc\r\n1\t2\t3\r\n"_s, 2, 3},
        {u"x\ry\r"_s, 2, 1},
        {u"x\n\ry\n\r"_s, 2, 1},
        {u"单个"_s, 1, 1},
        {QString(), 1, 1},
        {u"a\nb"_s, 1, 1}, // a last line without a line end is not counted
    };
    for (const auto& c : cases) {
        // Neither value is a possible result, so an output left unset shows up.
        int rows = -1;
        int columns = -1;
        MeasureTabText(c.text, rows, columns);
        EXPECT_EQ(rows, c.rows) << c.text.toStdString();
        EXPECT_EQ(columns, c.columns) << c.text.toStdString();
    }
}

TEST(TabText, CellsAreFoundByRowAndColumn)
{
    const QString text = u"科目\t金额\r\n1001\t12.50\r\n"_s;
    EXPECT_EQ(GetTabTextCell(text, 0, 0), u"科目"_s);
    EXPECT_EQ(GetTabTextCell(text, 1, 1), u"12.50"_s);
    // A row or column outside the text gives an empty string, also when negative.
    EXPECT_EQ(GetTabTextCell(text, 1, 2), QString());
    EXPECT_EQ(GetTabTextCell(text, 5, 0), QString());
    EXPECT_EQ(GetTabTextCell(text, -1, 0), QString());
}

TEST(VisibleText, FormatCodesAreSkippedAndCounted)
{
    const QString esc(QChar(27));
    const QString fs(QChar(28));
    // The consumed length counts code units of the input, codes included: ESC B plus ABC is 2 + 3
    // = 5, while 3 characters are visible.
    const struct {
        QString text;
        int count;
        QString visible;
        int taken;
        int consumed;
    } cases[] = {
        {esc + u"BABCD"_s, 3, u"ABC"_s, 3, 5},
        {esc + u"O黑体"_s + fs + u"xy"_s, 10, u"xy"_s, 2, 7},
        {u"AB"_s + esc + u"CD"_s, 2, u"AB"_s, 2, 2},           // codes after the last character stay
        {esc + u"A"_s + esc + u"P12"_s + fs + u"x"_s, 0, QString(), 0, 7}, // count 0 takes the leading codes
        {esc + u"Zab"_s, 5, u"Zab"_s, 3, 4},                   // an unknown code is the ESC alone
        {esc + u"Oab"_s, 5, u"Oab"_s, 3, 4},                   // O without FS likewise
        {u"a"_s + esc + u"Gb"_s + esc, 5, u"ab"_s, 2, 5},      // a final ESC ends the text
    };
    for (const auto& c : cases) {
        // Both arguments are input and output: the text is replaced by its visible part, the count
        // by the number taken.
        QString text = c.text;
        int count = c.count;
        EXPECT_EQ(TakeVisibleText(text, count), c.consumed) << c.text.toStdString();
        EXPECT_EQ(text, c.visible) << c.text.toStdString();
        EXPECT_EQ(count, c.taken) << c.text.toStdString();
    }
}

TEST(DebitCredit, SignHasATolerance)
{
    // The tolerance lies between 1e-8 and 2e-7, so rounding residue in a balance counts as zero.
    EXPECT_EQ(Sign(1e-8), 0);
    EXPECT_EQ(Sign(-2e-7), -1);
    EXPECT_EQ(Sign(0.01), 1);
    EXPECT_EQ(DebitCreditText(1), u"借"_s);
    EXPECT_EQ(DebitCreditText(-1), u"贷"_s);
    EXPECT_EQ(DebitCreditText(0), u"平"_s);
}
