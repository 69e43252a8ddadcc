/*
 * Runs the application's own table check against a test database and then looks for the eight
 * report tables by name; InstallReportTables comes before RegisterDataTypes and CheckTables.
 */
#include "reports/storage/ReportTables.h"

#include "foundation/database/tests/DbTestFixture.h"
#include "shell/ModuleDataTypes.h"
#include "shell/Qolt.h"

#include <gtest/gtest.h>

// The application's check of a data file's tables creates the report tables it lacks.
class ReportTablesOfTheProgramTest : public EngineTest {};

TEST_P(ReportTablesOfTheProgramTest, TheTableCheckCreatesTheReportTables)
{
    InstallReportTables();
    CQolt app;
    app.RegisterDataTypes();
    ASSERT_EQ(app.CheckTables(&db), 1) << db.GetLastError().toStdString();
    SetDataTypeMaker(QoModuleReports, nullptr);
    QStringList names;
    ASSERT_GE(db.GetTableNames(names), 0);
    // Names are trimmed and lowered so that the match does not depend on the case an engine
    // reports, BbInfo7 or bbinfo7.
    for (QString& n : names)
        n = n.trimmed().toLower();
    for (const char* table : {"bbinfo", "bbinfo1", "bbinfo2", "bbinfo3", "bbinfo4", "bbinfo5", "bbinfo6", "bbinfo7"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(table))) << table;
}

QOLT_ENGINE_SUITE(ReportTablesOfTheProgramTest);
