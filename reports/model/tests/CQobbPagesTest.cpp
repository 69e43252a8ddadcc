#include "reports/model/CQobbPages.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QoBbRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

inline void PrintTo(const QoBbPageCount& p, std::ostream* os)
{
    *os << p.across << " x " << p.down;
}

namespace {

// A table on A4 upright with the default margins (1700 × 2520 inside them) and the default
// fixed counts (1 left, 2 top, 1 right, 1 bottom column or row), the given widths and heights.
CQobb pagedTable(const QList<quint32>& widths, const QList<quint32>& heights)
{
    CQobb t;
    t.nColNum = int(widths.size());
    t.nRowNum = int(heights.size());
    t.colWidths = widths;
    t.rowHeights = heights;
    return t;
}

QList<quint32> repeated(int count, quint32 size)
{
    return QList<quint32>(count, size);
}

} // namespace

TEST(CQobbPagesTest, NothingPrintsWithoutRoomOrBody)
{
    struct Case {
        const char* name;
        QList<quint32> widths, heights;
        QoBbRect fixed;
        int scale;
    };
    const Case cases[] = {
        // Two top fixed rows of 130 mm leave nothing of the 252 mm inside the margins.
        {"fixed rows fill the page", repeated(5, 300), {1300, 1300, 70, 70, 70}, {1, 2, 1, 1}, 100},
        {"fixed columns fill the page", {900, 300, 900}, repeated(10, 70), {1, 2, 1, 1}, 100},
        {"all rows fixed", repeated(5, 300), repeated(3, 70), {1, 2, 1, 1}, 100},
        {"all columns fixed", repeated(2, 300), repeated(10, 70), {1, 2, 1, 1}, 100},
        // The default fixed counts on a 1 × 1 report.
        {"one cell", {300}, {70}, {1, 2, 1, 1}, 100},
        {"scale 0", repeated(5, 300), repeated(10, 70), {1, 2, 1, 1}, 0},
        {"enlarged until the fixed rows fill it", repeated(5, 300), repeated(10, 70), {1, 2, 1, 1}, 1300},
    };
    for (const Case& k : cases) {
        CQobb t = pagedTable(k.widths, k.heights);
        t.rectStatic = k.fixed;
        t.nLpFact = k.scale;
        const CQobbPages pages(t, false, false);
        EXPECT_EQ(pages.CountPages(k.scale), QoBbPageCount{}) << k.name;
        EXPECT_EQ(pages.GetPageRange(0, 0), QoBbRect{}) << k.name;
    }
}

TEST(CQobbPagesTest, TheAreaShrinksWithTheScaleAndLosesTheFixedCells)
{
    CQobb t = pagedTable(repeated(6, 300), repeated(20, 70));
    t.rectStatic = {0, 0, 0, 0};
    const CQobbPages pages(t, false, false);
    QoBbSize area;
    ASSERT_TRUE(pages.GetPrintableArea(100, area));
    EXPECT_EQ(area, (QoBbSize{1700, 2520}));
    ASSERT_TRUE(pages.GetPrintableArea(200, area));
    EXPECT_EQ(area, (QoBbSize{850, 1260})) << "scale 200 halves the room in table units";
    ASSERT_TRUE(pages.GetPrintableArea(50, area));
    EXPECT_EQ(area, (QoBbSize{3400, 5040}));

    t.rectStatic = {1, 2, 1, 1};
    ASSERT_TRUE(pages.GetPrintableArea(100, area));
    EXPECT_EQ(area, (QoBbSize{1700 - 600, 2520 - 210}));
    QoBbRect body;
    ASSERT_TRUE(pages.GetBodyRange(body));
    EXPECT_EQ(body, (QoBbRect{1, 2, 5, 19}));
    EXPECT_EQ(pages.SumSizes(1, 2, 5, 19), (QoBbSize{1200, 17 * 70}));
}

