/*
 * Draws the report grid on the screen or, while m_print is set, as a block of a printed page, and
 * scrolls it by whole columns and rows. The first visible column and row are the shared scroll
 * state: positions are counted from them, and the scroll bars mirror them. A repaint goes from
 * paintEvent to the headers and then cell by cell through drawCell, which paints content first and
 * lines on top. Cell text passes through LayoutRichText twice, once without a painter to measure
 * it and once to draw it.
 */
#include "reports/document/CQobbView.h"

#include "controls/app/CtrlFonts.h"
#include "controls/dialogs/ContrastColor.h"
#include "foundation/util/CellNames.h"
#include "reports/model/RichCellText.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>

namespace {

// Characters that stand for the page number and page count; the screen shows neither.
constexpr QChar kPageNumber(20);
constexpr QChar kPageCount(21);

QColor paletteColour(QPalette::ColorRole role)
{
    return QGuiApplication::palette().color(role);
}

QColor colourOf(quint32 colorRef)
{
    return ColorOfColorRef(int(colorRef));
}

// One run of equally formatted characters of a rich text, or a gap mark of distributed text.
struct RichRun {
    // Empty for a gap mark, which carries only the place where extra width goes in.
    QString text;
    QFont font;
    QColor colour;
    bool gap = false;
};

} // namespace

CQobbView::CQobbView(CQobbDocState* state, QWidget* parent)
    : QAbstractScrollArea(parent), m_state(state), m_runDialog(defaultDialogRunner())
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    viewport()->setMouseTracking(true);
    // paintEvent fills the whole viewport itself, so Qt need not do it beforehand.
    viewport()->setAutoFillBackground(false);
    m_dragTimer.setInterval(kDragTimerMs);
    // Only wired up here; the timer is not started by the constructor.
    connect(&m_dragTimer, &QTimer::timeout, this, &CQobbView::DragTick);
    updateScrollBars();
}

CQobbView::~CQobbView() = default;

// ----------------------------------------------------------------------------- geometry

int CQobbView::Zoom() const
{
    return Table().nScrFact > 0 ? Table().nScrFact : 100;
}

int CQobbView::ColPixels(int col) const
{
    // Each width is cut to whole pixels on its own, so a position must be the sum of these results
    // and not a scaled sum of widths. At 1.5 pixels per unit two columns of 25 take 37 + 37 = 74
    // pixels, not 75. A column without a stored width counts as 0.
    if (m_print)
        return int(Table().colWidths.value(col) * m_print->unitX);
    return int(Table().colWidths.value(col) * (Zoom() * kScreenScale) / 100);
}

int CQobbView::RowPixels(int row) const
{
    if (m_print)
        return int(Table().rowHeights.value(row) * m_print->unitY);
    return int(Table().rowHeights.value(row) * (Zoom() * kScreenScale) / 100);
}

int CQobbView::ColLeft(int col) const
{
    // A printed block starts at its own place on the page.
    int x = m_print ? m_print->origin.x() : HeaderWidth();
    // At most one of the two loops runs. With headers 40 wide, columns of 20 and first visible
    // column 3, column 5 starts at 80 and column 1 at 0. Columns scrolled off to the left thus
    // still have a usable position, which merged blocks beginning there depend on.
    const int first = m_print ? m_print->firstCol : m_firstCol;
    for (int c = first; c < col; ++c)
        x += ColPixels(c);
    for (int c = col; c < first; ++c)
        x -= ColPixels(c);
    return x;
}

int CQobbView::RowTop(int row) const
{
    int y = m_print ? m_print->origin.y() : HeaderHeight();
    // Counted from the first visible row in the same way as ColLeft, upwards as well as downwards.
    const int first = m_print ? m_print->firstRow : m_firstRow;
    for (int r = first; r < row; ++r)
        y += RowPixels(r);
    for (int r = row; r < first; ++r)
        y -= RowPixels(r);
    return y;
}

int CQobbView::fontPixels(int height) const
{
    if (m_print)
        return int(height * m_print->fontScale);
    // Whole-number division rounds down: a height of 15 at 90 percent gives 13.
    return height * Zoom() / 100;
}

QFontMetrics CQobbView::metricsOf(const QFont& font) const
{
    // On paper the text is measured as the printer will set it.
    if (m_print && m_print->device)
        return QFontMetrics(font, m_print->device);
    return QFontMetrics(font);
}

QRect CQobbView::CellRect(int col, int row) const
{
    return QRect(ColLeft(col), RowTop(row), ColPixels(col), RowPixels(row));
}

QRect CQobbView::DataArea() const
{
    if (m_print)
        return m_print->area;
    // The headers take their share at the left and top only; drawing is clipped to what remains.
    const QRect all = viewport()->rect();
    return all.adjusted(HeaderWidth(), HeaderHeight(), 0, 0);
}

