/*
 * Tests the month-end checks of the two books: voucher numbering, unreviewed vouchers, book
 * balance, agreement of cashier and accounting accounts, and quantity or foreign amounts on
 * accounts that keep none. Tests write vouchers, accounts and book rows straight into the tables,
 * call a check, and compare its result with the exact status and message texts. A result of 1
 * means nothing to report and 0 a finding or a failed read. Several tests run many cases on one
 * database, so their loops delete the rows of the previous case first. Failed reads and updates
 * are provoked by a statement fault, which has to be taken off again afterwards.
 */
#include "VoucherCoreFixture.h"

#include "foundation/util/QoQuestion.h"
#include "ledger/PeriodChecks.h"

#include <gtest/gtest.h>

// Adds to the voucher fixture the helpers that write rows, and a message handler that records
// instead of showing. A test that expects a check to report through its outputs alone can then
// require that the record stays empty.
class PeriodChecksTest : public VoucherCoreTest {
protected:
    void SetUp() override
    {
        VoucherCoreTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be looked for here before going on.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The handler holds a pointer to this fixture and so must not outlive it; TearDown puts
        // the earlier one back. The text is filled in last, so a percent marker inside a message
        // is left as it is.
        previousHandler = SetQoMessageHandler([this](QoMsgKind kind, const QString& text) {
            shown << QStringLiteral("%1:%2").arg(int(kind)).arg(text);
        });
    }
    void TearDown() override
    {
        // Taken off before the base teardown, so that a message raised there no longer reaches
        // this fixture.
        SetQoMessageHandler(previousHandler);
        VoucherCoreTest::TearDown();
    }
    // A voucher of the directory, reviewed unless said otherwise.
    void voucher(const QString& month, const QString& number, const QString& unit = QString(), bool reviewed = true)
    {
        // The date is the 10th of the month given, so 202303 becomes 20230310. Month and number
        // are stored as passed, without any check, which lets a test write gaps and repeated
        // numbers.
        CCwBill h;
        h.SetUnit(unit);
        h.GetStr(CCwBill::ColDate) = month + QStringLiteral("10");
        h.GetStr(CCwBill::ColMonth) = month;
        h.GetStr(CCwBill::ColNumber) = number;
        h.GetStr(CCwBill::ColMaker) = QStringLiteral("001");
        // A voucher counts as unreviewed by its empty reviewer column; there is no separate flag.
        if (reviewed)
            h.GetStr(CCwBill::ColReviewer) = QStringLiteral("002");
        // ASSERT in a helper leaves only the helper: the failure is recorded, but the calling test
        // goes on to its next line.
        ASSERT_EQ(CQordsSql::Insert(h, &db, QoLedgerDir1), 1) << db.GetLastError().toStdString();
    }
    // The sign of a row is in f (1 or -1) and the amount stays positive, since the balances are
    // sums of f times the amount. A ye of "0" makes an opening row, the default "1" a movement of
    // the month.
    void bookRow(int book, const QString& unit, const QString& month, const QString& account, int f, double amount,
                 const QString& ye = QStringLiteral("1"))
    {
        CCwBill r = line(unit, month, QStringLiteral("J0001"), account, f, amount, 0, ye);
        // These two marks keep the row in the sums: rows marked "1" as internal are copies that
        // the detail lines leave out, and a reconciliation mark of "2" would make the row the
        // bank's, which cashier balances do not count.
        r.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
        r.GetStr(CCwBill::ColReconcile) = QStringLiteral("3");
        insert(r, book);
    }
    void cashierAccount(const QString& code, const QString& linked, const QString& unit = QString())
    {
        CQoPrj a(code, QString(), QStringLiteral("出纳") + code, 1, 0, QString(), QString());
        a.SetUnit(unit);
        // The link to the accounting account is kept in this column. An empty one makes a cashier
        // account that names no accounting account.
        a.GetStr(CQoPrj::ColTel) = linked;
        ASSERT_EQ(CQordsSql::Insert(a, &db, QoAccountCashier), 1) << db.GetLastError().toStdString();
    }
    // Messages raised during the test, each as kind, colon and text, in the order they came.
    QStringList shown;
    // The handler found by SetUp, kept to be put back by TearDown.
    QoMessageHandler previousHandler;
};

