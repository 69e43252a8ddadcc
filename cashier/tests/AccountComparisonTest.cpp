#include "CashierCoreFixture.h"
#include "ReconciliationRows.h"

#include "cashier/AccountComparison.h"

#include <gtest/gtest.h>

// The reconciliation rows (ReconciliationRows.h) on the core data file.
class AccountComparisonTest : public ReconciliationRowsOf<CashierCoreTest> {
protected:
    // "number|ledger text|direction|amount|day|cashier text|direction|amount" of each row, and
    // "date account" of the cashier line a row leads to.
    static QStringList shown(const QList<QoComparisonRow>& rows, QStringList* registers = nullptr)
    {
        QStringList out;
        for (const QoComparisonRow& r : rows) {
            out << QStringList{r.number,      r.side[0].text, r.side[0].direction, r.side[0].amount,
                               r.day,         r.side[1].text, r.side[1].direction, r.side[1].amount}
                       .join(u'|');
            if (registers)
                *registers << (r.cashierDate + u' ' + r.cashierAccount).trimmed();
        }
        return out;
    }
};

// Both books' lines of the month voucher by voucher between the two books' balances: a voucher
// of one line on each side stands in its heading row, one of several lines has its lines below;
// differences only leaves out a voucher whose two sides agree.
TEST_P(AccountComparisonTest, ComparisonGroupsByVoucher)
{
    aprilVouchers();

    QList<QoComparisonRow> rows;
    ASSERT_TRUE(BuildAccountComparison(&db, QStringLiteral("202304"), QString(), QStringLiteral("1002"), false, rows))
        << error().toStdString();
    QStringList registers;
    const QStringList all = shown(rows, &registers);
    EXPECT_EQ(all, aprilComparison())
        << all.join(u'\n').toStdString();
    // A heading row of several cashier lines leads to no register; each of its lines does.
    EXPECT_EQ(registers, (QStringList{"", "20230405 10101", "", "20230406 10101", "20230407 10101", "20230408 10101", ""}));

    ASSERT_TRUE(BuildAccountComparison(&db, QStringLiteral("202304"), QString(), QStringLiteral("1002"), true, rows))
        << error().toStdString();
    QStringList expected = all;
    expected.removeAt(1);
    EXPECT_EQ(shown(rows), expected);
}

// Each accounting account with its linked cashier accounts and the balances of both books, which
// agree when the cashier accounts' balances add up to the accounting account's.
TEST_P(AccountComparisonTest, LinkedAccountsCarryTheirBalances)
{
    const struct {
        double ledger;
        const char* closingMark;
    } cases[] = {{100, "√"}, {100.01, "×"}, {-20, "×"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ledger);
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWBOOK1")));
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWBOOK2")));
        bookRow(1, QStringLiteral("20230405"), QStringLiteral("J0001"), QStringLiteral("100201"), 1, c.ledger,
                QStringLiteral("收款"));
        bookRow(2, QStringLiteral("20230405"), QStringLiteral("J0001"), QStringLiteral("10101"), 1, 100, QStringLiteral("收款"));
        QList<QoLinkedAccountBalances> accounts;
        ASSERT_TRUE(ListLinkedAccountBalances(&db, QString(), QStringLiteral("202304"), accounts)) << error().toStdString();
        ASSERT_EQ(accounts.size(), 1);
        const QoLinkedAccountBalances& linked = accounts.first();
        EXPECT_EQ(linked.ledgerAccount, QStringLiteral("1002"));
        EXPECT_EQ(linked.cashierAccounts, QStringList{QStringLiteral("101")});
        // April's rows are after the opening: both books start at nothing and agree there.
        EXPECT_DOUBLE_EQ(linked.ledger[0], 0);
        EXPECT_DOUBLE_EQ(linked.cashierSum[0], 0);
        EXPECT_DOUBLE_EQ(linked.ledger[1], c.ledger);
        EXPECT_EQ(linked.cashier, (QList<double>{0, 100}));
        EXPECT_DOUBLE_EQ(linked.cashierSum[1], 100);
        EXPECT_EQ(ComparisonAgreementMark(linked.ledger[0], linked.cashierSum[0]), QStringLiteral("√"));
        EXPECT_EQ(ComparisonAgreementMark(linked.ledger[1], linked.cashierSum[1]), QString::fromUtf8(c.closingMark));
    }
    // Amounts are stored to the cent; the tolerance itself: a thousandth is a difference.
    EXPECT_EQ(ComparisonAgreementMark(100.0009, 100), QStringLiteral("√"));
    EXPECT_EQ(ComparisonAgreementMark(100.001, 100), QStringLiteral("×"));
}

QOLT_ENGINE_SUITE(AccountComparisonTest);
