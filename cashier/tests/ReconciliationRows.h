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
};
