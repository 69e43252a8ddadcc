/*
 * Carries out the grid's editing commands and decides which of them are available at the moment.
 * Keys reach PreTranslateKey through eventFilter while an in-cell editor has the focus, or through
 * keyPressEvent when the grid has it; the context menu goes through RunCommand, and both routes
 * end in the same handlers, many of which test IsCmdEnabled again. Commands act on the current
 * cell or on the rectangle from GetSelectionRect, in coordinates that count the fixed rows and
 * columns. Block edits skip locked cells, call OnCellChanged after each write, stay clear of a
 * totals row in the last position, then refresh the totals and restart the cell editor.
 */
#include "controls/grid/MSFlexGrid.h"

#include "controls/app/Calculators.h"
#include "controls/app/CommandIds.h"
#include "controls/app/KelApp.h"

#include "controls/grid/GridEditors.h"
#include "controls/grid/GridHost.h"
#include "foundation/util/CharClass.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TabText.h"
#include "foundation/util/TextPieces.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace {
// An id ties together a kMenu entry, a case in IsCmdEnabled and a case in RunCommand. Without the
// first case a command counts as enabled; without the second it does nothing. 0 must stay unused,
// because the context menu reads it as "no command".
enum : int {
    IdInterestCalc = QoCmd::InterestCalculator,
    IdCalculator = QoCmd::Calculator,
    IdDelete = QoCmd::Delete,
    IdTaxCalc = QoCmd::IncomeTaxCalculator,
    // The grid's own row commands.
    IdInsertBefore = 43068,
    IdInsertAfter = 43069,
    IdMoveUp = 43070,
    IdMoveDown = 43071,
    IdPasteToCells = 43072,
    IdFillColumn = 43073,
    IdSaveAs = QoCmd::SaveAs,
    IdPageSetup = QoCmd::PageSetup,
    IdPrintSetup = QoCmd::PrintSetup,
    IdPrint = QoCmd::Print,
    IdCopy = QoCmd::Copy,
    IdCut = QoCmd::Cut,
    IdPaste = QoCmd::Paste,
};

// mimeData() can return null, which counts as no text here.
bool ClipboardHasText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

struct MenuItem {
    int id;
    const char* text;
};
// Array order is menu order. The part after the tab is only displayed as a shortcut;
// PreTranslateKey matches keys on its own, so a changed key has to be changed in both places.
const MenuItem kMenu[] = {
    {IdDelete, "删除(&R)\tDelete"},
    {IdInsertBefore, "在当前行处加一空行\tShift+Enter"},
    {IdInsertAfter, "在当前行后加一空行\tCtrl+Enter"},
    {IdMoveUp, "上移一行\tCtrl+Shift+Up"},
    {IdMoveDown, "下移一行\tCtrl+Shift+Diwn"},
    {IdSaveAs, "另存为 ..."},
    {IdCut, "剪切(&T)\tCtrl+X"},
    {IdCopy, "复制(&C)\tCtrl+C"},
    {IdPaste, "粘贴(&P)\tCtrl+V"},
    {IdPasteToCells, "在多个单元格内粘贴(&B)\tCtrl+B"},
    {IdFillColumn, "将此单元格内容在整栏粘贴\tCtrl+L"},
    {IdPrint, "打印 ...\tCtrl+P"},
    {IdPageSetup, "打印页面设置 ..."},
    {IdPrintSetup, "打印设置 ..."},
    {IdCalculator, "计算器(&B)\tF12"},
    {IdInterestCalc, "计息器\tCtrl+F12"},
    {IdTaxCalc, "薪酬计税器\tShift+F12"},
};
} // namespace

