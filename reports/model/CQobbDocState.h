#pragma once

#include "controls/app/LogFont.h"
#include "reports/model/CQobb.h"

#include <QList>
#include <QString>
#include <Qt>

#include <array>
#include <memory>
#include <vector>

// One undo or redo step: caret, cell, edit mode, kind and text. Kind 1 is an open typing step
// that further characters typed into the same cell extend; kind 10 stands for a whole-table
// snapshot kept beside the steps; the other kinds carry a difference text (cell texts 2, 102,
// 103; sizes 3; alignment 4; lines and backgrounds 5; number formats 6) or, for 0 and 1, the
// whole combined text of one cell.
struct QOBBUNDOBUFER {
    int caret = 0;
    int col = 0;
    int row = 0;
    int editMode = 0;
    int kind = 0;
    QString text;
    friend bool operator==(const QOBBUNDOBUFER&, const QOBBUNDOBUFER&) = default;
};

// Rows and columns inserted (counts ≥ 0) before the start, or deleted (counts negated) from
// the start on.
struct QoBbStructChange {
    int startCol = 0;
    int startRow = 0;
    int colCount = 0;
    int rowCount = 0;
    friend bool operator==(const QoBbStructChange&, const QoBbStructChange&) = default;
};

// What an undo or redo did, for the view to repaint.
struct QoBbUndoOutcome {
    bool applied = false;
    // Sizes or the table's shape changed: the scroll range must be computed again.
    bool layoutChanged = false;
};

// Lines and background of the selected block. Items 0 top, 1 bottom, 2 left, 3 right edge,
// 4 the inner lines. Read from the table, a flag tells that the item is the same over the
// whole block; handed back to be applied, it tells that the item is to be set.
struct QoBbLineState {
    std::array<int, 5> styles{};
    std::array<bool, 5> stylesSet{};
    std::array<quint32, 5> colours{};
    std::array<bool, 5> coloursSet{};
    quint32 background = 0xFFFFFF;
    bool backgroundSet = false;
    friend bool operator==(const QoBbLineState&, const QoBbLineState&) = default;
};

// The editing state of one open report without any window: the working table, the edit mode,
// the change counters, the undo and redo steps with their snapshots, the structure changes,
// and the operations of cell editing, selection, clipboard texts and undo on them. The report
// document owns one; the view works through it.
class CQobbDocState {
public:
    static constexpr int kUndoLimit = 20;
    // The report module's number among the module rights.
    static constexpr int kReportModule = 3;
    // The right to change a report's format: master texts, formulas, passwords.
    static constexpr int kFormatRight = 3;
    // The change counter of the other settings: page set-up, zoom, audit formulas, formula
    // variables and passwords.
    static constexpr int kOtherSettingsCounter = 8;

    CQobbDocState() = default;
    virtual ~CQobbDocState() = default;
    CQobbDocState(const CQobbDocState&) = delete;
    CQobbDocState& operator=(const CQobbDocState&) = delete;

    CQobb& Table() { return m_work; }
    const CQobb& Table() const { return m_work; }
    bool HasCells() const { return m_work.nRowNum > 0 && m_work.nColNum > 0; }

    // ---- Rights ----
    // Nonzero when the operator holds the report module's right; a test or the document may
    // answer differently.
    virtual int CheckRight(int right) const;
    // The right the edit mode needs: format (3) for master texts and formulas, sub-table data (4)
    // for sub-table values; 0 for a mode that allows no editing.
    int EditRightOfMode() const;
    // Not read-only, cells present, and the operator holds the edit mode's right.
    bool CanEditCells() const;

    // ---- Cell texts for the edit mode ----
    // Part 0 as stored; a later part with the master text's leading codes in front.
    QString GetCellPartText(int col, int row, int part) const;
    // The part of the edit mode as the cell shows it (an empty part falls back to the master
    // text); with formatNumber a plain number is shown in the cell's number format, its leading
    // codes kept.
    QString GetCellEditText(int col, int row, bool formatNumber) const;
    // What the current cell shows: the raw part of the edit mode, so that the caret counts its
    // characters; in the sub-table mode a cell with a text of the form holds no value, so there
    // is nothing to edit and it shows that text rather than going blank when it is selected.
    QString GetCurrentCellText(int col, int row) const;
    // Stores the text as the part of the edit mode, the other parts kept.
    void SetCellEditText(int col, int row, const QString& text);
    QString CellText(int col, int row) const;
    void SetCellText(int col, int row, const QString& text);

