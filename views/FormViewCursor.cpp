/*
 * Moves the form's cursor and turns keys, input method text and the wheel into edits, selections
 * and scrolling. HandleKey picks a movement or deletion method, these end in SetCurrentCell, and
 * ScrollToCurrentCell then brings the cell into view. SetCurrentCell is the one place where a
 * changed cell is committed on leaving and where the anchor either follows the cursor or stays to
 * extend the selection. Each edit reads the cell, builds a record of the state before, sets the
 * text, places the caret and only then calls PushUndo. UndoRedo carries such records between the
 * two stacks.
 */
#include "views/FormView.h"

#include "controls/app/KelApp.h"
#include "controls/dialogs/ClipboardText.h"
#include "documents/QoDoc.h"
#include "foundation/util/CheckInputFormat.h"
#include "views/FormAreas.h"
#include "views/ViewListBox.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QScopeGuard>
#include <QStatusBar>
#include <QWheelEvent>
#include <QScrollBar>

namespace {

// How long the status bar tells why typing did nothing, in milliseconds.
constexpr int kReadOnlyReasonShown = 15000;

} // namespace

// ----------------------------------------------------------------------------- the cursor

void CQoFormView::SkipHiddenColumns(int direction, int& column, const QString& area)
{
    // Moves column to a visible one, first in the asked direction (1 is right, anything else left)
    // and then, if that ran into the edge, the other way. With widths 10, 0, 0 and column 1 going
    // right, the first pass stops on column 2, still hidden, and the second walks back to 0. When
    // the first pass finds a visible column, the second does nothing.
    const QString a = NormalizeAreaName(area);
    if (a != kText && a != QStringLiteral("FORMHEAD") && a != QStringLiteral("FORMFOOT"))
        return;
    if (m_layout.columnCount <= 0)
        return;
    const auto width = [this](int c) { return m_layout.workWidths.value(c, 0); };
    for (int pass = 0; pass < 2; ++pass) {
        const bool right = (pass == 0) == (direction == 1);
        if (right)
            while (column < m_layout.columnCount - 1 && width(column) <= 0)
                ++column;
        else
            while (column > 0 && width(column) <= 0)
                --column;
    }
    // Also brings in a column that was outside the grid from the start; such a column reads as
    // width 0 in the passes above.
    column = qBound(0, column, m_layout.columnCount - 1);
}

namespace {

// A cell reached by Tab has its whole text selected, so that what is typed replaces the amount
// already there instead of running on behind it; the caret stays at the start.
void selectTabbedCellText(CQoFormView& view, int& anchorCaret)
{
    QString text, type;
    int length = 0, extra = 0;
    view.GetCellEditInfo(view.CursorRow(), view.CursorColumn(), kText, text, type, length, extra, 0);
    // SetCurrentCell has just put the caret at the start, so moving the anchor alone to the end
    // selects the whole text.
    anchorCaret = int(text.size());
}

} // namespace

// Commits the cursor cell if its text differs from m_editText, the text last loaded or committed.
// Storing the committed text afterwards keeps a second call from committing it again.
void CQoFormView::CommitPendingEdit()
{
    if (!m_editMode)
        return;
    const QString area = NormalizeAreaName(m_cursorArea);
    QString present, type;
    int length = 0, extra = 0;
    GetCellEditInfo(m_cursorRow, m_cursorColumn, area, present, type, length, extra, 0);
    if (present == m_editText)
        return;
    CommitCellText(m_cursorRow, m_cursorColumn, area, present);
    m_editText = present;
}

// Places the cursor in a cell of the body, head or foot and ignores other areas. The row is not
// checked here, so callers must pass one that exists; the column is adjusted if hidden, and the
// caret is held within the cell's text. Calling it for the cell the cursor is already in moves
// only the caret and commits nothing.
void CQoFormView::SetCurrentCell(int row, int column, int caret, const QString& area, int select, int mouseX,
                                 int mouseY)
{
    Q_UNUSED(select);
    Q_UNUSED(mouseX);
    Q_UNUSED(mouseY);
    const QString a = NormalizeAreaName(area);
    if (a != kText && a != kHead && a != kFoot)
        return;
    // Has to run before moved is worked out: a step into a hidden column that ends back on the
    // cursor's own column is then no move.
    SkipHiddenColumns(0, column, a);
    const QString oldArea = NormalizeAreaName(m_cursorArea);
    const bool moved = row != m_cursorRow || column != m_cursorColumn || a != oldArea;
    // A changed cell is handed to the document before the cursor leaves it.
    if (moved)
        CommitPendingEdit();
    // The commit and the leaving notice come before the cursor members change, because
    // CommitPendingEdit finds the cell through them.
    if (moved)
        OnCellLeft();
    QString text, type;
    int length = 0, extra = 0;
    GetCellEditInfo(row, column, a, text, type, length, extra, moved ? 1 : 0);
    if (moved) {
        m_editText = text;
        m_editType = type;
        m_editLength = length;
    }
    m_cursorRow = row;
    m_cursorColumn = column;
    m_cursorArea = a;
    m_caretPos = qBound(0, caret, int(text.size()));
    // While a key, the mouse or SelectRowsOrColumns extends the selection, the anchor stays where
    // it is and the range up to the new cursor is selected. Otherwise anchor and cursor coincide
    // and the selection is gone.
    const bool extend = m_extend || m_shiftHeld || m_mouseHeld;
    if (!extend) {
        m_anchorRow = row;
        m_anchorColumn = column;
        m_anchorArea = a;
        m_anchorCaret = m_caretPos;
    }
    if (moved) {
        // The entry steps come last, since they rely on the new position and, for the input
        // method, on the new m_editType.
        OnCellEntered();
        ApplyImeForCell();
    }
    viewport()->update();
}

