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

QOLT_ENGINE_SUITE(AccountComparisonTest);
