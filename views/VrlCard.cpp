/*
 * Lays out a one-page card, a title band above a set of cells, and draws it on screen or printer.
 * Cells keep the builder's units: ScaleToDesignArea measures their bounds and derives the screen
 * scales, and SetPrinterScales uses the same bounds, so it has to run second. LayoutCells picks
 * one set of scales, converts the cells and hands them to DrawCell, which relies on CardFont and
 * CardTextLines. Paper, margins, colours and fonts are stored in the database as numbered rows,
 * written only where they differ from the defaults.
 */
#include "views/VrlCard.h"

#include "controls/app/KelApp.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/SysPrtCs.h"
#include "foundation/util/NumberText.h"
#include "views/PrintConstants.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include "views/PrintLoop.h"

namespace {

// Dots per inch divided by this give dots per tenth of a millimetre: 600 dpi gives about 2.363.
constexpr double kDotsPerTenthMm = 253.94735772853;

QoLogFont defaultFont(int height, const QString& face)
{
    QoLogFont f;
    f.height = height;
    f.weight = 400;
    f.charSet = 134;
    f.pitchAndFamily = 0x20;
    f.faceName = face;
    return f;
}

// Built once and used twice: SetDefaults copies it into a card, and SavePrintSettings compares
// against it item by item. Stored rows hold only the differences, so changing a default also
// changes cards that were saved without that item.
const QoLogFont& newTitleFont()
{
    static const QoLogFont f = defaultFont(24, QStringLiteral("黑体"));
    return f;
}

const QoLogFont& newBodyFont()
{
    static const QoLogFont f = defaultFont(16, QStringLiteral("宋体"));
    return f;
}

// Font item i (0 height ... 13 face name) as text, and back.
QString fontItem(const QoLogFont& f, int i)
{
    // The order must match items[] in setFontItem, because the index becomes part of the stored
    // code; moving an entry would make saved rows load into the wrong field.
    const int values[] = {f.height,     f.width,        f.escapement,    f.orientation, f.weight,
                          f.italic,     f.underline,    f.strikeOut,     f.charSet,     f.outPrecision,
                          f.clipPrecision, f.quality,   f.pitchAndFamily};
    return i == 13 ? f.faceName : QString::number(values[i]);
}

void setFontItem(QoLogFont& f, int i, const QString& text)
{
    if (i == 13) {
        // As many characters as a Windows LOGFONT face name holds before its terminating null.
        f.faceName = text.left(31);
        return;
    }
    // Items 0 to 4 keep the whole number, so a negative height survives; for item 8 a stored 300
    // becomes 300 & 255 = 44.
    int v = StrToInt(text);
    // The items of one byte keep their low byte.
    if (i >= 5)
        v &= 0xff;
    int* items[] = {&f.height,       &f.width,     &f.escapement, &f.orientation,  &f.weight,
                    &f.italic,       &f.underline, &f.strikeOut,  &f.charSet,      &f.outPrecision,
                    &f.clipPrecision, &f.quality,  &f.pitchAndFamily};
    *items[i] = v;
}

} // namespace

// ----------------------------------------------------------------------------- cells

void CVrlCell::Reset()
{
    text.clear();
    left = top = right = bottom = 0;
    // The values set here are also the member initialisers of the class, so a reset cell equals a
    // new one; change both together.
    borderLeft = 1;
    borderTop = 1;
    borderRight = 0;
    borderBottom = 0;
    extra1 = 0;
    extra2 = 2;
    extra3 = 2;
    fit = 1;
    alignment = 6;
    printFlags = 0;
}

void CVrlCell::Set(const QString& t, const QRect& rect, int l, int tp, int r, int b, int flags, int align, int e1,
                   int e2, int e3, int fitMode)
{
    text = t;
    left = rect.left();
    top = rect.top();
    // Computed from the width because QRect::right() is one less. A rectangle at 0 with width 50
    // ends at 50, exactly where its neighbour starts, and the two share that edge when drawn.
    right = rect.left() + rect.width();
    bottom = rect.top() + rect.height();
    borderLeft = l;
    borderTop = tp;
    borderRight = r;
    borderBottom = b;
    printFlags = flags;
    alignment = align;
    extra1 = e1;
    extra2 = e2;
    extra3 = e3;
    fit = fitMode;
}

