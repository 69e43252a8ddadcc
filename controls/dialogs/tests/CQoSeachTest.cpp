/*
 * Checks the search box that CQoSeach lays over a list or tree and the filtering it applies while
 * text is entered. CreateBox ties the object to one widget, and each Show call then passes the
 * whole search text, not just the new character. For a list the first text caches all rows, later
 * texts filter from that cache, and an empty text puts the rows back and drops it. Trees only get
 * the box with the text.
 */
#include "controls/app/ListControlHelpers.h"
#include "controls/dialogs/CQoSeach.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <QTreeWidget>

namespace {

// Copies the first two columns of the top-level rows in display order, so a filtered list can be
// compared in one step.
QList<QStringList> rowsOf(const QTreeWidget& list)
{
    QList<QStringList> rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        rows << QStringList{list.topLevelItem(i)->text(0), list.topLevelItem(i)->text(1)};
    return rows;
}

// A check-box list of four accounts with images 0 to 3; the second one is checked.
class SearchBoxListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAsListControl(&list);
        SetListCheckBoxes(&list, true);
        QPixmap pixmap(8, 8);
        pixmap.fill(Qt::red);
        SetListImages(&list, {QIcon(pixmap), QIcon(pixmap), QIcon(pixmap), QIcon(pixmap)});
        InsertListColumns(&list, {80, 160}, {"编码", "名称"}, {0, 0});
        const char* rows[][2] = {{"1001", "库存现金"}, {"1002", "银行存款"}, {"2001", "短期借款"}, {"4001", "Fund"}};
        // The row number doubles as the image index, so after filtering the image tells which
        // original row is shown.
        for (int i = 0; i < 4; ++i)
            AppendListRow(&list, {QString::fromUtf8(rows[i][0]), QString::fromUtf8(rows[i][1])}, i);
        list.topLevelItem(1)->setCheckState(0, Qt::Checked);
        list.resize(300, 200);
        list.show();
        // A fatal failure in SetUp keeps the test body from running without a box.
        ASSERT_TRUE(box.CreateBox(&list));
    }
    QTreeWidget list;
    CQoSeach box;
};

} // namespace

TEST_F(SearchBoxListTest, FilterKeepsImagesAndChecksAndEmptyTextRestoresAll)
{
    box.Show("100", 1);
    // "100" is found in 1001 and 1002 but not in 2001 or 4001, while the cache still counts all
    // four rows.
    ASSERT_EQ(rowsOf(list), (QList<QStringList>{{"1001", QStringLiteral("库存现金")}, {"1002", QStringLiteral("银行存款")}}));
    EXPECT_EQ(box.CachedRowCount(), 4);
    EXPECT_EQ(GetListItemImage(list.topLevelItem(1)), 1);
    EXPECT_EQ(list.topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(list.topLevelItem(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(GetListFirstSelected(&list), 0); // nothing was selected: the first row is

    // Any column counts; the cache stays the one of the first character.
    box.Show(QStringLiteral("借款"), 1);
    ASSERT_EQ(list.topLevelItemCount(), 1);
    EXPECT_EQ(list.topLevelItem(0)->text(0), "2001");
    EXPECT_EQ(GetListItemImage(list.topLevelItem(0)), 2);

    // Column texts are compared upper-cased.
    box.Show("FUND", 1);
    ASSERT_EQ(list.topLevelItemCount(), 1);
    EXPECT_EQ(list.topLevelItem(0)->text(0), "4001");

    box.Show("", 1);
    EXPECT_EQ(list.topLevelItemCount(), 4);
    EXPECT_EQ(box.CachedRowCount(), 0);
    // Row 1002 was filtered out twice in between, so its check mark must have come back from the
    // cache.
    EXPECT_EQ(list.topLevelItem(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(GetListItemImage(list.topLevelItem(3)), 3);
    EXPECT_FALSE(box.Box()->isVisible());
}

TEST_F(SearchBoxListTest, BoxShowsTheTextAndItsWidthFollows)
{
    box.Show("1", 1);
    ASSERT_TRUE(box.Box()->isVisible());
    const int narrow = box.Box()->width();
    EXPECT_EQ(box.ShownText(), "1");

    box.Show("1234567890123456789012345", 1);
    EXPECT_GT(box.Box()->width(), narrow);

    // With 0 as the second argument the box adds the not-found note to the text it shows.
    box.Show("9", 0);
    EXPECT_EQ(box.ShownText(), QStringLiteral("9  <没有找到>"));
    box.Show("", 1);
    EXPECT_FALSE(box.Box()->isVisible());
}

TEST(SearchBox, TreesAreOnlyShownTheTextNeverFiltered)
{
    QTreeWidget tree;
    new QTreeWidgetItem(&tree, {"1001"});
    new QTreeWidgetItem(&tree, {"2001"});
    tree.show();
    CQoSeach box;
    box.Show("x", 1); // no box yet: nothing happens
    // The call is dropped entirely; even the search text is not remembered.
    EXPECT_EQ(box.Text(), "");
    ASSERT_TRUE(box.CreateBox(&tree));
    // This widget never went through SetAsListControl, and both its rows stay although neither
    // contains a 3.
    box.Show("3", 0);
    EXPECT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(box.CachedRowCount(), 0);
    EXPECT_EQ(box.ShownText(), QStringLiteral("3  <没有找到>"));
    EXPECT_TRUE(box.Box()->isVisible());
}
