#pragma once

#include "controls/lists/QoListCtrl.h"
#include "controls/lists/QoVrlDlg.h"
#include "sysadmin/MonthBounds.h"

#include <QString>

class CQoDataType;
class CQoEdit;
class QComboBox;
class QPushButton;

// The twelve months of one year with their first and last days.
class CVrlMonthList : public CQoListCtrl {
    Q_OBJECT
public:
    CVrlMonthList(CQodbs* db, int module, int periodRight, QWidget* parent = nullptr);

    void BuildContextMenu(QMenu* menu) override;
    int IsCmdAllowed(int commandId) override;
    void GetIconIds(QList<unsigned>& ids) override;
    void SetupColumns() override;
    void FillItems() override;
    void OpenItem() override;
    void ModifyItem() override;

    QString year;

private:
    int m_module;
    int m_periodRight;
};

// "设置会计月": the business months of the current module's year; the chosen month's first and
// last day are changed in edit mode, within 20 days of the calendar month.
class CVrlMonthDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    // The module is the function tree's current one unless one is given.
    explicit CVrlMonthDlg(CQodbs* db, QWidget* parent = nullptr, CQoDataType* type = nullptr);

    CVrlMonthList* List() const { return m_list; }
    QComboBox* YearCombo() const { return m_yearCombo; }
    CQoEdit* FirstEdit() const { return m_firstEdit; }
    CQoEdit* LastEdit() const { return m_lastEdit; }
    QPushButton* OkButton() const { return m_ok; }
    bool IsEditing() const { return m_editMode; }
    // Whether the dialog found a module with business months; without one it closes at once.
    bool HasModule() const { return m_type != nullptr && m_periodRight >= 0; }

    void OnCloseUpYear();
    void OnMonthChanged();
    void UpdateControls();
    int CheckAndAccept() override;
    void OnOK() override;
    void reject() override;
    QString GetCtrlTip(int ctrlId) override;

protected:
    void OnInitDialog() override;

private:
    int selectedCount() const;
    bool holdsPeriodRight() const;

    CQoDataType* m_type = nullptr;
    int m_module = -1;
    QString m_periodName;
    int m_periodRight = -1;
    QString m_year;
    QString m_month = QStringLiteral("01");
    bool m_editMode = false;
    bool m_filled = false;

    QComboBox* m_yearCombo = nullptr;
    CVrlMonthList* m_list = nullptr;
    CQoEdit* m_firstEdit = nullptr;
    CQoEdit* m_lastEdit = nullptr;
    QPushButton* m_ok = nullptr;
};