void CQobbView::updateScrollBars()
{
    const CQobb& t = Table();
    // The bars count columns and rows, not pixels, and reach to the last one, so that it can stand
    // first in the window. The range is set before the value because a slider limits its value to
    // its range.
    horizontalScrollBar()->setRange(0, qMax(0, t.nColNum - 1));
    verticalScrollBar()->setRange(0, qMax(0, t.nRowNum - 1));
    // The page step is an estimate from the first visible column or row. The inner qMax keeps a
    // hidden one, with size 0, from causing a division by zero.
    horizontalScrollBar()->setPageStep(qMax(1, DataArea().width() / qMax(1, ColPixels(m_firstCol))));
    verticalScrollBar()->setPageStep(qMax(1, DataArea().height() / qMax(1, RowPixels(m_firstRow))));
    horizontalScrollBar()->setValue(m_firstCol);
    verticalScrollBar()->setValue(m_firstRow);
}

void CQobbView::ScrollTo(int firstCol, int firstRow)
{
    // Without cells the upper bounds below would be -1, under the lower bound of 0.
    if (!m_state->HasCells())
        return;
    m_firstCol = qBound(0, firstCol, Table().nColNum - 1);
    m_firstRow = qBound(0, firstRow, Table().nRowNum - 1);
    // Unblocked, the horizontal bar's change would call scrollContentsBy, which reads both bars.
    // The vertical bar still holds the old row at that moment, so the new m_firstRow would be
    // overwritten.
    const QSignalBlocker h(horizontalScrollBar()), v(verticalScrollBar());
    horizontalScrollBar()->setValue(m_firstCol);
    verticalScrollBar()->setValue(m_firstRow);
    viewport()->update();
}

void CQobbView::scrollContentsBy(int, int)
{
    if (!m_state->HasCells())
        return;
    // The distances passed in are ignored because they are columns and rows; the new positions are
    // read from the bars and the whole viewport is painted again instead of being shifted.
    m_firstCol = horizontalScrollBar()->value();
    m_firstRow = verticalScrollBar()->value();
    viewport()->update();
}

void CQobbView::RedrawAll(bool resetScroll)
{
    // Does not go back to the top: the position is only pulled into a table that may have shrunk.
    // With row 40 first and 10 rows left, row 9 becomes the first; an empty table gives 0.
    if (resetScroll) {
        m_firstCol = qBound(0, m_firstCol, qMax(0, Table().nColNum - 1));
        m_firstRow = qBound(0, m_firstRow, qMax(0, Table().nRowNum - 1));
        const QSignalBlocker h(horizontalScrollBar()), v(verticalScrollBar());
        updateScrollBars();
    }
    viewport()->update();
}

void CQobbView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The page steps depend on the window size. Blocking the bars keeps the update from coming
    // back as a scroll.
    const QSignalBlocker h(horizontalScrollBar()), v(verticalScrollBar());
    updateScrollBars();
}

void CQobbView::EnsureVisible(int col, int row, bool redraw)
{
    if (!m_state->HasCells())
        return;
    // One negative coordinate is enough to use the current cell for both.
    if (col < 0 || row < 0) {
        col = Table().edit.curCol;
        row = Table().edit.curRow;
    }
    const QRect area = DataArea();
    int firstCol = m_firstCol, firstRow = m_firstRow;
    // A row above the window becomes the first one. For a row below it the view moves no further
    // than needed: with 100 pixels of height, rows of 30 and target row 9, rows 9, 8 and 7 take 90
    // and row 6 no longer fits, so row 7 becomes the first. A row taller than the area is itself
    // put first.
    if (row < m_firstRow) {
        firstRow = row;
    } else if (RowTop(row) + RowPixels(row) > area.bottom() + 1) {
        // The first row from which the cell's bottom edge still fits.
        int height = RowPixels(row);
        firstRow = row;
        while (firstRow > 0 && height + RowPixels(firstRow - 1) <= area.height())
            height += RowPixels(--firstRow);
    }
    // The same for columns, independently of the rows, so one call may move both ways.
    if (col < m_firstCol) {
        firstCol = col;
    } else if (ColLeft(col) + ColPixels(col) > area.right() + 1) {
        int width = ColPixels(col);
        firstCol = col;
        while (firstCol > 0 && width + ColPixels(firstCol - 1) <= area.width())
            width += ColPixels(--firstCol);
    }
    // ScrollTo repaints by itself, so the redraw flag matters only when the position stays.
    if (firstCol != m_firstCol || firstRow != m_firstRow)
        ScrollTo(firstCol, firstRow);
    else if (redraw)
        viewport()->update();
}

