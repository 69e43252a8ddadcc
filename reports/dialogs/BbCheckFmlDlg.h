#pragma once

#include "controls/grid/MSFlexGrid.h"
#include "controls/lists/QoVrlDlg.h"
#include "foundation/records/CQords.h"

#include <QStringList>

// The audit formulas of a report: item name and formula per row; the formula cell's button
// opens the function wizard.
class CBbCheckFmlGrid : public CMSFlexGrid {
    Q_OBJECT
public:
    explicit CBbCheckFmlGrid(QWidget* parent = nullptr);

    QStringList names;
    QStringList formulas;
    QList<CQords> vars;

    void FillRows() override;
    std::pair<int, int> GetFixedCounts() override { return {1, 1}; }
    int GetColumnCount() override { return 3; }
    CQoGridCol GetColumnDesc(int row, int col) override;
    // Reads the rows back into the lists; on a half-filled row shows why, selects its empty
    // cell and answers false.
    bool Collect();
    // The formula cell's button: the wizard on the cell's text, its answer into the cell.
    void OnFormulaButton();
    void ToggleCheck() override;

protected:
    virtual bool AskWizard(QString& formula);
};

// "报表审核公式".
class CBbCheckFmlDlg : public CQoAppDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 938;

    // The grid takes the report's lists and variables before the dialog shows.
    CBbCheckFmlDlg(CBbCheckFmlGrid* grid, QWidget* parent = nullptr);
    int CheckAndAccept() override;
    CBbCheckFmlGrid* Grid() const { return m_grid; }

private:
    CBbCheckFmlGrid* m_grid;
};

class CQobbDocState;
// The audit-formula command: the report's audit formulas in the dialog, stored on OK (the
// report counts as changed). False when cancelled or not allowed.
bool EditAuditFormulas(CQobbDocState& doc, QWidget* parent);
