#include "reports/module/BbDataType.h"

#include "calculator/QoVar.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "reports/model/CQobb.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/BbTables.h"
#include "reports/storage/ReportTables.h"
#include "shell/ModuleDataTypes.h"
#include "shell/Qolt.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

CQobb report(int rows, int columns, const QString& kinds)
{
    CQobb bb;
    bb.nRowNum = rows;
    bb.nColNum = columns;
    bb.cellTexts = QStringList(rows * columns, QString(2, kBbPartSeparator));
    bb.cellTexts[0] = QStringLiteral("a") + kBbPartSeparator + kBbPartSeparator;
    bb.sMasterName = QStringLiteral("R%1").arg(rows);
    bb.sNa = kinds;
    return bb;
}

} // namespace

class BbDataTypeTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        QoDataFileHooks hooks;
        hooks.startYear = [] { return 2024; };
        hooks.currentYear = [] { return 2024; };
        oldHooks = SetQoDataFileHooks(hooks);
        createTables(db);
    }
    void TearDown() override
    {
        SetQoDataFileHooks(oldHooks);
        if (other.IsOpen())
            other.Close();
        EngineTest::TearDown();
    }

    void createTables(CQodbs& on)
    {
        QList<CQoTable> tables;
        GetReportTables(tables);
        tables << CQoTable{0, CQoVar()};
        for (const CQoTable& t : tables)
            ASSERT_TRUE(on.CreateTable(t.record.BuildTableDef(t.nTab))) << on.GetLastError().toStdString();
    }

    // A second, empty data file on the same engine.
    void openOtherFile(bool withTables = true, CQodbs* on = nullptr)
    {
        CQodbs& file = on ? *on : other;
        file.SetKind(kind);
        QString name;
        if (isPg()) {
            name = PgTestServer::shared().createDatabase();
        } else {
            name = dir.filePath(QStringLiteral("账套%1.vqd").arg(++files));
            ASSERT_TRUE(file.CreateDatabase(name, info)) << file.GetLastError().toStdString();
        }
        ASSERT_TRUE(file.Open(name, info)) << file.GetLastError().toStdString();
        if (withTables)
            createTables(file);
    }

    void figure(CQodbs& on, int nNo, const QString& sub, const QString& unit)
    {
        CBbInfo6 v;
        v.SetReportNo(nNo);
        v.SetSubNo(sub);
        v.GetStr(CBbInfo6::ColUnit) = unit;
        v.GetLong(CBbInfo6::ColX) = v.GetLong(CBbInfo6::ColY) = 1;
        v.GetStr(CBbInfo6::ColValue) = QStringLiteral("5");
        ASSERT_EQ(v.Insert(&on), 1) << on.GetLastError().toStdString();
    }

    QStringList subNos(CQodbs& on, const QString& table, const QString& where = QString())
    {
        QStringList col;
        on.QueryColumns(QStringLiteral("Select Distinct sSubNo From %1 %2 Order By sSubNo").arg(table, where), &col, 1);
        return col;
    }

    CQodbs other;
    int files = 0;
    QoDataFileHooks oldHooks;
    CBbDataType module;
};

TEST(BbDataTypeIdentityTest, InstalledInPlaceOfTheStandIn)
{
    InstallReportModule();
    std::unique_ptr<CQoDataType> made(MakeDataType(QoModuleReports));
    auto* reports = dynamic_cast<CBbDataType*>(made.get());
    ASSERT_TRUE(reports);
    reports->RegisterTemplates();
    EXPECT_EQ(reports->ModuleId(), 3);
    EXPECT_EQ(reports->Caption(), QStringLiteral("报表"));
    QStringList codes;
    QStringList names;
    reports->GetRights(codes, names);
    EXPECT_EQ(codes, QStringList({"01", "02", "03", "04", "05"}));
    EXPECT_EQ(names.at(3), QStringLiteral("子表编辑、计算和检测"));
    QList<int> tasks;
    names.clear();
    reports->GetTaskNames(tasks, names);
    EXPECT_EQ(names, QStringList({QStringLiteral("报表目录"), QStringLiteral("保存报表")}));
    QList<CQoTable> tables;
    reports->GetTables(tables);
    EXPECT_EQ(tables.size(), 8);
    SetDataTypeMaker(QoModuleReports, nullptr);
}