void CQobbView::UpdateCell(int col, int row)
{
    // Each cell of a merged block paints its own piece of the common text, so a change in one of
    // them has to repaint the block from its first to its last cell.
    const CellFormat f = cellFormat(col, row);
    const bool acrossCols = f.hAlign > 3, acrossRows = f.vAlign == 4;
    const QRect first = CellRect(acrossCols ? f.blockStart.first : col, acrossRows ? f.blockStart.second : row);
    const QRect last = CellRect(acrossCols ? f.blockEnd.first : col, acrossRows ? f.blockEnd.second : row);
    // The lines reach a few pixels beyond the cell.
    viewport()->update(first.united(last).adjusted(-3, -3, 3, 3));
}

void CQobbView::PageDown()
{
    if (!m_state->HasCells())
        return;
    // Forward to the first row that reaches past the data area, at least one.
    const int bottom = DataArea().bottom();
    // A row cut off at the bottom is shown in full on the next page: with 100 pixels and rows of
    // 30, rows 0 to 2 fit and row 3 becomes the first.
    int row = m_firstRow;
    while (row < Table().nRowNum - 1 && RowTop(row) + RowPixels(row) <= bottom + 1)
        ++row;
    // The inner limit moves on by one row even when the first row alone is taller than the window,
    // but not past the last row.
    ScrollTo(m_firstCol, qMax(row, qMin(m_firstRow + 1, Table().nRowNum - 1)));
}

void CQobbView::PageUp()
{
    if (!m_state->HasCells())
        return;
    const int height = DataArea().height();
    // Adds up the rows above that fit into the window: from row 10, with rows of 30 and 100
    // pixels, it stops at row 7. The last step then makes sure of at least one row, stopping at
    // row 0.
    int row = m_firstRow, used = 0;
    while (row > 0 && used + RowPixels(row - 1) <= height)
        used += RowPixels(--row);
    ScrollTo(m_firstCol, qMin(row, qMax(0, m_firstRow - 1)));
}

void CQobbView::wheelEvent(QWheelEvent* event)
{
    // One row per event, however large the turn.
    if (m_state->HasCells())
        ScrollTo(m_firstCol, m_firstRow + (event->angleDelta().y() <= 0 ? 1 : -1));
    // Accepted even without cells, so the event does not go on to the parent window.
    event->accept();
}

// ----------------------------------------------------------------------------- rich text

