#include "cashier/DshvList.h"
#include "cashier/YsMoney.h"
#include "foundation/util/tests/PrintQString.h"

#include <QTreeWidgetItem>

#include <gtest/gtest.h>

// The note counts of a cash deposit slip: typed counts set the amount and the stored breakdown,
// anything but digits is dropped.
TEST(DshvListTest, CountsSetTheAmountAndTheBreakdown)
{
    CYsMoney bill(3, 0, QStringLiteral("001"));
    bill.GetStr(CYsMoney::ColNotes) = QStringLiteral("20\t4");
    CDshvList list(&bill);
    int refreshed = 0;
    list.afterAmountChange = [&refreshed] { ++refreshed; };
    list.FillItems();
    ASSERT_EQ(list.topLevelItemCount(), 13);
    EXPECT_EQ(list.topLevelItem(4)->text(0), "4");
    EXPECT_EQ(list.topLevelItem(4)->text(1), "2角");
    EXPECT_EQ(list.topLevelItem(0)->text(0), "");
    EXPECT_EQ(list.topLevelItem(12)->text(1), "100元");

    // Typed in place: the edit's end takes the count.
    list.topLevelItem(4)->setText(0, QString());
    EXPECT_TRUE(list.SetCountText(12, QStringLiteral("3")));
    list.topLevelItem(5)->setText(0, QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(bill.GetDouble(CYsMoney::ColAmount), 301.0);
    EXPECT_EQ(list.DenominationText(), "50\t2\n10000\t3");
    EXPECT_EQ(refreshed, 3);

    // Letters leave the row and the amount as they were.
    list.topLevelItem(12)->setText(0, QStringLiteral("abc"));
    EXPECT_EQ(list.topLevelItem(12)->text(0), "3");
    EXPECT_DOUBLE_EQ(bill.GetDouble(CYsMoney::ColAmount), 301.0);
    EXPECT_EQ(refreshed, 3);
}
