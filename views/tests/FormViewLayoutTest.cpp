#include "views/tests/FakeTableDoc.h"

#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QScrollBar>
#include <QStyle>

namespace {

// Three columns of 10, 0 (hidden by width) and 20 characters, one column-head row.
void threeColumns(CFakeTableDoc& doc, int middleWidth = 0)
{
    doc.AddColumn(101, 1010, 0, 0, QStringLiteral("摘要"));
    doc.AddColumn(102, middleWidth * 100 + 10, 0, 0, QStringLiteral("备注"));
    doc.AddColumn(103, 2012, 2, 2, QStringLiteral("金额/NUMBER/RIGHT"));
    doc.AddBlock(1, 1, 1, 1, QStringLiteral("摘要"));
    doc.AddBlock(2, 1, 2, 1, QStringLiteral("备注"));
    doc.AddBlock(3, 1, 3, 1, QStringLiteral("金额"));
}

QList<QStringList> bodyRows(int n)
{
    QList<QStringList> rows;
    for (int i = 0; i < n; ++i)
        rows << QStringList{QStringLiteral("第%1行").arg(i + 1), QString(), QString::number(i)};
    return rows;
}

class FormViewLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { threeColumns(doc); }

    // A view of the document in a window of the size, its first layout done.
    std::unique_ptr<CTestFormView> open(const QSize& size, int charWidth = 8)
    {
        auto view = std::make_unique<CTestFormView>(&doc, charWidth);
        view->resize(size);
        view->OnInitialUpdate();
        return view;
    }

    CFakeTableDoc doc;
};

// Head fields in rows 0 and 2 make three header rows; only the fields the operator fills are
// cells, the printed ones take part in the count alone.
TEST_F(FormViewLayoutTest, HeaderRowsCountUpToTheLastRowUsed)
{
    doc.AddField(0, 0, 1510, 0, 1, QStringLiteral("期间"), QStringLiteral("期间："));
    doc.AddField(0, 2, 1060, 0, 0, QStringLiteral("单位"), QStringLiteral("单位：#co_name"));
    doc.AddField(1, 0, 820, 0, 1, QStringLiteral("制表"), QString());
    doc.Finish(bodyRows(3));
    auto view = open(QSize(800, 600));

    EXPECT_EQ(view->HeaderRows(), 3);
    EXPECT_EQ(view->FooterRows(), 1);
    EXPECT_EQ(view->HeadFootFields(0, 0), (QList<QPair<int, int>>{{100, 15}}));
    EXPECT_TRUE(view->HeadFootFields(0, 1).isEmpty());
    EXPECT_TRUE(view->HeadFootFields(0, 2).isEmpty());
    EXPECT_EQ(view->HeadFootFields(1, 0), (QList<QPair<int, int>>{{200, 8}}));
    EXPECT_EQ(view->CellCount(0, QStringLiteral("HEAD")), 1);
    EXPECT_EQ(view->CellCount(2, QStringLiteral("HEAD")), 0);
    EXPECT_EQ(view->CellCount(0, QStringLiteral("TAIL")), 1);
    EXPECT_EQ(view->ColumnCount(), 3);
    EXPECT_EQ(view->BodyRows(), 3);
}

TEST_F(FormViewLayoutTest, RowPositionsWalkTheAreasInOrder)
{
    doc.AddField(0, 0, 1010, 0, 1, QStringLiteral("期间"), QString());
    doc.AddField(1, 0, 1010, 0, 1, QStringLiteral("制表"), QString());
    doc.Finish(bodyRows(3), 1);
    auto view = open(QSize(800, 600));
    const QoViewDC dc;

    EXPECT_EQ(view->RowPosition(false, 0, dc, QStringLiteral("BODY")), -1);
    EXPECT_EQ(view->RowPosition(false, 0, dc, QString()), -1);
    EXPECT_EQ(view->RowPosition(false, 0, dc, QStringLiteral("TAIL")), view->RowPosition(false, 0, dc, QStringLiteral("FOOT")));

    // Screen spacing: 25 tenths of a millimetre × 0.2 = 5 pixels under every row.
    const int title = 29 + 5, head = 14 + 5, body = 14 + 5;
    const int top = 2;
    EXPECT_EQ(view->RowPosition(false, 0, dc, QStringLiteral("TOPIC")), top);
    EXPECT_EQ(view->RowPosition(false, 0, dc, QStringLiteral("HEAD")), top + title);
    EXPECT_EQ(view->RowPosition(false, 0, dc, QStringLiteral("FORMHEAD")), top + title + head);
    EXPECT_EQ(view->RowPosition(false, 0, dc, QStringLiteral("TEXT")), top + title + head + body);
    EXPECT_EQ(view->RowPosition(true, 0, dc, QStringLiteral("TEXT")), top + title + head + body + 2);
    // The column-foot rows follow every body row that fits, whether or not it has data.
    const int rows = view->RowCount(false);
    EXPECT_GT(rows, 3);
    EXPECT_EQ(view->RowPosition(false, 0, dc, QStringLiteral("FORMFOOT")), top + title + head + body + rows * body);
    EXPECT_EQ(view->RowPosition(false, 0, dc, QStringLiteral("FOOT")), top + title + head + body + (rows + 1) * body);
    // Everything but the body rows, the margins included, and as many rows as fill the rest.
    EXPECT_EQ(view->BodyTop(false), 2 + 2 + title + head + 2 * body + head);
    EXPECT_EQ(rows, (600 - view->BodyTop(false)) / body);
}