QSize CQobbView::LayoutRichText(const QString& text, QPainter* painter, int x, int top, int stopAt, int gap,
                                const QColor& background, int selFrom, int selTo, bool inverted) const
{
    // Split into runs by the format codes, the running state starting from the cell default.
    QoLogFont state = DefaultCellFont();
    // Holds until the text brings a colour code of its own, and follows the palette rather than
    // being fixed to black.
    QColor colour = paletteColour(QPalette::WindowText);
    const auto fontOf = [this](const QoLogFont& f) {
        QFont font(f.faceName);
        // Qt needs a pixel size above zero, which a small zoom could otherwise round away.
        font.setPixelSize(qMax(1, fontPixels(f.height)));
        font.setWeight(QFont::Weight(qBound(100, f.weight, 900)));
        font.setItalic(f.italic);
        font.setUnderline(f.underline);
        font.setStrikeOut(f.strikeOut);
        return font;
    };
    // First pass: the text is cut where the format changes, and each run keeps the font and colour
    // in force at its place. The loop has no step of its own, so each branch must move i forward
    // or it would not end.
    QList<RichRun> runs;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text.at(i);
        if (c == kRichEsc) {
            const QChar letter = i + 1 < n ? text.at(i + 1) : QChar();
            if (letter == u'I') {
                runs.append({QString(), fontOf(state), colour, true});
                i += 2;
            } else if (!letter.isNull() && letter < u'I') {
                // A two-character code changes the running font only. It is parsed alone with the
                // current state as its starting point, and the colour goes into a dummy so that
                // the running colour stays.
                QString one = QString(kRichEsc) + letter;
                QoLogFont next;
                int dummy = 0;
                ParseRichCellText(one, 0, next, dummy, &state, &dummy);
                state = next;
                i += 2;
            } else if (letter == u'O' || letter == u'P' || letter == u'Q') {
                // These codes carry a value that ends at kRichFs. If the end mark is missing, only
                // the escape character is skipped and the rest is shown as ordinary text.
                const qsizetype fs = text.indexOf(kRichFs, i + 2);
                if (fs < 0) {
                    ++i;
                    continue;
                }
                // ref is both the starting colour and the result.
                int ref = ColorRefOf(colour);
                QoLogFont next;
                ParseRichCellText(text.mid(i, fs - i + 1), 0, next, ref, &state, &ref);
                state = next;
                colour = ColorOfColorRef(ref);
                i = fs + 1;
            } else {
                // An unknown code, or an escape character at the very end, loses just the escape
                // character.
                ++i;
            }
            continue;
        }
        qsizetype end = text.indexOf(kRichEsc, i);
        if (end < 0)
            end = n;
        QString piece = text.mid(i, end - i);
        // Replaced before measuring, so widths, alignment and character counts use the real
        // digits: page 12 takes two characters where the text holds one.
        if (m_print) {
            piece.replace(kPageNumber, QString::number(m_printPage));
            piece.replace(kPageCount, QString::number(m_printPageCount));
        } else {
            piece.remove(kPageNumber);
            piece.remove(kPageCount);
        }
        if (!piece.isEmpty())
            runs.append({piece, fontOf(state), colour, false});
        i = end;
    }

    // Measure, stopping after stopAt visible characters.
    int height = metricsOf(fontOf(state)).height();
    int width = 0;
    int counted = 0;
    QList<RichRun> laid;
    for (RichRun run : runs) {
        if (stopAt >= 0 && counted >= stopAt)
            break;
        if (run.gap) {
            width += gap;
            laid.append(run);
            continue;
        }
        // Only visible characters count towards stopAt, not codes or gaps. With stopAt 5 and runs
        // of 3 and 4 characters, the second run is cut to 2. The run is a copy, so the list stays
        // whole.
        if (stopAt >= 0 && counted + run.text.size() > stopAt)
            run.text.truncate(stopAt - counted);
        counted += int(run.text.size());
        const QFontMetrics metrics = metricsOf(run.font);
        height = qMax(height, metrics.height());
        width += metrics.horizontalAdvance(run.text);
        laid.append(run);
    }
    // Drawing cannot begin earlier: the baselines need the height of the tallest run of the line.
    if (!painter)
        return QSize(width, height);

    int pos = x;
    // Counts visible characters over all runs, gaps left out, in the same units as stopAt and the
    // selection bounds.
    int index = 0;
    for (const RichRun& run : laid) {
        if (run.gap) {
            pos += gap;
            continue;
        }
        const QFontMetrics metrics = metricsOf(run.font);
        // Measured from the bottom of the line, so runs of different sizes all have their descent
        // end at the same lower edge.
        const int baseline = top + height - metrics.descent();
        painter->setFont(run.font);
        // A text selection shows in contrasting colours, character by character.
        for (qsizetype k = 0; k < run.text.size(); ++k, ++index) {
            const QString ch = run.text.mid(k, 1);
            const int w = metrics.horizontalAdvance(ch);
            // The two ends may come in either order and the later one is excluded: from 5 to 2
            // selects characters 2, 3 and 4.
            const bool selected = selFrom >= 0 && index >= qMin(selFrom, selTo) && index < qMax(selFrom, selTo);
            QColor back = background;
            QColor fore = inverted ? ContrastColor(run.colour, false) : run.colour;
            if (selected) {
                // An invalid background means that the caller has painted it already. Contrast is
                // then taken from the window's base colour, and unselected characters are drawn
                // without a fill.
                back = ContrastColor(background.isValid() ? background : paletteColour(QPalette::Base), false);
                fore = ContrastColor(run.colour, false);
            }
            if (back.isValid())
                painter->fillRect(QRect(pos, top, w, height), back);
            painter->setPen(fore);
            painter->drawText(pos, baseline, ch);
            pos += w;
        }
    }
    return QSize(width, height);
}

// ----------------------------------------------------------------------------- drawing

QList<int> CQobbView::StackBlockLines(int top, int height, const QList<int>& lineHeights)
{
    // Spare height is shared among the lines that have text. From top 10 with height 100 and lines
    // of 20, 0 and 30, each filled line gets 25 more: the tops are 22, 55 and 67. An empty line
    // takes no room but keeps its place in the result, so indexes still match. When the lines need
    // more than the height, they follow each other without spacing and run over the bottom.
    int used = 0, filled = 0;
    for (const int h : lineHeights) {
        used += h;
        filled += h > 0 ? 1 : 0;
    }
    const int spare = filled > 0 ? qMax(0, height - used) / filled : 0;
    QList<int> tops;
    int y = top;
    for (const int h : lineHeights) {
        tops << (h > 0 ? y + spare / 2 : y);
        if (h > 0)
            y += h + spare;
    }
    return tops;
}