TEST_P(PeriodChecksTest, VoucherNumbersOfAMonth)
{
    struct Case {
        QList<int> numbers;
        int result;
        QString status;
    };
    // Numbers must run from 1 without a gap: 1, 2, 4 lacks 3, and 2, 3 fails although the two
    // follow each other, because 1 is missing. A month without vouchers passes, but with a status
    // of its own.
    const Case cases[] = {
        {{1, 2, 3}, 1, QStringLiteral("连续")},
        {{1, 2, 4}, 0, QStringLiteral("不连续")},
        {{2, 3}, 0, QStringLiteral("不连续")},
        {{}, 1, QStringLiteral("无凭证")},
    };
    for (const Case& c : cases) {
        // The cases share one database; vouchers left from the case before would repeat numbers or
        // fill gaps.
        db.Execute(QStringLiteral("Delete From CWDIR1"));
        // Padded to four digits, so 4 gives JZ0004. The letters before the digits are what the
        // message names as the series.
        for (int n : c.numbers)
            voucher(QStringLiteral("202303"), QStringLiteral("JZ%1").arg(n, 4, 10, QLatin1Char('0')));
        // Were it counted, 1, 2, 3 would be followed by 7 and the first case would fail, and the
        // last one would no longer be without vouchers.
        voucher(QStringLiteral("202302"), QStringLiteral("JZ0007")); // another month does not count
        QString status;
        QString message;
        EXPECT_EQ(CheckVoucherContinuity(&db, 1, QString(), QStringLiteral("202303"), &status, &message), c.result);
        EXPECT_EQ(status, c.status);
        if (c.result == 0)
            EXPECT_EQ(message, QStringLiteral("凭证号不连续：\n2023年03月 JZ字"));
        else
            EXPECT_TRUE(message.isEmpty());
    }
    EXPECT_TRUE(shown.isEmpty());
}

TEST_P(PeriodChecksTest, VoucherNumbersRepeatedOrNumberedByYear)
{
    voucher(QStringLiteral("202301"), QStringLiteral("J0001"));
    voucher(QStringLiteral("202302"), QStringLiteral("J0002"));
    QString status;
    QString message;
    // By month February starts at 2.
    EXPECT_EQ(CheckVoucherContinuity(&db, 1, QString(), QStringLiteral("202302"), &status, &message), 0);
    EXPECT_EQ(message, QStringLiteral("凭证号不连续：\n2023年02月 J字"));
    // By year the two run on, and the check names the year only.
    parameter(0, 1);
    EXPECT_EQ(CheckVoucherContinuity(&db, 1, QString(), QStringLiteral("202302"), &status, &message), 1);
    // Over the year the numbers are now 1, 2, 2: nothing is missing, so it is the repeated number
    // that makes the check fail.
    voucher(QStringLiteral("202303"), QStringLiteral("J0002"));
    EXPECT_EQ(CheckVoucherContinuity(&db, 1, QString(), QStringLiteral("202303"), &status, &message), 0);
    EXPECT_EQ(message, QStringLiteral("凭证号不连续：\n2023年 J字"));
    // Without an output the finding is the connection's last error, and nothing is shown.
    EXPECT_EQ(CheckVoucherContinuity(&db, 1, QString(), QStringLiteral("202303")), 0);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("凭证号不连续：\n2023年 J字"));
    EXPECT_TRUE(shown.isEmpty());
}