// The selection and the grid's state decide first, then IsCmdAllowed may veto. A subclass can
// therefore withhold a command through that hook, but cannot enable one that the state rules out.
int CMSFlexGrid::IsCmdEnabled(int id)
{
    const int multi = GetSelectionRect();
    int enabled = 1;
    switch (id) {
    case IdDelete:
    case IdCopy:
    case IdCut:
        enabled = multi;
        break;
    case IdInsertBefore:
    case IdInsertAfter:
        enabled = AddsBlankRow() && !multi;
        break;
    case IdMoveUp:
    case IdMoveDown:
        enabled = AddsBlankRow() && IsWholeRowsSelected();
        break;
    case IdPasteToCells:
        enabled = ClipboardHasText() && multi;
        break;
    case IdFillColumn:
        enabled = !multi;
        break;
    case IdPageSetup:
    case IdPrint:
        enabled = HasTitle();
        break;
    case IdPaste:
        enabled = ClipboardHasText();
        break;
    // The calculators, export and printer setup do not depend on the selection, so only
    // IsCmdAllowed can switch them off.
    default:
        break;
    }
    return enabled && IsCmdAllowed(id) ? 1 : 0;
}

// The result says whether the id is known, not whether anything changed: a handler may return
// early and this still gives true.
bool CMSFlexGrid::RunCommand(int id)
{
    switch (id) {
    case IdDelete: OnDeleteRow(); break;
    case IdInsertBefore: OnInsertRowBefore(); break;
    case IdInsertAfter: OnInsertRowAfter(); break;
    case IdMoveUp: OnMoveRowUp(); break;
    case IdMoveDown: OnMoveRowDown(); break;
    case IdSaveAs: OnExport(); break;
    case IdCut: OnEditCut(); break;
    case IdCopy: OnEditCopy(); break;
    case IdPaste: OnEditPaste(); break;
    case IdPasteToCells: OnPasteToCells(); break;
    case IdFillColumn: OnFillColumn(); break;
    case IdPrint: OnPrint(); break;
    case IdPageSetup: OnPageSetup(); break;
    case IdPrintSetup: OnPrintSetup(); break;
    case IdCalculator: OnCalculator(); break;
    case IdInterestCalc:
        ShowInterestCalculator(this);
        break;
    case IdTaxCalc: OnTaxCalculator(); break;
    default: return false;
    }
    return true;
}

// Both corners are inclusive. Tabs separate cells and each row ends in a newline, the last one
// too: a 2 by 2 block gives "a\tb\nc\td\n".
QString CMSFlexGrid::GetBlockText(int c1, int r1, int c2, int r2) const
{
    QString text;
    for (int r = r1; r <= r2; ++r) {
        for (int c = c1; c <= c2; ++c) {
            if (c > c1)
                text += QLatin1Char('\t');
            text += TextMatrix(r, c);
        }
        text += QLatin1Char('\n');
    }
    return text;
}

void CMSFlexGrid::RenumberRows()
{
    // The numbers live in column 0, which holds ordinary data when there is no fixed column.
    if (m_fixedCols <= 0)
        return;
    const int last = Rows() - 1 - (HasTotalRow() ? 1 : 0);
    for (int r = m_fixedRows; r <= last; ++r) {
        // Only cells already made of digits are rewritten, so other marks in column 0 survive.
        // With one fixed row, deleting the second of 1, 2, 3 leaves "3" in row 2, which becomes 2
        // - 1 + 1 = 2.
        const QString cell = TextMatrix(r, 0);
        const QString number = QString::number(r - m_fixedRows + 1);
        if (IsAllDigits(cell) && cell != number)
            SetTextMatrix(r, 0, number);
    }
}

