/*
 * Checks the ledger query helpers at two depths. The plain tests compare generated condition text,
 * scaled amounts and level numbers without a database. The parameterised tests write rows through
 * row(), query them back through the fixture's db and compare the result with sums worked out by
 * hand. Period results are parallel columns: one index j across numbers[] and texts[] is one
 * entry, with the account in texts[15] and the amount kind in texts[18]. Since entries come in no
 * fixed order, tests expecting several accounts sort them or look them up by account before
 * comparing.
 */
#include "VoucherCoreFixture.h"

#include "ledger/LedgerQueries.h"

#include "accounts/CQoPrj.h"

#include <QMap>

#include <vector>

#include <gtest/gtest.h>

// ---- Conditions and helpers without a data file ----

TEST(LedgerQueryTexts, BookConditionOfTheAccountingBook)
{
    CCwBill pattern;
    pattern.GetStr(CCwBill::ColAccount) = QStringLiteral("1001");
    const QString c = BuildBookCondition(1, QString(), -1, 0, pattern, false);
    EXPECT_TRUE(c.contains(QStringLiteral("jc='0'"))) << c.toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("OPR1<>''"))) << c.toStdString();
    // The third argument is the flag to select, and -1 means no condition on BZ at all; passing 2
    // below produces BZ='2'.
    EXPECT_FALSE(c.contains(QStringLiteral("BZ="))) << c.toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("KNO Like"))) << c.toStdString();

    // Two arguments change at once here: the flag 2 adds the BZ condition, and the final true lets
    // unreviewed rows in by leaving out OPR1<>''.
    const QString flagged = BuildBookCondition(1, QString(), 2, 0, pattern, true);
    EXPECT_TRUE(flagged.contains(QStringLiteral("BZ='2'"))) << flagged.toStdString();
    EXPECT_FALSE(flagged.contains(QStringLiteral("OPR1"))) << flagged.toStdString();
}

TEST(LedgerQueryTexts, BookFilterOfTheCashierBookTakesTheReconciliation)
{
    const QString c = BuildBookFilter(2, QString(), CCwBill(), true, true, 1, 0, false, -1);
    // The whole string is compared, so an extra condition fails the test. The parentheses matter
    // because And binds tighter than Or in SQL: without them, a condition joined by And would
    // apply to only one of the two DZ values.
    EXPECT_EQ(c, QStringLiteral("(DZ='1' Or DZ='3')"));
    const QString exact = BuildBookFilter(2, QString(), CCwBill(), false, false, -1, 3, false, 1);
    EXPECT_EQ(exact, QStringLiteral("jc='1' And DZ='3'"));
}

TEST(LedgerQueryTexts, ScaleAmountByMoneyUnit)
{
    struct Case {
        double amount;
        int type;
        double expected;
    };
    // Type 0 rounds to two decimals and 1 to whole units; 2, 3, 4, 5 and 6 divide by 100, 1000,
    // 10000, 1000000 and 100000000 before rounding. So 123456.78 with type 4 is 12.35 and gives
    // 12. Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. The value 0.125
    // is exact in binary, so it is a true tie. Type 9 has no unit and leaves 7 as it is.
    const Case cases[] = {
        {123456.78, 4, 12},   {0.125, 0, 0.13},  {2.5, 1, 3},          {-2.5, 1, -3},
        {123456.78, 2, 1235}, {1500, 3, 2},      {250000000, 6, 3},    {-0.125, 0, -0.13},
        {12.344, 0, 12.34},   {49999, 5, 0},     {5500000, 5, 6},      {7, 9, 7},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ScaleAmount(c.amount, c.type), c.expected) << c.amount << " type " << c.type;
}

TEST(LedgerQueryTexts, KeyColumnNamesAndGroupingText)
{
    EXPECT_EQ(GetKeyColumnName(0), QStringLiteral("K0"));
    EXPECT_EQ(GetKeyColumnName(14), QStringLiteral("K14"));
    // The numbering of the key columns is shared with the grouping flags and texts[] further down:
    // 15 is the account column KNO, and the indexes tested above it, 16 and 20, both give HDO.
    EXPECT_EQ(GetKeyColumnName(15), QStringLiteral("KNO"));
    EXPECT_EQ(GetKeyColumnName(16), QStringLiteral("HDO"));
    EXPECT_EQ(GetKeyColumnName(20), QStringLiteral("HDO"));

    QList<CQords> descriptors;
    for (int i = 0; i < 17; ++i) {
        CQoPrj d;
        // Descriptor 3 keeps its code field empty so that the last check reaches the fallback
        // letter, counted from A for index 0, which makes 3 a D.
        if (i != 3)
            d.GetStr(2) = QString::number(i);
        d.GetStr(4) = i == 15 ? QStringLiteral("科目") : QStringLiteral("组%1").arg(i);
        descriptors << d;
    }
    // Both lists are indexed by position in the grouping, not by key column; -1 marks an unused
    // position or no level. Position 0 holds key 15 with level 2, so the text starts with 科目(2).
    // If levels were indexed by key, the 2 would land on 组0 instead.
    QList<int> indexes(17, -1);
    QList<int> levels(17, -1);
    indexes[0] = 15;
    indexes[1] = 0;
    levels[0] = 2;
    EXPECT_EQ(FormatKeyColumnsText(descriptors, indexes, levels), QStringLiteral("科目(2),组0"));
    indexes[2] = 3; // a descriptor without a code shows its letter
    EXPECT_EQ(FormatKeyColumnsText(descriptors, indexes, levels), QStringLiteral("科目(2),组0,D"));
}

