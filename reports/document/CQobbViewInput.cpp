/*
 * Turns mouse, keyboard and input method events into selection changes, caret moves, typing and
 * size changes. HitTest sorts a point into a code that the press stores in m_downHit; until the
 * release, m_captured marks the drag and m_tracking tells a boundary drag from a selection drag.
 * Keys are tried as commands first, then as navigation in handleKey, and last as text. The
 * selection is shared state in Table().edit: anchor and corner span a block, curCol and curRow
 * name the current cell, and selStart, selEnd and caret count visible characters in it.
 */
#include "reports/document/CQobbView.h"

#include "controls/app/CommandIds.h"
#include "reports/model/RichCellText.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {

// How close to a header boundary the pointer takes it for a resize.
constexpr int kBoundaryBand = 3;
// The drag keeps its point this far around the window, so the timer keeps scrolling.
constexpr int kDragMargin = 100;

// With Shift these keys extend the selection, and the move that follows does its own scrolling, so
// prepareNavigation leaves it out for them.
bool isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: return true;
    default: return false;
    }
}

} // namespace

// ----------------------------------------------------------------------------- cursors

QCursor CQobbView::ReportCursor(int id)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    const auto outlined = [&p](const QRect& r) {
        // Black one pixel larger, then white on top, leaves an outline that shows on light and
        // dark cells alike.
        p.fillRect(r.adjusted(-1, -1, 1, 1), Qt::black);
        p.fillRect(r, Qt::white);
    };
    const auto arrows = [&p](bool vertical) {
        QPolygon a, b;
        if (vertical) {
            a << QPoint(16, 3) << QPoint(11, 9) << QPoint(21, 9);
            b << QPoint(16, 29) << QPoint(11, 23) << QPoint(21, 23);
        } else {
            a << QPoint(3, 16) << QPoint(9, 11) << QPoint(9, 21);
            b << QPoint(29, 16) << QPoint(23, 11) << QPoint(23, 21);
        }
        p.setPen(Qt::white);
        p.setBrush(Qt::black);
        p.drawPolygon(a);
        p.drawPolygon(b);
    };
    switch (id) {
    case 356: // a row boundary
    case 350: // a hidden row below
        arrows(true);
        p.fillRect(QRect(6, id == 350 ? 14 : 15, 20, id == 350 ? 1 : 2), Qt::black);
        if (id == 350)
            p.fillRect(QRect(6, 17, 20, 1), Qt::black);
        break;
    case 357: // a column boundary
    case 351: // a hidden column right of it
        arrows(false);
        p.fillRect(QRect(id == 351 ? 14 : 15, 6, id == 351 ? 1 : 2, 20), Qt::black);
        if (id == 351)
            p.fillRect(QRect(17, 6, 1, 20), Qt::black);
        break;
    default: // 358: cells, rows and columns to select
        outlined(QRect(13, 4, 6, 24));
        outlined(QRect(4, 13, 24, 6));
        p.fillRect(QRect(13, 13, 6, 6), Qt::white);
        break;
    }
    // Painting must have ended before the pixmap is handed to the cursor.
    p.end();
    return QCursor(pixmap, 16, 16);
}

void CQobbView::setCursorFor(const QPoint& point)
{
    // Hit codes: 0 nothing, 1 a header or the corner, 2 a boundary, 3 a boundary with a hidden
    // neighbour, 10 another cell, 11 the current cell. For boundaries a negative row means the
    // column header.
    const QoBbHit hit = HitTest(point);
    switch (hit.code) {
    case 1:
    case 10: viewport()->setCursor(ReportCursor(358)); break;
    case 2: viewport()->setCursor(ReportCursor(hit.row < 0 ? 357 : 356)); break;
    case 3: viewport()->setCursor(ReportCursor(hit.row < 0 ? 351 : 350)); break;
    case 11: viewport()->setCursor(Qt::IBeamCursor); break;
    default: viewport()->setCursor(Qt::ArrowCursor); break;
    }
}

// ----------------------------------------------------------------------------- hit tests

