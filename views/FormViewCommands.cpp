/*
 * Carries out the form's editing commands: clear, cut, paste, fill a column, add rows, reopen
 * hidden columns and pass cells to the calculators. The block commands work on the rectangle
 * between an anchor cell and the cursor cell, in whichever order the two lie. Pasted text enters
 * through writeCheckedCell or, for one value at the caret, through TypeText, so both paths check
 * editability and format. Where rows come or go, InsertRows, m_layout.bodyRows and MoveRows must
 * agree before the cursor is placed and LoadEditCell runs. The calculators record the cell before
 * their dialog opens, because undo needs the text from before the result.
 */
#include "views/FormView.h"

#include "controls/app/Calculators.h"
#include "controls/app/KelApp.h"
#include "controls/dialogs/ClipboardText.h"
#include "documents/VrlDoc.h"
#include "foundation/util/CheckInputFormat.h"
#include "foundation/util/TabText.h"
#include "views/FormAreas.h"

#include <QScrollBar>

#include <cmath>

namespace {

// Area names are normalized on both sides, so two spellings of one area count as the same cell.
bool sameCell(int r1, int c1, const QString& a1, int r2, int c2, const QString& a2)
{
    return r1 == r2 && c1 == c2 && NormalizeAreaName(a1) == NormalizeAreaName(a2);
}

// A number as the calculator reads it: plain, up to six decimals, no separators.
QString plainNumber(double v)
{
    // The fixed format pads to six decimals, and the padding is then stripped: 1250 becomes
    // "1250.000000", then "1250.", then "1250", while 35.5 ends as "35.5". The test for a point
    // keeps the loop from eating the zeros of a whole number.
    QString s = QString::number(v, 'f', 6);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s;
}

} // namespace

// Returns 1 when the value was written and 0 when the cell is not editable or the format refuses
// it. The block commands ignore the result, so a refused value leaves its own cell as it was and
// the other cells are still filled.
int CQoFormView::writeCheckedCell(int row, int column, const QString& area, const QString& value)
{
    if (!IsCellEditable(row, column, area))
        return 0;
    QString present, type;
    int length = 0, extra = 0;
    GetCellEditInfo(row, column, area, present, type, length, extra, 0);
    // Outside text enters a cell only when the cell's input format accepts it whole.
    if (!CheckInputFormat(0, length, value, QString(), type, extra))
        return 0;
    // The text is set first and then committed to the document at once; it does not wait for the
    // cursor to leave the cell, since the cursor need not be in this cell at all.
    SetCellText(row, column, area, value);
    CommitCellText(row, column, area, value);
    return 1;
}

// ----------------------------------------------------------------------------- clear and cut

void CQoFormView::OnEditClear()
{
    // Has three outcomes. A selection inside one cell goes to DeleteSelectedText, a body block
    // over the full width removes its rows if rows may be added, and any other block only has its
    // editable cells emptied. An anchor in another area than the cursor makes no block, so nothing
    // happens.
    const QString area = NormalizeAreaName(m_cursorArea);
    if (!m_editMode || NormalizeAreaName(m_anchorArea) != area)
        return;
    if (m_anchorRow == m_cursorRow && m_anchorColumn == m_cursorColumn) {
        DeleteSelectedText();
        return;
    }
    const int r1 = qMin(m_anchorRow, m_cursorRow), r2 = qMax(m_anchorRow, m_cursorRow);
    const int c1 = qMin(m_anchorColumn, m_cursorColumn), c2 = qMax(m_anchorColumn, m_cursorColumn);
    if (area == kText && c1 == 0 && c2 >= m_layout.columnCount - 1 && CanAddRows()) {
        int deleted = 0;
        int kept = 0;
        int keptInBlock = 0;
        // The walk goes on past the block to the last row, because rows below it must close the
        // gap. With 10 rows and rows 2 to 4 selected, where row 3 has a cell that is not editable:
        // row 2 is deleted, row 3 moves up by 1, row 4 is deleted, and rows 5 to 9 move up by 2.
        for (int r = r1; r < m_layout.bodyRows; ++r) {
            if (r <= r2) {
                bool all = true;
                for (int c = 0; c < m_layout.columnCount; ++c) {
                    const int columns = m_layout.columnCount;
                    // The flag is raised only around the editability question, so that
                    // IsCellEditable can tell a row deletion from ordinary typing. It must be
                    // lowered again before the cell is written.
                    m_deletingRows = true;
                    const int editable = IsCellEditable(r, c, kText);
                    m_deletingRows = false;
                    if (editable) {
                        SetCellText(r, c, kText, QString());
                        CommitCellText(r, c, kText, QString());
                    } else {
                        all = false;
                    }
                    if (m_layout.columnCount != columns) {
                        // The document changed its columns: walk this row again from the start.
                        c = -1;
                        all = true;
                    }
                }
                if (all) {
                    ++deleted;
                    continue;
                }
                ++keptInBlock;
            }
            ++kept;
            if (deleted > 0)
                MoveRows(r, r, -deleted);
        }
        const int cursorRow = r1 + keptInBlock;
        // What is neither kept nor above the block is surplus at the end: in the example above 10
        // - 6 - 2 = 2 rows. The second bound leaves at least one row, so deleting all 10 rows
        // removes 9 and keeps one.
        const int n = qMin(m_layout.bodyRows - kept - r1, m_layout.bodyRows - 1);
        if (n > 0) {
            InsertRows(-n);
            m_layout.bodyRows -= n;
        }
        // The cursor goes to the first row after the block's survivors, row 2 + 1 = 3 in the
        // example, and is held inside the shortened body.
        m_cursorRow = qBound(0, cursorRow, m_layout.bodyRows - 1);
        m_cursorColumn = 0;
        m_caretPos = 0;
        m_anchorCaret = 0;
        LoadEditCell();
        UpdateScrollSizes(false);
        ScrollToCurrentCell();
    } else {
        for (int r = r1; r <= r2; ++r) {
            // Rows of the head and foot can differ in their number of cells, so the block's right
            // side is cut off for each row separately.
            const int cells = area == kText ? m_layout.columnCount : CellCount(r, area);
            for (int c = c1; c <= c2 && c < cells; ++c) {
                if (!IsCellEditable(r, c, area))
                    continue;
                SetCellText(r, c, area, QString());
                CommitCellText(r, c, area, QString());
            }
        }
        m_cursorRow = r1;
        m_cursorColumn = c1;
        m_caretPos = 0;
        LoadEditCell();
        m_anchorCaret = 0;
    }
    m_modified = true;
    viewport()->update();
}