void CQoFormView::ApplyImeForCell()
{
    CKelApp* app = GetKelApp();
    if (!app || !app->ImeAutoChange())
        return;
    // Numbers, codes and plain texts are typed with the input method off.
    const QString type = m_editType.toUpper();
    const bool off = type.startsWith(QStringLiteral("NUMBER")) || type.startsWith(QStringLiteral("STRING"))
                     || type.startsWith(QStringLiteral("CLASSNOSTRING"))
                     || type.startsWith(QStringLiteral("TIMESTRING"));
    // The hint is also set back for the remaining types, so that a setting from an earlier cell
    // does not stay.
    setInputMethodHints(off ? Qt::ImhLatinOnly : Qt::ImhNone);
}

// Works out a caret step inside the cell without moving the view's caret; the caller passes the
// new position to SetCurrentCell. A return of 0 means the step would leave the text, which
// MoveLeft and MoveRight take as the sign to go to the neighbouring cell.
int CQoFormView::MoveCaret(int key, int& caret)
{
    const int length = int(m_editText.size());
    switch (key) {
    case Qt::Key_End:
        caret = length;
        return 1;
    case Qt::Key_Home:
        caret = 0;
        return 1;
    case Qt::Key_Left:
        if (caret - 1 < 0) {
            caret = 0;
            return 0;
        }
        --caret;
        return 1;
    case Qt::Key_Right:
        if (caret >= length) {
            caret = 0;
            return 0;
        }
        caret = qMin(caret + 1, length);
        return 1;
    default:
        return 0;
    }
}

// Adds one row at the end of the body, but only if the given row already holds something, so
// repeated steps down do not pile up blank rows. A negative row stands for the cursor's row.
void CQoFormView::AppendRowIfFilled(bool rescroll, int row)
{
    if (!CanAddRows() || !m_editMode)
        return;
    if (row < 0)
        row = m_cursorRow;
    for (int c = 0; c < m_layout.columnCount; ++c) {
        QString text, type;
        int length = 0, extra = 0;
        GetCellEditInfo(row, c, kText, text, type, length, extra, 0);
        bool filled = false;
        if (type.contains(QStringLiteral("NUMBER"))) {
            const double v = text.trimmed().toDouble();
            // A number counts as content only when it differs from zero, so a row showing nothing
            // but "0.00" is still treated as blank.
            filled = v > 1e-7 || v < -1e-7;
        } else if (type.contains(QStringLiteral("CLASSNOSTRING")) || type.contains(QStringLiteral("STRING"))) {
            filled = !text.isEmpty();
        }
        if (filled) {
            // The view's own row count is raised together with InsertRows; MoveDown and
            // TabToNextRow test that count right after this call to see whether a row was added.
            InsertRows(1);
            ++m_layout.bodyRows;
            if (rescroll)
                UpdateScrollSizes(false);
            return;
        }
    }
}

void CQoFormView::MoveUp()
{
    QString area = NormalizeAreaName(m_cursorArea);
    int row = m_cursorRow - 1;
    int column = m_cursorColumn;
    const int perPage = qMax(1, RowCount(false));
    // Each turn either settles on a cell and leaves the loop, or steps one row or one area further
    // up. Foot leads to body and body to head, and head or foot rows without cells are passed
    // over. At the very top the method returns with the cursor unmoved.
    for (;;) {
        if (area == kFoot) {
            if (row < 0) {
                area = kText;
                // From the foot the cursor enters the lowest body row in view. With first row 10
                // and 8 rows per page that is row 17; if the body has only 12 rows it is row 11.
                row = qMin(verticalScrollBar()->value() + perPage, m_layout.bodyRows) - 1;
                column = qMin(column, m_layout.columnCount - 1);
                break;
            }
            const int cells = CellCount(row, kFoot);
            if (cells > 0) {
                column = qMin(column, cells - 1);
                break;
            }
            --row;
        } else if (area == kText) {
            if (row >= 0) {
                // The cursor has gone one row above the window, so scrolling by a single row is
                // enough.
                if (row < verticalScrollBar()->value())
                    verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
                break;
            }
            if (m_layout.headerRows <= 0)
                return;
            area = kHead;
            row = m_layout.headerRows - 1;
        } else if (area == kHead) {
            if (row < 0)
                return;
            const int cells = CellCount(row, kHead);
            if (cells > 0) {
                column = qMin(column, cells - 1);
                break;
            }
            --row;
        } else {
            return;
        }
    }
    if (row == m_cursorRow && column == m_cursorColumn && area == m_cursorArea)
        return;
    SetCurrentCell(row, column, m_caretPos, area, 1, 0, 0);
}

