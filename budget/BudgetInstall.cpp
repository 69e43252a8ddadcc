#include "budget/BudgetInstall.h"

#include "budget/CYsZb.h"
#include "budget/CYsZbText.h"
#include "budget/IndicatorCheck.h"
#include "budget/YzYeDlg.h"
#include "budget/ZbBookInstall.h"
#include "ledger/CwEditorHooks.h"
#include "ledger/IndicatorControl.h"

void InstallBudget()
{
    SetIndicatorControl(CheckVoucherIndicatorControl);
    QoCwEditorHooks hooks = CwEditorHooks();
    hooks.indicatorBalance = ShowIndicatorBalance;
    SetCwEditorHooks(hooks);
    InstallIndicatorLedgers();

    static bool tablesInstalled = false;
    if (tablesInstalled)
        return;
    tablesInstalled = true;
    QoRegisterTableClasses<CYsZbTable, CYsZbTextTable>();
}