void CQoFormView::CutSelection()
{
    // Clearing depends on CopySelection returning 1, so text that did not reach the clipboard is
    // not removed.
    if (m_editMode && CopySelection())
        OnEditClear();
}

// ----------------------------------------------------------------------------- pasting

void CQoFormView::PasteText()
{
    if (!m_editMode)
        return;
    QString clip;
    if (!GetClipboardText(clip) || clip.isEmpty())
        return;
    // With a block of several cells selected nothing is pasted; the view only scrolls to the
    // cursor. OnPasteToCells is the command that writes into a block.
    if (!sameCell(m_anchorRow, m_anchorColumn, m_anchorArea, m_cursorRow, m_cursorColumn, m_cursorArea)) {
        ScrollToCurrentCell();
        return;
    }
    // Anchor and cursor are known to be in one cell here, so OnEditClear takes its single-cell
    // path and removes just the selected characters.
    if (m_anchorCaret != m_caretPos)
        OnEditClear();
    int rows = 0, columns = 0;
    MeasureTabText(clip, rows, columns);
    if (rows <= 1 && columns <= 1) {
        TypeText(GetTabTextCell(clip, 0, 0));
        return;
    }
    if (NormalizeAreaName(m_cursorArea) != kText)
        return;
    // A clipping at least as wide as the grid, pasted from the first column, is taken as whole
    // rows and inserted; anything else overwrites cells from the cursor on.
    if (m_cursorColumn == 0 && columns >= m_layout.columnCount) {
        if (!CanAddRows())
            return;
        const int oldLast = m_layout.bodyRows - 1;
        const int at = m_cursorRow;
        // The room is made before anything is written. With 5 rows, the cursor on row 2 and 3 rows
        // pasted, the body grows to 8, rows 2 to 4 move to 5 to 7, the new text fills rows 2 to 4
        // and the cursor ends on row 5.
        InsertRows(rows);
        m_layout.bodyRows += rows;
        MoveRows(at, oldLast, rows);
        for (int i = 0; i < rows; ++i)
            for (int c = 0; c < m_layout.columnCount; ++c)
                writeCheckedCell(at + i, c, kText, GetTabTextCell(clip, i, c));
        m_cursorRow = qMax(0, qMin(at + rows, m_layout.bodyRows - 1));
        m_cursorColumn = 0;
        m_caretPos = 0;
        LoadEditCell();
        m_anchorCaret = 0;
        UpdateScrollSizes(false);
        ScrollToCurrentCell();
    } else {
        // Overwriting adds no rows or columns; what would fall beyond the last row or column is
        // dropped.
        for (int i = 0; i < rows && m_cursorRow + i < m_layout.bodyRows; ++i)
            for (int j = 0; j < columns && m_cursorColumn + j < m_layout.columnCount; ++j)
                writeCheckedCell(m_cursorRow + i, m_cursorColumn + j, kText, GetTabTextCell(clip, i, j));
        m_caretPos = 0;
        m_anchorCaret = 0;
        LoadEditCell();
    }
    m_modified = true;
    viewport()->update();
}

