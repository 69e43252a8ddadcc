#include "CashierFixture.h"

#include "cashier/JkGrid.h"

#include <gtest/gtest.h>

// The payment items of a payment-in slip on account 1122, whose items are the staff (group B).
class JkGridTest : public CashierTest {};

TEST_P(JkGridTest, LinesBecomeBillRowsOfTheItemGroup)
{
    CJkGrid grid(&db);
    grid.SetAccount(QString(), QStringLiteral("1122"));
    ASSERT_EQ(grid.ItemGroup(), 1);
    CYsMoney stored = billRow(QString(), 6, 0, QStringLiteral("0000001"), QStringLiteral("202304"), 5);
    stored.GetStr(CYsMoney::ColAux0 + 1) = QStringLiteral("001");
    grid.BillRows() << stored;
    grid.SetupColumns();
    EXPECT_TRUE(grid.BillRows().isEmpty());
    EXPECT_EQ(grid.TextMatrix(1, 1), "001");
    EXPECT_EQ(grid.TextMatrix(1, 2), "职员001");
    EXPECT_EQ(grid.TextMatrix(1, 3), "5.00");

    bool accountFree = true;
    QString total;
    grid.onContentChanged = [&](bool free, const QString& text) {
        accountFree = free;
        total = text;
    };
    const int last = grid.Rows();
    grid.InsertRow(last);
    grid.SetTextMatrix(last, 1, QStringLiteral("002"));
    grid.SetTextMatrix(last, 3, QStringLiteral("1,200.50"));
    grid.OnCellChanged(last, 3);
    EXPECT_FALSE(accountFree);
    EXPECT_EQ(total, "1205.5");

    CYsMoney bill = billRow(QString(), 6, 0, QStringLiteral("0000001"), QStringLiteral("202304"), 0);
    ASSERT_TRUE(grid.CollectPaymentItems(bill)) << error().toStdString();
    ASSERT_EQ(grid.BillRows().size(), 2);
    EXPECT_EQ(grid.BillRows().at(1).GetStr(CYsMoney::ColAux0 + 1), "002");
    EXPECT_DOUBLE_EQ(grid.BillRows().at(1).GetDouble(CYsMoney::ColAmount), 1200.5);

    const struct {
        const char* code;
        const char* amount;
        const char* message;
    } faults[] = {
        {"002", "0", "未录入有效的金额！"},
        {"", "7", "未录入缴款项目！"},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.message);
        grid.SetTextMatrix(last, 1, QString::fromLatin1(f.code));
        grid.SetTextMatrix(last, 3, QString::fromLatin1(f.amount));
        EXPECT_FALSE(grid.CollectPaymentItems(bill));
        EXPECT_EQ(error(), QString::fromUtf8(f.message));
        EXPECT_EQ(grid.Row(), last);
    }
    // An account without one item group takes no items.
    grid.SetAccount(QString(), QStringLiteral("1001"));
    EXPECT_FALSE(grid.CollectPaymentItems(bill));
    EXPECT_EQ(error(), "支出项目会计科目需要带“应付单位”以外的辅助核算！");
}

QOLT_ENGINE_SUITE(JkGridTest);
