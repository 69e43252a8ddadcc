/*
 * Checks which item groups a ledger may be built on and how the ledger dialog collects its
 * conditions. The first fixture calls FillItemGroupCombo by itself. The second shows CZbBookDlg on
 * unit 01 directly, or lets CZbBookDoc::AskConditions open it and take over the accepted choices.
 * There the answer callback plays the operator, and refusals are read from told.
 */
#include "BudgetRecordFixture.h"

#include "accounts/CQoPrj.h"
#include "budget/ZbBookDlg.h"

#include "budget/ZbBookDoc.h"
#include "controls/app/CtrlIds.h"
#include "controls/grid/QosetCob.h"
#include "views/ViewDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>

class ZbBookDlgTest : public BudgetRecordTest {};

// Only groups 4 and up serve as ledger rows or columns: those of the 财政支出功能类 kind and
// those the indicator items use.
TEST_P(ZbBookDlgTest, ItemGroupsOfTheLedgers)
{
    // Group 2 has kind 5 as well but lies below 4. Group 4 qualifies by its kind, group 6 only
    // because the items use it, and group 5 by neither.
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
        // The letter counts the groups from A for 0, so 4 is E and 6 is G. A wanted group that is
        // not in the list (5, -1 or 2) falls back to the first entry.
        const char* current;
    } cases[] = {{6, 6, "G.资金性质"}, {5, 4, "E.功能分类"}, {-1, 4, "E.功能分类"}, {2, 4, "E.功能分类"}};
    for (const auto& c : cases) {
        QComboBox combo;
        // A copy, because the call writes the group it settled on back into its argument.
        int group = c.group;
        ASSERT_EQ(FillItemGroupCombo(&combo, &db, group, groups, used), 1) << c.group;
        EXPECT_EQ(combo.count(), 2) << "E and G";
        EXPECT_EQ(combo.currentText(), QString::fromUtf8(c.current)) << c.group;
        EXPECT_EQ(group, c.chosen) << c.group;
    }

    // Groups below 4 never qualify: no group, no ledger, and the operator is told.
    db.SetShowErrors(false);
    QComboBox combo;
    int group = 4;
    EXPECT_EQ(FillItemGroupCombo(&combo, &db, group, groups.mid(0, 1), used), 0);
    EXPECT_EQ(told.join(u'|'), kNoExpenseGroupMessage);
    EXPECT_EQ(combo.count(), 0);
}

// The ledger dialog on unit 01 with group E (功能分类) and the budget units of group C.
class ZbBookQueryDlgTest : public LedgerDlgTest<CZbBookDlg> {
protected:
    void SetUp() override
    {
        BudgetRecordTest::SetUp();
        // A fatal failure or a skip in the base SetUp merely returns to this point, so it has to
        // be asked for before data are stored.
        if (HasFatalFailure() || IsSkipped())
            return;
        group(4, "功能分类", 5);
        groupSubject(4, "01", "", "一般公共服务");
        groupSubject(2, "001", "", "财政局");
        answerDialogs();
    }
    std::unique_ptr<CZbBookDlg> shown(int kind)
    {
        auto dlg = std::make_unique<CZbBookDlg>(&unit, &db);
        dlg->nKind = kind;
        // Mode 2 in use is what enables the budget unit picker.
        dlg->prjUsed.SetAuxiliaryMode(2, 1);
        dlg->m_period.year = QStringLiteral("2023");
        dlg->m_period.month = QStringLiteral("06");
        dlg->show();
        return dlg;
    }
};

TEST_P(ZbBookQueryDlgTest, BudgetUnitTurnsOffThePendingKinds)
{
    auto dlg = shown(6);
    auto* pick = ctrl<CQosetCob>(dlg.get(), CZbBookDlg::IdUnit);
    ASSERT_TRUE(pick && pick->isEnabled()) << "the items use budget units";
    auto* level = ctrl<QCheckBox>(dlg.get(), CZbBookDlg::IdLevelPending);
    auto* upper = ctrl<QCheckBox>(dlg.get(), CZbBookDlg::IdUpperPending);
    // Both are ticked first, so the test sees that a budget unit clears the ticks as well as
    // disabling the boxes.
    level->setChecked(true);
    upper->setChecked(true);
    pick->setEditText(QStringLiteral("001"));
    dlg->OnUnitFilterChanged();
    EXPECT_FALSE(level->isEnabled() || level->isChecked());
    EXPECT_FALSE(upper->isEnabled() || upper->isChecked());
    EXPECT_TRUE(ctrl<QCheckBox>(dlg.get(), CZbBookDlg::IdDistributed)->isEnabled());
    pick->setEditText(QString());
    dlg->OnUnitFilterChanged();
    EXPECT_TRUE(level->isEnabled() && upper->isEnabled());
}

TEST_P(ZbBookQueryDlgTest, RefusalsKeepTheDialogOpen)
{
    auto dlg = shown(6);
    for (int id : {int(CZbBookDlg::IdDistributed), int(CZbBookDlg::IdLevelPending), int(CZbBookDlg::IdUpperPending)})
        ctrl<QCheckBox>(dlg.get(), id)->setChecked(false);
    EXPECT_EQ(dlg->CheckAndAccept(), 0);
    // The three kinds are still unticked, yet only the missing group is told: the group is checked
    // before the kinds, and a refusal stops at its first message.
    ctrl<QComboBox>(dlg.get(), CZbBookDlg::IdGroup)->setCurrentIndex(-1);
    EXPECT_EQ(dlg->CheckAndAccept(), 0);
    EXPECT_EQ(told.join(u'|'), "应该至少选择一种指标类别|没有选择核算科目类别");
}

TEST_P(ZbBookQueryDlgTest, LedgerTakesTheChosenConditions)
{
    auto doc = std::make_unique<CZbBookDoc>();
    doc->Request().number = 333;
    doc->SetDb(&db);
    doc->SetUnit(unit);
    // The seventh entry asks for number 7 while the sixth, the word, is empty. After the dialog is
    // accepted the number has to be -1.
    doc->Conditions() = {"202306", "4", "", "", "0", "", "7", "1", "0", "0"};
    doc->InitDefaults();
    EXPECT_EQ(doc->AskConditions(0), 0) << "without asking nothing opens";

    answer = [](CZbBookDlg& dlg) {
        EXPECT_EQ(ctrl<QComboBox>(&dlg, CZbBookDlg::IdGroup)->currentText(), "E.功能分类");
        ctrl<CQosetCob>(&dlg, CZbBookDlg::IdItem)->setEditText(QStringLiteral("01"));
        ctrl<QCheckBox>(&dlg, CZbBookDlg::IdWithDistribution)->setChecked(true);
        dlg.OnOK();
    };
    ASSERT_EQ(doc->AskConditions(1), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(doc->sCode, "01");
    EXPECT_EQ(doc->sPeriod, "202306");
    EXPECT_EQ(doc->nGroup, 4);
    EXPECT_EQ(doc->bWithDistribution, 1);
    EXPECT_EQ(doc->nWno, -1) << "no word, no number";

    // No group a ledger can take its rows from: the dialog closes itself and nothing opens.
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From ") + CQoPrj().GetTableName(QoAccountGroups)));
    // The document still holds group 4 from the accepted run; asking again must nevertheless find
    // no group.
    told.clear();
    EXPECT_EQ(doc->AskConditions(1), 0);
    EXPECT_EQ(told.join(u'|'), kNoExpenseGroupMessage);
}

QOLT_ENGINE_SUITE(ZbBookDlgTest);
QOLT_ENGINE_SUITE(ZbBookQueryDlgTest);
