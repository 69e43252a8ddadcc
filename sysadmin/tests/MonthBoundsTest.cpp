#include "sysadmin/MonthBounds.h"

#include <gtest/gtest.h>

namespace {

// A month's bounds may move at most 20 days beyond the calendar month on either side.
TEST(BusinessMonthBounds, TwentyDaysAroundTheCalendarMonth)
{
    struct Case {
        const char* first;
        const char* last;
        int fault;
        const char* message;
    };
    const Case cases[] = {
        {"20240301", "20240331", 0, ""},
        {"20240210", "20240331", 0, ""},           // 20 days before 1 March (leap year)
        {"20240209", "20240331", 1, "月初日太过提前！"}, // 21 days before
        {"20240301", "20240420", 0, ""},           // 20 days after 31 March
        {"20240301", "20240421", 2, "月末日太过推后！"},
        {"20240320", "20240310", 1, "月初、月末日期倒置！"},
        {"2024030", "20240331", 1, "时间位数不足"},
        {"20240301", "20241331", 2, "月份超界"},
    };
    for (const Case& c : cases) {
        QString message;
        EXPECT_EQ(CheckMonthBounds(QStringLiteral("2024"), QStringLiteral("03"), QString::fromLatin1(c.first),
                                   QString::fromLatin1(c.last), &message),
                  c.fault)
            << c.first << ' ' << c.last;
        EXPECT_EQ(message, c.fault ? QString::fromUtf8(c.message) : QString()) << c.first << ' ' << c.last;
    }
}

} // namespace
