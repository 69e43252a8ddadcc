/*
 * Exercises the budget module's data-file work with no window open: the rights, tasks and tables
 * it reports, the table steps it adds to, the operation check and the rows a new data file starts
 * with. Each case makes its own module object and hands it the fixture's db where a database is
 * needed.
 */
#include "BudgetCoreFixture.h"

#include "budget/ZbDataFile.h"

// The budget module's data-file work on the core data file.
class BudgetModuleTest : public BudgetCoreTest {};

TEST_P(BudgetModuleTest, RightsTasksTablesAndSteps)
{
    CZbDataFileType module;
    QStringList codes;
    QStringList names;
    module.GetRights(codes, names);
    EXPECT_EQ(codes, (QStringList{"01", "02", "10", "11", "50", "51", "52", "30", "32", "31"}));
    // Names run parallel to codes, so index 6 belongs to right 52 and index 8 to right 32.
    EXPECT_EQ(names.at(6), QStringLiteral("指标业务审核"));
    EXPECT_EQ(names.at(8), QStringLiteral("指标汇总表"));
    QList<int> tasks;
    names.clear();
    module.GetTaskNames(tasks, names);
    EXPECT_EQ(tasks, (QList<int>{0, 10, 11, 51, 52}));
    EXPECT_EQ(names.at(3), QStringLiteral("指标业务操作"));

    QList<CQoTable> tables;
    module.GetTables(tables);
    QStringList tableNames;
    for (const CQoTable& table : tables)
        tableNames << table.record.GetTableName(table.nTab);
    EXPECT_EQ(tableNames, (QStringList{"CWPRG40", "CWBOOK4", "YsZbText"}));

    // Step 12 lists the indicator book for its item columns, then for its source columns.
    QString out = QStringLiteral("CWBOOK1\tK\n");
    // The step appends to out: the line already there stays first and the two CWBOOK4 lines follow
    // it.
    EXPECT_EQ(module.TableStep(12, QString(), QVariant(), QString(), out, {}), 1);
    EXPECT_EQ(out, QStringLiteral("CWBOOK1\tK\nCWBOOK4\tK\nCWBOOK4\tD\n"));
    out.clear();
    // Step 11 also returns 1 yet adds no line.
    EXPECT_EQ(module.TableStep(11, QString(), QVariant(), QString(), out, {}), 1);
    EXPECT_TRUE(out.isEmpty());

    // Old text goes in to prove that a passed check empties it.
    QString objection = QStringLiteral("旧的");
    EXPECT_EQ(module.CheckOperation(&db, 2023, 12, objection, nullptr), 1);
    EXPECT_TRUE(objection.isEmpty());
}

TEST_P(BudgetModuleTest, NewDataFileHoldsTheSixBudgetItems)
{
    CZbDataFileType module;
    ASSERT_EQ(module.InitNewDataFile(&db, 0), 1) << error().toStdString();
    QStringList cols[2];
    db.QueryColumns(QStringLiteral("Select KNO,LB From CWPRG40 Order By KNO"), cols, 2);
    EXPECT_EQ(cols[0], (QStringList{"11", "22", "23", "31", "32", "33"}));
}

QOLT_ENGINE_SUITE(BudgetModuleTest);
