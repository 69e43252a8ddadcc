/*
 * Works on a report's editing state without any window. A cell's text combines several parts, and
 * the edit mode picks the one that is read or written; the part functions all end in CellText and
 * SetCellText. The selection is a current block, spanned by an anchor and an opposite corner, plus
 * a list of further blocks. RecordUndoStep ties the step lists to the change counters: recording
 * for undo raises them, recording for redo lowers them, and steps of kind 10 leave them alone.
 */
#include "reports/model/CQobbDocState.h"

#include "foundation/database/QoListServices.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TextPieces.h"
#include "reports/model/RichCellText.h"

#include <utility>

int CQobbDocState::CheckRight(int right) const
{
    return GetQoListServices().CheckModuleRight(kReportModule, right, false);
}

int CQobbDocState::EditRightOfMode() const
{
    if (editMode >= 0 && editMode <= 2)
        return 3;
    return editMode == 3 ? 4 : 0;
}

bool CQobbDocState::CanEditCells() const
{
    const int right = EditRightOfMode();
    // The rights lookup comes last, so it is asked only for an editable table and never for right
    // 0.
    return !readOnly && HasCells() && right != 0 && CheckRight(right);
}

// ----------------------------------------------------------------------------- cell texts

QString CQobbDocState::CellText(int col, int row) const
{
    // The list may be shorter than the table: value() answers an empty text past its end, and
    // SetCellText grows the list on the first write there.
    return m_work.cellTexts.value(m_work.CellIndex(col, row));
}

void CQobbDocState::SetCellText(int col, int row, const QString& text)
{
    if (col < 0 || row < 0 || col >= m_work.nColNum || row >= m_work.nRowNum)
        return;
    const int index = m_work.CellIndex(col, row);
    if (index >= m_work.cellTexts.size())
        m_work.cellTexts.resize(m_work.CellCount());
    m_work.cellTexts[index] = text;
}

QString CQobbDocState::GetCellPartText(int col, int row, int part) const
{
    const QString text = CellText(col, row);
    const QString master = GetDelimitedField(text, 0, kBbPartSeparator);
    if (part <= 0)
        return master;
    return GetLeadingCodes(master) + GetDelimitedField(text, part, kBbPartSeparator);
}

QString CQobbDocState::GetCellEditText(int col, int row, bool formatNumber) const
{
    // What a cell shows: an empty value or formula falls back to the master text, so a computed
    // month keeps its title, headings and codes beside its figures.
    const QString text = GetCellPart(CellText(col, row), editMode, true);
    if (!formatNumber)
        return text;
    const QString codes = GetLeadingCodes(text);
    const QString rest = text.mid(codes.size());
    // The pair -1, -1 stands in for a cell without a stored format, and the test below then
    // returns the text as it is. The codes were split off first because the number test must see
    // the bare figure.
    const QoBbPair format = m_work.numFormats.value(m_work.CellIndex(col, row), QoBbPair{-1, -1});
    if (format.first < 0 || !IsNumberText(rest, -1, -1))
        return text;
    return codes + FormatNumberPrefixed(0, format.first, format.second, false, QString(), StrToDouble(rest));
}

QString CQobbDocState::GetCurrentCellText(int col, int row) const
{
    const QString raw = GetCellPartText(col, row, editMode);
    // Only mode 3 with no visible value goes on. A master text of ",," leaves nothing once its
    // commas are removed, so the empty raw part is returned and can be typed into; a master text
    // such as "Total" is shown instead.
    if (editMode != 3 || !GetVisibleText(raw).isEmpty())
        return raw;
    // A master text of commas only is a placeholder that still takes a value.
    const bool formText = !GetVisibleText(GetCellPartText(col, row, 0)).remove(u',').isEmpty();
    return formText ? GetCellEditText(col, row, false) : raw;
}

void CQobbDocState::SetCellEditText(int col, int row, const QString& text)
{
    // The whole combined text is read, one part replaced and the whole written back; storing the
    // text directly would lose the other parts.
    QString cell = CellText(col, row);
    SetCellPart(cell, text, editMode);
    SetCellText(col, row, cell);
}

void CQobbDocState::NoteCaretFormat()
{
    const QoBbEditState& e = m_work.edit;
    // The caret is an index into this same part text, leading codes included, so the text parsed
    // here must be the one that the typing functions edit.
    ParseRichCellText(GetCellPartText(e.curCol, e.curRow, editMode), e.caret, caretFont, caretColour);
}

// ----------------------------------------------------------------------------- selection

bool CQobbDocState::HitTestBlock(int col, int row, const QoBbRect& b) const
{
    const bool colInside = col >= b.left && col <= b.right;
    const bool rowInside = row >= b.top && row <= b.bottom;
    // A header counts as hit only when the block runs over the full width or height. In a table of
    // 5 columns, a block of columns 0 to 4 and rows 2 to 3 contains row header (-1, 2), while one
    // of columns 0 to 3 does not.
    const bool allCols = b.left == 0 && b.right == m_work.nColNum - 1;
    const bool allRows = b.top == 0 && b.bottom == m_work.nRowNum - 1;
    if (col >= 0 && row >= 0)
        return colInside && rowInside;
    if (col < 0 && row >= 0)
        return rowInside && allCols;
    if (row < 0 && col >= 0)
        return colInside && allRows;
    return allCols && allRows;
}

