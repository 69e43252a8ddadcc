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
    bookRow(1, QStringLiteral("20230101"), QStringLiteral("J0000"), QStringLiteral("100201"), 1, 500, QStringLiteral("期初"),
            QStringLiteral("3"), QStringLiteral("0"));
    bookRow(2, QStringLiteral("20230101"), QString(), QStringLiteral("10101"), 1, 500, QStringLiteral("期初"),
            QStringLiteral("3"), QStringLiteral("0"));
    bookRow(1, QStringLiteral("20230405"), QStringLiteral("J0001"), QStringLiteral("100201"), 1, 100, QStringLiteral("收款"));
    bookRow(2, QStringLiteral("20230405"), QStringLiteral("J0001"), QStringLiteral("10101"), 1, 100, QStringLiteral("收款"));
    bookRow(1, QStringLiteral("20230406"), QStringLiteral("J0002"), QStringLiteral("1002"), -1, 30, QStringLiteral("付款"));
    bookRow(2, QStringLiteral("20230406"), QStringLiteral("J0002"), QStringLiteral("10101"), -1, 20, QStringLiteral("付一"));
    bookRow(2, QStringLiteral("20230407"), QStringLiteral("J0002"), QStringLiteral("10101"), -1, 15, QStringLiteral("付二"));
    bookRow(2, QStringLiteral("20230408"), QStringLiteral("J0003"), QStringLiteral("10101"), 1, 7, QStringLiteral("利息"));
    // Another month and an unlinked account stay out.
    bookRow(2, QStringLiteral("20230508"), QStringLiteral("J0001"), QStringLiteral("10101"), 1, 9, QStringLiteral("五月"));
    bookRow(1, QStringLiteral("20230405"), QStringLiteral("J0001"), QStringLiteral("1001"), 1, 9, QStringLiteral("现金"));

    QList<QoComparisonRow> rows;
    ASSERT_TRUE(BuildAccountComparison(&db, QStringLiteral("202304"), QString(), QStringLiteral("1002"), false, rows))
        << error().toStdString();
    QStringList registers;
    const QStringList all = shown(rows, &registers);
    EXPECT_EQ(all, (QStringList{
                       "|  期初余额|借|500||  期初余额|借|500",
                       "J0001|收款|借|100|05|收款|借|100",
                       "J0002|付款|贷|30||共2条记录|贷|35",
                       "||||06|付一|贷|20",
                       "||||07|付二|贷|15",
                       "J0003||||08|利息|借|7",
                       "|  期末余额|借|570||  期末余额|借|572",
                   }))
        << all.join(u'\n').toStdString();
    // A heading row of several cashier lines leads to no register; each of its lines does.
    EXPECT_EQ(registers, (QStringList{"", "20230405 10101", "", "20230406 10101", "20230407 10101", "20230408 10101", ""}));

    ASSERT_TRUE(BuildAccountComparison(&db, QStringLiteral("202304"), QString(), QStringLiteral("1002"), true, rows))
        << error().toStdString();
    QStringList expected = all;
    expected.removeAt(1);
    EXPECT_EQ(shown(rows), expected);
}

QOLT_ENGINE_SUITE(AccountComparisonTest);
