/*
 * Checks the ledger helpers that work on voucher lines, account codes, voucher numbers and SQL
 * conditions. Most tests build rows in memory, with row() or with voucherLine(), call one helper
 * and compare fields or the text describeLines gives, written as unit:account direction amount
 * summary|main summary. The conditions and column lists are run against a small table in a real
 * database instead, because what counts there is the rows they select and not their wording.
 * Voucher lines have two forms, a main line per account and its details with auxiliary codes, and
 * two of the tests follow lines from one form to the other.
 */
#include "LineHelpers.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "ledger/CCwBill.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

// A ledger row from its parts, debit unless f says otherwise. aux fills the auxiliary codes from
// the first on, so an empty text skips one: {"", "02"} sets only \B. It may hold fifteen at most.
CCwBill row(const QString& account, const QStringList& aux = {}, int f = 1, double my = 0, double nu = 0,
            double wb = 0)
{
    CCwBill r;
    r.GetStr(CCwBill::ColAccount) = account;
    for (int i = 0; i < aux.size(); ++i)
        r.GetStr(CCwBill::ColAux0 + i) = aux.at(i);
    r.GetLong(CCwBill::ColDirection) = f;
    r.GetDouble(CCwBill::ColAmount) = my;
    r.GetDouble(CCwBill::ColQuantity) = nu;
    r.GetDouble(CCwBill::ColForeign) = wb;
    return r;
}

} // namespace

// Details replace a main line only when unit, account and direction all agree. They go to the main
// line's place and take its summary as their main summary, and the main line's own amount goes
// with it: 1122 with 150 gives way to 100 and 50.
TEST(LedgerHelpers, MainLinesGiveWayToTheirDetails)
{
    const struct {
        const char* name;
        QList<CQords> rows;
        QStringList expected;
    } cases[] = {
        {"details replace their main line in its place",
         {voucherLine("2001", -1, 150, "付款"), voucherLine("1122", 1, 150, "借款"), voucherLine("1122\\B001", 1, 100),
          voucherLine("1122\\B002", 1, 50)},
         {":2001 -1 150 付款|", ":1122\\B001 1 100 |借款", ":1122\\B002 1 50 |借款"}},
        {"details before their main line move to it",
         {voucherLine("1122\\B001", 1, 100), voucherLine("2001", -1, 100), voucherLine("1122", 1, 100, "借款")},
         {":2001 -1 100 |", ":1122\\B001 1 100 |借款"}},
        {"a main line whose details run the other way stays",
         {voucherLine("1122", 1, 80, "借款"), voucherLine("1122\\B001", -1, 80, "还款")},
         {":1122 1 80 借款|", ":1122\\B001 -1 80 还款|"}},
        {"a main line whose details are of another unit stays",
         {voucherLine("01:1122", 1, 80, "借款"), voucherLine("02:1122\\B001", 1, 80)},
         {"01:1122 1 80 借款|", "02:1122\\B001 1 80 |"}},
        {"lines without details stay as they are",
         {voucherLine("1001", 1, 5, "a"), voucherLine("1001", 1, 6, "b")},
         {":1001 1 5 a|", ":1001 1 6 b|"}},
    };
    for (const auto& c : cases) {
        // A copy, since the helper changes the list it is given and the cases are const.
        QList<CQords> rows = c.rows;
        ExpandMainLines(rows);
        EXPECT_EQ(describeLines(rows), c.expected) << c.name;
    }
}