void CQoFormView::MoveDown()
{
    QString area = NormalizeAreaName(m_cursorArea);
    int row = m_cursorRow + 1;
    int column = m_cursorColumn;
    const int perPage = qMax(1, RowCount(false));
    // The counterpart of the loop in MoveUp: head leads to body and body to foot, with rows
    // without cells passed over.
    for (;;) {
        if (area == kHead) {
            if (row >= m_layout.headerRows) {
                area = kText;
                // From the head the cursor enters the first row in view, which is row 5 if the
                // body is scrolled by 5.
                row = verticalScrollBar()->value();
                column = qMin(column, m_layout.columnCount - 1);
                break;
            }
            const int cells = CellCount(row, kHead);
            if (cells > 0) {
                column = qMin(column, cells - 1);
                break;
            }
            ++row;
        } else if (area == kText) {
            // Stepping past the last row first tries to add one. If that succeeds, bodyRows has
            // grown and the next test accepts the row; if not, the cursor goes on to the foot, or
            // stays if there is none.
            if (row == m_layout.bodyRows)
                AppendRowIfFilled(true);
            if (row < m_layout.bodyRows) {
                if (row >= verticalScrollBar()->value() + perPage)
                    verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
                break;
            }
            if (m_layout.footerRows <= 0)
                return;
            area = kFoot;
            row = 0;
            // The foot row has cells or is skipped in the foot branch.
            const int cells = CellCount(row, kFoot);
            if (cells > 0) {
                column = qMin(column, cells - 1);
                break;
            }
            ++row;
        } else if (area == kFoot) {
            if (row >= m_layout.footerRows)
                return;
            const int cells = CellCount(row, kFoot);
            if (cells > 0) {
                column = qMin(column, cells - 1);
                break;
            }
            ++row;
        } else {
            return;
        }
    }
    if (row == m_cursorRow && column == m_cursorColumn && area == m_cursorArea)
        return;
    SetCurrentCell(row, column, m_caretPos, area, 1, 0, 0);
}

// Serves the right arrow, Tab and Return. In edit mode the arrow first moves through the text and
// changes cell only at its end, while Tab and Return leave the cell at once.
void CQoFormView::MoveRight(int key)
{
    const bool enter = key == Qt::Key_Return;
    const QString area = NormalizeAreaName(m_cursorArea);
    if (m_editMode && key == Qt::Key_Right) {
        int caret = m_caretPos;
        if (MoveCaret(Qt::Key_Right, caret)) {
            SetCurrentCell(m_cursorRow, m_cursorColumn, caret, area, 1, 0, 0);
            return;
        }
    }
    int next = m_cursorColumn + 1;
    if (area == kText) {
        // Leaving the last frozen column reopens the columns that follow it, up to the first one
        // that is already open or has no width to return to. The edges are cleared and the scroll
        // sizes redone because the widths have changed.
        if (m_layout.frozen > 0 && m_cursorColumn == m_layout.frozen - 1) {
            // The collapsed columns right of the frozen block come back.
            for (int c = m_layout.frozen;
                 c < m_layout.columnCount && m_layout.workWidths[c] <= 0 && m_layout.widths.value(c) > 0; ++c)
                m_layout.workWidths[c] = m_layout.widths[c];
            horizontalScrollBar()->setValue(0);
            m_layout.edges.clear();
            UpdateScrollSizes(true);
        }
        if (next > m_layout.columnCount - 1)
            next = m_layout.columnCount - 1;
        SkipHiddenColumns(1, next, area);
    } else if (area == kHead || area == kFoot) {
        next = qMin(next, CellCount(m_cursorRow, area) - 1);
    } else {
        return;
    }
    // Return first offers the step to WrapToNextRow; only if that declines does the cursor move on
    // within the row.
    if (enter && WrapToNextRow(next))
        return;
    // No visible column is left to the right. With column 3 of 0 to 3 hidden and the cursor on 2,
    // SkipHiddenColumns brings next back from 3 to 2, so the test must also catch an equal column.
    if (key == Qt::Key_Tab && area == kText && next <= m_cursorColumn) {
        TabToNextRow();
        return;
    }
    if (next == m_cursorColumn)
        return;
    SetCurrentCell(m_cursorRow, next, 0, area, 1, 0, 0);
    if (key == Qt::Key_Tab)
        selectTabbedCellText(*this, m_anchorCaret);
}

