#pragma once

#include "BudgetCoreFixture.h"
#include "vouchers/tests/VoucherDocFixture.h"

#include "budget/BudgetInstall.h"
#include "ledger/CwEditorHooks.h"

// The indicator subsystem of IndicatorTestOf (BudgetCoreFixture.h) on the product's voucher
// data file, with the accounting views' indicator balance dialog and the indicator ledgers'
// windows installed as the program installs them.
class IndicatorTest : public IndicatorTestOf<VoucherDocTest> {
protected:
    void installBudget() override
    {
        previousHooks = CwEditorHooks();
        InstallBudget();
    }
    void TearDown() override
    {
        SetCwEditorHooks(previousHooks);
        IndicatorTestOf<VoucherDocTest>::TearDown();
    }

    QoCwEditorHooks previousHooks;
};