// Takes the rectangle and borders after the text settings, unlike Set. The cell keeps the values
// afterwards and can be reused for the next append, since the list holds its own copy.
void CVrlCell::AppendTo(QList<CVrlCell>& cells, const QString& t, int flags, int align, int e1, int e2, int e3,
                        int fitMode, const QRect& rect, int l, int tp, int r, int b)
{
    Set(t, rect, l, tp, r, b, flags, align, e1, e2, e3, fitMode);
    cells << *this;
}

// Only the height matters here: LayoutCells gives the title the full width of the cell bounds, so
// left and right stay 0.
void CVrlCell::SetAsTitle(int height, const QString& t)
{
    Reset();
    text = t;
    left = top = right = 0;
    bottom = height;
    borderLeft = borderTop = borderRight = borderBottom = 0;
}

// ----------------------------------------------------------------------------- the card

void CVrlCard::SetDefaults()
{
    kind = 0;
    bounds = QRect(0, 0, 0, 0);
    designWidth = 800;
    designHeight = 600;
    paperWidth = 2100;
    paperLength = 2970;
    screenLeft = screenTop = screenRight = screenBottom = 10;
    paperLeft = paperTop = paperRight = paperBottom = 200;
    titleColour = bodyColour = 0;
    orientation = 0;
    // Until ScaleToDesignArea and SetPrinterScales have run, a scale of 0 shrinks each cell to a
    // single point in LayoutCells.
    screenScaleX = screenScaleY = 0;
    printerScaleX = printerScaleY = 0;
    resolutionX = resolutionY = 1.0;
    printerFontScale = 0.0;
    offsetX = offsetY = 0;
    titleFont = newTitleFont();
    bodyFont = newBodyFont();
}

// The title and kind are set before loading, because the settings are looked up by kind and a
// stored row 10 replaces the title text given here.
void CVrlCard::Prepare(CQodbs* db, const QString& printer, int cardKind, int titleHeight, const QString& titleText,
                       CVrlCell& title)
{
    title.SetAsTitle(titleHeight, titleText);
    kind = cardKind;
    LoadPrintSettings(db, printer, title);
}

int CVrlCard::LoadPrintSettings(CQodbs* db, const QString& printer, CVrlCell& title)
{
    // Only the paper size returns to its default before the rows are read; margins, colours, fonts
    // and orientation keep their present values where no row replaces them. The size may still be
    // turned from an earlier landscape load, and the swap at the end would turn it back.
    paperWidth = 2100;
    paperLength = 2970;
    QList<CQords> rows;
    CSysPrtCs reader;
    const int n = db ? reader.LoadRows(db, rows, kCardList, kind, QString(), QString(), printer, true) : 0;
    for (const CQords& row : rows) {
        // Each row carries one setting: a numeric code in one column and its value as text in the
        // other.
        const int code = StrToInt(row.GetValue(CSysCsTab::ColCsNa).ToText());
        const QString value = row.GetValue(CSysCsTab::ColCsVal).ToText();
        const int number = StrToInt(value);
        switch (code) {
        case 10: title.text = value; break;
        case 20: paperLeft = number; break;
        case 21: paperTop = number; break;
        case 22: paperRight = number; break;
        case 23: paperBottom = number; break;
        case 30: paperWidth = number; break;
        case 31: paperLength = number; break;
        case 40: titleColour = number; break;
        case 41: bodyColour = number; break;
        case 50: orientation = number; break;
        default:
            // Font items sit at 100 + item for the title and 200 + item for the body, so 104 is
            // the title's weight. setFontItem relies on this range test for an index from 0 to 13;
            // other codes are ignored.
            if (code >= 100 && code <= 113)
                setFontItem(titleFont, code - 100, value);
            else if (code >= 200 && code <= 213)
                setFontItem(bodyFont, code - 200, value);
            break;
        }
    }
    // In memory a landscape card holds its landscape paper.
    if (orientation != 0)
        std::swap(paperWidth, paperLength);
    return n;
}

