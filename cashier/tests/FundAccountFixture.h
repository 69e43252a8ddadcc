/*
 * Seeds the banks and owner that a fund account refers to, then lets a test insert an account and
 * read back what was kept of it.
 */
#pragma once

#include "cashier/tests/CashierCoreFixture.h"

#include "cashier/YsBank.h"

#include <gtest/gtest.h>

// Fund accounts on the cashier's data file of either kind (Base: CashierCoreTest or CashierTest):
// the five default banks and the auxiliary subject 001 of group C.
template <class Base>
class FundAccountOf : public Base {
protected:
    using Base::db;
    using Base::error;

    void SetUp() override
    {
        Base::SetUp();
        // A fatal failure or skip in the base only ends the base's own SetUp, so without this
        // check the seeding would still run.
        if (this->HasFatalFailure() || this->IsSkipped())
            return;
        ASSERT_EQ(CreateDefaultBanks(&db), 5) << error().toStdString();
        this->subject(2, QStringLiteral("001"));
    }
    // Bank, dates and owner are filled whatever the type, so a test sees what the insert drops:
    // type 5 with method 1 is stored as "|||3|".
    static CYsBank account(const QString& code, int type, int method = 0)
    {
        CYsBank a;
        a.SetCode(code);
        a.SetName(QStringLiteral("账户") + code);
        a.GetStr(CYsBank::ColBank) = QStringLiteral("01");
        a.GetStr(CYsBank::ColAccountNo) = QStringLiteral("6222001");
        a.GetStr(CYsBank::ColHolder) = QStringLiteral("某单位");
        a.GetStr(CYsBank::ColOpened) = QStringLiteral("20230105");
        a.GetStr(CYsBank::ColApproval) = QStringLiteral("财字1号");
        a.GetStr(CYsBank::ColOwner) = QStringLiteral("001");
        a.SetInt(CYsBank::ColType, type);
        a.SetInt(CYsBank::ColMethod, method);
        return a;
    }
    int insertAccount(CYsBank a)
    {
        // A named local, so that it lasts through the insert below.
        CQoShowErrors quiet(&db, false);
        return a.InsertInTrans(&db, 0);
    }
    // Trimmed values joined in the order of the Select; a code with no row reads "||||", like a
    // row with five blanks.
    QString stored(const QString& code)
    {
        QStringList cols[5];
        db.QueryColumns(QStringLiteral("Select HB,BkNO,T0,Fs,DNO From YsBank Where KNO='%1'").arg(code), cols, 5);
        QStringList out;
        for (QStringList& c : cols)
            out << c.value(0).trimmed();
        return out.join(u'|');
    }
};
