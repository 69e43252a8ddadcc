#include "CodeTableFixture.h"

#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordTransfer.h"

#include <gtest/gtest.h>

// A unit's code-table rows of another data file merged into a unit of the open one, as every
// module's unit import carries them (the record layer's UpdateReferences).
class UnitMergeTest : public CodeTableTest {
protected:
    void SetUp() override
    {
        CodeTableTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        source.SetKind(kind);
        const QString name = isPg() ? PgTestServer::shared().createDatabase() : dir.filePath(QStringLiteral("源.vqd"));
        if (!isPg()) {
            ASSERT_TRUE(source.CreateDatabase(name, info)) << source.GetLastError().toStdString();
        }
        ASSERT_TRUE(source.Open(name, info)) << source.GetLastError().toStdString();
        ASSERT_TRUE(source.CreateTable(TestCode().BuildTableDef(0))) << source.GetLastError().toStdString();
        db.SetShowErrors(false);
    }
    void TearDown() override
    {
        source.Close();
        CodeTableTest::TearDown();
    }
    void putSource(const QString& unit, const QString& code, const QString& parent, const QString& name)
    {
        CQoset r = TestCode(unit, code, parent, name);
        ASSERT_TRUE(CQordsSql::Insert(r, &source, 0)) << source.GetLastError().toStdString();
    }
    // Source unit 05 into target unit 02, in a transaction kept only on success.
    bool merge()
    {
        CQoTransaction trans(&db);
        return UpdateReferences(TestCode(), 0, QStringLiteral("02"), &db, QStringLiteral("05"), &source)
            && trans.Commit();
    }
    // "unit/code/parent/name" of every target row.
    QStringList rows()
    {
        return column(QStringLiteral("Select rtrim(HDO)\a+\b'/'\a+\brtrim(KNO)\a+\b'/'\a+\brtrim(FNO)\a+\b'/'\a+\bNA "
                                     "From TestCode Order By KNO, HDO"));
    }
    CQodbs source;
};

// Rows the target cannot take as they are refuse the whole merge, with the source row named.
TEST_P(UnitMergeTest, ConflictingRowsRefuseTheMerge)
{
    struct Case {
        const char* what;
        std::function<void()> prepare;
        const char* message;
    } cases[] = {
        {"a source leaf with children in the target",
         [this] {
             put("", "01", "", "资产");
             put("", "0101", "01", "现金");
             put("02", "010101", "0101", "库存现金");
             putSource("", "01", "", "资产");
             putSource("05", "0101", "01", "现金");
         },
         "末级测试科目：源单位0101(现金)，在目标单位库中有下级单位！"},
        {"one code with another name",
         [this] {
             put("", "01", "", "资金");
             putSource("", "01", "", "资产");
             putSource("05", "02", "", "负债");
         },
         "测试科目：源单位01(资产)，目标单位名称为“资金”，与源单位不一致！"},
        {"a segment length other than the target level's",
         [this] {
             put("", "01", "", "资产");
             put("09", "011", "01", "他人的");
             putSource("", "01", "", "资产");
             putSource("05", "0101", "01", "现金");
         },
         "测试科目：源单位0101(现金)，目标位置已有其他单位的私有单位，代码级长为：1，"
         "而源单位的代码级长为：2，两者不一致！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db.Execute("Delete From TestCode"));
        ASSERT_TRUE(source.Execute("Delete From TestCode"));
        c.prepare();
        const QStringList before = rows();
        EXPECT_FALSE(merge());
        EXPECT_EQ(db.GetLastError(), QString::fromUtf8(c.message));
        EXPECT_EQ(db.GetErrorField(), QStringLiteral("KNO"));
        EXPECT_EQ(rows(), before);
    }
}

// Codes the target holds with the same name are taken as they are; new rows are public beside
// public target siblings and the target unit's own elsewhere.
TEST_P(UnitMergeTest, NewRowsJoinTheTargetsCodes)
{
    put("", "01", "", "资产");
    put("", "02", "", "负债");
    put("07", "0201", "02", "别家的");
    putSource("", "01", "", "资产");
    putSource("05", "0101", "01", "现金");
    putSource("05", "03", "", "权益");
    putSource("05", "0301", "03", "基金");
    putSource("06", "04", "", "别的单位");
    ASSERT_TRUE(merge()) << db.GetLastError().toStdString();
    EXPECT_EQ(rows(), (QStringList{"/01//资产", "02/0101/01/现金", "/02//负债", "07/0201/02/别家的", "/03//权益",
                                   "02/0301/03/基金"}));
}

// Into an empty table the public rows stay public and the unit's own rows become the target
// unit's.
TEST_P(UnitMergeTest, AnEmptyTargetKeepsPublicRowsPublic)
{
    putSource("", "01", "", "资产");
    putSource("05", "0101", "01", "现金");
    ASSERT_TRUE(merge()) << db.GetLastError().toStdString();
    EXPECT_EQ(rows(), (QStringList{"/01//资产", "02/0101/01/现金"}));
}

// Nothing to carry is no failure: a source without rows of the unit, or a table neither data
// file keeps. A table only one side has cannot be carried.
TEST_P(UnitMergeTest, OnlyATableWithNothingToCarryPassesWithoutRows)
{
    put("", "01", "", "资产");
    putSource("06", "02", "", "别的单位");
    EXPECT_TRUE(merge()) << db.GetLastError().toStdString();
    EXPECT_EQ(rows(), QStringList{"/01//资产"});
    ASSERT_TRUE(source.Execute("Drop Table TestCode"));
    EXPECT_FALSE(merge()) << "the source's table cannot be read";
    EXPECT_EQ(rows(), QStringList{"/01//资产"});

    ASSERT_TRUE(source.CreateTable(TestCode().BuildTableDef(0)));
    putSource("05", "02", "", "负债");
    ASSERT_TRUE(db.Execute("Drop Table TestCode"));
    EXPECT_FALSE(merge()) << "the target cannot take rows";
    ASSERT_TRUE(source.Execute("Drop Table TestCode"));
    EXPECT_TRUE(merge()) << db.GetLastError().toStdString();
}

QOLT_ENGINE_SUITE(UnitMergeTest);