TEST_P(PeriodChecksTest, VoucherNumbersPerUnitNameTheOtherUnits)
{
    unit(QStringLiteral("01"), QStringLiteral("一处"));
    unit(QStringLiteral("02"), QStringLiteral("二处"));
    // With this set, the checks asked for an empty unit report unit by unit, as the last message
    // here shows.
    parameter(24, 1);
    // Both units lack J0002 and hold the same numbers, so each has to be found by itself and
    // neither can fill the other's gap.
    voucher(QStringLiteral("202303"), QStringLiteral("J0001"), QStringLiteral("01"));
    voucher(QStringLiteral("202303"), QStringLiteral("J0003"), QStringLiteral("01"));
    voucher(QStringLiteral("202303"), QStringLiteral("J0001"), QStringLiteral("02"));
    voucher(QStringLiteral("202303"), QStringLiteral("J0003"), QStringLiteral("02"));
    QString status;
    QString message;
    EXPECT_EQ(CheckVoucherContinuity(&db, 1, QStringLiteral("01"), QStringLiteral("202303"), &status, &message), 0);
    EXPECT_EQ(message, QStringLiteral("凭证号不连续：\n2023年03月 J字"));
    // Asked for one unit, the message leaves the unit out; asked for all, each line starts with
    // the unit's code and name.
    EXPECT_EQ(CheckVoucherContinuity(&db, 1, QString(), QStringLiteral("202303"), &status, &message), 0);
    EXPECT_EQ(message, QStringLiteral("凭证号不连续：\n01 一处 2023年03月 J字\n02 二处 2023年03月 J字"));
}

TEST_P(PeriodChecksTest, CashierBookHasNoNumbersToCheck)
{
    // This voucher would fail both checks in book 1: its numbers start at 2 and it has no
    // reviewer. Book 2 returns 1 for both without writing to the outputs, so a caller must not
    // expect them to be set.
    voucher(QStringLiteral("202303"), QStringLiteral("J0002"), QString(), false);
    QString status = QStringLiteral("kept");
    QString message = QStringLiteral("kept");
    EXPECT_EQ(CheckVoucherContinuity(&db, 2, QString(), QStringLiteral("202303"), &status, &message), 1);
    EXPECT_EQ(ReportUnauditedVouchers(&db, 2, QString(), QString(), QString(), &status, &message), 1);
    EXPECT_EQ(status, QStringLiteral("kept"));
    EXPECT_EQ(message, QStringLiteral("kept"));
}

TEST_P(PeriodChecksTest, UnreviewedVouchersPerUnit)
{
    unit(QStringLiteral("01"), QStringLiteral("一处"));
    unit(QStringLiteral("02"), QStringLiteral("二处"));
    parameter(24, 1);
    voucher(QStringLiteral("202302"), QStringLiteral("J0001"), QStringLiteral("01"), false);
    voucher(QStringLiteral("202303"), QStringLiteral("J0002"), QStringLiteral("01"), false);
    voucher(QStringLiteral("202303"), QStringLiteral("J0001"), QStringLiteral("02"), false);
    voucher(QStringLiteral("202304"), QStringLiteral("J0002"), QStringLiteral("02"), false);
    voucher(QStringLiteral("202303"), QStringLiteral("J0003"), QStringLiteral("02"), true);
    struct Case {
        QString unit;
        QString last;
        QString label;
        QString message;
    };
    // The last month is included and an empty one sets no limit: unit 02 has one unreviewed
    // voucher to the end of March and two with April, its reviewed J0003 never counting. A single
    // unit's count stands on the heading line unless a label is given, which then takes a line of
    // its own.
    const Case cases[] = {
        {QString(), QStringLiteral("202303"), QString(),
         QStringLiteral("截止本月末未审核记账凭证：\n01 一处  2张\n02 二处  1张")},
        {QString(), QString(), QString(), QStringLiteral("截止本月末未审核记账凭证：\n01 一处  2张\n02 二处  2张")},
        {QStringLiteral("01"), QStringLiteral("202303"), QString(), QStringLiteral("截止本月末未审核记账凭证：2张")},
        {QStringLiteral("02"), QStringLiteral("202303"), QStringLiteral("二处"),
         QStringLiteral("截止本月末未审核记账凭证：\n二处  1张")},
    };
    for (const Case& c : cases) {
        QString status;
        QString message;
        EXPECT_EQ(ReportUnauditedVouchers(&db, 1, c.unit, c.last, c.label, &status, &message), 0) << c.unit.toStdString();
        EXPECT_EQ(status, QStringLiteral("有"));
        EXPECT_EQ(message, c.message);
    }
    QString status;
    QString message;
    // The first voucher is of February, so up to January there is nothing to report.
    EXPECT_EQ(ReportUnauditedVouchers(&db, 1, QString(), QStringLiteral("202301"), QString(), &status, &message), 1);
    EXPECT_EQ(status, QStringLiteral("无"));
}