// Removes the rows when the range spans all the data columns of a grid with a blank entry row,
// otherwise clears the unlocked cells. Corners may come in any order. Returns 0 for a single cell,
// which is left untouched.
int CMSFlexGrid::DeleteRange(int c1, int r1, int c2, int r2)
{
    if (c1 > c2)
        std::swap(c1, c2);
    if (r1 > r2)
        std::swap(r1, r2);
    if (c1 == c2 && r1 == r2)
        return 0;
    const int t = HasTotalRow() ? 1 : 0;
    r2 = qMin(r2, Rows() - 1 - t);
    HideCellEditors();
    if (c1 == m_fixedCols && c2 == Cols() - 1 && AddsBlankRow()) {
        // Stops one row short of the blank entry row so that it survives. With 10 rows and no
        // totals row, a selection of rows 3 to 9 gives last = 8, and row 9 stays.
        const int last = qMin(r2, Rows() - 2 - t);
        bool isProtected = false;
        for (int r = r1; r <= last; ++r)
            if (IsRowProtected(r))
                isProtected = true;
        // One protected row keeps the whole range from being removed; control then falls through
        // to clearing cells.
        if (!isProtected) {
            // Each removal moves the rows below up by one, so the next row to remove is again at
            // r1.
            for (int k = r1; k <= last; ++k)
                RemoveItem(r1);
            RenumberRows();
            UpdateTotalRow();
            SetSelection(c1, qMin(r1, Rows() - 1), c1, qMin(r1, Rows() - 1));
            StartCellEdit();
            return 1;
        }
    }
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            if (!IsCellLocked(r, c)) {
                // The text is cleared before the hook runs, so OnCellChanged sees the new state of
                // the cell.
                SetTextMatrix(r, c, QString());
                OnCellChanged(r, c);
            }
    UpdateTotalRow();
    SetCol(c1);
    SetRow(r1);
    HideCellEditors();
    StartCellEdit();
    return 1;
}

// Acts on the whole selected block; DeleteRange decides whether rows disappear or cells are merely
// emptied.
void CMSFlexGrid::OnDeleteRow()
{
    Rect s;
    if (!IsCmdEnabled(IdDelete) || !GetSelectionRect(&s))
        return;
    DeleteRange(s.c1, s.r1, s.c2, s.r2);
}

void CMSFlexGrid::OnEditCopy()
{
    Rect s;
    if (!IsCmdEnabled(IdCopy) || !GetSelectionRect(&s))
        return;
    QGuiApplication::clipboard()->setText(GetBlockText(s.c1, s.r1, s.c2, s.r2));
}

void CMSFlexGrid::OnEditCut()
{
    Rect s;
    if (!IsCmdEnabled(IdCut) || !GetSelectionRect(&s))
        return;
    // The text has to be read before the cells are cleared. The clipboard is written only after
    // DeleteRange reports success, so a refused cut keeps its previous contents.
    const QString text = GetBlockText(s.c1, s.r1, s.c2, s.r2);
    if (DeleteRange(s.c1, s.r1, s.c2, s.r2))
        QGuiApplication::clipboard()->setText(text);
}

// Pastes the clipboard as a block whose top left corner is the current cell.
void CMSFlexGrid::OnEditPaste()
{
    if (!ClipboardHasText())
        return;
    const QString clip = QGuiApplication::clipboard()->text();
    if (clip.isEmpty())
        return;
    int n = 1, m = 1;
    MeasureTabText(clip, n, m);
    const int r0 = m_row, c0 = m_col;
    // A block exactly as wide as the data area, pasted at the first data column, is inserted as
    // new rows instead of overwriting. With 6 columns, 1 of them fixed, that means 5 columns
    // pasted at column 1. A protected row among the targets turns this back into overwriting.
    if (c0 == m_fixedCols && c0 + m == Cols() && AddsBlankRow()) {
        bool isProtected = false;
        for (int r = r0; r < r0 + n; ++r)
            if (IsRowProtected(r))
                isProtected = true;
        if (!isProtected) {
            // Inserting n times at r0 pushes the existing rows down by n and leaves r0 as the
            // first new row.
            for (int k = 0; k < n; ++k)
                InsertRow(r0);
            RenumberRows();
        }
    }
    const int t = HasTotalRow() ? 1 : 0;
    // Whatever does not fit is dropped. With 10 rows including a totals row and r0 = 7, five
    // clipboard rows are cut to 10 - 1 - 7 = 2. On the totals row itself the count is 0 and
    // nothing is written.
    const int rows = qMin(n, Rows() - t - r0);
    const int cols = qMin(m, Cols() - c0);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            if (!IsCellLocked(r0 + i, c0 + j)) {
                SetTextMatrix(r0 + i, c0 + j, GetTabTextCell(clip, i, j));
                OnCellChanged(r0 + i, c0 + j);
            }
    UpdateTotalRow();
    if (rows > 0 && cols > 0)
        SetSelection(c0, r0, c0 + cols - 1, r0 + rows - 1);
    HideCellEditors();
    StartCellEdit();
}

