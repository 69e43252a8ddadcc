#include "views/tests/FakeTableDoc.h"

#include "foundation/util/tests/PrintQString.h"
#include "views/FormAreas.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

class MouseTest : public ::testing::Test {
protected:
    std::unique_ptr<CTestFormView> open(const QList<QStringList>& rows, bool edit = true, QSize size = QSize(800, 600))
    {
        doc.AddColumn(101, 1010, 0, 0, QStringLiteral("摘要"));
        doc.AddColumn(103, 1212, 8, 2, QStringLiteral("金额/NUMBER/RIGHT"));
        doc.Finish(rows);
        auto view = std::make_unique<CTestFormView>(&doc, 8);
        view->resize(size);
        view->OnInitialUpdate();
        view->SetEditMode(edit);
        view->UpdateScrollSizes(false);
        return view;
    }
    // The top of a body row and the middle of a column, in the window.
    static int rowTop(CTestFormView& view, int row) { return view.RowPosition(false, row, QoViewDC{}, kText); }
    static int columnMiddle(CTestFormView& view, int column)
    {
        return view.CellRect(0, column, kText, QoViewDC{}).center().x();
    }
    static void drag(CTestFormView& view, QPoint from, QPoint to)
    {
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view.viewport(), to);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, to);
    }

    CFakeTableDoc doc;
};

// A click in the room below the last body row appends a row in edit mode, when that row holds a
// value; otherwise the click hits nothing.
TEST_F(MouseTest, AClickBelowAFilledLastRowAppendsARow)
{
    struct Case {
        QString amount;
        bool edit;
        int rowsAfter;
    };
    for (const Case& c : QList<Case>{{QStringLiteral("5"), true, 3}, {QString(), true, 2}, {QStringLiteral("5"), false, 2}}) {
        SCOPED_TRACE(c.amount.toStdString() + (c.edit ? " edit" : " read-only"));
        doc.Finish({{QStringLiteral("甲"), QStringLiteral("1")}, {QString(), c.amount}});
        auto view = open({{QStringLiteral("甲"), QStringLiteral("1")}, {QString(), c.amount}}, c.edit);
        const int y = rowTop(*view, 2) + view->RowSpacing(kText, false) / 2 + 4;
        ASSERT_GT(view->RowCount(false), 3);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(columnMiddle(*view, 0), y));
        EXPECT_EQ(view->BodyRows(), c.rowsAfter);
        EXPECT_EQ(doc.RowCount(), c.rowsAfter);
        if (c.rowsAfter == 3) {
            EXPECT_EQ(view->CursorRow(), 2);
        }
        doc.Form().columns.clear();
    }
}

// A click puts the caret before the character under the pointer.
TEST_F(MouseTest, AClickPlacesTheCaretAtTheCharacter)
{
    auto view = open({{QStringLiteral("一二三四")}, {QStringLiteral("五")}});
    const QRect cell = view->CellRect(0, 0, kText, QoViewDC{});
    const int y = cell.center().y();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 10, y));
    EXPECT_EQ(view->CursorRow(), 0);
    EXPECT_EQ(view->CaretPos(), 4);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 8, y));
    EXPECT_EQ(view->CaretPos(), 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 10, rowTop(*view, 1) + 9));
    EXPECT_EQ(view->CursorRow(), 1);
    EXPECT_EQ(view->CaretPos(), 1);
}

// Hits name the cell, the border above a row and the row margin left of the table.
TEST_F(MouseTest, HitTestNamesCellsBordersAndMargins)
{
    auto view = open({{QStringLiteral("甲")}, {QStringLiteral("乙")}, {}});
    const int x = columnMiddle(*view, 1);
    const int middle = rowTop(*view, 1) + (rowTop(*view, 2) - rowTop(*view, 1)) / 2;
    QoHitResult hit = view->HitTest(x, middle);
    EXPECT_EQ(hit.key, kText);
    EXPECT_EQ(hit.row, 1);
    EXPECT_EQ(hit.column, 1);

    hit = view->HitTest(x, rowTop(*view, 1) + 2);
    EXPECT_EQ(hit.key, QStringLiteral("TEXTV"));
    EXPECT_EQ(hit.row, 1);

    const QRect first = view->CellRect(1, 0, kText, QoViewDC{});
    hit = view->HitTest(first.left() + 2, middle);
    EXPECT_EQ(hit.key, QStringLiteral("TEXTL"));

    const QRect second = view->CellRect(1, 1, kText, QoViewDC{});
    hit = view->HitTest(second.left() + 1, middle);
    EXPECT_EQ(hit.key, QStringLiteral("TEXTH"));
    EXPECT_EQ(hit.column, 1);

    // A click in the row margin selects the whole row.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(first.left() + 2, middle));
    int c1 = -1, r1 = -1, c2 = -1, r2 = -1;
    ASSERT_EQ(view->GetSelectionRect(c1, r1, c2, r2), 1);
    EXPECT_EQ(QList<int>({c1, r1, c2, r2}), QList<int>({0, 1, 1, 1}));
}

