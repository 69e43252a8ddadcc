#pragma once

#include "views/ForthView.h"

class CYsZbDoc;

// The lower pane of the indicator document window: the rows of auxiliary codes and amounts.
// Every code cell is checked against its code table as it is typed, marked when it fails and
// named beside its code; the account cells take a group letter and a code of that group. After
// every layout it lays the header form above it out again.
class CYsZbView : public CForthView {
    Q_OBJECT
public:
    // The select command of a code cell: the picker of its code table.
    enum { CmdPickCode = 43043 };

    explicit CYsZbView(CYsZbDoc* doc, QWidget* parent = nullptr);

    CYsZbDoc* ZbDoc() const;

    // The window's first layout: the frame puts the header form above the grid first.
    Q_INVOKABLE void OnInitialUpdate();
    // The read-only state of the document decides whether the grid edits; the form follows.
    void LoadLayout() override;
    // A body cell's new text is stored, then checked by its column.
    void CommitCellText(int row, int column, const QString& area, const QString& text) override;
    // The changed cell by its column identifier: accounts, auxiliary codes, amounts.
    virtual void OnCellEdited(const QString& text, int row, int column, const QString& area);
    // A group letter and a code of that group; the group must be of the kind the item needs.
    void OnAccountCellEdited(bool source, const QString& text, int row, int column);
    // A code of group g: its check flag and its name.
    void OnAuxiliaryCellEdited(int group, bool source, const QString& code, int row, int column);
    // Mode 0 the picker of the cell's code table, mode 1 the codes matching the cell's text;
    // an account cell without a group letter lists the groups it may take.
    int GetValueList(int mode, int& result, QSize& size, int row, int column, const QString& area) override;
    // A choice or typed text for a code cell: its first word; digits alone keep the cell's
    // group letter.
    int NormalizeInput(QString& text) override;
    // Enter lists what matches unless the code is a valid leaf.
    int LookupCellValue() override;

    bool IsCmdAvailable(int commandId) override;
    bool RunCommand(int commandId) override;

    // The identifier of the shown column, -1 when there is none.
    int ColumnId(int column) const;

protected:
    // The warning sound of a code that fails its check.
    virtual void Beep();
    // Rows are typed cell after cell: Tab on the last column goes on to the next row, and
    // Ctrl+A in the cell being typed selects its text, so that what is typed next replaces it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The kind of group an account cell needs: 4 for a revenue item, 5 otherwise.
    int requiredGroupKind() const;
    // The group of a letter "A" to "O" whose kind is the required one; -1 otherwise.
    int accountGroupOf(const QString& text) const;
    bool mayChange(int row, int column);
};
