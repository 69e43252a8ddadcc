#pragma once

#include "controls/lists/QoListCtrl.h"
#include "controls/lists/QoVrlDlg.h"

class CQodbs;
class CCwHsDlg;

// The list of the parameters dialog: a row per parameter, no editing of rows; open and modify
// change the selected parameter, for an operator with the module's right 05.
class CCwHsList : public CQoListCtrl {
    Q_OBJECT
public:
    CCwHsList(CCwHsDlg* owner, QWidget* parent);
    int IsCmdAllowed(int commandId) override;
    void BuildContextMenu(QMenu* menu) override;
    void OpenItem() override;
    void ModifyItem() override;

private:
    CCwHsDlg* m_owner;
};

// "核算参数表": the accounting parameters of one module, each changed through a choice of its
// options. Changing one never closes the dialog; "&X.退出" does, and the module's branch of
// the function tree is built again so that items following a parameter appear at once.
class CCwHsDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    CCwHsDlg(int moduleId, CQodbs* db, QWidget* parent = nullptr);

    int ModuleId() const { return m_moduleId; }
    CCwHsList* List() const { return m_list; }
    // Whether the operator may change the parameters (right 05 of the module).
    bool MayChange() const;
    void FillParameterList();
    // Changes the selected parameter; always 0, so that OK never closes the dialog.
    int CheckAndAccept() override;
    void reject() override;

protected:
    void OnInitDialog() override;

private:
    int m_moduleId;
    CCwHsList* m_list = nullptr;
};
