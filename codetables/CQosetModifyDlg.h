#pragma once

#include "codetables/CQoset.h"
#include "controls/lists/QoTreeCtrl.h"
#include "controls/lists/QoVrlDlg.h"

#include <memory>

class CQoEdit;
class CQoQuestion;
class CQosetModifyDlg;
class QCheckBox;
class QLabel;
class QLineEdit;

// Which operators a record is granted to: one node per operator, checked when he holds the
// record, partly checked when he holds part of what lies under it, unchecked when he holds
// none of it.
class CChkOprs : public CQoTreeCtrl {
    Q_OBJECT
public:
    explicit CChkOprs(CQosetModifyDlg* owner, QWidget* parent = nullptr);
    void OnCheckChanged(QTreeWidgetItem* item, int check) override;

private:
    CQosetModifyDlg* m_owner;
};

// Adds one record to a code table or changes one: the code segment below the parent, the
// name, the mnemonic and, for tables that grant records to operators, who holds it. A new
// record starts with the next free code; under group accounting the operator decides
// whether it is public or private where both are possible. Saving asks the table's
// questions (a repeated name, a merge) and saves again after a Yes.
class CQosetModifyDlg : public CQoAppDlg {
    Q_OBJECT
public:
    enum { ModeModify = 0, ModeAdd = 1 };

    CQosetModifyDlg(int templateId, CQodbs* db, QWidget* parent = nullptr);
    ~CQosetModifyDlg() override;

    // The table's class (of the prototype) and variant, and the options of the owner.
    void SetTable(const CQoset& prototype, int nTab, int balanceOption = 0, int itemOption = 0);
    void SetBalanceOption(int on) { m_balanceOption = on; }
    // The record to change (ModeModify) or the position to add at (ModeAdd: its parent code).
    void SetRecord(int mode, const CQoset& record);

    int Mode() const { return m_mode; }
    int TableType() const { return m_tab; }
    int ItemOption() const { return m_itemOption; }
    CQoset& Record() { return m_record; }
    const CQoset& Unchanged() const { return m_unchanged; }
    const CQoset& ParentRecord() const { return m_parent; }
    int SubItemCount() const { return m_subItems; }
    int BalancesEditable() const { return m_balancesEditable; }
    bool IsHierarchical() const { return m_record.UsesHierarchy(m_tab); }

    // Prepares the record and shows the dialog; QDialog::Accepted once the record is saved
    // (the record then holds it whole). A record that cannot be prepared is reported and the
    // dialog is not shown.
    int DoModal();

    // Reads the record and its parent, proposes a code for a new one and fills the controls;
    // false with the reason as the connection's error.
    virtual int LoadItem();
    // One attempt to save, in a transaction of its own; a consent the table needs is left on
    // the question.
    virtual int SaveItem(CQoQuestion& question);
    int CheckAndAccept() override;

    // The mnemonic, when empty, becomes the initials of the name.
    void OnMnemonicFocus();
    // The all-operators box applied to every operator.
    void OnAllOperators();
    // Proposes the next free code at the position, keeping what the operator typed selected off.
    void OnNextCode();
    // The all-operators box follows the operators' checks.
    void OnOperatorChecksChanged();

    QLineEdit* ParentEdit() const { return m_parentEdit; }
    CQoEdit* CodeEdit() const { return m_codeEdit; }
    CQoEdit* NameEdit() const { return m_nameEdit; }
    CQoEdit* MnemonicEdit() const { return m_mnemonicEdit; }
    CChkOprs* Operators() const { return m_operators; }
    QCheckBox* AllOperators() const { return m_allOperators; }

protected:
    // Shows the dialog modally; tests put a scripted operator here.
    virtual int RunModal();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The unit the record is kept for lives beside the dialog: the base holds it by address.
    CQosetModifyDlg(int templateId, std::unique_ptr<QString> unit, CQodbs* db, QWidget* parent);
    void toControls();
    void fromControls();
    void restoreSegment();
    // After the first record of a level was saved: what its length fixed, and where to change it.
    void tellLevelLength();
    QString fullCode(const QString& segment) const;

    std::unique_ptr<QString> m_unitCode;
    CQoset m_record;
    CQoset m_unchanged;
    CQoset m_parent;
    CQoset m_keys;
    int m_mode = ModeAdd;
    int m_tab = 0;
    int m_itemOption = 0;
    int m_balanceOption = 0;
    int m_balancesEditable = 0;
    int m_subItems = 0;
    int m_mnemonicColumn = -1;

    QLabel* m_codeLabel = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_mnemonicLabel = nullptr;
    QLineEdit* m_parentEdit = nullptr;
    CQoEdit* m_codeEdit = nullptr;
    CQoEdit* m_nameEdit = nullptr;
    CQoEdit* m_mnemonicEdit = nullptr;
    CChkOprs* m_operators = nullptr;
    QCheckBox* m_allOperators = nullptr;
};