TEST(LedgerQueryTexts, SummaryFilterJoinsPatternsKeysAndOptions)
{
    CQoSummaryFilter f;
    f.patterns.include.GetStr(CCwBill::ColAccount) = QStringLiteral("1001;1002");
    f.patterns.exclude.GetStr(CCwBill::ColAux0 + 1) = QStringLiteral("002");
    // The -1 is an empty position and must add nothing. Key 15 adds no not-empty condition either,
    // which is why K1<>'' is followed directly by the HDO<>'' of the extra key.
    f.keyOrder = {-1, 1, 15};
    f.extraKey = 16;
    f.flag = 0;
    const QString c = BuildSummaryFilter(f);
    EXPECT_TRUE(c.startsWith(QStringLiteral("OPR1<>'' And BZ='0'"))) << c.toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("Not(K1 Like"))) << c.toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("And K1<>'' And HDO<>''"))) << c.toStdString();
    EXPECT_TRUE(c.endsWith(QStringLiteral("HB=''"))) << c.toStdString();
}

// The level of each row of a chart read in code order: one below the last row before it that
// holds its parent's code, of its unit or of every unit; 0 where no row before it does, and
// the rows under the first row's parent on the first level.
TEST(LedgerQueryTexts, LevelNumbersFollowTheParentsBeforeEachRow)
{
    struct Row {
        const char* code;
        const char* parent;
        const char* unit;
    };
    // In the first chart, 10020101 of U2 gets 0 because the only 100201 before it belongs to U1;
    // once U2 has its own 100201, 10020102 gets 2. Row 300101 gets 0 since 3001 comes after it,
    // and 1001010101 of U1 gets 3 through parents that carry no unit. In the second chart, 10 is
    // the first row's parent, so 1001 and 1002 are both on level 0. In the third, 100101 gets 1
    // from the later 1001 on level 0; the earlier one on level 1 would give 2.
    const struct {
        std::vector<Row> rows;
        QList<int> levels;
    } cases[] = {
        {{{"1001", "", ""},
          {"100101", "1001", ""},
          {"10010101", "100101", ""},
          {"1002", "", ""},
          {"100201", "1002", "U1"},
          {"10020101", "100201", "U2"},
          {"100201", "1002", "U2"},
          {"10020102", "100201", "U2"},
          {"10020103", "100201", "U1"},
          {"2001", "X", ""},
          {"300101", "3001", ""},
          {"3001", "", ""},
          {"100102", "1001", "U1"},
          {"1001010101", "10010101", "U1"}},
         {0, 1, 2, 0, 1, 0, 1, 2, 2, 0, 0, 0, 1, 3}},
        {{{"1001", "10", ""}, {"100101", "1001", ""}, {"1002", "10", "U1"}, {"100201", "1002", "U2"}}, {0, 1, 0, 0}},
        // A code held twice: the later one is the parent.
        {{{"10", "", ""}, {"1001", "10", ""}, {"1001", "", ""}, {"100101", "1001", ""}}, {0, 1, 0, 1}},
    };
    for (const auto& c : cases) {
        QList<CQords> rows;
        for (const Row& r : c.rows) {
            CQoPrj account(QString::fromLatin1(r.code), QString::fromLatin1(r.parent), QStringLiteral("科目"), 1, 0,
                           QString(), QString());
            account.SetUnit(QString::fromLatin1(r.unit));
            rows << account;
        }
        // The levels are written into the list passed in, and the order of the rows is part of the
        // input: sorting them differently changes the result.
        CQoPrj().SetLevelNumbers(rows);
        QList<int> levels;
        // std::as_const keeps the range loop from detaching the QList, which a loop over a
        // non-const Qt container may do.
        for (const CQords& row : std::as_const(rows))
            levels << int(row.GetLong(CQoPrj::ColLevel));
        EXPECT_EQ(levels, c.levels);
    }
}

// ---- Queries on both engines ----

class LedgerQueriesTest : public VoucherCoreTest {
protected:
    // A reviewed row of the accounting book.
    void row(const QString& date, const QString& account, int f, double amount, double quantity = 0,
             const QString& staff = QString(), const QString& unit = QString(), const QString& ye = QStringLiteral("1"))
    {
        // The month is cut from the date, so 20230115 is filed under 202301 and the two cannot
        // disagree. An f of 1 puts the amount on the debit side and -1 on the credit side; ye "0"
        // makes an opening row, which counts in balances but not in turnovers.
        CCwBill r = line(unit, date.left(6), QStringLiteral("J0001"), account, f, amount, 0, ye);
        r.GetStr(CCwBill::ColDate) = date;
        r.GetDouble(CCwBill::ColQuantity) = quantity;
        r.GetStr(CCwBill::ColAux0 + 1) = staff;
        // The default filter reads reviewed rows only, so a row without a reviewer would silently
        // drop out of the sums.
        r.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
        r.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
        insert(r);
    }
    CQoPeriodAmounts amounts(int yearCode, const QString& begin, const QString& end, const QList<int>& flags,
                             const CQoSummaryFilter& filter = {}, CQoAmountOptions options = {})
    {
        CQoPeriodAmounts out;
        // Nothing but the filled result is handed back, so callers check Count() before they read
        // index 0.
        CCwBill().QueryPeriodAmounts(&db, yearCode, options, filter, begin, end, 0, flags, out);
        return out;
    }
    static QList<int> accountFlag()
    {
        // One flag per key column; a column set to 1 is grouped by and returned in texts[] under
        // the same index. Index 15 alone groups by account.
        QList<int> flags(17, 0);
        flags[15] = 1;
        return flags;
    }
    static QStringList codes(const QList<CQords>& rows)
    {
        QStringList out;
        // Joining code, name and direction, as in 1002:科目1002:1, lets one list comparison check
        // content and order together.
        for (const CQords& r : rows)
            out << r.GetStr(CQoPrj::ColCode) + u':' + r.GetStr(CQoPrj::ColName) + u':'
                    + QString::number(r.GetLong(CQoPrj::ColDirection));
        return out;
    }
};

