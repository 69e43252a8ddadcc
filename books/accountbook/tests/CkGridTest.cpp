#include "books/accountbook/CkGrid.h"
#include "ledger/tests/VoucherFixture.h"

#include <gtest/gtest.h>

namespace {

// The grid with the picker answered by the test.
class PickingGrid : public CCkGrid {
public:
    QString answer;
    int pickedGroup = -1;
    QString startedAt;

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

} // namespace

// The voucher chart with the data file's fixed groups (部门, 职员, 应付单位, 应收单位) and 1131
// carrying groups B and D; staff 001 and 002, department 01.
class CkGridTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, false)) << db.GetLastError().toStdString();
        account(QStringLiteral("1131"), QString(), 1, 0, QStringLiteral("BD"));
        subject(0, QStringLiteral("01"));
        ASSERT_GE(LoadAuxiliaryGroupList(&db, QoAccountLedger, groups, 0), 0) << db.GetLastError().toStdString();
    }

    // The grid set up for the account as the dialogs do it.
    void fill(PickingGrid& grid, const QString& code, int* flag = nullptr)
    {
        main = CQoPrj();
        if (!code.isEmpty()) {
            ASSERT_EQ(main.FindByUnitCode(&db, QoAccountLedger, QString(), code, 0), 1);
        }
        grid.SetDb(&db);
        grid.SetMainAccount(&main);
        grid.SetGroupsFlag(flag);
        grid.SetGroupList(&groups);
        grid.SetItems(&items);
        grid.SetupColumns();
    }
    QStringList column(const CCkGrid& grid, int col) const
    {
        QStringList out;
        for (int r = grid.FixedRows(); r < grid.Rows(); ++r)
            out << grid.TextMatrix(r, col);
        return out;
    }

    QList<CQords> groups;
    QList<CCwPrj> items = QList<CCwPrj>(15);
    CQoPrj main;
};

TEST_P(CkGridTest, RowsFollowTheGroupsTheAccountCarries)
{
    PickingGrid grid;
    items[1].SetCode(QStringLiteral("002"));
    items[9].SetCode(QStringLiteral("stale"));
    fill(grid, QStringLiteral("1131"));
    EXPECT_EQ(grid.TextMatrix(0, 0), QStringLiteral("组名"));
    EXPECT_EQ(grid.TextMatrix(0, 1), QStringLiteral("代码"));
    EXPECT_EQ(grid.TextMatrix(0, 2), QStringLiteral("科目名称"));
    // Group D has no row in the group list, so only B gets a row; no blank row to add more.
    EXPECT_EQ(column(grid, 0), QStringList{QStringLiteral("B职员")});
    EXPECT_EQ(column(grid, 1), QStringList{QStringLiteral("002")});
    // The first fill looks the name up and loads the item.
    EXPECT_EQ(column(grid, 2), QStringList{QStringLiteral("职员002")});
    EXPECT_EQ(items[1].GetName(), QStringLiteral("职员002"));
    // The record of a group not in use is cleared.
    EXPECT_TRUE(items[9].GetCode().isEmpty());
    EXPECT_EQ(grid.GroupOfRow(1), 1);
    EXPECT_EQ(grid.RowOfGroup(1), 1);
    EXPECT_EQ(grid.RowOfGroup(0), -1);

    // An account without groups shows no rows, unless the owner allows them; then every group
    // in use has one.
    PickingGrid plain;
    fill(plain, QStringLiteral("1001"));
    EXPECT_EQ(plain.Rows(), 1);
    int allowed = 1;
    PickingGrid all;
    fill(all, QStringLiteral("1001"), &allowed);
    EXPECT_EQ(column(all, 0), (QStringList{QStringLiteral("A部门"), QStringLiteral("B职员"), QStringLiteral("C应付单位"),
                                           QStringLiteral("D应收单位")}));
}

TEST_P(CkGridTest, TypedAndPickedCodesReachTheItemRecords)
{
    PickingGrid grid;
    fill(grid, QStringLiteral("1131"));
    ASSERT_EQ(grid.Rows(), 2);
    struct Case {
        QString typed;
        QString code;
        QString name;
    };
    // An unknown code stays in the record (nameless) so that the dialog's check can name it;
    // a code holding a quote or a wildcard is only ever compared as it is.
    for (const Case& c : {Case{QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("职员001")},
                          Case{QStringLiteral("009"), QStringLiteral("009"), QString()},
                          Case{QStringLiteral("00'%"), QStringLiteral("00'%"), QString()},
                          Case{QString(), QString(), QString()}}) {
        grid.SetTextMatrix(1, 1, c.typed);
        grid.OnCellChanged(1, 1);
        EXPECT_EQ(items[1].GetCode(), c.code) << c.typed.toStdString();
        EXPECT_EQ(items[1].GetName(), c.name) << c.typed.toStdString();
        EXPECT_EQ(grid.TextMatrix(1, 2), c.name) << c.typed.toStdString();
    }

    // The picker starts at the typed text; its choice goes into the cell and the record.
    grid.SetTextMatrix(1, 1, QStringLiteral("00"));
    grid.SetRow(1);
    grid.SetCol(1);
    grid.answer = QStringLiteral("002");
    grid.ToggleCheck();
    EXPECT_EQ(grid.pickedGroup, 1);
    EXPECT_EQ(grid.startedAt, QStringLiteral("00"));
    EXPECT_EQ(grid.TextMatrix(1, 1), QStringLiteral("002"));
    EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("职员002"));
    EXPECT_EQ(items[1].GetName(), QStringLiteral("职员002"));
    // A cancelled pick changes nothing.
    grid.answer.clear();
    grid.ToggleCheck();
    EXPECT_EQ(items[1].GetCode(), QStringLiteral("002"));

    // Later fills take the names from the records, not from the table.
    items[1].SetName(QStringLiteral("kept"));
    grid.SetupColumns();
    EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("kept"));
}

TEST_P(CkGridTest, WithoutOwnerRecordsTheGridUsesItsOwn)
{
    PickingGrid grid;
    grid.SetDb(&db);
    grid.SetupColumns();
    // No account: no rows, but the default group list was read and codes resolve against it.
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_EQ(grid.Cols(), 3);
    EXPECT_EQ(grid.ColWidth(1), 1500);
    PickingGrid wide;
    wide.SetWidths(2000, 2000, 3650);
    wide.SetDb(&db);
    wide.SetupColumns();
    EXPECT_EQ(wide.ColWidth(2), 3650);
}

QOLT_ENGINE_SUITE(CkGridTest);