// Having no rows to delete still counts as success. The card in memory is left as it is; only the
// stored rows go.
bool CVrlCard::ResetPrintSettings(CQodbs* db, const QString& printer) const
{
    return db && CSysPrtCs().DeleteRows(db, kCardList, kind, QString(), QString(), printer) >= 0;
}

bool CVrlCard::SavePrintSettings(CQodbs* db, const QString& printer, const CVrlCell& title) const
{
    if (!db)
        return false;
    // Old rows are deleted before new ones are inserted, so an item that is back at its default
    // leaves no stale row behind. Every early return below skips Commit.
    CQoTransaction trans(db);
    if (!trans || !ResetPrintSettings(db, printer))
        return false;
    CSysPrtCs row;
    const auto put = [&](int code, const QString& value) {
        return row.InsertRow(db, kCardList, kind, QString::number(code), value, printer);
    };
    if (!put(10, title.text))
        return false;
    const int margins[] = {paperLeft, paperTop, paperRight, paperBottom};
    // A left margin of 250 is stored as code 20 with "250", while 200 is not stored at all. The
    // defaults tested here and below have to agree with those in SetDefaults.
    for (int i = 0; i < 4; ++i)
        if (margins[i] != 200 && !put(20 + i, QString::number(margins[i])))
            return false;
    if (paperWidth != 2100 && !put(30, QString::number(paperWidth)))
        return false;
    if (paperLength != 2970 && !put(31, QString::number(paperLength)))
        return false;
    if (titleColour != 0 && !put(40, QString::number(titleColour)))
        return false;
    if (bodyColour != 0 && !put(41, QString::number(bodyColour)))
        return false;
    if (orientation != 0 && !put(50, QString::number(orientation)))
        return false;
    // A title weight of 700 against the default 400 writes code 104; an unchanged font writes
    // nothing.
    for (int i = 0; i < 14; ++i)
        if (fontItem(titleFont, i) != fontItem(newTitleFont(), i) && !put(100 + i, fontItem(titleFont, i)))
            return false;
    for (int i = 0; i < 14; ++i)
        if (fontItem(bodyFont, i) != fontItem(newBodyFont(), i) && !put(200 + i, fontItem(bodyFont, i)))
            return false;
    return trans.Commit();
}

// No cells give a rectangle of zero size, which the scale methods recognise and do not divide by.
QRect CVrlCard::GetCellsBounds(const QList<CVrlCell>& cells)
{
    if (cells.isEmpty())
        return QRect(0, 0, 0, 0);
    int l = cells[0].left, t = cells[0].top, r = cells[0].right, b = cells[0].bottom;
    for (const CVrlCell& c : cells) {
        l = qMin(l, c.left);
        t = qMin(t, c.top);
        r = qMax(r, c.right);
        b = qMax(b, c.bottom);
    }
    // Kept as left, top, right, bottom: width() is right - left.
    return QRect(QPoint(l, t), QSize(r - l, b - t));
}

// Sets bounds, which SetPrinterScales and LayoutCells read, so run it again whenever the cells
// change. With a design width of 800, margins of 10 and cells 100 units wide, the scale is 780 /
// 100 = 7.8 pixels a unit. The title's height shares the vertical space with the cells. A zero
// extent leaves the earlier scale.
void CVrlCard::ScaleToDesignArea(const CVrlCell& title, const QList<CVrlCell>& cells)
{
    bounds = GetCellsBounds(cells);
    if (bounds.width() != 0)
        screenScaleX = double(designWidth - screenLeft - screenRight) / bounds.width();
    const int height = (title.bottom - title.top) + bounds.height();
    if (height != 0)
        screenScaleY = double(designHeight - screenTop - screenBottom) / height;
}

