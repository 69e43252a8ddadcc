/*
 * Checks how analysis rows are built, thinned out and nested, with hand-made records and amounts
 * instead of a database. The builder tests put one record list per row key into the lists,
 * describe the shown cells in a layout, and read back rows in which the hidden key codes follow
 * the shown cells. Those codes are compared as texts such as "01|1001", so an expectation gives
 * both the order of the rows and their place in the tree. Other tests call the functions for empty
 * rows, key amounts, nesting and the query plan directly.
 */
#include "books/analysis/AnalysisRows.h"

#include "accounts/CQoPrj.h"

#include <gtest/gtest.h>

namespace {

// The name is the code with a fixed mark in front, so an expected name can be read off the code. A
// sub-code names its parent and sits one level deeper, as 100201 does under 1002 at level 1.
CQords record(const QString& code, const QString& parent, int level, const QString& unit = {}, int direction = 1)
{
    CQoPrj r;
    r.GetStr(CQoPrj::ColUnit) = unit;
    r.GetLong(CQoPrj::ColLevel) = level;
    r.GetStr(CQoPrj::ColCode) = code;
    r.GetStr(CQoPrj::ColParent) = parent;
    r.GetStr(CQoPrj::ColName) = QStringLiteral("名") + code;
    r.GetLong(CQoPrj::ColDirection) = direction;
    return r;
}

// Appends one amount row. Row i is whatever stands at index i of each list, so a call must add
// exactly one entry to every list filled here; a list left out would shift the rows after it.
void amountRow(CQoPeriodAmounts& a, const QString& account, double balance, const QString& auxA = {},
               const QString& unit = {})
{
    // Of the item lists 0 to 14 only list 0 gets a code, which is why the tests use row key 0 for
    // their items.
    for (int i = 0; i < 15; ++i)
        a.texts[i] << (i == 0 ? auxA : QString());
    a.texts[15] << account;
    a.texts[16] << unit;
    a.texts[17] << "0";
    a.texts[18] << "0";
    a.texts[19] << "0";
    a.texts[20] << "A";
    a.numbers[0] << balance;
    for (int j = 1; j < 7; ++j)
        a.numbers[j] << 0;
}

// The hidden codes of each row at the row keys given, joined by "|".
QStringList keysOf(const QList<QStringList>& rows, int shown, int keys)
{
    QStringList out;
    for (const QStringList& r : rows) {
        // value() gives an empty string past the end of a row, so a row that is too short shows up
        // as a failed comparison and not as a crash.
        QStringList k;
        for (int i = 0; i < keys; ++i)
            k << r.value(shown + i);
        out << k.join(u'|');
    }
    return out;
}

} // namespace

TEST(AnalysisRows, ItemsOfAThenAccountsWithoutACode)
{
    CCkReportContext report;
    report.rowKeys[0] = 0;
    report.rowKeys[1] = kQoKeyAccount;
    CCkRowLayout layout;
    layout.shownCount = 2;
    layout.namePos = 1;
    layout.classLed = true;
    QList<CCkKeyRecords> lists(17);
    // lists[i] belongs to rowKeys[i]. Each of the 2 items gives its own row and 2 account rows,
    // then the accounts come once more without an item: 2 * 3 + 2 = 8 rows.
    lists[0] = {record("01", {}, 0), record("02", {}, 0)};
    lists[1] = {record("1001", {}, 0), record("2001", {}, 0, {}, -1)};
    CQoPeriodAmounts amounts;
    CCkRowBuilder builder(report, layout, lists, amounts);
    const QList<QStringList> rows = builder.Build();
    EXPECT_EQ(keysOf(rows, 2, 2), (QStringList{"01|", "01|1001", "01|2001", "02|", "02|1001", "02|2001", "|1001",
                                               "|2001"}));
    // The direction of the account row; the names indented by their depth.
    EXPECT_EQ(rows.at(2).value(2 + 17), "-1");
    // Both rows hold account 1001 at level 0. Below item 01 it is indented by two spaces, without
    // an item by none, so the indent here comes from the row's place and not from the record's
    // level.
    EXPECT_EQ(rows.at(1).value(1), QStringLiteral("  名1001"));
    EXPECT_EQ(rows.at(6).value(1), QStringLiteral("名1001"));
}

