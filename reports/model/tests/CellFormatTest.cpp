/*
 * Tests the formatting functions of CQobbDocState directly on tables from the grid fixture:
 * alignment and spanning blocks, lines and background, fonts, number formats, the sum of a
 * selection and the clamping of a block. The functions take their target from the table's edit
 * state, so a test sets the selection first, then applies a change and reads it back through the
 * matching getter or from the table's lists. Getters report a value together with a flag saying
 * whether it holds for the whole selection. Number formats and fonts are also taken through the
 * undo list.
 */
#include "reports/model/CQobbDocState.h"
#include "reports/model/RichCellText.h"
#include "reports/model/tests/GridTableFixture.h"

#include <gtest/gtest.h>

namespace {

// The edit state is replaced as a whole, so further blocks and the selection mode of an earlier
// step are gone. Cursor, anchor and corner then coincide, which makes the current block a single
// cell.
void selectCell(CQobbDocState& s, int col, int row)
{
    QoBbEditState& e = s.Table().edit;
    e = QoBbEditState{};
    e.curCol = e.anchorCol = e.cornerCol = col;
    e.curRow = e.anchorRow = e.cornerRow = row;
}

// The horizontal code comes first, the vertical code second.
QoBbPair alignOf(const CQobbDocState& s, int col, int row)
{
    return s.Table().aligns.at(s.Table().CellIndex(col, row));
}

// First is the first column of a horizontal span, second the first row of a vertical one. A
// direction that does not span stays 0, so a block over columns 1 to 3 in row 1 has the start
// (1,0), not (1,1).
QoBbPair startOf(const CQobbDocState& s, int col, int row)
{
    return s.Table().blockStarts.at(s.Table().CellIndex(col, row));
}

// Built like the start. For a span that begins at column or row 0 the start looks like that of a
// free cell, and only the end shows the block.
QoBbPair endOf(const CQobbDocState& s, int col, int row)
{
    return s.Table().blockEnds.at(s.Table().CellIndex(col, row));
}

QString fmtCode(char letter)
{
    return QString(kRichEsc) + QChar(letter);
}

} // namespace

// ----------------------------------------------------------------------------- alignment

TEST(CellFormatTest, SpanningCentreMakesABlockThatLeftOnOneCellClearsWhole)
{
    CQobbDocState s;
    MakeGridTable(s, 5, 3, QoBbPair{2, 2});
    SelectGridBlock(s, 1, 1, 3, 1);
    // The two flags say which of the codes is applied. Here it is the horizontal code 6, which
    // joins columns 1 to 3, and every cell of the block stores the same start and end.
    ASSERT_TRUE(s.ApplyAlignment(6, 0, true, false));
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(alignOf(s, c, 1), (QoBbPair{6, 0})) << c;
        EXPECT_EQ(startOf(s, c, 1), (QoBbPair{1, 0})) << c;
        EXPECT_EQ(endOf(s, c, 1), (QoBbPair{3, 0})) << c;
    }
    EXPECT_EQ(alignOf(s, 0, 1), (QoBbPair{}));
    EXPECT_EQ(alignOf(s, 4, 1), (QoBbPair{}));

    // The current cell alone is never made spanning, and its block goes with the old code.
    selectCell(s, 2, 1);
    QoBbPair codes;
    // uniformH and uniformV begin with the opposite of what is expected, so a call that wrote
    // neither would fail the checks.
    bool uniformH = true, uniformV = false, several = true;
    s.GetAlignmentState(codes, uniformH, uniformV, several);
    EXPECT_EQ(codes, (QoBbPair{6, 0}));
    EXPECT_FALSE(uniformH) << "a spanning code of one cell is shown as varying";
    EXPECT_TRUE(uniformV);
    // Only column 2 is selected, yet the loop below expects columns 1 to 3 cleared: a block left
    // with stale starts or ends in its other cells would be broken.
    ASSERT_TRUE(s.ApplyAlignment(0, 0, true, false));
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(alignOf(s, c, 1).first, 0) << c;
        EXPECT_EQ(startOf(s, c, 1), (QoBbPair{})) << c;
        EXPECT_EQ(endOf(s, c, 1), (QoBbPair{})) << c;
    }
    EXPECT_FALSE(s.ApplyAlignment(0, 0, true, false)) << "the same codes change nothing";
}

