#pragma once

#include "accounts/CwDataType.h"
#include "ledger/CCwBill.h"
#include "shell/ModuleDataTypes.h"
#include "shell/QoDataType.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"
#include "sysadmin/GlDataType.h"

#include <memory>

// The product's modules a conversion makes its new data files with (management, accounting and
// the ledger), behind an application that registers their data types, the shell's settings
// reset first.
inline std::unique_ptr<CQolt> StartConversionModules()
{
    ResetShellSettings();
    InstallManagementModule();
    InstallAccountingModules();
    InstallLedger();
    auto app = std::make_unique<CQolt>();
    app->RegisterDataTypes();
    return app;
}

// The application gone and the modules' data types taken away again, as the next test expects.
inline void StopConversionModules(std::unique_ptr<CQolt>& app)
{
    app.reset();
    for (const int id : {QoModuleManagement, QoModuleAccounting, QoModuleCashier})
        SetDataTypeMaker(id, nullptr);
}
