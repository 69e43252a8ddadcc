#pragma once

#include "controls/grid/MSFlexGrid.h"
#include "controls/lists/QoVrlDlg.h"
#include "exchange/XmMerge.h"

#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;

// The source accounts of the merge dialog: 源科目 (with the account chooser of the row's data
// file), 账薄 (the book module) and 账套 (the account set; a folder for local data files).
class CXmMergeGrid : public CMSFlexGrid {
    Q_OBJECT
public:
    CXmMergeGrid(CXmMerger* merger, CQodbs* db, QWidget* parent = nullptr);

    std::pair<int, int> GetFixedCounts() override { return {1, 1}; }
    int GetColumnCount() override { return 4; }
    CQoGridCol GetDefaultColumnDesc(int row, int col) override;
    void FillRows() override;
    QString GetCellValue(int row, int col) override;
    // The "…" of a cell: the account chooser (column 1) or the folder chooser (column 3).
    void ToggleCheck() override;

    // The trail rows of the current target shown by FillRows.
    QList<CXmMerge> m_items;
    // The grid's rows as trail rows, in order.
    QList<CXmMerge> RowsAsItems(const QString& target) const;
    // The book module a row names (-1 when none; fallback otherwise when given).
    int ModuleIdOfRow(int row, int fallback = -1) const;

private:
    CXmMerger* m_merger;
    CQodbs* m_db;
};

// "并账" (746): replaces the records of a cashier account with those of source accounts of
// this or other data files, optionally for a period; the settings stay as the target's trail.
class CXmMergeDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 746;
    explicit CXmMergeDlg(CQodbs* db, QWidget* parent = nullptr);
    ~CXmMergeDlg() override;

    void UpdateCmdButtons() override;
    int CheckAndAccept() override;
    void OnOK() override;

    // Command 3: the target chosen from the cashier chart.
    void OnChooseTarget();
    // Command 4: the target's trail deleted after the question.
    void OnDeleteTarget();
    // A target typed or chosen in the combo.
    void OnTargetCloseUp();
    void ReloadMergeItems();
    // Loads the account into the name edit; false when it fails the check.
    bool LoadTarget(const QString& code);

    QString TargetCode() const { return m_targetCode; }
    CXmMergeGrid* Grid() const { return m_grid; }
    QComboBox* TargetCombo() const { return m_targetCombo; }
    CXmMerger& Merger() { return m_merger; }

    // The chooser of the target (tests replace it): the chosen code, empty when cancelled.
    using TargetPicker = std::function<QString(CXmMergeDlg& dlg)>;
    static TargetPicker SetTargetPicker(TargetPicker picker);

protected:
    void OnInitDialog() override;
    void done(int result) override;

private:
    void writeSettings();

    CXmMerger m_merger;
    CXmMergeGrid* m_grid = nullptr;
    QComboBox* m_targetCombo = nullptr;
    QLineEdit* m_targetName = nullptr;
    QCheckBox* m_needTime = nullptr;
    QString m_targetCode;
    bool m_settingsWritten = false;
};

// Installs the table and the cashier tree item "并账".
void InstallAccountMerge();