TEST_P(LedgerQueriesTest, PeriodAmountsOfTheYearAndPeriod)
{
    row(QStringLiteral("20230101"), QStringLiteral("1001"), 1, 500, 0, {}, {}, QStringLiteral("0"));
    row(QStringLiteral("20230115"), QStringLiteral("1001"), 1, 100);
    row(QStringLiteral("20230220"), QStringLiteral("1001"), -1, 30);
    row(QStringLiteral("20230310"), QStringLiteral("1001"), 1, 7);
    row(QStringLiteral("20230410"), QStringLiteral("1001"), 1, 1000);
    // numbers[0] is the balance, debit less credit. Then come pairs of debit and credit: 1 and 2
    // for the period, 3 and 4 from the year's start to the period's end, 5 and 6 for the year.
    // Here the balance is 500 + 100 - 30 + 7 = 577; the opening 500 is missing from the year's
    // debit, 100 + 7 = 107.
    const CQoPeriodAmounts a = amounts('A', QStringLiteral("202302"), QStringLiteral("202303"), accountFlag());
    ASSERT_EQ(a.Count(), 1);
    // Balance to the end of March; February and March; January to March; the whole year,
    // which the rows up to March bound unless the range reads the year.
    const double expected[7] = {577, 7, 30, 107, 30, 107, 30};
    for (int j = 0; j < 7; ++j)
        EXPECT_DOUBLE_EQ(a.numbers[j].at(0), expected[j]) << j;
    CQoAmountOptions wholeYear;
    // Range mode 2 reads past the period's end, but only for the year's pair: April's 1000 lifts
    // the debit to 100 + 7 + 1000 = 1107 while the balance stays at 577.
    wholeYear.rangeMode = 2;
    const CQoPeriodAmounts y =
        amounts('A', QStringLiteral("202302"), QStringLiteral("202303"), accountFlag(), {}, wholeYear);
    ASSERT_EQ(y.Count(), 1);
    EXPECT_DOUBLE_EQ(y.numbers[0].at(0), 577);
    EXPECT_DOUBLE_EQ(y.numbers[5].at(0), 1107);
    // Movements only: the opening row and January stay out of the balance.
    CQoAmountOptions movements;
    movements.balanceFlag = 0;
    const CQoPeriodAmounts m = amounts('A', QStringLiteral("202302"), QStringLiteral("202303"), accountFlag(), {}, movements);
    ASSERT_EQ(m.Count(), 1);
    // With the balance flag off and the default range, the sum starts at the period's start: 7 -
    // 30 = -23.
    EXPECT_DOUBLE_EQ(m.numbers[0].at(0), -23);
    EXPECT_EQ(a.texts[15].at(0), QStringLiteral("1001"));
    EXPECT_EQ(a.texts[18].at(0), QStringLiteral("0"));
    EXPECT_EQ(a.texts[19].at(0), QStringLiteral("0"));
    // The year code goes in as a character value and comes back as text, so a caller can tell the
    // entries of one reading from those of another.
    EXPECT_EQ(a.texts[20].at(0), QStringLiteral("A"));

    // One date: the period is that day alone.
    const CQoPeriodAmounts day = amounts('A', QStringLiteral("20230220"), QStringLiteral("20230220"), accountFlag());
    ASSERT_EQ(day.Count(), 1);
    // Bounds of eight digits select days and those of six select months, so February's 30 is found
    // on its own day.
    EXPECT_DOUBLE_EQ(day.numbers[1].at(0), 0);
    EXPECT_DOUBLE_EQ(day.numbers[2].at(0), 30);
}

// A period without bounds is every period: its sums are the turnovers of every row, where the
// statement once pasted the empty period's condition into its sums and failed with no rows.
TEST_P(LedgerQueriesTest, PeriodAmountsOfAPeriodWithoutBoundsReadEveryPeriod)
{
    row(QStringLiteral("20230101"), QStringLiteral("1001"), 1, 500, 0, {}, {}, QStringLiteral("0"));
    row(QStringLiteral("20230115"), QStringLiteral("1001"), 1, 100);
    row(QStringLiteral("20230220"), QStringLiteral("1001"), -1, 30);
    row(QStringLiteral("20240410"), QStringLiteral("1001"), 1, 1000);
    CQoAmountOptions periodOnly;
    periodOnly.scopes = QoScopePeriod;
    for (const CQoAmountOptions& options : {CQoAmountOptions(), periodOnly}) {
        SCOPED_TRACE(options.scopes);
        const CQoPeriodAmounts a = amounts('A', QString(), QString(), accountFlag(), {}, options);
        ASSERT_EQ(a.Count(), 1) << error().toStdString();
        // The balance takes the opening row, 500 + 100 - 30 + 1000 = 1570, while the debit
        // turnover leaves it out and stops at 1100. Asking for the period scope alone must not
        // change either figure.
        EXPECT_DOUBLE_EQ(a.numbers[0].at(0), 1570);
        EXPECT_DOUBLE_EQ(a.numbers[1].at(0), 1100);
        EXPECT_DOUBLE_EQ(a.numbers[2].at(0), 30);
    }
}

