#include "BudgetRecordFixture.h"
#include "OldIndicatorTablesFixture.h"

#include "budget/OldIndicatorTables.h"
#include "budget/ZbDataType.h"
#include "foundation/database/QoTransaction.h"

// The conversion as the budget module's upgrade of a data file runs it.
class OldIndicatorTablesTest : public OldIndicatorTablesOf<BudgetRecordTest> {};

TEST_P(OldIndicatorTablesTest, WithoutOldTablesNothingHappens)
{
    const QStringList before = snapshot();
    CZbDataType module;
    EXPECT_EQ(module.UpgradeDataFile(&db, 0, 0), 1) << error().toStdString();
    EXPECT_EQ(snapshot(), before);
}

// The conversion is all or nothing, and once done a second upgrade leaves the data file alone.
TEST_P(OldIndicatorTablesTest, FailureChangesNothingAndASecondRunNothingMore)
{
    createOldTables();
    oldRow("20230315", "A0001", "0501", 7, 100);
    oldText(0, "A0001", QStringLiteral("正文"), QString(), QString());
    const QStringList before = snapshot();
    CQodbs::SetStatementFault([](const QString& sql) { return sql.contains(QStringLiteral("Insert Into YsZbText")); });
    EXPECT_EQ(ConvertOldIndicatorTables(&db), 0);
    CQodbs::SetStatementFault(nullptr);
    EXPECT_FALSE(error().isEmpty());
    EXPECT_EQ(snapshot(), before);

    // Inside the upgrade's own transaction, as the program runs it.
    {
        CQoTransaction upgrade(&db);
        ASSERT_TRUE(upgrade.IsOpen());
        CZbDataType module;
        ASSERT_EQ(module.UpgradeDataFile(&db, 0, 0), 1) << error().toStdString();
        ASSERT_TRUE(upgrade.Commit());
    }
    const QStringList once = snapshot();
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWBOOK4")), QStringList{"11"});
    EXPECT_EQ(ConvertOldIndicatorTables(&db), 1) << error().toStdString();
    EXPECT_EQ(snapshot(), once);
}

QOLT_ENGINE_SUITE(OldIndicatorTablesTest);