void CQoFormView::TabToNextRow()
{
    const int row = m_cursorRow + 1;
    // From the last row a new one is added if this row has content. If it has none, the row test
    // below still fails and the focus leaves the grid.
    if (row >= m_layout.bodyRows)
        AppendRowIfFilled(true, m_cursorRow);
    if (row >= m_layout.bodyRows) {
        // Nothing follows in the grid: the next control of the window takes the focus.
        QAbstractScrollArea::focusNextPrevChild(true);
        return;
    }
    // Starts from the first visible column and, in edit mode, goes on to the first one that is
    // visible and editable. In a row without such a cell the first visible column remains the
    // target.
    int column = 0;
    SkipHiddenColumns(1, column, kText);
    if (m_editMode) {
        for (int c = column; c < m_layout.columnCount; ++c) {
            if (m_layout.workWidths.value(c, 0) > 0 && IsCellEditable(row, c, kText)) {
                column = c;
                break;
            }
        }
    }
    // A target outside the frozen block is brought into reach by scrolling back to the left edge.
    if (m_layout.frozen > 0 && column >= m_layout.frozen)
        horizontalScrollBar()->setValue(0);
    SetCurrentCell(row, column, 0, kText, 1, 0, 0);
    selectTabbedCellText(*this, m_anchorCaret);
}

void CQoFormView::MoveLeft()
{
    const QString area = NormalizeAreaName(m_cursorArea);
    if (m_editMode) {
        int caret = m_caretPos;
        // As long as the caret is not at the start of the text, the step stays inside the cell.
        if (MoveCaret(Qt::Key_Left, caret)) {
            SetCurrentCell(m_cursorRow, m_cursorColumn, caret, area, 1, 0, 0);
            return;
        }
    }
    int previous = m_cursorColumn - 1;
    if (area == kText) {
        // Going left next to the frozen block, a collapsed column is reopened and entered instead
        // of skipped. Only one column opens for each step, whereas MoveRight reopens the whole
        // run.
        if (m_layout.frozen > 0 && previous >= m_layout.frozen && m_layout.workWidths.value(previous) <= 0
            && m_layout.widths.value(previous) > 0) {
            m_layout.workWidths[previous] = m_layout.widths[previous];
            m_layout.edges.clear();
            UpdateScrollSizes(true);
        } else {
            previous = qMax(previous, 0);
            SkipHiddenColumns(0, previous, area);
        }
    } else if (area == kHead || area == kFoot) {
        previous = qMax(previous, 0);
    } else {
        return;
    }
    // At the left edge the column has been held at 0, so it equals the cursor's column and nothing
    // moves.
    if (previous == m_cursorColumn || previous < 0)
        return;
    SetCurrentCell(m_cursorRow, previous, 0, area, 1, 0, 0);
}

// With Ctrl the target is the first or last cell of the body, whichever area the cursor was in.
// Without it, edit mode moves the caret to the start or end of the text, and otherwise the cursor
// goes to the first or last cell of its row.
void CQoFormView::MoveHomeEnd(bool end, bool ctrl)
{
    const QString area = NormalizeAreaName(m_cursorArea);
    if (!end) {
        if (ctrl) {
            HideValueList();
            horizontalScrollBar()->setValue(0);
            verticalScrollBar()->setValue(0);
            SetCurrentCell(0, 0, 0, kText, 1, 0, 0);
        } else if (m_editMode) {
            SetCurrentCell(m_cursorRow, m_cursorColumn, 0, area, 1, 0, 0);
        } else {
            SetCurrentCell(m_cursorRow, 0, 0, area, 1, 0, 0);
        }
        return;
    }
    if (m_editMode && !ctrl) {
        SetCurrentCell(m_cursorRow, m_cursorColumn, int(m_editText.size()), area, 1, 0, 0);
        return;
    }
    if (ctrl) {
        HideValueList();
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        SetCurrentCell(m_layout.bodyRows - 1, m_layout.columnCount - 1, 0, kText, 1, 0, 0);
        return;
    }
    // A head or foot row without cells gives -1 here, and the cursor then stays.
    const int last = area == kText ? m_layout.columnCount - 1 : CellCount(m_cursorRow, area) - 1;
    if (last >= 0)
        SetCurrentCell(m_cursorRow, last, 0, area, 1, 0, 0);
}

void CQoFormView::ScrollToCurrentCell()
{
    const QString area = NormalizeAreaName(m_cursorArea);
    const int perPage = qMax(1, RowCount(false));
    QScrollBar* vbar = verticalScrollBar();
    if (area == kText && (m_cursorRow < vbar->value() || m_cursorRow >= vbar->value() + perPage)) {
        // The cursor row becomes the third row from the bottom of the window.
        const int first = m_cursorRow - perPage + (perPage < 4 ? 1 : 3);
        vbar->setValue(qBound(0, first, qMax(0, m_layout.bodyRows - perPage)));
    }
    if (area == kText || area == kHead || area == kFoot) {
        QScrollBar* hbar = horizontalScrollBar();
        const QoViewDC dc;
        const int windowWidth = viewport()->width();
        // The outer body columns go to the ends of the scroll range without measuring; only the
        // columns between them, and head and foot cells, need their rectangle.
        if (area == kText && m_cursorColumn == m_layout.columnCount - 1) {
            hbar->setValue(hbar->maximum());
        } else if (area == kText && m_cursorColumn == 0) {
            hbar->setValue(0);
        } else if (m_cursorColumn >= 0 && m_cursorColumn < qMax(1, CellCount(m_cursorRow, area))) {
            const QRect cell = CellRect(m_cursorRow, m_cursorColumn, area, dc);
            const int left = cell.left();
            if (left < hbar->value()) {
                HideValueList();
                // Stops short of the cell by the left margin and one character width, so the cell
                // does not sit right against the window's edge.
                const int target = left - GetMargins(false).left() - CharWidth(kText);
                hbar->setValue(qMax(0, target));
            } else if (cell.right() > hbar->value() + windowWidth) {
                // The cell is brought in so that its right edge meets the window's right edge,
                // its left edge staying in the window when the cell is wider than the window.
                const int target = qMin(left, cell.right() - windowWidth + 1);
                // In a window 200 wide, a cell from 300 to 449 gives min(300, 250) = 250. A cell
                // from 300 to 599 is wider than the window and gives min(300, 400) = 300, so its
                // beginning is what shows.
                hbar->setValue(target);
            }
        }
    }
    // Runs whether or not anything was scrolled. After a move through HandleKey, SetCurrentCell
    // has already called it once, so OnCellEntered must bear repeated calls for the same cell.
    OnCellEntered();
}

