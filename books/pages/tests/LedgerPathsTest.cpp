#include "books/pages/BookPages.h"
#include "ledger/LedgerQueries.h"
#include "ledger/tests/VoucherFixture.h"

#include <gtest/gtest.h>

#include <cmath>

// Cash account 1002 of the cashier book: an opening balance of 500, a receipt of 100 not yet
// reconciled, a payment of 30 reconciled, a receipt of 70 that only the bank has recorded, and
// one voucher line of 40 split between two departments (25 and 15). The book's own balance is
// 500 + 100 - 30 + 40 = 610: the bank's entry is no part of it.
class LedgerPathsTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        cash(QStringLiteral("20230101"), QString(), 1, 500, QStringLiteral("3"), QString(), QStringLiteral("0"));
        cash(QStringLiteral("20230110"), QStringLiteral("0001"), 1, 100, QStringLiteral("1"));
        cash(QStringLiteral("20230115"), QStringLiteral("0002"), -1, 30, QStringLiteral("3"));
        cash(QStringLiteral("20230118"), QStringLiteral("0003"), 1, 70, QStringLiteral("2"));
        cash(QStringLiteral("20230120"), QStringLiteral("0004"), 1, 25, QStringLiteral("1"), QStringLiteral("D1"));
        cash(QStringLiteral("20230120"), QStringLiteral("0004"), 1, 15, QStringLiteral("1"), QStringLiteral("D2"));
    }

    void cash(const QString& date, const QString& number, int f, double amount, const QString& dz,
              const QString& department = QString(), const QString& ye = QStringLiteral("1"))
    {
        CCwBill r = line(QString(), date.left(6), number, QStringLiteral("1002"), f, amount, 0, ye);
        r.GetStr(CCwBill::ColDate) = date;
        r.GetStr(CCwBill::ColAux0) = department;
        r.GetStr(CCwBill::ColReconcile) = dz;
        r.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
        r.GetLong(CCwBill::ColLine) = ++lineNumber;
        insert(r, QoLedgerBook2);
    }

    int lineNumber = 0;
};

// The account book, the day book, the register and the balance sums read one balance, and the
// lines of two departments stay two lines in both books.
TEST_P(LedgerPathsTest, EveryPathReadsTheCashierBookAlike)
{
    constexpr double own = 610;

    CCwBill account;
    account.GetStr(CCwBill::ColAccount) = QStringLiteral("1002");
    CwBookLayout layout;
    layout.db = &db;
    layout.sYear = QStringLiteral("2023");
    layout.bKeepAuxLines = true;
    CCwPageArray pages;
    BuildBookPages(CwBookSelection(QoLedgerBook2, QoBookStandard, -1, account, false), layout, pages);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_NEAR(pages.last().At(14), own, 1e-6);
    int departmentLines = 0;
    for (const CCwPage& p : pages)
        departmentLines += p.nLineType == CwLineMovement && p.sT == QLatin1String("20230120") ? 1 : 0;
    EXPECT_EQ(departmentLines, 2);

    LedgerSelection day = BookSelection(QoLedgerBook2, QString(), account, true, true, -1, -1, false, -1);
    day.rows = LedgerSelection::Movements;
    QList<CQords> rows;
    ASSERT_GE(SelectDetailRows(&db, day, 0, false, rows), 0);
    ASSERT_GE(QueryOpeningBalances(&db, day, false, rows), 0);
    double dayBook = 0;
    QStringList departments;
    for (const CQords& r : rows) {
        dayBook += r.GetLong(CCwBill::ColDirection) * r.GetDouble(CCwBill::ColAmount);
        if (r.GetStr(CCwBill::ColDate) == QLatin1String("20230120"))
            departments << r.GetStr(CCwBill::ColAux0).trimmed();
    }
    EXPECT_NEAR(dayBook, own, 1e-6);
    departments.sort();
    EXPECT_EQ(departments, QStringList({QStringLiteral("D1"), QStringLiteral("D2")}));

    double amount = 0, quantity = 0, foreign = 0;
    ASSERT_GE(CCwBill().QueryRegisterOpening(&db, QStringLiteral("20240101"), QString(), QStringLiteral("1002"), false,
                                             amount, quantity, foreign),
              0);
    EXPECT_NEAR(amount, own, 1e-6);
    QList<CQords> register_;
    ASSERT_GE(CCwBill().SelectRegisterRows(&db, QStringLiteral("20230101"), QStringLiteral("20231231"), QString(),
                                           QStringLiteral("1002"), false, register_),
              0);
    double movements = 0;
    for (const CQords& r : std::as_const(register_))
        movements += r.GetLong(CCwBill::ColDirection) * r.GetDouble(CCwBill::ColAmount);
    EXPECT_NEAR(movements, own - 500, 1e-6);

    CCwBill balance;
    balance.GetStr(CCwBill::ColAccount) = QStringLiteral("1002");
    ASSERT_GE(balance.QueryPeriodSums(&db, QoLedgerBook2, QString(), QStringLiteral("20240101"), true, {}), 0);
    EXPECT_NEAR(balance.GetDouble(CCwBill::ColAmount), own, 1e-6);
}

QOLT_ENGINE_SUITE(LedgerPathsTest);