TEST(AnalysisRows, UnitKeyHidesOtherUnitsAccounts)
{
    CCkReportContext report;
    report.rowKeys[0] = kQoKeyUnit;
    report.rowKeys[1] = kQoKeyAccount;
    CCkRowLayout layout;
    layout.shownCount = 1;
    layout.classLed = true;
    QList<CCkKeyRecords> lists(17);
    lists[0] = {record("01", {}, 0), record("02", {}, 0)};
    // 1001 belongs to unit 01, 1003 to unit 02 and 1002 to none. The account without a unit
    // appears under both units and again in the closing block; the others appear only under their
    // own.
    lists[1] = {record("1001", {}, 0, "01"), record("1002", {}, 0), record("1003", {}, 0, "02")};
    CQoPeriodAmounts amounts;
    CCkRowBuilder builder(report, layout, lists, amounts);
    EXPECT_EQ(keysOf(builder.Build(), 1, 2),
              (QStringList{"01|", "01|1001", "01|1002", "02|", "02|1002", "02|1003", "|1002"}));
}

TEST(AnalysisRows, SubAccountsCarryTheDeeperKeysAndFlatModeKeepsLeaves)
{
    CCkReportContext report;
    report.rowKeys[0] = kQoKeyAccount;
    report.rowKeys[1] = 0;
    CCkRowLayout layout;
    layout.shownCount = 4; // code and name of the account, code and name of A
    // codePos and levelPos are indexed by the key itself, whereas lists follows the order of the
    // row keys.
    layout.codePos[kQoKeyAccount] = 0;
    layout.levelPos[kQoKeyAccount][0] = 1;
    layout.codePos[0] = 2;
    layout.levelPos[0][0] = 3;
    QList<CCkKeyRecords> lists(17);
    lists[0] = {record("1002", {}, 0), record("100201", "1002", 1), record("100202", "1002", 1)};
    lists[1] = {record("01", {}, 0)};
    CQoPeriodAmounts amounts;
    {
        layout.classLed = true;
        CCkRowBuilder builder(report, layout, lists, amounts);
        CCkKeyCodes codes;
        std::array<int, kCkRowKeys> levels{};
        // Starts at row key 0 with no codes chosen and all levels zero; the rows are gathered in
        // builder.rows.
        builder.BuildRows(0, codes, levels);
        // The parent has no rows of group A under it; its leaves do.
        EXPECT_EQ(keysOf(builder.rows, 4, 2),
                  (QStringList{"1002|", "100201|", "100201|01", "100202|", "100202|01", "|01"}));
        EXPECT_EQ(builder.rows.at(1).value(0), QStringLiteral(" 100201"));
    }
    // Now the heading rows such as "100201|" go too, and account and item stand side by side in
    // one row. The closing row of item 01 has blank account cells.
    layout.classLed = false;
    CCkRowBuilder builder(report, layout, lists, amounts);
    const QList<QStringList> rows = builder.Build();
    ASSERT_EQ(keysOf(rows, 4, 2), (QStringList{"100201|01", "100202|01", "|01"}));
    EXPECT_EQ(rows.at(0).mid(0, 4), (QStringList{"100201", QStringLiteral("名100201"), "01", QStringLiteral("名01")}));
    EXPECT_EQ(rows.at(2).mid(0, 4), (QStringList{"", "", "01", QStringLiteral("名01")}));
}