    // ---- Selection ----
    // Whether the cell, row header (col -1), column header (row -1) or corner (-1, -1) lies in
    // the inclusive block.
    bool HitTestBlock(int col, int row, const QoBbRect& block) const;
    bool IsInSelection(int col, int row) const;
    // The block of the anchor and opposite corner, in order.
    QoBbRect CurrentBlock() const;
    // The Ctrl-click rule at a click: Ctrl alone keeps the current block as a further block and
    // starts a new one at the cell; a plain click drops the further blocks and answers whether
    // there were any.
    bool ClickSelection(int col, int row, Qt::KeyboardModifiers modifiers);
    // The selection as a plain click on the current cell leaves it: further blocks dropped and,
    // without Shift, the block shrunk to the current cell and the text selection collapsed.
    // Answers whether a selection went away.
    bool ResetSelectionAsClick(bool shift);

    // ---- Change counters and undo steps ----
    void ResetChangeCounters();
    void CountChange(bool raise, int editMode, int kind);
    // Changed while a counter is not zero or a structure change waits for the save.
    bool HasChanges() const;
    void RecordUndoStep(bool useCurrentPosition, bool toUndo, bool clearRedo, int caret, int col, int row, int kind,
                        const QString& text);
    bool PopUndoStep(QOBBUNDOBUFER& out, bool fromUndo);
    // Closes an open typing step.
    void SealLastUndoStep();
    // Keeps a copy of the working table for a step of kind 10 that is recorded next.
    void PushUndoSnapshot();

    // ---- Difference texts of sizes, alignment and lines (old values, one line each) ----
    bool MakeSizeDiff(const QList<quint32>& oldWidths, const QList<quint32>& oldHeights, QOBBUNDOBUFER& step) const;
    bool MakeAlignDiff(const QList<QoBbPair>& oldAligns, const QList<QoBbPair>& oldStarts,
                       const QList<QoBbPair>& oldEnds, QOBBUNDOBUFER& step) const;
    bool MakeLineDiff(const QList<QoBbPair>& oldStyles, const QList<QoBbColorPair>& oldColours,
                      const QList<quint32>& oldBackgrounds, QOBBUNDOBUFER& step) const;
    void ApplySizeDiff(const QOBBUNDOBUFER& step);
    void ApplyAlignDiff(const QOBBUNDOBUFER& step);
    void ApplyLineDiff(const QOBBUNDOBUFER& step);

    void NoteCaretFormat();

    // ---- Editing ----
    // The typed text at the caret of the current cell, recorded as (or into) an open typing step.
    void TypeText(const QString& typed);
    // One character after (forward) or before the caret; a step when the cell changed.
    bool DeleteCharAtCaret(bool forward);
    // The selected text (state 1) or the selected block's cells (state 2) for the clipboard:
    // visible texts with TAB and "\r\n" into clip, the raw cell texts of a block into
    // reportCopy. False when nothing is selected.
    bool CopySelection(QString& clip, QString& reportCopy) const;
    // A formula from the formula editor or the function wizard becomes the current cell's fetch
    // formula, recorded as (or into) an open typing step.
    void ApplyFormulaText(const QString& formula);
    // Deletes the selected text or empties the block's cells, as one undo step.
    void DeleteSelection();
    // 0 nothing pasted, 1 one value at the caret, 2 a block from the current cell, 3 the block
    // selection was only reduced. A block that came from a report (clip equals the visible form
    // of reportCopy) brings its format codes; any other text empties reportCopy.
    int PasteText(const QString& clip, QString& reportCopy, bool dragging, bool shift);
    // Takes a step off the undo (or redo) list, restores it and records its inverse on the
    // other list.
    QoBbUndoOutcome UndoRedo(bool undo, bool dragging = false, bool shift = false);

