/*
 * Checks that a local time becomes a Chinese date with two-digit month and day, and a null
 * QDateTime an empty text.
 */
#include "sysadmin/LogDateText.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeToDateTextTest, LocalDateInChineseForm)
{
    EXPECT_EQ(TimeToDateText(QDateTime(QDate(2026, 1, 5), QTime(23, 30), Qt::LocalTime)), QStringLiteral("2026年01月05日"));
    EXPECT_EQ(TimeToDateText(QDateTime(QDate(1999, 12, 31), QTime(0, 0), Qt::LocalTime)), QStringLiteral("1999年12月31日"));
    EXPECT_EQ(TimeToDateText(QDateTime()), QString());
}

} // namespace
