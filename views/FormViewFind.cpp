/*
 * Searches and replaces text in the cells of the kText area. OnFind records the selected rectangle
 * in m_findRect, runs the dialog and starts FindFrom, which moves the cursor to a matching cell;
 * OnFindNext continues within the same stored rectangle. OnReplace works differently: it walks the
 * current selection in one pass and leaves the cursor where it was. The texts and the whole-cell
 * flag are members set through SetFindText and SetReplaceTexts, and both operations share the
 * flag.
 */
#include "views/FormView.h"

#include "documents/VrlDoc.h"
#include "views/FindReplaceDlg.h"
#include "views/FormAreas.h"
#include "views/ViewDialogs.h"

#include <QDialog>

// Gives text only when anchor and cursor lie in the same cell with different caret positions; a
// selection across cells yields an empty string. The carets may stand in either order: anchor 5
// and cursor 2 give from 2, to 5, hence three characters starting at index 2.
QString CQoFormView::SelectedCellText()
{
    if (m_anchorRow != m_cursorRow || m_anchorColumn != m_cursorColumn
        || NormalizeAreaName(m_anchorArea) != NormalizeAreaName(m_cursorArea) || m_anchorCaret == m_caretPos)
        return QString();
    QString text, type;
    int length = 0, extra = 0;
    GetCellEditInfo(m_cursorRow, m_cursorColumn, m_cursorArea, text, type, length, extra, 0);
    const int from = qMin(m_anchorCaret, m_caretPos);
    const int to = qMax(m_anchorCaret, m_caretPos);
    return text.mid(from, to - from);
}

void CQoFormView::SetFindText(const QString& text, bool wholeCell)
{
    m_lastFind = text;
    m_wholeCell = wholeCell;
}

// Keeps its own search text, so m_lastFind and Find Next's text stay untouched, but m_wholeCell is
// common to both and the last setter called decides it.
void CQoFormView::SetReplaceTexts(const QString& find, const QString& with, bool wholeCell)
{
    m_replaceFind = find;
    m_replaceWith = with;
    m_wholeCell = wholeCell;
}

void CQoFormView::OnFind()
{
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    const bool block = GetSelectionRect(c1, r1, c2, r2) != 0;
    // Order is left column, top row, right column, bottom row; OnFindNext and FindFrom index the
    // array in that order.
    m_findRect[0] = c1;
    m_findRect[1] = r1;
    m_findRect[2] = c2;
    m_findRect[3] = r2;
    CQoFindReplaceDlg dlg(this, false);
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return;
    // In a block the search begins at its first cell.
    if (block)
        FindFrom(r2, c2);
    else
        FindFrom(m_cursorRow, m_cursorColumn);
}

void CQoFormView::OnFindNext()
{
    if (m_lastFind.isEmpty())
        return;
    const bool inside = NormalizeAreaName(m_cursorArea) == kText && m_cursorColumn >= m_findRect[0]
        && m_cursorColumn <= m_findRect[2] && m_cursorRow >= m_findRect[1] && m_cursorRow <= m_findRect[3];
    // A cursor that left the rectangle starts the search again at its first cell.
    if (inside)
        FindFrom(m_cursorRow, m_cursorColumn);
    else
        FindFrom(m_findRect[3], m_findRect[2]);
}

// Steps forward before testing, row by row from left to right, wrapping from the last cell to the
// first. With columns 2 to 4 and rows 1 to 3, a start at row 3, column 4 goes to column 5, wraps
// to column 2, then row 4 wraps to row 1. This is why callers pass the last cell to begin at the
// first.
bool CQoFormView::FindFrom(int startRow, int startColumn)
{
    const int c1 = m_findRect[0], r1 = m_findRect[1], c2 = m_findRect[2], r2 = m_findRect[3];
    if (m_lastFind.isEmpty() || c2 < c1 || r2 < r1)
        return false;
    int row = startRow, column = startColumn;
    // Bounds the loop when the start lies outside the rectangle, since the walk then never meets
    // its start cell again.
    const int cells = (c2 - c1 + 1) * (r2 - r1 + 1);
    for (int visited = 0; visited < cells; ++visited) {
        if (++column > c2) {
            column = c1;
            if (++row > r2)
                row = r1;
        }
        // These two corrections pull a start outside the rectangle into it; later steps are
        // already inside.
        if (column < c1)
            column = c1;
        if (row < r1 || row > r2)
            row = r1;
        if (row == startRow && column == startColumn)
            return false;
        QString text, type;
        int length = 0, extra = 0;
        GetCellEditInfo(row, column, kText, text, type, length, extra, 0);
        const bool match = m_wholeCell ? text == m_lastFind : text.contains(m_lastFind, Qt::CaseSensitive);
        if (!match)
            continue;
        SetCurrentCell(row, column, 0, kText);
        ScrollToCurrentCell();
        viewport()->update();
        return true;
    }
    return false;
}

void CQoFormView::OnReplace()
{
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    GetSelectionRect(c1, r1, c2, r2);
    CQoFindReplaceDlg dlg(this, true);
    // An empty search text must stop here, because contains() is true for it in any cell.
    if (QoRunDialog(&dlg) != QDialog::Accepted || m_replaceFind.isEmpty())
        return;
    bool changed = false;
    for (int row = r1; row <= r2; ++row) {
        for (int column = c1; column <= c2; ++column) {
            QString text, type;
            int length = 0, extra = 0;
            GetCellEditInfo(row, column, kText, text, type, length, extra, 0);
            // Whole-cell mode demands equality, so the replace below then swaps the entire
            // content. Otherwise each occurrence changes: "ab" to "x" turns "abcab" into "xcx".
            if (m_wholeCell ? text != m_replaceFind : !text.contains(m_replaceFind, Qt::CaseSensitive))
                continue;
            QString replaced = text;
            replaced.replace(m_replaceFind, m_replaceWith, Qt::CaseSensitive);
            // Only a write reported as successful counts, so a run without one neither marks the
            // form modified nor drops the selection.
            if (writeCheckedCell(row, column, kText, replaced))
                changed = true;
        }
    }
    if (!changed)
        return;
    // Moving the anchor onto the cursor collapses the selection.
    m_anchorRow = m_cursorRow;
    m_anchorColumn = m_cursorColumn;
    m_anchorArea = m_cursorArea;
    m_anchorCaret = m_caretPos;
    MarkModified();
    viewport()->update();
}
