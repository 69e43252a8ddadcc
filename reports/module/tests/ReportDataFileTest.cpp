/*
 * Checks the upkeep of the report tables in a data file: upgrading old tables, preparing a new
 * year, and copying one unit's figures and definitions from a second file. The engine tests fill
 * the tables with SaveReport and figure, call the function under test, and read the tables back
 * with count and subNos. Where the function writes inside a transaction, the test opens and
 * commits it. The sheet name test needs no data file and so runs outside the engine suite.
 */
#include "reports/module/ReportDataFile.h"
#include "reports/module/tests/ReportFileFixture.h"

#include "foundation/database/QoTransaction.h"
#include "reports/storage/BbPersistence.h"

#include <gtest/gtest.h>

class ReportDataFileTest : public ReportFileTest {};

TEST_P(ReportDataFileTest, TheUpgradeAddsTheHostColumnsOnlyWithoutDepTab)
{
    // The file is opened without tables, so that bbInfo can be made by hand without DEPTAB and
    // bbInfo6 without DEP.
    openOtherFile(false);
    ASSERT_TRUE(other.Execute("Create Table bbInfo(nNo integer, sNa varchar(20))"));
    ASSERT_TRUE(other.Execute("Create Table bbInfo6(HDO varchar(12), nNo integer, sValue varchar(250))"));
    // A data file without the header table gets the tables from their declarations.
    EXPECT_EQ(UpgradeReportTables(&db), 1);
    EXPECT_EQ(UpgradeReportTables(&other), 1) << other.GetLastError().toStdString();
    EXPECT_EQ(other.TableOrColumnExists("bbInfo:DEPTAB;bbInfo6:DEP"), 3);
    // bbInfo keeps the DEPTAB it has just got and only bbInfo6 is made anew, so the next upgrade
    // meets a file that has the one column and lacks the other.
    ASSERT_TRUE(other.Execute("Drop Table bbInfo6"));
    ASSERT_TRUE(other.Execute("Create Table bbInfo6(HDO varchar(12), nNo integer)"));
    EXPECT_EQ(UpgradeReportTables(&other), 1);
    EXPECT_EQ(other.TableOrColumnExists("bbInfo6:DEP"), 0) << "the step runs only without DEPTAB";
}

TEST_P(ReportDataFileTest, ANewYearKeepsTheSubTablesOfItsYears)
{
    struct Case {
        const char* closed;
        QStringList kept;
    };
    // N2024 and N2027 go in both cases and 01, which names no year, stays. The closed month
    // decides on N2026: it is kept with month 00 and dropped with month 12.
    const Case cases[] = {
        {"202500", {"01", "N2025", "N2026"}},
        {"202512", {"01", "N2025"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closed);
        // The cases share one data file, so the rows of the case before must go first.
        ASSERT_TRUE(db.Execute("Delete From BbInfo6"));
        ASSERT_TRUE(db.Execute("Delete From BbInfo7"));
        CQobb bb = report(1, 1, "11");
        ASSERT_EQ(SaveReport(bb, "", "", 4, "", &db), 1) << db.GetLastError().toStdString();
        for (const char* sub : {"N2024", "N2025", "N2026", "N2027", "01"})
            figure(db, 4, sub, "01");
        CQoTransaction trans(&db);
        ASSERT_EQ(PrepareReportsForNewYear(&db, 2025, 2025, c.closed), 1) << db.GetLastError().toStdString();
        ASSERT_TRUE(trans.Commit());
        EXPECT_EQ(subNos(db, "BbInfo6"), c.kept);
        EXPECT_EQ(count("BbInfo7", "Where sSubNo Like 'N2024%'"), 0);
        // 13 is the entry of the year itself and one for each of its twelve months.
        EXPECT_EQ(count("BbInfo7", "Where sSubNo Like 'N2025%'"), 13);
        EXPECT_EQ(count("BbInfo7", "Where sSubNo=''"), 1);
    }
}

TEST_P(ReportDataFileTest, ImportingAUnitMergesTheReportDefinitions)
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
        EXPECT_EQ(ChangeReportUnitCode("B", &db, "A", &other), 0);
        EXPECT_EQ(db.GetLastError(), QStringLiteral("报表(7)行数：源报表20行，目标报表21行，两者不一致"));
    }
    // The target had no figures of its own, so a single row here would have come from the source.
    EXPECT_EQ(count("BbInfo6"), 0) << "no cell of the unit is copied";
    EXPECT_EQ(count("BbInfo", "Where nNo=8"), 0);

    // A stored negative count matches its absolute value; a missing report is copied whole.
    ASSERT_TRUE(db.Execute("Update BbInfo Set nRowNum=-20 Where nNo=7"));
    CQoTransaction trans(&db);
    ASSERT_EQ(ChangeReportUnitCode("B", &db, "A", &other), 1) << db.GetLastError().toStdString();
    ASSERT_TRUE(trans.Commit());
    CQobb copied;
    ASSERT_EQ(LoadReport(copied, "", "", 8, "", false, &db), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(copied.nRowNum, 3);
    // The fixture names a report after its rows, so R3 shows that the source's definition arrived.
    EXPECT_EQ(copied.sMasterName, "R3");
    // One figure each from reports 7 and 8, both stored under A in the source.
    EXPECT_EQ(count("BbInfo6", "Where HDO='B'"), 2);
    EXPECT_EQ(count("BbInfo6", "Where HDO='A'"), 0);
}

QOLT_ENGINE_SUITE(ReportDataFileTest);

TEST(BbSheetNameTest, SheetNamesLoseWhatASheetCannotHoldAndKeep31Characters)
{
    // The number and "_" count towards the 31: "9_" leaves room for 29 of the 32 characters. "10_"
    // and 27 characters make 30, and the next character takes two UTF-16 units, so it is dropped
    // whole and the name ends at 30.
    const struct {
        int nNo;
        QString name;
        QString sheet;
    } cases[] = {
        {3, QStringLiteral("资产负债表"), QStringLiteral("3_资产负债表")},
        {12, QStringLiteral("收入支出表"), QStringLiteral("12_收入支出表")},
        {7, QStringLiteral("a[b]c:d*e?f/g\\h"), QStringLiteral("7_a_b_c_d_e_f_g_h")},
        {9, QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二"),
         QStringLiteral("9_一二三四五六七八九十一二三四五六七八九十一二三四五六七八九")},
        // A character outside the basic plane is not cut in half.
        {10, QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二三四五六七") + QStringLiteral("\U00020000尾"),
         QStringLiteral("10_一二三四五六七八九十一二三四五六七八九十一二三四五六七")},
        {11, QString(), QStringLiteral("11_")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString sheet = ReportSheetName(c.nNo, c.name);
        EXPECT_EQ(sheet, c.sheet);
        EXPECT_LE(sheet.size(), 31);
    }
    EXPECT_EQ(ProvidedSubTableNo(QStringLiteral("2024"), QStringLiteral("03")), QStringLiteral("N2024\\Y03"));
    EXPECT_EQ(ProvidedSubTableNo(QStringLiteral("2024"), QString()), QStringLiteral("N2024"));
}