TEST(CellFormatTest, SpanningOverSeveralBlocksIsRefusedPlainCodesApply)
{
    CQobbDocState s;
    MakeGridTable(s, 6, 4, QoBbPair{2, 2});
    SelectGridBlock(s, 0, 0, 1, 1);
    s.Table().edit.moreBlocks.append({3, 2, 4, 3});
    const CQobb before(s.Table());
    QoBbPair codes;
    bool uniformH = false, uniformV = false, several = false;
    s.GetAlignmentState(codes, uniformH, uniformV, several);
    EXPECT_TRUE(several);
    EXPECT_TRUE(uniformH && uniformV);

    // Horizontal 5 and vertical 4 are spanning codes, and one span cannot cover two separate
    // blocks. The refusal must come before anything is written, which the two list comparisons
    // check.
    EXPECT_FALSE(s.ApplyAlignment(5, 0, true, false));
    EXPECT_FALSE(s.ApplyAlignment(0, 4, false, true));
    EXPECT_EQ(s.Table().aligns, before.aligns);
    EXPECT_EQ(s.Table().blockStarts, before.blockStarts);

    EXPECT_TRUE(s.ApplyAlignment(2, 1, true, true));
    for (const QoBbRect& b : {QoBbRect{0, 0, 1, 1}, QoBbRect{3, 2, 4, 3}})
        for (int r = b.top; r <= b.bottom; ++r)
            for (int c = b.left; c <= b.right; ++c)
                EXPECT_EQ(alignOf(s, c, r), (QoBbPair{2, 1})) << c << "," << r;
    // Column 2 lies between the two blocks, so it would change if the blocks were treated as one
    // enclosing rectangle.
    EXPECT_EQ(alignOf(s, 2, 0), (QoBbPair{}));
    EXPECT_FALSE(s.ApplyAlignment(2, 1, true, true)) << "centred cells centred again change nothing";
}

TEST(CellFormatTest, ARowSpanLosesOnlyItsRowSpanningWhenTheHorizontalCodeChanges)
{
    CQobbDocState s;
    MakeGridTable(s, 3, 4, QoBbPair{2, 2});
    SelectGridBlock(s, 1, 0, 1, 2);
    // Vertical code 4 joins rows 0 to 2 of column 1, while horizontal code 1 spans nothing. The
    // column parts of start and end therefore stay 0.
    ASSERT_TRUE(s.ApplyAlignment(1, 4, true, true));
    EXPECT_EQ(startOf(s, 1, 1), (QoBbPair{0, 0}));
    EXPECT_EQ(endOf(s, 1, 2), (QoBbPair{0, 2}));
    // Only the horizontal code is applied: the rows stay one block.
    SelectGridBlock(s, 1, 0, 1, 2);
    // The 0 passed as vertical code is ignored because its flag is false: the cells end with
    // (2,4), not (2,0).
    ASSERT_TRUE(s.ApplyAlignment(2, 0, true, false));
    for (int r = 0; r <= 2; ++r) {
        EXPECT_EQ(alignOf(s, 1, r), (QoBbPair{2, 4})) << r;
        EXPECT_EQ(endOf(s, 1, r).second, 2) << r;
    }
}

// ----------------------------------------------------------------------------- lines

TEST(CellFormatTest, LineStateReadsEdgesInnerLinesAndBackground)
{
    CQobbDocState s;
    MakeGridTable(s, 5, 5, QoBbPair{2, 2});
    // The line lists are indexed by grid point, and there is one point more than cells in each
    // direction. First is the line running down from the point, second the line running right, so
    // the bottom edge of row 3 is found in second at the points of row 4.
    CQobb& t = s.Table();
    SelectGridBlock(s, 1, 1, 3, 3);
    // A thick left edge on the first two rows only, a red bottom edge, one shaded cell.
    t.lineStyles[t.PointIndex(1, 1)].first = 2;
    t.lineStyles[t.PointIndex(1, 2)].first = 2;
    for (int c = 1; c <= 3; ++c)
        t.lineColors[t.PointIndex(c, 4)].second = 0x0000FF;
    t.bkColors[t.CellIndex(2, 2)] = 0xEEEEEE;

    // Items 0 to 3 are the top, bottom, left and right edge, and item 4 stands for the inner
    // lines. Style and colour have separate flags.
    QoBbLineState st;
    ASSERT_TRUE(s.GetLineState(st));
    // The left edge is 2, 2 and 1 from top to bottom. A value is reported even though it is not
    // common, so callers must look at the flag before using it.
    EXPECT_EQ(st.styles[2], 2);
    EXPECT_FALSE(st.stylesSet[2]) << "left edge varies";
    EXPECT_TRUE(st.coloursSet[2]);
    EXPECT_EQ(st.colours[1], 0x0000FFu);
    EXPECT_TRUE(st.coloursSet[1] && st.stylesSet[1]);
    EXPECT_EQ(st.styles[4], 1);
    EXPECT_TRUE(st.stylesSet[4] && st.coloursSet[4]);
    // White comes from the other cells. The one shaded cell in the middle is enough to clear the
    // flag.
    EXPECT_EQ(st.background, 0xFFFFFFu);
    EXPECT_FALSE(st.backgroundSet);

    // A block of two rows and two columns has no inner line to read.
    SelectGridBlock(s, 0, 0, 1, 1);
    ASSERT_TRUE(s.GetLineState(st));
    // Style 1 and the grey equal the fixture's real lines, so only the cleared flags tell that
    // nothing was read.
    EXPECT_EQ(st.styles[4], 1);
    EXPECT_EQ(st.colours[4], 0xC0C0C0u);
    EXPECT_FALSE(st.stylesSet[4] || st.coloursSet[4]);

    // Two blocks have no single line state.
    s.Table().edit.moreBlocks.append({3, 3, 4, 4});
    EXPECT_FALSE(s.GetLineState(st));
}

