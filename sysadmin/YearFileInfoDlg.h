/*
 * Declares a dialog that owns a system record by value, next to a few plain settings, with the
 * widgets to edit them. The widgets are raw pointers that start null, and the accessors return
 * those same pointers, so a caller gets something usable once the controls have been built.
 * Record() returns a reference into the dialog, so it must not outlive it.
 */
#pragma once

#include "controls/lists/QoVrlDlg.h"
#include "shell/SysTab.h"
#include "sysadmin/YearFileInfo.h"

#include <QString>

class CQodbs;
class CQoEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "数据文件信息": the identity of the open data file, its years and carry-over options, and the
// program's settings for backups, the frame's menu, the input method and tooltips.
class CYearFileInfoDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    explicit CYearFileInfoDlg(CQodbs* db, QWidget* parent = nullptr);

    int CheckAndAccept() override;
    void OnBackupModeChanged();
    void OnBrowseBackupPath();
    QString GetCtrlTip(int ctrlId) override;

    CSysTab& Record() { return m_record; }
    CQoEdit* NameEdit() const { return m_name; }
    QComboBox* StartYearCombo() const { return m_startYear; }
    QComboBox* KeptYearsCombo() const { return m_keptYears; }
    QComboBox* ModeCombo() const { return m_mode; }
    QComboBox* LogCombo() const { return m_log; }
    CQoEdit* ToolTipEdit() const { return m_toolTip; }
    QRadioButton* AutoBackup() const { return m_auto; }

protected:
    void OnInitDialog() override;

private:
    void fromControls();

    CSysTab m_record;
    // These settings are plain values kept apart from both the record and the widgets; the numbers
    // start at 0 and the folder empty.
    int m_toolTipDelay = 0;
    int m_recentCount = 0;
    int m_imeAuto = 0;
    int m_backupMode = 0;
    int m_backupInterval = 0;
    QString m_backupFolder;

    QLineEdit* m_file = nullptr;
    QComboBox* m_startYear = nullptr;
    QLineEdit* m_year = nullptr;
    CQoEdit* m_name = nullptr;
    CQoEdit* m_master = nullptr;
    CQoEdit* m_manager = nullptr;
    CQoEdit* m_code = nullptr;
    QComboBox* m_keptYears = nullptr;
    QComboBox* m_mode = nullptr;
    QComboBox* m_log = nullptr;
    QComboBox* m_recent = nullptr;
    QCheckBox* m_ime = nullptr;
    CQoEdit* m_toolTip = nullptr;
    QRadioButton* m_auto = nullptr;
    QRadioButton* m_manual = nullptr;
    QComboBox* m_interval = nullptr;
    CQoEdit* m_folder = nullptr;
    QPushButton* m_browse = nullptr;
};
