/*
 * Applies typing, deleting, copying and pasting to the current cell or the selected block. An edit
 * of one cell reads the part of the edit mode, changes it at the caret and stores it back, with
 * the cell's whole former text kept as the undo step. An edit of a block copies the table first
 * and records the difference as one step of kind 2. Steps recorded here go to the undo list and
 * clear the redo list.
 */
#include "reports/model/CQobbDocState.h"

#include "foundation/util/TabText.h"
#include "reports/model/CellTextEdit.h"

#include <QStringList>

namespace {

// The fields of every line of a TAB text, line ends read as TabText reads them; a trailing
// line end closes the last line.
QList<QStringList> splitTabText(const QString& text)
{
    QString t = text;
    // The pairs must be replaced before the single carriage return, or each pair would turn into
    // two line ends. "a\tb\r\nc\r\n" becomes the lines "a", "b" and "c", the empty piece after the
    // last line end being dropped.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    QStringList lines = t.split(u'\n');
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    QList<QStringList> out;
    out.reserve(lines.size());
    for (const QString& l : lines)
        out.append(l.split(u'\t'));
    return out;
}

} // namespace

void CQobbDocState::openTypingStep()
{
    // Must run before the cell is changed, because the step stores the text to go back to. Typing
    // "abc" letter by letter into one cell records a single step holding the text from before the
    // "a"; another cell or edit mode starts a new one.
    const QoBbEditState& e = m_work.edit;
    const bool continues = !undoSteps.isEmpty() && undoSteps.last().kind == 1 && undoSteps.last().col == e.curCol
                           && undoSteps.last().row == e.curRow && undoSteps.last().editMode == editMode;
    if (!continues)
        RecordUndoStep(false, true, true, e.caret, e.curCol, e.curRow, 1, CellText(e.curCol, e.curRow));
}

void CQobbDocState::ApplyFormulaText(const QString& formula)
{
    if (!HasCells())
        return;
    openTypingStep();
    const QoBbEditState& e = m_work.edit;
    QString cell = CellText(e.curCol, e.curRow);
    // The formula always goes into part 1, whatever the edit mode is.
    SetCellPart(cell, formula, 1);
    SetCellText(e.curCol, e.curRow, cell);
}

void CQobbDocState::TypeText(const QString& typed)
{
    QoBbEditState& e = m_work.edit;
    if (typed.isEmpty() || !HasCells())
        return;
    openTypingStep();
    QString text = GetCellPartText(e.curCol, e.curRow, editMode);
    InsertTextAtCursor(text, typed, e.caret);
    SetCellEditText(e.curCol, e.curRow, text);
    e.selStart = e.selEnd = e.caret;
}

bool CQobbDocState::DeleteCharAtCaret(bool forward)
{
    QoBbEditState& e = m_work.edit;
    if (!HasCells())
        return false;
    // Text and caret are saved up front because the step is recorded only after the deletion, once
    // it is known that the cell changed.
    const QString old = CellText(e.curCol, e.curRow);
    const int oldCaret = e.caret;
    QString text = GetCellPartText(e.curCol, e.curRow, editMode);
    DeleteAtCursor(text, e.caret, forward ? 1 : -1);
    SetCellEditText(e.curCol, e.curRow, text);
    e.selStart = e.selEnd = e.caret;
    if (CellText(e.curCol, e.curRow) == old)
        return false;
    RecordUndoStep(false, true, true, oldCaret, e.curCol, e.curRow, 0, old);
    return true;
}

bool CQobbDocState::CopySelection(QString& clip, QString& reportCopy) const
{
    const QoBbEditState& e = m_work.edit;
    clip.clear();
    // Several blocks have no single rectangular text form, so they are refused; clip is already
    // empty by then.
    if (e.selMode < 1 || !e.moreBlocks.isEmpty() || !HasCells())
        return false;
    if (e.selMode == 1) {
        if (e.selStart == e.selEnd)
            return false;
        QString text = GetCellPartText(e.curCol, e.curRow, editMode);
        // The cut is made in a local copy, so the cell itself stays as it is.
        clip = CutVisibleRange(text, e.selStart, e.selEnd);
        return true;
    }
    const QoBbRect b = CurrentBlock();
    reportCopy.clear();
    for (int row = b.top; row <= b.bottom; ++row) {
        for (int col = b.left; col <= b.right; ++col) {
            // Both texts get the same separators, which lets PasteText recognise the block by
            // comparing its visible form with the clipboard. A block of two by two cells gives
            // "a\tb\r\nc\td\r\n".
            const QString raw = GetCellPartText(col, row, editMode);
            reportCopy += raw;
            clip += GetVisibleText(raw);
            const QString end = col == b.right ? QStringLiteral("\r\n") : QStringLiteral("\t");
            reportCopy += end;
            clip += end;
        }
    }
    return true;
}

