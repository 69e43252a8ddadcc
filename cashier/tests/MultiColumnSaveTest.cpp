#include "CashierCoreFixture.h"
#include "MultiColumnRows.h"

#include "cashier/MultiColumnSave.h"
#include "ledger/CCwBill.h"

#include <gtest/gtest.h>

// The cashier accounts and book rows of MultiColumnRows.h on the core data file.
class MultiColumnBookTest : public MultiColumnRowsOf<CashierCoreTest> {};

// Without a window: the save replaces the rows the book loaded with its log line, all or
// nothing, shows nothing, and refuses with the reason once a loaded row has changed meanwhile.
TEST_P(MultiColumnBookTest, TheSaveReplacesTheLoadedRowsWithItsLogLine)
{
    insert(cashRow("20230405", "1001", 10), QoLedgerBook2);
    insert(cashRow("20230406", "100201", 20), QoLedgerBook2);
    // The fixed values of a book of the typed day: the generated mark only.
    CCwBill fixed;
    fixed.GetStr(CCwBill::ColReconcile) = QStringLiteral("3");
    QList<CQords> loaded;
    ASSERT_EQ(CCwBill().SelectMultiColumnRows(&db, QStringLiteral("Where T Like '202304%'"), loaded), 2) << error().toStdString();
    const QList<CQords> typed{cashRow("20230405", "1001", 11), cashRow("20230409", "100201", 30)};
    const auto state = [this] { return book() + column(QStringLiteral("Select sNote From QoLog Order By sNote")); };
    failEachStatement(
        [&] {
            QList<CQords> rows = typed;
            return SaveMultiColumnBook(&db, fixed, loaded, rows, QStringLiteral("多栏")) == 1;
        },
        state);

    QList<CQords> rows = typed;
    ASSERT_EQ(SaveMultiColumnBook(&db, fixed, loaded, rows, QStringLiteral("多栏")), 1) << error().toStdString();
    EXPECT_FALSE(db.IsInTransaction());
    EXPECT_EQ(book(), (QStringList{"20230405|1001|3|11|0", "20230409|100201|3|30|0"}));
    EXPECT_EQ(column(QStringLiteral("Select sNote From QoLog Order By sNote")), QStringList{"多栏式记账：多栏"});

    const QStringList before = state();
    rows = typed;
    EXPECT_EQ(SaveMultiColumnBook(&db, fixed, loaded, rows, QStringLiteral("多栏")), 0);
    EXPECT_EQ(error(), QStringLiteral("账簿数据已被其他操作员修改，请刷新后重新记账！"));
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
}

QOLT_ENGINE_SUITE(MultiColumnBookTest);
