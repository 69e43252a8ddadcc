#pragma once

#include "views/ForthView.h"

#include <QStringList>

class CCwBill;
class CCwDoc;
class CVrlDoc;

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
    // An auxiliary cell of group g outside vouchers: its companion shows the code and name.
    void ApplySubjectToCell(int group, const QString& text, int row, int column);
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

    // ---- Lookups, completion lists and pickers (CwLookups.cpp) ----
    // Typing (mode 2) or Enter (mode 1) in an editable summary, account or unit cell, or in an
    // auxiliary cell outside the voucher, lists what matches the text as "code name" lines (the
    // phrases for a summary). An account text is completed part by part: the main account,
    // then "\", the letter and the code of each group the account carries; the settled part
    // is kept as the completion prefix. F2 (mode 0) makes no list: it opens the pickers.
    int GetValueList(int mode, int& result, QSize& size, int row, int column, const QString& area) override;
    // A picked or typed text about to be stored: a summary phrase counts one more use; an
    // account text becomes the completion prefix and the text's first word, and "\" and the
    // letter of the next carried group without a code is appended, so its list comes next.
    int NormalizeInput(QString& text) override;
    // Enter: 0 when the cell already holds what it should (nothing to look up), else the list.
    int LookupCellValue() override;
    // F2 and the double-click: the units dialog in the unit column, the pickers elsewhere.
    void SelectCellValue() override;
    // 43043: the phrase library in the summary column, the subject picker in an auxiliary
    // column outside the voucher, the account picker elsewhere.
    virtual void PickAccountForCell();
    // After a save refused for an auxiliary code left out of the account cell at row and
    // column: the subject picker of the first carried group without a code; the chosen subject
    // goes into the cell, a cancelled picker leaves the cell as it was. 1 when a subject was
    // chosen, 0 when none was or the cell lacks no subject.
    int PickMissingAuxiliary(int row, int column);
    QString CompletionPrefix() const { return m_completionPrefix; }

    // ---- Commands and the context menu ----
    enum {
        CmdChangeToDebit = 43026,
        CmdChangeToCredit = 43027,
        CmdBudgetIndicator = 43034,
        CmdPickAccount = 43043,
        CmdAccountBook = 43044,
        CmdAuxiliaryFullNames = 43561,
        CmdMainAndAttached = 43564,
        CmdShowMainCode = 43567,
        CmdDoubleEntry = 43572,
    };
    // The view's items in front of "cut", each only when it may run; then every item that
    // cannot run is dropped, so the menu shows usable commands only.
    void BuildContextMenu(QMenu* menu) override;
    // The enabling rule of the view's commands; every other command is enabled.
    virtual int IsCommandEnabled(int commandId);
    int OnCellActivate(int commandId) override { return IsCommandEnabled(commandId); }
    bool IsCmdAvailable(int commandId) override;
    bool RunCommand(int commandId) override;
    // 43561 and 43567: the display switches; the rows are rebuilt for the full names.
    virtual void ToggleAuxiliaryFullNames();
    void OnShowMainAccountCode();
    // 43044: the account book of the current row, once right 30 of the module allows it.
    virtual void ShowAccountBook();
    // The unit, account, "-3" and the first and last month of the row's year the book opens
    // with.
    virtual QStringList AccountBookConditions();
    // 43034: the indicator balance of the current line; a chosen indicator's codes go into the
    // row.
    virtual void OnBudgetIndicator();

protected:
    // Opens the book of the form for the conditions; null when none opened.
    virtual CVrlDoc* OpenAccountBook(int form, const QStringList& conditions);
    // Drops every item whose command cannot run now, then the separators left over.
    void RemoveUnusableItems(QMenu* menu);
    // A picked value into the current cell, as if typed and left.
    void PutPickedText(int row, int column, const QString& text);
    // A double-click copies the nearest summary into an empty summary cell; on any other
    // cell it picks.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Ctrl+Left and Ctrl+Right turn the amount's direction.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The account column's list: the composite text parsed part by part.
    // True when a part of the text matched nothing (the entry cannot stand as typed).
    bool listAccountCandidates(CCwDoc* doc, int half, const QString& unit, const QString& text);

    QString m_completionPrefix;
};
