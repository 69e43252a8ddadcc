/*
 * Checks the helpers that source readers share, without a database or a file on disk. The first
 * test feeds tables of names, folder names, dates, codes and values to the small checks and
 * compares each answer. The second fills one book through a chart, then adds openings and
 * vouchers, so its steps build on each other: an opening is accepted only for an account added
 * before it. Refusals are gathered in a string list that is cleared between stages, so each
 * comparison sees the entries of its own stage.
 */
#include "importers/SourceReaders.h"
#include "importers/CwGrp.h"

#include <gtest/gtest.h>

TEST(SourceReadersTest, NamesYearsAndDates)
{
    // A plain name starts with a letter or underscore. A leading digit, a space, a semicolon, a
    // dash, brackets, Chinese characters or an empty name each make it fail, even where a database
    // would accept the name in brackets.
    const struct {
        const char* name;
        bool plain;
    } names[] = {{"fitemss00", true},  {"Fitem_Class", true}, {"_x", true},         {"", false},
                 {"9table", false},    {"Code;Select", false}, {"a b", false},      {"t--", false},
                 {"表一", false},       {"[Code]", false}};
    for (const auto& n : names)
        EXPECT_EQ(IsPlainSqlName(QString::fromUtf8(n.name)), n.plain) << n.name;

    // The whole folder name must be a year from 1900 to 9999 in four ASCII digits. Anything else
    // gives 0, as 1899, 20201 and the full-width digits do.
    const struct {
        const char* name;
        int year;
    } folders[] = {{"2005", 2005}, {"1900", 1900}, {"9999", 9999}, {"05", 0},   {"2005a", 0},
                   {"20201", 0},    {"19x9", 0},    {"1899", 0},    {"２０２０", 0}, {"", 0}};
    for (const auto& f : folders)
        EXPECT_EQ(YearOfFolderName(QString::fromUtf8(f.name)), f.year) << f.name;

    // The year is taken from the date, not from the period: 20221231 fails for 2023 although its
    // period is 202312. An empty date fails too. The two refusals leave two entries, and the
    // accepted date adds none.
    QStringList listed;
    EXPECT_TRUE(IsVoucherDateInYear(QStringLiteral("20230305"), 2023, QStringLiteral("202303"), QStringLiteral("记1"), listed));
    EXPECT_FALSE(IsVoucherDateInYear(QStringLiteral("20221231"), 2023, QStringLiteral("202312"), QStringLiteral("记2"), listed));
    EXPECT_FALSE(IsVoucherDateInYear(QString(), 2023, QStringLiteral("202312"), QStringLiteral("记3"), listed));
    EXPECT_EQ(listed.size(), 2);

    // A code is a leaf when no longer code in the list begins with it, so 100201 under 1002 makes
    // 1002 a parent. The code's own presence in the list doesn't count against it.
    EXPECT_TRUE(IsLeafCode(QStringLiteral("100201"), {"1002", "100201", "1001"}));
    EXPECT_FALSE(IsLeafCode(QStringLiteral("1002"), {"1002", "100201"}));
    // A null value and text that is no number both read as 0, and blanks around a number are
    // ignored.
    EXPECT_DOUBLE_EQ(SourceNumber(QVariant()), 0);
    EXPECT_DOUBLE_EQ(SourceNumber(QStringLiteral(" -12.5 ")), -12.5);
    EXPECT_DOUBLE_EQ(SourceNumber(QStringLiteral("x")), 0);
}