// Returns 0 when the clipboard holds no text or just one cell, so the key goes on to the focused
// widget, which can paste it as plain text.
int CMSFlexGrid::PasteBlockIfNeeded()
{
    if (!ClipboardHasText())
        return 0;
    int rows = 1, cols = 1;
    MeasureTabText(QGuiApplication::clipboard()->text(), rows, cols);
    if (rows <= 1 && cols <= 1)
        return 0;
    OnEditPaste();
    return 1;
}

void CMSFlexGrid::OnPasteToCells()
{
    Rect s;
    if (!IsCmdEnabled(IdPasteToCells) || !GetSelectionRect(&s))
        return;
    // Only the top left cell of the clipboard is used; it is repeated over the whole selection.
    const QString value = GetTabTextCell(QGuiApplication::clipboard()->text(), 0, 0);
    const int last = qMin(s.r2, Rows() - 1 - (HasTotalRow() ? 1 : 0));
    for (int r = s.r1; r <= last; ++r)
        for (int c = s.c1; c <= s.c2; ++c)
            if (!IsCellLocked(r, c)) {
                SetTextMatrix(r, c, value);
                OnCellChanged(r, c);
            }
    UpdateTotalRow();
    HideCellEditors();
    StartCellEdit();
}

void CMSFlexGrid::OnFillColumn()
{
    if (!IsCmdEnabled(IdFillColumn))
        return;
    const QString value = TextMatrix(m_row, m_col);
    const int last = Rows() - 1 - (HasTotalRow() ? 1 : 0);
    // Skipping empty rows keeps the blank entry row blank.
    for (int r = m_fixedRows; r <= last; ++r)
        if (!IsCellLocked(r, m_col) && !IsRowEmpty(r)) {
            SetTextMatrix(r, m_col, value);
            OnCellChanged(r, m_col);
        }
    UpdateTotalRow();
    HideCellEditors();
    StartCellEdit();
}

void CMSFlexGrid::OnInsertRowBefore()
{
    if (!IsCmdEnabled(IdInsertBefore))
        return;
    HideCellEditors();
    InsertRow(m_row);
    StartCellEdit();
}

void CMSFlexGrid::OnInsertRowAfter()
{
    if (!IsCmdEnabled(IdInsertAfter))
        return;
    // Nothing may follow the totals row.
    if (HasTotalRow() && m_row == Rows() - 1)
        return;
    HideCellEditors();
    const int col = m_col;
    InsertRow(m_row + 1);
    // Counts on InsertRow leaving m_row as it was, so that m_row + 1 is the new row.
    SetSelection(col, m_row + 1, col, m_row + 1);
    StartCellEdit();
}

// Moves the block by taking the one neighbouring row out and putting it back on the other side.
// Moving rows 3 to 5 down removes row 6 and inserts it at 3, so the block ends up at 4 to 6.
// Returns 0 when nothing moved.
int CMSFlexGrid::MoveRows(bool down)
{
    Rect s;
    if (!IsCmdEnabled(down ? IdMoveDown : IdMoveUp) || !GetSelectionRect(&s))
        return 0;
    const int t = HasTotalRow() ? 1 : 0;
    // A selection that reaches into the totals row cannot move, in either direction.
    if (t && s.r2 >= Rows() - 1)
        return 0;
    int displaced = 0;
    if (down) {
        if (s.r2 >= Rows() - t - 1)
            return 0;
        displaced = s.r2 + 1;
    } else {
        if (s.r1 <= m_fixedRows)
            return 0;
        displaced = s.r1 - 1;
    }
    for (int r = s.r1; r <= s.r2; ++r)
        if (IsRowProtected(r))
            return 0;
    HideCellEditors();
    QStringList texts;
    for (int c = 0; c < Cols(); ++c)
        texts << TextMatrix(displaced, c);
    RemoveItem(displaced);
    // Moving down, the removed row was below the block, so inserting at r1 pushes the block down.
    // Moving up, the removal has already shifted the block up by one, which makes r2 the first
    // place after it.
    const int at = down ? s.r1 : s.r2;
    InsertRow(at);
    for (int c = 0; c < Cols(); ++c)
        SetTextMatrix(at, c, texts[c]);
    const int step = down ? 1 : -1;
    SetSelection(s.c1, s.r1 + step, s.c2, s.r2 + step);
    // The neighbour's column 0 text travelled with it, so the row numbers are now out of order.
    RenumberRows();
    return 1;
}

