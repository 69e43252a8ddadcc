#pragma once

#include "accounts/CCwPrj.h"
#include "codetables/CQosetDlg.h"
#include "codetables/CQosetList.h"
#include "codetables/CQosetTree.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;

// Leaves out of the general-ledger rows those of the other side (side 0 financial accounts,
// classes 0 to 6; 1 budget accounts, classes 7 to 9; -1 both) or of another class (-1 any);
// a class filter takes the place of the side. Whether any row, kept or not, is a budget
// account.
bool FilterAccountRows(QList<CQords>& rows, int side, int accountClass);

class CCwPrjDlg;

// What the account list and tree share: the rows of the chosen side and class, and the
// account commands (sub-accounts to an auxiliary group and back, directions aligned with the
// first-level account) before the delete command of the context menu.
template <class View>
class CCwPrjChartView : public View {
public:
    void BuildContextMenu(QMenu* menu) override;
    bool RunCommand(int commandId) override;
    int IsCmdAllowed(int commandId) override;

protected:
    void OnRowsFetched(QList<CQords>& rows) override;
    // The dialog the view belongs to; null until it is one.
    CCwPrjDlg* owner() const;
    // Whether the operator may change the table.
    virtual bool writable() const = 0;
    // Whether the conversions are offered for the selection.
    virtual bool conversionsApply() const = 0;
};

extern template class CCwPrjChartView<CQosetList>;
extern template class CCwPrjChartView<CQosetTree>;

// The list also shows the accounts' opening balances when asked.
class CCwPrjList : public CCwPrjChartView<CQosetList> {
protected:
    void OnRowsFetched(QList<CQords>& rows) override;
    void OnBuildingRows(CQodbs* db) override;
    int ListColumns(CQoDbColArray& columns) const override;
    QString CellText(const CQoset& row, int column) const override;
    bool writable() const override { return CanWrite(); }
    bool conversionsApply() const override { return selectedItems().size() == 1; }
    // Several accounts selected are changed together in the batch dialog.
    bool ModifiesSeveral() const override { return true; }
    bool ModifySeveral() override;

private:
    bool balancesShown() const;
    // The connection the rows are built on and the auxiliary groups read through it.
    CQodbs* m_buildDb = nullptr;
    QList<CQords> m_groups;
};

// The tree also deletes opening balances ("删除年初余额") while they are shown: in the chart
// dialog with its balance box on, and beside the opening-balances grid, whose item dialog has
// its balance switch on and which hands the tree the part of the balances it shows.
class CCwPrjTree : public CCwPrjChartView<CQosetTree> {
public:
    void BuildContextMenu(QMenu* menu) override;
    bool RunCommand(int commandId) override;
    int IsCmdAllowed(int commandId) override;

    // The opening rows the deletion reaches: without a counterpart unit (internal 0), or those
    // held against the counterpart (internal 1; every counterpart when its code is empty).
    void SetOpeningFilter(int internal, const QString& counterpart);
    int OpeningInternal() const { return m_internal; }
    QString OpeningCounterpart() const { return m_counterpart; }
    // Deletes the opening balances of the account (every account with an empty code) of the
    // unit in the filter's part after the operator's consent; whether they were deleted. A
    // refusal other than the operator's is shown.
    bool DeleteOpeningBalancesOf(const QString& unit, const QString& code);
    // The selected node's balances, then the tree again with the node selected and the
    // window told; outside the chart dialog.
    bool DeleteSelectedOpeningBalances();
    // Told after the tree deleted opening balances, so that a grid showing them reloads.
    void SetOpeningDeletedHandler(std::function<void()> handler) { m_onDeleted = std::move(handler); }
    // Outside the chart dialog: whether the balances are shown, so that they may be deleted.
    void SetBalancesShown(int on) { m_balancesShown = on; }

protected:
    bool writable() const override;
    // The tree offers them always; they run on a selected node.
    bool conversionsApply() const override { return true; }

private:
    bool balancesShown() const;
    int m_internal = 0;
    QString m_counterpart;
    int m_balancesShown = 0;
    std::function<void()> m_onDeleted;
};

// The chart of accounts, the auxiliary groups and the auxiliary subjects: the code-table
// dialog with the side and class filters of the general-ledger accounts (kept in the settings
// "CwPrjDlg_Fly" and "CwPrjDlg_Lb1") and, for type codes of 10000 and above, a selector of
// the auxiliary group (the last one kept in "CwPrjDlg_FzGrp").
class CCwPrjDlg : public CQosetDlg {
    Q_OBJECT
public:
    CCwPrjDlg(CQodbs* db, int purpose, int typeCode, QWidget* parent = nullptr, const QString& code = QString());
    ~CCwPrjDlg() override;

    int TableType() const { return const_cast<CCwPrjDlg*>(this)->Panel().tab; }
    int SideFilter() const { return m_side; }
    void SetSideFilter(int side) { m_side = side; }
    int ClassFilter() const { return m_class; }
    bool HasBudgetClasses() const { return m_hasBudget; }
    void SetHasBudgetClasses(bool on) { m_hasBudget = on; }
    bool GroupMode() const { return m_groupMode; }

    void InitViews() override;
    void UpdateCmdButtons() override;

    // The controls' choices, as the operator makes them.
    void ChooseClass(int accountClass);
    void ClickSide(int side);
    void ChooseGroup(int group);

    QCheckBox* FinancialBox() const { return m_financial; }
    QCheckBox* BudgetBox() const { return m_budget; }
    QComboBox* ClassCombo() const { return m_classCombo; }
    QComboBox* GroupCombo() const { return m_groupCombo; }

    // The account commands of the list and the tree on the selected account.
    bool RunAccountCommand(int commandId);
    // The opening balances of the selected account (all accounts with none) in the tree.
    bool DeleteSelectedOpeningBalances();

private:
    void reloadViews();
    void syncSideBoxes();
    void saveSettings();
    // The conversion of sub-accounts to an auxiliary group's subjects, or back: the checks,
    // the operator's choice of group, the change in a transaction of its own.
    int convertAuxiliary(CCwPrj& account, const QString& unit, const QString& code, bool revoking);
    // The directions of the sub-accounts aligned with their first-level accounts, after a Yes.
    int alignDirections();

    CQoPrj m_prj;
    bool m_groupMode = false;
    int m_side = -1;
    int m_class = -1;
    bool m_hasBudget = false;
    bool m_saved = false;
    QCheckBox* m_financial = nullptr;
    QCheckBox* m_budget = nullptr;
    QComboBox* m_classCombo = nullptr;
    QComboBox* m_groupCombo = nullptr;
    QLabel* m_groupLabel = nullptr;
};

// Opens the dialogs of the accounting settings that other places share: 39 the auxiliary
// groups, 40 the auxiliary subjects; 0 for any other code.
int OpenAccountingSetupDialog(int code);
