#include "budget/ZbBookInstall.h"

#include "accounts/CwDataType.h"
#include "budget/WhzDlg.h"
#include "budget/ZbPageSetupDlg.h"
#include "shell/ModuleIds.h"

namespace {

// Items of the budget module's tree, numbered within the module.
constexpr int kItemWords = 20;
constexpr int kItemPageSetup = 21;

} // namespace

void InstallIndicatorLedgers()
{
    SetAccountingCommandRunner(
        kItemWords, [](CQodbs* db, int) { return RunWhzDialog(db); }, QoModuleBudget);
    SetAccountingCommandRunner(
        kItemPageSetup, [](CQodbs* db, int) { return RunZbPageSetupDialog(db); }, QoModuleBudget);
}
