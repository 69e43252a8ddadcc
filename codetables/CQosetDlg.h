#pragma once

#include "codetables/CQoset.h"
#include "controls/lists/QoVrlDlg.h"

class CQosetList;
class CQosetModifyDlg;
class CQosetTree;
class QLabel;
class QLineEdit;
class QPushButton;
class QCheckBox;
class QTabBar;

// The state a code-table dialog shares with its views.
struct CQosetPanel {
    CQodbs* db = nullptr;
    int purpose = 0;     // 0 maintain, 1 pick a leaf, 2 pick one, 3 pick several
    int mode = 0;        // 0 one level, 1 all levels (or the mnemonic search), 2 tree
    int tab = 0;         // the table type
    int dialogId = 0;
    int treeAllowed = 1;
    int itemOption = 0;
    // 0 leaves every command button disabled and hidden.
    int commandsActive = 1;
    // Handed to the unit selector (its check mode); whether it is shown.
    int unitSetting = -1;
    int unitShown = 0;
    int balanceOption = 0;
    QString filter;
};

// The dialog in which a code table is kept or its records are picked: a single-level list, a
// multi-level list and a tree on three tabs, with the command buttons of the active view.
class CQosetDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    // list, tree: a list and a tree of the table's own kind to use (taken over), else the
    // plain ones.
    CQosetDlg(int templateId, const CQoset& record, CQodbs* db, int nTab = 0, int purpose = 0,
              const QString& filter = QString(), QWidget* parent = nullptr, CQosetList* list = nullptr,
              CQosetTree* tree = nullptr);
    ~CQosetDlg() override;

    CQosetPanel& Panel() { return m_panel; }
    // What the dialog is opened for (CQosetPanel::purpose), for the panel and both views; before
    // it is shown.
    void SetPurpose(int purpose);
    CQosetList* List() const { return m_list; }
    CQosetTree* Tree() const { return m_tree; }
    QTabBar* Tabs() const { return m_tabs; }
    QLineEdit* ParentPath() const { return m_path; }
    // The dialog that adds and modifies one record; a table with fields of its own gives its
    // own (owned from then on).
    CQosetModifyDlg* ItemDialog() const { return m_itemDlg; }
    void SetItemDialog(CQosetModifyDlg* dlg);
    CQoset& Record();
    // The records selected when the dialog opens (";"-separated codes); before it is shown.
    void SetStartCode(const QString& codes);
    // The views again, at the start code's level with its records selected; a dialog opened
    // once more (a picker) shows its new start code so.
    void ShowStartCode();
    bool IsHierarchical() const { return m_root.UsesHierarchy(m_panel.tab); }

    QWidget* GetLinkedList() override;
    void UpdateCmdButtons() override;
    int GetRectValueName(QString* out) override;
    QString GetCtrlTip(int ctrlId) override;
    // A unit chosen in the selector: the views again where the table is kept per unit.
    void RefreshUnitCombo() override;
    // The opening-balance option changed: list columns follow it.
    void OnBalanceOption();
    // Switches the dialog to another variant of the table (the accounts of another type):
    // the views, the item dialog and the title follow; the caller refills the views.
    void SetTableVariant(int nTab);
    QCheckBox* BalanceOption() const { return m_balance; }
    void OnEnterKey() override;
    // The open button sends the open command to the active view, as Enter does.
    bool OnCommand(int commandId) override;
    virtual void RefreshLayout();
    virtual void RefillViews();
    virtual void InitViews();
    // Stores the active view's selection into the record.
    void StoreSelection();
    void OnTabChanged(int index);
    // After a view stored its selection, and after a command of a view changed the table.
    virtual void OnViewSelChanged() {}
    virtual void OnViewCommand() {}

protected:
    void OnInitDialog() override;

private:
    void loadTabState();
    void saveTabState();
    void fillTabs();
    void setupBalanceOption();
    void showSelLevel();
    void arrangeViews();

    CQosetPanel m_panel;
    CQoset m_root;
    CQosetList* m_list = nullptr;
    CQosetTree* m_tree = nullptr;
    CQosetModifyDlg* m_itemDlg = nullptr;
    QTabBar* m_tabs = nullptr;
    QLabel* m_pathLabel = nullptr;
    QLineEdit* m_path = nullptr;
    QLabel* m_level = nullptr;
    QCheckBox* m_balance = nullptr;
    bool m_closeOnShow = false;
};