// Returns 1 with the corners of a body block of more than one cell. Otherwise it returns 0 and
// still fills in the corners, namely those of the whole body; in an empty body the last row is
// then -1.
int CQoFormView::GetSelectionRect(int& firstColumn, int& firstRow, int& lastColumn, int& lastRow)
{
    if (NormalizeAreaName(m_anchorArea) == NormalizeAreaName(m_cursorArea)
        && NormalizeAreaName(m_cursorArea) == kText
        && (m_anchorRow != m_cursorRow || m_anchorColumn != m_cursorColumn)) {
        firstColumn = qMin(m_anchorColumn, m_cursorColumn);
        lastColumn = qMax(m_anchorColumn, m_cursorColumn);
        firstRow = qMin(m_anchorRow, m_cursorRow);
        lastRow = qMax(m_anchorRow, m_cursorRow);
        return 1;
    }
    firstColumn = 0;
    firstRow = 0;
    lastColumn = m_layout.columnCount - 1;
    lastRow = m_layout.bodyRows - 1;
    return 0;
}

// ----------------------------------------------------------------------------- the key map

bool CQoFormView::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    // Shift with a moving key extends the selection from the anchor.
    m_shiftHeld = shift;
    // The guard lowers the flag on every way out, including the early returns below. If it stayed
    // up, later calls of SetCurrentCell would go on extending the selection.
    const auto release = qScopeGuard([this] { m_shiftHeld = false; });
    // The keypad's Enter is mapped first, so that the Enter-moves-down setting applies to both
    // keys.
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    if (EnterMovesDown() && key == Qt::Key_Return)
        key = Qt::Key_Down;
    // With no full row in view the key is reported as handled and has no effect.
    if (RowCount(false) < 1)
        return true;
    const QString area = NormalizeAreaName(m_cursorArea);
    const int perPage = RowCount(false);
    bool handled = true;
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // Delete without modifiers acts on the whole selection, blocks included. Backspace removes
        // a selection only inside one cell; with a block it takes a single character from the
        // cursor cell.
        if (key == Qt::Key_Delete && m_editMode && !shift && !ctrl && !alt
            && (m_anchorCaret != m_caretPos || m_anchorRow != m_cursorRow || m_anchorColumn != m_cursorColumn
                || NormalizeAreaName(m_anchorArea) != area))
            OnEditClear();
        else if (key == Qt::Key_Backspace && m_editMode && m_anchorCaret != m_caretPos && m_anchorRow == m_cursorRow
                 && m_anchorColumn == m_cursorColumn && NormalizeAreaName(m_anchorArea) == area)
            // Backspace takes the selected characters away, as typing would.
            DeleteSelectedText();
        else
            DeleteCharAtCaret(key);
        break;
    case Qt::Key_Tab:
        if (shift)
            MoveLeft();
        else
            MoveRight(Qt::Key_Tab);
        break;
    case Qt::Key_Backtab:
        MoveLeft();
        break;
    case Qt::Key_Return:
        // Return with Ctrl or Alt is handed back as not handled, leaving it to the caller.
        if (ctrl || alt)
            return false;
        MoveRight(Qt::Key_Return);
        break;
    case Qt::Key_PageUp:
        if (area != kText)
            return true;
        // The window and the cursor both move by a page, so the cursor keeps its place in the
        // window. The scroll bar limits its own value, while the row has to be limited here.
        verticalScrollBar()->setValue(verticalScrollBar()->value() - perPage);
        SetCurrentCell(qMax(0, m_cursorRow - perPage), m_cursorColumn, m_caretPos, kText, 1, 0, 0);
        break;
    case Qt::Key_PageDown:
        if (area != kText)
            return true;
        verticalScrollBar()->setValue(verticalScrollBar()->value() + perPage);
        SetCurrentCell(qMin(m_layout.bodyRows - 1, m_cursorRow + perPage), m_cursorColumn, m_caretPos, kText, 1, 0, 0);
        break;
    case Qt::Key_Home:
        MoveHomeEnd(false, ctrl);
        break;
    case Qt::Key_End:
        MoveHomeEnd(true, ctrl);
        break;
    case Qt::Key_Left:
        MoveLeft();
        break;
    case Qt::Key_Right:
        MoveRight(Qt::Key_Right);
        break;
    case Qt::Key_Up:
        MoveUp();
        break;
    case Qt::Key_Down:
        MoveDown();
        break;
    default:
        handled = false;
    }
    // All handled keys that reach this point end with the cursor cell in view; the early returns
    // above skip it.
    if (handled)
        ScrollToCurrentCell();
    return handled;
}