void CVrlCard::SetPrinterScales(const CVrlCell& title, double dpiX, double dpiY, int offX, int offY)
{
    offsetX = offX;
    offsetY = offY;
    // First tenths of a millimetre per unit, then dots: paper 2100 with margins of 200 and cells
    // 100 wide gives 17, and at 600 dpi 17 * 2.363 is about 40.2 dots a unit.
    if (bounds.width() != 0)
        printerScaleX = double(paperWidth - paperLeft - paperRight) / bounds.width();
    const int height = (title.bottom - title.top) + bounds.height();
    if (height != 0)
        printerScaleY = double(paperLength - paperTop - paperBottom) / height;
    const bool landscape = orientation != 0;
    resolutionX = (landscape ? dpiY : dpiX) / kDotsPerTenthMm;
    resolutionY = (landscape ? dpiX : dpiY) / kDotsPerTenthMm;
    printerScaleX *= resolutionX;
    printerScaleY *= resolutionY;
    // Font sizes of a card are hundredths of an inch on paper.
    printerFontScale = (landscape ? dpiX : dpiY) / 100.0;
}

int CVrlCard::PreparePrinter(const CVrlCell& title, QoPrintInfo& info)
{
    // The printer is asked for the upright paper.
    QoPaperRecord paper;
    // A landscape card held as 2970 by 2100 is requested as 2100 by 2970 with the landscape flag
    // set; passing the turned size along with the flag would turn it twice.
    paper.width = orientation != 0 ? paperLength : paperWidth;
    paper.height = orientation != 0 ? paperWidth : paperLength;
    paper.left = paperLeft;
    paper.top = paperTop;
    paper.right = paperRight;
    paper.bottom = paperBottom;
    paper.landscape = orientation != 0;
    if (!PreparePrinterPaper(info, paper))
        return 0;
    // Used when the run has no printer object to ask.
    double dpiX = 600, dpiY = 600;
    if (QPrinter* printer = info.printer) {
        // The card is laid out from the paper's edge.
        printer->setFullPage(true);
        dpiX = printer->logicalDpiX();
        dpiY = printer->logicalDpiY();
    }
    // The offsets are zero because the full page puts the origin at the paper's edge; LayoutCells
    // would otherwise subtract them from the margins.
    SetPrinterScales(title, dpiX, dpiY, 0, 0);
    info.minPage = 1;
    info.maxPage = 1;
    return 1;
}

// With a painter it draws the title and all cells, ignores start and returns the last rectangle.
// Without one it converts the cell at start and stops; a start past the end returns the title's
// rectangle. The rectangles come from two corner points, so their width() is one more than right -
// left.
QRect CVrlCard::LayoutCells(const QoCardDevice* device, const CVrlCell& title, const QList<CVrlCell>& cells,
                            bool overlay, Qt::PenStyle pen, int start) const
{
    const bool printing = device && device->printing;
    int ml = screenLeft, mt = screenTop;
    double rx = 1.0, ry = 1.0, sx = screenScaleX, sy = screenScaleY;
    QoLogFont tf = titleFont, bf = bodyFont;
    if (printing) {
        ml = paperLeft - offsetX;
        mt = paperTop - offsetY;
        rx = resolutionX;
        ry = resolutionY;
        sx = printerScaleX;
        sy = printerScaleY;
        // A font height of 16 at 600 dpi, a font scale of 6, becomes 96 dots. Copies are scaled,
        // so the card's own fonts stay in their stored unit; on screen they are used unscaled.
        tf.height = int(tf.height * printerFontScale);
        bf.height = int(bf.height * printerFontScale);
        tf.width = int(tf.width * printerFontScale);
        bf.width = int(bf.width * printerFontScale);
    }
    CVrlCell t = title;
    t.left = int(ml * rx);
    t.top = int(mt * ry);
    t.right = t.left + int(bounds.width() * sx);
    t.bottom = t.top + int((title.bottom - title.top) * sy);
    QRect last(QPoint(t.left, t.top), QPoint(t.right, t.bottom));
    if (device && device->painter)
        DrawCell(t, *device, tf, ColorOfColorRef(titleColour), overlay, pen);
    // Cells hang from the lower left corner of the title band.
    const int ox = t.left, oy = t.bottom;
    for (int i = device && device->painter ? 0 : start; i < cells.size(); ++i) {
        CVrlCell c = cells[i];
        c.left = ox + int((c.left - bounds.left()) * sx);
        c.top = oy + int((c.top - bounds.top()) * sy);
        // Each edge is scaled from the bounds rather than by adding a rounded width, so neighbours
        // meet: an edge at 33 with scale 1.5 lands on 49 for both cells and leaves no gap.
        c.right = ox + int((cells[i].right - bounds.left()) * sx);
        c.bottom = oy + int((cells[i].bottom - bounds.top()) * sy);
        last = QRect(QPoint(c.left, c.top), QPoint(c.right, c.bottom));
        if (!device || !device->painter)
            break;
        DrawCell(c, *device, bf, ColorOfColorRef(bodyColour), overlay, pen);
    }
    return last;
}

