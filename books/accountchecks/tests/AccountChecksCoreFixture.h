#pragma once

#include "accounts/CQoPrj.h"
#include "cashflow/tests/CashFlowCoreFixture.h"

#include <gtest/gtest.h>

// The units 01 一处, 0101 一处一科 and 02 二处 on the voucher data file of Base, and the
// accounts a unit keeps in a chart of its own.
template <class Base>
class AccountChecksUnitsOf : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->HasFatalFailure() || this->IsSkipped())
            return;
        this->unit(QStringLiteral("01"), QStringLiteral("一处"));
        this->unit(QStringLiteral("0101"), QStringLiteral("一处一科"));
        this->unit(QStringLiteral("02"), QStringLiteral("二处"));
    }
    // An account of the chart kept by one unit.
    void unitAccount(const QString& unitCode, const QString& code, int nTab = QoAccountLedger)
    {
        CQoPrj a(code, QString(), QStringLiteral("科目") + code, 1, 0, QString(), QString());
        a.SetUnit(unitCode);
        ASSERT_EQ(CQordsSql::Insert(a, &this->db, nTab), 1) << this->error().toStdString();
    }
};

// The account checks' writes without their windows: the cash-flow data file of the core modules
// (CashFlowCoreFixture.h: 4001, 5001, 500101, 2302, 8201 on the voucher chart of 1001, 1002,
// 100201, 2001, 1122, 1123, 8001, 8101, staff 001 and 002 of group B) with the units above.
class AccountChecksCoreTest : public AccountChecksUnitsOf<CashFlowCoreTest> {
protected:
    void cashierAccount(const QString& code, const QString& unitCode = QString())
    {
        CQoPrj a(code, QString(), QStringLiteral("出纳") + code, 1, 0, QString(), QString());
        a.SetUnit(unitCode);
        ASSERT_EQ(CQordsSql::Insert(a, &db, QoAccountCashier), 1) << error().toStdString();
    }
};
