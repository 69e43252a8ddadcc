#include "accounts/CQoPrj.h"
#include "books/pages/BookPages.h"
#include "foundation/database/RecordSql.h"
#include "ledger/LedgerQueries.h"
#include "ledger/PeriodChecks.h"
#include "ledger/ReconciliationSums.h"
#include "ledger/tests/VoucherFixture.h"

#include <gtest/gtest.h>

#include <cmath>

// Cash account 1002 of the cashier book: an opening balance of 500, a receipt of 100 not yet
// reconciled, a payment of 30 reconciled, a receipt of 70 that only the bank has recorded, and
// one voucher line of 40 split between two departments (25 and 15). The book's own balance is
// 500 + 100 - 30 + 40 = 610: the bank's entry is no part of it. The cashier account is linked
// to the accounting account 1012, which the comparison of the two books names.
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
        CQoPrj bank(QStringLiteral("1002"), QString(), QStringLiteral("银行存款"), 1, 0, QString(), QString());
        bank.GetStr(CQoPrj::ColTel) = QStringLiteral("1012");
        ASSERT_EQ(CQordsSql::Insert(bank, &db, QoAccountCashier), 1) << db.GetLastError().toStdString();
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

// The account book, the day book, the register, the balance sums, the balance table, the
// cashier chart's balance, the comparison with the accounting book and the balance adjustment
// statement read one balance, and the lines of two departments stay two lines wherever lines
// are read.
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

    // The balance table of January by account, and by account and department: the balance, the
    // debits and the credits of each combination.
    CQoSummaryFilter filter;
    filter.book = QoLedgerBook2;
    for (const bool byDepartment : {false, true}) {
        SCOPED_TRACE(byDepartment);
        QList<int> groups(17, 0);
        groups[15] = 1;
        groups[0] = byDepartment ? 1 : 0;
        CQoPeriodAmounts table;
        CCwBill().QueryPeriodAmounts(&db, 'A', {}, filter, QStringLiteral("202301"), QStringLiteral("202301"), 0, groups,
                                     table);
        QStringList found;
        for (int j = 0; j < table.Count(); ++j)
            found << QStringLiteral("%1/%2 %3 %4 %5")
                         .arg(table.texts[15].at(j).trimmed(), table.texts[0].at(j).trimmed())
                         .arg(table.numbers[0].at(j))
                         .arg(table.numbers[1].at(j))
                         .arg(table.numbers[2].at(j));
        found.sort();
        EXPECT_EQ(found, byDepartment ? QStringList({QStringLiteral("1002/ 570 100 30"), QStringLiteral("1002/D1 25 25 0"),
                                                     QStringLiteral("1002/D2 15 15 0")})
                                      : QStringList({QStringLiteral("1002/ 610 140 30")}));
    }

    // The cashier chart's balance of the account brought into the year.
    QList<CQords> accounts{CQoPrj(QStringLiteral("1002"), QString(), QStringLiteral("银行存款"), 1, 0, QString(), QString())};
    ASSERT_EQ(CCwBill().QueryBalances(&db, QoAccountCashier, QString(), QString(), accounts), 1);
    EXPECT_EQ(accounts.first().GetStr(CQoPrj::ColNote), QStringLiteral("500.00"));

    // 会计与出纳对账单: the cashier side of the linked accounting account, its lines of the month
    // and its balance at the month's end.
    QList<CQords> compared;
    ASSERT_GE(LoadAccountDetailLines(&db, QoLedgerBook2, QStringLiteral("202301"), QString(), QStringLiteral("1012"),
                                     compared),
              0);
    double comparedMovements = 0;
    QStringList comparedDepartments;
    for (const CQords& r : std::as_const(compared)) {
        comparedMovements += r.GetLong(CCwBill::ColDirection) * r.GetDouble(CCwBill::ColAmount);
        if (r.GetStr(CCwBill::ColDate) == QLatin1String("20230120"))
            comparedDepartments << r.GetStr(CCwBill::ColAux0).trimmed();
    }
    EXPECT_EQ(compared.size(), 4);
    EXPECT_NEAR(comparedMovements, own - 500, 1e-6);
    comparedDepartments.sort();
    EXPECT_EQ(comparedDepartments, QStringList({QStringLiteral("D1"), QStringLiteral("D2")}));
    bool ok = false;
    EXPECT_NEAR(QueryAccountBalance(&db, QoLedgerBook2, true, QStringLiteral("202301"), QoLedgerBook1, QString(),
                                    QStringLiteral("1012"), &ok),
                own, 1e-6);
    EXPECT_TRUE(ok);

    // 余额调节表 with the bank's balance (500 - 30 + 70): our balance before the adjustment, the
    // bank's receipt we have not booked added to it, our receipts the bank has not booked added
    // to the bank's; both sides end on the same balance.
    QList<CCwTj> adjustment;
    ASSERT_EQ(ComputeReconciliationSums(&db, QoLedgerBook2, QStringLiteral("20230101"), QStringLiteral("20230131"), QString(),
                                        QStringLiteral("1002"), 540, adjustment),
              1);
    ASSERT_GE(adjustment.size(), 2);
    EXPECT_NEAR(adjustment.first().dOwnAmount, own, 1e-6);
    EXPECT_NEAR(adjustment.last().dOwnAmount, own + 70, 1e-6);
    EXPECT_NEAR(adjustment.last().dPeerAmount, own + 70, 1e-6);
}

QOLT_ENGINE_SUITE(LedgerPathsTest);