// ----------------------------------------------------------------------------- typing and undo

namespace {

// The cells a record may name: a body cell, or a head or foot cell that still exists.
bool recordCellExists(const CQoFormView& view, const CQoFormData& r)
{
    // Records outlive the cells they name, since rows can be deleted in between. The row is tested
    // before the column because the number of cells is asked for that very row.
    const QString a = NormalizeAreaName(r.area);
    if (r.row < 0 || r.column < 0)
        return false;
    if (a == QStringLiteral("TEXT"))
        return r.row < view.BodyRows() && r.column < view.ColumnCount();
    if (a == QStringLiteral("HEAD"))
        return r.row < view.HeaderRows() && r.column < view.CellCount(r.row, a);
    if (a == QStringLiteral("FOOT"))
        return r.row < view.FooterRows() && r.column < view.CellCount(r.row, a);
    return false;
}

} // namespace

void CQoFormView::SelectInCell(int from, int to)
{
    // The start becomes the anchor and the end the caret. Neither is checked against the text's
    // length here; the methods that use the selection bound both when they read them.
    m_anchorRow = m_cursorRow;
    m_anchorColumn = m_cursorColumn;
    m_anchorArea = m_cursorArea;
    m_anchorCaret = from;
    m_caretPos = to;
}

// Inserts text at the caret of the cursor cell, replacing characters selected there. Typed
// characters, committed input method text and single pasted values all come through here, so the
// format check and the undo record apply to each of them.
void CQoFormView::TypeText(const QString& given)
{
    // Blank input in read-only mode stays silent; only real text is answered with the reason.
    if (!m_editMode && !given.trimmed().isEmpty()) {
        ShowReadOnlyReason();
        return;
    }
    if (!m_editMode || RowCount(false) < 1 || !IsCellEditable(m_cursorRow, m_cursorColumn, m_cursorArea))
        return;
    // A single character goes through CharToText, while longer text is taken as given.
    QString typed = given.size() == 1 ? CharToText(given.at(0).unicode()) : given;
    if (typed.isEmpty())
        return;
    const bool sameCell = m_anchorRow == m_cursorRow && m_anchorColumn == m_cursorColumn
                          && NormalizeAreaName(m_anchorArea) == NormalizeAreaName(m_cursorArea);
    if (!sameCell) {
        // With a block selected nothing is typed.
        ScrollToCurrentCell();
        return;
    }
    // The selection is removed before the text is read, because the insertion has to work on what
    // remains. The removal pushes its own undo record, so replacing text takes two undo steps.
    if (m_anchorCaret != m_caretPos)
        DeleteSelectedText();
    QString text, type;
    int length = 0, extra = 0;
    GetCellEditInfo(m_cursorRow, m_cursorColumn, m_cursorArea, text, type, length, extra, 0);
    const int caret = qBound(0, m_caretPos, int(text.size()));
    const CQoFormData before{caret, m_cursorRow, m_cursorColumn, m_cursorArea, text};
    // In number cells the ideographic full stop is turned into a decimal point, which has to
    // happen before the format check sees the text.
    if (type.contains(QStringLiteral("NUMBER")))
        typed.replace(QStringLiteral("。"), QStringLiteral("."));
    if (!CheckInputFormat(caret, length, typed, text, type, extra))
        return;
    // With "125", the caret at 1 and "0" typed, the text becomes "1025" and the caret 2.
    const QString changed = text.left(caret) + typed + text.mid(caret);
    const int newCaret = caret + int(typed.size());
    SetCellText(m_cursorRow, m_cursorColumn, m_cursorArea, changed);
    SetCurrentCell(m_cursorRow, m_cursorColumn, newCaret, m_cursorArea, 1, 0, 0);
    // SetCurrentCell leaves the anchor alone while a selection is being extended. Drawing it to
    // the caret here makes sure the next character does not replace the one just typed.
    m_anchorCaret = m_caretPos;
    ScrollToCurrentCell();
    m_modified = true;
    PushUndo(before);
    RefreshValueList();
}

void CQoFormView::ShowReadOnlyReason()
{
    // Without a document or a reason there is neither sound nor message. In a window that is no
    // QMainWindow only the beep remains.
    const QString reason = m_doc ? m_doc->ReadOnlyReason() : QString();
    if (reason.isEmpty())
        return;
    QApplication::beep();
    // The status bar of the program's window, where the operator looks for why nothing happens.
    if (auto* main = qobject_cast<QMainWindow*>(window()))
        main->statusBar()->showMessage(reason, kReadOnlyReasonShown);
}

