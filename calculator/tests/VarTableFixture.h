#pragma once

#include "calculator/QoVar.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

// An application on a fresh data file of each engine that has the variable table; a fixture
// adds its modules and rows in its own SetUp after this one.
class VarTableTest : public EngineTest {
protected:
    void SetUp() override
    {
        ResetShellSettings();
        app = std::make_unique<CQolt>();
        QoRegisterTableClasses<CQoVarTable>();
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        app->SysTab().dbKind = kind;
        ASSERT_TRUE(db.CreateTable(CQoVar().BuildTableDef(0))) << db.GetLastError().toStdString();
    }

    void TearDown() override
    {
        db.Close();
        app.reset();
    }

    std::unique_ptr<CQolt> app;
};