CQobbView::CellFormat CQobbView::cellFormat(int col, int row) const
{
    const CQobb& t = Table();
    CellFormat f;
    // Lines are stored once per grid point: first is the line going down from it, second the one
    // going right. A cell therefore finds its left and top lines at its own point, its right line
    // at the next column's point and its bottom line at the next row's. Neighbouring cells share
    // the entry between them.
    const QoBbPair topLeft = t.lineStyles.value(t.PointIndex(col, row));
    const QoBbPair topRight = t.lineStyles.value(t.PointIndex(col + 1, row));
    const QoBbPair bottomLeft = t.lineStyles.value(t.PointIndex(col, row + 1));
    const QoBbColorPair cTopLeft = t.lineColors.value(t.PointIndex(col, row));
    const QoBbColorPair cTopRight = t.lineColors.value(t.PointIndex(col + 1, row));
    const QoBbColorPair cBottomLeft = t.lineColors.value(t.PointIndex(col, row + 1));
    // Sides are numbered 0 left, 1 top, 2 right, 3 bottom, so even numbers are vertical lines;
    // drawCellLines relies on this.
    f.lineStyle[0] = topLeft.first;
    f.lineStyle[1] = topLeft.second;
    f.lineStyle[2] = topRight.first;
    f.lineStyle[3] = bottomLeft.second;
    f.lineColour[0] = colourOf(cTopLeft.first);
    f.lineColour[1] = colourOf(cTopLeft.second);
    f.lineColour[2] = colourOf(cTopRight.first);
    f.lineColour[3] = colourOf(cBottomLeft.second);
    const int k = t.CellIndex(col, row);
    f.background = k < t.bkColors.size() ? colourOf(t.bkColors.at(k)) : QColor(Qt::white);
    f.hAlign = t.aligns.value(k).first;
    f.vAlign = t.aligns.value(k).second;
    // A cell without a stored block is a block of its own.
    f.blockStart = t.blockStarts.value(k, QoBbPair{col, row});
    f.blockEnd = t.blockEnds.value(k, QoBbPair{col, row});
    return f;
}

QFont CQobbView::headerFont() const
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(qMax(1, HeaderFontHeight()));
    font.setWeight(QFont::DemiBold);
    // Lets Qt choose a similar face where the named one is not installed.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void CQobbView::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    const QRect all = viewport()->rect();
    p.fillRect(all, paletteColour(QPalette::Base));
    if (!m_state->HasCells())
        return;
    drawHeaders(p);
    const CQobb& t = Table();
    int lastRow = -1, lastCol = -1;
    int y = RowTop(m_firstRow);
    // The loops visit each cell in the window even when it needs no repaint, because they also
    // find the last visible column and row.
    for (int row = m_firstRow; row < t.nRowNum && y <= all.bottom(); ++row) {
        int x = ColLeft(m_firstCol);
        for (int col = m_firstCol; col < t.nColNum && x <= all.right(); ++col) {
            // Only the cells the repaint reaches, lines included.
            const QRect cell(x - 3, y - 3, ColPixels(col) + 6, RowPixels(row) + 6);
            // The current cell is left out here and drawn after all others, so that its
            // neighbours' lines do not cover it.
            if ((col != t.edit.curCol || row != t.edit.curRow) && event->rect().intersects(cell))
                drawCell(p, col, row, false);
            lastCol = qMax(lastCol, col);
            x += ColPixels(col);
        }
        lastRow = row;
        y += RowPixels(row);
    }
    // Drawn only when it lies between the first and last visible cells.
    if (t.edit.curCol >= m_firstCol && t.edit.curRow >= m_firstRow && t.edit.curCol <= lastCol
        && t.edit.curRow <= lastRow)
        drawCell(p, t.edit.curCol, t.edit.curRow, true);
    // A dragged row or column boundary shows as an inverted line across the window.
    if (m_tracking) {
        // Exclusive-or with white inverts what lies beneath, so the line shows on light and dark
        // cells alike. A header hit with a row below 0 means that a column boundary is being
        // dragged, which gives an upright line.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        const bool columns = m_downHit.row < 0;
        p.fillRect(columns ? QRect(m_boundaryPos, 0, 1, all.height()) : QRect(0, m_boundaryPos, all.width(), 1),
                   Qt::white);
    }
}

void CQobbView::drawHeaders(QPainter& p)
{
    const CQobb& t = Table();
    const QRect all = viewport()->rect();
    const int hw = HeaderWidth(), hh = HeaderHeight();
    p.setFont(headerFont());
    // Light strips at the left and top and dark ones at the right and bottom make the header look
    // raised. A selected header has all its colours replaced by contrasting ones, text included.
    const auto drawHeader = [&](const QRect& r, const QString& label, bool selected) {
        QColor face = paletteColour(QPalette::Button);
        QColor text = paletteColour(QPalette::WindowText);
        QColor light = paletteColour(QPalette::Base);
        if (selected) {
            face = ContrastColor(face, false);
            text = ContrastColor(text, false);
            light = ContrastColor(light, false);
        }
        p.fillRect(r, face);
        p.fillRect(QRect(r.left(), r.top(), 2, r.height()), light);
        p.fillRect(QRect(r.left(), r.top(), r.width(), 2), light);
        p.save();
        // Keeps a long label off the edges; the saved state is restored before the dark edges are
        // drawn, which lie outside this clip.
        p.setClipRect(r.adjusted(2, 2, -1, -1));
        p.setPen(text);
        const QFontMetrics metrics(p.font());
        const int w = metrics.horizontalAdvance(label);
        p.drawText(r.left() + (r.width() - w) / 2, r.bottom() + 1 - 4, label);
        p.restore();
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), text);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), text);
    };
    // In the selection test -1 stands for the header side: both for the corner, the row for a
    // column header, the column for a row header.
    drawHeader(QRect(0, 0, hw, hh), QString(), m_state->IsInSelection(-1, -1));
    for (int col = m_firstCol, x = hw; col < t.nColNum && x <= all.right(); ++col) {
        const int w = ColPixels(col);
        // Hidden columns get no header but still pass through the loop, so the letters of those
        // after them stay right.
        if (w > 0)
            drawHeader(QRect(x, 0, w, hh), ColumnLetters(col), m_state->IsInSelection(col, -1));
        x += w;
    }
    for (int row = m_firstRow, y = hh; row < t.nRowNum && y <= all.bottom(); ++row) {
        const int h = RowPixels(row);
        if (h > 0)
            drawHeader(QRect(0, y, hw, h), QString::number(row + 1), m_state->IsInSelection(-1, row));
        y += h;
    }
}