// The pointer shows what a press would do: our own shapes over borders and margins.
TEST_F(MouseTest, ThePointerFollowsBordersAndMargins)
{
    auto view = open({{QStringLiteral("甲")}, {QStringLiteral("乙")}, {}});
    view->show();
    const int middle = rowTop(*view, 1) + (rowTop(*view, 2) - rowTop(*view, 1)) / 2;
    QTest::mouseMove(view->viewport(), QPoint(columnMiddle(*view, 1), rowTop(*view, 1) + 2));
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::BitmapCursor);
    EXPECT_FALSE(view->viewport()->cursor().pixmap().isNull());
    QTest::mouseMove(view->viewport(), QPoint(columnMiddle(*view, 1), middle));
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(view->viewport(), QPoint(view->CellRect(1, 0, kText, QoViewDC{}).left() + 2, middle));
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::BitmapCursor);
}

// A row border dragged up by more than the spacing leaves the smallest spacing, 3 pixels.
TEST_F(MouseTest, ARowBorderDraggedFarUpGivesTheSmallestSpacing)
{
    auto view = open({{QStringLiteral("甲")}, {QStringLiteral("乙")}, {}});
    view->PageSet().SetValue(CQoPageSet::ColPageRow, 60);
    view->UpdateScrollSizes(false);
    const QPoint from(columnMiddle(*view, 1), rowTop(*view, 1) + 2);
    ASSERT_EQ(view->HitTest(from.x(), from.y()).key, QStringLiteral("TEXTV"));
    drag(*view, from, from - QPoint(0, 40));
    EXPECT_EQ(view->PageSet().Value(CQoPageSet::ColPageRow), 15);
    EXPECT_EQ(view->RowSpacing(kText, false), 3);
    EXPECT_EQ(view->MouseState(), 0);
}

// However far a row border is dragged down, a body row still fits on the screen and on paper.
TEST_F(MouseTest, ARowBorderNeverLeavesAPageWithoutARow)
{
    auto view = open({{QStringLiteral("甲")}, {QStringLiteral("乙")}, {}}, true, QSize(800, 300));
    view->PageSet().SetValue(CQoPageSet::ColPrtPageRow, 100000);
    view->UpdateScrollSizes(false);
    ASSERT_EQ(view->RowCount(true), 0);
    const QPoint from(columnMiddle(*view, 1), rowTop(*view, 1) + 2);
    ASSERT_EQ(view->HitTest(from.x(), from.y()).key, QStringLiteral("TEXTV"));
    drag(*view, from, from + QPoint(0, 400));
    EXPECT_EQ(view->RowCount(false), 1);
    EXPECT_GE(view->RowCount(true), 1);
    EXPECT_GT(view->RowSpacing(kText, false), 20);
}

// Dragging a column border right widens the column left of it.
TEST_F(MouseTest, AColumnBorderDragSetsTheWidth)
{
    auto view = open({{QStringLiteral("甲")}}, true, QSize(400, 300));
    const int before = view->WorkingWidths().value(0);
    const QRect second = view->CellRect(0, 1, kText, QoViewDC{});
    const QPoint from(second.left() + 1, second.center().y());
    ASSERT_EQ(view->HitTest(from.x(), from.y()).key, QStringLiteral("TEXTH"));
    drag(*view, from, from + QPoint(80, 0));
    EXPECT_GT(view->WorkingWidths().value(0), before);
}

} // namespace