TEST(CellFormatTest, AppliedLinesTouchOnlyTheItemsSet)
{
    struct Case {
        const char* name;
        QoBbLineState apply;
        int top, bottom, left, right, inner;
    };
    // Edges only (a thick frame), every line to none (no frame, no grid), all but the top edge.
    QoBbLineState frame;
    // The loop stops before item 4, whose flag stays clear, so the inner lines must keep their
    // style 1.
    for (int i = 0; i < 4; ++i) {
        frame.styles[i] = 2;
        frame.stylesSet[i] = true;
    }
    // The styles are left at their default of 0 and all five flags are set: an item with style 0
    // is a request for no line, while a clear flag means the line is left alone.
    QoBbLineState none;
    none.stylesSet.fill(true);
    QoBbLineState keepTop = none;
    keepTop.stylesSet[0] = false;
    // The top edge also gets style 3, but its flag is off, so the value must be ignored and the
    // edge read back as 1.
    for (int i = 0; i < 5; ++i)
        keepTop.styles[i] = 3;
    const Case cases[] = {
        {"thick frame keeps inner lines", frame, 2, 2, 2, 2, 1},
        {"no lines", none, 0, 0, 0, 0, 0},
        {"top edge kept", keepTop, 1, 3, 3, 3, 3},
    };
    for (const Case& k : cases) {
        CQobbDocState s;
        MakeGridTable(s, 5, 5, QoBbPair{2, 2});
        CQobb& t = s.Table();
        t.bkColors[t.CellIndex(2, 2)] = 0xDDDDDD;
        SelectGridBlock(s, 1, 1, 3, 3);
        s.ApplyLineState(k.apply);
        QoBbLineState st;
        ASSERT_TRUE(s.GetLineState(st)) << k.name;
        EXPECT_EQ(st.styles[0], k.top) << k.name;
        EXPECT_EQ(st.styles[1], k.bottom) << k.name;
        EXPECT_EQ(st.styles[2], k.left) << k.name;
        EXPECT_EQ(st.styles[3], k.right) << k.name;
        EXPECT_EQ(st.styles[4], k.inner) << k.name;
        // After the change the lines of an item are alike, including those that were not applied,
        // so no item may read as varying.
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(st.stylesSet[i]) << k.name << " item " << i;
        EXPECT_EQ(t.bkColors[t.CellIndex(2, 2)], 0xDDDDDDu) << k.name << ": background kept";
        // Lines outside the block stay.
        EXPECT_EQ(t.lineStyles[t.PointIndex(0, 0)], (QoBbPair{1, 1})) << k.name;
        // Point (4,4) is the lower right corner of the block, but its two lines run right and
        // down, away from it. A loop that went one point too far would show up here.
        EXPECT_EQ(t.lineStyles[t.PointIndex(4, 4)], (QoBbPair{1, 1})) << k.name;
        // A 5 by 5 table has 6 × 6 = 36 points. No colour flag was set in the cases, so the
        // colours must be untouched everywhere.
        EXPECT_EQ(t.lineColors, QList<QoBbColorPair>(36, QoBbColorPair{0xC0C0C0, 0xC0C0C0})) << k.name;
    }
}