// Joins the selected cells into a sum for the calculator. GetSelectionRect's result is ignored
// because the rectangle is wanted for a single cell as well.
QString CMSFlexGrid::BuildCalculatorExpression() const
{
    Rect s;
    GetSelectionRect(&s);
    QString expression;
    for (int r = s.r1; r <= s.r2; ++r)
        for (int c = s.c1; c <= s.c2; ++c) {
            // Thousands separators are stripped before parsing, so "1,200.5" counts as 1200.5.
            // Zeros and values smaller than 1e-7 are left out of the expression.
            const double v = StrToDouble(TextMatrix(r, c).remove(QLatin1Char(',')));
            if (qAbs(v) < 1e-7)
                continue;
            // A negative number brings its own minus sign, so only a positive one after the first
            // needs a plus: 5, -3 and 2 give "5-3+2".
            if (v > 0 && !expression.isEmpty())
                expression += QLatin1Char('+');
            expression += DoubleToText(v);
        }
    return expression;
}

void CMSFlexGrid::OnCalculator()
{
    if (!IsCmdEnabled(IdCalculator))
        return;
    Rect s;
    // The order of the conditions matters: GetSelectionRect fills s before s.r1 and s.c1 are used.
    // With several cells selected the calculator still opens with their sum, but its result is not
    // written back.
    const bool editable = !GetSelectionRect(&s) && !m_readOnly && !GetDefaultColumnDesc(s.r1, s.c1).locked;
    const QString expression = BuildCalculatorExpression();
    QString result;
    if (!ShowCalculator(this, editable, expression, &result) || !editable)
        return;
    const CQoGridCol d = GetColumnDesc(s.r1, s.c1);
    if (d.IsNumeric()) {
        // Formats to the column's maximum number of decimals, then drops the commas so the cell
        // holds plain digits.
        result = FormatNumberPrefixed(0, 0, d.maxDecimals, false, QString(), StrToDouble(result.remove(QLatin1Char(','))));
        result.remove(QLatin1Char(','));
    }
    SetTextMatrix(s.r1, s.c1, result);
    AfterEditorChange(s.r1, s.c1);
    StartCellEdit();
}

void CMSFlexGrid::OnTaxCalculator()
{
    if (IsCmdEnabled(IdTaxCalc))
        GetKelApp()->ShowIncomeTaxDlg(0, nullptr);
}

// The caller deletes the menu. Being a child of the grid, it would otherwise live as long as the
// grid does.
QMenu* CMSFlexGrid::BuildContextMenu()
{
    auto* menu = new QMenu(this);
    for (const MenuItem& item : kMenu) {
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        action->setData(item.id);
    }
    // Runs before the filter below, so commands added by a subclass are checked by IsCmdEnabled
    // too. Entries without an id, such as separators, pass the filter.
    CustomizeContextMenu(menu);
    for (QAction* action : menu->actions()) {
        const int id = action->data().toInt();
        if (id != 0 && !IsCmdEnabled(id)) {
            menu->removeAction(action);
            delete action;
        }
    }
    // No separator at either end or twice in a row.
    QAction* previous = nullptr;
    // Comes after the filter because removed commands can leave separators side by side. previous
    // is the last entry kept, still null at the start, which is how a leading separator is caught.
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() && (!previous || previous->isSeparator())) {
            menu->removeAction(action);
            delete action;
            continue;
        }
        previous = action;
    }
    if (previous && previous->isSeparator()) {
        menu->removeAction(previous);
        delete previous;
    }
    return menu;
}