void CQobbView::drawCell(QPainter& p, int col, int row, bool current)
{
    const CellFormat f = cellFormat(col, row);
    const bool selected = m_state->IsInSelection(col, row);
    p.save();
    // Lines and thick borders reach beyond the cell; the clip keeps them out of the headers or, on
    // paper, inside the printed area.
    p.setClipRect(DataArea());
    if (current)
        drawCurrentCell(p, col, row, f, selected);
    else
        drawCellContent(p, col, row, f, selected);
    drawCellLines(p, col, row, f, selected);
    if (current) {
        const QColor highlight = selected ? ContrastColor(paletteColour(QPalette::Highlight), false)
                                          : paletteColour(QPalette::Highlight);
        // The frame stands two pixels inside the cell on each side. In a cell 50 wide the outline
        // covers pixels 2 to 47, since drawRect paints one pixel more than the rectangle's width.
        p.setPen(highlight);
        p.setBrush(Qt::NoBrush);
        p.drawRect(CellRect(col, row).adjusted(2, 2, -3, -3));
    }
    p.restore();
}

void CQobbView::drawCellContent(QPainter& p, int col, int row, const CellFormat& f, bool selected)
{
    const QRect cell = CellRect(col, row);
    if (cell.width() <= 0 || cell.height() <= 0)
        return;
    const QColor back = selected ? ContrastColor(f.background, false) : f.background;
    // A merged cell fills its own area and then draws the text of the whole block clipped to
    // itself. The pieces join up across the block, and one cell can be repainted without the
    // others.
    if (f.vAlign == 4 || f.hAlign > 3) {
        p.fillRect(cell, back);
        p.save();
        p.setClipRect(cell.intersected(DataArea()));
        drawMergedContent(p, col, row, f, selected);
        p.restore();
        return;
    }
    // A thick line, style 2, covers one pixel inside the cell's left or top edge, so the fill
    // starts after it.
    QRect box = cell.adjusted(f.lineStyle[0] == 2 ? 1 : 0, f.lineStyle[1] == 2 ? 1 : 0, 0, 0);
    p.fillRect(box, back);
    const QString text = m_state->GetCellEditText(col, row, true);
    // Tested on the visible text because a string with nothing but format codes is not empty.
    if (GetVisibleText(text).isEmpty())
        return;
    p.save();
    const int q = quarterMm();
    // Text keeps five units from the sides and one unit plus two pixels from top and bottom: with
    // q at 1 that is 5 and 3 pixels.
    const QRect inset = box.adjusted(5 * q, q + 2, -5 * q, -(q + 2));
    p.setClipRect(inset.intersected(DataArea()));
    drawAlignedText(p, text, inset, f.hAlign, f.vAlign, selected);
    p.restore();
}

void CQobbView::drawAlignedText(QPainter& p, const QString& given, const QRect& box, int hAlign, int vAlign,
                                bool selected)
{
    QString text = given;
    QSize size = LayoutRichText(text, nullptr, 0, 0);
    int gap = 0;
    int x = box.left();
    // Text that fills the box or is wider stays at the left edge whatever its alignment, so its
    // beginning can be read.
    if (size.width() < box.width()) {
        if (hAlign == 1) {
            x = box.right() + 1 - size.width();
        } else if (hAlign == 2) {
            x = box.left() + (box.width() - size.width()) / 2;
        } else if (hAlign == 3) {
            // The spare width is divided among the marks and the two outer margins. With a box of
            // 100, a text of 40 and 4 marks, the gap is 60 / 6 = 10: the text starts 10 in and
            // grows by 10 at each mark.
            const int marks = MarkDistributedGaps(text);
            gap = (box.width() - size.width()) / (marks + 2);
            x = box.left() + gap;
        }
    }
    // Bottom is the starting position. Centring, for 0 and 4, moves the text only when it fits; 2
    // puts it at the top in any case.
    int top = box.bottom() + 1 - size.height();
    if (vAlign == 0 || vAlign == 4) {
        if (size.height() < box.height())
            top = box.top() + (box.height() - size.height()) / 2;
    } else if (vAlign == 2) {
        top = box.top();
    }
    LayoutRichText(text, &p, x, top, -1, gap, QColor(), -1, -1, selected);
}