TEST_P(LedgerQueriesTest, YearCodeBReadsTheYearBefore)
{
    row(QStringLiteral("20220210"), QStringLiteral("1001"), 1, 40);
    row(QStringLiteral("20220710"), QStringLiteral("1001"), 1, 60);
    row(QStringLiteral("20230210"), QStringLiteral("1001"), 1, 1000);
    // Year code B moves both bounds back a year, so 202301 to 202303 reads January to March 2022.
    // July's 60 lies after that range and the 1000 of 2023 is out of reach.
    const CQoPeriodAmounts a = amounts('B', QStringLiteral("202301"), QStringLiteral("202303"), accountFlag());
    ASSERT_EQ(a.Count(), 1);
    EXPECT_DOUBLE_EQ(a.numbers[0].at(0), 40); // balance to March 2022
    EXPECT_DOUBLE_EQ(a.numbers[1].at(0), 40); // first quarter of 2022
    CQoAmountOptions wholeYear;
    wholeYear.rangeMode = 2;
    const CQoPeriodAmounts y = amounts('B', QStringLiteral("202301"), QStringLiteral("202303"), accountFlag(), {}, wholeYear);
    ASSERT_EQ(y.Count(), 1);
    // Reading the whole year widens the turnovers only: the balance still ends in March 2022,
    // while the year's debit grows to 40 + 60 = 100.
    EXPECT_DOUBLE_EQ(y.numbers[0].at(0), 40);
    EXPECT_DOUBLE_EQ(y.numbers[5].at(0), 100); // the whole of 2022
    EXPECT_EQ(a.texts[20].at(0), QStringLiteral("B"));
}

// December, where the month after is the next year's January: each period keeps to its own
// months, and the lines either side of the year count only where a balance reaches them.
TEST_P(LedgerQueriesTest, PeriodAmountsAtTheTurnOfTheYear)
{
    // The amounts differ in their power of ten, so a wrong sum shows by its digits which row
    // slipped in or was lost.
    row(QStringLiteral("20221231"), QStringLiteral("1001"), 1, 1);
    row(QStringLiteral("20230110"), QStringLiteral("1001"), -1, 20);
    row(QStringLiteral("20231130"), QStringLiteral("1001"), 1, 300);
    row(QStringLiteral("20231201"), QStringLiteral("1001"), 1, 4000);
    row(QStringLiteral("20231231"), QStringLiteral("1001"), -1, 50000);
    row(QStringLiteral("20240101"), QStringLiteral("1001"), 1, 600000);
    // The 1 of December 2022 reaches the balance but no turnover. The year's debit is 300 + 4000 =
    // 4300 and its credit 20 + 50000 = 50020; the 600000 of January 2024 must appear nowhere.
    const CQoPeriodAmounts a = amounts('A', QStringLiteral("202312"), QStringLiteral("202312"), accountFlag());
    ASSERT_EQ(a.Count(), 1);
    // Balance to December; December; the year to December; the year.
    const double expected[7] = {1 - 20 + 300 + 4000 - 50000, 4000, 50000, 4300, 50020, 4300, 50020};
    for (int j = 0; j < 7; ++j)
        EXPECT_DOUBLE_EQ(a.numbers[j].at(0), expected[j]) << j;
    CQoAmountOptions wholeYear;
    wholeYear.rangeMode = 2;
    const CQoPeriodAmounts y = amounts('A', QStringLiteral("202311"), QStringLiteral("202311"), accountFlag(), {}, wholeYear);
    ASSERT_EQ(y.Count(), 1);
    // The period ends in November, so the balance stops before the two December rows, although the
    // year's pair below includes them.
    EXPECT_DOUBLE_EQ(y.numbers[0].at(0), 1 - 20 + 300);
    EXPECT_DOUBLE_EQ(y.numbers[1].at(0), 300);
    EXPECT_DOUBLE_EQ(y.numbers[5].at(0), 4300);
    EXPECT_DOUBLE_EQ(y.numbers[6].at(0), 50020);
}