TEST(LedgerHelpers, StoredLinesToMainLinesAndBack)
{
    // Two details of 01:1122 with another line between them, a line without auxiliary codes, and
    // the same account under a second unit: the grouping may join only the first two.
    QList<CQords> stored{voucherLine("01:1122\\B001", 1, 100, "借款甲"), voucherLine("01:2001", -1, 180, "付款"),
                         voucherLine("01:1122\\B002", 1, 50, "借款乙"), voucherLine("02:1122\\B001", 1, 30, "借款丙")};
    stored[0].GetStr(CCwBill::ColMainSummary) = QStringLiteral("职员借款");
    stored[2].GetStr(CCwBill::ColMainSummary) = QStringLiteral("职员借款");
    QList<CQords> mains;
    // Adds up the details, 100 + 50 = 150, and moves 2001, which has no auxiliary codes, out of
    // stored altogether. The main line's summary is the details' main summary; where that is
    // empty, as for unit 02, it is the detail's own.
    OrderVoucherLines(mains, stored);
    // One main line per unit, account and direction, where its first detail stood.
    EXPECT_EQ(describeLines(mains), (QStringList{"01:1122 1 150 职员借款|职员借款", "01:2001 -1 180 付款|",
                                                 "02:1122 1 30 借款丙|"}));
    // The details stay for the attached lines; merged back they take the places of their main
    // lines, with the main line's summary.
    EXPECT_EQ(describeLines(stored), (QStringList{"01:1122\\B001 1 100 借款甲|职员借款",
                                                  "01:1122\\B002 1 50 借款乙|职员借款", "02:1122\\B001 1 30 借款丙|"}));
    // Returns the number of lines in the merged list. The detail of unit 02 had no main summary
    // before and now gets its main line's, so the round trip does not give back exactly what was
    // stored.
    EXPECT_EQ(MergeVoucherLines(mains, stored), 4);
    EXPECT_EQ(describeLines(mains), (QStringList{"01:1122\\B001 1 100 借款甲|职员借款", "01:1122\\B002 1 50 借款乙|职员借款",
                                                 "01:2001 -1 180 付款|", "02:1122\\B001 1 30 借款丙|借款丙"}));

    // A detail without auxiliary codes is dropped; one without a main line is appended.
    QList<CQords> lines{voucherLine("1001", 1, 10)};
    EXPECT_EQ(MergeVoucherLines(lines, {voucherLine("2001", -1, 10), voucherLine("1122\\B001", -1, 10)}), 2);
    EXPECT_EQ(describeLines(lines), (QStringList{":1001 1 10 |", ":1122\\B001 -1 10 |"}));

    // Debit lines first, each side in its order; a line without direction counts as debit.
    QList<CQords> sides{voucherLine("2001", -1, 1), voucherLine("1001", 1, 2), voucherLine("4001", -1, 3),
                        voucherLine("1002", 0, 4)};
    // Only the order changes: 1002 moves up with the debits but keeps its direction 0.
    DebitLinesFirst(sides);
    EXPECT_EQ(describeLines(sides), (QStringList{":1001 1 2 |", ":1002 0 4 |", ":2001 -1 1 |", ":4001 -1 3 |"}));
}

// The condition builders put typed codes into SQL as literals: a quote, "_" or "%" in a code
// selects exactly the rows that carry it, on both engines.
class LedgerConditionsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // Account, fifteen auxiliary codes and unit, under the names the condition builders write
        // into their text.
        QStringList columns{QStringLiteral("KNO")};
        for (int i = 0; i < 15; ++i)
            columns << QStringLiteral("K%1").arg(i);
        columns << QStringLiteral("HDO");
        QStringList definitions;
        for (const QString& column : columns)
            definitions << column + QStringLiteral(" \aChar\b(20)");
        ASSERT_TRUE(db.Execute(QStringLiteral("Create Table Lines(%1)").arg(definitions.join(u','))))
            << db.GetLastError().toStdString();
        // Account, second auxiliary code and unit. The values come in near pairs so that a wrong
        // match shows up: 0'2x differs from 0'2 only by its end, and 1a% would be found by 1_% if
        // "_" still worked as a wildcard.
        const QStringList rows[] = {{"1001", "0'2", "0'1"},  {"1001", "0'2x", "0'1x"}, {"100101", "1_%", "01"},
                                    {"100101", "1a%", "0x1"}, {"1002", "", ""},         {"10'01", "", ""},
                                    {"1003", "1_%zz", ""}};
        // The values are bound, so the rows go in unchanged and do not depend on the quoting that
        // the tests are about.
        ASSERT_EQ(db.RunCommandRows(QStringLiteral("Insert Into Lines(KNO,K1,HDO) Values(?,?,?)"), int(std::size(rows)),
                                    [&](int r, QVariantList& values) {
                                        for (const QString& value : rows[r])
                                            values << value;
                                    }),
                  1)
            << db.GetLastError().toStdString();
    }

    // The rows the text after the table selects, as "KNO/K1/HDO", sorted.
    QStringList selected(const QString& where)
    {
        // A failed query comes back as one row with the error text, so the comparison fails and
        // shows the reason. Values are trimmed because a fixed-length column may be padded with
        // blanks, and sorted because the query asks for no order.
        QStringList c[3];
        if (db.QueryColumns(QStringLiteral("Select KNO,K1,HDO From Lines ") + where, c, 3) < 0)
            return {QStringLiteral("<error> ") + db.GetLastError()};
        QStringList out;
        for (int i = 0; i < c[0].size(); ++i)
            out << QStringLiteral("%1/%2/%3").arg(c[0].at(i).trimmed(), c[1].at(i).trimmed(), c[2].at(i).trimmed());
        out.sort();
        return out;
    }
};

