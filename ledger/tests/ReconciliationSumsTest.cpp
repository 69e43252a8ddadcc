#include "VoucherCoreFixture.h"

#include "ledger/LedgerQueries.h"
#include "ledger/PeriodChecks.h"
#include "ledger/ReconciliationSums.h"

#include <gtest/gtest.h>

// The cashier book of bank account 101 in April 2023: what the statement and the detail lines
// read, each row with its reconciliation mark.
class ReconciliationSumsTest : public VoucherCoreTest {
protected:
    void bookRow(int book, const QString& date, const QString& account, int f, double amount, const QString& mark,
                 const QString& summary = QString(), const QString& ye = QStringLiteral("1"),
                 const QString& number = QStringLiteral("J0001"), const QString& jc = QStringLiteral("0"))
    {
        CCwBill r = line(QString(), date.left(6), number, account, f, amount, 0, ye);
        r.GetStr(CCwBill::ColDate) = date;
        r.GetStr(CCwBill::ColInternal) = jc;
        r.GetStr(CCwBill::ColReconcile) = mark;
        r.GetStr(CCwBill::ColSummary) = summary;
        insert(r, book);
    }
    void cash(const QString& date, int f, double amount, const QString& mark, const QString& summary = QString(),
              const QString& ye = QStringLiteral("1"))
    {
        bookRow(2, date, QStringLiteral("101"), f, amount, mark, summary, ye);
    }
    void cashierAccount(const QString& code, const QString& linked)
    {
        CQoPrj a(code, QString(), QStringLiteral("出纳") + code, 1, 0, QString(), QString());
        a.GetStr(CQoPrj::ColTel) = linked;
        ASSERT_EQ(CQordsSql::Insert(a, &db, QoAccountCashier), 1) << db.GetLastError().toStdString();
    }
    QList<CCwTj> statement(double peer, const QString& start = QStringLiteral("20230401"))
    {
        QList<CCwTj> rows;
        EXPECT_EQ(ComputeReconciliationSums(&db, 2, start, QStringLiteral("20230430"), QString(), QStringLiteral("101"),
                                            peer, rows),
                  1)
            << db.GetLastError().toStdString();
        return rows;
    }
    // "date text amount | date text amount" of each line.
    static QStringList lines(const QList<CCwTj>& rows)
    {
        QStringList out;
        for (const CCwTj& r : rows)
            out << QStringLiteral("%1 %2 %3 | %4 %5 %6")
                       .arg(r.sOwnDate, r.sOwnText)
                       .arg(r.dOwnAmount)
                       .arg(r.sPeerDate, r.sPeerText)
                       .arg(r.dPeerAmount);
        return out;
    }
};

// Entries both sides recorded (mark 3) adjust nothing: the balances stay as they were.
TEST_P(ReconciliationSumsTest, NothingOutstandingLeavesTheBalances)
{
    cash(QStringLiteral("20230101"), 1, 1000, QStringLiteral("3"), QStringLiteral("期初"), QStringLiteral("0"));
    cash(QStringLiteral("20230405"), -1, 200, QStringLiteral("3"), QStringLiteral("付款"));
    EXPECT_EQ(lines(statement(800)), (QStringList{
                                         " 调节前本账户余额 800 |  调节前对方账户余额 800",
                                         " 加：未达收入 0 |  加：未达收入 0",
                                         " 减：未达支出 0 |  减：未达支出 0",
                                         " 调节后本账户余额 800 |  调节后对方账户余额 800",
                                     }));
}

