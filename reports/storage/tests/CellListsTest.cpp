#include "reports/storage/CellLists.h"
#include "reports/storage/BbTables.h"
#include "reports/storage/ReportTables.h"

#include "calculator/QoVar.h"
#include "codetables/CQodw.h"
#include "documents/FormList.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/database/tests/DbTestFixture.h"

#include <gtest/gtest.h>

class CellListsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallReportTables();
        QList<CQoTable> tables;
        GetReportTables(tables);
        tables << CQoTable{0, CQodw()} << CQoTable{0, CSysCsTab()} << CQoTable{0, CQoFormList()};
        for (const CQoTable& t : tables)
            ASSERT_TRUE(db.CreateTable(t.record.BuildTableDef(t.nTab))) << db.GetLastError().toStdString();
        for (const char* code : {"01", "02", "0201"}) {
            CQodw unit;
            unit.SetCode(code);
            unit.SetName(QStringLiteral("单位") + code);
            unit.GetStr(CQodw::ColShortName) = QStringLiteral("简") + code;
            ASSERT_EQ(CQordsSql::Insert(unit, &db, 0), 1) << db.GetLastError().toStdString();
        }
    }
    void figure(const QString& sub, const QString& unit, int x, int y, const QString& value)
    {
        CBbInfo6 v;
        v.SetReportNo(2);
        v.SetSubNo(sub);
        v.GetStr(CBbInfo6::ColUnit) = unit;
        v.GetLong(CBbInfo6::ColX) = x;
        v.GetLong(CBbInfo6::ColY) = y;
        v.GetStr(CBbInfo6::ColValue) = value;
        ASSERT_EQ(v.Insert(&db), 1) << db.GetLastError().toStdString();
    }
    void entry(const QString& sub)
    {
        CBbInfo7 e;
        e.SetReportNo(2);
        e.SetSubNo(sub);
        e.GetStr(CBbInfo7::ColName) = sub;
        ASSERT_EQ(e.Insert(&db), 1) << db.GetLastError().toStdString();
    }
};

// Per unit its code, short name, the cell, an empty column, and the code; an item that looks
// like SQL is only a column; a unit without figures has empty cells.
TEST_P(CellListsTest, CellsAcrossUnits)
{
    figure("N2024\\Y05", "01", 2, 5, "7");
    figure("N2024\\Y05", "02", 2, 5, "x'y");
    figure("N2024\\Y04", "01", 2, 5, "9");
    const QStringList items = {"KNO", "NA", "B5", "", "x) As y --"};
    QList<QStringList> rows;
    ASSERT_EQ(ListCellAcrossUnits(&db, 2, "N2024\\Y05", "", items, rows), 3) << db.GetLastError().toStdString();
    EXPECT_EQ(rows.at(0), QStringList({"01", QStringLiteral("简01"), "7", "", "", "01"}));
    EXPECT_EQ(rows.at(1), QStringList({"02", QStringLiteral("简02"), "x'y", "", "", "02"}));
    EXPECT_EQ(rows.at(2), QStringList({"0201", QStringLiteral("简0201"), "", "", "", "0201"}));

    ASSERT_EQ(ListCellAcrossUnits(&db, 2, "N2024\\Y05", "02", {"B5"}, rows), 2);
    EXPECT_EQ(rows.at(0), QStringList({"x'y", "02"}));
    EXPECT_EQ(ListCellAcrossUnits(&db, 2, "N2024\\Y05", "9", {"B5"}, rows), 0);
    // A prefix holding Like's wildcards matches nothing more than itself.
    EXPECT_EQ(ListCellAcrossUnits(&db, 2, "N2024\\Y05", "0_", {"B5"}, rows), 0);
}

// An item that is no proper cell name still becomes a column: split into its letters and its
// trailing digits as a cell name is (b5 is column B, row 5), and empty where that split names
// no stored cell.
TEST_P(CellListsTest, ItemsThatAreNoCellNamesStillBecomeColumns)
{
    figure("N2024\\Y05", "01", 2, 5, "7");
    const QStringList items = {"b5", "B05", "XYZ", "5", "B"};
    QList<QStringList> rows;
    ASSERT_EQ(ListCellAcrossUnits(&db, 2, "N2024\\Y05", "01", items, rows), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(rows.at(0), QStringList({"7", "7", "", "", "", "01"}));
    entry("N2024\\Y05");
    ASSERT_EQ(ListCellAcrossPeriods(&db, 2, "N2024\\Y05", "01", items, rows), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(rows.at(0), QStringList({"7", "7", "", "", "", "N2024\\Y05"}));
}

// The series of a sub-table: the directory entries sharing its number without the trailing
// digits, each with the unit's cells.
TEST_P(CellListsTest, CellsAcrossPeriods)
{
    for (const char* sub : {"", "N2024", "N2024\\Y01", "N2024\\Y05"})
        entry(sub);
    figure("N2024\\Y01", "01", 2, 5, "1");
    figure("N2024\\Y05", "01", 2, 5, "5");
    figure("N2024\\Y05", "02", 2, 5, "8");
    QList<QStringList> rows;
    ASSERT_EQ(ListCellAcrossPeriods(&db, 2, "N2024\\Y05", "01", {"sSubNo", "B5"}, rows), 2)
        << db.GetLastError().toStdString();
    EXPECT_EQ(rows, QList<QStringList>({{"", "1", "N2024\\Y01"}, {"", "5", "N2024\\Y05"}}));
    // All digits: every entry of the report, the master entry too.
    ASSERT_EQ(ListCellAcrossPeriods(&db, 2, "2024", "01", {"B5"}, rows), 4);
    EXPECT_EQ(rows.first(), QStringList({"", ""}));
}

TEST_P(CellListsTest, SavedCellListNumbers)
{
    EXPECT_EQ(FindSavedCellList(&db, false, 2, "B5"), 1);
    CSysCsTab row;
    ASSERT_TRUE(row.InsertRow(&db, 5204, 1, "2", "A1", ""));
    ASSERT_TRUE(row.InsertRow(&db, 5204, 3, "2", "B5'", ""));
    ASSERT_TRUE(row.InsertRow(&db, 5205, 9, "2", "C1", ""));
    EXPECT_EQ(FindSavedCellList(&db, false, 2, "C1"), 4);
    EXPECT_EQ(FindSavedCellList(&db, false, 2, "B5'"), 3);
    EXPECT_EQ(FindSavedCellList(&db, true, 2, "C1"), 9);
    // Without its template nothing is recorded.
    EXPECT_EQ(SaveCellListConditions(&db, false, 2, "D4", 7, 5), 1);
    EXPECT_EQ(scalar("Select Count(*) From SysCsTab Where CsVal='D4'"), "0");
}

QOLT_ENGINE_SUITE(CellListsTest);