void CQoFormView::OnPasteToCells()
{
    const QString area = NormalizeAreaName(m_cursorArea);
    if (!m_editMode || NormalizeAreaName(m_anchorArea) != area)
        return;
    QString clip;
    if (!GetClipboardText(clip) || clip.isEmpty())
        return;
    int rows = 0, columns = 0;
    MeasureTabText(clip, rows, columns);
    // Only a single value is accepted, which is then repeated in the block's cells, each with its
    // own format check.
    if (rows != 1 || columns != 1)
        return;
    // The value without the line end a spreadsheet puts after a copied cell.
    const QString value = GetTabTextCell(clip, 0, 0);
    const int r1 = qMin(m_anchorRow, m_cursorRow), r2 = qMax(m_anchorRow, m_cursorRow);
    const int c1 = qMin(m_anchorColumn, m_cursorColumn), c2 = qMax(m_anchorColumn, m_cursorColumn);
    for (int r = r1; r <= r2; ++r) {
        const int cells = area == kText ? m_layout.columnCount : CellCount(r, area);
        for (int c = c1; c <= c2 && c < cells; ++c)
            writeCheckedCell(r, c, area, value);
    }
    m_caretPos = 0;
    m_anchorCaret = 0;
    LoadEditCell();
    m_anchorRow = qMin(m_anchorRow, m_layout.bodyRows - 1);
    m_modified = true;
    viewport()->update();
}

void CQoFormView::OnFillColumn()
{
    if (!m_editMode || NormalizeAreaName(m_cursorArea) != kText || m_layout.bodyRows <= 1)
        return;
    QString text, type;
    int length = 0, extra = 0;
    GetCellEditInfo(m_cursorRow, m_cursorColumn, kText, text, type, length, extra, 0);
    // Goes over the whole body, above the cursor as well as below. A row receives the cursor
    // cell's text only if one of its cells already holds text, so blank rows stay blank.
    for (int r = 0; r < m_layout.bodyRows; ++r) {
        bool filled = false;
        for (int c = 0; c < m_layout.columnCount && !filled; ++c) {
            QString cell, cellType;
            int l = 0, e = 0;
            GetCellEditInfo(r, c, kText, cell, cellType, l, e, 0);
            filled = !cell.isEmpty();
        }
        if (filled)
            writeCheckedCell(r, m_cursorColumn, kText, text);
    }
    m_caretPos = 0;
    m_anchorCaret = 0;
    m_modified = true;
    viewport()->update();
}

// ----------------------------------------------------------------------------- rows and columns

void CQoFormView::InsertBlankRow(bool after)
{
    if (!CanAddRows() || !m_editMode || NormalizeAreaName(m_cursorArea) != kText)
        return;
    const int oldLast = m_layout.bodyRows - 1;
    // Inserting before leaves the cursor's row number alone, so it then stands on the new row;
    // inserting after moves it one down.
    const int at = after ? m_cursorRow + 1 : m_cursorRow;
    InsertRows(1);
    ++m_layout.bodyRows;
    // After the last row there is nothing to shift: with 4 rows and the cursor on row 3, the new
    // row is 4 and oldLast is 3, so MoveRows is not called.
    if (at <= oldLast)
        MoveRows(at, oldLast, 1);
    if (after)
        m_cursorRow = at;
    m_caretPos = 0;
    LoadEditCell();
    m_anchorCaret = 0;
    UpdateScrollSizes(false);
    ScrollToCurrentCell();
    viewport()->update();
}

void CQoFormView::OnShowHiddenColumns()
{
    for (int c = 0; c < m_layout.columnCount; ++c) {
        if (m_layout.workWidths.value(c) > 0)
            continue;
        // workWidths holds the width in use and widths the one to return to. A column without a
        // width to return to gets 14 in both, so it can be reopened later too.
        if (m_layout.widths.value(c) < 1)
            m_layout.widths[c] = 14;
        m_layout.workWidths[c] = m_layout.widths[c];
    }
    m_layout.edges.clear();
    UpdateScrollSizes(true);
    viewport()->update();
}

void CQoFormView::RecommitCell(int row, int column, const QString& area)
{
    // The text is read before the commit and set again after it, so the cell ends with the text it
    // had even if the commit changes it.
    QString text, type;
    int length = 0, extra = 0;
    GetCellEditInfo(row, column, area, text, type, length, extra, 0);
    CommitCellText(row, column, area, text);
    SetCellText(row, column, area, text);
}

// ----------------------------------------------------------------------------- calculators