// Adjusts the selection to the clicked cell, then shows the menu and runs the choice. A negative
// cell leaves the selection as it is.
void CMSFlexGrid::ShowContextMenuAt(const QPoint& globalPos, int rightCol, int rightRow)
{
    if (Rows() <= m_fixedRows || Cols() <= m_fixedCols)
        return;
    if (rightCol >= 0 && rightRow >= 0) {
        Rect s;
        const int multi = GetSelectionRect(&s);
        // A click on a fixed column selects that whole row, unless it already lies within a
        // selection of whole rows; that one is kept so the command applies to all of them. Moving
        // rightCol to the first data column makes the later check count the click as inside.
        // Header rows work the same way for columns.
        if (rightCol < m_fixedCols) {
            rightCol = m_fixedCols;
            if (!multi || s.c1 > m_fixedCols || s.c2 < Cols() - 1 || s.r1 > rightRow || s.r2 < rightRow)
                SetSelection(m_fixedCols, rightRow, Cols() - 1, rightRow);
        } else if (rightRow < m_fixedRows) {
            rightRow = m_fixedRows;
            if (!multi || s.r1 > m_fixedRows || s.r2 < Rows() - 1 || s.c1 > rightCol || s.c2 < rightCol)
                SetSelection(rightCol, m_fixedRows, rightCol, Rows() - 1);
        }
        // Read again, since the selection may just have changed. A click outside it makes the
        // clicked cell current.
        const int multiNow = GetSelectionRect(&s);
        if (!multiNow || rightCol < s.c1 || rightCol > s.c2 || rightRow < s.r1 || rightRow > s.r2) {
            SetCol(rightCol);
            SetRow(rightRow);
        }
    }
    // Cleared so that a later menu opened without a right click does not reuse this cell.
    m_rightCol = m_rightRow = -1;
    if (globalPos.x() < 0 && globalPos.y() < 0)
        return; // tests ask for the selection effect only
    QMenu* menu = BuildContextMenu();
    QAction* chosen = menu->exec(globalPos);
    // The id is read before the menu is deleted, because the menu owns the chosen action.
    const int id = chosen ? chosen->data().toInt() : 0;
    delete menu;
    if (id)
        RunCommand(id);
}

void CMSFlexGrid::contextMenuEvent(QContextMenuEvent* event)
{
    ShowContextMenuAt(event->globalPos(), m_rightCol, m_rightRow);
}

// At an edge the position stays the same, but the editor is still restarted. Left and Up stop at
// the first data cell: with one fixed column, Left in column 1 stays there.
void CMSFlexGrid::MoveCurrent(int key)
{
    int r = m_row, c = m_col;
    if (key == Qt::Key_Right && c < Cols() - 1)
        ++c;
    else if (key == Qt::Key_Left && c > m_fixedCols)
        --c;
    else if (key == Qt::Key_Down && r < Rows() - 1)
        ++r;
    else if (key == Qt::Key_Up && r > m_fixedRows)
        --r;
    HideCellEditors();
    SetSelection(c, r, c, r);
    StartCellEdit();
}

void CMSFlexGrid::TabToNextRow()
{
    for (int r = m_row + 1; r < Rows(); ++r) {
        for (int c = m_fixedCols; c < Cols(); ++c) {
            // Columns the user cannot see are skipped as well as locked cells.
            if (isColumnHidden(c) || ColWidth(c) <= 0 || IsCellLocked(r, c))
                continue;
            HideCellEditors();
            SetSelection(c, r, c, r);
            StartCellEdit();
            return;
        }
    }
    // No row below takes input: the next control of the window takes the focus.
    HideCellEditors();
    // Focus moves on from the grid itself, not from the editor just hidden. The qualified call
    // avoids the item view's override, which can turn the move into a Tab key press for
    // keyPressEvent and so lead back here.
    setFocus(Qt::TabFocusReason);
    QWidget::focusNextPrevChild(true);
}

