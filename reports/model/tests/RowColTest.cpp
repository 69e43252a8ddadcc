/*
 * Checks inserting, deleting and resizing rows and columns of a report table. The table is a set
 * of parallel arrays, by cell, by grid point, by row or by column, so each change of shape has to
 * move them together; expectConsistent compares their lengths with the row and column counts.
 * Merged blocks are stored in each cell as a code with first and last index, which must be
 * renumbered when rows or columns shift. The later tests cover the selection and the sizes set
 * through it.
 */
#include "reports/model/CQobbDocState.h"
#include "reports/model/tests/GridTableFixture.h"

#include <gtest/gtest.h>

namespace {

// Every array of the table has the length its shape asks for.
void expectConsistent(const CQobb& t, const char* what)
{
    const int cells = t.nRowNum * t.nColNum, points = (t.nRowNum + 1) * (t.nColNum + 1);
    EXPECT_EQ(t.cellTexts.size(), cells) << what;
    EXPECT_EQ(t.bkColors.size(), cells) << what;
    EXPECT_EQ(t.aligns.size(), cells) << what;
    EXPECT_EQ(t.blockStarts.size(), cells) << what;
    EXPECT_EQ(t.blockEnds.size(), cells) << what;
    EXPECT_EQ(t.numFormats.size(), cells) << what;
    EXPECT_EQ(t.lineStyles.size(), points) << what;
    EXPECT_EQ(t.lineColors.size(), points) << what;
    // The size lists may be longer than the table, since setting sizes beyond its edge makes them
    // grow.
    EXPECT_GE(t.rowHeights.size(), t.nRowNum) << what;
    EXPECT_GE(t.colWidths.size(), t.nColNum) << what;
}

// The first half of each pair describes the block across columns, the second half the block across
// rows. Each cell of the block repeats the same bounds.
void spanColumns(CQobbDocState& s, int row, int first, int last, int code)
{
    CQobb& t = s.Table();
    for (int c = first; c <= last; ++c) {
        const int k = t.CellIndex(c, row);
        t.aligns[k].first = code;
        t.blockStarts[k].first = first;
        t.blockEnds[k].first = last;
    }
}

void spanRows(CQobbDocState& s, int col, int first, int last)
{
    CQobb& t = s.Table();
    for (int r = first; r <= last; ++r) {
        const int k = t.CellIndex(col, r);
        t.aligns[k].second = 4;
        t.blockStarts[k].second = first;
        t.blockEnds[k].second = last;
    }
}

} // namespace

TEST(RowColTest, RowsAndColumnsIntoAnEmptyTableTakeTheDefaults)
{
    CQobbDocState s;
    // With no rows yet, the columns add no cells; the 8 × 30 = 240 cells come with the rows.
    s.InsertColumns(0, 8);
    s.InsertRows(0, 30);
    const CQobb& t = s.Table();
    EXPECT_EQ(t.nColNum, 8);
    EXPECT_EQ(t.nRowNum, 30);
    expectConsistent(t, "empty table");
    EXPECT_EQ(t.rowHeights, QList<quint32>(30, 70));
    EXPECT_EQ(t.colWidths, QList<quint32>(8, 300));
    EXPECT_EQ(t.lineStyles, QList<QoBbPair>(31 * 9, QoBbPair{1, 1}));
    EXPECT_EQ(t.lineColors, QList<QoBbColorPair>(31 * 9, QoBbColorPair{0xC0C0C0, 0xC0C0C0}));
    // The window colour of the light palette a core application has.
    EXPECT_EQ(t.bkColors, QList<quint32>(240, 0xFFFFFF));
    EXPECT_EQ(t.numFormats, QList<QoBbPair>(240, QoBbPair{2, 2}));
    EXPECT_EQ(t.cellTexts, QStringList(240));
}

TEST(RowColTest, NewRowsCopyTheModelRowAndTextsMoveDown)
{
    CQobbDocState s;
    MakeGridTable(s, 3, 3);
    CQobb& t = s.Table();
    for (int c = 0; c < 3; ++c)
        t.bkColors[t.CellIndex(c, 0)] = 0x00FFFF;
    t.rowHeights[0] = 95;
    s.InsertRows(0, 2);
    expectConsistent(t, "before the first row");
    EXPECT_EQ(t.nRowNum, 5);
    // Rows 0 and 1 are new and row 2 is the old first row. Background and height are copied from
    // it, but texts start empty and number formats take the default {2, 2}, not the old row's {0,
    // 0}.
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(t.bkColors[t.CellIndex(1, r)], 0x00FFFFu) << r;
    EXPECT_EQ(t.bkColors[t.CellIndex(1, 3)], 0xFFFFFFu);
    EXPECT_EQ(t.rowHeights, (QList<quint32>{95, 95, 95, 70, 70}));
    EXPECT_EQ(s.CellText(0, 0), QString());
    EXPECT_EQ(s.CellText(1, 2), "0,1") << "the old first row is now row 3";
    EXPECT_EQ(t.numFormats[t.CellIndex(0, 1)], (QoBbPair{2, 2}));
    EXPECT_EQ(t.numFormats[t.CellIndex(0, 2)], (QoBbPair{0, 0}));
}

