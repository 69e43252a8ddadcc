/*
 * Turns mouse events into cell selection, border drags, pointer shapes and cell tips. HitTest is
 * the common entry: it maps a point to a row, a column and an area key, and the letters H, V or L
 * appended to the key mark a strip along a border instead of a cell. The handlers add the
 * horizontal scroll offset to x before the call, while y stays a viewport coordinate. m_mouseState
 * links press, move and release: 0 is idle, 1 a held button and 2 a border drag. DragBorder only
 * draws a line until the release, which then changes the row spacing or a column width.
 */
#include "views/FormView.h"

#include "documents/PageSet.h"
#include "documents/QoDoc.h"
#include "documents/VrlDoc.h"
#include "views/FormAreas.h"
#include "views/ViewTip.h"

#include <QCursor>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScrollBar>

namespace {

const QString kOutClient = QStringLiteral("OUTCLIENT");

// The view's own pointer shapes, 32 x 32 with the hot spot in the middle: 351 a split bar with
// arrows left and right, 352 an arrow right, 353 an arrow down, 354 a diagonal arrow, 356 a double
// arrow up and down, 357 a double arrow left and right.
QCursor viewCursor(int id)
{
    // Each id is drawn once and then served from this table. An id the switch doesn't know gets
    // the shape of 357 but is stored under its own number.
    static QHash<int, QCursor> cache;
    if (auto it = cache.constFind(id); it != cache.constEnd())
        return *it;
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath path;
    const auto arrow = [&path](QPointF tip, QPointF back, QPointF side) {
        // A filled head at tip, pointing away from back, its half-width along side.
        const QPointF base = tip + (back - tip) * 0.45;
        // The head takes 45 % of the way from tip to back. With tip (4, 16) and back (12, 16) the
        // base lies at x = 7.6, and a side of (0, 5) spreads it from y = 11 to y = 21.
        path.moveTo(tip);
        path.lineTo(base + side);
        path.lineTo(base - side);
        path.closeSubpath();
        path.addRect(QRectF(qMin(base.x(), back.x()) - (side.y() != 0 ? 0.5 : 0),
                            qMin(base.y(), back.y()) - (side.x() != 0 ? 0.5 : 0),
                            qAbs(back.x() - base.x()) + (side.y() != 0 ? 1.5 : 0.0),
                            qAbs(back.y() - base.y()) + (side.x() != 0 ? 1.5 : 0.0)));
    };
    switch (id) {
    case 351:
        path.addRect(13, 6, 2, 20);
        path.addRect(17, 6, 2, 20);
        arrow(QPointF(4, 16), QPointF(12, 16), QPointF(0, 5));
        arrow(QPointF(28, 16), QPointF(20, 16), QPointF(0, 5));
        break;
    case 352:
        arrow(QPointF(26, 16), QPointF(6, 16), QPointF(0, 6));
        break;
    case 353:
        arrow(QPointF(16, 26), QPointF(16, 6), QPointF(6, 0));
        break;
    case 354:
        path.moveTo(24, 24);
        path.lineTo(24, 12);
        path.lineTo(12, 24);
        path.closeSubpath();
        path.moveTo(8, 6);
        path.lineTo(6, 8);
        path.lineTo(19, 21);
        path.lineTo(21, 19);
        path.closeSubpath();
        break;
    case 356:
        path.addRect(6, 15, 20, 2);
        arrow(QPointF(16, 3), QPointF(16, 13), QPointF(5, 0));
        arrow(QPointF(16, 29), QPointF(16, 19), QPointF(5, 0));
        break;
    case 357:
    default:
        path.addRect(15, 6, 2, 20);
        arrow(QPointF(3, 16), QPointF(13, 16), QPointF(0, 5));
        arrow(QPointF(29, 16), QPointF(19, 16), QPointF(0, 5));
        break;
    }
    // The white outline is drawn first and the black fill covers its inner half, so a thin white
    // rim keeps the shape visible on a dark ground.
    p.setPen(QPen(Qt::white, 2));
    p.drawPath(path);
    p.fillPath(path, Qt::black);
    // The painter has to let go of the pixmap before the cursor is made from it.
    p.end();
    const QCursor cursor(pixmap, 16, 16);
    cache.insert(id, cursor);
    return cursor;
}

} // namespace