// A template without column-head rows is not laid out: the view keeps the layout it had.
TEST_F(FormViewLayoutTest, ATemplateWithoutColumnHeadRowsKeepsThePreviousLayout)
{
    doc.AddField(0, 1, 1010, 0, 1, QStringLiteral("期间"), QString());
    doc.Finish(bodyRows(3));
    auto view = open(QSize(800, 600));
    ASSERT_EQ(view->HeaderRows(), 2);

    doc.Form().SetTopNum(0);
    doc.AddField(0, 4, 1010, 0, 1, QStringLiteral("新"), QString());
    view->LoadLayout();
    EXPECT_EQ(view->HeaderRows(), 2);
    EXPECT_EQ(view->HeadBlockRows(), 1);
    EXPECT_EQ(view->ColumnCount(), 3);
    EXPECT_EQ(view->TemplateCopy().headNotes.size(), 1);
}

// The vertical scroll position is the first body row shown: its range is the rows that do not
// fit, 0 when all of them do.
TEST_F(FormViewLayoutTest, TheVerticalScrollRangeIsTheRowsThatDoNotFit)
{
    doc.Finish(bodyRows(5));
    auto few = open(QSize(800, 600));
    EXPECT_EQ(few->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(few->NeedsVerticalBar());

    CFakeTableDoc big;
    threeColumns(big);
    big.Finish(bodyRows(500));
    CTestFormView many(&big, 8);
    many.resize(800, 600);
    many.OnInitialUpdate();
    const int fit = many.RowCount(false);
    ASSERT_GT(fit, 0);
    EXPECT_TRUE(many.NeedsVerticalBar());
    EXPECT_EQ(many.verticalScrollBar()->maximum(), 500 - fit);
    EXPECT_EQ(many.verticalScrollBar()->pageStep(), fit);
    many.verticalScrollBar()->setValue(40);
    EXPECT_EQ(many.FirstVisibleRow(QoViewDC{}), 40);
    EXPECT_EQ(many.RowPosition(false, 41, QoViewDC{}, QStringLiteral("TEXT")) - many.RowPosition(false, 40, QoViewDC{}, QStringLiteral("TEXT")), 19);
}

// Each bar is decided with the other in mind: columns that fit only without a vertical bar
// need a horizontal one when the rows overflow, and not when they fit.
TEST_F(FormViewLayoutTest, TheScrollBarsAreDecidedTogether)
{
    const int bar = CTestFormView(&doc).style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // 1 + 11 + 21 units of 8 pixels, plus the margins of 10 on either side.
    const int table = 33 * 8 + 20;
    struct Case {
        int width;
        int rows;
        bool horizontal;
        bool vertical;
    } cases[] = {
        {table + 200, 3, false, false},
        {table + 200, 500, false, true},
        {table - 50, 3, true, false},
        {table - 50, 500, true, true},
        // The columns fit, but not beside a vertical bar.
        {table + bar / 2, 500, true, true},
        {table + bar / 2, 3, false, false},
    };
    for (const Case& c : cases) {
        CFakeTableDoc d;
        threeColumns(d);
        d.Finish(bodyRows(c.rows));
        CTestFormView view(&d, 8);
        view.resize(c.width, 400);
        view.OnInitialUpdate();
        SCOPED_TRACE(testing::Message() << "width " << c.width << " rows " << c.rows);
        EXPECT_EQ(view.NeedsHorizontalBar(), c.horizontal);
        EXPECT_EQ(view.NeedsVerticalBar(), c.vertical);
        EXPECT_EQ(view.horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, c.horizontal);
        EXPECT_EQ(view.verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, c.vertical);
    }
}

// A window narrower than its table scrolls to every column: at the end of the horizontal bar the
// table's right end, margin included, meets the window's right edge, beside a vertical bar too.
TEST_F(FormViewLayoutTest, TheHorizontalBarReachesTheLastColumn)
{
    struct Case {
        int width;
        int rows;
    } cases[] = {{150, 3}, {250, 3}, {150, 500}, {250, 500}};
    for (const Case& c : cases) {
        CFakeTableDoc d;
        threeColumns(d);
        d.Finish(bodyRows(c.rows));
        CTestFormView view(&d, 8);
        view.resize(c.width, 400);
        view.show();
        view.OnInitialUpdate();
        SCOPED_TRACE(testing::Message() << "width " << c.width << " rows " << c.rows);
        QScrollBar* bar = view.horizontalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        EXPECT_EQ(view.verticalScrollBar()->isVisible(), c.rows > 100);
        bar->setValue(bar->maximum());
        const int lastEdge = view.ColumnX(view.ColumnCount(), false, QStringLiteral("TEXT"));
        EXPECT_LT(lastEdge - bar->value(), view.viewport()->width());
        EXPECT_EQ(view.TableExtent().width() - bar->value(), view.viewport()->width());
    }
}

// The print spacing is signed: a row it shrinks to no height fits nowhere, and nothing is
// painted (it was a division by zero).
TEST_F(FormViewLayoutTest, ARowOfNoHeightFitsNowhere)
{
    doc.Finish(bodyRows(3));
    auto view = open(QSize(800, 600));
    view->SetPrinterScales(0.7085, 0.7085, 1.8);
    // Body font 14 × 1.8 = 25 pixels; a spacing of -36 tenths is -25 pixels.
    view->PageSet().SetValue(CQoPageSet::ColPrtPageRow, -36);
    EXPECT_EQ(view->RowCount(true), 0);
    view->PageSet().SetValue(CQoPageSet::ColPrtPageRow, -200);
    EXPECT_EQ(view->RowCount(true), 0);

    const QImage page = PrintToImage(*view, QSize(2200, 1600));
    QImage white(page.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(page, white);
}

// Column edges on screen: a wide window stretches the table over its width, a narrow one keeps
// one character per unit and scrolls; a hidden column takes no room.
TEST_F(FormViewLayoutTest, ScreenEdgesStretchButNeverShrinkBelowACharacter)
{
    doc.Finish(bodyRows(3));
    auto narrow = open(QSize(100, 600));
    EXPECT_EQ(narrow->Edges(), (QList<int>{18, 106, 106, 274}));
    EXPECT_TRUE(narrow->NeedsHorizontalBar());

    auto wide = open(QSize(1000, 600));
    const QList<int> e = wide->Edges();
    ASSERT_EQ(e.size(), 4);
    const double f = 980.0 / 33;
    EXPECT_EQ(e[0], int(10 + f));
    EXPECT_NEAR(e[1] - e[0], 11 * f, 1);
    EXPECT_EQ(e[2], e[1]);
    EXPECT_NEAR(e[3], 990, 3);
    EXPECT_LE(e[3], 990);
    EXPECT_FALSE(wide->NeedsHorizontalBar());
}

// Printed columns are whole characters wide, the remainders carried on, and the table ends
// exactly at the right margin; hidden columns at the end start where the table ends.
TEST_F(FormViewLayoutTest, PrintedEdgesAreWholeCharactersAndEndAtTheMargin)
{
    CFakeTableDoc d;
    d.AddColumn(101, 1010, 0, 0, QStringLiteral("摘要"));
    d.AddColumn(102, 10, 0, 0, QStringLiteral("备注"));
    d.AddColumn(103, 713, 0, 0, QStringLiteral("甲"));
    d.AddColumn(104, 1313, 0, 0, QStringLiteral("乙"));
    d.AddColumn(105, 10, 0, 0, QStringLiteral("丙"));
    d.AddColumn(106, 10, 0, 0, QStringLiteral("丁"));
    d.AddBlock(1, 1, 6, 1, QStringLiteral("栏"));
    d.Finish(bodyRows(3));
    CTestFormView view(&d, 9);
    view.resize(800, 600);
    view.OnInitialUpdate();
    view.SetPrinterScales(1.0, 1.0, 1.8);
    view.PageSet().SetValue(CQoPageSet::ColPageWidth, 2100);
    view.PageSet().SetValue(CQoPageSet::ColPageLeft, 150);
    view.PageSet().SetValue(CQoPageSet::ColPageRight, 250);
    view.ComputeColumnEdges(true);

    const QList<int> e = view.Edges();
    ASSERT_EQ(e.size(), 7);
    const int width = 2100 - 150 - 250;
    EXPECT_EQ(e[0], 150 + 9);
    EXPECT_EQ(e[6], 150 + width);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ((e[i + 1] - e[i]) % 9, 0) << "column " << i;
    EXPECT_EQ(e[2], e[1]);
    EXPECT_EQ(e[4], e[6]);
    EXPECT_EQ(e[5], e[6]);
    // Each share is within a character of its exact part of the width.
    const int units = 1 + 11 + 8 + 14;
    EXPECT_NEAR(e[1] - e[0], 11.0 * width / units, 9);
    EXPECT_NEAR(e[3] - e[2], 8.0 * width / units, 9);
}

} // namespace
