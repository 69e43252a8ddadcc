#pragma once

#include "foundation/database/Qodbs.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "shell/ModuleDataTypes.h"
#include "shell/QoApp.h"
#include "shell/Qolt.h"
#include "shell/tests/CoreSession.h"
#include "shell/tests/ShellTestSupport.h"

#include <QStringList>

#include <memory>

// A module with its own id, caption and rights, and an upgrade that can be made to fail.
class TestModule : public CQoDataType {
public:
    TestModule(int id, const QString& caption, QStringList codes = {}, QStringList names = {})
        : m_id(id), m_name(caption), m_codes(std::move(codes)), m_names(std::move(names))
    {
    }
    void RegisterTemplates() override { SetIdentity(m_id, m_name, 0); }
    void GetRights(QStringList& codes, QStringList& names) override
    {
        codes = m_codes;
        names = m_names;
    }
    int UpgradeDataFile(CQodbs* db, int, int) override
    {
        ++upgrades;
        if (failUpgrade) {
            db->SetErrorText(QStringLiteral("升级失败"));
            return 0;
        }
        return 1;
    }
    bool failUpgrade = false;
    int upgrades = 0;

private:
    int m_id;
    QString m_name;
    QStringList m_codes;
    QStringList m_names;
};

// A server database with the tables of the application's modules: a copy of the template of
// that name, which the first case of the run to ask builds.
inline QString ServerDatabaseWithTables(CQoApp& app, const QString& templateName)
{
    QList<CQoTable> tables;
    app.GetTables(tables);
    return ServerDatabaseWithTables([&app](CQodbs* db) { return app.CheckTables(db); },
                                    TemplateNameOfTables(templateName, tables));
}

// An application with the management module (the system tables), an accounting module 1,
// a budget module 4 and a report module 3 with three rights, on a fresh data file of each
// engine whose system tables exist.
class ShellDbTest : public EngineTest {
protected:
    void SetUp() override
    {
        ResetShellSettings();
        app = std::make_unique<CQolt>();
        app->SysTab().dbKind = GetParam();
        (new CQoSysDataType)->Register();
        (new TestModule(1, QStringLiteral("会计账务")))->Register();
        reports = new TestModule(3, QStringLiteral("报表"), {QStringLiteral("05"), QStringLiteral("10"), QStringLiteral("11")},
                                 {QStringLiteral("报表设计"), QStringLiteral("报表计算"), QStringLiteral("报表审核")});
        reports->Register();
        (new TestModule(4, QStringLiteral("预算")))->Register();
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(app->CheckTables(&db), 1) << db.GetLastError().toStdString();
    }

    // On the server the system tables come with a copy of a template that has them, made once
    // per run; the cases about making them use a fresh data file of their own.
    QString serverDatabase() override { return ServerDatabaseWithTables(*app, QStringLiteral("qolt_template_shell")); }

    void TearDown() override
    {
        db.Close();
        app.reset();
    }

    std::unique_ptr<CQolt> app;
    TestModule* reports = nullptr;
};