// ----------------------------------------------------------------------------- fonts

TEST(CellFormatTest, FormatOfATextSelectionAndOfABlock)
{
    CQobbDocState s;
    MakeGridTable(s, 3, 2, QoBbPair{2, 2});
    s.SetCellText(0, 0, QStringLiteral("abc") + fmtCode('A') + "de");
    QoBbEditState& e = s.Table().edit;
    // Mode 1 is a text selection inside the current cell. Its ends are positions between visible
    // characters, so 0 to 2 covers "ab" and codes are not counted.
    e.selMode = 1;
    e.selStart = 0;
    e.selEnd = 2;
    QoLogFont font;
    int colour = 0;
    QString varying;
    s.GetSelectionFormat(font, colour, varying);
    EXPECT_EQ(font, DefaultCellFont());
    EXPECT_EQ(varying, QString());
    // The range now takes in "d", the first character after the italic code.
    e.selEnd = 4;
    s.GetSelectionFormat(font, colour, varying);
    EXPECT_EQ(varying, fmtCode('B')) << "one selected character is italic";

    // Bold over the range (selected backwards) changes only that range of the edited part, as
    // one undo step.
    e.selStart = 4;
    e.selEnd = 0;
    QoLogFont boldFont = font;
    boldFont.weight = 700;
    // The result is false for a text range and true for a block further down, although both change
    // texts.
    EXPECT_FALSE(s.ApplyFormatToSelection(boldFont, colour, fmtCode('G')));
    EXPECT_EQ(GetVisibleText(s.CellText(0, 0)), "abcde");
    QoLogFont at;
    int atColour = 0;
    ParseRichCellText(s.CellText(0, 0), 1, at, atColour);
    EXPECT_EQ(at.weight, 700);
    // Character 5 is "e", just past the range 0 to 4, so it must have kept the normal weight.
    ParseRichCellText(s.CellText(0, 0), 5, at, atColour);
    EXPECT_EQ(at.weight, 400);
    ASSERT_EQ(s.undoSteps.size(), 1);
    s.UndoRedo(true);
    EXPECT_EQ(s.CellText(0, 0), QStringLiteral("abc") + fmtCode('A') + "de");

    // Over a block in sub-table mode the master texts change, a value under an empty master
    // text stays.
    s.editMode = 3;
    s.hasSubTable = true;
    // Three separators make four parts: parts 0 to 2 are empty and part 3 holds "12".
    s.SetCellText(1, 1, QString(kBbPartSeparator) + kBbPartSeparator + kBbPartSeparator + "12");
    SelectGridBlock(s, 0, 0, 1, 1);
    EXPECT_TRUE(s.ApplyFormatToSelection(boldFont, colour, fmtCode('G')));
    // The change goes to part 0 although mode 3 edits part 3, and the mode must be the same
    // afterwards.
    EXPECT_EQ(s.editMode, 3);
    for (int r = 0; r <= 1; ++r) {
        for (int c = 0; c <= 1; ++c) {
            // Cell (1,1) has no character in part 0, so its 700 can only come from a code kept in
            // the empty part.
            ParseRichCellText(s.GetCellPartText(c, r, 0), 1, at, atColour);
            EXPECT_EQ(at.weight, 700) << c << "," << r;
        }
    }
    EXPECT_EQ(GetCellPartVisible(s.CellText(1, 1), 3), "12");
    EXPECT_EQ(s.CellText(2, 0), "0,2") << "outside the block";
    s.UndoRedo(true);
    // The fixture writes the row before the column, so column 0 of row 1 holds "1,0".
    EXPECT_EQ(s.CellText(0, 1), "1,0");
}

// ----------------------------------------------------------------------------- number formats