QoBbHit CQobbView::HitTestCell(const QPoint& point) const
{
    const CQobb& t = Table();
    const QRect area = DataArea();
    // Outside a drag, a point off the data area is no cell. During a drag it still gets indices,
    // -1 before the area and the column or row count after it.
    if (!area.contains(point) && !m_captured)
        return {};
    QoBbHit hit;
    if (point.x() < area.left()) {
        hit.col = -1;
    } else if (point.x() > area.right()) {
        hit.col = t.nColNum;
    } else {
        // Adds up widths from the first shown column until one reaches beyond the point. Hidden
        // columns add nothing and are passed over: with a left edge of 40 and widths 50, 0 and 60,
        // x = 95 passes 90 twice and ends on the third column.
        int x = area.left();
        hit.col = m_firstCol;
        while (hit.col < t.nColNum && x + ColPixels(hit.col) <= point.x())
            x += ColPixels(hit.col++);
    }
    if (point.y() < area.top()) {
        hit.row = -1;
    } else if (point.y() > area.bottom()) {
        hit.row = t.nRowNum;
    } else {
        int y = area.top();
        hit.row = m_firstRow;
        while (hit.row < t.nRowNum && y + RowPixels(hit.row) <= point.y())
            y += RowPixels(hit.row++);
    }
    if (!m_captured && (hit.col >= t.nColNum || hit.row >= t.nRowNum))
        return {};
    // During a drag a point beyond the cells keeps code 0 although col and row are filled; dragTo
    // depends on both.
    if (hit.col == t.edit.curCol && hit.row == t.edit.curRow)
        hit.code = 11;
    else if (area.contains(point) && hit.col < t.nColNum && hit.row < t.nRowNum)
        hit.code = 10;
    return hit;
}

QoBbHit CQobbView::HitTestHeaders(const QPoint& point) const
{
    const CQobb& t = Table();
    const int hw = HeaderWidth(), hh = HeaderHeight();
    const QRect all = viewport()->rect();
    QoBbHit hit;
    // The corner above the row header has neither column nor row, which clickCell reads as the
    // whole table.
    if (point.x() < hw && point.y() < hh && point.x() >= 0 && point.y() >= 0)
        return {1, -1, -1};
    // Without the right to change sizes, a boundary answers as an ordinary header, so it selects
    // and shows no resize cursor.
    const bool sizing = !m_state->readOnly && m_state->CheckRight(3);
    const auto boundary = [&](int index, int edge, int pos, int count, bool columns) -> QoBbHit {
        QoBbHit b;
        b.edge = edge;
        // The distance between pointer and edge is kept and subtracted again while dragging, so
        // the line doesn't jump when it is grabbed off centre.
        b.grab = pos - edge;
        // The last column or row gets -1 here, so that a missing neighbour isn't taken for a
        // hidden one with size 0.
        const int nextSize = index + 1 < count ? (columns ? ColPixels(index + 1) : RowPixels(index + 1)) : -1;
        // At or past the edge, a hidden neighbour becomes the target, so dragging opens it. With
        // an edge at 200 and column 3 hidden behind column 2, x = 201 gives code 3 for column 3,
        // while x = 199 gives code 2 for column 2.
        b.code = nextSize == 0 && pos >= edge ? 3 : 2;
        const int target = b.code == 3 ? index + 1 : index;
        b.col = columns ? target : -1;
        b.row = columns ? -1 : target;
        if (!sizing)
            b = {1, columns ? index : -1, columns ? -1 : index};
        return b;
    };
    if (point.y() >= 0 && point.y() < hh && point.x() >= hw) {
        // Boundaries are tested column by column before the header itself, so the first pixels of
        // a column still belong to the edge of the one before it.
        for (int col = m_firstCol, x = hw; col < t.nColNum && x <= all.right() + kBoundaryBand; ++col) {
            const int right = x + ColPixels(col);
            if (qAbs(point.x() - right) <= kBoundaryBand)
                return boundary(col, right, point.x(), t.nColNum, true);
            if (point.x() >= x && point.x() < right - kBoundaryBand)
                return {1, col, -1};
            x = right;
        }
    }
    if (point.x() >= 0 && point.x() < hw && point.y() >= hh) {
        for (int row = m_firstRow, y = hh; row < t.nRowNum && y <= all.bottom() + kBoundaryBand; ++row) {
            const int bottom = y + RowPixels(row);
            if (qAbs(point.y() - bottom) <= kBoundaryBand)
                return boundary(row, bottom, point.y(), t.nRowNum, false);
            if (point.y() >= y && point.y() < bottom - kBoundaryBand)
                return {1, -1, row};
            y = bottom;
        }
    }
    return hit;
}