// The chart a reader fills takes each code once, and its openings stand on its accounts; a
// voucher without lines stays out of the book. Each refusal is listed as the conversion list
// shows it.
TEST(SourceReadersTest, TheChartTakesEachCodeOnceAndHoldsItsOpeningsAndVouchers)
{
    CQoConvertedBook book;
    CQoSourceChart chart(book);
    QStringList listed;
    const struct {
        const char* code;
        const char* name;
        bool listRepeat;
        bool taken;
    } accounts[] = {{"1001", "现金", true, true},  {"1002", "银行", true, true},   {"1001", "现金二", true, false},
                    {"", "无码", true, false},      {"1002", "银行二", false, false}, {"100201", "工行", false, true}};
    // Passing a null list refuses a repeat silently, as for the second 1002. The empty code is
    // refused without an entry even though a list is passed, so only the second 1001 is listed.
    for (const auto& a : accounts) {
        CQoBookAccount account;
        account.code = QString::fromUtf8(a.code);
        account.name = QString::fromUtf8(a.name);
        EXPECT_EQ(chart.Add(account, a.listRepeat ? &listed : nullptr), a.taken) << a.code << ' ' << a.name;
    }
    QStringList names;
    for (const CQoBookAccount& account : std::as_const(book.chart))
        names << account.code + account.name;
    // The first account of a code keeps its name, and the order of adding is kept.
    EXPECT_EQ(names, (QStringList{"1001现金", "1002银行", "100201工行"}));
    EXPECT_EQ(listed, QStringList{QStringLiteral("科目1001重复，未转换")});
    EXPECT_TRUE(chart.Contains(QStringLiteral("100201")));
    EXPECT_FALSE(chart.Contains(QString()));

    listed.clear();
    CQoBookOpening opening;
    opening.account = QStringLiteral("1001");
    opening.amount = 10;
    EXPECT_TRUE(chart.AddOpening(opening, opening.account, listed));
    // The label passed beside the opening is what the message shows: the entry names 内码7, not the
    // code 1009 that was looked up.
    opening.account = QStringLiteral("1009");
    EXPECT_FALSE(chart.AddOpening(opening, QStringLiteral("（内码7）"), listed));
    opening.account.clear();
    EXPECT_FALSE(chart.AddOpening(opening, QStringLiteral("（编号8）"), listed));
    ASSERT_EQ(book.openings.size(), 1);
    EXPECT_EQ(book.openings.first().account, QStringLiteral("1001"));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("年初余额：科目（内码7）不存在，未转换"),
                                   QStringLiteral("年初余额：科目（编号8）不存在，未转换")}));

    listed.clear();
    CQoBookVoucher voucher;
    voucher.number = 1;
    EXPECT_FALSE(AddSourceVoucher(book, voucher, QStringLiteral("202303"), QStringLiteral("记1"), listed));
    // One line is enough, even a default one; the same voucher that was just refused is now taken.
    voucher.lines << CQoBookLine();
    EXPECT_TRUE(AddSourceVoucher(book, voucher, QStringLiteral("202303"), QStringLiteral("记1"), listed));
    EXPECT_EQ(book.vouchers.size(), 1);
    EXPECT_EQ(listed, QStringList{QStringLiteral("凭证 202303 记1：没有分录，未转换")});
}

// A set's years run from its first to its last, each read from its file.
TEST(SourceReadersTest, ASetTakesTheYearsFromItsFirstToItsLast)
{
    CCwGrp set;
    AddSourceYears(set, QStringLiteral("a.mdb"), 2020, 2022);
    AddSourceYears(set, QStringLiteral("b.mdb"), 2024, 2024);
    // Bounds that are no years give none, though part of the span would be years.
    AddSourceYears(set, QStringLiteral("c.mdb"), 2026, 2025);
    AddSourceYears(set, QStringLiteral("d.mdb"), 1880, 1905);
    AddSourceYears(set, QStringLiteral("e.mdb"), 9990, 10001);
    AddSourceYears(set, QStringLiteral("f.mdb"), 0, 0);
    // The gap at 2023 stays open, because each call adds just its own span.
    EXPECT_EQ(set.Years, (QList<int>{2020, 2021, 2022, 2024}));
    // 2021 lies inside the first span, so years between the bounds are tied to the file as well.
    EXPECT_EQ(set.FileOfYear(2021), QStringLiteral("a.mdb"));
    EXPECT_EQ(set.FileOfYear(2024), QStringLiteral("b.mdb"));
}
