/*
 * Copies a list of nested items, edits the copy at two depths and checks that the source keeps its
 * values, so no level of the tree is shared between lists.
 */
#include "foundation/util/QoProvide.h"
#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

TEST(ProvideItem, CopiesOwnTheirWholeTree)
{
    const CQoProvide bak(8, QStringLiteral("bak"), QStringLiteral("财务软件备份数据"), 1);
    EXPECT_TRUE(bak.subItems.isEmpty());
    EXPECT_EQ(bak.state, 1);

    QList<CQoProvide> source{CQoProvide(3, QStringLiteral("bb"), QStringLiteral("会计报表"), 1), bak};
    source[0].subItems << CQoProvide(3, QStringLiteral("bb_1"), QStringLiteral("资产负债表"), 1);
    source[0].subItems[0].subItems << CQoProvide(3, QStringLiteral("bb_1_1"), QStringLiteral("附表"), 1);

    QList<CQoProvide> copy;
    copy = source;
    copy[0].subItems[0].subItems[0].state = 0;
    copy[0].subItems[0].caption = QStringLiteral("改");
    EXPECT_EQ(source[0].subItems[0].subItems[0].state, 1);
    EXPECT_EQ(source[0].subItems[0].caption, QStringLiteral("资产负债表"));

    // A second name for the same list makes this a self-assignment, which must keep both items and
    // the edits made above.
    QList<CQoProvide>& same = copy;
    copy = same;
    ASSERT_EQ(copy.size(), 2);
    EXPECT_EQ(copy[0].subItems[0].subItems[0].state, 0);
    EXPECT_EQ(copy[1].key, QStringLiteral("bak"));
}