    // ---- Lines, alignment, fonts, number formats of the selection (CellFormat.cpp) ----
    // The further blocks followed by the current block in order (mode 2), else the current cell
    // appended to the further blocks.
    QList<QoBbRect> SelectionBlocks() const;
    // False for an empty table or several selected blocks.
    bool GetLineState(QoBbLineState& state) const;
    void ApplyLineState(const QoBbLineState& state);
    // The codes of the current cell or of the block's anchor; a direction is uniform when every
    // selected cell shares it (a spanning code of the current cell alone counts as varying).
    void GetAlignmentState(QoBbPair& codes, bool& uniformH, bool& uniformV, bool& severalBlocks);
    // True when some cell changed; a spanning code over several blocks is refused.
    bool ApplyAlignment(int h, int v, bool applyH, bool applyV);
    // The spanning block of the cell loses its spanning in the directions cleared.
    void ClearSpanning(int col, int row, bool clearH, bool clearV);
    void SetAlignmentInBlock(int h, int v, const QoBbRect& block, bool applyH, bool applyV);
    // The font and colour at the start of the selection and the code set of what varies in it.
    void GetSelectionFormat(QoLogFont& font, int& colour, QString& varying) const;
    // True when blocks changed (their master texts, whatever the edit mode), false for the
    // current cell's text selection; one undo step either way.
    bool ApplyFormatToSelection(const QoLogFont& font, int colour, const QString& codeSet);
    void GetCommonNumberFormat(QoBbPair& format, int& allSame) const;
    // The undo text "col row first second\n" of every changed cell; "" without apply.
    QString SetNumberFormat(int first, int second, bool apply);
    // Applies a number-format text and answers its inverse.
    virtual QString ApplyNumberFormatChanges(const QString& text);
    // The selected numbers as an expression such as "1234.5+20-3".
    QString BuildSelectionSum() const;
    // Keeps the current block's corners inside the table.
    void ClampBlock();

    // ---- Rows and columns (RowCol.cpp) ----
    static constexpr int kMaxRows = 900;
    static constexpr int kMaxCols = 60;
    void InsertRows(int start, int count);
    void InsertColumns(int start, int count);
    void DeleteRowsAndColumns(int startCol, int startRow, int colCount, int rowCount);
    void ClampPositionAfterDelete(int& col, int& row, int startCol, int startRow, int colCount, int rowCount) const;
    // The block to size, the width of its first column and height of its first row, and
    // whether all its widths (and all its heights) are equal.
    void GetSizeSelection(QoBbRect& block, int& width, int& height, bool& widthsUniform, bool& heightsUniform) const;
    void SetBlockSizes(const QoBbRect& block, int width, int height, bool applyWidths, bool applyHeights);
    // A header border dragged to pixels (col -1: a row border, row -1: a column border) sizes
    // every row or column of a selected block of whole rows or columns; false when it does not.
    bool ApplyDraggedSize(int pixels, int col, int row);
    // Pixels per 0.1 mm of the screen, set by the view's layout.
    double pixelsPerUnitX = 1.0;
    double pixelsPerUnitY = 1.0;

    // ---- Document state ----
    int editMode = 0;
    bool readOnly = false;
    bool hasSubTable = false;
    int nNo = -1;
    QString sSubNo;
    QString HDO;
    QString DEP;
    std::array<int, 10> counters{};
    // Bold, italic, underline, horizontal and vertical alignment of the format toolbar.
    std::array<int, 5> formatStates{};
    // The font and text colour in effect at the caret of the current cell, for the format
    // toolbar; NoteCaretFormat brings them up to date.
    QoLogFont caretFont;
    int caretColour = 0;
    QList<QOBBUNDOBUFER> undoSteps;
    QList<QOBBUNDOBUFER> redoSteps;
    std::vector<std::unique_ptr<CQobb>> undoSnapshots;
    std::vector<std::unique_ptr<CQobb>> redoSnapshots;
    QList<QoBbStructChange> structChanges;

private:
    // Records a typing step for the current cell unless the last step is one still open for it.
    void openTypingStep();
    bool restoreCellText(const QOBBUNDOBUFER& step, bool undo);
    bool restoreCellDiff(const QOBBUNDOBUFER& step, bool undo);
    bool restoreArrays(const QOBBUNDOBUFER& step, bool undo);
    bool restoreNumberFormats(const QOBBUNDOBUFER& step, bool undo);
    bool restoreSnapshot(const QOBBUNDOBUFER& step, bool undo);
    void recordFormatUndo(const CQobb& before);

    CQobb m_work;
};
