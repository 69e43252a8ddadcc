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

// The voucher chart with the data file's fixed groups (部门, 职员, 应付单位, 应收单位), 1131
// carrying groups B and D and 1132 carrying group J, which has no group row; staff 001 and
// 002, department 01.
class CkGridTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, false)) << db.GetLastError().toStdString();
        account(QStringLiteral("1131"), QString(), 1, 0, QStringLiteral("BD"));
        account(QStringLiteral("1132"), QString(), 1, 0, QStringLiteral("J"));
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
    // The texts of the column in the rows of groups.
    QStringList column(const CCkGrid& grid, int col) const
    {
        QStringList out;
        for (int g : grid.RowGroups())
            out << grid.TextMatrix(grid.RowOfGroup(g), col);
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
    EXPECT_EQ(grid.FixedCols(), 0);
    // A row per group carried, and no blank row to add more.
    EXPECT_EQ(grid.RowGroups(), (QList<int>{1, 3}));
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_EQ(column(grid, 0), (QStringList{QStringLiteral("B职员"), QStringLiteral("D应收单位")}));
    EXPECT_EQ(column(grid, 1), (QStringList{QStringLiteral("002"), QString()}));
    // The first fill looks the name up and loads the item.
    EXPECT_EQ(column(grid, 2), (QStringList{QStringLiteral("职员002"), QString()}));
    EXPECT_EQ(items[1].GetName(), QStringLiteral("职员002"));
    // The record of a group not in use is cleared.
    EXPECT_TRUE(items[9].GetCode().isEmpty());
    EXPECT_EQ(grid.RowOfGroup(0), -1);

    // A group the data file does not list gets no row.
    PickingGrid unlisted;
    fill(unlisted, QStringLiteral("1132"));
    EXPECT_TRUE(unlisted.RowGroups().isEmpty());
    // An account without groups shows no rows, unless the owner allows them; then every group
    // in use has one.
    PickingGrid plain;
    fill(plain, QStringLiteral("1001"));
    EXPECT_TRUE(plain.RowGroups().isEmpty());
    int allowed = 1;
    PickingGrid all;
    fill(all, QStringLiteral("1001"), &allowed);
    QList<int> listed;
    for (int g = 0; g < groups.size(); ++g) {
        if (!groups.at(g).GetCode().isEmpty())
            listed << g;
    }
    EXPECT_EQ(all.RowGroups(), listed);
    EXPECT_TRUE(listed.contains(1) && listed.contains(3) && !listed.contains(9));
}

TEST_P(CkGridTest, TypedAndPickedCodesReachTheItemRecords)
{
    PickingGrid grid;
    fill(grid, QStringLiteral("1131"));
    const int row = grid.RowOfGroup(1);
    ASSERT_GT(row, 0);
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
        grid.SetTextMatrix(row, 1, c.typed);
        grid.OnCellChanged(row, 1);
        EXPECT_EQ(items[1].GetCode(), c.code) << c.typed.toStdString();
        EXPECT_EQ(items[1].GetName(), c.name) << c.typed.toStdString();
        EXPECT_EQ(grid.TextMatrix(row, 2), c.name) << c.typed.toStdString();
    }

    // The picker starts at the typed text; its choice goes into the cell and the record.
    grid.SetTextMatrix(row, 1, QStringLiteral("00"));
    grid.SetRow(row);
    grid.SetCol(1);
    grid.answer = QStringLiteral("002");
    grid.ToggleCheck();
    EXPECT_EQ(grid.pickedGroup, 1);
    EXPECT_EQ(grid.startedAt, QStringLiteral("00"));
    EXPECT_EQ(grid.TextMatrix(row, 1), QStringLiteral("002"));
    EXPECT_EQ(grid.TextMatrix(row, 2), QStringLiteral("职员002"));
    EXPECT_EQ(items[1].GetName(), QStringLiteral("职员002"));
    // A cancelled pick changes nothing.
    grid.answer.clear();
    grid.ToggleCheck();
    EXPECT_EQ(items[1].GetCode(), QStringLiteral("002"));

    // Later fills take the names from the records, not from the table.
    items[1].SetName(QStringLiteral("kept"));
    grid.SetupColumns();
    EXPECT_EQ(grid.TextMatrix(row, 2), QStringLiteral("kept"));
}

TEST_P(CkGridTest, WithoutOwnerRecordsTheGridUsesItsOwn)
{
    PickingGrid grid;
    grid.SetDb(&db);
    grid.SetupColumns();
    // No account: no rows of groups.
    EXPECT_TRUE(grid.RowGroups().isEmpty());
    EXPECT_EQ(grid.Cols(), 3);
    EXPECT_EQ(grid.ColWidth(1), 1500);
    PickingGrid wide;
    wide.SetWidths(2000, 2000, 3650);
    wide.SetDb(&db);
    wide.SetupColumns();
    EXPECT_EQ(wide.ColWidth(2), 3650);
}

QOLT_ENGINE_SUITE(CkGridTest);