TEST_P(BbDataTypeTest, TheUpgradeAddsTheHostColumnsOnlyWithoutDepTab)
{
    openOtherFile(false);
    ASSERT_TRUE(other.Execute("Create Table bbInfo(nNo integer, sNa varchar(20))"));
    ASSERT_TRUE(other.Execute("Create Table bbInfo6(HDO varchar(12), nNo integer, sValue varchar(250))"));
    // A data file without the header table gets the tables from their declarations.
    EXPECT_EQ(module.UpgradeDataFile(&db, 0, 0), 1);
    EXPECT_EQ(module.UpgradeDataFile(&other, 0, 0), 1) << other.GetLastError().toStdString();
    EXPECT_EQ(other.TableOrColumnExists("bbInfo:DEPTAB;bbInfo6:DEP"), 3);
    ASSERT_TRUE(other.Execute("Drop Table bbInfo6"));
    ASSERT_TRUE(other.Execute("Create Table bbInfo6(HDO varchar(12), nNo integer)"));
    EXPECT_EQ(module.UpgradeDataFile(&other, 0, 0), 1);
    EXPECT_EQ(other.TableOrColumnExists("bbInfo6:DEP"), 0) << "the step runs only without DEPTAB";
}

TEST_P(BbDataTypeTest, ANewYearKeepsTheSubTablesOfItsYears)
{
    struct Case {
        const char* closed;
        QStringList kept;
    };
    const Case cases[] = {
        {"202500", {"01", "N2025", "N2026"}},
        {"202512", {"01", "N2025"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closed);
        ASSERT_TRUE(db.Execute("Delete From BbInfo6"));
        ASSERT_TRUE(db.Execute("Delete From BbInfo7"));
        CQobb bb = report(1, 1, "11");
        ASSERT_EQ(SaveReport(bb, "", "", 4, "", &db), 1) << db.GetLastError().toStdString();
        for (const char* sub : {"N2024", "N2025", "N2026", "N2027", "01"})
            figure(db, 4, sub, "01");
        CQoTransaction trans(&db);
        ASSERT_EQ(module.PrepareNewYear(&db, 2025, 2025, c.closed), 1) << db.GetLastError().toStdString();
        ASSERT_TRUE(trans.Commit());
        EXPECT_EQ(subNos(db, "BbInfo6"), c.kept);
        EXPECT_EQ(count("BbInfo7", "Where sSubNo Like 'N2024%'"), 0);
        EXPECT_EQ(count("BbInfo7", "Where sSubNo Like 'N2025%'"), 13);
        EXPECT_EQ(count("BbInfo7", "Where sSubNo=''"), 1);
    }
}

TEST_P(BbDataTypeTest, ANewYearFileCopiesTheReportsWithoutTouchingTheSource)
{
    InstallReportModule();
    CQolt app;
    app.RegisterDataTypes();
    ASSERT_EQ(app.CheckTables(&db), 1) << db.GetLastError().toStdString();
    CQobb bb = report(2, 2, "11");
    ASSERT_EQ(SaveReport(bb, "", "", 4, "", &db), 1) << db.GetLastError().toStdString();
    figure(db, 4, "N2024\\Y03", "01");
    figure(db, 4, "N2025", "01");
    const QStringList sourceDirectory = subNos(db, "BbInfo7");
    ASSERT_EQ(sourceDirectory.size(), 27);

    openOtherFile(false);
    ASSERT_EQ(app.CheckTables(&other), 1) << other.GetLastError().toStdString();
    // The variables' table belongs to the management module, which this program lacks.
    ASSERT_TRUE(other.CreateTable(CQoVar().BuildTableDef(0)));
    ASSERT_EQ(app.CopyYearlessTables(&other, &db, 2025), 1) << other.GetLastError().toStdString();
    EXPECT_EQ(subNos(db, "BbInfo7"), sourceDirectory);
    EXPECT_EQ(subNos(db, "BbInfo6"), QStringList({"N2024\\Y03", "N2025"}));
    const QStringList copied = subNos(other, "BbInfo7");
    EXPECT_EQ(copied.size(), 14);
    EXPECT_EQ(copied.first(), "");
    EXPECT_EQ(subNos(other, "BbInfo7", "Where sSubNo<>'' And Left(sSubNo,5)<>'N2025'"), QStringList());
    EXPECT_EQ(subNos(other, "BbInfo6"), QStringList()) << "figures stay with their year";
    CQobb loaded;
    EXPECT_EQ(LoadReport(loaded, "", "", 4, "", false, &other), 1) << other.GetLastError().toStdString();
    EXPECT_EQ(loaded.cellTexts.value(0), bb.cellTexts.at(0));

    // A sample made before the reports has no directory to give, and still makes a new file.
    ASSERT_TRUE(db.DropTable("BbInfo7"));
    CQodbs third;
    ASSERT_NO_FATAL_FAILURE(openOtherFile(false, &third));
    ASSERT_EQ(app.CheckTables(&third), 1);
    EXPECT_EQ(app.CopyYearlessTables(&third, &db, 2025), 1) << third.GetLastError().toStdString();
    third.Close();
    SetDataTypeMaker(QoModuleReports, nullptr);
}

TEST_P(BbDataTypeTest, ImportingAUnitMergesTheReportDefinitions)
{
    openOtherFile();
    // The source has report 7 with 20 rows and report 8; the target report 7 with 21 rows.
    CQobb seven = report(20, 2, "0");
    ASSERT_EQ(SaveReport(seven, "", "", 7, "", &other), 1) << other.GetLastError().toStdString();
    CQobb eight = report(3, 3, "0");
    ASSERT_EQ(SaveReport(eight, "", "", 8, "", &other), 1);
    figure(other, 7, "01", "A");
    figure(other, 8, "01", "A");
    CQobb target = report(21, 2, "0");
    ASSERT_EQ(SaveReport(target, "", "", 7, "", &db), 1);
    {
        CQoShowErrors quiet(&db, false);
        CQoTransaction trans(&db);
        EXPECT_EQ(module.ChangeUnitCode("B", &db, "A", &other), 0);
        EXPECT_EQ(db.GetLastError(), QStringLiteral("报表(7)行数：源报表20行，目标报表21行，两者不一致"));
    }
    EXPECT_EQ(count("BbInfo6"), 0) << "no cell of the unit is copied";
    EXPECT_EQ(count("BbInfo", "Where nNo=8"), 0);

    // A stored negative count matches its absolute value; a missing report is copied whole.
    ASSERT_TRUE(db.Execute("Update BbInfo Set nRowNum=-20 Where nNo=7"));
    CQoTransaction trans(&db);
    ASSERT_EQ(module.ChangeUnitCode("B", &db, "A", &other), 1) << db.GetLastError().toStdString();
    ASSERT_TRUE(trans.Commit());
    CQobb copied;
    ASSERT_EQ(LoadReport(copied, "", "", 8, "", false, &db), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(copied.nRowNum, 3);
    EXPECT_EQ(copied.sMasterName, "R3");
    EXPECT_EQ(count("BbInfo6", "Where HDO='B'"), 2);
    EXPECT_EQ(count("BbInfo6", "Where HDO='A'"), 0);
}

QOLT_ENGINE_SUITE(BbDataTypeTest);