// ----------------------------------------------------------------------------- hit testing

QoHitResult CQoFormView::HitTest(int x, int y)
{
    // Returned untouched, this means that the point hit nothing.
    QoHitResult hit;
    const int perPage = RowCount(false);
    if (perPage <= 0)
        return hit;
    // dc hands the first visible row to RowPosition and CellRect, so body rows are placed as they
    // are currently scrolled.
    QoViewDC dc;
    dc.firstRow = verticalScrollBar()->value();
    if (y < RowPosition(false, 0, dc, kHead) || y >= RowPosition(false, m_layout.footerRows, dc, kFoot))
        return hit;
    // Looks for the first row whose lower edge, taken as the top of row r + 1, lies below y, and
    // tests only that row's fields. A point between two fields leaves hit untouched. Where fields
    // overlap, the one with the highest index wins because the inner loop runs on.
    const auto fieldRows = [&](const QString& area, int rows) {
        for (int r = 0; r < rows; ++r) {
            if (RowPosition(false, r + 1, dc, area) <= y)
                continue;
            for (int f = 0; f < CellCount(r, area); ++f)
                if (CellRect(r, f, area, dc).contains(x, y)) {
                    hit.row = r;
                    hit.column = f;
                    hit.key = area;
                }
            break;
        }
    };
    if (y < RowPosition(false, 0, dc, kFormHead)) {
        fieldRows(kHead, m_layout.headerRows);
        return hit;
    }
    if (y >= RowPosition(false, 0, dc, kFoot)) {
        fieldRows(kFoot, m_layout.footerRows);
        return hit;
    }
    // The table: column-head rows, the visible body rows, the column-foot rows.
    const int first = dc.firstRow;
    // The walk goes down the table one row at a time, from the column head through the body to the
    // column foot. Each test at the top of the loop passes on to the next area when the current
    // one has run out of rows, so an area without rows is skipped in the same pass.
    QString area = kFormHead;
    int row = 0;
    bool appended = false;
    for (;;) {
        if (area == kFormHead && row >= m_layout.headRows) {
            area = kText;
            row = first;
        }
        if (area == kText) {
            if (m_editMode && !appended && row == m_layout.bodyRows && row < first + perPage) {
                // A click in the room below a filled last row asks for a new row there.
                appended = true;
                // This makes HitTest more than a query: a call can raise bodyRows and alter the
                // scroll range. appended limits it to one attempt per call. If a row was added,
                // row is now below bodyRows and the walk tests the new row; if not, it goes on to
                // the foot.
                AppendRowIfFilled(false, m_layout.bodyRows - 1);
                UpdateScrollSizes(false);
            }
            // The body ends at its last row or at the end of the visible page, whichever comes
            // first. With first 10 and perPage 20 the rows 10 to 29 are tested.
            if (row >= m_layout.bodyRows || row >= first + perPage) {
                area = kFormFoot;
                row = 0;
            }
        }
        if (area == kFormFoot && row >= m_layout.footRows)
            return hit;
        // The last 3 pixels of a row count as the next row, so a horizontal border is reported
        // with the row below it. With the lower edge at 100, y = 96 stays in the row and y = 97
        // moves on, where it lies above the next row's inner rectangle and gets the V key.
        if (y < RowPosition(false, row + 1, dc, area) - 3)
            break;
        ++row;
    }
    hit.row = row;
    hit.key = area;
    for (int c = 0; c < m_layout.columnCount; ++c) {
        const QRect cell = CellRect(row, c, area, dc);
        // Inside this rectangle the point is in the cell proper. The margin of 6 pixels at the
        // sides and 3 at top and bottom belongs to the borders, so a border between two columns
        // can be caught from both sides.
        const QRect inner(QPoint(cell.left() + 6, cell.top() + 3), QPoint(cell.right() - 6, cell.bottom() - 3));
        // Set before the border tests, so an H key carries the column to the right of the border.
        // With 3 columns the border between 0 and 1 is reported as 1 and the outer right edge as
        // 3. DragBorder subtracts 1 to get the column to size.
        hit.column = c;
        if (inner.contains(x, y))
            return hit;
        // The strip above the first foot row counts as outside the table. DragBorder accepts only
        // TEXTH and TEXTV, so no drag starts there.
        if (area == kFormFoot && row == 0 && y < inner.top()) {
            hit.key = kOutClient;
            return hit;
        }
        if (x < inner.left()) {
            // At the left edge of the table L stands for the row selection strip, which takes in
            // every x further left too. If column 0 has no width, the edge is instead treated as
            // the border of column 0, reported as column 1, so that a drag can open it again.
            if (c > 0) {
                hit.key += u'H';
            } else if (m_layout.columnCount > 1 && m_layout.workWidths.value(0) <= 0) {
                hit.key += u'H';
                hit.column = 1;
            } else {
                hit.key += u'L';
            }
            return hit;
        }
        if (c == m_layout.columnCount - 1 && x > inner.right()) {
            hit.key += u'H';
            hit.column = m_layout.columnCount;
            return hit;
        }
        if (y < inner.top()) {
            hit.key += u'V';
            return hit;
        }
        if (area == kFormFoot && row == m_layout.footRows - 1 && y > inner.bottom()) {
            hit.key += u'V';
            ++hit.row;
            return hit;
        }
    }
    // Row and column keep the values from the walk here, so a caller must look at the key before
    // using them.
    hit.key = kOutClient;
    return hit;
}