bool CQoFormView::calculatorMayPutBack()
{
    // A result may go back only into an editable cell of a NUMBER type, in edit mode and with at
    // least one row in view. Otherwise the calculator still opens, but its result is not written.
    QString text, type;
    int length = 0, extra = 0;
    GetCellEditInfo(m_cursorRow, m_cursorColumn, m_cursorArea, text, type, length, extra, 0);
    return m_editMode && IsCellEditable(m_cursorRow, m_cursorColumn, m_cursorArea) && RowCount(false) >= 1
           && type.contains(QStringLiteral("NUMBER"));
}

QString CQoFormView::CalculatorExpression()
{
    QString text, type;
    int length = 0, extra = 0;
    if (sameCell(m_anchorRow, m_anchorColumn, m_anchorArea, m_cursorRow, m_cursorColumn, m_cursorArea)) {
        // Without selected characters the calculator starts empty. With some selected it receives
        // the whole text of the cell, not just the selected part.
        if (m_anchorCaret == m_caretPos)
            return QString();
        GetCellEditInfo(m_cursorRow, m_cursorColumn, m_cursorArea, text, type, length, extra, 0);
        return type.contains(QStringLiteral("NUMBER")) ? text : QString();
    }
    const QString area = NormalizeAreaName(m_cursorArea);
    if (NormalizeAreaName(m_anchorArea) != area)
        return QString();
    const int r1 = qMin(m_anchorRow, m_cursorRow), r2 = qMax(m_anchorRow, m_cursorRow);
    const int c1 = qMin(m_anchorColumn, m_cursorColumn), c2 = qMax(m_anchorColumn, m_cursorColumn);
    QString expression;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) {
            GetCellEditInfo(r, c, area, text, type, length, extra, 0);
            // Group separators are removed before conversion, and text that is no number converts
            // to 0 and is skipped like a zero. Cells "1,200", "0" and "35.50" give "1200+35.5"
            // once the last plus sign is cut off.
            const double v = QString(text).remove(u',').trimmed().toDouble();
            if (std::fabs(v) < 1e-7)
                continue;
            expression += plainNumber(v) + u'+';
        }
    if (expression.endsWith(u'+'))
        expression.chop(1);
    return expression;
}

void CQoFormView::putBackResult(bool ok, bool putBack, const QString& result, const CQoFormData& before)
{
    if (!ok || !putBack)
        return;
    m_anchorCaret = 0;
    // The result is set but not committed here: the cursor stays in the cell, and
    // CommitPendingEdit hands the change over later. PushUndo comes last because it compares the
    // cell's present state with the earlier record.
    SetCellText(m_cursorRow, m_cursorColumn, m_cursorArea, result);
    SetCurrentCell(m_cursorRow, m_cursorColumn, 0, m_cursorArea, 1, 0, 0);
    ScrollToCurrentCell();
    m_modified = true;
    PushUndo(before);
}

namespace {

CQoFormData presentState(CQoFormView& view, int row, int column, const QString& area, int caret)
{
    // Builds an undo record from the cell's current text, so it has to be called before that text
    // is changed.
    QString text, type;
    int length = 0, extra = 0;
    view.GetCellEditInfo(row, column, area, text, type, length, extra, 0);
    return CQoFormData{caret, row, column, area, text};
}

} // namespace

void CQoFormView::OnCalculator()
{
    // Both the permission and the undo record are taken before the dialog opens, and putBackResult
    // gets the same permission the dialog was given.
    const bool putBack = calculatorMayPutBack();
    const CQoFormData before = presentState(*this, m_cursorRow, m_cursorColumn, m_cursorArea, m_caretPos);
    QString result;
    const bool ok = ShowCalculator(this, putBack, CalculatorExpression(), &result);
    putBackResult(ok, putBack, result, before);
}

void CQoFormView::OnInterestCalculator()
{
    const bool putBack = calculatorMayPutBack();
    const CQoFormData before = presentState(*this, m_cursorRow, m_cursorColumn, m_cursorArea, m_caretPos);
    QString result;
    const bool ok = ShowInterestCalculator(this, putBack, &result);
    putBackResult(ok, putBack, result, before);
}

void CQoFormView::OnSalaryTaxCalculator()
{
    const bool putBack = calculatorMayPutBack();
    const CQoFormData before = presentState(*this, m_cursorRow, m_cursorColumn, m_cursorArea, m_caretPos);
    QString result;
    CKelApp* app = GetKelApp();
    // Without an application object the dialog counts as cancelled, and putBackResult leaves the
    // cell alone.
    const bool ok = app && app->ShowIncomeTaxDlg(putBack ? 1 : 0, &result) != 0;
    putBackResult(ok, putBack, result, before);
}