QoBbHit CQobbView::HitTest(const QPoint& point) const
{
    // Cells are asked first; the headers count only where no cell answers.
    const QoBbHit cell = HitTestCell(point);
    return cell.code != 0 ? cell : HitTestHeaders(point);
}

int CQobbView::CaretAtX(int x) const
{
    const CQobb& t = Table();
    const QString text = m_state->GetCellPartText(t.edit.curCol, t.edit.curRow, m_state->editMode);
    // Measures from the start of the text: the cell's left edge and a margin of 3 pixels come off,
    // and the width of the characters scrolled out on the left is added.
    const int offset = x - ColLeft(t.edit.curCol) - 3 + LayoutRichText(text, nullptr, 0, 0, m_firstChar).width();
    const int length = int(GetVisibleText(text).size());
    // The caret goes before the first character whose right edge lies beyond the point.
    for (int i = 1; i <= length; ++i) {
        if (LayoutRichText(text, nullptr, 0, 0, i).width() > offset)
            return i - 1;
    }
    return length;
}

// ----------------------------------------------------------------------------- mouse

void CQobbView::mousePressEvent(QMouseEvent* event)
{
    if (!m_state->HasCells())
        return;
    const QPoint point = event->position().toPoint();
    // The right button moves the current cell under the pointer when nothing is selected, but it
    // starts no drag.
    if (event->button() == Qt::RightButton) {
        // With a selection the right button keeps it for the context menu.
        if (Table().edit.selMode == 0) {
            const QoBbHit hit = HitTest(point);
            if (hit.code == 10 || hit.code == 11 || hit.code == 1)
                clickCell(hit, Qt::NoModifier, point);
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    // A click closes the last undo step, as the keys taken by handleKey do; plain typing leaves it
    // open.
    m_state->SealLastUndoStep();
    const QoBbHit hit = HitTest(point);
    if (hit.code == 0)
        return;
    m_downHit = hit;
    m_lastPoint = point;
    // A boundary leaves the selection alone. Only a line position is tracked until the release
    // applies the new size.
    if (hit.code == 2 || hit.code == 3) {
        m_tracking = true;
        m_boundaryPos = hit.edge;
    } else {
        clickCell(hit, event->modifiers(), point);
    }
    // Set after the hit test, because HitTestCell answers differently for points outside the cells
    // once the drag is on.
    m_captured = true;
    m_dragTimer.start();
}

void CQobbView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // Kept for DragTick, which repeats this point while the pointer rests.
    m_lastPoint = point;
    if (!m_state->HasCells())
        return;
    if (!m_captured) {
        setCursorFor(point);
        return;
    }
    if (m_tracking) {
        const QRect area = DataArea();
        const int pos = (m_downHit.row < 0 ? point.x() : point.y()) - m_downHit.grab;
        // The line follows only inside the data area and otherwise stays at its last place. The
        // release uses its own point without this limit.
        if (m_downHit.row < 0 ? (pos >= area.left() && pos <= area.right())
                              : (pos >= area.top() && pos <= area.bottom())) {
            m_boundaryPos = pos;
            viewport()->update();
        }
        return;
    }
    dragTo(point);
}

void CQobbView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_tracking && m_captured)
        applyDraggedBoundary(event->position().toPoint());
    m_tracking = false;
    m_captured = false;
    m_dragTimer.stop();
    // The buttons and boxes follow the cell or block the click chose.
    UpdateFormatBar();
}

// A pointer held still outside the window sends no move events, so the timer repeats the last
// point to keep the selection growing and scrolling.
void CQobbView::DragTick()
{
    if (m_captured && !m_tracking)
        dragTo(m_lastPoint);
}

