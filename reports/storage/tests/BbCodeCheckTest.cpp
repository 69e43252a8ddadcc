#include "reports/storage/BbTables.h"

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

QOLT_ENGINE_SUITE(BbCodeCheckTest);