// ----------------------------------------------------------------------------- drawing

QFont CardFont(const QoLogFont& lf, double heightScale)
{
    QFont font(lf.faceName);
    // A negative height counts by its size, and QFont needs a pixel size above zero.
    font.setPixelSize(qMax(1, int(qAbs(lf.height) * heightScale)));
    font.setWeight(QFont::Weight(qBound(1, lf.weight > 0 ? lf.weight : 400, 1000)));
    font.setItalic(lf.italic != 0);
    font.setUnderline(lf.underline != 0);
    font.setStrikeOut(lf.strikeOut != 0);
    // Turns a wanted average width into a stretch in percent: 6 against a natural 8 gives 75. The
    // natural width is measured after weight and style are set, since both can change it.
    if (lf.width > 0) {
        const int natural = QFontMetrics(font).averageCharWidth();
        if (natural > 0)
            font.setStretch(qBound(1, lf.width * 100 / natural, 4000));
    }
    return font;
}

QStringList CardTextLines(const QString& text, bool fit, int width, const QFontMetrics& metrics)
{
    QString t = text;
    // Each character is replaced by itself, so a carriage return followed by a line feed leaves an
    // empty line between the two parts.
    t.replace(u'\\', u'\n').replace(u'\r', u'\n');
    const QStringList parts = t.split(u'\n');
    if (fit)
        return parts;
    const int available = width - 2 * metrics.horizontalAdvance(u'T');
    QStringList lines;
    for (QString line : parts) {
        if (!line.startsWith(QStringLiteral("    ")))
            line.prepend(QStringLiteral("    "));
        // Breaks by character, not by word. The loop stops at the first length that reaches the
        // available width: with characters of 10 and 45 available it takes 5, and the 50 pixels
        // run into the reserve of two T widths.
        while (!line.isEmpty()) {
            int n = 1;
            while (n < line.size() && metrics.horizontalAdvance(line.left(n)) < available)
                ++n;
            // At least one character a line, so that a narrow cell ends the wrap.
            lines << line.left(n);
            line = line.mid(n);
        }
    }
    return lines;
}