TEST(AnalysisRows, EmptyRowsGoOnlyWithTheirBranch)
{
    CCkReportContext report;
    report.rowKeys[0] = kQoKeyAccount;
    CCkRowLayout layout;
    layout.shownCount = 1;
    layout.classLed = true;
    QList<CCkKeyRecords> lists(17);
    lists[0] = {record("1002", {}, 0), record("100201", "1002", 1), record("100202", "1002", 1), record("2001", {}, 0)};
    CQoPeriodAmounts amounts;
    // This one amount also keeps 1002, a prefix of 100202, while 100201 and 2001 find nothing.
    amountRow(amounts, "100202", 5);
    // Without the flag every record gives a row; with it the records without amounts go at once.
    CCkRowBuilder all(report, layout, lists, amounts);
    QList<QStringList> rows = all.Build();
    // The flags in zero are matched to these rows by index, so there must be exactly four, in the
    // order 1002, 100201, 100202, 2001.
    ASSERT_EQ(rows.size(), 4);
    layout.deleteEmpty = true;
    CCkRowBuilder some(report, layout, lists, amounts);
    EXPECT_EQ(keysOf(some.Build(), 1, 1), (QStringList{"1002", "100202"}));

    // Deleting zero rows from the bottom: the zero parent stays while a child has amounts,
    // and goes once all its children are gone.
    QList<bool> zero = {true, true, false, true};
    // Captures zero by reference, so assigning new flags below changes the answers without a new
    // lambda.
    auto isZero = [&](int r) { return zero.value(r); };
    QList<QStringList> kept = rows;
    // 2001 goes, 100202 stays, 100201 goes, and 1002 stays because 100202 is left; the result is
    // the number of rows removed.
    EXPECT_EQ(DeleteEmptyRows(report, kept, 1, isZero), 2);
    EXPECT_EQ(keysOf(kept, 1, 1), (QStringList{"1002", "100202"}));
    zero = {true, true, true, true};
    kept = rows;
    EXPECT_EQ(DeleteEmptyRows(report, kept, 1, isZero), 4);
}

// Rows by account and item without amounts go; the rows kept are those whose codes some
// amount row has: items by prefix and empty, accounts by prefix, class letters leading, items
// whose code sorts among others; each row kept exactly when KeyHasAmounts, reading every
// amount row, finds one.
TEST(AnalysisRows, EmptyRowsByAccountAndItemAreThoseWithoutAmounts)
{
    CQoPeriodAmounts amounts;
    amountRow(amounts, "100101", 5, "0102");
    // A balance of zero still counts as an amount row: "100101|02" is among the rows kept below.
    amountRow(amounts, "100101", 0, "02");
    amountRow(amounts, "100102", 1, "");
    amountRow(amounts, "1002", 2, "0101");
    amountRow(amounts, "6001", 3, "03");
    // Out of code order on purpose of the check: the result must not depend on amount rows
    // arriving sorted.
    amountRow(amounts, "100101", 4, "0101");
    amountRow(amounts, "2001", 1, "", "9");
    for (const bool classes : {false, true}) {
        SCOPED_TRACE(classes ? "class letters" : "accounts");
        CCkReportContext report;
        report.rowKeys[0] = kQoKeyAccount;
        report.rowKeys[1] = 0;
        report.accountClassLeading = classes;
        CCkRowLayout layout;
        layout.shownCount = 1;
        layout.classLed = true;
        QList<CCkKeyRecords> lists(17);
        lists[0] = {record("1001", {}, 0), record("100101", "1001", 1), record("100102", "1001", 1),
                    record("1002", {}, 0),   record("2001", {}, 0),        record("6001", {}, 0)};
        if (classes)
            lists[0].prepend(record("B", {}, 0));
        lists[1] = {record("01", {}, 0), record("0101", "01", 1), record("0102", "01", 1), record("02", {}, 0),
                    record("03", {}, 0)};
        CCkRowBuilder all(report, layout, lists, amounts);
        const QList<QStringList> every = all.Build();
        QStringList expected;
        // Asks KeyHasAmounts about each row of the full build; the builder's own deletion must
        // then leave the same rows in the same order.
        for (const QStringList& row : every) {
            CCkKeyCodes codes;
            for (int i = 0; i < kCkRowKeys; ++i)
                codes[i] = row.value(1 + i);
            if (KeyHasAmounts(report, codes, amounts))
                expected << row.value(1) + u'|' + row.value(2);
        }
        layout.deleteEmpty = true;
        CCkRowBuilder some(report, layout, lists, amounts);
        EXPECT_EQ(keysOf(some.Build(), 1, 2), expected);
        // Fixed cases, so that the two ways cannot agree on a wrong answer unnoticed. "100101|01"
        // stays because 01 is a prefix of 0101 and 0102.
        for (const char* kept : {"100101|01", "100101|0101", "100101|0102", "100101|02", "100102|", "1002|0101", "6001|03"})
            EXPECT_TRUE(expected.contains(QString::fromLatin1(kept))) << kept;
        // "|01" goes although items 0101 and 0102 have amounts: those rows carry an account, and
        // an empty account code does not stand for every account.
        for (const char* gone : {"100101|03", "100102|01", "1002|0102", "1002|02", "2001|01", "|01"})
            EXPECT_FALSE(expected.contains(QString::fromLatin1(gone))) << gone;
        EXPECT_EQ(expected.contains(QStringLiteral("B|")), classes);
    }
}

