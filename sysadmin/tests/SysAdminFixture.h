#pragma once

#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "foundation/util/QoQuestion.h"
#include "shell/QoDataType.h"
#include "shell/Qolt.h"
#include "shell/SysTab.h"
#include "shell/tests/ShellDbFixture.h"
#include "shell/tests/ShellTestSupport.h"
#include "sysadmin/GlDataType.h"
#include "sysadmin/tests/SysAdminCoreFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>

#include <memory>

// The product's application with the management module installed and the product's modules
// registered; it is the session while it lives.
inline std::unique_ptr<CQolt> MakeProductApplication()
{
    InstallManagementModule();
    auto app = std::make_unique<CQolt>();
    app->RegisterDataTypes();
    return app;
}

// The product with rights that a case can take away one by one.
class CRightsQolt : public CQolt {
public:
    int CheckModuleRight(int moduleId, int right, int show) override
    {
        if (denied.contains(right)) {
            if (show)
                QoShowMessage(QStringLiteral("没有权限%1").arg(right), QoMsgKind::Error);
            return 0;
        }
        return CQolt::CheckModuleRight(moduleId, right, show);
    }
    QSet<int> denied;
};

// The product's modules on a data file of each engine with every system table and the
// identity row of 2024 (start year 2024, nothing closed); the application's data file is the
// fixture's and the administrator is logged in. The cases without windows have the same data
// file made without the application (SysAdminCoreTest, SysAdminCoreFixture.h).
class SysAdminTest : public SysAdminCases<EngineTest> {
protected:
    void SetUp() override
    {
        ResetShellSettings();
        InstallManagementModule();
        app = std::make_unique<CRightsQolt>();
        app->SysTab().dbKind = GetParam();
        app->RegisterDataTypes();
        checking = new CheckingModule;
        checking->Register();
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!isPg()) {
            ASSERT_EQ(app->CheckTables(&db), 1) << db.GetLastError().toStdString();
        }
        enterIdentity(app->SysTab());
    }

    QString serverDatabase() override { return ServerDatabaseWithTables(*app, QStringLiteral("qolt_template_sysadmin")); }

    void TearDown() override
    {
        SetQoDb(nullptr);
        if (app)
            app->SysTab().db = nullptr;
        db.Close();
        app.reset();
    }

    static bool savePicture(QWidget& w, const QString& name)
    {
        const bool shown = w.isVisible();
        w.show();
        const bool ok = w.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(name));
        if (!shown)
            w.hide();
        return ok;
    }

    std::unique_ptr<CRightsQolt> app;
    CheckingModule* checking = nullptr;
};
