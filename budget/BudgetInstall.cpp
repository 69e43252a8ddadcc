#include "budget/BudgetInstall.h"

#include "budget/IndicatorCheck.h"
#include "budget/YzYeDlg.h"
#include "ledger/CwEditorHooks.h"
#include "ledger/IndicatorControl.h"

void InstallBudget()
{
    SetIndicatorControl(CheckVoucherIndicatorControl);
    QoCwEditorHooks hooks = CwEditorHooks();
    hooks.indicatorBalance = ShowIndicatorBalance;
    SetCwEditorHooks(hooks);
}