// The sums of each period against the rows the statement reads: the first month, a month in
// the middle of the year, a range and the whole year, with the balance from every earlier row
// (the year before too), from the year's start or from the period's start, and to the period's
// end or the year's. The opening counts in the balances, never in the turnovers. An account
// whose lines in the year cancel out gives its entry only where a scope not read holds them;
// one whose cancelling lines lie in the year before gives none.
TEST_P(LedgerQueriesTest, PeriodAmountsOfEachPeriodAndReading)
{
    // For 1001 the balance to January is 100 + 500 + 10 - 3 = 607, to June 607 + 20 - 4 = 623 and
    // to December 623 + 40 = 663. Starting at the year drops the 100 of 2022, so June gives 523;
    // starting at June leaves 20 - 4 = 16.
    row(QStringLiteral("20221215"), QStringLiteral("1001"), 1, 100);
    row(QStringLiteral("20230101"), QStringLiteral("1001"), 1, 500, 0, {}, {}, QStringLiteral("0"));
    row(QStringLiteral("20230110"), QStringLiteral("1001"), 1, 10);
    row(QStringLiteral("20230115"), QStringLiteral("1001"), -1, 3);
    row(QStringLiteral("20230612"), QStringLiteral("1001"), 1, 20);
    row(QStringLiteral("20230620"), QStringLiteral("1001"), -1, 4);
    row(QStringLiteral("20231220"), QStringLiteral("1001"), 1, 40);
    row(QStringLiteral("20240105"), QStringLiteral("1001"), 1, 1000);
    // Both lines of 1002 are on the debit side, 50 and -50, so its turnovers are zero as well as
    // its balance. The two lines of 1003 do the same in 2022.
    row(QStringLiteral("20230610"), QStringLiteral("1002"), 1, 50);
    row(QStringLiteral("20230611"), QStringLiteral("1002"), 1, -50);
    row(QStringLiteral("20221210"), QStringLiteral("1003"), -1, 8);
    row(QStringLiteral("20221211"), QStringLiteral("1003"), -1, -8);
    enum Reading { Balance, FromYear, FromPeriod };
    const struct {
        const char* from;
        const char* to;
        Reading reading;
        int rangeMode;
        double expected[7]; // of 1001
        // It is false where the reading ends in January without the whole year, because the June
        // lines of 1002 are then never read.
        bool cancelled;     // 1002 gives an entry when the year is not read
    } cases[] = {
        {"202301", "202301", Balance, 0, {607, 10, 3, 10, 3, 10, 3}, false},
        {"202306", "202306", Balance, 0, {623, 20, 4, 30, 7, 30, 7}, true},
        {"202302", "202306", Balance, 0, {623, 20, 4, 30, 7, 30, 7}, true},
        {"202301", "202312", Balance, 0, {663, 70, 7, 70, 7, 70, 7}, true},
        {"202301", "202301", Balance, 2, {607, 10, 3, 10, 3, 70, 7}, true},
        {"202306", "202306", Balance, 2, {623, 20, 4, 30, 7, 70, 7}, true},
        {"202301", "202312", Balance, 2, {663, 70, 7, 70, 7, 70, 7}, true},
        {"202301", "202301", FromPeriod, 0, {507, 10, 3, 10, 3, 10, 3}, false},
        {"202306", "202306", FromPeriod, 0, {16, 20, 4, 20, 4, 20, 4}, true},
        {"202302", "202306", FromPeriod, 0, {16, 20, 4, 20, 4, 20, 4}, true},
        {"202301", "202312", FromPeriod, 0, {563, 70, 7, 70, 7, 70, 7}, true},
        {"202306", "202306", FromYear, 1, {523, 20, 4, 30, 7, 30, 7}, true},
        {"202301", "202312", FromYear, 2, {563, 70, 7, 70, 7, 70, 7}, true},
    };
    for (const auto& c : cases) {
        for (const int scopes : {int(QoScopeAll), int(QoScopePeriod)}) {
            SCOPED_TRACE(QStringLiteral("%1-%2 reading %3 range %4 scopes %5")
                             .arg(QLatin1String(c.from), QLatin1String(c.to))
                             .arg(int(c.reading))
                             .arg(c.rangeMode)
                             .arg(scopes)
                             .toStdString());
            CQoAmountOptions options;
            // Only Balance turns the flag on. FromYear and FromPeriod both turn it off and differ
            // by the range mode in the table: 0 starts at the period, 1 and 2 at the year. A new
            // case must keep the label and the mode in step.
            options.balanceFlag = c.reading == Balance ? 1 : 0;
            options.rangeMode = c.rangeMode;
            options.scopes = scopes;
            const CQoPeriodAmounts a =
                amounts('A', QLatin1String(c.from), QLatin1String(c.to), accountFlag(), {}, options);
            QStringList accounts = a.texts[15];
            accounts.sort();
            // With the period scope alone, 1002 still gets an entry, whose numbers are all zero.
            // When all scopes are read, the sums are known to be zero and the entry is left out.
            const QStringList expectedAccounts = c.cancelled && scopes == QoScopePeriod
                ? QStringList{QStringLiteral("1001"), QStringLiteral("1002")}
                : QStringList{QStringLiteral("1001")};
            ASSERT_EQ(accounts, expectedAccounts) << error().toStdString();
            for (int j = 0; j < a.Count(); ++j) {
                const bool main = a.texts[15].at(j) == QStringLiteral("1001");
                for (int n = 0; n < 7; ++n) {
                    // Each debit and credit pair belongs to one scope bit: n 1 and 2 to bit 0, 3
                    // and 4 to bit 1, 5 and 6 to bit 2. For n = 4, (4 - 1) / 2 is 1 and the mask
                    // is 2. The balance at n = 0 is read whatever the scopes are.
                    const bool read = n == 0 || (scopes & (1 << ((n - 1) / 2)));
                    EXPECT_DOUBLE_EQ(a.numbers[n].at(j), main && read ? c.expected[n] : 0)
                        << a.texts[15].at(j).toStdString() << " " << n;
                }
            }
        }
    }
}

