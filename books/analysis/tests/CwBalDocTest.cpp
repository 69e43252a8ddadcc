/*
 * Checks the balance and turnover tables, and the voucher summary beside them, against a handful
 * of postings with known sums. The fixture inserts the postings, each test may add more, and only
 * then is a document loaded, since the expected figures must already be in the ledger. Rows are
 * then found by account code and cells by column caption. The expected numbers are worked out by
 * hand from the fixture's postings, so changing one amount there alters the results of several
 * tests.
 */
#include "TestBalDoc.h"
#include "ledger/tests/VoucherFixture.h"
#include "vouchers/CwpzSumDoc.h"

#include <gtest/gtest.h>

namespace {

class CwBalDocTest : public VoucherTest {
protected:
    // Every posting has a counterpart of equal amount, so debits equal credits. By the end of
    // March 1001 stands at 500 + 100 - 30 = 570 debit, 100201 at 30 + 1000 = 1030 debit and 2001
    // at 500 + 100 + 1000 = 1600 credit.
    void SetUp() override
    {
        VoucherTest::SetUp();
        // A fatal failure or skip in the base set-up returns only from that function, so it has to
        // be tested here before anything is posted.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Opening balances, then movements in February and March.
        post("20230101", "1001", 1, 500, "0");
        post("20230101", "2001", -1, 500, "0");
        post("20230210", "1001", 1, 100);
        post("20230210", "2001", -1, 100);
        post("20230310", "1001", -1, 30);
        post("20230310", "100201", 1, 30);
        post("20230311", "100201", 1, 1000);
        post("20230311", "2001", -1, 1000);
    }
    // Inserts one ledger line directly, without saving a voucher. The sign f gives the side, 1 for
    // debit and -1 for credit, and ye is "0" for an opening balance and "1" for a movement. The
    // month is the first six characters of the date, so 20230210 falls in 202302.
    void post(const QString& date, const QString& account, int f, double amount, const QString& ye = "1",
              double quantity = 0, double foreign = 0)
    {
        CCwBill r = line(QString(), date.left(6), QStringLiteral("J0001"), account, f, amount, 0, ye);
        r.GetStr(CCwBill::ColDate) = date;
        r.GetDouble(CCwBill::ColQuantity) = quantity;
        r.GetDouble(CCwBill::ColForeign) = foreign;
        r.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
        r.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
        insert(r);
    }
};

} // namespace

TEST_P(CwBalDocTest, BalanceTableSidesAgree)
{
    TestBalDoc doc(&db, 1, false);
    doc.load();
    ASSERT_GT(doc.RowCount(), 0);
    // Debit and credit balances of the whole table are equal.
    EXPECT_EQ(doc.total(QStringLiteral("借向余额")), doc.total(QStringLiteral("贷向余额")));
    EXPECT_EQ(doc.total(QStringLiteral("借向余额")), QStringLiteral("1600"));
    const int r2001 = int(doc.codes().indexOf(QStringLiteral("2001")));
    ASSERT_GE(r2001, 0) << doc.codes().join(u',').toStdString();
    EXPECT_EQ(doc.cell(r2001, QStringLiteral("贷向余额")), QStringLiteral("1600"));
    // An account shows its balance on one side only; the other cell is blank rather than "0".
    EXPECT_EQ(doc.cell(r2001, QStringLiteral("借向余额")), QString());
}

TEST_P(CwBalDocTest, TurnoverTableRollsForward)
{
    TestBalDoc doc(&db, 6, false);
    doc.load();
    ASSERT_GT(doc.RowCount(), 0);
    for (int r = 0; r < doc.RowCount(); ++r) {
        // The account's direction is read from a value stored behind the shown columns, so its
        // index moves with ShownCount().
        const int direction = doc.Rows().at(r).value(doc.ShownCount() + 17).toInt();
        const double opening = doc.cell(r, QStringLiteral("期初余额")).toDouble();
        const double debit = doc.cell(r, QStringLiteral("借方发生额")).toDouble();
        const double credit = doc.cell(r, QStringLiteral("贷方发生额")).toDouble();
        const double closing = doc.cell(r, QStringLiteral("期末余额")).toDouble();
        // Debits raise a debit account and lower a credit one, hence the factor. For 1001 in
        // March: 600 + 1 * (0 - 30) = 570.
        EXPECT_DOUBLE_EQ(opening + direction * (debit - credit), closing) << doc.codes().at(r).toStdString();
    }
    const int r1001 = int(doc.codes().indexOf(QStringLiteral("1001")));
    ASSERT_GE(r1001, 0);
    EXPECT_EQ(doc.cell(r1001, QStringLiteral("期初余额")), QStringLiteral("600"));
    EXPECT_EQ(doc.cell(r1001, QStringLiteral("贷方发生额")), QStringLiteral("30"));
}

