#pragma once

#include "AllocationCoreFixture.h"
#include "CashierFixture.h"

#include "cashier/BillPrint.h"
#include "controls/app/PrintHooks.h"

#include <gtest/gtest.h>

// The allocation bills' data file (AllocationCoreFixture.h) made by the product, for the
// cashier's windows and prints.
class AllocationTest : public AllocationOf<CashierTest> {
protected:
    void TearDown() override
    {
        SetBillPrinterSetup({});
        SetQoPrintHooks({});
        AllocationOf<CashierTest>::TearDown();
    }
};