void CQobbView::clickCell(const QoBbHit& hit, Qt::KeyboardModifiers modifiers, const QPoint& point)
{
    CQobb& t = Table();
    QoBbEditState& e = t.edit;
    // The model must see the old selection together with the modifiers before the lines below
    // overwrite it.
    m_state->ClickSelection(hit.col, hit.row, modifiers);
    const int lastCol = t.nColNum - 1, lastRow = t.nRowNum - 1;
    // With Shift or Ctrl the anchor stays and the corner moves. If the anchor is in column 1 of 20
    // rows, Shift and a click on header 4 select columns 1 to 4 and rows 0 to 19; the missing row
    // index is what widens the block to full height.
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) {
        if (hit.code == 1) {
            e.selMode = 2;
            if (hit.col < 0) {
                e.anchorCol = e.curCol = 0;
                e.cornerCol = lastCol;
            } else {
                e.cornerCol = hit.col;
            }
            if (hit.row < 0) {
                e.anchorRow = e.curRow = 0;
                e.cornerRow = lastRow;
            } else {
                e.cornerRow = hit.row;
            }
            e.caret = 0;
        } else if (hit.code == 11 && e.selMode != 2) {
            // selStart keeps its place, so the text between it and the clicked character becomes
            // selected.
            e.selMode = 1;
            e.caret = e.selEnd = CaretAtX(point.x());
        } else {
            e.selMode = 2;
            e.cornerCol = hit.col;
            e.cornerRow = hit.row;
        }
    } else if (hit.code == 1) {
        // A plain click on a header selects its whole column or row, and the corner the whole
        // table; the current cell moves to the block's first cell.
        e.selMode = 2;
        e.anchorCol = hit.col < 0 ? 0 : hit.col;
        e.cornerCol = hit.col < 0 ? lastCol : hit.col;
        e.anchorRow = hit.row < 0 ? 0 : hit.row;
        e.cornerRow = hit.row < 0 ? lastRow : hit.row;
        e.curCol = e.anchorCol;
        e.curRow = e.anchorRow;
        e.caret = e.selStart = e.selEnd = 0;
        m_firstChar = 0;
    } else {
        e.anchorCol = e.cornerCol = hit.col;
        e.anchorRow = e.cornerRow = hit.row;
        const bool wasBlock = e.selMode == 2;
        e.selMode = 0;
        // The current cell and m_firstChar must be set before CaretAtX below, which measures in
        // the text of the current cell.
        if (wasBlock || hit.code == 10) {
            e.curCol = hit.col;
            e.curRow = hit.row;
            m_firstChar = 0;
        }
        e.caret = e.selStart = e.selEnd = CaretAtX(point.x());
    }
    // Whatever branch ran, anchor and corner end up inside the table.
    e.anchorCol = qBound(0, e.anchorCol, lastCol);
    e.anchorRow = qBound(0, e.anchorRow, lastRow);
    e.cornerCol = qBound(0, e.cornerCol, lastCol);
    e.cornerRow = qBound(0, e.cornerRow, lastRow);
    m_state->NoteCaretFormat();
    viewport()->update();
}