TEST(RowColTest, InsertedRowsAndColumnsGrowTheBlocksTheyMeet)
{
    struct Case {
        const char* name;
        int first, last;     // rows of a block in column 1 of a 3 × 6 table
        int start, count;    // rows inserted
        int newFirst, newLast;
    };
    // A new row joins the block when it goes inside it, at its first row or directly after it at
    // the table's end. Inserting one row at row 2 of block 2 … 4 thus gives 2 … 5, not 3 … 5; two
    // rows inserted at row 1 push block 3 … 4 down to 5 … 6.
    const Case cases[] = {
        {"append after a block ending on the last row", 3, 5, 6, 2, 3, 7},
        {"inside the block", 1, 3, 2, 3, 1, 6},
        {"at the block's first row", 2, 4, 2, 1, 2, 5},
        {"before the block", 3, 4, 1, 2, 5, 6},
        {"after the block", 0, 1, 3, 2, 0, 1},
    };
    for (const Case& k : cases) {
        CQobbDocState s;
        MakeGridTable(s, 3, 6);
        spanRows(s, 1, k.first, k.last);
        s.InsertRows(k.start, k.count);
        const CQobb& t = s.Table();
        expectConsistent(t, k.name);
        // The bounds are repeated in each cell, so new and old rows of the block are both checked,
        // and rows outside it must not have picked up code 4.
        for (int r = 0; r < t.nRowNum; ++r) {
            const QoBbPair a = t.aligns[t.CellIndex(1, r)];
            const bool inside = r >= k.newFirst && r <= k.newLast;
            EXPECT_EQ(a.second == 4, inside) << k.name << " row " << r;
            if (inside) {
                EXPECT_EQ(t.blockStarts[t.CellIndex(1, r)].second, k.newFirst) << k.name << " row " << r;
                EXPECT_EQ(t.blockEnds[t.CellIndex(1, r)].second, k.newLast) << k.name << " row " << r;
            }
        }
    }

    // Columns likewise: a block over columns 1 … 2 takes in a column inserted before column 2.
    CQobbDocState s;
    MakeGridTable(s, 4, 2);
    spanColumns(s, 1, 1, 2, 6);
    s.InsertColumns(2, 1);
    const CQobb& t = s.Table();
    expectConsistent(t, "columns");
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(t.aligns[t.CellIndex(c, 1)].first, 6) << c;
        EXPECT_EQ(t.blockEnds[t.CellIndex(c, 1)].first, 3) << c;
    }
    EXPECT_EQ(s.CellText(2, 0), QString());
    EXPECT_EQ(s.CellText(3, 0), "0,2");
    EXPECT_EQ(t.colWidths.size(), 5);
}

TEST(RowColTest, DeletingRowsAndColumnsKeepsTheRestAndShrinksBlocks)
{
    CQobbDocState s;
    MakeGridTable(s, 4, 4);
    CQobb& t = s.Table();
    t.rowHeights = {70, 100, 120, 80};
    t.lineStyles[t.PointIndex(0, 3)].second = 2; // bottom edge of row 2, top edge of row 3
    // Arguments are first column, first row, column count, row count; a count of 0 leaves that
    // direction alone.
    s.DeleteRowsAndColumns(0, 1, 0, 2);
    expectConsistent(t, "rows 2-3");
    EXPECT_EQ(t.rowHeights, (QList<quint32>{70, 80}));
    EXPECT_EQ(s.CellText(0, 1), "3,0");
    EXPECT_EQ(t.lineStyles[t.PointIndex(0, 1)].second, 2) << "the line over the following row stays";

    struct Case {
        const char* name;
        int first, last, deleted; // columns of a block in row 0 of a 4-column table
        int code, newFirst, newLast;
    };
    // A block cut down to one column is no longer a block: its code goes back to 2 and its bounds
    // to 0. With two or more columns left it keeps code 6 and gets new bounds.
    const Case cases[] = {
        {"first of two", 1, 2, 1, 2, 0, 0},
        {"second of two", 1, 2, 2, 2, 0, 0},
        {"last of three", 0, 2, 2, 6, 0, 1},
        {"before the block", 2, 3, 0, 6, 1, 2},
    };
    for (const Case& k : cases) {
        CQobbDocState c;
        MakeGridTable(c, 4, 2);
        spanColumns(c, 0, k.first, k.last, 6);
        c.DeleteRowsAndColumns(k.deleted, 0, 1, 0);
        const CQobb& u = c.Table();
        expectConsistent(u, k.name);
        // Finds a cell of the block after the deletion. If its first column 1 is deleted, column 2
        // slides into index 1; if column 0 goes, a block starting at 2 starts at 1.
        const int remaining = k.first == k.deleted ? k.first : (k.first > k.deleted ? k.first - 1 : k.first);
        const int k0 = u.CellIndex(remaining, 0);
        EXPECT_EQ(u.aligns[k0].first, k.code) << k.name;
        EXPECT_EQ(u.blockStarts[k0].first, k.newFirst) << k.name;
        EXPECT_EQ(u.blockEnds[k0].first, k.newLast) << k.name;
    }

    const CQobb before(t);
    // The table is down to 4 columns and 2 rows, so {0, 1, 0, 2}, which worked above on 4 rows,
    // now reaches too far. Such a range is refused as a whole and not cut to fit; zero counts and
    // a negative start change nothing either.
    for (const std::array<int, 4>& bad : {std::array{0, 0, 0, 0}, std::array{-1, 0, 1, 0}, std::array{3, 0, 2, 0},
                                          std::array{0, 1, 0, 2}, std::array{4, 2, 0, 0}}) {
        s.DeleteRowsAndColumns(bad[0], bad[1], bad[2], bad[3]);
        EXPECT_EQ(t.cellTexts, before.cellTexts) << bad[0] << bad[1] << bad[2] << bad[3];
        EXPECT_EQ(t.nColNum, 4);
    }
}