// Our side lists what only the bank recorded (mark 2), the bank's side what only we recorded
// (mark 1); each side's "减：未达支出" stands after its receipts, and the block runs to the
// longer side's last entry.
TEST_P(ReconciliationSumsTest, OutstandingEntriesSideBySide)
{
    cash(QStringLiteral("20230101"), 1, 1000, QStringLiteral("3"), QStringLiteral("期初"), QStringLiteral("0"));
    // The bank's receipts we have not recorded: three.
    cash(QStringLiteral("20230412"), 1, 30, QStringLiteral("2"), QStringLiteral("利息"));
    cash(QStringLiteral("20230403"), 1, 10, QStringLiteral("2"), QStringLiteral("退款"));
    cash(QStringLiteral("20230420"), 1, 20, QStringLiteral("2"), QStringLiteral("收款"));
    // Ours the bank has not: one receipt, two payments.
    cash(QStringLiteral("20230425"), -1, 70, QStringLiteral("1"), QStringLiteral("支票二"));
    cash(QStringLiteral("20230410"), -1, 60, QStringLiteral("1"), QStringLiteral("支票一"));
    cash(QStringLiteral("20230408"), 1, 50, QStringLiteral("1"), QStringLiteral("存款"));
    // Reconciled entries and those before the start never show.
    cash(QStringLiteral("20230415"), -1, 5, QStringLiteral("3"), QStringLiteral("手续费"));
    cash(QStringLiteral("20230328"), 1, 9, QStringLiteral("2"), QStringLiteral("三月"));
    cash(QStringLiteral("20230329"), -1, 4, QStringLiteral("1"), QStringLiteral("三月付"));
    // Our balance: 1000 - 5 + 50 - 60 - 70 - 4 (the bank's lines left out) = 911.
    EXPECT_EQ(lines(statement(2000)), (QStringList{
                                          " 调节前本账户余额 911 |  调节前对方账户余额 2000",
                                          " 加：未达收入 60 |  加：未达收入 50",
                                          "2023.04.03 退款 10 | 2023.04.08 存款 50",
                                          "2023.04.12 利息 30 |  减：未达支出 130",
                                          "2023.04.20 收款 20 | 2023.04.10 支票一 60",
                                          " 减：未达支出 0 | 2023.04.25 支票二 70",
                                          " 调节后本账户余额 971 |  调节后对方账户余额 1920",
                                      }));
    // From March on the March entries are outstanding too.
    const QStringList march = lines(statement(2000, QStringLiteral("20230301")));
    EXPECT_EQ(march.value(1), QStringLiteral(" 加：未达收入 69 |  加：未达收入 50"));
    EXPECT_EQ(march.value(2), QStringLiteral("2023.03.28 三月 9 | 2023.04.08 存款 50"));
    EXPECT_EQ(march.value(4), QStringLiteral("2023.04.12 利息 30 | 2023.03.29 三月付 4"));
}

TEST_P(ReconciliationSumsTest, OnlyOurEntriesOutstanding)
{
    cash(QStringLiteral("20230405"), 1, 100, QStringLiteral("3"));
    cash(QStringLiteral("20230406"), 1, 40, QStringLiteral("1"), QStringLiteral("存款"));
    cash(QStringLiteral("20230407"), -1, 15, QStringLiteral("1"), QStringLiteral("支票"));
    EXPECT_EQ(lines(statement(100)), (QStringList{
                                         " 调节前本账户余额 125 |  调节前对方账户余额 100",
                                         " 加：未达收入 0 |  加：未达收入 40",
                                         " 减：未达支出 0 | 2023.04.06 存款 40",
                                         "  0 |  减：未达支出 15",
                                         "  0 | 2023.04.07 支票 15",
                                         " 调节后本账户余额 125 |  调节后对方账户余额 125",
                                     }));
}

