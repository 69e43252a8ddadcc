#pragma once

#include "views/ForthView.h"

class CCwDoc;

// The view of every accounting grid: which cells may be edited, and what a changed cell does
// to its row. A unit or account code is checked and named, an account spreads its attributes
// over the row (name, quantity and currency columns, direction, side), and amount, quantity,
// unit price, foreign amount and rate stay consistent. When an account brings in or takes away
// the quantity or currency columns the grid is rebuilt on the new columns.
class CCwView : public CForthView {
    Q_OBJECT
public:
    explicit CCwView(CCwDoc* doc, QWidget* parent = nullptr);

    CCwDoc* CwDoc() const;

    int IsCellEditable(int row, int column, const QString& area) override;
    void CommitCellText(int row, int column, const QString& area, const QString& text) override;

    // A changed cell (its text already stored) by the kind of its column.
    virtual void OnCellTextChanged(const QString& text, int row, int column, const QString& area);
    virtual void ApplyUnitToRow(int half, const QString& text, int row, int column);
    virtual void ApplyAccountToRow(int half, const QString& text, int row, int column);
    virtual void RecalculateRow(int half, const QString& text, int row, int column);
    // A body cell was entered: the document follows the row's unit around OnEnterCell.
    void OnCellEntered() override;
    // Nothing in the base; the voucher view fills exchange rates here.
    virtual void OnEnterCell(int row, int column, const QString& area) {}
    // Moves to the previous (0) or next (1) document; nothing in the base.
    virtual void GoToAdjacentVoucher(int next) {}
    // The amount of the current cell's half moves from credit to debit (toCredit 0) or back.
    virtual void ChangeAmountDirection(int toCredit);

    // The rows as ledger lines, the columns again for the flags, the rows rebuilt.
    void RebuildGrid();
    // An empty exchange-rate cell takes the currency's rate in force on the date (yyyymmdd):
    // the buying rate, else the selling rate, of the latest rate record whose day is not after
    // the date; the row is recalculated. 1 when a rate was written.
    int FillRateFromTable(int row, int column, const QString& currency, const QString& date);

    // Whether the selection spans every shown column (whole rows selected).
    bool WholeRowsSelected();
};