TEST(RowColTest, TheSelectionStaysOnRemainingCells)
{
    struct Case {
        const char* name;
        int cur, start, count, expected;
    };
    // A current column inside the range moves to the first column after it, which now has the
    // index of the range's start. Deleting 4 … 5 of six columns leaves no such column, so the last
    // one, 3, is taken.
    const Case cases[] = {
        {"inside the range", 3, 2, 3, 2},
        {"range at the end", 5, 4, 2, 3},
        {"after the range", 5, 1, 2, 3},
        {"before the range", 0, 1, 2, 0},
    };
    for (const Case& k : cases) {
        CQobbDocState s;
        MakeGridTable(s, 6, 2);
        QoBbEditState& e = s.Table().edit;
        e.curCol = e.anchorCol = k.cur;
        e.cornerCol = 5;
        e.selMode = 2;
        e.moreBlocks.append({0, 0, 5, 1});
        s.DeleteRowsAndColumns(k.start, 0, k.count, 0);
        EXPECT_EQ(e.curCol, k.expected) << k.name;
        EXPECT_EQ(e.cornerCol, s.Table().nColNum - 1) << k.name;
        // Extra blocks and the selection mode refer to the old columns and are reset.
        EXPECT_EQ(e.selMode, 0) << k.name;
        EXPECT_TRUE(e.moreBlocks.isEmpty()) << k.name;
    }
}

TEST(RowColTest, SizesOfABlockAndOfADraggedBorder)
{
    CQobbDocState s;
    MakeGridTable(s, 4, 9);
    CQobb& t = s.Table();
    t.rowHeights[3] = 90;
    QoBbEditState& e = t.edit;
    e.selMode = 2;
    e.anchorCol = 2;
    e.anchorRow = 5;
    e.cornerCol = 0;
    e.cornerRow = 2;
    QoBbRect block;
    int width = 0, height = 0;
    // Both flags start as the opposite of the expected result, so a call that left them untouched
    // would fail.
    bool widthsSame = false, heightsSame = true;
    s.GetSizeSelection(block, width, height, widthsSame, heightsSame);
    // The selection was made from bottom right to top left, and the block comes back in order. Row
    // 3 is 90 high, so the reported 70 does not hold for the whole block.
    EXPECT_EQ(block, (QoBbRect{0, 2, 2, 5}));
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 70);
    EXPECT_TRUE(widthsSame);
    EXPECT_FALSE(heightsSame);

    // Beyond the stored sizes the lists grow.
    s.SetBlockSizes({1, 12, 0, 10}, 250, 55, true, true);
    // The rectangle is given backwards and covers rows 10 … 12 of a 9-row table. The list grows to
    // 13 entries, and row 9, between the old end and the block, is filled with 0.
    EXPECT_EQ(t.rowHeights.size(), 13);
    EXPECT_EQ(t.rowHeights[11], 55u);
    EXPECT_EQ(t.rowHeights[9], 0u);
    EXPECT_EQ(t.colWidths, (QList<quint32>{250, 250, 300, 300}));

    // Whole rows 3 … 7 selected bottom-up; a border dragged to 60 pixels at 150 % and 0.4
    // pixels per 0.1 mm is 100.
    e.anchorCol = 3;
    e.anchorRow = 6;
    e.cornerCol = 0;
    e.cornerRow = 2;
    t.nScrFact = 150;
    s.pixelsPerUnitY = 0.4;
    // 60 / (1.5 × 0.4) = 100. The dragged border belongs to row 4, inside the selected whole rows,
    // so rows 2 … 6 take the new height together.
    EXPECT_TRUE(s.ApplyDraggedSize(60, -1, 4));
    for (int r = 2; r <= 6; ++r)
        EXPECT_EQ(t.rowHeights[r], 100u) << r;
    EXPECT_EQ(t.rowHeights[1], 70u);
    EXPECT_FALSE(s.ApplyDraggedSize(60, 1, -1)) << "the block holds no whole column";
    t.nScrFact = 0;
    EXPECT_FALSE(s.ApplyDraggedSize(60, -1, 4)) << "no scale without a zoom";
}
