#pragma once

#include "controls/dialogs/CTreeCombo.h"
#include "controls/dialogs/QoDlg.h"
#include "controls/lists/PeriodCombos.h"

#include <QList>
#include <QPointer>

#include <functional>

class CQodbs;
class QComboBox;

// The base of most module dialogs: an organisation-unit picker remembered per dialog under
// "<settings path>\Dlgdw", a period of year, month and day combos (one date or a range) with
// its checks, and buttons that run commands of a linked list or tree.
//
// The unit is held as its code. A dialog may hand in a unit code of its own (the caller's
// record); it is then used and never remembered.
class CQoVrlDlg : public CQoDlg {
    Q_OBJECT
public:
    CQoVrlDlg(int templateId, QString* unitCode = nullptr, CQodbs* db = nullptr, QWidget* parent = nullptr);
    ~CQoVrlDlg() override;

    CQodbs* Db() const { return m_db; }
    QString UnitCode() const { return *m_unit; }
    void SetUnitCode(const QString& code) { *m_unit = code; }
    bool UsesOwnUnit() const { return m_unit == &m_ownUnit; }
    // The unit tree combo, in place of the combo box the dialog laid out for it.
    CTreeCombo* UnitCombo() const { return m_unitCombo; }

    // The period texts; a dialog sets the defaults before it opens and reads the checked
    // period after GetPeriod.
    QoPeriodMembers m_period;

    // The operators of the dialog's data file into the combo (see the free FillOperatorCombo).
    void FillOperatorCombo(QComboBox* combo, const QString& select, bool addEmpty);

    // Registers a button of the dialog that runs a command of the linked list or tree; the
    // button is one the dialog has when it initialises.
    void AddCmdButton(int buttonId, int listCommandId);

    virtual QWidget* GetLinkedList() { return nullptr; }
    virtual void InitLinkedList() {}
    virtual void UpdateCmdButtons();
    virtual void OnLinkedItemChanged();
    virtual void OnPeriodComboChanged(int comboId);
    virtual void ShowRangeEndCombos();
    virtual int GetPeriod();
    virtual int OnUnitChanged();
    virtual void RefreshUnitCombo();

    // Prepares the unit picker (label and combo ids; -1 for 2000 and 2001). Nonzero when the
    // picker is in use.
    int InitUnitCombo(int labelId, int comboId, int checkMode, int options = 0, const QString& allText = QString(),
                      const QString& preselected = QString());

    // OK: the unit check and the period check, then the dialog's own checks.
    void OnOK() override;
    void reject() override;
    bool OnCommand(int commandId) override;

protected:
    void OnInitDialog() override;

private:
    QString regKey() const;

    CQodbs* m_db = nullptr;
    int m_unitCheckMode = -1;
    QPointer<CTreeCombo> m_unitCombo;
    QString* m_unit = nullptr;
    QString m_ownUnit;
    QList<int> m_listCmdIds;
    QList<int> m_buttonIds;
};

// The application's store of dialog positions, which the shell installs. Until it does, no
// position is remembered and dialogs open where they were laid out.
struct QoDlgPosStore {
    // Places the dialog by a placement mode.
    std::function<void(int templateId, QWidget* dlg, int mode)> placeDialog;
    // Puts the dialog where it was last remembered.
    std::function<void(int templateId, QWidget* dlg)> restore;
    // Remembers where the dialog is now.
    std::function<void(int templateId, QWidget* dlg)> remember;
};
QoDlgPosStore SetQoDlgPosStore(QoDlgPosStore store);
const QoDlgPosStore& GetQoDlgPosStore();

// CQoVrlDlg that keeps its place: placed through the position store when it opens (by its
// placement mode, else where it was), remembered when OK closes it (and on cancel with the
// remember-on-cancel flag); a dialog whose centre or top-left corner lies off the screen's
// work area is centred on its owner.
class CQoAppDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    using CQoVrlDlg::CQoVrlDlg;
    int m_placementMode = 0;
    int m_rememberOnCancel = 0;

    void OnOK() override;
    void reject() override;

protected:
    void OnInitDialog() override;
};