void CQobbView::drawMergedContent(QPainter& p, int col, int row, const CellFormat& f, bool selected)
{
    const CQobb& t = Table();
    const bool acrossCols = f.hAlign > 3;
    const bool acrossRows = f.vAlign == 4;
    // Stored corners are limited to the table, and the end is never before the start, so the loops
    // below take in at least one cell. A direction that is not merged keeps the cell's own column
    // or row.
    const int firstCol = acrossCols ? qBound(0, f.blockStart.first, t.nColNum - 1) : col;
    const int lastCol = acrossCols ? qBound(firstCol, f.blockEnd.first, t.nColNum - 1) : col;
    const int firstRow = acrossRows ? qBound(0, f.blockStart.second, t.nRowNum - 1) : row;
    const int lastRow = acrossRows ? qBound(firstRow, f.blockEnd.second, t.nRowNum - 1) : row;
    QRect block(ColLeft(firstCol), RowTop(firstRow), 0, 0);
    int w = 0, h = 0;
    for (int c = firstCol; c <= lastCol; ++c)
        w += ColPixels(c);
    for (int r = firstRow; r <= lastRow; ++r)
        h += RowPixels(r);
    block.setSize(QSize(w, h));
    const CellFormat first = cellFormat(firstCol, firstRow);
    // Setting the left or top edge of a QRect keeps the opposite edge, so the block becomes
    // smaller and does not move.
    if (acrossCols && first.lineStyle[0] == 2)
        block.setLeft(block.left() + 1);
    if (acrossRows && first.lineStyle[1] == 2)
        block.setTop(block.top() + 1);
    const int q = quarterMm();
    const QRect inset = block.adjusted(5 * q, q + 2, -5 * q, -(q + 2));
    // Merged alignments are the plain ones plus 4: 6 becomes 2, centred.
    const int base = f.hAlign > 3 ? f.hAlign - 4 : f.hAlign;
    // A block across columns with one or two rows shows the text of its first cell only and leaves
    // by the lower path.
    if (!acrossCols || lastRow - firstRow + 1 > 2) {
        // Line by line: the block's first column gives one line per row, stacked from the top;
        // lines that do not fit are cut by the clip.
        QStringList lines;
        QList<int> heights;
        for (int r = firstRow; r <= lastRow; ++r) {
            if (RowPixels(r) == 0)
                continue;
            const QString text = m_state->GetCellEditText(firstCol, r, true);
            lines << text;
            // Height 0 tells StackBlockLines to give this line no room.
            heights << (GetVisibleText(text).isEmpty() ? 0 : LayoutRichText(text, nullptr, 0, 0).height());
        }
        const QList<int> tops = StackBlockLines(inset.top(), inset.height(), heights);
        for (int i = 0; i < lines.size(); ++i) {
            if (heights.at(i) > 0)
                drawAlignedText(p, lines.at(i), QRect(inset.left(), tops.at(i), inset.width(), heights.at(i)), base, 1,
                                selected);
        }
        return;
    }
    const QString text = m_state->GetCellEditText(firstCol, firstRow, true);
    // Rows merged, 4, are centred like 0; a value other than 0, 2 and 4 means bottom.
    const int vertical = f.vAlign == 0 || f.vAlign == 4 ? 0 : f.vAlign == 2 ? 2 : 1;
    drawAlignedText(p, text, inset, base, vertical, selected);
}