bool CQoFormView::IsInSelection(int row, int column, const QString& area)
{
    // Both ends of the selection are inclusive, and the comparison relies on GetSelectionRect
    // giving the smaller row and column first.
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (NormalizeAreaName(area) != kText || !GetSelectionRect(c1, r1, c2, r2))
        return false;
    return row >= r1 && row <= r2 && column >= c1 && column <= c2;
}

void CQoFormView::SetMouseCursor(int, int, const QoHitResult& hit)
{
    QWidget* target = viewport();
    // The selection test comes first, so a selected cell shows the plain arrow whatever its key
    // would give.
    if (IsInSelection(hit.row, hit.column, hit.key)) {
        target->setCursor(Qt::ArrowCursor);
        return;
    }
    const QString& key = hit.key;
    if (key == QStringLiteral("TEXTH")) {
        if (hit.column >= m_layout.columnCount) {
            target->setCursor(viewCursor(357));
            return;
        }
        // hit.column is the column right of the border, and a width of 0 or less counts as hidden.
        // If columns 0 and 1 are visible and 2 is hidden, the border reported as 2 gets the split
        // bar 351; with all three visible it gets 357.
        bool visibleBefore = false;
        for (int c = 0; c < hit.column; ++c)
            visibleBefore = visibleBefore || m_layout.workWidths.value(c) > 0;
        // The drag will open the hidden column right of the border.
        const bool opens = !visibleBefore || m_layout.workWidths.value(hit.column) <= 0;
        target->setCursor(viewCursor(opens ? 351 : 357));
    } else if (key == QStringLiteral("TEXTV") || (key == QStringLiteral("FORMFOOTV") && hit.row == 0)) {
        target->setCursor(viewCursor(356));
    } else if (key == QStringLiteral("TEXTL")) {
        // 352, 353 and 354 appear for the three keys on which a press calls SelectRowsOrColumns.
        // The key lists here and in the press and move handlers have to agree.
        target->setCursor(viewCursor(352));
    } else if (key == kFormHead) {
        target->setCursor(viewCursor(353));
    } else if (key == QStringLiteral("FORMHEADL")) {
        target->setCursor(viewCursor(354));
    } else if (key == kFoot) {
        target->setCursor(Qt::IBeamCursor);
    } else {
        target->setCursor(Qt::ArrowCursor);
    }
}

