#include "vouchers/VoucherConditions.h"

#include <gtest/gtest.h>

namespace {

// A list as the voucher window stored it after saving voucher JZ0003 of unit 0101 in April
// 2023, with the operator's filters and options set.
QStringList storedList()
{
    return {"202304", "0001",     "20230415", "0101", "0",   "J",   "001", "002",
            "-1",     "",         "",         "20230418", "1", "1", "0",  "JZ",
            "003",    "1",        "2",        "0",        "2",  "255", "202304_JZ0003_0101"};
}

} // namespace

// Each entry of a list stored earlier is read under its name: the selection, the next new
// voucher's date, letters and cashier, the options and the chosen keys.
TEST(VoucherConditions, AStoredListReadsUnderItsNames)
{
    const QoVoucherConditions c = QoVoucherConditions::FromList(storedList());
    EXPECT_EQ(c.period, QStringLiteral("202304"));
    EXPECT_EQ(c.number, QStringLiteral("0001"));
    EXPECT_EQ(c.date, QStringLiteral("20230415"));
    EXPECT_EQ(c.unit, QStringLiteral("0101"));
    EXPECT_EQ(c.letters, QStringLiteral("J"));
    EXPECT_EQ(c.maker, QStringLiteral("001"));
    EXPECT_EQ(c.reviewer, QStringLiteral("002"));
    EXPECT_EQ(c.flagFilter, QStringLiteral("-1"));
    EXPECT_EQ(c.nextDate, QStringLiteral("20230418"));
    EXPECT_EQ(c.showSummary, QStringLiteral("1"));
    EXPECT_EQ(c.printAttached, QStringLiteral("0"));
    EXPECT_EQ(c.nextLetters, QStringLiteral("JZ"));
    EXPECT_EQ(c.cashier, QStringLiteral("003"));
    EXPECT_EQ(c.fullNames, QStringLiteral("1"));
    EXPECT_EQ(c.entryMode, QStringLiteral("2"));
    EXPECT_EQ(c.showMainCode, QStringLiteral("0"));
    EXPECT_EQ(c.halfFilter, QStringLiteral("2"));
    EXPECT_EQ(c.colour, QStringLiteral("255"));
    EXPECT_EQ(c.keys, QStringList{QStringLiteral("202304_JZ0003_0101")});
}

// Read and written back, a list is the same list: no entry is lost, moved or rewritten,
// including the entries nothing reads and any number of keys.
TEST(VoucherConditions, ListsRoundTrip)
{
    QStringList distinct;
    for (int i = 0; i < QoVoucherConditions::kFixedEntries + 3; ++i)
        distinct << QStringLiteral("e%1").arg(i);
    const QStringList fresh = QoVoucherConditions().ToList();
    const QStringList noKeys = storedList().mid(0, QoVoucherConditions::kFixedEntries);
    const QStringList lists[] = {storedList(), distinct, fresh, noKeys,
                                 QStringList(QoVoucherConditions::kFixedEntries, QString())};
    for (const QStringList& list : lists)
        EXPECT_EQ(QoVoucherConditions::FromList(list).ToList(), list) << list.join(u'|').toStdString();
}

// A list cut short reads its missing entries empty and is written whole.
TEST(VoucherConditions, AShortListIsWrittenWhole)
{
    const QoVoucherConditions c = QoVoucherConditions::FromList({QStringLiteral("2023"), QStringLiteral("0007")});
    EXPECT_EQ(c.number, QStringLiteral("0007"));
    EXPECT_TRUE(c.flagFilter.isEmpty());
    EXPECT_TRUE(c.keys.isEmpty());
    const QStringList written = c.ToList();
    ASSERT_EQ(written.size(), QoVoucherConditions::kFixedEntries);
    EXPECT_EQ(written.mid(0, 2), (QStringList{QStringLiteral("2023"), QStringLiteral("0007")}));
}