TEST_P(LedgerQueriesTest, QuantitiesWithoutMoneyGiveOneEntry)
{
    row(QStringLiteral("20230110"), QStringLiteral("1001"), 1, 0, 5);
    const CQoPeriodAmounts a = amounts('A', QStringLiteral("202301"), QStringLiteral("202301"), accountFlag());
    ASSERT_EQ(a.Count(), 1);
    // The row has no money, so the money entry is left out and the single entry is of kind 1, the
    // quantity; its balance 5 is in numbers[0] just as an amount would be.
    EXPECT_EQ(a.texts[18].at(0), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(a.numbers[0].at(0), 5);
}

// Only the amount kinds asked are summed; the key columns not grouped come back empty, and
// with none grouped the rows are summed by flag alone.
TEST_P(LedgerQueriesTest, PeriodAmountsOfTheKindsAsked)
{
    CCwBill r = line(QString(), QStringLiteral("202301"), QStringLiteral("J0001"), QStringLiteral("1001"), 1, 100, 0,
                     QStringLiteral("1"));
    r.GetStr(CCwBill::ColDate) = QStringLiteral("20230110");
    r.GetDouble(CCwBill::ColQuantity) = 5;
    r.GetDouble(CCwBill::ColForeign) = 12;
    // A staff code is stored on purpose: texts[1] must still come back empty below, because that
    // column is not grouped.
    r.GetStr(CCwBill::ColAux0 + 1) = QStringLiteral("001");
    r.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
    r.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
    insert(r);
    const struct {
        int measures;
        bool byAccount;
        QStringList kinds;
        QList<double> balances;
    } cases[] = {
        {QoMeasureAll, true, {"0", "1", "2"}, {100, 5, 12}},
        {QoMeasureMoney, true, {"0"}, {100}},
        {QoMeasureQuantity | QoMeasureForeign, true, {"1", "2"}, {5, 12}},
        {QoMeasureForeign, false, {"2"}, {12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.measures);
        CQoAmountOptions options;
        // The kinds are bits and combine with |; each kind asked that has a sum gives an entry of
        // its own instead of sharing one.
        options.measures = c.measures;
        const CQoPeriodAmounts a = amounts('A', QStringLiteral("202301"), QStringLiteral("202301"),
                                           c.byAccount ? accountFlag() : QList<int>(17, 0), {}, options);
        // Whole lists are compared, so the kinds must also come in the order 0, 1, 2, with the
        // balances in the same order.
        EXPECT_EQ(a.texts[18], c.kinds);
        EXPECT_EQ(a.numbers[0], c.balances);
        for (int j = 0; j < a.Count(); ++j) {
            EXPECT_EQ(a.texts[15].at(j), c.byAccount ? QStringLiteral("1001") : QString());
            EXPECT_EQ(a.texts[1].at(j), QString());
        }
    }
}

// The turnovers of the scopes not asked read as zero and the others as in a full reading; an
// account whose turnovers lie only in scopes not asked still gives its entry (its balance is
// zero), while one with nothing but zero lines there gives none.
TEST_P(LedgerQueriesTest, PeriodAmountsOfTheScopesAsked)
{
    row(QStringLiteral("20230115"), QStringLiteral("1001"), 1, 100);
    row(QStringLiteral("20230310"), QStringLiteral("1001"), -1, 7);
    row(QStringLiteral("20230410"), QStringLiteral("1001"), 1, 1000);
    // January in and out: nothing in March, nothing at its end, turnovers in the year.
    row(QStringLiteral("20230120"), QStringLiteral("1002"), 1, 40);
    row(QStringLiteral("20230121"), QStringLiteral("1002"), -1, 40);
    // Only after March, read by the whole-year sums.
    row(QStringLiteral("20230501"), QStringLiteral("2001"), -1, 9);
    // The line exists but adds up to zero everywhere, so 1122 must be absent from the full reading
    // and from the narrower ones.
    row(QStringLiteral("20230115"), QStringLiteral("1122"), 1, 0);
    CQoAmountOptions wholeYear;
    wholeYear.rangeMode = 2;
    // This is the reference for the loop below. For 1001 it holds the balance 100 - 7 = 93, the
    // period's 0 and 7, 100 and 7 to March, and 1100 and 7 for the year. 1002 has only zeros in
    // the balance and the period but 40 and 40 in the wider pairs; 2001 has just the 9 in
    // numbers[6].
    const CQoPeriodAmounts full = amounts('A', QStringLiteral("202303"), QStringLiteral("202303"), accountFlag(), {},
                                          wholeYear);
    // The entries by account: the statement returns its groups in no particular order.
    const auto byAccount = [](const CQoPeriodAmounts& a) {
        // QMap returns its keys in ascending order, so keys() can be compared with a fixed list
        // whatever the order of the groups. One position per account is enough because these rows
        // carry money only.
        QMap<QString, int> at;
        for (int j = 0; j < a.Count(); ++j)
            at.insert(a.texts[15].at(j), j);
        return at;
    };
    const QMap<QString, int> fullAt = byAccount(full);
    ASSERT_EQ(fullAt.keys(), (QStringList{"1001", "1002", "2001"}));
    // Scope 0 asks for the balance alone. 1002 and 2001 then consist of zeros, yet must stay in
    // the result so that the set of accounts does not depend on the scopes.
    for (const int scopes : {0, int(QoScopePeriod), int(QoScopeToEnd), int(QoScopeYear), QoScopePeriod | QoScopeYear,
                             int(QoScopeAll)}) {
        SCOPED_TRACE(scopes);
        CQoAmountOptions options = wholeYear;
        options.scopes = scopes;
        const CQoPeriodAmounts a = amounts('A', QStringLiteral("202303"), QStringLiteral("202303"), accountFlag(), {},
                                           options);
        const QMap<QString, int> at = byAccount(a);
        ASSERT_EQ(at.keys(), fullAt.keys());
        for (auto it = at.cbegin(); it != at.cend(); ++it) {
            const int j = it.value();
            // The same account may stand at another index in the two results, so its position is
            // looked up in each.
            const int f = fullAt.value(it.key());
            EXPECT_DOUBLE_EQ(a.numbers[0].at(j), full.numbers[0].at(f)) << it.key().toStdString();
            for (int n = 1; n < 7; ++n) {
                const bool read = scopes & (1 << ((n - 1) / 2));
                EXPECT_DOUBLE_EQ(a.numbers[n].at(j), read ? full.numbers[n].at(f) : 0) << it.key().toStdString() << n;
            }
        }
    }
}

TEST_P(LedgerQueriesTest, PeriodAmountsByPatternsAndKeys)
{
    row(QStringLiteral("20230110"), QStringLiteral("1122"), 1, 10, 0, QStringLiteral("001"));
    row(QStringLiteral("20230110"), QStringLiteral("1122"), 1, 20, 0, QStringLiteral("002"));
    row(QStringLiteral("20230110"), QStringLiteral("1001"), 1, 40);
    CQoSummaryFilter f;
    // A pattern matches the beginning of a code, so 11 takes 1122 and leaves 1001 out. The
    // exclusion then removes the 20 of staff 002, and only the 10 remains.
    f.patterns.include.GetStr(CCwBill::ColAccount) = QStringLiteral("11");
    f.patterns.exclude.GetStr(CCwBill::ColAux0 + 1) = QStringLiteral("002");
    QList<int> flags = accountFlag();
    flags[1] = 1;
    const CQoPeriodAmounts a = amounts('A', QStringLiteral("202301"), QStringLiteral("202301"), flags, f);
    ASSERT_EQ(a.Count(), 1);
    EXPECT_EQ(a.texts[15].at(0), QStringLiteral("1122"));
    EXPECT_EQ(a.texts[1].at(0), QStringLiteral("001"));
    EXPECT_DOUBLE_EQ(a.numbers[0].at(0), 10);
}

TEST_P(LedgerQueriesTest, TypedCodesReachTheQueryEscaped)
{
    row(QStringLiteral("20230110"), QStringLiteral("1001"), 1, 40);
    row(QStringLiteral("20230110"), QStringLiteral("1002"), 1, 60);
    // A quote and the wildcards of a typed code are plain characters.
    for (const char* code : {"1' Or '1'='1", "1_0%", "10'"}) {
        CQoSummaryFilter f;
        // As a live wildcard, 1_0% would match both 1001 and 1002; taken literally it matches no
        // account, as do the codes with a quote. That is why 0 is expected from all three queries.
        f.patterns.include.GetStr(CCwBill::ColAccount) = QString::fromUtf8(code);
        CQoShowErrors quiet(&db, false);
        QStringList values;
        EXPECT_EQ(SelectDistinctKeyValues(&db, f, 15, values), 0) << code << db.GetLastError().toStdString();
        CCwBill pattern;
        pattern.GetStr(CCwBill::ColAccount) = QString::fromUtf8(code);
        // The helper returns a bare condition, and the caller supplies the Where. Counting with it
        // proves that the text is valid SQL on the engine under test, which the plain text tests
        // cannot show.
        const QString where = BuildBookCondition(1, QString(), -1, 0, pattern, true);
        EXPECT_EQ(db.QueryCount(QStringLiteral("Select Count(*) From CWBOOK1 Where ") + where), 0) << code;
        QList<CQords> rows;
        CQoKeyPatterns patterns;
        patterns.include.GetStr(CCwBill::ColAccount) = QString::fromUtf8(code);
        EXPECT_EQ(SelectAccountsByPattern(&db, 1, -1, false, QString(), patterns, -1, -1, rows), 0) << code;
    }
}

TEST_P(LedgerQueriesTest, AccountsByPatternWithParentsAndExclusions)
{
    QList<CQords> rows;
    CQoKeyPatterns p;
    // A semicolon separates patterns. The parent 1002 is not asked for but comes back ahead of
    // 100201, so three rows result from two patterns.
    p.include.GetStr(CCwBill::ColAccount) = QStringLiteral("100201;2001");
    ASSERT_EQ(SelectAccountsByPattern(&db, 1, -1, false, QString(), p, -1, -1, rows), 3);
    EXPECT_EQ(codes(rows), (QStringList{"1002:科目1002:1", "100201:科目100201:1", "2001:科目2001:-1"}));

    p.include.GetStr(CCwBill::ColAccount) = QStringLiteral("1");
    // Exclusions match by beginning too: 1002 also takes out its child 100201, and neither returns
    // as a parent.
    p.exclude.GetStr(CCwBill::ColAccount) = QStringLiteral("1002;112");
    ASSERT_EQ(SelectAccountsByPattern(&db, 1, -1, false, QString(), p, -1, -1, rows), 1);
    EXPECT_EQ(codes(rows), QStringList{"1001:科目1001:1"});

    // A level limit keeps the rows above it.
    p = CQoKeyPatterns();
    p.include.GetStr(CCwBill::ColAccount) = QStringLiteral("1002");
    ASSERT_EQ(SelectAccountsByPattern(&db, 1, -1, false, QString(), p, -1, 2, rows), 2);
    // Levels count from 0, so a limit of 2 keeps levels 0 and 1, here 1002 and 100201; a limit of
    // 1 keeps only 1002, and -1 sets no limit.
    EXPECT_EQ(rows.at(1).GetLong(CQoPrj::ColLevel), 1);
    ASSERT_EQ(SelectAccountsByPattern(&db, 1, -1, false, QString(), p, -1, 1, rows), 1);
    EXPECT_EQ(rows.first().GetStr(CQoPrj::ColCode), QStringLiteral("1002"));
}

TEST_P(LedgerQueriesTest, UnitsAsAccountRowsAndSubjectsOfAGroup)
{
    unit(QStringLiteral("01"), QStringLiteral("一处"));
    unit(QStringLiteral("02"), QStringLiteral("二处"));
    QList<CQords> rows;
    CQoKeyPatterns p;
    p.exclude.GetStr(CCwBill::ColUnit) = QStringLiteral("02");
    // Units come back in the shape of account rows, with direction 1, so callers can treat both
    // alike.
    ASSERT_EQ(SelectAccountsByPattern(&db, 1, -1, true, QString(), p, -2, -1, rows), 1);
    EXPECT_EQ(codes(rows), QStringList{"01:一处:1"});

    p = CQoKeyPatterns();
    // Passing key column 1 instead of -1 lists the subjects of that group, here the staff, rather
    // than the accounts.
    ASSERT_EQ(SelectAccountsByPattern(&db, 1, -1, false, QString(), p, 1, -1, rows), 2);
    EXPECT_EQ(codes(rows), (QStringList{"001:职员001:1", "002:职员002:1"}));
}

TEST_P(LedgerQueriesTest, UsedKeyRowsAreLeavesThatOccur)
{
    row(QStringLiteral("20230110"), QStringLiteral("100201"), 1, 10);
    row(QStringLiteral("20230110"), QStringLiteral("2001"), -1, 10);
    CQoSummaryFilter f;
    QStringList out;
    ASSERT_EQ(SelectUsedKeyRows(&db, f, 15, -1, false, out), 2);
    EXPECT_EQ(out, (QStringList{"100201", "2001"}));
    // The flag adds the parents of the used rows: 1002 has no row of its own and appears only
    // because 100201 does.
    ASSERT_EQ(SelectUsedKeyRows(&db, f, 15, -1, true, out), 3);
    EXPECT_EQ(out, (QStringList{"1002", "100201", "2001"}));
    // A key index of -1 names no column and is answered with -1, which stays distinct from 0 for
    // an empty result.
    EXPECT_EQ(SelectUsedKeyRows(&db, f, -1, -1, true, out), -1);
    // Unreviewed rows do not count unless asked for.
    CCwBill unreviewed = line(QString(), QStringLiteral("202301"), QStringLiteral("J0002"), QStringLiteral("1001"), 1, 5);
    unreviewed.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
    insert(unreviewed);
    ASSERT_EQ(SelectUsedKeyRows(&db, f, 15, -1, false, out), 2);
    // The new row is on 1001, which no reviewed row uses, so letting it in raises the count from 2
    // to 3.
    f.includeUnreviewed = true;
    ASSERT_EQ(SelectUsedKeyRows(&db, f, 15, -1, false, out), 3);
}

TEST_P(LedgerQueriesTest, DistributionColumnsWithTotals)
{
    // A second child of 1002 is needed because a total is built only over more than one column.
    account(QStringLiteral("100202"), QStringLiteral("1002"), 1, 0);
    CQoSummaryFilter f;
    f.patterns.include.GetStr(CCwBill::ColAccount) = QStringLiteral("1002");
    QList<CQords> rows;
    ASSERT_EQ(BuildDistributionColumns(&db, f, 15, -1, false, true, rows), 4);
    // The total carries its parent's code and differs by its name 合计, so a lookup by code alone
    // would confuse the two rows. It stands after the parent and before the children.
    EXPECT_EQ(codes(rows), (QStringList{"1002:科目1002:1", "1002:合计:1", "100201:科目100201:1",
                                        "100202:科目100202:1"}));

    // One child: no total.
    f.patterns.include.GetStr(CCwBill::ColAccount) = QStringLiteral("100201");
    ASSERT_EQ(BuildDistributionColumns(&db, f, 15, -1, false, true, rows), 2);
    EXPECT_EQ(codes(rows), (QStringList{"1002:科目1002:1", "100201:科目100201:1"}));

    // Used only: the column itself must occur.
    row(QStringLiteral("20230110"), QStringLiteral("100202"), 1, 10);
    f.patterns.include.GetStr(CCwBill::ColAccount) = QStringLiteral("1002");
    // 100201 has no rows and drops out, while the parent 1002 stays as the heading of the used
    // child even though nothing is booked on it directly.
    ASSERT_EQ(BuildDistributionColumns(&db, f, 15, -1, true, false, rows), 2);
    EXPECT_EQ(codes(rows), (QStringList{"1002:科目1002:1", "100202:科目100202:1"}));
    EXPECT_EQ(BuildDistributionColumns(&db, f, -1, -1, true, false, rows), -1);
}

TEST_P(LedgerQueriesTest, GroupBalanceDirection)
{
    auto r = [](const QString& code, int f) {
        CQoPrj p;
        p.GetStr(CQoPrj::ColCode) = code;
        p.GetLong(CQoPrj::ColDirection) = f;
        return CQords(p);
    };
    // The direction is settled in steps: a row that is itself the common beginning, then an
    // account of the chart along it, then the direction the rows share, and otherwise 0. An empty
    // list gives 0 as well.
    EXPECT_EQ(GetGroupBalanceDirection(&db, 1, QString(), {}), 0);
    // No row and no account holds the common beginning: the rows' common direction.
    EXPECT_EQ(GetGroupBalanceDirection(&db, 1, QString(), {r("3001", -1), r("3002", -1)}), -1);
    // No account starts 3001 and 3002, so the rows themselves decide, and opposite directions give
    // no answer.
    EXPECT_EQ(GetGroupBalanceDirection(&db, 1, QString(), {r("3001", -1), r("3002", 1)}), 0);
    // The account of the common beginning tells (1002, debit).
    EXPECT_EQ(GetGroupBalanceDirection(&db, 1, QString(), {r("100201", -1), r("100202", -1)}), 1);
    // A row holding the common beginning tells first.
    EXPECT_EQ(GetGroupBalanceDirection(&db, 1, QString(), {r("20", -1), r("2001", 1), r("2002", 1)}), -1);
    // Nothing in common: none.
    EXPECT_EQ(GetGroupBalanceDirection(&db, 1, QString(), {r("1001", 1), r("2001", -1)}), 0);
}

// gtest runs TEST_P cases only for a suite that has been instantiated, so another parameterised
// fixture added here needs a line of its own.
QOLT_ENGINE_SUITE(LedgerQueriesTest);