// ----------------------------------------------------------------------------- border drags

void CQoFormView::DragBorder(const QString& phase, const QoHitResult& hit, int x, int y)
{
    // DOWN records which border is held, MOVE moves the line and UP applies the change. The border
    // is kept in members because the hit under the pointer changes during the drag and the release
    // passes an empty one. DOWN also runs on into the drawing below, so the line shows at once.
    if (phase == QStringLiteral("DOWN")) {
        if (hit.key != QStringLiteral("TEXTH") && hit.key != QStringLiteral("TEXTV"))
            return;
        m_mouseState = 2;
        m_dragKind = hit.key;
        m_dragRow = hit.row;
        m_dragColumn = hit.column;
        m_dragStart = QPoint(x, y);
    }
    if (m_mouseState != 2)
        return;
    QoViewDC dc;
    dc.firstRow = verticalScrollBar()->value();
    const int formTop = RowPosition(false, 0, dc, kFormHead);
    const int footTop = RowPosition(false, 0, dc, kFoot);
    // Keeps the line within the table: not left of its first grid line, and between the top of the
    // column head and the top of the foot fields.
    x = qMax(x, GridLineX(0, false, kText));
    y = qBound(formTop, y, footTop);
    const bool column = m_dragKind == QStringLiteral("TEXTH");
    if (phase != QStringLiteral("UP")) {
        // The tracking line, a one-pixel line across the table.
        if (!m_dragLine) {
            // Created at the first drag, owned by the viewport and afterwards only hidden and
            // shown. It must not take mouse events, since it lies right under the pointer.
            m_dragLine = new QWidget(viewport());
            m_dragLine->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_dragLine->setAutoFillBackground(true);
            QPalette palette = m_dragLine->palette();
            palette.setColor(QPalette::Window, Qt::black);
            m_dragLine->setPalette(palette);
        }
        // x includes the scroll offset, which has to come off again because the line is placed in
        // viewport coordinates.
        const int scrollX = horizontalScrollBar()->value();
        if (column)
            m_dragLine->setGeometry(x - scrollX, formTop, 1, qMax(1, footTop - formTop));
        else
            m_dragLine->setGeometry(GridLineX(0, false, kText) - scrollX, y,
                                    qMax(1, GridLineX(m_layout.columnCount, false, kText) - GridLineX(0, false, kText)),
                                    1);
        m_dragLine->show();
        return;
    }
    if (m_dragLine)
        m_dragLine->hide();
    if (!column) {
        // A press and release at the same height is a click and changes nothing.
        if (y == m_dragStart.y())
            return;
        const auto screenSpacing = [this] { return RowSpacing(kText, false); };
        // The whole drag distance is added to the one spacing shared by the body rows, whichever
        // border was held. With 20 pixels before and a drag of 5 down, 25 is wanted, stored as 125
        // at a scale of 0.2. A wish of 2 or less becomes 3.
        const int before = screenSpacing();
        const int wanted = before + (y - m_dragStart.y());
        const double spacing = wanted > 2 ? wanted : 3;
        // The stored spacing is in fifths of a pixel; the small epsilon keeps 3 / 0.2 at 15.
        m_layout.pageSet.SetValue(CQoPageSet::ColPageRow, int(spacing / m_layout.screenSpacingScale + 1e-6));
        // The spacing is read back through RowSpacing, since the stored whole number may come out
        // smaller than what was asked for.
        if (screenSpacing() < 3)
            m_layout.pageSet.SetValue(CQoPageSet::ColPageRow, int(3 / m_layout.screenSpacingScale + 1e-6));
        // Neither the screen nor a printed page may be left without a body row.
        while (screenSpacing() > 2 && m_layout.RowsThatFit(false, ClientSize().height()) < 1)
            m_layout.pageSet.SetValue(CQoPageSet::ColPageRow, m_layout.pageSet.Value(CQoPageSet::ColPageRow) - 1);
        // The printed spacing is a value of its own. The limit of 2 ends the loop even when no row
        // fits at that spacing.
        while (RowSpacing(kText, true) > 2 && RowCount(true) < 1)
            m_layout.pageSet.SetValue(CQoPageSet::ColPrtPageRow, m_layout.pageSet.Value(CQoPageSet::ColPrtPageRow) - 1);
        if (screenSpacing() != before) {
            m_rowCache = 0;
            UpdateScrollSizes(true);
            verticalScrollBar()->setValue(0);
        }
        return;
    }
    // The column left of the border is the one to size, held within the existing columns.
    int sized = qBound(0, m_dragColumn - 1, qMax(0, m_layout.columnCount - 1));
    const int d = x - m_dragStart.x();
    const int left = GridLineX(0, false, kText);
    const int right = GridLineX(m_layout.columnCount, false, kText);
    // Pixels per unit of column width: a table 600 pixels wide with 120 units has 5 pixels per
    // unit.
    const double perUnit = double(right - left) / m_layout.TableUnits();
    if (d < 0) {
        // A hidden column can't get narrower, so a drag to the left goes to the nearest visible
        // column on that side, or to column 0.
        while (sized > 0 && m_layout.workWidths.value(sized) <= 0)
            --sized;
    } else if (d > 0) {
        // A drag to the right opens the last of the hidden columns that directly follow the
        // border. With sized 1, columns 2 and 3 hidden and 4 visible, c stops at 4 and column 3 is
        // sized. Without hidden columns sized stays as it is.
        int c = sized + 1;
        while (c < m_layout.columnCount && m_layout.workWidths.value(c) <= 0)
            ++c;
        if (c > sized + 1)
            sized = c - 1;
    }
    if (d == 0 || perUnit <= 0)
        return;
    // The new width is the old one plus the drag, at least 0. A 50 pixel column dragged by 12 at 5
    // pixels per unit gives 62 / 5, cut to 12 units.
    const int pixels = qMax(0, d + GridLineX(sized + 1, false, kText) - GridLineX(sized, false, kText));
    SetColumnWidth(sized, int(pixels / perUnit));
    // The stored edges belong to the old widths and must go before the scroll sizes are worked
    // out.
    m_layout.edges.clear();
    UpdateScrollSizes(true);
}

