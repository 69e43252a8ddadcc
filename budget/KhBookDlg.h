#pragma once

#include "accounts/CQoPrj.h"
#include "controls/lists/QoVrlDlg.h"

class CQosetBtn;
class CQosetCob;
class QCheckBox;
class QComboBox;

// "打开单位指标账": the conditions of the unit indicator ledger. The caller fills the members
// before it runs the dialog and reads them after OK.
class CKhBookDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    enum {
        IdRowGroup = 1305, IdColumnGroup = 1303, IdLevel = 1057, IdTotal = 1208, IdDropEmpty = 1207,
        IdUnitLabel = 1063, IdUnit = 1302, IdUnitButton = 1053
    };

    CKhBookDlg(QString* unitCode, CQodbs* db, QWidget* parent = nullptr);

    CQoPrj prjUsed;
    int nRowGroup = 0;
    int nColumnGroup = 0;
    int nLevel = -1;
    int bTotal = 0;
    int bDropEmpty = 1;
    QString sBudgetUnit;

    // 0 when the dialog cancelled itself on opening (no usable group).
    int IsPrepared() const { return m_prepared; }
    int CheckAndAccept() override;
    void RefreshUnitCombo() override;

protected:
    void OnInitDialog() override;

private:
    void bindUnitPicker();
    // Message as the connection's error, shown when it shows errors; focus to the control.
    int refuse(const QString& message, QWidget* focus);

    int m_prepared = 1;
    QComboBox* m_rowGroups = nullptr;
    QComboBox* m_columnGroups = nullptr;
    QComboBox* m_levels = nullptr;
    QCheckBox* m_total = nullptr;
    QCheckBox* m_dropEmpty = nullptr;
    CQosetCob* m_unit = nullptr;
    CQosetBtn* m_unitButton = nullptr;
};