// With the third argument true, one balance column and a direction column replace the two sides,
// so a credit balance of 1600 appears as a positive number marked 贷.
TEST_P(CwBalDocTest, DirectionTotals)
{
    TestBalDoc doc(&db, 1, true);
    doc.load();
    ASSERT_GT(doc.RowCount(), 0);
    const int r2001 = int(doc.codes().indexOf(QStringLiteral("2001")));
    ASSERT_GE(r2001, 0);
    EXPECT_EQ(doc.cell(r2001, QStringLiteral("余额方向")), QStringLiteral("贷"));
    EXPECT_DOUBLE_EQ(doc.cell(r2001, QStringLiteral("余额")).toDouble(), 1600);
    // The debit accounts alone: 1001 570 and 100201 1030 add up to 1600 debit.
    TestBalDoc debit(&db, 1, true, QStringLiteral("1"));
    debit.load();
    EXPECT_EQ(debit.codes(), (QStringList{"1001", "100201"}));
    EXPECT_DOUBLE_EQ(debit.total(QStringLiteral("余额")).toDouble(), 1600);
    EXPECT_DOUBLE_EQ(debit.total(QStringLiteral("余额方向")).toDouble(), 1);
}

// Each amount kind of the table reads its own amounts: quantities and foreign amounts are
// summed when the columns show them, and money beside them stays right.
TEST_P(CwBalDocTest, AmountKindsReadTheirOwnAmounts)
{
    // Only this posting carries a quantity and a foreign amount, so 4 and 9 are the whole sums for
    // 1001, while its money becomes 570 + 80 = 650.
    post("20230312", "1001", 1, 80, "1", 4, 9);
    post("20230312", "2001", -1, 80);
    const struct {
        int amountKind;
        const char* caption;
        double expected;
    } cases[] = {
        {0, "借向余额", 650},  {1, "借向余额", 4},   {3, "借向余额", 9},
        {5, "余额数量", 4},    {5, "余额外币", 9},   {5, "余额金额", 650},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.amountKind).arg(QString::fromUtf8(c.caption)).toStdString());
        TestBalDoc doc(&db, 1, false, QString(), c.amountKind);
        doc.load();
        const int r1001 = int(doc.codes().indexOf(QStringLiteral("1001")));
        ASSERT_GE(r1001, 0) << doc.codes().join(u',').toStdString();
        EXPECT_DOUBLE_EQ(doc.cell(r1001, QString::fromUtf8(c.caption)).toDouble(), c.expected);
    }
}

// The voucher summary of all of a month's vouchers adds up to the month's movements of 发生额表,
// account by account of the first level (a negative debit included).
TEST_P(CwBalDocTest, VoucherSummaryOfAMonthEqualsTheTurnoverTable)
{
    // Each pair balances by itself: -40 on both sides, then 25 on both sides.
    for (const auto& [account, f, amount] : {std::tuple{"100201", 1, -40.0}, std::tuple{"2001", -1, -40.0},
                                             std::tuple{"1001", 1, 25.0}, std::tuple{"2001", -1, 25.0}}) {
        CCwBill r = line(QString(), QStringLiteral("202303"), QStringLiteral("J0002"), QString::fromLatin1(account), f,
                         amount);
        r.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
        r.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
        insert(r);
    }
    QStringList keys;
    for (const QString& number : column("Select Distinct rtrim(CER) From CWBOOK1 Where TT='202303'"))
        keys << QStringLiteral("202303_") + number;
    CCwpzSumDoc summary;
    summary.SetDb(&db);
    summary.SetModuleNumber(1);
    summary.SetDocKey(102);
    summary.InitDefaults();
    summary.SetChosenVouchers(keys.join(u';'), QStringLiteral("202303"));
    ASSERT_TRUE(summary.LoadData());
    summary.FillBody(1);
    // The summary works at the first level, so 100201 is counted under 1002 and three accounts
    // remain.
    ASSERT_EQ(summary.RowCount(), 3);

    TestBalDoc turnover(&db, 3, false);
    // The first level of the accounts.
    turnover.Conditions()[60] = QStringLiteral("1");
    turnover.load();
    ASSERT_EQ(turnover.codes(), (QStringList{"1001", "1002", "2001"}));
    const auto number = [](const QString& text) { return text.isEmpty() ? 0.0 : text.toDouble(); };
    for (int r = 0; r < summary.RowCount(); ++r) {
        const QString code = summary.RowAccount(r);
        SCOPED_TRACE(code.toStdString());
        // Rows are matched by code, so the two tables need not list the accounts in the same
        // order.
        const int t = int(turnover.codes().indexOf(code));
        ASSERT_GE(t, 0);
        // The table shows the movement in the account's direction.
        const int direction = turnover.Rows().at(t).value(turnover.ShownCount() + 17).toInt();
        // Debit less credit gives -30 + 25 = -5 for 1001, 30 + 1000 - 40 = 990 for 1002 and -(1000
        // - 40 + 25) = -985 for 2001, which its credit direction turns into 985.
        const double movement = number(summary.Cell(r, CCwDoc::KindDebit, 0)) - number(summary.Cell(r, CCwDoc::KindCredit, 0));
        EXPECT_DOUBLE_EQ(direction * movement, number(turnover.cell(t, QStringLiteral("本期数"))));
    }
}

QOLT_ENGINE_SUITE(CwBalDocTest);