// Codes are separated by ";" and empty ones are skipped, so ";1001;;" is the same as "1001". A
// list with no code sets no condition at all and selects the whole table. Without prefix 1001
// leaves out 100101; with it 1_% also finds 1_%zz but not 1a%.
TEST_P(LedgerConditionsTest, FieldValuesSelectExactlyTheirRows)
{
    const QString a = QStringLiteral("1001/0'2/0'1"), b = QStringLiteral("1001/0'2x/0'1x");
    const struct {
        const char* field;
        const char* values;
        int lead; // 0 the bare condition, 1 with " Where ", 2 with " And "
        bool prefix;
        QStringList rows;
    } cases[] = {
        {"KNO", "1001;1002", 1, false, {a, b, "1002//"}},
        {"KNO", "1001", 2, false, {a, b}},
        {"KNO", ";1001;;", 0, false, {a, b}},
        {"KNO", "10'01", 0, false, {"10'01//"}},
        {"KNO", "", 1, false, {a, b, "100101/1_%/01", "100101/1a%/0x1", "1002//", "1003/1_%zz/", "10'01//"}},
        {"K1", "0'2;1_%", 0, true, {a, b, "100101/1_%/01", "1003/1_%zz/"}},
    };
    for (const auto& c : cases) {
        const QString condition =
            BuildFieldValuesCondition(QString::fromUtf8(c.field), QString::fromUtf8(c.values), c.lead, c.prefix);
        // Completes the text to suit what the builder puts in front of it: a bare condition needs
        // a "Where ", one with " And " needs a condition before it, and one with " Where " stands
        // as it is.
        const QString where = c.lead == 0 ? QStringLiteral("Where ") + condition
                              : c.lead == 2 ? QStringLiteral("Where 1=1") + condition
                                            : condition;
        QStringList expected = c.rows;
        expected.sort();
        EXPECT_EQ(selected(where), expected) << c.field << " " << c.values;
    }
}

// row() stores "1001\B0'2" whole as the account, and the builder itself takes it apart into the
// account 1001 and K1 = 0'2. The code 0'2x is not selected, though it begins the same way.
TEST_P(LedgerConditionsTest, AccountConditionsAndColumnLists)
{
    // The account as a prefix, the auxiliary code exact.
    EXPECT_EQ(selected(row(QStringLiteral("1001\\B0'2")).BuildAccountWhere(1, QString(), true, false)),
              QStringList{"1001/0'2/0'1"});
    // The account exact, the unit with its sub-units.
    EXPECT_EQ(selected(QStringLiteral("Where 1=1")
                       + row(QStringLiteral("1001")).BuildAccountWhere(2, QStringLiteral("0'1"), false, false)),
              (QStringList{"1001/0'2/0'1", "1001/0'2x/0'1x"}));

    // The column lists read the account and its fifteen auxiliary codes in order, trimmed when asked.
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into Lines(KNO,K0,K1,K14) Values('2001','A  ','B','Z ')")));
    // One column for the account and fifteen for K0 to K14, so K1 is at index 2. The second list
    // below leaves the account out, and there K0 is at index 0.
    QStringList all[16];
    ASSERT_EQ(db.QueryColumns(QStringLiteral("Select %1 From Lines Where KNO='2001'")
                                  .arg(BuildAccountColumnList(false, QStringLiteral("K"), false)),
                              all, 16),
              1);
    EXPECT_EQ(all[0].value(0).trimmed(), QStringLiteral("2001"));
    EXPECT_EQ(all[2].value(0).trimmed(), QStringLiteral("B"));
    QStringList trimmed[15];
    ASSERT_EQ(db.QueryColumns(QStringLiteral("Select %1 From Lines Where KNO='2001'")
                                  .arg(BuildAccountColumnList(true, QStringLiteral("K"), true)),
                              trimmed, 15),
              1);
    // Compared without trimming here: the stored 'A  ' has to come back from the query as "A".
    EXPECT_EQ(trimmed[0].value(0), QStringLiteral("A"));
    EXPECT_EQ(trimmed[1].value(0), QStringLiteral("B"));
    EXPECT_EQ(trimmed[14].value(0), QStringLiteral("Z"));
}