// A sum, count or list that cannot be read leaves the statement empty: balances of 0 in its
// place would pass for the account's.
TEST_P(ReconciliationSumsTest, FailedQueryAppendsNothing)
{
    cash(QStringLiteral("20230406"), 1, 40, QStringLiteral("1"));
    const QList<QStringList> statements{
        {"sum(f*my)"},                      // our balance
        {"sum(my)", "dz='2'"},              // the bank's outstanding sums
        {"select count(*) from", "dz='1'"}, // our receipts' count
        {"order by -1*f", "dz='2'"},        // our side's list
        {"order by -1*f", "dz='1'"},        // the bank's side's list
    };
    for (const QStringList& parts : statements) {
        CQodbs::SetStatementFault([parts](const QString& sql) {
            for (const QString& part : parts)
                if (!sql.contains(part, Qt::CaseInsensitive))
                    return false;
            return true;
        });
        CQoShowErrors quiet(&db, false);
        QList<CCwTj> rows;
        EXPECT_EQ(ComputeReconciliationSums(&db, 2, QStringLiteral("20230401"), QStringLiteral("20230430"), QString(),
                                            QStringLiteral("101"), 0, rows),
                  0)
            << parts.join(u' ').toStdString();
        EXPECT_TRUE(rows.isEmpty()) << parts.join(u' ').toStdString();
        CQodbs::SetStatementFault(nullptr);
    }
}

TEST_P(ReconciliationSumsTest, AccountCodeReachesSqlEscaped)
{
    cash(QStringLiteral("20230406"), 1, 40, QStringLiteral("1"));
    for (const char* code : {"101' Or '1'='1", "1%", "1_1"}) {
        CQoShowErrors quiet(&db, false);
        QList<CCwTj> rows;
        ASSERT_EQ(ComputeReconciliationSums(&db, 2, QStringLiteral("20230401"), QStringLiteral("20230430"), QString(),
                                            QString::fromUtf8(code), 0, rows),
                  1)
            << code << db.GetLastError().toStdString();
        EXPECT_EQ(lines(rows).value(1), QStringLiteral(" 加：未达收入 0 |  加：未达收入 0")) << code;
    }
}

// The detail lines of an accounting account: its own rows and sub-accounts in the accounting
// book, the rows of its linked cashier accounts in the cashier book; movements of the month only.
TEST_P(ReconciliationSumsTest, DetailLinesOfTheMonth)
{
    cashierAccount(QStringLiteral("101"), QStringLiteral("1002"));
    cashierAccount(QStringLiteral("102"), QStringLiteral("1001"));
    bookRow(1, QStringLiteral("20230410"), QStringLiteral("100201"), 1, 30, QStringLiteral("3"), QStringLiteral("b"),
            QStringLiteral("1"), QStringLiteral("J0002"));
    bookRow(1, QStringLiteral("20230405"), QStringLiteral("1002"), -1, 20, QStringLiteral("3"), QStringLiteral("a"));
    bookRow(2, QStringLiteral("20230406"), QStringLiteral("10101"), 1, 7, QStringLiteral("1"), QStringLiteral("c"));
    // Left out: opening rows, internal-transaction copies, amounts of a tenth of a cent, another
    // month, another account and the cashier account linked elsewhere.
    bookRow(1, QStringLiteral("20230401"), QStringLiteral("1002"), 1, 500, QStringLiteral("3"), QStringLiteral("x"),
            QStringLiteral("0"));
    bookRow(1, QStringLiteral("20230401"), QStringLiteral("1002"), 1, 5, QStringLiteral("3"), QStringLiteral("x"),
            QStringLiteral("1"), QStringLiteral("J0001"), QStringLiteral("1"));
    bookRow(1, QStringLiteral("20230401"), QStringLiteral("1002"), 1, 0.001, QStringLiteral("3"), QStringLiteral("x"));
    bookRow(1, QStringLiteral("20230501"), QStringLiteral("1002"), 1, 5, QStringLiteral("3"), QStringLiteral("x"));
    bookRow(1, QStringLiteral("20230401"), QStringLiteral("1001"), 1, 5, QStringLiteral("3"), QStringLiteral("x"));
    bookRow(2, QStringLiteral("20230406"), QStringLiteral("102"), 1, 5, QStringLiteral("1"), QStringLiteral("x"));
    const auto summaries = [](const QList<CQords>& rows) {
        QStringList out;
        for (const CQords& r : rows)
            out << r.GetStr(CCwBill::ColSummary).trimmed();
        return out;
    };
    QList<CQords> rows;
    EXPECT_EQ(LoadAccountDetailLines(&db, 1, QStringLiteral("202304"), QString(), QStringLiteral("1002"), rows), 2);
    EXPECT_EQ(summaries(rows), (QStringList{"a", "b"}));
    rows.clear();
    EXPECT_EQ(LoadAccountDetailLines(&db, 2, QStringLiteral("202304"), QString(), QStringLiteral("1002"), rows), 1);
    EXPECT_EQ(summaries(rows), (QStringList{"c"}));
}