void CQoFormView::DeleteCharAtCaret(int key)
{
    if (!m_editMode || !IsCellEditable(m_cursorRow, m_cursorColumn, m_cursorArea))
        return;
    QString text, type;
    int length = 0, extra = 0;
    GetCellEditInfo(m_cursorRow, m_cursorColumn, m_cursorArea, text, type, length, extra, 0);
    const int caret = qBound(0, m_caretPos, int(text.size()));
    const CQoFormData before{caret, m_cursorRow, m_cursorColumn, m_cursorArea, text};
    // With "abc" and the caret at 2, Backspace removes position 1 and leaves "ac" with the caret
    // at 1; Delete removes position 2 and leaves "ab" with the caret at 2. Backspace at the start
    // and Delete at the end fall outside the text and change nothing.
    const int position = key == Qt::Key_Backspace ? caret - 1 : caret;
    if (position < 0 || position >= text.size())
        return;
    text.remove(position, 1);
    SetCellText(m_cursorRow, m_cursorColumn, m_cursorArea, text);
    SetCurrentCell(m_cursorRow, m_cursorColumn, position, m_cursorArea, 1, 0, 0);
    m_anchorCaret = m_caretPos;
    m_modified = true;
    PushUndo(before);
    RefreshValueList();
}

void CQoFormView::DeleteSelectedText()
{
    if (!IsCellEditable(m_cursorRow, m_cursorColumn, m_cursorArea))
        return;
    // Without a selection this acts as the Delete key, which is how OnEditClear comes to remove
    // one character.
    if (m_anchorCaret == m_caretPos) {
        DeleteCharAtCaret(Qt::Key_Delete);
        return;
    }
    QString text, type;
    int length = 0, extra = 0;
    GetCellEditInfo(m_cursorRow, m_cursorColumn, m_cursorArea, text, type, length, extra, 0);
    // The anchor may lie on either side of the caret. With "12345", anchor 4 and caret 1, three
    // characters go and "15" remains with the caret at 1.
    const int from = qBound(0, qMin(m_anchorCaret, m_caretPos), int(text.size()));
    const int to = qBound(0, qMax(m_anchorCaret, m_caretPos), int(text.size()));
    const CQoFormData before{qBound(0, m_caretPos, int(text.size())), m_cursorRow, m_cursorColumn, m_cursorArea,
                             text};
    text.remove(from, to - from);
    SetCellText(m_cursorRow, m_cursorColumn, m_cursorArea, text);
    SetCurrentCell(m_cursorRow, m_cursorColumn, from, m_cursorArea, 1, 0, 0);
    m_anchorCaret = m_caretPos;
    m_modified = true;
    PushUndo(before);
    RefreshValueList();
}

void CQoFormView::RefreshValueList()
{
    // The list offers what matches the text as it now stands.
    if (m_listBox && !m_listBox->isEnabled())
        m_listBox->clear();
    ChooseCellValue(2, m_cursorRow, m_cursorColumn, m_cursorArea);
}

// Must be called after the change, since it compares the cursor cell as it now is with the given
// earlier state. A record that equals the present state or the newest one on the stack is not
// added.
void CQoFormView::PushUndo(const CQoFormData& before)
{
    QString text, type;
    int length = 0, extra = 0;
    GetCellEditInfo(m_cursorRow, m_cursorColumn, m_cursorArea, text, type, length, extra, 0);
    const CQoFormData now{m_caretPos, m_cursorRow, m_cursorColumn, m_cursorArea, text};
    if (now == before || (!m_undo.isEmpty() && m_undo.last() == before))
        return;
    m_undo.append(before);
    // Redo records belong to the states that were undone; once a new edit is made they no longer
    // follow from the text.
    m_redo.clear();
}

void CQoFormView::UndoRedo(bool undo)
{
    QList<CQoFormData>& from = undo ? m_undo : m_redo;
    QList<CQoFormData>& to = undo ? m_redo : m_undo;
    if (from.isEmpty())
        return;
    // The record is taken off the stack before it is checked, so one whose cell no longer exists
    // is dropped and cannot block the older ones.
    const CQoFormData record = from.takeLast();
    if (!recordCellExists(*this, record))
        return;
    QString text, type;
    int length = 0, extra = 0;
    GetCellEditInfo(record.row, record.column, record.area, text, type, length, extra, 0);
    const bool cursorCell = record.row == m_cursorRow && record.column == m_cursorColumn
                            && NormalizeAreaName(record.area) == NormalizeAreaName(m_cursorArea);
    // The caret belongs to the cursor's cell and has no meaning for another one, so the opposite
    // record starts from 0.
    if (!cursorCell)
        m_caretPos = 0;
    const CQoFormData present{m_caretPos, record.row, record.column, record.area, text};
    if (present == record)
        return;
    // The cell's present state goes to the other stack directly, because PushUndo would empty the
    // redo stack. If "12" became "123", undo stores "123" for redo and writes "12" back.
    to.append(present);
    // The text has to be in place before the cursor, since SetCurrentCell limits the caret to the
    // text it finds in the cell.
    SetCellText(record.row, record.column, record.area, record.text);
    SetCurrentCell(record.row, record.column, record.caret, record.area, 1, 0, 0);
    ScrollToCurrentCell();
    m_modified = true;
}