// ----------------------------------------------------------------------------- mouse messages

void CQoFormView::mousePressEvent(QMouseEvent* event)
{
    // Only x gets a scroll offset. Vertical scrolling goes by rows and reaches HitTest through the
    // first visible row.
    const QPoint p(int(event->position().x()) + horizontalScrollBar()->value(), int(event->position().y()));
    if (event->button() == Qt::RightButton) {
        // A selection stays for the context menu; otherwise the clicked cell becomes current.
        // Characters selected in one cell stay only for a click on that cell: a cell entered by
        // a key has its whole text selected, and a click elsewhere goes to the other cell.
        const QoHitResult hit = RowCount(false) > 0 ? HitTest(p.x(), p.y()) : QoHitResult();
        const bool oneArea = NormalizeAreaName(m_anchorArea) == NormalizeAreaName(m_cursorArea);
        // block means that anchor and cursor are in different cells of one area; inCell means that
        // characters are selected in the current cell and the click fell on that cell.
        const bool block = oneArea && (m_anchorRow != m_cursorRow || m_anchorColumn != m_cursorColumn);
        const bool inCell = oneArea && !block && m_anchorCaret != m_caretPos && hit.row == m_cursorRow
                            && hit.column == m_cursorColumn
                            && NormalizeAreaName(hit.key) == NormalizeAreaName(m_cursorArea);
        if (!block && !inCell && RowCount(false) > 0) {
            if (hit.key == kText || hit.key == kHead || hit.key == kFoot)
                SetCurrentCell(hit.row, hit.column, m_caretPos, hit.key, 1, p.x(), p.y());
        }
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    event->accept();
    if (RowCount(false) <= 0)
        return;
    setFocus(Qt::MouseFocusReason);
    const QoHitResult hit = HitTest(p.x(), p.y());
    // Set only around the selection calls below and cleared right after them.
    m_shiftHeld = event->modifiers() & Qt::ShiftModifier;
    if (hit.key == QStringLiteral("TEXTL") || hit.key == kFormHead || hit.key == QStringLiteral("FORMHEADL")) {
        SelectRowsOrColumns(hit.row, hit.column, hit.key);
    } else if (hit.key == kText || hit.key == kHead || hit.key == kFoot) {
        // The caret goes to the clicked character.
        SetCurrentCell(hit.row, hit.column, CaretAtPoint(hit.row, hit.column, hit.key, p.x()), hit.key, 1, p.x(),
                       p.y());
    }
    m_shiftHeld = false;
    m_mouseHeld = true;
    // Must be set before DragBorder, which raises it to 2 when a border was hit. Set afterwards,
    // it would cancel the drag.
    m_mouseState = 1;
    DragBorder(QStringLiteral("DOWN"), hit, p.x(), p.y());
}

void CQoFormView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (RowCount(false) <= 0)
        return;
    const QPoint p(int(event->position().x()) + horizontalScrollBar()->value(), int(event->position().y()));
    const QoHitResult hit = HitTest(p.x(), p.y());
    // The tip gets the plain viewport position, without the scroll offset that p carries.
    ShowCellTip(event->buttons(), int(event->position().x()), int(event->position().y()), hit.row, hit.column,
                hit.key);
    if (m_mouseState == 0) {
        SetMouseCursor(p.x(), p.y(), hit);
        return;
    }
    if (m_mouseState == 2) {
        DragBorder(QStringLiteral("MOVE"), hit, p.x(), p.y());
        return;
    }
    // With the button held in state 1, each move carries the selection on to the cell or strip
    // under the pointer. The body cell is set only when it differs from the current one, so small
    // moves within a cell leave the caret alone.
    if (hit.key == QStringLiteral("TEXTL") || hit.key == kFormHead || hit.key == QStringLiteral("FORMHEADL"))
        SelectRowsOrColumns(hit.row, hit.column, hit.key);
    else if (hit.key == kText && (hit.row != m_cursorRow || hit.column != m_cursorColumn))
        SetCurrentCell(hit.row, hit.column, 0, hit.key, 1, p.x(), p.y());
    HideValueList();
}