void DrawCell(const CVrlCell& cell, const QoCardDevice& device, const QoLogFont& font, const QColor& colour,
              bool overlay, Qt::PenStyle penStyle)
{
    QPainter* p = device.painter;
    if (!p)
        return;
    const int w = device.printing ? qMax(1, device.penWidth) : 1;
    // Pre-printed forms already carry the ruling, so overlay printing leaves out borders; on
    // screen the overlay setting has no effect.
    const bool overlayPrint = overlay && device.printing;
    p->save();
    QPen pen(Qt::black);
    pen.setWidth(w);
    pen.setStyle(penStyle);
    p->setPen(pen);
    int textLeft = cell.left, textTop = cell.top;
    // The second line of a double border lies inside the cell on the left and top, but outside it
    // on the right and bottom. Right and bottom lines run on by a pen width to close the corner.
    if (!overlayPrint) {
        if (cell.borderLeft) {
            p->drawLine(cell.left, cell.top, cell.left, cell.bottom);
            ++textLeft;
            if (cell.borderLeft == 2) {
                p->drawLine(cell.left + w, cell.top, cell.left + w, cell.bottom);
                ++textLeft;
            }
        }
        if (cell.borderTop) {
            p->drawLine(cell.left, cell.top, cell.right, cell.top);
            ++textTop;
            if (cell.borderTop == 2) {
                p->drawLine(cell.left, cell.top + w, cell.right, cell.top + w);
                ++textTop;
            }
        }
        if (cell.borderRight) {
            p->drawLine(cell.right, cell.top, cell.right, cell.bottom + w);
            if (cell.borderRight == 2)
                p->drawLine(cell.right + w, cell.top, cell.right + w, cell.bottom + w);
        }
        if (cell.borderBottom) {
            p->drawLine(cell.left, cell.bottom, cell.right + w, cell.bottom);
            if (cell.borderBottom == 2)
                p->drawLine(cell.left, cell.bottom + w, cell.right + w, cell.bottom + w);
        }
    }
    // On screen bit 0 hides the text. Normal printing shows it whatever the flags; overlay
    // printing needs bit 0 or 1, so a cell with flags 0 stays blank there.
    const bool shown = device.printing ? (!overlayPrint || (cell.printFlags & 3) != 0) : (cell.printFlags & 1) == 0;
    if (shown && !cell.text.isEmpty()) {
        // The scale is 1.0 because LayoutCells has already brought the height to device pixels.
        QFont qf = CardFont(font, 1.0);
        const int cellWidth = cell.right - cell.left;
        if (cell.fit) {
            // The font narrows until the longest part fits.
            const QFontMetrics m(qf);
            int longest = 0;
            for (const QString& part : cell.text.split(u'\\')) {
                int units = 0;
                for (QChar c : part)
                    units += c.unicode() > 0x7f ? 2 : 1;
                longest = qMax(longest, units);
            }
            // Lengths count in half-width units, two for a character above 0x7f. Ten such
            // characters with a T of 8 need 160; a cell 120 wide offers 112, so the stretch
            // becomes 70 percent.
            const int tWidth = m.horizontalAdvance(u'T');
            const int available = cellWidth - tWidth;
            if (longest > 0 && longest * tWidth > available && tWidth > 0 && available > 0)
                qf.setStretch(qBound(1, 100 * available / (longest * tWidth), 100));
        }
        p->setFont(qf);
        p->setPen(colour);
        const QFontMetrics metrics(qf);
        const QStringList lines = CardTextLines(cell.text, cell.fit != 0, cellWidth, metrics);
        const int n = int(lines.size());
        const int height = cell.bottom - textTop;
        for (int i = 0; i < n; ++i) {
            // Multiplying before dividing spreads the remainder, so the bands fill the height: 100
            // pixels for 3 lines split at 33, 66 and 100.
            const int bandTop = textTop + i * height / n;
            const int bandBottom = textTop + (i + 1) * height / n;
            QRect band(textLeft, bandTop, cell.right - textLeft, bandBottom - bandTop);
            // A cell without a top line of its own keeps the line that the cell above drew along
            // their shared edge (a book's last line closing the table above the page number).
            QRect fill = band;
            if (i == 0 && !cell.borderTop)
                fill.setTop(qMin(fill.bottom(), fill.top() + w));
            p->fillRect(fill, p->background());
            p->save();
            // Clipping keeps a line that is still too long out of the neighbouring cells; the
            // inner save and restore lift the clip for the next band.
            p->setClipRect(band);
            QRect textBox = band;
            int flags = Qt::AlignVCenter | Qt::TextSingleLine;
            if (cell.alignment == 0) {
                textBox.setLeft(textLeft + 2 * w + 3);
                flags |= Qt::AlignLeft;
            } else if (cell.alignment == 2) {
                textBox.setRight(cell.right - 5);
                flags |= Qt::AlignRight;
            } else {
                // Any alignment other than 0 and 2 is centred, 6 included.
                flags |= Qt::AlignHCenter;
            }
            p->drawText(textBox, flags, lines[i]);
            p->restore();
        }
    }
    p->restore();
}
