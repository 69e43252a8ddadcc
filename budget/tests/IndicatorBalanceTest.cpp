/*
 * Exercises the indicator balance rules on a fresh data file: what is left of a reserve, what is
 * left of a source document, the adjustment rows built for a distribution, and the item a
 * distribution draws on. The tests store indicator rows through the fixture, call a check with
 * unsaved rows, and compare its result code and the connection's error text. In the balance checks
 * 1 passes, 2 is a shortage and 0 is a failure to answer. Expected amounts depend on the rows
 * stored at the top of a test, so changing one of those shifts the limits in its case table.
 */
#include "BudgetTablesFixture.h"

#include "accounts/CQoPrj.h"
#include "budget/IndicatorBalances.h"

// Balances are held by group 4 (E) alone in these cases: mode text "000010000000000".
class IndicatorBalanceTest : public BudgetTablesTest {
protected:
    // Positions count from 0, so the single 1 in fifth place selects group 4.
    const QString modes = QStringLiteral("000010000000000");

    // A distribution row of the item drawing on the source code of group 4 for its own code.
    static CYsZb drawing(const QString& number, const QString& item, double amount, const QString& own,
                         const QString& source, const QString& sourceDocument = QString())
    {
        CYsZb row = zb("01", "202304", number, item, amount);
        // The row is changed in place, so the returned value can be dropped here.
        aux(row, 4, own, source);
        row.GetStr(CYsZb::ColSourceDocument) = sourceDocument;
        return row;
    }
    // These rows carry one code and no separate source. They are dated 202302, before the 202304
    // of the drawings.
    static CYsZb holding(const QString& number, const QString& item, double amount, const QString& code)
    {
        CYsZb row = zb("01", "202302", number, item, amount);
        return aux(row, 4, code);
    }
};

TEST_P(IndicatorBalanceTest, ReserveDistributionsAgainstTheReserve)
{
    // Item 3201 draws on item 2201. Code 201 starts with 100 and code 202 with 40, both under the
    // same document number.
    store(holding("A0001", "2201", 100, "201"));
    store(holding("A0001", "2201", 40, "202"));
    store(holding("A0002", "3201", 10, "202"));
    // Shares number A0002 with the row above but belongs to 2022, so giving back the 2023 document
    // must not release these 5.
    CYsZb lastYear = zb("01", "202203", "A0002", "3201", 5);
    store(aux(lastYear, 4, "202"));
    // Code 202 has 40 - 10 - 5 = 25 left for a new document, so 20 + 11 = 31 is short although
    // either row alone would fit. Naming A0002 as the stored document returns its 10, which makes
    // the limit 35: 20 + 15 passes and 20 + 16 does not.
    const struct {
        const char* name;
        QList<CQords> rows;
        const char* stored;
        int result;
        const char* message;
    } cases[] = {
        {"within the tolerance", {drawing("B0001", "3201", 100.00000005, "201", "201")}, "", 1, ""},
        {"a thousandth over", {drawing("B0001", "3201", 100.001, "201", "201")}, "", 2, "“\\E201”的指标余额不足\n"},
        {"two rows of one combination are one amount",
         {drawing("B0001", "3201", 20, "202", "202"), drawing("B0001", "3201", 11, "99", "202")}, "", 2,
         "“\\E202”的指标余额不足\n"},
        {"the stored document gives its own back",
         {drawing("A0002", "3201", 20, "202", "202"), drawing("A0002", "3201", 15, "202", "202")}, "A0002", 1, ""},
        {"the same number of another year still counts",
         {drawing("A0002", "3201", 20, "202", "202"), drawing("A0002", "3201", 16, "202", "202")}, "A0002", 2,
         "“\\E202”的指标余额不足\n"},
        {"a new one does not", {drawing("B0001", "3201", 35, "202", "202")}, "", 2, "“\\E202”的指标余额不足\n"},
        {"no reserve at all", {drawing("B0001", "3201", 1, "203", "203")}, "", 2, "“\\E203”的指标余额不足\n"},
    };
    for (const auto& c : cases) {
        // Passing cases expect an empty message, so the text of the case before must not linger.
        db.SetErrorText(QString());
        EXPECT_EQ(CheckReserveBalance(&db, "01", modes, QString::fromLatin1(c.stored), c.rows), c.result) << c.name;
        EXPECT_EQ(error(), QString::fromUtf8(c.message)) << c.name;
    }

    // A balance held by no group is named by the reserve item it draws on, never by "“”".
    db.SetErrorText(QString());
    // With an empty mode text the codes are not told apart: the reserve is 100 + 40, less 15
    // distributed, and 125 cannot cover 1000.
    EXPECT_EQ(CheckReserveBalance(&db, "01", QString(), QString(), {drawing("B0001", "3201", 1000, "201", "201")}), 2);
    EXPECT_EQ(error(), "“2201”的指标余额不足\n");

    // A query that fails refuses; it never reads as a balance.
    CQodbs::SetStatementFault([](const QString& sql) { return sql.contains(QLatin1String("sum(case")); });
    db.SetErrorText(QString());
    // The fault stays set until TearDown clears it, so a check that needs this query cannot be
    // added below.
    EXPECT_EQ(CheckReserveBalance(&db, "01", modes, QString(), {drawing("B0001", "3201", 1, "201", "201")}), 0);
    EXPECT_FALSE(error().isEmpty());
}

