#pragma once

#include "cashier/tests/CashierCoreFixture.h"
#include "vouchers/tests/MakerFixture.h"

#include "cashier/BillSave.h"
#include "cashier/CashierModule.h"
#include "cashier/YsMoney.h"
#include "foundation/database/QoTransaction.h"

// The voucher test data file (2023, months closed to 202212, operator 001 with every right) made
// by the product, with the cashier installed: the bill book, fund accounts and banks exist, the
// cashier's hooks answer and its windows open. CashierCoreTest (CashierCoreFixture.h) is the same
// data file made by the core modules.
class CashierTest : public CashierBillsOf<MakerTest> {
protected:
    void SetUp() override
    {
        InstallCashier();
        CashierBillsOf<MakerTest>::SetUp();
    }
    void TearDown() override
    {
        CashierBillsOf<MakerTest>::TearDown();
        UninstallCashier();
    }
    QString serverDatabase() override { return ServerDatabaseWithTables(*app, QStringLiteral("qolt_template_cashier")); }
};