void CQobbDocState::DeleteSelection()
{
    QoBbEditState& e = m_work.edit;
    if (!HasCells())
        return;
    if (e.selMode == 1) {
        // Nothing selected: no step, so the report does not count as changed.
        if (e.selStart == e.selEnd)
            return;
        RecordUndoStep(false, true, true, e.caret, e.curCol, e.curRow, 0, CellText(e.curCol, e.curRow));
        QString text = GetCellPartText(e.curCol, e.curRow, editMode);
        CutVisibleRange(text, e.selStart, e.selEnd);
        SetCellEditText(e.curCol, e.curRow, text);
        // The selection may have been made backwards: from 7 to 3 the caret ends at 3, where the
        // cut text began.
        e.caret = e.selStart = e.selEnd = qMin(e.selStart, e.selEnd);
        return;
    }
    // Every mode but 1 arrives here, so without a selection it is the block of anchor and corner
    // that is emptied. The copy serves the difference below.
    const CQobb before(m_work);
    const QoBbRect b = CurrentBlock();
    for (int row = b.top; row <= b.bottom; ++row) {
        for (int col = b.left; col <= b.right; ++col)
            SetCellEditText(col, row, QString());
    }
    e.curCol = e.anchorCol = e.cornerCol = b.left;
    e.curRow = e.anchorRow = e.cornerRow = b.top;
    e.selStart = e.selEnd = e.caret = e.selMode = 0;
    QoBbRect changed;
    const QString diff = m_work.MakeTextBlockDiff(before, changed);
    if (!diff.isEmpty())
        RecordUndoStep(false, true, true, 0, changed.left, changed.top, 2, diff);
}

int CQobbDocState::PasteText(const QString& clip, QString& reportCopy, bool dragging, bool shift)
{
    QoBbEditState& e = m_work.edit;
    if (clip.isEmpty() || !HasCells())
        return 0;
    if (e.selMode == 2) {
        // A paste on a selected block changes no cell; a further paste is needed to insert the
        // text.
        ResetSelectionAsClick(shift);
        return 3;
    }
    if (e.selMode == 1)
        DeleteSelection();
    int rows = 0, cols = 0;
    MeasureTabText(clip, rows, cols);
    if (rows == 1 && cols == 1) {
        RecordUndoStep(false, true, true, e.caret, e.curCol, e.curRow, 0, CellText(e.curCol, e.curRow));
        QString text = GetCellPartText(e.curCol, e.curRow, editMode);
        InsertTextAtCursor(text, GetTabTextCell(clip, 0, 0), e.caret);
        SetCellEditText(e.curCol, e.curRow, text);
        e.selMode = 0;
        if (!dragging)
            ResetSelectionAsClick(shift);
        return 1;
    }
    const CQobb before(m_work);
    QString source = clip;
    // Equal visible texts mean that the clipboard still holds the block copied from a report, so
    // the raw texts with their codes are pasted. Otherwise the kept copy is out of date and is
    // emptied.
    if (GetVisibleText(reportCopy) == clip) {
        if (reportCopy.isEmpty())
            return 0;
        source = reportCopy;
    } else {
        reportCopy.clear();
    }
    const QList<QStringList> lines = splitTabText(source);
    // Rows and columns beyond the table are dropped: three lines pasted at row 8 of a 10-row table
    // fill rows 8 and 9. A line with fewer fields than the widest empties the remaining cells,
    // since value() answers an empty text.
    for (int r = e.curRow; r < e.curRow + rows && r < m_work.nRowNum; ++r) {
        const QStringList fields = lines.value(r - e.curRow);
        for (int c = e.curCol; c < e.curCol + cols && c < m_work.nColNum; ++c)
            SetCellEditText(c, r, fields.value(c - e.curCol));
    }
    e.anchorCol = e.cornerCol = e.curCol;
    e.anchorRow = e.cornerRow = e.curRow;
    e.selStart = e.selEnd = e.caret = e.selMode = 0;
    QoBbRect changed;
    const QString diff = m_work.MakeTextBlockDiff(before, changed);
    // Pasting what the cells already held leaves no step, yet the answer is still 2.
    if (!diff.isEmpty())
        RecordUndoStep(false, true, true, 0, changed.left, changed.top, 2, diff);
    return 2;
}
