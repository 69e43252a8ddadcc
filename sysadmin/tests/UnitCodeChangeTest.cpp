#include "sysadmin/tests/SysAdminCoreFixture.h"

#include "accounts/CQoPrj.h"
#include "tests/support/PgTestServer.h"

#include <gtest/gtest.h>

namespace {

// The management module's carry of a unit's rows, on the data file with the fixed groups.
class GlBranchTest : public SysAdminCoreTest {
protected:
    void SetUp() override
    {
        SysAdminCoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gl = FindDataType(0);
        ASSERT_NE(gl, nullptr);
        ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, true)) << db.GetLastError().toStdString();
    }

    CQoDataType* gl = nullptr;
};

// A unit's rows of another data file come under the new code in every table, or in none when
// one table's carry fails.
TEST_P(GlBranchTest, AUnitCodeChangeCarriesEveryTableOrNone)
{
    CQodbs source;
    source.SetKind(kind);
    const QString name = isPg() ? PgTestServer::shared().createDatabase() : dir.filePath(QStringLiteral("源.vqd"));
    if (!isPg()) {
        ASSERT_TRUE(source.CreateDatabase(name, info)) << source.GetLastError().toStdString();
    }
    ASSERT_TRUE(source.Open(name, info)) << source.GetLastError().toStdString();
    ASSERT_EQ(session->CheckTables(&source), 1) << source.GetLastError().toStdString();
    insertSubject(&source, 0, QStringLiteral("01"), QStringLiteral("财务科"), QStringLiteral("05"));
    insertSubject(&source, 14, QStringLiteral("01"), QStringLiteral("备用"), QStringLiteral("05"));

    const auto carried = [&] {
        return QStringList{scalar(QStringLiteral("Select Count(*) From CWPRG_FZ0 Where HDO='0301'")),
                           scalar(QStringLiteral("Select Count(*) From CWPRG_FZ14 Where HDO='0301'"))};
    };
    // A table of the source that cannot be read: the first auxiliary table (the tables after it
    // stay as they were), or the last one (the ones carried before it are undone).
    for (const QString& table : {QStringLiteral("CWPRG_FZ0"), QStringLiteral("CWPRG_FZ14")}) {
        SCOPED_TRACE(table.toStdString());
        ASSERT_TRUE(source.Execute(QStringLiteral("Alter Table %1 Rename To %1_gone").arg(table)));
        EXPECT_EQ(gl->ChangeUnitCode(QStringLiteral("0301"), &db, QStringLiteral("05"), &source), 0);
        EXPECT_EQ(carried(), (QStringList{"0", "0"}));
        EXPECT_FALSE(db.IsInTransaction());
        ASSERT_TRUE(source.Execute(QStringLiteral("Alter Table %1_gone Rename To %1").arg(table)));
    }
    EXPECT_EQ(gl->ChangeUnitCode(QStringLiteral("0301"), &db, QStringLiteral("05"), &source), 1)
        << db.GetLastError().toStdString();
    EXPECT_EQ(carried(), (QStringList{"1", "1"}));
    source.Close();
}

QOLT_ENGINE_SUITE(GlBranchTest);

} // namespace