TEST_P(IndicatorBalanceTest, SpecialFundsAgainstTheirSourceDocument)
{
    // Document A0001 holds 100 for 201 and 50 for 202. The two drawings take 60 + 50 = 110 from
    // 201, leaving it at -10 and 202 untouched.
    store(holding("A0001", "2301", 100, "201"));
    store(holding("A0001", "2301", 50, "202"));
    store(drawing("A0002", "3301", 60, "201", "201", "A0001"));
    store(drawing("A0003", "3301", 50, "201", "201", "A0001"));
    // Saving A0003 again returns its stored 50, so -10 becomes 40 and a row of 40 just fits. The
    // same row as a new document meets -10 and is refused. The first case shows that the source
    // code 202 decides, not the row's own code 209.
    const struct {
        const char* name;
        const char* source;
        const char* stored;
        QList<CQords> rows;
        int result;
        const char* message;
    } cases[] = {
        {"another combination of the source", "A0001", "", {drawing("", "3301", 50, "209", "202", "A0001")}, 1, ""},
        {"an overdrawn combination has nothing left", "A0001", "", {drawing("", "3301", 1, "201", "201", "A0001")},
         2, "“\\E201”的指标余额不足\n"},
        {"a changed distribution gets its stored rows back", "A0001", "A0003",
         {drawing("A0003", "3301", 40, "201", "201", "A0001")}, 1, ""},
        {"a new one does not", "A0001", "", {drawing("", "3301", 40, "201", "201", "A0001")}, 2,
         "“\\E201”的指标余额不足\n"},
        {"a combination the source does not hold", "A0001", "", {drawing("", "3301", 1, "203", "203", "A0001")}, 2,
         "“\\E203”无指标余额\n"},
        {"a missing source", "A0009", "", {}, 0, "№(单位01,2023)A0009不存在"},
    };
    for (const auto& c : cases) {
        db.SetErrorText(QString());
        // The month supplies the year in which the source number is looked up: 202304 appears as
        // 2023 in the message for the missing A0009.
        const int result = CheckDistributionAgainstSource(&db, "01", "202304", QString::fromLatin1(c.source), modes,
                                                          QString::fromLatin1(c.stored), c.rows);
        EXPECT_EQ(result, c.result) << c.name;
        // The error text is compared for refusals and failures; a passing case leaves it
        // unchecked.
        if (result != 1) {
            EXPECT_EQ(error(), QString::fromUtf8(c.message)) << c.name << ": " << error().toStdString();
        }
    }
    // What is left of the source per combination: 201 overdrawn by 10, 202 untouched.
    QList<CQords> left;
    // The remainders are handed back even though the result is 2, including the negative one.
    EXPECT_EQ(CheckSourceDocumentBalance(&db, "01", "202304", "A0001", modes, left), 2);
    EXPECT_EQ(error(), "“\\E201”的指标余额不足\n");
    QStringList remainder;
    for (const CQords& r : std::as_const(left))
        remainder << r.GetStr(CYsZb::ColSourceAux0 + 4) + u' ' + QString::number(r.GetDouble(CCwBill::ColAmount));
    // Sorting keeps the comparison independent of the order in which the remainders come back.
    remainder.sort();
    EXPECT_EQ(remainder, (QStringList{"201 -10", "202 50"}));

    CQodbs::SetStatementFault([](const QString& sql) { return sql.contains(QLatin1String("DM=")); });
    // No rows are passed, so the 0 comes from the failed read and not from an amount that is too
    // large.
    EXPECT_EQ(CheckDistributionAgainstSource(&db, "01", "202304", "A0001", modes, QString(), {}), 0);
}

