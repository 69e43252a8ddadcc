/*
 * Checks how a list of heading items, linked by code and parent code, becomes heading blocks that
 * span columns and rows. A helper runs the layout on an empty form and turns the blocks into short
 * strings, so a test compares position, extent and order at once.
 */
#include "books/accountbook/TopWordBlocks.h"
#include "documents/FormList.h"

#include <gtest/gtest.h>

namespace {

QStringList blocks(const CQoFormList& form)
{
    QStringList out;
    for (const CQoFormTopWord& b : form.topWords)
        out << QStringLiteral("%1 c%2-%3 r%4-%5").arg(b.Words()).arg(b.Col1()).arg(b.Col2()).arg(b.Row1()).arg(b.Row2());
    return out;
}

QStringList run(const QList<CwTopWordItem>& items, int topNum, int firstColumn, int* columnOut = nullptr)
{
    CQoFormList form;
    form.SetTopNum(topNum);
    int index = 0;
    int column = firstColumn;
    // The column counter is passed in at firstColumn and moved on by the call; columnOut hands
    // back where it stopped.
    AddTopWordBlocks(index, firstColumn, column, items, form);
    if (columnOut)
        *columnOut = column;
    return blocks(form);
}

} // namespace

TEST(TopWordBlocksTest, LeavesParentsAndTotals)
{
    int column = 0;
    // Block columns count from one past firstColumn, so a start of 3 gives column 4. A leaf
    // reaches down to the last heading row, here 2.
    EXPECT_EQ(run({{0, QStringLiteral("5001"), QString(), QStringLiteral("支出")}}, 2, 3, &column),
              QStringList{QStringLiteral("支出 c4-4 r1-2")});
    EXPECT_EQ(column, 4);

    const QList<CwTopWordItem> parent = {
        {0, QStringLiteral("5001"), QString(), QStringLiteral("支出")},
        {1, QStringLiteral("500101"), QStringLiteral("5001"), QStringLiteral("工资")},
        {1, QStringLiteral("500102"), QStringLiteral("5001"), QStringLiteral("办公")},
        {0, QStringLiteral("5002"), QString(), QStringLiteral("其他")},
    };
    // Children come out before their parent, which then spans their columns 1 to 2 in row 1. Three
    // leaves move the counter to 3.
    EXPECT_EQ(run(parent, 2, 0, &column),
              (QStringList{QStringLiteral("工资 c1-1 r2-2"), QStringLiteral("办公 c2-2 r2-2"),
                           QStringLiteral("支出 c1-2 r1-1"), QStringLiteral("其他 c3-3 r1-2")}));
    EXPECT_EQ(column, 3);

    // A total item ahead of its sub-items is a leaf of its own column.
    const QList<CwTopWordItem> total = {
        {0, QStringLiteral("5001"), QString(), QStringLiteral("支出")},
        {1, QStringLiteral("5001"), QStringLiteral("5001"), QStringLiteral("小计")},
        {1, QStringLiteral("500101"), QStringLiteral("5001"), QStringLiteral("工资")},
    };
    // 小计 has the same code as its parent, so 500101 names that code as parent too, yet it belongs
    // under 支出 alone.
    EXPECT_EQ(run(total, 3, 0, &column),
              (QStringList{QStringLiteral("小计 c1-1 r2-3"), QStringLiteral("工资 c2-2 r2-3"),
                           QStringLiteral("支出 c1-2 r1-1")}));
}
