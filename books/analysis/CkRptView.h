#pragma once

#include "books/analysis/CkRptDoc.h"
#include "views/ForthView.h"

#include <QStringList>

// The window of every analysis table: the table view with its totals line, moving through the
// tables of a batch, printing every table of a batch, 查账 from a body row to the account book
// and the directions of the balances in the totals line.
class CCkRptView : public CForthView {
    Q_OBJECT
public:
    enum {
        CmdPrevious = 43012,
        CmdNext = 43013,
        CmdBook = 43044,
    };

    explicit CCkRptView(CCkRptDoc* doc, QWidget* parent = nullptr);

    CCkRptDoc* ReportDoc() const;

    void BuildContextMenu(QMenu* menu) override;
    // Whether a report command may run now; every other command is left to the table view.
    int OnCellActivate(int commandId) override;
    // F2 and 查账: the account book of the current body row.
    void SelectCellValue() override;
    void FillFootTotals(int cumulative, int footRow, const QStringList& totals, QoViewDC& dc) override;
    bool IsCmdAvailable(int commandId) override;
    bool RunCommand(int commandId) override;

    // Prints every table of the batch from the current one, the first through the print dialog
    // and the others with its choice, and shows the first again; a cancelled dialog ends it.
    void PrintAllTables(bool overlay);
    // The previous or next table of the batch.
    void MoveToTable(bool next);
    // The conditions of the account book of the current body row: unit, composite account
    // text, column group, first and last month of the report's year.
    void BuildBookConditions(QStringList& conditions) const;
    // The document shows balances with their direction in the totals line.
    bool ShowsTotalDirections() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The view of an analysis document; null for any other document.
QWidget* MakeAnalysisView(CVrlDoc* doc);