void CQobbView::dragTo(const QPoint& point)
{
    if (!m_captured || m_tracking)
        return;
    CQobb& t = Table();
    QoBbEditState& e = t.edit;
    const QoBbHit hit = HitTestCell(point);
    // A drag begun on a header goes on selecting whole columns or rows, even when it passes over
    // cells.
    const bool fromHeader = m_downHit.code == 1;
    if (hit.code == 11 && !fromHeader) {
        // Coming back from a block into the current cell, this first move only ends the block;
        // later moves set the caret.
        if (e.selMode == 2) {
            e.selMode = 1;
            e.cornerCol = e.curCol;
            e.cornerRow = e.curRow;
        } else {
            const int was = e.selMode;
            e.selMode = 1;
            e.caret = e.selEnd = CaretAtX(point.x());
            // A press with no movement across a character stays a plain caret instead of becoming
            // an empty text selection.
            if (was == 0 && e.selStart == e.selEnd)
                e.selMode = 0;
        }
        viewport()->update();
        return;
    }
    if (hit.code == 10 && !fromHeader) {
        // Moves within the same corner cell change nothing and cause no repaint.
        if (hit.col != e.cornerCol || hit.row != e.cornerRow || e.selMode != 2) {
            e.selMode = 2;
            e.cornerCol = hit.col;
            e.cornerRow = hit.row;
            viewport()->update();
        }
        return;
    }
    e.selMode = 2;
    const QRect area = DataArea();
    // Only the corner row moves. The click has already put the corner column at the last one, so
    // the rows stay selected in full width. The column case below mirrors this.
    if (fromHeader && m_downHit.col < 0 && m_downHit.row >= 0 && hit.row >= 0 && hit.row < t.nRowNum) {
        if (e.cornerRow != hit.row) {
            e.cornerRow = hit.row;
            viewport()->update();
        }
        return;
    }
    if (fromHeader && m_downHit.row < 0 && m_downHit.col >= 0 && hit.col >= 0 && hit.col < t.nColNum) {
        if (e.cornerCol != hit.col) {
            e.cornerCol = hit.col;
            viewport()->update();
        }
        return;
    }
    const QRect around = viewport()->rect().adjusted(-kDragMargin, -kDragMargin, kDragMargin, kDragMargin);
    // Outside the area each call extends the block by one visible row or column; passing true for
    // shift makes the move take the corner. Up and down are tested first, so a point beyond a
    // corner of the area moves vertically.
    if (point.y() < area.top()) {
        moveVertical(Qt::Key_Up, true, false);
        m_lastPoint.setY(around.top());
    } else if (point.y() > area.bottom()) {
        moveVertical(Qt::Key_Down, true, false);
        m_lastPoint.setY(around.bottom());
    } else if (point.x() < area.left()) {
        moveHorizontal(Qt::Key_Left, true, false);
        m_lastPoint.setX(around.left());
    } else if (point.x() > area.right()) {
        moveHorizontal(Qt::Key_Right, true, false);
        m_lastPoint.setX(around.right());
    }
}

void CQobbView::applyDraggedBoundary(const QPoint& point)
{
    CQobb& t = Table();
    // Copies of the old sizes, needed at the end to work out the undo step.
    const QList<quint32> widths = t.colWidths, heights = t.rowHeights;
    const bool columns = m_downHit.row < 0;
    const int index = columns ? m_downHit.col : m_downHit.row;
    const int boundary = (columns ? point.x() : point.y()) - m_downHit.grab;
    const auto start = [&](int i) { return columns ? ColLeft(i) : RowTop(i); };
    const auto pixels = [&](int i) { return columns ? ColPixels(i) : RowPixels(i); };
    // No movement means no change and no undo step. It also holds for a hidden target, whose start
    // lies on the edge and whose size is 0.
    if (index < 0 || boundary - start(index) == pixels(index))
        return;
    QList<quint32>& sizes = columns ? t.colWidths : t.rowHeights;
    const double perTenth = Zoom() * kScreenScale / 100;
    // A boundary dragged above the row's top empties it and shrinks the rows above by the rest.
    for (int i = index; i >= 0; --i) {
        const int px = boundary - start(i);
        // The size list may be shorter than the table, so it grows before the write.
        if (sizes.size() <= i)
            sizes.resize(i + 1);
        if (px >= 0) {
            sizes[i] = quint32(px / perTenth);
            break;
        }
        sizes[i] = 0;
    }
    RedrawAll(true);
    EnsureVisible();
    QOBBUNDOBUFER step;
    // Compares the saved sizes with those now in the table, so it has to follow the loop; without
    // a difference no step is recorded.
    if (m_state->MakeSizeDiff(widths, heights, step))
        m_state->RecordUndoStep(true, true, true, 0, 0, 0, step.kind, step.text);
}

// ----------------------------------------------------------------------------- keys