TEST_P(PeriodChecksTest, BookBalanceByPeriodAndOpening)
{
    unit(QStringLiteral("01"), QStringLiteral("一处"));
    unit(QStringLiteral("02"), QStringLiteral("二处"));
    // Unit 01: balanced openings, then a March imbalance of 0.0005 (balanced) and an April one.
    bookRow(1, QStringLiteral("01"), QStringLiteral("202301"), QStringLiteral("1001"), 1, 50, QStringLiteral("0"));
    bookRow(1, QStringLiteral("01"), QStringLiteral("202301"), QStringLiteral("2001"), -1, 50, QStringLiteral("0"));
    bookRow(1, QStringLiteral("01"), QStringLiteral("202303"), QStringLiteral("1001"), 1, 0.0005);
    bookRow(1, QStringLiteral("01"), QStringLiteral("202304"), QStringLiteral("1001"), 1, 7);
    // Unit 02: its opening rows do not balance.
    bookRow(1, QStringLiteral("02"), QStringLiteral("202301"), QStringLiteral("1001"), 1, 10, QStringLiteral("0"));
    struct Case {
        QString unit;
        QString period;
        bool opening;
        QString label;
        int result;
        QString message;
    };
    // The end balance runs from the openings through the period: for unit 01 it is 50 - 50 +
    // 0.0005 in March and 7.0005 in April. December has no rows and still carries the imbalance,
    // reported under the month asked for. With opening set the period plays no part, and over all
    // units only those out of balance are named.
    const Case cases[] = {
        {QStringLiteral("01"), QStringLiteral("202303"), false, QString(), 1, QString()},
        {QStringLiteral("01"), QStringLiteral("202304"), false, QString(), 0, QStringLiteral("2023年04月复式账期末余额不平")},
        {QStringLiteral("01"), QStringLiteral("202312"), false, QString(), 0, QStringLiteral("2023年12月复式账期末余额不平")},
        {QStringLiteral("02"), QStringLiteral("202312"), false, QString(), 0, QStringLiteral("2023年12月复式账期末余额不平")},
        {QStringLiteral("01"), QStringLiteral("202304"), true, QString(), 1, QString()},
        {QStringLiteral("01"), QString(), true, QString(), 1, QString()},
        {QString(), QString(), true, QString(), 0, QStringLiteral("复式账期初余额不平\n02 二处")},
        {QString(), QString(), false, QStringLiteral("全部"), 0, QStringLiteral("全部：\n复式账期末余额不平")},
    };
    for (const Case& c : cases) {
        QString status;
        QString message;
        EXPECT_EQ(CheckBookBalance(&db, c.unit, c.period, c.label, c.opening, &status, &message), c.result)
            << c.unit.toStdString() << c.period.toStdString() << c.opening;
        EXPECT_EQ(status, c.result ? QStringLiteral("平") : QStringLiteral("不平"));
        EXPECT_EQ(message, c.message);
    }
}