TEST(CQobbPagesTest, HalfTheScaleFitsTwiceTheTable)
{
    // Sixty body rows of 70: 2310 / 70 rows fit at 100, twice as many at 50.
    CQobb t = pagedTable(repeated(3, 300), repeated(63, 70));
    const CQobbPages pages(t, false, false);
    EXPECT_EQ(pages.CountPages(100), (QoBbPageCount{1, 2}));
    EXPECT_EQ(pages.CountPages(50), (QoBbPageCount{1, 1}));
    t.nLpFact = 100;
    EXPECT_EQ(pages.GetPageRange(0, 0), (QoBbRect{1, 2, 2, 34})) << "32 body rows on the first page";
    t.nLpFact = 50;
    EXPECT_EQ(pages.GetPageRange(0, 0), (QoBbRect{1, 2, 2, 62}));
}

TEST(CQobbPagesTest, PageBreaksEndThePageAfterTheRowOrColumnThatFollowsThem)
{
    CQobb t = pagedTable(repeated(6, 200), repeated(20, 70));
    t.rowBreaks = {4};
    t.colBreaks = {2};
    const CQobbPages pages(t, false, false);
    EXPECT_EQ(pages.CountPages(100), (QoBbPageCount{2, 2}));
    // Body columns 1 to 4 and rows 2 to 18.
    EXPECT_EQ(pages.GetPageRange(0, 0), (QoBbRect{1, 2, 4, 6})) << "the break at row 4 ends page 1 after row 5";
    EXPECT_EQ(pages.GetPageRange(1, 1), (QoBbRect{4, 6, 5, 19}));
    // A page beyond the last: the last page's start and the body's end.
    EXPECT_EQ(pages.GetPageRange(5, 7), (QoBbRect{4, 6, 5, 19}));
}

TEST(CQobbPagesTest, OneByOneModesCarryTheFixedCellsAndIgnoreTheBreaks)
{
    // 40 body rows of 70 with 210 of fixed rows: 2310 of room. Row by row each row counts
    // 280, so 8 rows fill a page; otherwise 32 do.
    CQobb t = pagedTable(repeated(5, 300), repeated(43, 70));
    t.rowBreaks = {4};
    EXPECT_EQ(CQobbPages(t, false, false).CountPages(100), (QoBbPageCount{1, 3}));
    const CQobbPages rowByRow(t, true, false);
    EXPECT_EQ(rowByRow.CountPages(100), (QoBbPageCount{1, 5}));
    t.nLpFact = 100;
    EXPECT_EQ(rowByRow.GetPageRange(0, 1), (QoBbRect{1, 10, 4, 18}));

    // Column by column: a column break is ignored, each column carries the 600 of fixed
    // columns: (300 + 600) twice no longer fits 1100.
    t.colBreaks = {1};
    EXPECT_EQ(CQobbPages(t, false, false).CountPages(100).across, 2);
    EXPECT_EQ(CQobbPages(t, false, true).CountPages(100).across, 3);
    EXPECT_EQ(CQobbPages(t, false, true).GetPageRange(1, 0).left, 2);
}

TEST(CQobbPagesTest, AWideColumnTakesAPageOfItsOwnAndNoPageFollowsTheLast)
{
    struct Case {
        const char* name;
        QList<quint32> widths;
        QList<quint32> rowBreaks;
        int heights;
        QoBbPageCount pages;
        QList<QoBbRect> ranges;
    };
    const Case cases[] = {
        // 1100 of room across: the 1500 column stands alone.
        {"wide in the middle", {300, 300, 1500, 300, 300}, {}, 10, {3, 1},
         {{1, 2, 2, 9}, {2, 2, 3, 9}, {3, 2, 4, 9}}},
        // Filling or overflowing the last page does not add an empty one after it.
        {"wide at the end", {300, 300, 1500, 300}, {}, 10, {2, 1}, {{1, 2, 2, 9}, {2, 2, 3, 9}}},
        // The break before the last body row would end the page after it.
        {"break before the last row", {300, 300, 300}, {7}, 10, {1, 1}, {{1, 2, 2, 9}}},
    };
    for (const Case& k : cases) {
        CQobb t = pagedTable(k.widths, repeated(k.heights, 70));
        t.rowBreaks = k.rowBreaks;
        const CQobbPages pages(t, false, false);
        EXPECT_EQ(pages.CountPages(100), k.pages) << k.name;
        for (int i = 0; i < k.ranges.size(); ++i)
            EXPECT_EQ(pages.GetPageRange(i, 0), k.ranges.at(i)) << k.name << " page " << i;
    }
}
