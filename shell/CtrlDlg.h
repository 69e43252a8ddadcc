#pragma once

#include "controls/grid/MSFlexGrid.h"
#include "controls/lists/QoVrlDlg.h"
#include "shell/ControlledSets.h"

#include <QStringList>

class CQodbs;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The account sets granted access to this data file: their folder (a local data file) or
// account number, and their kind.
class CCtrldGrid : public CMSFlexGrid {
    Q_OBJECT
public:
    CCtrldGrid(CQodbs* db, QWidget* parent = nullptr);

    // The rows for the sets (types as stored ids).
    void SetSets(const QStringList& folders, const QStringList& types);
    // The rows with a folder, their kinds as ids; false after a message with the cursor on
    // the type cell of the row at fault.
    bool CollectSets(QStringList& folders, QStringList& types);

    std::pair<int, int> GetFixedCounts() override { return {1, 1}; }
    int GetColumnCount() override { return 3; }
    CQoGridCol GetDefaultColumnDesc(int row, int col) override;
    void FillRows() override;
    QString GetCellValue(int row, int col) override;
    // The "…" of a folder cell: the folder picker.
    void ToggleCheck() override;

private:
    QStringList typeTexts() const;

    CQodbs* m_db;
    QList<CQoSetType> m_types;
    QStringList m_folders;
    QStringList m_typeIds;
};

// "外来数据访问、控制设置" (930): who may monitor this account set and which sets may read its
// data. OK stores both settings together.
class CQoCtrlDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    explicit CQoCtrlDlg(CQodbs* db, QWidget* parent = nullptr);

    int CheckAndAccept() override;
    bool OnCommand(int commandId) override;

    QRadioButton* MonitorMode(int mode) const { return m_monitor[mode]; }
    QRadioButton* AccessMode(int mode) const { return m_access[mode]; }
    QComboBox* TypeCombo() const { return m_typeCombo; }
    QLineEdit* FolderEdit() const { return m_folder; }
    QLabel* FolderLabel() const { return m_folderLabel; }
    QPushButton* BrowseButton() const { return m_browse; }
    CCtrldGrid* Grid() const { return m_grid; }

private:
    void updateControls();
    void onBrowseMaster();

    QRadioButton* m_monitor[3] = {};
    QRadioButton* m_access[3] = {};
    QComboBox* m_typeCombo = nullptr;
    QLineEdit* m_folder = nullptr;
    QLabel* m_folderLabel = nullptr;
    QPushButton* m_browse = nullptr;
    CCtrldGrid* m_grid = nullptr;
    QList<CQoSetType> m_monitorTypes;
};

// Opens the folder picker at folder (taken from the folder of the data file); the chosen
// folder relative to it, or "" when the operator cancels.
QString PickAccountSetFolder(QWidget* parent, CQodbs* db, const QString& folder);