TEST(AnalysisRows, KeyAmountsByPrefixEmptyCodeAndClassLetter)
{
    CCkReportContext report;
    report.rowKeys[0] = kQoKeyAccount;
    report.rowKeys[1] = 0;
    CQoPeriodAmounts amounts;
    amountRow(amounts, "1001", 5, "01");
    amountRow(amounts, "6001", 5);
    CCkKeyCodes codes;
    // With no code set the answer is no, even though amount rows exist.
    EXPECT_FALSE(KeyHasAmounts(report, codes, amounts));
    codes[0] = "10";
    EXPECT_TRUE(KeyHasAmounts(report, codes, amounts));
    codes[1] = "02";
    EXPECT_FALSE(KeyHasAmounts(report, codes, amounts));
    codes[0] = "6001";
    codes[1] = "";
    EXPECT_TRUE(KeyHasAmounts(report, codes, amounts));
    // No account begins with B, so it fails as a prefix and matches only once it is read as a
    // class letter.
    codes[0] = "B";
    EXPECT_FALSE(KeyHasAmounts(report, codes, amounts));
    report.accountClassLeading = true;
    EXPECT_TRUE(KeyHasAmounts(report, codes, amounts));
}

TEST(AnalysisRows, EmptyCodeIsNobodysPrefixInTheTotals)
{
    // A class-led table whose rows after the last account carry no code at row key 0: they
    // are not nested under the empty code of an earlier row.
    const int shown = 1;
    // shown is used without a capture, which works only while it stays a const int with a constant
    // initial value.
    auto row = [](const QString& code0, const QString& code1) {
        QStringList r(1 + kCkHiddenCells);
        r[shown + 0] = code0;
        r[shown + 1] = code1;
        return r;
    };
    const QList<QStringList> rows = {row("1002", ""), row("100201", ""), row("", "01"), row("", "02"), row("2001", "")};
    EXPECT_FALSE(IsNestedRow(rows, 0, shown));
    EXPECT_TRUE(IsNestedRow(rows, 1, shown));
    EXPECT_FALSE(IsNestedRow(rows, 2, shown));
    EXPECT_FALSE(IsNestedRow(rows, 3, shown));
    // Every string starts with the empty string, so a bare prefix test would wrongly nest 2001
    // under the row before it.
    EXPECT_FALSE(IsNestedRow(rows, 4, shown));
}

TEST(AnalysisRows, QueryPlanFromCollectedCalls)
{
    CCkQueryPlan plan;
    PlanQueries({"0A0y", "0A1f1001\\A01", "1B2n", "0A0f01\\\\", "0A0y"}, plan);
    // A code is ten times the ledger letter plus the call's leading digit: "1B2n" gives 10 * 66 +
    // 1 = 661. The four calls beginning with 0A share one entry, 650.
    EXPECT_EQ(plan.codes, (QList<int>{10 * 'A' + 0, 10 * 'B' + 1}));
    EXPECT_EQ(plan.balance, 1);
    EXPECT_EQ(plan.scope, 2);
    EXPECT_EQ(plan.used[0], 1);
    EXPECT_EQ(plan.used[kQoKeyAccount], 1);
    EXPECT_EQ(plan.used[kQoKeyUnit], 1);
    EXPECT_EQ(plan.used[1], 0);
    EXPECT_EQ(BookOfLedgerDigit(0), 1);
    EXPECT_EQ(BookOfLedgerDigit(1), 2);
    // The mapping is no fixed offset: 0 and 1 go up by one, 5 and 6 go down by one.
    EXPECT_EQ(BookOfLedgerDigit(5), 4);
    EXPECT_EQ(BookOfLedgerDigit(6), 5);
}
