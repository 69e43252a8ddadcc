/*
 * Seeds a cashier database with accounts and gives a test the means to build book rows and read
 * them back as text. SetUp runs the base fixture first, then inserts the accounts and fetches the
 * operator code that cashRow later stamps on its rows. Tests insert those rows themselves and
 * compare the stored result through book().
 */
#pragma once

#include "accounts/CQoPrj.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/RecordSql.h"
#include "ledger/CCwBill.h"

#include <gtest/gtest.h>

// The cashier accounts 1001, 1002 with 100201 below it and 1401 (kept with quantities) and the
// cashier book's rows a multi-column book case writes, over a cashier fixture of either kind.
template <class Base>
class MultiColumnRowsOf : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        // A fatal failure or skip in the base only returns from the base's SetUp, so without this
        // check the inserts would still run.
        if (this->HasFatalFailure() || this->IsSkipped())
            return;
        cashAccount(QStringLiteral("1001"), QString(), false);
        cashAccount(QStringLiteral("1002"), QString(), false);
        cashAccount(QStringLiteral("100201"), QStringLiteral("1002"), false);
        cashAccount(QStringLiteral("1401"), QString(), true);
        me = GetCurrentOperatorCode();
    }
    void cashAccount(const QString& code, const QString& parent, bool quantity)
    {
        CQoPrj a(code, parent, QStringLiteral("账户") + code, 1, 0, QString(), QString());
        if (quantity) {
            a.SetAttribute(6, 1);
            a.GetStr(CQoPrj::ColQuantityUnit) = QStringLiteral("吨");
        }
        // A failed assertion leaves only this function; SetUp still goes on to the next account.
        ASSERT_EQ(CQordsSql::Insert(a, &this->db, QoAccountCashier), 1) << this->error().toStdString();
    }
    CCwBill cashRow(const QString& date, const QString& account, double amount, const QString& dz = "3")
    {
        CCwBill r = this->line(QString(), date.left(6), QString(), account, 1, amount);
        r.GetStr(CCwBill::ColDate) = date;
        r.GetStr(CCwBill::ColReconcile) = dz;
        r.GetStr(CCwBill::ColSource) = QStringLiteral("0");
        r.GetStr(CCwBill::ColMaker) = me;
        r.GetLong(CCwBill::ColLine) = qRound(amount);
        return r;
    }
    // "date|account|mark|amount|quantity" of the cashier book, sorted.
    QStringList book()
    {
        QStringList cols[5];
        this->db.QueryColumns(QStringLiteral("Select rtrim(T),rtrim(KNO),rtrim(DZ),F*MY,NU From CWBOOK2"), cols, 5);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(cols[0][i], cols[1][i], cols[2][i])
                       .arg(cols[3][i].toDouble())
                       .arg(cols[4][i].toDouble());
        // The query has no Order By, so sorting makes the comparison independent of the order rows
        // come back in.
        out.sort();
        return out;
    }
    QString me;
};