void CQoFormView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p(int(event->position().x()) + horizontalScrollBar()->value(), int(event->position().y()));
    // DragBorder needs state 2 to apply the drag, so the state is reset only after it.
    if (m_mouseState == 2)
        DragBorder(QStringLiteral("UP"), QoHitResult{}, p.x(), p.y());
    m_mouseState = 0;
    m_mouseHeld = false;
}

void CQoFormView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    // The first press of the double click has already dealt with the cell under the pointer, so no
    // hit test is needed here.
    if (event->button() == Qt::LeftButton)
        SelectCellValue();
}

void CQoFormView::ShowCellTip(Qt::MouseButtons buttons, int x, int y, int row, int column, const QString& area)
{
    // While a button is down nothing is done, so a tip can't start during a selection or a drag.
    if (!m_tip || buttons != Qt::NoButton)
        return;
    if (IsValueListVisible()) {
        m_tip->hide();
        return;
    }
    // A border key ("TEXTH" ...) or the title is no cell with a tip.
    if (!IsTipArea(area) || m_tip->IsBusy())
        return;
    m_tip->SetPending(CQoViewTip::Cell{NormalizeAreaName(area), row, column, x, y});
}

QString CQoFormView::GetCellHint(int row, int column, const QString& area)
{
    // Only a CQoDoc supplies hints; with any other document the hint is empty. The flag it reports
    // is not used here.
    auto* doc = qobject_cast<CQoDoc*>(m_doc.data());
    if (!doc)
        return QString();
    int flag = 0;
    return doc->GetCellTip(row, column, NormalizeAreaName(area), &flag);
}
