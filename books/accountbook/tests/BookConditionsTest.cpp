#include "books/accountbook/BookConditions.h"

#include <gtest/gtest.h>

namespace {

// A list as the book stored it: account 1001 with item B001 of group B, a multi-column book of
// March to May 2023 from the 1st to the 15th.
QStringList storedList()
{
    QStringList list = {"1001", "", "B001"};
    list += QStringList(13, QString());
    list += QStringList{"1", "1", "0", "1", "", "", "6", "-1", "2", "2023", "03", "05", "2", "办公",
                        "100", "900", "3", "0", "01", "15", ""};
    return list;
}

} // namespace

// Each entry of a list stored earlier is read under its name, numbers and flags as numbers.
TEST(BookConditions, AStoredListReadsUnderItsNames)
{
    ASSERT_EQ(storedList().size(), QoBookConditions::kEntries);
    const QoBookConditions c = QoBookConditions::FromList(storedList());
    EXPECT_EQ(c.account, QStringLiteral("1001"));
    ASSERT_EQ(c.auxCodes.size(), 15);
    EXPECT_EQ(c.auxCodes.at(1), QStringLiteral("B001"));
    EXPECT_TRUE(c.auxCodes.at(0).isEmpty() && c.auxCodes.at(14).isEmpty());
    EXPECT_TRUE(c.auxDetail);
    EXPECT_TRUE(c.byPeriod);
    EXPECT_FALSE(c.enumerate);
    EXPECT_TRUE(c.withUnreviewed);
    EXPECT_EQ(c.format, 6);
    EXPECT_EQ(c.columnOption, -1);
    EXPECT_EQ(c.moveGroup, 2);
    EXPECT_EQ(c.year, QStringLiteral("2023"));
    EXPECT_EQ(c.monthFrom, QStringLiteral("03"));
    EXPECT_EQ(c.monthTo, QStringLiteral("05"));
    EXPECT_EQ(c.detailChoice, 2);
    EXPECT_EQ(c.textFilter, QStringLiteral("办公"));
    EXPECT_EQ(c.amountFrom, QStringLiteral("100"));
    EXPECT_EQ(c.amountTo, QStringLiteral("900"));
    EXPECT_EQ(c.depth, 3);
    EXPECT_FALSE(c.periodRange);
    EXPECT_EQ(c.dayFrom, QStringLiteral("01"));
    EXPECT_EQ(c.dayTo, QStringLiteral("15"));
    EXPECT_EQ(c.ToList(), storedList());
}

// Empty entries read as the defaults handed in, texts that are not numbers as 0; what is
// written is numbers, and the unused entries stay empty.
TEST(BookConditions, EmptyEntriesReadTheDefaults)
{
    const QStringList empty(QoBookConditions::kEntries, QString());
    const QoBookConditions plain = QoBookConditions::FromList(empty);
    EXPECT_EQ(plain.format, -1);
    EXPECT_EQ(plain.columnOption, -3);
    EXPECT_EQ(plain.moveGroup, -1);
    EXPECT_EQ(plain.depth, -1);
    EXPECT_FALSE(plain.periodRange);

    QoBookConditions defaults;
    defaults.depth = 0;
    EXPECT_EQ(QoBookConditions::FromList(empty, defaults).depth, 0);

    QStringList garbled = storedList();
    garbled[22] = QStringLiteral("x");
    garbled[32] = QStringLiteral(" ");
    const QoBookConditions c = QoBookConditions::FromList(garbled);
    EXPECT_EQ(c.format, 0);
    EXPECT_EQ(c.depth, -1);

    const QStringList written = plain.ToList();
    ASSERT_EQ(written.size(), QoBookConditions::kEntries);
    EXPECT_EQ(written.at(22), QStringLiteral("-1"));
    EXPECT_EQ(written.at(33), QStringLiteral("0"));
    for (const int unused : {20, 21, 36})
        EXPECT_TRUE(written.at(unused).isEmpty()) << unused;
}
