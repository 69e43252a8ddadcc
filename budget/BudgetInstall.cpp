/*
 * Hooks the indicator check into the voucher save and registers the two indicator table classes
 * once, however often it runs.
 */
#include "budget/BudgetInstall.h"

#include "budget/CYsZb.h"
#include "budget/CYsZbText.h"
#include "budget/IndicatorCheck.h"
#include "ledger/IndicatorControl.h"

void InstallBudgetServices()
{
    SetIndicatorControl(CheckVoucherIndicatorControl);

    static bool tablesInstalled = false;
    if (tablesInstalled)
        return;
    tablesInstalled = true;
    QoRegisterTableClasses<CYsZbTable, CYsZbTextTable>();
}
