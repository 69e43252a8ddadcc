#include "codetables/CQodw.h"
#include "codetables/CTabOpr.h"
#include "codetables/QosetServices.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/RecordSql.h"
#include "shell/AppAccessors.h"
#include "shell/Opr.h"
#include "shell/SysTab.h"
#include "shell/tests/ShellDbFixture.h"

namespace {

// The application's answers to the coded tables, on its open data file.
class UnitServicesTest : public ShellDbTest {
protected:
    void SetUp() override
    {
        QoRegisterTableClasses<CQodwTable>();
        ShellDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db.CreateTable(CQodw().BuildTableDef(0))) << db.GetLastError().toStdString();
        // The units' operators column is computed from the record grants.
        ASSERT_TRUE(db.CreateTable(CTabOpr().BuildTableDef(0))) << db.GetLastError().toStdString();
        SetQoDb(&db);
        app->SysTab().db = &db;
        // The administrator is logged in; the grants count the data file's operators.
        COpr admin;
        admin.SetCode(QStringLiteral("101"));
        admin.SetName(QStringLiteral("管理员"));
        QList<CQords> operators{admin};
        ASSERT_TRUE(COpr::InsertRecords(&db, operators)) << db.GetLastError().toStdString();
        app->SysTab().Operator().SetCode(QStringLiteral("101"));
    }
    void TearDown() override
    {
        SetQoDb(nullptr);
        if (app)
            app->SysTab().db = nullptr;
        ShellDbTest::TearDown();
    }
    void putUnit(const QString& code)
    {
        CQodw unit;
        unit.SetCode(code);
        unit.SetName(QStringLiteral("单位") + code);
        unit.GetStr(CQodw::ColShortName) = code;
        ASSERT_EQ(CQordsSql::Insert(unit, &db, 0), 1) << db.GetLastError().toStdString();
    }
};

// Units are read once; what changes them or their grants marks the caches stale through the
// application, and the next reader sees the change.
TEST_P(UnitServicesTest, TheUnitCachesReloadOnceTheApplicationMarksThemStale)
{
    putUnit(QStringLiteral("01"));
    app->InitRecordCaches();
    ASSERT_NE(GetAllUnits(), nullptr);
    EXPECT_EQ(GetAllUnits()->size(), 1);
    EXPECT_EQ(GetGrantedUnits()->size(), 1);

    putUnit(QStringLiteral("02"));
    EXPECT_EQ(GetAllUnits()->size(), 1) << "kept until marked stale";
    EXPECT_EQ(GetGrantedUnits()->size(), 1);
    app->InitRecordCaches();
    EXPECT_EQ(GetGrantedUnits()->size(), 2);
    EXPECT_EQ(GetAllUnits()->size(), 2);

    // The coded tables ask the application for the unit table and the operator's grant.
    EXPECT_EQ(GetQosetServices().GetUnitTableClass(), &QoTableClassOf<CQodwTable>());
    EXPECT_EQ(GetQosetServices().CheckUnitGrant(&db, QString(), QStringLiteral("02")), 1);
}

TEST_P(UnitServicesTest, TheClosedPeriodIsReadFromTheDataFileOnRequest)
{
    CSysTab row;
    row.SetName(QStringLiteral("某县财政局"));
    row.GetStr(CSysTab::ColMaster) = QStringLiteral("王五");
    row.GetStr(CSysTab::ColManager) = QStringLiteral("赵六");
    row.SetYear(2023);
    row.GetStr(CSysTab::ColClosed) = QStringLiteral("202303");
    ASSERT_EQ(CQordsSql::Insert(row, &db, 0), 1) << db.GetLastError().toStdString();
    app->SysTab().SetYear(2023);
    app->SysTab().GetStr(CSysTab::ColClosed) = QStringLiteral("202301");

    EXPECT_EQ(GetClosedPeriodText(), QStringLiteral("202301"));
    EXPECT_EQ(GetQosetServices().GetClosedPeriodText(true), QStringLiteral("202303"));
    EXPECT_EQ(GetClosedYear(), 2023);
    EXPECT_EQ(GetClosedMonth(), 3);
}

// The empty unit code stands for the data file itself, described by its identity row.
TEST_P(UnitServicesTest, TheDataFileIsTheUnitOfTheEmptyCode)
{
    CSysTab& identity = app->SysTab();
    identity.SetName(QStringLiteral("某县财政局"));
    identity.GetStr(CSysTab::ColCode) = QStringLiteral("110101");
    identity.GetStr(CSysTab::ColMaster) = QStringLiteral("王五");
    identity.GetStr(CSysTab::ColManager) = QStringLiteral("赵六");
    CQodw unit;
    CQodw described;
    unit.GetUnitOrDataFile(described);
    EXPECT_TRUE(described.GetCode().isEmpty());
    EXPECT_EQ(described.GetName(), QStringLiteral("某县财政局"));
    EXPECT_EQ(described.GetStr(CQodw::ColShortName), QStringLiteral("某县财政局"));
    EXPECT_EQ(described.GetStr(CQodw::ColIdentCode), QStringLiteral("110101"));
    EXPECT_EQ(described.GetStr(CQodw::ColMaster), QStringLiteral("王五"));
    EXPECT_EQ(described.GetStr(CQodw::ColManager), QStringLiteral("赵六"));

    putUnit(QStringLiteral("01"));
    ASSERT_TRUE(GetUnitByCode(QStringLiteral("01"), unit));
    unit.GetUnitOrDataFile(described);
    EXPECT_EQ(described.GetCode(), QStringLiteral("01"));
    EXPECT_EQ(described.GetName(), QStringLiteral("单位01"));
}

QOLT_ENGINE_SUITE(UnitServicesTest);

} // namespace
