#pragma once

#include "AccountsFixture.h"

#include "accounts/CwDataType.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"

#include <memory>

// The same data file with the product's accounting modules registered on a fresh application,
// the test's own services in place of the product's.
class AccountsAppTest : public AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ResetShellSettings();
        InstallAccountingModules();
        app = std::make_unique<CQolt>();
        RegisterModules();
        SetQoListServices(&services);
    }
    // Every module of the product, in its order.
    virtual void RegisterModules() { app->RegisterDataTypes(); }
    void TearDown() override
    {
        app.reset();
        AccountsTest::TearDown();
    }

    std::unique_ptr<CQolt> app;
};