// A bank-statement line entered in the register against the bank (mark 2) is the bank's, not
// the cashier's: every balance and turnover of the cashier book leaves it out, so the balance
// table, the comparison with the accounting book and the register agree.
TEST_P(ReconciliationSumsTest, TheCashierBooksSumsLeaveTheBanksLinesOut)
{
    cashierAccount(QStringLiteral("101"), QStringLiteral("1002"));
    cash(QStringLiteral("20230101"), 1, 1000, QStringLiteral("3"), QStringLiteral("期初"), QStringLiteral("0"));
    cash(QStringLiteral("20230405"), 1, 500, QStringLiteral("3"), QStringLiteral("存入"));
    cash(QStringLiteral("20230406"), -1, 200, QStringLiteral("1"), QStringLiteral("支票"));
    cash(QStringLiteral("20230407"), -1, 15, QStringLiteral("2"), QStringLiteral("银行扣收手续费"));
    cash(QStringLiteral("20221230"), -1, 7, QStringLiteral("2"), QStringLiteral("上年手续费"));
    const double own = 1300;

    bool ok = false;
    EXPECT_DOUBLE_EQ(QueryAccountBalance(&db, 2, true, QStringLiteral("20230430"), 1, QString(), QStringLiteral("1002"), &ok),
                     own);
    EXPECT_TRUE(ok);

    QList<CQords> detail;
    ASSERT_EQ(LoadAccountDetailLines(&db, 2, QStringLiteral("202304"), QString(), QStringLiteral("1002"), detail), 2);

    CCwBill sums;
    sums.GetStr(CCwBill::ColAccount) = QStringLiteral("101");
    ASSERT_EQ(sums.QueryPeriodSums(&db, 2, QString(), QStringLiteral("202304"), false, CQoBookFilter()), 1);
    EXPECT_DOUBLE_EQ(sums.GetDouble(CCwBill::ColAmount), own);

    // The opening balances of the year: the opening row and last year's rows of the own book.
    QList<CQords> openings;
    ASSERT_EQ(CCwBill().BuildBalanceQuery(&db, 2, 1, QString(), QStringLiteral("101"), CQoBookFilter(), openings), 1);
    EXPECT_DOUBLE_EQ(openings.first().GetDouble(CCwBill::ColAmount), 1000);

    CQoSummaryFilter filter;
    filter.book = 2;
    QList<int> byAccount(17, 0);
    byAccount[15] = 1;
    CQoPeriodAmounts table;
    CCwBill().QueryPeriodAmounts(&db, 'A', {}, filter, QStringLiteral("202304"), QStringLiteral("202304"), 0, byAccount,
                                 table);
    ASSERT_EQ(table.Count(), 1);
    EXPECT_DOUBLE_EQ(table.numbers[0].at(0), own);
    EXPECT_DOUBLE_EQ(table.numbers[2].at(0), 200);

    // The cashier chart's opening balances read the same rows.
    QList<CQords> accounts;
    CQoPrj account(QStringLiteral("101"), QString(), QStringLiteral("出纳101"), 1, 0, QString(), QString());
    accounts << account;
    ASSERT_EQ(CCwBill().QueryBalances(&db, QoAccountCashier, QString(), QString(), accounts), 1);
    EXPECT_EQ(accounts.first().GetStr(CQoPrj::ColNote), QStringLiteral("1,000.00"));
}

QOLT_ENGINE_SUITE(ReconciliationSumsTest);