void CQobbView::keyPressEvent(QKeyEvent* event)
{
    // Masking drops the keypad flag, so that Enter on the number pad matches the same shortcuts as
    // the main key.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    int command = 0;
    if ((mods == Qt::ControlModifier && (key == Qt::Key_C || key == Qt::Key_Insert)))
        command = QoCmd::Copy;
    else if ((mods == Qt::ControlModifier && key == Qt::Key_X) || (mods == Qt::ShiftModifier && key == Qt::Key_Delete))
        command = QoCmd::Cut;
    else if ((mods == Qt::ControlModifier && key == Qt::Key_V) || (mods == Qt::ShiftModifier && key == Qt::Key_Insert))
        command = QoCmd::Paste;
    else if ((mods == Qt::ControlModifier && key == Qt::Key_Z) || (mods == Qt::AltModifier && key == Qt::Key_Backspace))
        command = QoCmd::Undo;
    else if (mods == Qt::ControlModifier && key == Qt::Key_Y)
        command = QoCmd::Redo;
    else if (mods == Qt::ShiftModifier && (key == Qt::Key_Return || key == Qt::Key_Enter))
        command = QoBbCmd::FunctionWizard;
    else if (mods == Qt::ControlModifier && (key == Qt::Key_Return || key == Qt::Key_Enter))
        command = QoBbCmd::EditFormula;
    else if (mods == Qt::ShiftModifier && key == Qt::Key_F1)
        command = QoCmd::ContextHelp;
    else if (key == Qt::Key_F12 && mods == Qt::NoModifier)
        command = QoBbCmd::Calculator;
    else if (key == Qt::Key_F12 && mods == Qt::ControlModifier)
        command = QoBbCmd::InterestCalculator;
    else if (key == Qt::Key_F12 && mods == Qt::ShiftModifier)
        command = QoBbCmd::IncomeTaxCalculator;
    if (command) {
        // The event is accepted even if the command may not run now, so a blocked shortcut doesn't
        // go on to be handled as navigation or typing.
        if (IsCmdAvailable(command))
            RunCommand(command);
        event->accept();
        return;
    }
    if (!m_state->HasCells()) {
        event->accept();
        return;
    }
    if (handleKey(key, event->modifiers())) {
        m_state->SealLastUndoStep();
        UpdateFormatBar();
        event->accept();
        return;
    }
    // Keys with Ctrl or Alt aren't text; what no branch has taken goes to the scroll area.
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !event->text().isEmpty()) {
        TypeText(event->text());
        UpdateFormatBar();
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void CQobbView::inputMethodEvent(QInputMethodEvent* event)
{
    // A commit takes the typing path of a key, with its read-only and rights checks.
    if (!event->commitString().isEmpty())
        TypeText(event->commitString());
    event->accept();
}

QVariant CQobbView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Input methods are switched off for a report that can't be typed into. The rectangle of the
    // current cell tells them where to place their window.
    if (query == Qt::ImEnabled)
        return m_state->HasCells() && !m_state->readOnly;
    if (query == Qt::ImCursorRectangle && m_state->HasCells())
        return CellRect(Table().edit.curCol, Table().edit.curRow);
    return QAbstractScrollArea::inputMethodQuery(query);
}

bool CQobbView::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    QoBbEditState& e = Table().edit;
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // The key counts as handled even without the edit right, so it doesn't continue as text.
        if (!canEdit())
            return true;
        // An empty text selection deletes a character as no selection does.
        if (e.selMode == 0 || (e.selMode == 1 && e.selStart == e.selEnd)) {
            if (m_state->DeleteCharAtCaret(key == Qt::Key_Delete))
                UpdateCell(e.curCol, e.curRow);
        } else {
            DeleteSelection();
        }
        return true;
    case Qt::Key_Tab:
        // Here and below, prepareNavigation comes before the move: it settles the selection that
        // the move then starts from or extends.
        prepareNavigation(key, modifiers);
        moveHorizontal(key, shift, ctrl);
        return true;
    case Qt::Key_Escape:
        // Escape has no move of its own; ending the selection is all it does.
        prepareNavigation(key, modifiers);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
        prepareNavigation(key, modifiers);
        moveVertical(key, shift, ctrl);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        prepareNavigation(key, modifiers);
        movePage(key == Qt::Key_PageDown, shift);
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        prepareNavigation(key, modifiers);
        homeEnd(key == Qt::Key_End, shift, ctrl);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        prepareNavigation(key, modifiers);
        moveHorizontal(key, shift, ctrl);
        return true;
    default: return false;
    }
}