TEST(CellFormatTest, NumberFormatChangesUndoAndRedoAsLines)
{
    CQobbDocState s;
    MakeGridTable(s, 4, 2, QoBbPair{2, 2});
    CQobb& t = s.Table();
    t.numFormats[t.CellIndex(0, 1)] = {0, 0};
    t.numFormats[t.CellIndex(2, 1)] = {-1, 0};
    SelectGridBlock(s, 0, 1, 2, 1);
    QoBbPair common;
    int same = 1;
    s.GetCommonNumberFormat(common, same);
    // The formats are (0,0), (2,2) and (-1,0). The first cell's format is reported even though
    // same is 0.
    EXPECT_EQ(common, (QoBbPair{0, 0}));
    EXPECT_EQ(same, 0);

    // With false nothing is written: the next call still finds the old formats and records them.
    EXPECT_EQ(s.SetNumberFormat(2, 2, false), QString());
    const QString undo = s.SetNumberFormat(2, 2, true);
    // A line holds column, row and the two old format numbers. Column 1 already had 2,2 and gets
    // no line.
    EXPECT_EQ(undo, "0 1 0 0\n2 1 -1 0\n");
    s.GetCommonNumberFormat(common, same);
    EXPECT_EQ(same, 1);

    // Applying such a text writes its formats and returns the text that reverses it, so one
    // function serves both undo and redo.
    const QString redo = s.ApplyNumberFormatChanges(undo);
    EXPECT_EQ(redo, "0 1 2 2\n2 1 2 2\n");
    EXPECT_EQ(t.numFormats[t.CellIndex(0, 1)], (QoBbPair{0, 0}));
    EXPECT_EQ(t.numFormats[t.CellIndex(2, 1)], (QoBbPair{-1, 0}));
    EXPECT_EQ(s.ApplyNumberFormatChanges(redo), undo);

    // Through the undo list as a step of kind 6.
    s.RecordUndoStep(true, true, true, 0, 0, 0, 6, s.SetNumberFormat(3, 4, true));
    // The formats were already (3,4) when the step was recorded, because the change is made while
    // the arguments are evaluated. The step carries the text with the former (2,2).
    s.UndoRedo(true);
    EXPECT_EQ(t.numFormats[t.CellIndex(1, 1)], (QoBbPair{2, 2}));
    s.UndoRedo(false);
    EXPECT_EQ(t.numFormats[t.CellIndex(1, 1)], (QoBbPair{3, 4}));

    // Cell 1 1 exists and holds (3,4), so "1 1 0 0" would change it if it were accepted. A line
    // without its final newline, a text starting with an empty line and cells outside the 4 by 2
    // table must all leave the formats alone.
    const QList<QoBbPair> now = t.numFormats;
    for (const QString& text : {QString(), QStringLiteral("1 1 0 0"), QStringLiteral("\n1 1 0 0\n"),
                                QStringLiteral("9 9 0 0\n-1 0 0 0\n")}) {
        EXPECT_EQ(s.ApplyNumberFormatChanges(text), QString()) << text.toStdString();
        EXPECT_EQ(t.numFormats, now) << text.toStdString();
    }
}

// ----------------------------------------------------------------------------- sum, block

TEST(CellFormatTest, SelectionSumSkipsTextsAndTinyValues)
{
    struct Case {
        QStringList cells;
        QString sum;
    };
    // A negative number brings its own sign, so no plus is put before it: 5 and -2 give "5-2".
    // "1,234.50" loses its comma and its last zero, and "abc" and empty cells leave no stray sign.
    const Case cases[] = {
        {{"5", "0.00000001", "-2"}, "5-2"},
        {{"1,234.50", "20", "abc", "-3"}, "1234.5+20-3"},
        {{"-1", "2", "", ""}, "-1+2"},
        {{""}, ""},
    };
    for (const Case& k : cases) {
        CQobbDocState s;
        MakeGridTable(s, int(k.cells.size()), 1, QoBbPair{2, 2});
        for (int c = 0; c < k.cells.size(); ++c)
            s.SetCellText(c, 0, fmtCode('G') + k.cells.at(c));
        // The cells carry a bold code before the number, so the codes must be stripped before the
        // value is read.
        SelectGridBlock(s, 0, 0, int(k.cells.size()) - 1, 0);
        EXPECT_EQ(s.BuildSelectionSum(), k.sum) << k.cells.join('|').toStdString();
        // Without a block selection there is nothing to sum, even though anchor and corner still
        // hold the old block.
        s.Table().edit.selMode = 0;
        EXPECT_EQ(s.BuildSelectionSum(), QString());
    }
}

TEST(CellFormatTest, ABlockPastTheTableIsPulledBack)
{
    CQobbDocState s;
    MakeGridTable(s, 3, 3, QoBbPair{2, 2});
    QoBbEditState& e = s.Table().edit;
    // Both ends are out of range: columns -1 to 3 become 0 to 2, and rows 1 to 5 become 1 to 2.
    e.anchorCol = -1;
    e.anchorRow = 1;
    e.cornerCol = 3;
    e.cornerRow = 5;
    s.ClampBlock();
    EXPECT_EQ(s.CurrentBlock(), (QoBbRect{0, 1, 2, 2}));
}
