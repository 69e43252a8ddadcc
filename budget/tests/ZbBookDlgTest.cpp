#include "BudgetRecordFixture.h"

#include "accounts/CQoPrj.h"
#include "budget/ZbBookDlg.h"

#include <QComboBox>

class ZbBookDlgTest : public BudgetRecordTest {};

// Only groups 4 and up serve as ledger rows or columns: those of the 财政支出功能类 kind and
// those the indicator items use.
TEST_P(ZbBookDlgTest, ItemGroupsOfTheLedgers)
{
    group(2, "预算单位", 5);
    group(4, "功能分类", 5);
    group(5, "经济分类", 0);
    group(6, "资金性质", 0);
    QList<CQords> groups;
    CQoPrj reader;
    ASSERT_GE(CQordsSql::Select(reader, &db, QoAccountGroups, QString(), &groups), 0);
    CQoPrj used;
    used.SetAuxiliaryMode(2, 1);
    used.SetAuxiliaryMode(6, 1);

    const struct {
        int group;
        int chosen;
        const char* current;
    } cases[] = {{6, 6, "G.资金性质"}, {5, 4, "E.功能分类"}, {-1, 4, "E.功能分类"}, {2, 4, "E.功能分类"}};
    for (const auto& c : cases) {
        QComboBox combo;
        int group = c.group;
        ASSERT_EQ(FillItemGroupCombo(&combo, &db, group, groups, used), 1) << c.group;
        EXPECT_EQ(combo.count(), 2) << "E and G";
        EXPECT_EQ(combo.currentText(), QString::fromUtf8(c.current)) << c.group;
        EXPECT_EQ(group, c.chosen) << c.group;
    }

    // Groups below 4 never qualify: no group, no ledger, and the operator is told.
    db.SetShowErrors(true);
    QComboBox combo;
    int group = 4;
    EXPECT_EQ(FillItemGroupCombo(&combo, &db, group, groups.mid(0, 1), used), 0);
    EXPECT_EQ(told.join(u'|'), "没有指定“财政支出功能类”科目组");
    EXPECT_EQ(combo.count(), 0);
}

QOLT_ENGINE_SUITE(ZbBookDlgTest);
