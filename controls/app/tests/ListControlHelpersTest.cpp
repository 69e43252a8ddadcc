/*
 * Checks the helpers that make a QTreeWidget behave as a list with columns, row images, check
 * boxes, selection queries and grid lines. The fixture prepares a list of three columns, and the
 * tests append rows to it and read them back through Qt's own item calls. Columns and list-wide
 * settings come before the rows, because a row takes its alignment and check box from them when it
 * is appended. The grid-line test builds its own window and judges the painted pixels instead.
 */
#include "controls/app/ListControlHelpers.h"
#include "tests/support/RowContrast.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

QIcon colourIcon(Qt::GlobalColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

class ListHelpersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAsListControl(&list);
        // Widths, captions and formats are parallel lists, one entry per column.
        InsertListColumns(&list, {80, 120, 60}, {"编码", "名称", "金额"}, {QoColumnLeft, QoColumnLeft, QoColumnRight});
    }
    QTreeWidget list;
};

} // namespace

TEST_F(ListHelpersTest, ColumnsTakeCaptionsWidthsAndFormats)
{
    ASSERT_EQ(list.columnCount(), 3);
    EXPECT_EQ(list.headerItem()->text(0), QStringLiteral("编码"));
    EXPECT_EQ(list.headerItem()->text(2), QStringLiteral("金额"));
    EXPECT_EQ(list.header()->sectionSize(1), 120);
    EXPECT_TRUE(IsListControl(&list));

    // Rows take the column's alignment.
    AppendListRow(&list, {"101", "现金", "12.00"}, -1);
    // A bit test, because the alignment may also carry a vertical flag.
    EXPECT_TRUE(list.topLevelItem(0)->textAlignment(2) & Qt::AlignRight);

    // Inserting in front shifts the existing columns and their texts.
    InsertListColumns(&list, {40}, {"序号"}, {QoColumnCenter});
    ASSERT_EQ(list.columnCount(), 4);
    EXPECT_EQ(list.headerItem()->text(0), QStringLiteral("序号"));
    EXPECT_EQ(list.headerItem()->text(1), QStringLiteral("编码"));
    // The code was in column 0 and moved to 1 with its caption, so column numbers held from before
    // an insertion are out of date.
    EXPECT_EQ(list.topLevelItem(0)->text(1), "101");
}

TEST_F(ListHelpersTest, RowsKeepImagesAndStartUncheckedInCheckLists)
{
    // A row without texts is refused with -1 and nothing is added; otherwise the result is the
    // index of the new row.
    EXPECT_EQ(AppendListRow(&list, {}, 0), -1);
    EXPECT_EQ(list.topLevelItemCount(), 0);

    SetListImages(&list, {colourIcon(Qt::red), colourIcon(Qt::blue)});
    SetListCheckBoxes(&list, true);
    EXPECT_EQ(AppendListRow(&list, {"101", "现金"}, 1), 0);
    EXPECT_EQ(AppendListRow(&list, {"102"}, -1), 1);

    const QTreeWidgetItem* first = list.topLevelItem(0);
    EXPECT_EQ(first->text(1), QStringLiteral("现金"));
    EXPECT_EQ(GetListItemImage(first), 1);
    EXPECT_FALSE(first->icon(0).isNull());
    EXPECT_EQ(first->checkState(0), Qt::Unchecked);
    EXPECT_EQ(GetListItemImage(list.topLevelItem(1)), -1);

    // A list without check boxes must have no check state at all: an unchecked state would already
    // make Qt draw a box.
    QTreeWidget plain;
    AppendListRow(&plain, {"x"}, -1);
    EXPECT_FALSE(plain.topLevelItem(0)->data(0, Qt::CheckStateRole).isValid());
}

TEST_F(ListHelpersTest, SelectionInRowOrder)
{
    for (const char* code : {"1", "2", "3", "4"})
        AppendListRow(&list, {code}, -1);
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    EXPECT_EQ(GetListFirstSelected(&list), -1);

    // Selected from the bottom up, so that a result in order of selection would be 3, 1 and fail.
    list.topLevelItem(3)->setSelected(true);
    list.topLevelItem(1)->setSelected(true);
    // Makes row 3 current without changing the selection, so the first selected row, 1, differs
    // from the current one.
    list.setCurrentItem(list.topLevelItem(3), 0, QItemSelectionModel::NoUpdate);
    // The old entry shows that the list is replaced, not appended to.
    QList<int> selected{99};
    EXPECT_EQ(GetListSelectedItems(&list, selected), 2);
    EXPECT_EQ(selected, (QList<int>{1, 3}));
    EXPECT_EQ(GetListFirstSelected(&list), 1);

    ClearListSelection(&list);
    EXPECT_EQ(GetListFirstSelected(&list), -1);
    EXPECT_EQ(list.currentItem(), nullptr);
}

// A selected row stays readable under the grid-line rule: its texts stand out from the row's
// background, with the list focused and after the focus went elsewhere.
TEST(ListGridLines, SelectedRowShowsItsTexts)
{
    for (const bool columnLines : {false, true}) {
        // A new window for each setting, so the rules of one pass cannot affect the other.
        QWidget window;
        auto* box = new QVBoxLayout(&window);
        auto* grid = new QTreeWidget(&window);
        auto* other = new QLineEdit(&window);
        box->addWidget(grid);
        box->addWidget(other);
        InsertListColumns(grid, {160, 160}, {"编码", "名称"}, {QoColumnLeft, QoColumnLeft});
        grid->setRootIsDecorated(false);
        grid->setAllColumnsShowFocus(true);
        AppendListRow(grid, {"WWWWWWWW", "MMMMMMMM"}, -1);
        SetListGridLines(grid, QStringLiteral("#d0d0d0"), columnLines);
        window.resize(400, 200);
        window.show();
        grid->topLevelItem(0)->setSelected(true);
        grid->setCurrentItem(grid->topLevelItem(0));
        for (const bool focused : {true, false}) {
            if (focused)
                grid->setFocus(Qt::OtherFocusReason);
            else
                other->setFocus(Qt::OtherFocusReason);
            // Lets the focus change and pending repaints take effect before the picture is taken.
            QApplication::processEvents();
            const QImage shot = grid->viewport()->grab().toImage();
            // Clipped to the picture, then drawn in by 2 pixels on each side to keep lines along
            // the row's edge out of the count.
            const QRect cell = grid->visualItemRect(grid->topLevelItem(0)).intersected(shot.rect()).adjusted(2, 2, -2, -2);
            ASSERT_FALSE(cell.isEmpty());
            const int contrasting = ContrastingPixels(shot, cell);
            EXPECT_GT(contrasting, 30) << "column lines " << columnLines << (focused ? ", focused" : ", not focused");
        }
    }
}