void CQobbView::prepareNavigation(int key, Qt::KeyboardModifiers modifiers)
{
    // While the mouse drags, the selection belongs to the drag and must not be collapsed.
    if (m_captured)
        return;
    QoBbEditState& e = Table().edit;
    const bool shift = modifiers & Qt::ShiftModifier;
    bool reduced = m_state->ClickSelection(e.curCol, e.curRow, modifiers);
    // Without Shift the selection collapses onto the current cell. With Shift and no selection the
    // same lines put the anchor there, so the extension starts from it; an existing selection is
    // kept for extending.
    if (!shift || e.selMode == 0) {
        reduced = reduced || e.selMode > 0;
        e.selStart = e.selEnd = e.caret;
        e.anchorCol = e.cornerCol = e.curCol;
        e.anchorRow = e.cornerRow = e.curRow;
        e.selMode = 0;
    }
    if (shift && isNavigationKey(key))
        return;
    EnsureVisible(-1, -1, reduced);
}

// Skips rows of no height and returns -1 when none is left: from row 2 with rows 3 and 4 hidden, a
// step of 1 gives 5.
int CQobbView::nextVisibleRow(int from, int step) const
{
    for (int r = from + step; r >= 0 && r < Table().nRowNum; r += step) {
        if (RowPixels(r) > 0)
            return r;
    }
    return -1;
}

int CQobbView::nextVisibleCol(int from, int step) const
{
    for (int c = from + step; c >= 0 && c < Table().nColNum; c += step) {
        if (ColPixels(c) > 0)
            return c;
    }
    return -1;
}

void CQobbView::moveVertical(int key, bool shift, bool ctrl)
{
    QoBbEditState& e = Table().edit;
    const bool extend = shift || m_captured;
    // An extension starts from the corner, so repeated keys go on growing the block while the
    // current cell stays.
    const int from = extend ? e.cornerRow : e.curRow;
    const int step = key == Qt::Key_Up ? -1 : 1;
    int target = nextVisibleRow(from, step);
    if (ctrl) {
        // Runs to the last visible row in this direction: with ten rows and row 9 hidden, it ends
        // at 8.
        for (int r = target; r >= 0; r = nextVisibleRow(r, step))
            target = r;
    }
    if (target < 0 || target == from)
        return;
    if (extend) {
        e.selMode = 2;
        e.cornerRow = target;
    } else {
        // Enter starts at the beginning of the next cell's text, while the arrows keep the caret
        // as far as that text allows.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            e.caret = 0;
        SetCurrentCell(e.curCol, target);
    }
    EnsureVisible(extend ? e.cornerCol : e.curCol, target, extend);
}

void CQobbView::moveHorizontal(int key, bool shift, bool ctrl)
{
    QoBbEditState& e = Table().edit;
    // Left and Right first move the caret inside the text. Past either end the code falls through
    // to the next cell: in a text of 4 characters, Right at caret 4 would give 5 and so leaves the
    // cell.
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && !m_captured && !m_state->readOnly && m_state->CheckRight(3)
        && !ctrl && e.selMode != 2) {
        const QString text = m_state->GetCellPartText(e.curCol, e.curRow, m_state->editMode);
        const int length = int(GetVisibleText(text).size());
        const int caret = e.caret + (key == Qt::Key_Right ? 1 : -1);
        if (caret >= 0 && caret <= length) {
            e.caret = caret;
            if (shift) {
                // selStart isn't touched, so it remains the fixed end of the text selection.
                e.selMode = 1;
                e.selEnd = caret;
            } else {
                e.selStart = e.selEnd = caret;
            }
            m_state->NoteCaretFormat();
            UpdateCell(e.curCol, e.curRow);
            return;
        }
    }
    const bool extend = shift || m_captured;
    const int from = extend ? e.cornerCol : e.curCol;
    const int step = key == Qt::Key_Left ? -1 : 1;
    int target = nextVisibleCol(from, step);
    if (ctrl) {
        for (int c = target; c >= 0; c = nextVisibleCol(c, step))
            target = c;
    }
    if (target < 0 || target == from)
        return;
    if (extend) {
        e.selMode = 2;
        e.cornerCol = target;
    } else {
        SetCurrentCell(target, e.curRow);
    }
    EnsureVisible(target, extend ? e.cornerRow : e.curRow, extend);
}

