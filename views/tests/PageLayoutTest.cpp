#include "views/PageLayout.h"

#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

namespace {

// A printed page of 1000 × 1000 pixels at one pixel a tenth of a millimetre, margins 100 left,
// top and right and 50 at the bottom; the fonts doubled on paper make the title 40 pixels high,
// header and footer 20 and the body 24, with 6 pixels under every row.
CQoPageLayout printedPage()
{
    CQoPageLayout layout;
    layout.printerScaleX = 1.0;
    layout.printerScaleY = 1.0;
    layout.printerFontScale = 2.0;
    CQoPageSet& set = layout.pageSet;
    set.fonts[CQoPageSet::FontTitle].height = -20;
    set.fonts[CQoPageSet::FontHead].height = -10;
    set.fonts[CQoPageSet::FontBody].height = -12;
    set.fonts[CQoPageSet::FontTail].height = -10;
    set.SetValue(CQoPageSet::ColPrtPageRow, 6);
    set.SetValue(CQoPageSet::ColPageWidth, 1000);
    set.SetValue(CQoPageSet::ColPageLength, 1000);
    set.SetValue(CQoPageSet::ColPageLeft, 100);
    set.SetValue(CQoPageSet::ColPageTop, 100);
    set.SetValue(CQoPageSet::ColPageRight, 100);
    set.SetValue(CQoPageSet::ColPageBottom, 50);
    return layout;
}

// Rows of 46 (title), 26 (header and footer) and 30 (body) pixels: two header rows, one column-
// head row, one column-foot row and one footer row leave 666 of the 1000 pixels to the body,
// 22 rows. The footer's last row must end above the bottom margin, and every page's first body
// row lies where the first page's does.
TEST(PageLayout, PrintedAreasStackInOrderAndEndAboveTheBottomMargin)
{
    CQoPageLayout layout = printedPage();
    layout.SetAreaCounts(30, 1, 1, 2, 1);
    EXPECT_EQ(layout.BodyTop(true), 334);
    const int rows = layout.RowsThatFit(true, layout.PrintedPageSize().height());
    ASSERT_EQ(rows, 22);
    EXPECT_EQ(layout.RowPages(rows), 2);

    const auto top = [&](const char* area, int row = 0, int firstRow = 0) {
        return layout.RowPosition(false, row, true, firstRow, rows, QString::fromLatin1(area));
    };
    const QList<int> tops{top("TOPIC"), top("HEAD"), top("FORMHEAD"), top("TEXT"), top("FORMFOOT"), top("FOOT")};
    EXPECT_EQ(tops, (QList<int>{100, 146, 198, 228, 888, 918}));
    EXPECT_LE(top("FOOT", 1), 1000 - 50);
    EXPECT_EQ(top("TEXT", rows, rows), top("TEXT"));
    // Text sits half the spacing below a row's top.
    EXPECT_EQ(layout.RowPosition(true, 0, true, 0, rows, QStringLiteral("TEXT")), 231);
    EXPECT_EQ(top("BODY"), -1);
    // A spacing that leaves the body row no height fits no row at all.
    layout.pageSet.SetValue(CQoPageSet::ColPrtPageRow, -24);
    EXPECT_EQ(layout.RowsThatFit(true, 1000), 0);
    EXPECT_EQ(layout.RowPages(0), -1);
}

// 800 usable pixels at 10 a character: the frozen columns repeat on every column page, and the
// rest is dealt out in order, a page closing at the column that fills the room beside them.
TEST(PageLayout, ColumnPagesDealTheColumnsOutBesideTheFrozenOnes)
{
    struct Case {
        QList<int> widths;
        int frozen;
        QList<QPair<int, int>> pages; // first and last column of each page
    } const cases[] = {
        {{39, 39, 39, 39}, 0, {{0, 3}}},
        {{9, 9, 9}, 1, {{1, 2}}},
        // The frozen column alone is wider than the paper.
        {{79, 9, 9}, 1, {{1, 2}}},
        {{9, 39, 39, 39, 39}, 1, {{1, 2}, {3, 4}}},
        {{9, 39, 0, 39, 39, 39}, 1, {{1, 3}, {4, 5}}},
        {{9, 9, 39, 39, 39, 39}, 2, {{2, 3}, {4, 5}}},
    };
    for (const Case& c : cases) {
        CQoPageLayout layout = printedPage();
        layout.SetColumnWidths(c.widths);
        layout.frozen = c.frozen;
        SCOPED_TRACE(testing::Message() << "widths " << c.widths.size() << " frozen " << c.frozen);
        const int pages = layout.ColumnPages(10);
        ASSERT_EQ(pages, c.pages.size());
        for (int p = 0; p < pages; ++p) {
            int first = -1, last = -1;
            layout.ColumnPages(10, p, &first, &last);
            EXPECT_EQ(qMakePair(first, last), c.pages[p]) << "page " << p;
        }
    }
}

// Page 4 of two row pages by two column pages is the second row page's second column page: it
// shows the frozen column and the columns of its own page only.
TEST(PageLayout, AColumnPageShowsTheFrozenColumnsAndItsOwn)
{
    CQoPageLayout layout = printedPage();
    layout.SetColumnWidths({9, 39, 39, 39, 39});
    layout.frozen = 1;
    layout.GoToPage(4, 2, 2);
    EXPECT_EQ(layout.rowPage, 1);
    EXPECT_EQ(layout.columnPage, 1);
    layout.ShowColumnPage(10);
    EXPECT_EQ(layout.workWidths, (QList<int>{9, 0, 0, 39, 39}));
    EXPECT_EQ(layout.widths, (QList<int>{9, 39, 39, 39, 39}));
}

// The pages passes 1, 2, 3 ... print when only odd or even printed numbers are wanted, forwards
// and backwards; 0 once the range is done.
TEST(PageLayout, OddAndEvenPagesFollowThePrintedNumbers)
{
    struct Case {
        int mode;
        int start;
        int from;
        int to;
        QList<int> pages;
    } const cases[] = {
        {1, 0, 1, 6, {1, 3, 5, 0}},
        {2, 0, 1, 6, {2, 4, 6, 0}},
        // Printed numbers from 2 on: page 2 carries 3.
        {1, 2, 1, 6, {2, 4, 6, 0}},
        {2, 3, 1, 5, {2, 4, 0}},
        {1, 0, 6, 1, {5, 3, 1, 0}},
        {1, 0, 2, 2, {0}},
    };
    for (const Case& c : cases) {
        QList<int> pages;
        const int step = c.to >= c.from ? 1 : -1;
        for (int pass = c.from; pages.isEmpty() || pages.last() != 0; pass += step)
            pages << CQoPageLayout::OddEvenPage(pass, c.from, c.to, c.start, c.mode);
        EXPECT_EQ(pages, c.pages) << "mode " << c.mode << " start " << c.start << " from " << c.from << " to " << c.to;
    }
}

} // namespace
