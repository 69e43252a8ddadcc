#include "reports/storage/BbPeriods.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/BbTables.h"
#include "reports/storage/ReportTables.h"

#include "calculator/QoVar.h"
#include "codetables/CQodw.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "reports/model/CQobb.h"
#include "reports/model/CQobbPsdCheck.h"
#include "tests/support/PgTestServer.h"

#include <gtest/gtest.h>

class ReportCopyTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QoDataFileHooks hooks;
        hooks.startYear = [] { return 2024; };
        hooks.currentYear = [] { return 2024; };
        oldHooks = SetQoDataFileHooks(hooks);
        createTables(db);
        target.SetKind(kind);
        QString name;
        if (isPg()) {
            name = PgTestServer::shared().createDatabase();
        } else {
            name = dir.filePath(QStringLiteral("目标.vqd"));
            ASSERT_TRUE(target.CreateDatabase(name, info)) << target.GetLastError().toStdString();
        }
        ASSERT_TRUE(target.Open(name, info)) << target.GetLastError().toStdString();
        createTables(target);
    }
    void TearDown() override
    {
        SetQoDataFileHooks(oldHooks);
        if (target.IsOpen())
            target.Close();
        EngineTest::TearDown();
    }
    void createTables(CQodbs& on)
    {
        QList<CQoTable> tables;
        GetReportTables(tables);
        tables << CQoTable{0, CQoVar()} << CQoTable{0, CQodw()};
        for (const CQoTable& t : tables)
            ASSERT_TRUE(on.CreateTable(t.record.BuildTableDef(t.nTab))) << on.GetLastError().toStdString();
    }
    // A 1 × 1 report with the kinds; its directory holds only the master and the subs given.
    void putReport(CQodbs& on, int nNo, const QString& name, const QString& kinds, const QStringList& subs,
                   const QString& writePsd = QString())
    {
        CQobb bb;
        bb.nRowNum = bb.nColNum = 1;
        bb.cellTexts = {QStringLiteral("项目")};
        bb.sMasterName = name;
        bb.sNa = kinds;
        bb.sWritePsd = writePsd;
        ASSERT_EQ(SaveReport(bb, "", "", nNo, "", &on), 1) << on.GetLastError().toStdString();
        ASSERT_TRUE(on.Execute(QStringLiteral("Delete From BbInfo7 Where nNo=%1 And sSubNo<>''").arg(nNo)));
        for (const QString& sub : subs) {
            bb.sSubName = QStringLiteral("源") + sub;
            ASSERT_EQ(WriteReportDirectoryRow(bb, nNo, sub, &on), 1) << on.GetLastError().toStdString();
        }
    }
    QStringList column(CQodbs& on, const QString& sql)
    {
        QStringList col;
        on.QueryColumns(sql, &col, 1);
        return col;
    }

    CQodbs target;
    QoDataFileHooks oldHooks;
};

// A copy keeps its number where it is free, else takes the largest + 1 and "复件_" once; its
// entries, its figures and the stored form of its password come along.
TEST_P(ReportCopyTest, CopyingAReportNumbersItAndBringsItsFigures)
{
    const QString hash = HashReportPassword("AB12");
    putReport(db, 3, QStringLiteral("资产表"), "", {"01"}, hash);
    CQobb figures;
    figures.nRowNum = figures.nColNum = 1;
    figures.cellTexts = {QString(3, kBbPartSeparator) + "12"};
    ASSERT_EQ(SaveReportSubTable(figures, "", "", 3, "01", false, &db), 1);

    int newNo = 0;
    {
        CQoTransaction trans(&target);
        ASSERT_TRUE(CQobbDir::CopyReport(3, &newNo, &db, &target)) << target.GetLastError().toStdString();
        ASSERT_TRUE(trans.Commit());
    }
    EXPECT_EQ(newNo, 3);
    EXPECT_EQ(column(target, "Select sNa From BbInfo7 Where nNo=3 Order By sSubNo"),
              QStringList({QStringLiteral("资产表"), QStringLiteral("源01")}));
    EXPECT_EQ(column(target, "Select sValue From BbInfo6 Where nNo=3 And sSubNo='01'"), QStringList{"12"});
    EXPECT_EQ(column(target, "Select sWritePsd From BbInfo Where nNo=3"), QStringList{hash});

    putReport(target, 7, QStringLiteral("其他"), "", {});
    ASSERT_TRUE(CQobbDir::CopyReport(3, &newNo, &db, &target)) << target.GetLastError().toStdString();
    EXPECT_EQ(newNo, 8);
    // A copy of the copy in its own file does not take the prefix twice.
    ASSERT_TRUE(CQobbDir::CopyReport(8, &newNo, &target, &target)) << target.GetLastError().toStdString();
    EXPECT_EQ(newNo, 9);
    EXPECT_EQ(column(target, "Select sNa From BbInfo7 Where nNo>=8 And sSubNo='' Order By nNo"),
              QStringList({QStringLiteral("复件_资产表"), QStringLiteral("复件_资产表")}));
}

// Entries go where they fit the target report: its periods, a free place, at most 15
// characters; a numbered entry below an empty source prefix goes below the target prefix.
TEST_P(ReportCopyTest, CopyingSubTableEntriesSkipsWhatDoesNotFit)
{
    putReport(db, 4, QStringLiteral("源表"), "11", {"N2024", "N2024\\Y01", "7", "7\\1"});
    // The target has yearly periods only and already an entry 7.
    putReport(target, 5, QStringLiteral("目标"), "1", {"7"});
    ASSERT_TRUE(target.Execute(QStringLiteral("Update BbInfo7 Set sNa='留' Where nNo=5 And sSubNo='7'")));

    ASSERT_TRUE(CQobbDir::CopySubTablesInTrans(4, "", 5, "", &target, &db)) << target.GetLastError().toStdString();
    EXPECT_EQ(column(target, "Select sSubNo From BbInfo7 Where nNo=5 And sSubNo<>'' Order By sSubNo"),
              QStringList({"7", "7\\1", "N2024"}));
    EXPECT_EQ(column(target, "Select sNa From BbInfo7 Where nNo=5 And sSubNo='7'"), QStringList{QStringLiteral("留")});

    ASSERT_TRUE(CQobbDir::CopySubTablesInTrans(4, "", 5, "5", &target, &db));
    EXPECT_EQ(column(target, "Select sSubNo From BbInfo7 Where nNo=5 And sSubNo Like '5%' Order By sSubNo"),
              QStringList({"5\\7", "5\\7\\1"}));

    // A number longer than 15 characters is passed over.
    ASSERT_TRUE(CQobbDir::CopySubTablesInTrans(4, "", 5, "9\\1234567890", &target, &db));
    EXPECT_EQ(column(target, "Select sSubNo From BbInfo7 Where nNo=5 And sSubNo Like '9%' Order By sSubNo"),
              QStringList({"9\\1234567890\\7"}));

    // Below a prefix: only what lies strictly below it, moved below the target's prefix.
    ASSERT_TRUE(CQobbDir::CopySubTablesInTrans(4, "7", 5, "N2024", &target, &db));
    EXPECT_EQ(column(target, "Select sNa From BbInfo7 Where nNo=5 And sSubNo='N2024\\1'"), QStringList{QStringLiteral("源7\\1")});
}

QOLT_ENGINE_SUITE(ReportCopyTest);