void CQobbView::movePage(bool down, bool shift)
{
    QoBbEditState& e = Table().edit;
    const int from = shift ? e.cornerRow : e.curRow;
    const int height = DataArea().height();
    int target = from, used = 0;
    // Adds row heights until a full area height is covered: at 200 pixels and rows of 30, the
    // seventh row reaches 210, so row 5 leads to row 12. The table's ends stop it earlier.
    do {
        const int next = target + (down ? 1 : -1);
        if (next < 0 || next >= Table().nRowNum)
            break;
        target = next;
        used += RowPixels(target);
    } while (used < height);
    if (target == from)
        return;
    if (shift) {
        e.selMode = 2;
        e.cornerRow = target;
    } else {
        SetCurrentCell(e.curCol, target);
    }
    if (down)
        PageDown();
    else
        PageUp();
    // The page scroll needn't match the target row exactly, so the view is adjusted to it
    // afterwards.
    EnsureVisible(shift ? e.cornerCol : e.curCol, target);
}

void CQobbView::homeEnd(bool end, bool shift, bool ctrl)
{
    QoBbEditState& e = Table().edit;
    if (m_state->readOnly || ctrl || e.selMode == 2) {
        // Ctrl goes to the last visible row in that direction first and then to the last visible
        // column, which together reach the table's corner.
        if (ctrl)
            moveVertical(end ? Qt::Key_Down : Qt::Key_Up, shift, true);
        moveHorizontal(end ? Qt::Key_Right : Qt::Key_Left, shift, ctrl);
        return;
    }
    if (shift)
        e.selMode = 1;
    const QString text = m_state->GetCellPartText(e.curCol, e.curRow, m_state->editMode);
    e.caret = end ? int(GetVisibleText(text).size()) : 0;
    // Home must also scroll the text back, or the caret would stand before the first character
    // shown.
    if (!end)
        m_firstChar = 0;
    if (shift)
        e.selEnd = e.caret;
    else
        e.selStart = e.selEnd = e.caret;
    m_state->NoteCaretFormat();
    UpdateCell(e.curCol, e.curRow);
}

void CQobbView::SetCurrentCell(int col, int row)
{
    if (!m_state->HasCells())
        return;
    QoBbEditState& e = Table().edit;
    // Indices from outside are limited to the table; without cells there would be no range to
    // limit them to, hence the return above.
    col = qBound(0, col, Table().nColNum - 1);
    row = qBound(0, row, Table().nRowNum - 1);
    // The old cell loses its highlight, the new one gets it.
    UpdateCell(e.curCol, e.curRow);
    // Staying in the same cell keeps its text offset and caret. In a new cell the caret is cut to
    // the text, so 9 becomes 4 in a text of four characters.
    if (col != e.curCol || row != e.curRow) {
        e.curCol = col;
        e.curRow = row;
        m_firstChar = 0;
        const QString text = m_state->GetCellPartText(col, row, m_state->editMode);
        e.caret = qMin(e.caret, int(GetVisibleText(text).size()));
    }
    // Only without a selection do anchor and corner follow the cell; otherwise the selected block
    // would be lost.
    if (e.selMode == 0) {
        e.selStart = e.selEnd = e.caret;
        e.anchorCol = e.cornerCol = col;
        e.anchorRow = e.cornerRow = row;
    }
    m_state->NoteCaretFormat();
    UpdateCell(col, row);
}

void CQobbView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    m_hasFocus = true;
    // The repaint is queued and runs later, so it sees the new focus flag.
    viewport()->update();
}

void CQobbView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_hasFocus = false;
    viewport()->update();
}
