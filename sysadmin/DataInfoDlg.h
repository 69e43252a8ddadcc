#pragma once

#include "controls/lists/QoListCtrl.h"
#include "controls/lists/QoVrlDlg.h"
#include "shell/QoDataType.h"

#include <QList>
#include <QString>

class CDataInfoDlg;
class QComboBox;
class QPlainTextEdit;

// The rows a module reports, with the action of a row of status 0 in the context menu.
class CDataInfoList : public CQoListCtrl {
    Q_OBJECT
public:
    explicit CDataInfoList(CDataInfoDlg* owner);

    void BuildContextMenu(QMenu* menu) override;
    int IsCmdAllowed(int commandId) override;
    void GetIconIds(QList<unsigned>& ids) override;
    // Runs the selected row's action.
    void OpenItem() override;

private:
    // The selected row when exactly one is selected and its action may run now.
    const VRLDATAINFO* actionRow() const;

    CDataInfoDlg* m_owner;
};

// "账务信息": what the current module reports on its data for one unit and period. Leaving the
// dialog remembers the period and writes one log line "查看数据信息".
class CDataInfoDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    // The module is the function tree's current one unless one is given.
    explicit CDataInfoDlg(CQodbs* db, QWidget* parent = nullptr, CQoDataType* type = nullptr);

    void FillRows();
    void OnPeriodChanged();
    void RefreshUnitCombo() override;
    void OnRowChanged();
    void reject() override;

    CQoDataType* Type() const { return m_type; }
    int ModuleId() const { return m_module; }
    const QList<VRLDATAINFO>& Rows() const { return m_rows; }
    CDataInfoList* List() const { return m_list; }
    QComboBox* YearCombo() const { return m_yearCombo; }
    QComboBox* MonthCombo() const { return m_monthCombo; }
    QString DetailText() const;
    QString Year() const { return m_year; }
    QString Month() const { return m_month; }

protected:
    void OnInitDialog() override;

private:
    CQoDataType* m_type = nullptr;
    int m_module = -1;
    QString m_year;
    QString m_month;
    QString m_shownUnit;
    QList<VRLDATAINFO> m_rows;
    int m_logNo = 22;
    int m_rightCode = 36;
    QString m_caption;

    QComboBox* m_yearCombo = nullptr;
    QComboBox* m_monthCombo = nullptr;
    CDataInfoList* m_list = nullptr;
    QPlainTextEdit* m_details = nullptr;
};
