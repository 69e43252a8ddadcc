#include "foundation/database/Qodbs.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "shell/ModuleDataTypes.h"
#include "shell/ModuleIds.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"
#include "sysadmin/GlDataFile.h"
#include "sysadmin/GlDataType.h"
#include "tests/support/PgTestServer.h"

#include <gtest/gtest.h>

namespace {

// The product's data file made with either management module as module 0.
class GlDataFileTest : public EngineTest {
protected:
    void TearDown() override
    {
        // The rest of the program's cases find the program's own module.
        InstallManagementModule();
        EngineTest::TearDown();
    }

    // Every table of the new data file of 2024 with its row count, then the identity row and
    // the operators; "<...>" where making it failed.
    QStringList madeWith(QoDataTypeMaker maker, const QString& label)
    {
        ResetShellSettings();
        SetDataTypeMaker(QoModuleManagement, std::move(maker));
        CQolt app;
        app.SysTab().dbKind = kind;
        app.RegisterDataTypes();
        CQodbs file;
        file.SetKind(kind);
        const QString name = isPg() ? PgTestServer::shared().createDatabase() : dir.filePath(label + QStringLiteral(".vqd"));
        if ((!isPg() && !file.CreateDatabase(name, info)) || !file.Open(name, info))
            return {QStringLiteral("<cannot open>")};
        if (app.CheckTables(&file) != 1 || app.InitNewDataFile(&file, 2024) != 1)
            return {QStringLiteral("<not made> ") + file.GetLastError()};
        QList<CQoTable> tables;
        app.GetTables(tables);
        QStringList rows;
        for (const CQoTable& t : tables)
            rows << t.record.GetTableName(t.nTab).toLower() + u':' + scalar(QStringLiteral("Select Count(*) From ") + t.record.GetTableName(t.nTab), &file);
        rows << scalar(QStringLiteral("Select NA || '|' || PY || '|' || MM || '|' || JT || '|' || T13 From SysTab"), &file);
        QStringList operators;
        file.QueryColumns(QStringLiteral("Select OPNO From Opr Order By OPNO"), &operators, 1);
        rows << operators.join(u',');
        file.Close();
        return rows;
    }
};

// The core module holds the same tables and writes the same first rows as the program's, so a
// program without windows makes the data file the program would.
TEST_P(GlDataFileTest, TheDataFileModuleMakesTheDataFileOfTheProgramsModule)
{
    const QStringList program = madeWith([]() -> CQoDataType* { return new CGlDataType; }, QStringLiteral("程序"));
    const QStringList core = madeWith([]() -> CQoDataType* { return new CGlDataFileType; }, QStringLiteral("核心"));
    ASSERT_GT(program.size(), 40) << program.join(u' ').toStdString();
    EXPECT_EQ(core, program);
    EXPECT_EQ(program.value(program.size() - 1), QStringLiteral("101,102"));
}

QOLT_ENGINE_SUITE(GlDataFileTest);

} // namespace
