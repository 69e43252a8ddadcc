#pragma once

#include "LedgerCoreFixture.h"

#include "accounts/CwDataType.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellDbFixture.h"
#include "sysadmin/GlDataType.h"

#include <memory>

// A fixture of the core modules (LedgerCoreFixture.h) on the product instead: the management,
// accounting and cashier modules installed and the application object registering its five
// modules, whose tables the data file gets.
template <class Base>
class QoltModulesOf : public Base {
protected:
    CQoSession* installModules() override
    {
        InstallManagementModule();
        InstallLedger();
        InstallAccountingModules();
        app = std::make_unique<CQolt>();
        app->RegisterDataTypes();
        return GetQoSession();
    }
    void removeModules() override { app.reset(); }
    QString templateName() const override { return QStringLiteral("qolt_template_ledger"); }

    std::unique_ptr<CQolt> app;
};

// The product on a fresh data file of either engine: the management, accounting and cashier
// modules registered and every table of theirs created.
using LedgerTest = QoltModulesOf<LedgerCoreTest>;