QoBbRect CQobbDocState::CurrentBlock() const
{
    const QoBbEditState& e = m_work.edit;
    // The anchor may lie on either side of the corner: anchor (4, 5) with corner (2, 1) gives left
    // 2, top 1, right 4, bottom 5, all inclusive.
    return {qMin(e.anchorCol, e.cornerCol), qMin(e.anchorRow, e.cornerRow), qMax(e.anchorCol, e.cornerCol),
            qMax(e.anchorRow, e.cornerRow)};
}

bool CQobbDocState::IsInSelection(int col, int row) const
{
    if (m_work.edit.selMode != 2)
        return false;
    for (const QoBbRect& block : m_work.edit.moreBlocks) {
        if (HitTestBlock(col, row, block))
            return true;
    }
    return HitTestBlock(col, row, CurrentBlock());
}

bool CQobbDocState::ClickSelection(int col, int row, Qt::KeyboardModifiers modifiers)
{
    QoBbEditState& e = m_work.edit;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    if (ctrl && !shift) {
        e.selMode = 2;
        // The old block must be saved before the anchor moves, since CurrentBlock is computed from
        // the anchor. The opposite corner is not changed here.
        e.moreBlocks.append(CurrentBlock());
        e.anchorCol = col;
        e.anchorRow = row;
        return false;
    }
    if (shift)
        return false;
    const bool had = !e.moreBlocks.isEmpty();
    e.moreBlocks.clear();
    return had;
}

bool CQobbDocState::ResetSelectionAsClick(bool shift)
{
    QoBbEditState& e = m_work.edit;
    bool reduced = !e.moreBlocks.isEmpty();
    e.moreBlocks.clear();
    if (!shift) {
        // The mode has to be read before it is set to 0 below. With Shift held, only dropped
        // further blocks count as a selection that went away.
        reduced = reduced || e.selMode > 0;
        e.selStart = e.selEnd = e.caret;
        e.anchorCol = e.cornerCol = e.curCol;
        e.anchorRow = e.cornerRow = e.curRow;
        e.selMode = 0;
    }
    return reduced;
}

// ----------------------------------------------------------------------------- counters, steps

void CQobbDocState::ResetChangeCounters()
{
    counters.fill(0);
    formatStates.fill(0);
}

void CQobbDocState::CountChange(bool raise, int mode, int kind)
{
    if (readOnly)
        return;
    const int d = raise ? 1 : -1;
    const auto add = [&](int i) {
        // Indexes outside the ten counters are ignored, so an unusual mode or kind cannot write
        // past the array.
        if (i >= 0 && i < int(counters.size()))
            counters[i] += d;
    };
    if (kind <= 2) {
        add(mode);
        if (mode == 0)
            add(3);
    }
    if (kind == 102) {
        add(1);
        add(hasSubTable ? 3 : 0);
        return;
    }
    if (kind == 103) {
        add(2);
        return;
    }
    // For kinds 3 to 6 this gives counters 4 to 7, for example 7 for number formats.
    add(1 + kind);
}

bool CQobbDocState::HasChanges() const
{
    if (!structChanges.isEmpty())
        return true;
    for (const int c : counters) {
        // A negative count is a change as well: undoing a step after the counters were reset takes
        // them below zero.
        if (c != 0)
            return true;
    }
    return false;
}

void CQobbDocState::RecordUndoStep(bool useCurrentPosition, bool toUndo, bool clearRedo, int caret, int col, int row,
                                   int kind, const QString& text)
{
    // A new edit makes the undone steps unusable, as they no longer follow from the present table.
    // Their snapshots go with them, so that both lists stay matched.
    if (toUndo && clearRedo) {
        redoSteps.clear();
        redoSnapshots.clear();
    }
    QOBBUNDOBUFER step{caret, col, row, editMode, kind, text};
    if (useCurrentPosition) {
        step.caret = m_work.edit.caret;
        step.col = m_work.edit.curCol;
        step.row = m_work.edit.curRow;
    }
    if (toUndo) {
        while (undoSteps.size() >= kUndoLimit) {
            const QOBBUNDOBUFER oldest = undoSteps.takeFirst();
            // Snapshots carry no link to their steps and are matched by order alone. When the
            // oldest step is a kind 10, the first snapshot must leave with it, or later steps
            // would meet the wrong table.
            if (oldest.kind == 10 && !undoSnapshots.empty())
                undoSnapshots.erase(undoSnapshots.begin());
        }
        undoSteps.append(step);
    } else {
        redoSteps.append(step);
    }
    if (kind != 10)
        CountChange(toUndo, editMode, kind);
}

bool CQobbDocState::PopUndoStep(QOBBUNDOBUFER& out, bool fromUndo)
{
    // Only the step is taken; its snapshot and the counters stay as they are, and on an empty list
    // so does the output.
    QList<QOBBUNDOBUFER>& list = fromUndo ? undoSteps : redoSteps;
    if (list.isEmpty())
        return false;
    out = list.takeLast();
    return true;
}

void CQobbDocState::SealLastUndoStep()
{
    // openTypingStep extends only a step of kind 1, so after this change the next typed character
    // starts a new step.
    if (!undoSteps.isEmpty() && undoSteps.last().kind == 1)
        undoSteps.last().kind = 0;
}

void CQobbDocState::PushUndoSnapshot()
{
    undoSnapshots.push_back(std::make_unique<CQobb>(m_work));
}
