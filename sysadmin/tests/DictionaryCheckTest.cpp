#include "foundation/database/tests/DbTestFixture.h"
#include "foundation/records/CQords.h"
#include "sysadmin/DictionaryCheck.h"
#include "sysadmin/GlDataFile.h"

#include <gtest/gtest.h>

namespace {

// The management tables on an empty data file of each engine.
class DictionaryCheckTest : public EngineTest {
protected:
    bool hasTable(const QString& name) { return (db.TableOrColumnExists(name) & 1) != 0; }
    void exec(const QString& sql) { ASSERT_TRUE(db.Execute(sql)) << db.GetLastError().toStdString(); }
};

// The repair makes what is missing, and of the tables nobody declares drops only those the
// report the administrator read named: one made after it stays with its rows.
TEST_P(DictionaryCheckTest, TheRepairMakesTheMissingTablesAndDropsOnlyTheReportedSurplus)
{
    QList<CQoTable> tables;
    GlTables(tables);
    QString report;
    ASSERT_GT(FindDictionaryFaults(&db, tables, &report), 0);
    EXPECT_TRUE(report.contains(QStringLiteral("缺表：SysTab"), Qt::CaseInsensitive)) << report.toStdString();
    QString lines;
    ASSERT_GT(RepairDictionaryTables(&db, tables, report, &lines), 0) << lines.toStdString();
    EXPECT_FALSE(db.IsInTransaction());
    report.clear();
    EXPECT_EQ(FindDictionaryFaults(&db, tables, &report), 0) << report.toStdString();

    exec(QStringLiteral("Create Table qosurplus (A integer)"));
    ASSERT_GT(FindDictionaryFaults(&db, tables, &report), 0);
    EXPECT_EQ(report, QStringLiteral("冗余表：qosurplus\n"));
    exec(QStringLiteral("Create Table qolater (A integer)"));
    exec(QStringLiteral("Insert Into qolater (A) Values (1)"));
    EXPECT_GT(RepairDictionaryTables(&db, tables, report, &lines), 0) << lines.toStdString();
    EXPECT_FALSE(hasTable(QStringLiteral("qosurplus")));
    ASSERT_TRUE(hasTable(QStringLiteral("qolater")));
    EXPECT_EQ(count(QStringLiteral("qolater")), 1);
    EXPECT_EQ(FindDictionaryFaults(&db, tables, &report), 2);
    EXPECT_EQ(report, QStringLiteral("冗余表：qolater\n"));
}

QOLT_ENGINE_SUITE(DictionaryCheckTest);

} // namespace