void CQobbView::drawCellLines(QPainter& p, int col, int row, const CellFormat& f, bool selected)
{
    const CQobb& t = Table();
    const QRect cell = CellRect(col, row);
    const int left = cell.left(), top = cell.top();
    const int right = left + cell.width(), bottom = top + cell.height();
    // The lines that close the table on the right and at the bottom; on paper those of the
    // block being printed, when it closes the page.
    const int lastCol = m_print ? m_print->closeCol : t.nColNum - 1;
    const int lastRow = m_print ? m_print->closeRow : t.nRowNum - 1;
    const int q = quarterMm();
    if (!m_print) {
        // Blanks the strip just outside the table before the closing lines go there. The cell in
        // the last column and last row takes the corner as well.
        const QColor window = paletteColour(QPalette::Base);
        if (col == lastCol)
            p.fillRect(QRect(right, top, 3, cell.height()), window);
        if (row == lastRow)
            p.fillRect(QRect(left, bottom, cell.width() + (col == lastCol ? 3 : 0), 3), window);
    }
    const auto line = [&](int side, QPoint from, QPoint to, bool firstVisible) {
        const int style = f.lineStyle[side];
        // Only styles 1 to 3 are drawn.
        if (style <= 0 || style > 3)
            return;
        // A thick line lies across the edge: with q at 1 it is 3 wide and moved back by 1. At the
        // first visible column or row the part before the edge would fall under the header, so one
        // unit is drawn instead.
        const int width = (style == 2 && !firstVisible ? 3 : 1) * q;
        QPen pen(selected ? ContrastColor(f.lineColour[side], false) : f.lineColour[side]);
        pen.setWidth(width);
        pen.setStyle(style == 3 ? Qt::DotLine : Qt::SolidLine);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        const QPoint shift(side % 2 == 0 ? -(width / 2) : 0, side % 2 == 1 ? -(width / 2) : 0);
        p.drawLine(from + shift, to + shift);
    };
    // Lines between the cells of a merged block are left out; only the cells at its start draw the
    // left or top line.
    const bool insideCols = f.hAlign > 3 && col > f.blockStart.first;
    const bool insideRows = f.vAlign == 4 && row > f.blockStart.second;
    if (!insideCols)
        line(0, QPoint(left, top), QPoint(left, bottom), !m_print && col == m_firstCol);
    if (!insideRows)
        line(1, QPoint(left, top), QPoint(right, top), !m_print && row == m_firstRow);
    // Elsewhere the right and bottom lines are drawn by the neighbour as its left and top lines,
    // so only the closing cells draw them here.
    if (col == lastCol)
        line(2, QPoint(right, top), QPoint(right, bottom), false);
    if (row == lastRow)
        line(3, QPoint(left, bottom), QPoint(right, bottom), false);
}

void CQobbView::drawCurrentCell(QPainter& p, int col, int row, const CellFormat& f, bool selected)
{
    const QRect cell = CellRect(col, row);
    const QColor back = selected ? ContrastColor(f.background, false) : f.background;
    p.fillRect(cell, back);
    // The cell being edited shows its text on one line from the left, without its alignment or
    // merged block, so that caret and selection positions can be worked out from the text alone.
    const QString text = m_state->GetCurrentCellText(col, row);
    const QoBbEditState& e = Table().edit;
    const int caret = qMax(0, e.caret);
    // The text scrolls so that the caret stays inside the cell.
    if (caret < m_firstChar)
        m_firstChar = 0;
    // Three pixels stay free on each side.
    const int room = qMax(1, cell.width() - 6);
    // The difference of two layouts from the start of the text, because codes before the first
    // character also decide the font of those after it.
    const auto widthFrom = [&](int from, int to) {
        return LayoutRichText(text, nullptr, 0, 0, to).width() - LayoutRichText(text, nullptr, 0, 0, from).width();
    };
    // With characters 10 wide, 50 pixels of room and the caret at 8, the first character moves
    // from 0 to 4, where 40 pixels remain. The result is kept in the view, so the text does not
    // jump at the next repaint.
    while (m_firstChar < caret && widthFrom(m_firstChar, caret) >= room)
        ++m_firstChar;
    // An empty cell goes on only when the caret has to be shown in it.
    if (GetVisibleText(text).isEmpty() && !(m_hasFocus && !m_state->readOnly))
        return;
    p.save();
    p.setClipRect(cell.adjusted(1, 1, -1, -1).intersected(DataArea()));
    // The whole text is drawn, shifted left by the part scrolled away, and the clip cuts that part
    // off. This keeps the character indexes of the selection unchanged.
    const int offset = LayoutRichText(text, nullptr, 0, 0, m_firstChar).width();
    const QSize size = LayoutRichText(text, nullptr, 0, 0);
    const int top = cell.bottom() - 2 - size.height();
    // Equal ends select nothing; -1 then switches the selection off in LayoutRichText.
    const bool selecting = e.selMode == 1 && e.selStart != e.selEnd;
    LayoutRichText(text, &p, cell.left() + 3 - offset, top, -1, 0, back, selecting ? e.selStart : -1,
                   selecting ? e.selEnd : -1, selected);
    // The view's own caret.
    if (m_hasFocus && !m_state->readOnly) {
        const int x = cell.left() + 3 + widthFrom(m_firstChar, caret);
        // The caret grows with the text: a height of 20 gives 2 pixels.
        const int w = size.height() / 15 + 1;
        p.fillRect(QRect(x, top, w, size.height()), paletteColour(QPalette::WindowText));
    }
    p.restore();
}

// One text for all report views, kept until the program ends; the reference lets callers replace
// it.
QString& CQobbView::ReportCopyText()
{
    static QString text;
    return text;
}