// A row of no unit stored as NULL rather than empty is a row of the book of no unit all the
// same: it balances with the empty unit's rows, not as a unit of its own.
TEST_P(PeriodChecksTest, ANullUnitBalancesWithTheEmptyOne)
{
    bookRow(1, QString(), QStringLiteral("202303"), QStringLiteral("1001"), 1, 80);
    bookRow(1, QString(), QStringLiteral("202303"), QStringLiteral("2001"), -1, 80);
    // Only one side of the entry becomes NULL. Grouped by the raw column, the book would split
    // into 80 and -80, two groups out of balance.
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK1 Set HDO=NULL Where KNO='2001'")));
    QString status;
    QString message;
    EXPECT_EQ(CheckBookBalance(&db, QString(), QStringLiteral("202303"), QString(), false, &status, &message), 1);
    EXPECT_EQ(status, QStringLiteral("平"));
    EXPECT_EQ(message, QString());
}

TEST_P(PeriodChecksTest, BookBalanceThatCannotBeReadFails)
{
    // A balanced book: only the failed read makes the check fail, the sums' or the last month's.
    bookRow(1, QString(), QStringLiteral("202303"), QStringLiteral("1001"), 1, 80);
    bookRow(1, QString(), QStringLiteral("202303"), QStringLiteral("2001"), -1, 80);
    // Each case names a piece of the SQL text that picks the statement to fail. Changing the
    // wording of those queries means changing these too, or the fault no longer strikes.
    struct Case {
        const char* failing;
        QString period;
    } cases[] = {{"having abs(sum(f*my))", QString()}, {"having abs(sum(f*my))", QStringLiteral("202312")},
                 {"max(tt)", QStringLiteral("202312")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        QString status;
        QString message;
        const QString failing = QString::fromUtf8(c.failing);
        // The fault is set through a static function, not on this connection object, and stays
        // until it is reset with nullptr.
        CQodbs::SetStatementFault([failing](const QString& sql) { return sql.contains(failing, Qt::CaseInsensitive); });
        CQoShowErrors quiet(&db, false);
        EXPECT_EQ(CheckBookBalance(&db, QString(), c.period, QString(), false, &status, &message), 0);
        CQodbs::SetStatementFault(nullptr);
        // A failed read gives the status of a book out of balance along with a message, so that it
        // cannot pass for a balanced one.
        EXPECT_EQ(status, QStringLiteral("不平"));
        EXPECT_FALSE(message.isEmpty());
        // The same call on the same rows succeeds once the fault is off, which shows that the
        // failure came from the read and not from the data.
        EXPECT_EQ(CheckBookBalance(&db, QString(), c.period, QString(), false, &status, &message), 1);
    }
}

TEST_P(PeriodChecksTest, LinkedCashierBalances)
{
    struct Case {
        double cashier;
        double ledger;
        int result;
    };
    // Amounts are stored to the cent: a cent apart is reported, a difference below it is none.
    const Case cases[] = {{100.01, 100.00, 0}, {100.0004, 100.00, 1}, {99.99, 100.00, 0}, {50, 50, 1}};
    QString status;
    QString message;
    // No cashier account exists yet, so there is nothing to compare and the books agree.
    EXPECT_EQ(CompareLinkedBalances(&db, QString(), QStringLiteral("202303"), false, &status, &message), 1);
    EXPECT_EQ(status, QStringLiteral("一致"));
    cashierAccount(QStringLiteral("101"), QStringLiteral("1002"));
    for (const Case& c : cases) {
        db.Execute(QStringLiteral("Delete From CWBOOK1"));
        db.Execute(QStringLiteral("Delete From CWBOOK2"));
        // Both rows are on sub-accounts, 10101 under 101 and 100201 under 1002, so the comparison
        // has to add up everything below the linked codes.
        bookRow(2, QString(), QStringLiteral("202303"), QStringLiteral("10101"), 1, c.cashier);
        bookRow(1, QString(), QStringLiteral("202303"), QStringLiteral("100201"), 1, c.ledger);
        // Rows after the period and of other accounts do not count.
        bookRow(2, QString(), QStringLiteral("202304"), QStringLiteral("101"), 1, 3);
        bookRow(1, QString(), QStringLiteral("202303"), QStringLiteral("1001"), 1, 9);
        EXPECT_EQ(CompareLinkedBalances(&db, QString(), QStringLiteral("202303"), false, &status, &message), c.result)
            << c.cashier;
        EXPECT_EQ(status, c.result ? QStringLiteral("一致") : QStringLiteral("不一致"));
        if (!c.result) {
            // Only the end of the message is compared: the accounting code, then the cashier
            // balance before the ledger's.
            EXPECT_TRUE(message.endsWith(QString::asprintf("，期末余额：\n1002->%.2lf～%.2lf\n", c.cashier, c.ledger)))
                << message.toStdString();
        }
    }
    // At the start of April the April row is left out; at its end it counts.
    EXPECT_EQ(CompareLinkedBalances(&db, QString(), QStringLiteral("202304"), true, &status, &message), 1);
    // The rows are those of the last case: 50 in each book for March and 3 more in the cashier
    // book for April. At the start of April that is 50 against 50, at its end 53 against 50.
    EXPECT_EQ(CompareLinkedBalances(&db, QString(), QStringLiteral("202304"), false, &status, &message), 0);
    EXPECT_TRUE(message.contains(QStringLiteral("期末余额：\n1002->53.00～50.00"))) << message.toStdString();
}

TEST_P(PeriodChecksTest, LinkedAccountConditionEscapesTheCode)
{
    cashierAccount(QStringLiteral("101"), QStringLiteral("1002"));
    bookRow(2, QString(), QStringLiteral("202303"), QStringLiteral("10101"), 1, 5);
    // Put into the condition as they are, these would find the row of 5: the quote would end the
    // string and add a condition that is true for every row, and % and _ would match 1002 as
    // wildcards.
    for (const char* code : {"1002' Or '1'='1", "100%", "1_02"}) {
        bool ok = false;
        CQoShowErrors quiet(&db, false);
        EXPECT_EQ(QueryAccountBalance(&db, 2, true, QStringLiteral("202312"), 1, QString(), QString::fromUtf8(code), &ok), 0)
            << code;
        // A balance of 0 also comes back when nothing was read, so ok is what tells an account
        // without rows from a statement that failed.
        EXPECT_TRUE(ok) << code << db.GetLastError().toStdString();
    }
    bool ok = false;
    // The fifth argument says whose chart the code belongs to. 1002 of the accounting chart
    // reaches row 10101 through its link to 101, while 101 of the cashier chart is the book's own
    // code and needs no link.
    EXPECT_EQ(QueryAccountBalance(&db, 2, true, QStringLiteral("202312"), 1, QString(), QStringLiteral("1002"), &ok), 5);
    EXPECT_EQ(QueryAccountBalance(&db, 2, true, QStringLiteral("202312"), 2, QString(), QStringLiteral("101"), &ok), 5);
    // With false the period itself is left out, so the March row does not count at the start of
    // March.
    EXPECT_EQ(QueryAccountBalance(&db, 2, false, QStringLiteral("202303"), 2, QString(), QStringLiteral("101"), &ok), 0);
}

// An accounting account named by two cashier accounts holds the rows of both in the cashier
// book, with their sub-accounts; a cashier account holds the rows of the accounting account it
// names; an account nobody links holds nothing.
TEST_P(PeriodChecksTest, LinkedAccountsReadTheRowsOfEveryLinkedCode)
{
    cashierAccount(QStringLiteral("101"), QStringLiteral("1002"));
    cashierAccount(QStringLiteral("102"), QStringLiteral("1002"));
    cashierAccount(QStringLiteral("103"), QStringLiteral("1012"));
    bookRow(2, QString(), QStringLiteral("202303"), QStringLiteral("10101"), 1, 5);
    bookRow(2, QString(), QStringLiteral("202303"), QStringLiteral("102"), 1, 7);
    bookRow(2, QString(), QStringLiteral("202303"), QStringLiteral("103"), 1, 11);
    bookRow(1, QString(), QStringLiteral("202303"), QStringLiteral("100201"), 1, 13);
    bookRow(1, QString(), QStringLiteral("202303"), QStringLiteral("1012"), 1, 17);
    struct Case {
        int book;
        int accountBook;
        const char* account;
        double balance;
    };
    // For 1002 in the cashier book, 10101 gives 5 and 102 gives 7, together 12, without the 11 of
    // 103. The last case reads a book by its own chart, where 10 covers 100201 and 1012: 13 + 17 =
    // 30.
    for (const Case& c : {Case{2, 1, "1002", 12}, Case{2, 1, "1012", 11}, Case{2, 1, "1001", 0}, Case{1, 2, "101", 13},
                          Case{1, 2, "103", 17}, Case{1, 2, "104", 0}, Case{1, 1, "10", 30}}) {
        bool ok = false;
        EXPECT_DOUBLE_EQ(QueryAccountBalance(&db, c.book, true, QStringLiteral("202312"), c.accountBook, QString(),
                                             QString::fromUtf8(c.account), &ok),
                         c.balance)
            << c.book << " " << c.account;
        EXPECT_TRUE(ok) << c.account;
    }
}

TEST_P(PeriodChecksTest, UnusedModeAmountsClearedInOneTransaction)
{
    materialAccount(false);
    auto row = [&](const QString& account, double nu, double wb) {
        CCwBill r = line(QString(), QStringLiteral("202303"), QStringLiteral("J0001"), account, 1, 10);
        r.GetDouble(CCwBill::ColQuantity) = nu;
        r.GetDouble(CCwBill::ColForeign) = wb;
        insert(r);
    };
    row(QStringLiteral("1001"), 5, 7);
    row(QStringLiteral("1401"), 3, 2);
    // A snapshot of the book as account:quantity/foreign, sorted by account, such as "1001:5/7",
    // so that one comparison shows whether a row was touched.
    auto values = [&] {
        QStringList c[3];
        db.QueryColumns(QStringLiteral("Select KNO,NU,WB From CWBOOK1 Order By KNO"), c, 3);
        QStringList out;
        for (int i = 0; i < c[0].size(); ++i)
            out << c[0].at(i) + u':' + QString::number(c[1].at(i).toDouble()) + u'/'
                    + QString::number(c[2].at(i).toDouble());
        return out;
    };
    const QStringList before = values();

    CQoQuestion question;
    // The first call finds the rows, puts the question and returns 0 without changing anything.
    // The updates come only from a later call that is handed the question answered with yes.
    EXPECT_EQ(CheckUnusedModeAmounts(&db, 1, &question), 0);
    ASSERT_TRUE(question.IsPending());
    EXPECT_EQ(question.GetText(), QStringLiteral("复式账有些科目未设置数量核算模式，但它却有数量非零的账簿记录，"
                                                 "有些科目未设置外币核算模式，但它却有外币非零的账簿记录，要处理这些记录吗？"));
    EXPECT_EQ(values(), before);
    question.Answer(QoAnswerNo);
    EXPECT_EQ(values(), before);

    // The second update fails: the first is undone with it.
    CQoQuestion yes;
    // A question already raised and answered, as the caller would hand it back, so the next call
    // goes straight to the updates.
    yes.Raise(QString(), 1);
    yes.Answer(QoAnswerYes);
    // Strikes only the update of the foreign amounts, so that the one of the quantities has
    // already run when the failure comes.
    CQodbs::SetStatementFault([](const QString& sql) {
        return sql.startsWith(QLatin1String("Update"), Qt::CaseInsensitive) && sql.contains(QLatin1String("Set WB="));
    });
    {
        CQoShowErrors quiet(&db, false);
        EXPECT_EQ(CheckUnusedModeAmounts(&db, 1, &yes), 0);
    }
    CQodbs::SetStatementFault(nullptr);
    EXPECT_EQ(values(), before);

    // The failed attempt did not use up the answer: the same question serves for the second try.
    EXPECT_EQ(CheckUnusedModeAmounts(&db, 1, &yes), 1);
    // The material account keeps quantities but no foreign amounts.
    EXPECT_EQ(values(), (QStringList{"1001:0/0", "1401:3/0"}));
    // This question was answered no, but with nothing left to find the check passes without regard
    // to it.
    EXPECT_EQ(CheckUnusedModeAmounts(&db, 1, &question), 1);
}

TEST_P(PeriodChecksTest, UnusedModeAmountsAreFoundColumnByColumn)
{
    // The material account keeps quantities, the cash account neither quantities nor foreign
    // amounts: each column is found on the rows of the accounts that do not keep it alone.
    materialAccount(false);
    // The message puts these sentences together, quantities before foreign amounts, whichever row
    // each was found on.
    const QString quantities = QStringLiteral("有些科目未设置数量核算模式，但它却有数量非零的账簿记录，");
    const QString foreign = QStringLiteral("有些科目未设置外币核算模式，但它却有外币非零的账簿记录，");
    struct Row {
        const char* account;
        double nu;
        double wb;
    };
    struct Case {
        const char* what;
        std::vector<Row> rows;
        QString found; // the sentences asked about, empty when nothing is
    } cases[] = {
        {"no rows", {}, QString()},
        {"quantities where they are kept", {{"1401", 3, 0}}, QString()},
        {"foreign amounts only", {{"1401", 0, 2}}, foreign},
        {"quantities only", {{"1001", 5, 0}, {"1401", 4, 0}}, quantities},
        {"both on one row", {{"1001", 5, 7}}, quantities + foreign},
        {"both on two rows", {{"1001", 0, 7}, {"1401", 0, 0}, {"1001", 5, 0}}, quantities + foreign},
    };
    // Findings are gathered over the whole book: in the last case one row of 1001 has the foreign
    // amount and another the quantity, and a single question names both. The row of 1401 with
    // zeros adds nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWBOOK1")));
        for (const Row& r : c.rows) {
            CCwBill row = line(QString(), QStringLiteral("202303"), QStringLiteral("J0001"), QString::fromUtf8(r.account), 1, 10);
            row.GetDouble(CCwBill::ColQuantity) = r.nu;
            row.GetDouble(CCwBill::ColForeign) = r.wb;
            insert(row);
        }
        // A new question for each case, since an earlier one may still be pending.
        CQoQuestion question;
        EXPECT_EQ(CheckUnusedModeAmounts(&db, 1, &question), c.found.isEmpty() ? 1 : 0);
        EXPECT_EQ(question.IsPending(), !c.found.isEmpty());
        if (!c.found.isEmpty()) {
            EXPECT_EQ(question.GetText(), QStringLiteral("复式账") + c.found + QStringLiteral("要处理这些记录吗？"));
        }
    }
}

TEST_P(PeriodChecksTest, UnusedModeAmountsOfTheCashierBook)
{
    CCwBill r = line(QString(), QStringLiteral("202303"), QStringLiteral("J0001"), QStringLiteral("101"), 1, 10);
    r.GetDouble(CCwBill::ColQuantity) = 1;
    insert(r, QoLedgerBook2);
    // The account keeps no quantities and names no accounting account; the missing link does not
    // exempt its rows from the check.
    cashierAccount(QStringLiteral("101"), QString());
    CQoQuestion question;
    EXPECT_EQ(CheckUnusedModeAmounts(&db, 2, &question), 0);
    // The text opens with the name of the cashier book instead of the accounting book's, and as
    // the row has no foreign amount only the quantity sentence follows.
    EXPECT_EQ(question.GetText(), QStringLiteral("单式账有些科目未设置数量核算模式，但它却有数量非零的账簿记录，要处理这些记录吗？"));
}

QOLT_ENGINE_SUITE(PeriodChecksTest);
