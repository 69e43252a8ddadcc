#include "CashierFixture.h"

#include "cashier/JkGrid.h"
#include "controls/grid/GridEditors.h"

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

// The grid whose picker answers from the test instead of the chart dialog.
class PickingJkGrid : public CJkGrid {
public:
    using CJkGrid::CJkGrid;
    QString answer;
    QString startedAt;
    int pickedGroup = -1;

protected:
    bool PickItemCode(int group, QString& code) override
    {
        pickedGroup = group;
        startedAt = code;
        if (answer.isEmpty())
            return false;
        code = answer;
        return true;
    }
};

// The code cell's "…" picks a subject of the item group, starting at what is typed; the choice
// is taken as a typed code (name shown, account locked), a cancel changes nothing.
TEST_P(JkGridTest, TheCodeCellsButtonPicksAnItemOfTheGroup)
{
    PickingJkGrid grid(&db);
    grid.SetAccount(QString(), QStringLiteral("1122"));
    grid.SetupColumns();
    grid.resize(600, 300);
    bool accountFree = true;
    grid.onContentChanged = [&](bool free, const QString&) { accountFree = free; };
    const int row = grid.FixedRows();
    ASSERT_LT(row, grid.Rows());
    EXPECT_EQ(grid.GetColumnDesc(row, 1).editorKind, 2);
    grid.SetRow(row);
    grid.SetCol(1);
    grid.StartCellEdit();
    ASSERT_TRUE(grid.EditEditor()->isVisibleTo(grid.viewport()));
    grid.EditEditor()->setText(QStringLiteral("00"));

    grid.answer.clear();
    grid.ToggleCheck();
    EXPECT_EQ(grid.pickedGroup, 1);
    EXPECT_EQ(grid.startedAt, "00");
    EXPECT_TRUE(grid.TextMatrix(row, 1).isEmpty());
    EXPECT_TRUE(accountFree);

    grid.answer = QStringLiteral("002");
    grid.ToggleCheck();
    EXPECT_EQ(grid.TextMatrix(row, 1), "002");
    EXPECT_EQ(grid.TextMatrix(row, 2), "职员002");
    EXPECT_FALSE(accountFree);

    // The amount column has no picker, and an account without an item group offers none.
    grid.pickedGroup = -1;
    grid.SetCol(3);
    grid.ToggleCheck();
    EXPECT_EQ(grid.pickedGroup, -1);
    grid.SetAccount(QString(), QStringLiteral("1001"));
    grid.SetCol(1);
    grid.ToggleCheck();
    EXPECT_EQ(grid.pickedGroup, -1);
}

QOLT_ENGINE_SUITE(JkGridTest);