void CQoFormView::inputMethodEvent(QInputMethodEvent* event)
{
    // A commit takes the same path as a typed character, format check included.
    if (!event->commitString().isEmpty())
        TypeText(event->commitString());
    event->accept();
}

// ----------------------------------------------------------------------------- copying

int CQoFormView::CopySelection()
{
    // Copies either the selected characters of one cell or a block, and returns 1 only when the
    // clipboard took the text. It asks for no edit mode, so copying also works in a read-only
    // form.
    const QString area = NormalizeAreaName(m_cursorArea);
    if (NormalizeAreaName(m_anchorArea) != area)
        return 0;
    if (m_anchorRow == m_cursorRow && m_anchorColumn == m_cursorColumn && m_anchorCaret == m_caretPos)
        return 0;
    QString text, type;
    int length = 0, extra = 0;
    QString out;
    if (m_anchorRow == m_cursorRow && m_anchorColumn == m_cursorColumn) {
        GetCellEditInfo(m_cursorRow, m_cursorColumn, area, text, type, length, extra, 0);
        const int from = qBound(0, qMin(m_anchorCaret, m_caretPos), int(text.size()));
        const int to = qBound(0, qMax(m_anchorCaret, m_caretPos), int(text.size()));
        out = text.mid(from, to - from);
    } else {
        const int r1 = qMin(m_anchorRow, m_cursorRow), r2 = qMax(m_anchorRow, m_cursorRow);
        const int c1 = qMin(m_anchorColumn, m_cursorColumn), c2 = qMax(m_anchorColumn, m_cursorColumn);
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c) {
                GetCellEditInfo(r, c, area, text, type, length, extra, 0);
                out += text;
                // Cells are parted by tabs and each row, the last one included, ends with a line
                // break: two rows of two cells give a, tab, b, break, c, tab, d, break.
                out += c < c2 ? QStringLiteral("\t") : QStringLiteral("\r\n");
            }
    }
    return CopyTextToClipboard(QString::fromLatin1(kQoTextFormat), out) ? 1 : 0;
}

void CQoFormView::OnEditSelectAll()
{
    // This zone selects the whole body, and the row and column passed with it are not used.
    SelectRowsOrColumns(0, 0, QStringLiteral("FORMHEADL"));
}

void CQoFormView::SelectRowsOrColumns(int row, int column, const QString& zone)
{
    const int lastRow = m_layout.bodyRows - 1;
    const int lastColumn = m_layout.columnCount - 1;
    // Point a is the far end of the range and b the near one. For TEXTL with row 3 and 6 columns,
    // a is row 3, column 5 and b is row 3, column 0.
    int aRow = 0, aColumn = 0, bRow = 0, bColumn = 0;
    if (zone == QStringLiteral("TEXTL")) {
        aRow = bRow = row;
        aColumn = lastColumn;
    } else if (zone == QStringLiteral("FORMHEAD")) {
        aRow = lastRow;
        aColumn = bColumn = column;
    } else if (zone == QStringLiteral("FORMHEADL")) {
        aRow = lastRow;
        aColumn = lastColumn;
    } else {
        return;
    }
    OnCellLeft();
    // The first call sets the anchor at the far end. With Shift or the mouse button held it is
    // left out, so the existing anchor stays and the selection grows from there.
    if (!m_shiftHeld && !m_mouseHeld)
        SetCurrentCell(aRow, aColumn, 0, kText, 1, 0, 0);
    // m_extend keeps the anchor in place while the cursor goes to the near end; it must be lowered
    // afterwards, or every later cursor move would extend the selection.
    m_extend = true;
    SetCurrentCell(bRow, bColumn, 0, kText, 1, 0, 0);
    ScrollToCurrentCell();
    m_extend = false;
}

// ----------------------------------------------------------------------------- the wheel

void CQoFormView::wheelEvent(QWheelEvent* event)
{
    const QPoint angle = event->angleDelta();
    if (angle.y() == 0 && angle.x() != 0) {
        // A sideways wheel is no vertical step.
        event->ignore();
        return;
    }
    event->accept();
    if (IsValueListVisible()) {
        // The open list scrolls itself.
        QWheelEvent again(event->position(), event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                          event->buttons(), event->modifiers(), event->phase(), event->inverted());
        QApplication::sendEvent(m_listBox->viewport(), &again);
        return;
    }
    const int perPage = RowCount(false);
    if (perPage < 1)
        return;
    HideValueList();
    QScrollBar* bar = verticalScrollBar();
    // Each wheel event moves the view by one row, however large its angle, and the cursor stays in
    // its cell.
    int first = bar->value() + (angle.y() <= 0 ? 1 : -1);
    first = qMax(first, 0);
    // With 30 rows and 10 per page the first row can be 20 at most. When the whole body fits in
    // the window it is 0.
    first = perPage < m_layout.bodyRows ? qMin(first, m_layout.bodyRows - perPage) : 0;
    if (first != bar->value()) {
        bar->setValue(first);
        viewport()->update();
    }
}
