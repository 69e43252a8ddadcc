#pragma once

#include "accounts/CQoPrj.h"
#include "foundation/database/RecordSql.h"
#include "ledger/CCwBill.h"

#include <gtest/gtest.h>

// Bank account 101 of the cashier book (10101 below it) linked to the accounting account 1002,
// and the books' rows a reconciliation case writes, over a cashier fixture of either kind.
template <class Base>
class ReconciliationRowsOf : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->HasFatalFailure() || this->IsSkipped())
            return;
        cashierAccount(QStringLiteral("101"), QStringLiteral("1002"));
        cashierAccount(QStringLiteral("10101"), QString(), QStringLiteral("101"));
    }
    void cashierAccount(const QString& code, const QString& linked, const QString& parent = QString())
    {
        CQoPrj a(code, parent, QStringLiteral("银行") + code, 1, 0, QString(), QString());
        a.GetStr(CQoPrj::ColTel) = linked;
        ASSERT_EQ(CQordsSql::Insert(a, &this->db, QoAccountCashier), 1) << this->db.GetLastError().toStdString();
    }
    // A movement row of a book; the cashier book's rows carry their reconciliation mark.
    void bookRow(int book, const QString& date, const QString& number, const QString& account, int f, double amount,
                 const QString& summary, const QString& mark = QStringLiteral("3"), const QString& ye = QStringLiteral("1"))
    {
        CCwBill r = this->line(QString(), date.left(6), number, account, f, amount, 0, ye);
        r.GetStr(CCwBill::ColDate) = date;
        r.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
        r.GetStr(CCwBill::ColReconcile) = mark;
        r.GetStr(CCwBill::ColSummary) = summary;
        r.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
        this->insert(r, book);
    }

    // Voucher by voucher in April 2023 after both books' openings of 500: J0001 agrees (one line
    // each side), J0002 has two cashier lines against one accounting line of another amount,
    // J0003 is booked in the cashier book only; a row of May and one of an unlinked account.
    void aprilVouchers()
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
    }
    // "number|ledger text|direction|amount|day|cashier text|direction|amount" of the comparison
    // of 1002 in April over aprilVouchers.
    static QStringList aprilComparison()
    {
        return {
            "|  期初余额|借|500||  期初余额|借|500",
            "J0001|收款|借|100|05|收款|借|100",
            "J0002|付款|贷|30||共2条记录|贷|35",
            "||||06|付一|贷|20",
            "||||07|付二|贷|15",
            "J0003||||08|利息|借|7",
            "|  期末余额|借|570||  期末余额|借|572",
        };
    }
};