QOLT_ENGINE_SUITE(LedgerConditionsTest);

// A negative figure turns the direction round and becomes positive; with an amount of zero the
// quantity decides. When every figure is zero there is no sign to go by and the direction stays.
TEST(LedgerHelpers, AmountsAndSigns)
{
    CCwBill a = row(QStringLiteral("1001"), {}, 1, -5);
    a.NormalizeSign();
    EXPECT_EQ(a.GetLong(CCwBill::ColDirection), -1);
    EXPECT_EQ(a.GetDouble(CCwBill::ColAmount), 5);
    CCwBill b = row(QStringLiteral("1001"), {}, 1, 0, -2);
    b.NormalizeSign();
    EXPECT_EQ(b.GetLong(CCwBill::ColDirection), -1);
    EXPECT_EQ(b.GetDouble(CCwBill::ColQuantity), 2);
    CCwBill zero = row(QStringLiteral("1001"), {}, 1);
    zero.NormalizeSign();
    EXPECT_EQ(zero.GetLong(CCwBill::ColDirection), 1);
    EXPECT_TRUE(zero.IsZeroAmount());

    CCwBill credit = row(QStringLiteral("1001"), {}, -1, 300);
    // Adding a row of the other direction subtracts it: 300 credit and 100 debit leave 200.
    credit.AccumulateAmounts(row(QStringLiteral("1001"), {}, 1, 100));
    EXPECT_EQ(credit.GetDouble(CCwBill::ColAmount), 200);
}

TEST(LedgerHelpers, AccountsMatchAndOverlap)
{
    // MatchesAccount reads its argument as a pattern of prefixes: 10 covers 1001 and \B02 covers
    // \B0203, while \B03 does not. AccountsOverlap asks whether two accounts can share entries, so
    // an empty account overlaps with any.
    const CCwBill account = row(QStringLiteral("1001"), {QStringLiteral("01"), QStringLiteral("0203")});
    EXPECT_TRUE(account.MatchesAccount(row(QStringLiteral("10"))));
    EXPECT_TRUE(account.MatchesAccount(row(QStringLiteral("10"), {QString(), QStringLiteral("02")})));
    EXPECT_FALSE(account.MatchesAccount(row(QStringLiteral("10"), {QString(), QStringLiteral("03")})));
    EXPECT_TRUE(account.AccountsOverlap(row(QStringLiteral("10"))));
    EXPECT_FALSE(account.AccountsOverlap(row(QStringLiteral("1002"))));
    EXPECT_TRUE(account.AccountsOverlap(row(QString())));
    EXPECT_EQ(account.AccountKey(), QStringLiteral("1001\\A01\\B0203"));
    CCwBill withUnit(account);
    EXPECT_EQ(withUnit.AccountCodes(), QStringLiteral("1001\\A01\\B0203"));
    withUnit.SetUnit(QStringLiteral("002"));
    // A unit goes in front of the account with two backslashes, which tells it from the single one
    // before an auxiliary code.
    EXPECT_EQ(withUnit.AccountCodes(), QStringLiteral("002\\\\1001\\A01\\B0203"));
    // An empty text clears the account and its auxiliary codes but leaves the unit in place.
    withUnit.SetAccountCodes(QString());
    EXPECT_EQ(withUnit.AccountCodes(), QStringLiteral("002"));

    CCwBill parsed;
    parsed.SetAccountCodes(QStringLiteral("1001\\A01\\C0203"));
    EXPECT_EQ(parsed.GetStr(CCwBill::ColAccount), QStringLiteral("1001"));
    // The letter gives the position: \C is the third code, at ColAux0 + 2, even though \B is
    // missing.
    EXPECT_EQ(parsed.GetStr(CCwBill::ColAux0 + 2), QStringLiteral("0203"));
    EXPECT_TRUE(parsed.SameAccount(row(QStringLiteral("1001"), {QStringLiteral("01"), QString(), QStringLiteral("0203")}), false));
}

