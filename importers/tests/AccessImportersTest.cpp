#include "importers/AccessImporters.h"

#include <gtest/gtest.h>

// A voucher keeps its number while it is free and fits four digits; a taken or too large one
// gets the number after the highest its month and class claim, past 9999 the lowest gap, and
// every change is listed. Months and classes number apart.
TEST(AccessImportersTest, VoucherNumbersStayUniqueAndChangesAreListed)
{
    CCwChgVoucherNumbers numbers;
    for (qint64 n : {1, 12, 12, 10001})
        numbers.Claim(QStringLiteral("202303"), QStringLiteral("记"), n);
    numbers.Claim(QStringLiteral("202304"), QStringLiteral("记"), 12);
    QStringList listed;
    const struct {
        const char* month;
        const char* letters;
        qint64 number;
        const char* sequence;
    } takes[] = {
        {"202303", "记", 12, "0012"},    {"202303", "记", 10001, "0013"}, {"202303", "记", 12, "0014"},
        {"202303", "记", 1, "0001"},     {"202304", "记", 12, "0012"},    {"202303", "收", 12, "0012"},
        {"202303", "记", 0, "0015"},     {"202303", "记", -3, "0016"},
    };
    for (const auto& t : takes)
        EXPECT_EQ(numbers.Take(QString::fromLatin1(t.month), QString::fromUtf8(t.letters), t.number, listed),
                  QString::fromLatin1(t.sequence))
            << t.month << ' ' << t.number;
    EXPECT_EQ(listed.size(), 4) << listed.join(u'\n').toStdString();
    EXPECT_TRUE(listed.at(0).contains(QStringLiteral("记10001")) && listed.at(0).contains(QStringLiteral("记0013")))
        << listed.at(0).toStdString();
    EXPECT_TRUE(listed.at(1).contains(QStringLiteral("记12")) && listed.at(1).contains(QStringLiteral("记0014")));
}

TEST(AccessImportersTest, PastTheLastNumberTheGapsAreUsedThenNothing)
{
    CCwChgVoucherNumbers numbers;
    QStringList listed;
    numbers.Claim(QStringLiteral("202301"), QString(), 9999);
    EXPECT_EQ(numbers.Take(QStringLiteral("202301"), QString(), 9999, listed), QStringLiteral("9999"));
    EXPECT_EQ(numbers.Take(QStringLiteral("202301"), QString(), 9999, listed), QStringLiteral("0001"));
    for (int n = 2; n < 9999; ++n)
        ASSERT_EQ(numbers.Take(QStringLiteral("202301"), QString(), n, listed), QString::number(n).rightJustified(4, u'0'));
    listed.clear();
    EXPECT_EQ(numbers.Take(QStringLiteral("202301"), QString(), 5, listed), QString());
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(listed.first().contains(QStringLiteral("未转换")));
}

TEST(AccessImportersTest, NamesYearsAndDates)
{
    const struct {
        const char* name;
        bool plain;
    } names[] = {{"fitemss00", true},  {"Fitem_Class", true}, {"_x", true},         {"", false},
                 {"9table", false},    {"Code;Select", false}, {"a b", false},      {"t--", false},
                 {"表一", false},       {"[Code]", false}};
    for (const auto& n : names)
        EXPECT_EQ(IsPlainSqlName(QString::fromUtf8(n.name)), n.plain) << n.name;

    const struct {
        const char* name;
        int year;
    } folders[] = {{"2005", 2005}, {"1900", 1900}, {"9999", 9999}, {"05", 0},   {"2005a", 0},
                   {"20201", 0},    {"19x9", 0},    {"1899", 0},    {"２０２０", 0}, {"", 0}};
    for (const auto& f : folders)
        EXPECT_EQ(YearOfFolderName(QString::fromUtf8(f.name)), f.year) << f.name;

    QStringList listed;
    EXPECT_TRUE(IsVoucherDateInYear(QStringLiteral("20230305"), 2023, QStringLiteral("202303"), QStringLiteral("记1"), listed));
    EXPECT_FALSE(IsVoucherDateInYear(QStringLiteral("20221231"), 2023, QStringLiteral("202312"), QStringLiteral("记2"), listed));
    EXPECT_FALSE(IsVoucherDateInYear(QString(), 2023, QStringLiteral("202312"), QStringLiteral("记3"), listed));
    EXPECT_EQ(listed.size(), 2);

    EXPECT_TRUE(IsLeafCode(QStringLiteral("100201"), {"1002", "100201", "1001"}));
    EXPECT_FALSE(IsLeafCode(QStringLiteral("1002"), {"1002", "100201"}));
    EXPECT_DOUBLE_EQ(SourceNumber(QVariant()), 0);
    EXPECT_DOUBLE_EQ(SourceNumber(QStringLiteral(" -12.5 ")), -12.5);
    EXPECT_DOUBLE_EQ(SourceNumber(QStringLiteral("x")), 0);
}