// HandleEditorKey gets the first say. A false result leaves the key to the focused editor or the
// view, which is why many cases return false for a single cell: there Delete or Ctrl+C belongs to
// the editor's own text.
bool CMSFlexGrid::PreTranslateKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (HandleEditorKey(key, modifiers))
        return true;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    const int multi = GetSelectionRect();
    switch (key) {
    case Qt::Key_Tab:
        if (m_col < Cols() - 1)
            MoveCurrent(Qt::Key_Right);
        else
            TabToNextRow();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (multi)
            return false;
        if (shift) {
            OnInsertRowBefore();
            return true;
        }
        if (ctrl) {
            OnInsertRowAfter();
            return true;
        }
        // On an empty cell of this editor kind Enter calls ToggleCheck and stays; once the cell
        // has text, Enter moves on.
        if (GetColumnDesc(m_row, m_col).editorKind == 2 && TextMatrix(m_row, m_col).isEmpty()) {
            ToggleCheck();
            return true;
        }
        if (m_enterMovesDown) {
            MoveCurrent(Qt::Key_Down);
            return true;
        }
        if (m_col < Cols() - 1) {
            m_edit->selectAll();
            MoveCurrent(Qt::Key_Right);
            return true;
        }
        if (m_row >= Rows() - 1)
            return true;
        // Wraps to the next row: MoveCurrent starts from these fields, so setting the column first
        // reaches the first data column below in one step. From the last column of row 4 with one
        // fixed column it lands on row 5, column 1.
        m_col = m_colSel = m_fixedCols;
        MoveCurrent(Qt::Key_Down);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (AddsBlankRow() && shift && ctrl)
            return MoveRows(key == Qt::Key_Down) != 0;
        return false;
    case Qt::Key_Insert:
        if (shift && !ctrl && !alt)
            return PasteBlockIfNeeded() != 0;
        if (ctrl && !shift && !alt && multi) {
            OnEditCopy();
            return true;
        }
        return false;
    case Qt::Key_Delete:
        if (multi && !ctrl && !alt) {
            if (shift)
                OnEditCut();
            else
                OnDeleteRow();
            return true;
        }
        return false;
    case Qt::Key_F12:
        if (multi && !ctrl && !alt) {
            if (shift)
                OnTaxCalculator();
            else
                OnCalculator();
            return true;
        }
        if (multi && ctrl && !shift && !alt) {
            ShowInterestCalculator(this);
            return true;
        }
        return false;
    default:
        break;
    }
    // Ctrl+B and Ctrl+L are consumed even when their command is disabled, so the editor does not
    // receive them.
    if (ctrl && !shift && !alt) {
        switch (key) {
        case Qt::Key_B:
            OnPasteToCells();
            return true;
        case Qt::Key_C:
            if (!multi)
                return false;
            OnEditCopy();
            return true;
        case Qt::Key_L:
            OnFillColumn();
            return true;
        case Qt::Key_V:
            return PasteBlockIfNeeded() != 0;
        case Qt::Key_X:
            if (!multi)
                return false;
            OnEditCut();
            return true;
        default:
            break;
        }
    }
    return false;
}

bool CMSFlexGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Limits this to direct children of the viewport, where the in-cell editors sit.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->parentWidget() == viewport()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (PreTranslateKey(key->key(), key->modifiers()))
            return true;
        // Arrow keys that the editor did not use leave the cell.
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_Left ||
            key->key() == Qt::Key_Right) {
            // A combo box keeps Up and Down for stepping through its list; Left and Right still
            // leave the cell.
            if (!(qobject_cast<QComboBox*>(watched) && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down))) {
                MoveCurrent(key->key());
                return true;
            }
        }
    }
    return QTableView::eventFilter(watched, event);
}

// Serves the grid when it has the focus itself. Keys that are not consumed, plain arrows among
// them, get the view's standard handling.
void CMSFlexGrid::keyPressEvent(QKeyEvent* event)
{
    if (PreTranslateKey(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}