TEST(LedgerHelpers, VoucherNumbersAndKeys)
{
    CCwBill r;
    // Blanks and tabs around the class letters are dropped and the sequence is filled up to four
    // digits; a longer one such as 12345 is kept whole.
    r.SetVoucherNumber(QStringLiteral(" J\t"), QStringLiteral("7"));
    EXPECT_EQ(r.GetStr(CCwBill::ColNumber), QStringLiteral("J0007"));
    r.SetVoucherNumber(QStringLiteral("  "), QStringLiteral("12345"));
    EXPECT_EQ(r.GetStr(CCwBill::ColNumber), QStringLiteral("12345"));
    EXPECT_EQ(r.GetVoucherClassLetters(QStringLiteral("0012")), QString());
    EXPECT_EQ(r.GetVoucherClassLetters(QStringLiteral("JZ0012")), QStringLiteral("JZ"));
    EXPECT_EQ(r.GetVoucherSequence(QStringLiteral("JZ0012")), QStringLiteral("0012"));

    // The key is the month, the number and, if there is one, the unit, joined by "_"; the year
    // comes separately, so 2023 and 03 make 202303. A unit in the key wins over the one passed
    // beside it, as 002 does over 001 below.
    const CCwBill k = CCwBill::FromVoucherKey(QString(), QStringLiteral("2023"), QStringLiteral("03_J0007"));
    EXPECT_EQ(k.GetStr(CCwBill::ColMonth), QStringLiteral("202303"));
    EXPECT_EQ(k.GetStr(CCwBill::ColNumber), QStringLiteral("J0007"));
    EXPECT_TRUE(k.GetUnit().isEmpty());
    EXPECT_EQ(CCwBill::FromVoucherKey(QStringLiteral("001"), QStringLiteral("2023"), QStringLiteral("03_J0007_002")).GetUnit(),
              QStringLiteral("002"));

    // Without the cashier module no bill kind is known: document numbers stay as stored.
    CCwBill bill;
    bill.GetStr(CCwBill::ColDocument) = QStringLiteral("10123");
    bill.GetStr(CCwBill::ColSource) = QStringLiteral("1");
    EXPECT_EQ(bill.GetDocumentNumberText(), QStringLiteral("10123"));
}

TEST(LedgerHelpers, OrderAndVoucherComparison)
{
    QList<CQords> rows{row(QStringLiteral("4001"), {}, -1), row(QStringLiteral("1002")), row(QStringLiteral("1001"))};
    SortLedgerRows(rows);
    EXPECT_EQ(rows.at(0).GetStr(CCwBill::ColAccount), QStringLiteral("1001"));
    EXPECT_EQ(rows.at(1).GetStr(CCwBill::ColAccount), QStringLiteral("1002"));
    EXPECT_EQ(rows.at(2).GetStr(CCwBill::ColAccount), QStringLiteral("4001"));

    // Amounts are compared with a tolerance, so 10 and 10.0005 are the same. Both lines of a are
    // alike on purpose: c has just one line that equals them, and a comparison that let it count
    // twice would wrongly call the vouchers the same.
    const QList<CQords> a{row(QStringLiteral("1001"), {}, 1, 10), row(QStringLiteral("1001"), {}, 1, 10)};
    const QList<CQords> b{row(QStringLiteral("1001"), {}, 1, 10.0005), row(QStringLiteral("1001"), {}, 1, 10)};
    const QList<CQords> c{row(QStringLiteral("1001"), {}, 1, 10), row(QStringLiteral("1001"), {}, -1, 10)};
    EXPECT_TRUE(SameVoucherLines(a, b));
    EXPECT_FALSE(SameVoucherLines(a, c));
    EXPECT_FALSE(SameVoucherLines(a, {a.first()}));
}
