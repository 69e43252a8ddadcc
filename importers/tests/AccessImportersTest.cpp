/*
 * Checks small helper functions without opening a database: which names pass as plain SQL names,
 * which folder names count as years, when a voucher date is refused, which codes are leaves and
 * how source values become numbers.
 */
#include "importers/AccessImporters.h"

#include <gtest/gtest.h>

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

    // Year 0 means the name is no year: 1899 lies just below the lowest year taken here, and
    // full-width digits are refused too.
    const struct {
        const char* name;
        int year;
    } folders[] = {{"2005", 2005}, {"1900", 1900}, {"9999", 9999}, {"05", 0},   {"2005a", 0},
                   {"20201", 0},    {"19x9", 0},    {"1899", 0},    {"２０２０", 0}, {"", 0}};
    for (const auto& f : folders)
        EXPECT_EQ(YearOfFolderName(QString::fromUtf8(f.name)), f.year) << f.name;

    // The three calls share one list; the two refused dates add a line each and the accepted one
    // adds none.
    QStringList listed;
    EXPECT_TRUE(IsVoucherDateInYear(QStringLiteral("20230305"), 2023, QStringLiteral("202303"), QStringLiteral("记1"), listed));
    EXPECT_FALSE(IsVoucherDateInYear(QStringLiteral("20221231"), 2023, QStringLiteral("202312"), QStringLiteral("记2"), listed));
    EXPECT_FALSE(IsVoucherDateInYear(QString(), 2023, QStringLiteral("202312"), QStringLiteral("记3"), listed));
    EXPECT_EQ(listed.size(), 2);

    // 1002 stops being a leaf once 100201, which begins with it, is among the codes.
    EXPECT_TRUE(IsLeafCode(QStringLiteral("100201"), {"1002", "100201", "1001"}));
    EXPECT_FALSE(IsLeafCode(QStringLiteral("1002"), {"1002", "100201"}));
    EXPECT_DOUBLE_EQ(SourceNumber(QVariant()), 0);
    EXPECT_DOUBLE_EQ(SourceNumber(QStringLiteral(" -12.5 ")), -12.5);
    EXPECT_DOUBLE_EQ(SourceNumber(QStringLiteral("x")), 0);
}
