#include "reports/storage/BbPersistence.h"
#include "reports/storage/BbTables.h"

#include "reports/model/CQobb.h"

#include "codetables/tests/CodeTableFixture.h"

#include <gtest/gtest.h>

// A code the cells of a report hold as their secondary host cannot be deleted.
class BbCodeCheckTest : public CodeTableTest {
protected:
    void SetUp() override
    {
        CodeTableTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(create(CBbInfo())) << db.GetLastError().toStdString();
        ASSERT_TRUE(create(CBbInfo6())) << db.GetLastError().toStdString();
        services.tables << CQoTable{0, CBbInfo()} << CQoTable{0, CBbInfo6()};
    }
    void report(int nNo, const QString& depTable)
    {
        CBbInfo header;
        header.SetReportNo(nNo);
        header.GetStr(CBbInfo::ColDepTab) = depTable;
        ASSERT_EQ(header.Insert(&db), 1) << db.GetLastError().toStdString();
    }
    void cell(int nNo, const QString& dep)
    {
        CBbInfo6 c;
        c.SetReportNo(nNo);
        c.SetSubNo(QStringLiteral("N2024"));
        c.GetStr(CBbInfo6::ColDep) = dep;
        c.GetStr(CBbInfo6::ColValue) = QStringLiteral("1");
        ASSERT_EQ(c.Insert(&db), 1) << db.GetLastError().toStdString();
    }
};

TEST_P(BbCodeCheckTest, CodeUsedAsHostOfAReportCellIsRefused)
{
    putChart();
    put("", "03", "", "其他");
    report(1, QStringLiteral("testcode"));
    report(2, QStringLiteral("Other"));
    cell(1, QStringLiteral("0102"));
    cell(2, QStringLiteral("03"));
    CQoset r = TestCode();
    EXPECT_FALSE(r.DeleteInTrans(&db, 0, "", "0102", false));
    EXPECT_TRUE(db.GetLastError().contains(QStringLiteral("BbInfo6")) || db.GetLastError().contains(QStringLiteral("子表单元格文本")))
        << db.GetLastError().toStdString();
    EXPECT_EQ(count("TestCode", "Where KNO='0102'"), 1);
    // The cell of a report whose hosts come from another table does not hold the code.
    EXPECT_TRUE(r.DeleteInTrans(&db, 0, "", "03", false)) << db.GetLastError().toStdString();
}

// The secondary hosts of a report are the codes of its host table, which must be a coded table
// the program declares.
TEST_P(BbCodeCheckTest, SecondaryHostsComeFromADeclaredCodeTable)
{
    putChart();
    CQobb bb;
    QStringList hosts;
    struct Case {
        QString table;
        QString below;
        int result;
        QStringList hosts;
    };
    const Case cases[] = {
        {"testcode", "0101", 2, {"", "0101", "010101"}},
        {"TestCode", "", 5, {"", "01", "0101", "010101", "0102", "02"}},
        {"", "", 0, {""}},
        // A name that is no declared coded table never reaches the SQL.
        {"TestCode;Drop Table BbInfo", "", 0, {""}},
        {"TestFlat", "", 0, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        bb.DEPTAB = c.table;
        EXPECT_EQ(ListSecondaryHosts(bb, &db, "", c.below, services.tables, hosts), c.result)
            << db.GetLastError().toStdString();
        EXPECT_EQ(hosts, c.hosts);
    }
}

QOLT_ENGINE_SUITE(BbCodeCheckTest);
