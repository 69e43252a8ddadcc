#pragma once

#include "controls/lists/QoListCtrl.h"
#include "controls/lists/QoVrlDlg.h"
#include "foundation/records/CQords.h"

#include <QList>

class CQodbs;
class CQoEdit;
class QLineEdit;
class QRadioButton;

// The variables being edited, one row each: name, formula, type and note.
class CCusValList : public CQoListCtrl {
    Q_OBJECT
public:
    explicit CCusValList(QWidget* parent = nullptr);

    int m_module = 3;
    int m_table = 0;
    QList<CQords> m_vars;

    void FillItems() override;
    void AddItem() override;
    void ModifyItem() override;
    void OnDelete() override;
    int GetCopyTexts(QStringList& texts) override;
    void InsertPastedItems(const QStringList& lines, bool cut, int sameDb, CQodbs* sourceDb) override;
    void BuildContextMenu(QMenu* menu) override;
    int IsCmdAllowed(int commandId) override;
    bool RunCommand(int commandId) override;
    // Each row shows icon 521.
    void GetIconIds(QList<unsigned>& ids) override;
    // The module whose operator rights the list's commands come under.
    int GetRightsModule() const { return 523; }
    // Replaces the list by the module's default variables, after asking when it is not empty.
    void ResetToDefaults();

    // The selected rows in ascending order.
    QList<int> SelectedRows() const;
    void SelectRows(const QList<int>& rows);
};

// Adds or changes one variable.
class CCusval1 : public CQoAppDlg {
    Q_OBJECT
public:
    // An empty old name adds a variable.
    CCusval1(const QString& title, const QString& oldName, CCusValList* list, QWidget* parent = nullptr);

    QString m_name;
    QString m_formula;
    QString m_note;
    int m_type = 100;

    int CheckAndAccept() override;

    CQoEdit* NameEdit() const { return m_nameEdit; }
    QLineEdit* FormulaEdit() const { return m_formulaEdit; }
    QLineEdit* NoteEdit() const { return m_noteEdit; }

protected:
    void OnInitDialog() override;

private:
    QString m_oldName;
    CCusValList* m_list;
    CQoEdit* m_nameEdit = nullptr;
    QLineEdit* m_formulaEdit = nullptr;
    QLineEdit* m_noteEdit = nullptr;
    QRadioButton* m_text = nullptr;
    QRadioButton* m_number = nullptr;
    QRadioButton* m_auto = nullptr;
};

// The variable table of a module: add, change, delete, copy, paste and reset variables on a
// copy of the list. OK hands the edited list back, or with saveToFile stores it in the data
// file when it changed.
class CCusval : public CQoVrlDlg {
    Q_OBJECT
public:
    CCusval(CQodbs* db, int module, const QList<CQords>& vars, QWidget* parent = nullptr);

    // After OK: the edited variables.
    QList<CQords> m_result;
    // The right OK requires in the module; -1 for none.
    int m_rightsCode = -1;
    bool m_saveToFile = false;

    CCusValList* List() const { return m_list; }
    QWidget* GetLinkedList() override;
    int CheckAndAccept() override;

protected:
    void OnInitDialog() override;

private:
    CCusValList* m_list = nullptr;
};

// Shows the variable table of the accounting module and stores it on OK; the dialog's result,
// or Rejected without showing anything when the variables cannot be read.
int ShowAccountingVariablesDialog(CQodbs* db, QWidget* parent = nullptr);