TEST_P(IndicatorBalanceTest, AdjustmentRowsMoveTheSourceToTheDistributedCodes)
{
    // Starts with a leftover row to show that the builder replaces the list's contents instead of
    // appending.
    QList<CQords> out{CYsZb()};
    // The rows moving 201 to 205 merge into 30 + 20 = 50. The 9 stays on its own code and needs no
    // adjustment, and 0.00005 is too small to produce one.
    BuildAdjustmentRows(modes,
                        {drawing("B0001", "3201", 30, "205", "201"), drawing("B0001", "3201", 20, "205", "201"),
                         drawing("B0001", "3201", 9, "201", "201"), drawing("B0001", "3201", 0.00005, "207", "201")},
                        out);
    QStringList rows;
    for (const CQords& r : std::as_const(out))
        rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                    .arg(r.GetStr(CCwBill::ColAccount), r.GetStr(CCwBill::ColFlag), r.GetStr(CCwBill::ColSummary),
                         r.GetStr(CCwBill::ColAux0 + 4), r.GetStr(CYsZb::ColSourceAux0 + 4))
                    .arg(r.GetDouble(CCwBill::ColAmount));
    // The pair sums to zero and is booked on the source item 2201, not on 3201. The double space
    // before the amount is the empty source code.
    EXPECT_EQ(rows, (QStringList{"2201 9 分配时科目调剂调入 205  50", "2201 9 分配时科目调剂调出 201  -50"}));
}

TEST_P(IndicatorBalanceTest, ItemChecksNameTheItemAndGiveTheCommonModes)
{
    item("22", QString());
    item("2201", "22", "EF");
    item("32", QString());
    item("3201", "32", "EG");
    item("3202", "32", "E");
    item("33", QString());
    item("3301", "33", "E");
    group(4, "功能分类", 5);
    group(7, "经济分类", 5);
    QList<CQords> groups;
    ASSERT_GE(LoadAuxiliaryGroupList(&db, QoAccountProject, groups, 0), 0) << error().toStdString();
    // The source item's code is the item's own with the first digit replaced by 2: 3202 needs 2202
    // and 3301 needs 2301. Item 2201 passes without a source and yields no modes.
    const struct {
        const char* code;
        int result;
        const char* modes;
        const char* message;
    } cases[] = {
        {"3201", 1, "000010010000000", ""},
        {"2201", 1, "", ""},
        {"3209", 0, "", "预算项目不存在"},
        {"3202", 0, "", "预算项目对应的本级预留指标项目“2202”不存在"},
        {"32", 0, "", "预算项目不是末级项目"},
        {"3301", 0, "", "预算项目对应的上级指标项目“2301”不存在"},
    };
    for (const auto& c : cases) {
        CQoPrj found;
        CQoPrj source;
        // The preset value shows that the check overwrites the mode text even when it refuses; a
        // surviving x would fail the comparison below.
        QString modesOut = QStringLiteral("x");
        db.SetErrorText(QString());
        EXPECT_EQ(CheckIndicatorItem(&db, found, QString(), QString::fromLatin1(c.code), source, groups, modesOut),
                  c.result)
            << c.code;
        // A blank position of a mode text counts as 0.
        EXPECT_EQ(modesOut.leftJustified(c.modes[0] ? 15 : 0, u'0').replace(u' ', u'0'), QString::fromLatin1(c.modes))
            << c.code;
        EXPECT_EQ(error(), QString::fromUtf8(c.message)) << c.code;
    }
    // A source item with sub-items is no leaf.
    item("2202", "22");
    item("220201", "2202");
    CQoPrj found;
    CQoPrj source;
    QString modesOut;
    // Item 3202 was refused above because 2202 did not exist. Now 2202 is found, and the check
    // goes on to stop at its sub-item 220201.
    EXPECT_EQ(CheckIndicatorItem(&db, found, QString(), "3202", source, groups, modesOut), 0);
    EXPECT_EQ(error(), "预算项目对应的本级预留指标项目“2202”不是末级项目");
}

QOLT_ENGINE_SUITE(IndicatorBalanceTest);
