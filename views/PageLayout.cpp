/*
 * Turns row counts, column widths, fonts and margins into pixel positions, scroll bar decisions
 * and page divisions for a table. SetAreaCounts comes first because it clears the widths and
 * header fields, then the fields and widths are set, and ComputeColumnEdges must run before EdgeX
 * is asked. The column calculations use the working widths, while the column widths remember what
 * to restore. For a printout, GoToPage picks the row page and column page, ShowColumnPage narrows
 * the working widths to that page, and the edges are then computed from them.
 */
#include "views/PageLayout.h"

#include "views/FormAreas.h"

namespace {

const QString kTopic = QStringLiteral("TOPIC");

} // namespace

QString NormalizeAreaName(const QString& area)
{
    if (area == QStringLiteral("TAIL"))
        return kFoot;
    if (area == kTopic || area == kHead || area == kFormHead || area == kText || area == kFormFoot || area == kFoot)
        return area;
    return QString();
}

int AreaFontIndex(const QString& area)
{
    const QString a = NormalizeAreaName(area);
    if (a == kTopic)
        return CQoPageSet::FontTitle;
    if (a == kHead)
        return CQoPageSet::FontHead;
    if (a == kText || a == kFormHead || a == kFormFoot)
        return CQoPageSet::FontBody;
    return CQoPageSet::FontTail;
}

void CQoPageLayout::Reset()
{
    columnCount = 0;
    frozen = 0;
    bodyRows = 1;
    headRows = 0;
    footRows = 0;
    headerRows = 0;
    footerRows = 0;
    printerScaleX = 0.7085;
    printerScaleY = 0.7085;
    screenSpacingScale = 0.2;
    printerFontScale = 1.8;
    pageSet.keyText = QStringLiteral("0");
    rowPages = columnPages = rowPage = columnPage = 0;
}

// ----------------------------------------------------------------------------- areas and columns

void CQoPageLayout::SetAreaCounts(int body, int head, int foot, int header, int footer)
{
    widths.clear();
    workWidths.clear();
    edges.clear();
    columnCount = 0;
    bodyRows = qMax(1, body);
    headRows = qMax(0, head);
    footRows = qMax(0, foot);
    headerRows = qMax(0, header);
    footerRows = qMax(0, footer);
    // One empty list per row, so that SetHeadFootRow and HeadFootFields can check a row against
    // the list size.
    headFields = QList<QList<QPair<int, int>>>(headerRows);
    footFields = QList<QList<QPair<int, int>>>(footerRows);
}

void CQoPageLayout::SetHeadFootRow(const QString& side, int row, const QList<QPair<int, int>>& fields)
{
    QList<QList<QPair<int, int>>>& rows = NormalizeAreaName(side) == kFoot ? footFields : headFields;
    if (row < 0 || row >= rows.size() || fields.isEmpty())
        return;
    rows[row] = fields;
}

const QList<QPair<int, int>>& CQoPageLayout::HeadFootFields(int side, int row) const
{
    static const QList<QPair<int, int>> none;
    const QList<QList<QPair<int, int>>>& rows = side ? footFields : headFields;
    return row >= 0 && row < rows.size() ? rows[row] : none;
}

void CQoPageLayout::SetColumnWidths(const QList<int>& list)
{
    if (list.isEmpty())
        return;
    widths = list;
    workWidths = list;
    columnCount = int(list.size());
    edges.clear();
}

void CQoPageLayout::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= columnCount)
        return;
    workWidths[column] = width;
    // With one frozen column and working widths 5, 0, 0, 8, hiding column 3 finds columns 1 and 2
    // already at 0, so its stored width stays 8. Were column 1 still shown, this would be an
    // ordinary hiding and the stored width would become 0. The first column after the frozen ones
    // has none before it and counts as scrolled off.
    if (width <= 0 && column >= frozen) {
        // Columns scrolled off to the left keep their widths to come back with.
        bool scrolledOff = true;
        for (int c = frozen; c < column; ++c)
            scrolledOff = scrolledOff && workWidths[c] <= 0;
        if (scrolledOff)
            return;
    }
    widths[column] = width;
}

int CQoPageLayout::CellCount(int row, const QString& area) const
{
    const QString a = NormalizeAreaName(area);
    if (a == kText)
        return columnCount;
    if (a == kHead)
        return int(HeadFootFields(0, row).size());
    if (a == kFoot)
        return int(HeadFootFields(1, row).size());
    return 0;
}

int CQoPageLayout::TableUnits() const
{
    int units = 1;
    for (int w : workWidths) {
        if (w > 0)
            units += w + 1;
    }
    return units;
}

// ----------------------------------------------------------------------------- rows

QoLogFont CQoPageLayout::AreaFont(const QString& area, bool printing) const
{
    QoLogFont font = pageSet.fonts[AreaFontIndex(area)];
    font.height = qAbs(font.height);
    if (printing) {
        font.height = int(font.height * printerFontScale);
        font.width = int(font.width * printerFontScale);
    }
    return font;
}

int CQoPageLayout::FontHeight(const QString& area, bool printing) const
{
    // AreaFont's height without copying the font: this runs for every row of every paint.
    const int height = qAbs(pageSet.fonts[AreaFontIndex(area)].height);
    return printing ? int(height * printerFontScale) : height;
}

int CQoPageLayout::RowSpacing(bool printing) const
{
    if (printing)
        return int(pageSet.Value(CQoPageSet::ColPrtPageRow) * printerScaleY);
    return int(pageSet.Value(CQoPageSet::ColPageRow) * screenSpacingScale);
}

int CQoPageLayout::RowHeight(const QString& area, bool printing) const
{
    return FontHeight(area, printing) + RowSpacing(printing);
}

QMargins CQoPageLayout::Margins(bool printing) const
{
    if (!printing)
        return screenMargins;
    // The printer's unprintable offsets are not known before printing: the print steps set the
    // scales, and the page is laid out from the paper's edge.
    const auto px = [](int tenths, double scale) { return int(tenths * scale); };
    return QMargins(px(pageSet.Value(CQoPageSet::ColPageLeft), printerScaleX),
                    px(pageSet.Value(CQoPageSet::ColPageTop), printerScaleY),
                    px(pageSet.Value(CQoPageSet::ColPageRight), printerScaleX),
                    px(pageSet.Value(CQoPageSet::ColPageBottom), printerScaleY));
}

QSize CQoPageLayout::PrintedPageSize() const
{
    return QSize(int(pageSet.Value(CQoPageSet::ColPageWidth) * printerScaleX),
                 int(pageSet.Value(CQoPageSet::ColPageLength) * printerScaleY));
}

// Not the y of the first body row, which RowPosition gives: the bottom margin and the foot rows
// are counted too, so a height less this is what the body rows can share.
int CQoPageLayout::BodyTop(bool printing) const
{
    const QMargins m = Margins(printing);
    return m.top() + m.bottom() + RowHeight(kTopic, printing) + headerRows * RowHeight(kHead, printing)
           + (headRows + footRows) * RowHeight(kText, printing) + footerRows * RowHeight(kFoot, printing);
}

int CQoPageLayout::RowsThatFit(bool printing, int height) const
{
    const int row = RowHeight(kText, printing);
    // A row of no height (a negative print spacing) fits nowhere.
    if (row <= 0)
        return 0;
    // A height of 600 with 80 taken by the rest and rows of 20 gives 26. A height smaller than the
    // rest gives a negative number, returned as 0.
    const int n = (height - BodyTop(printing)) / row;
    return n < 1 ? 0 : n;
}

int CQoPageLayout::RowPosition(bool centred, int row, bool printing, int firstRow, int rowsShown,
                               const QString& area) const
{
    const QString a = NormalizeAreaName(area);
    if (a.isEmpty())
        return -1;
    const QString* const order[] = {&kTopic, &kHead, &kFormHead, &kText, &kFormFoot, &kFoot};
    const int counts[] = {1, headerRows, headRows, rowsShown, footRows, footerRows};
    const int spacing = RowSpacing(printing);
    int y = Margins(printing).top();
    for (int i = 0; i < 6; ++i) {
        const int height = FontHeight(*order[i], printing) + spacing;
        if (*order[i] == a) {
            // Only body rows scroll, so only they are counted from firstRow; rows of the other
            // areas are counted from the top of their area. With a top margin of 2, every row 20
            // high, and one title, one header and one column-head row, the body starts at 62, and
            // row 7 with firstRow 5 lies at 102.
            const int r = a == kText ? row - firstRow : row;
            y += r * height;
            if (centred)
                y += spacing / 2;
            return y;
        }
        y += counts[i] * height;
    }
    return y;
}

// ----------------------------------------------------------------------------- columns and scroll bars

bool CQoPageLayout::ColumnsOverflow(int width, int charWidth) const
{
    return TableUnits() * charWidth > width - screenMargins.left() - screenMargins.right();
}

bool CQoPageLayout::RowsOverflow(int height) const
{
    return bodyRows > RowsThatFit(false, height);
}

bool CQoPageLayout::NeedsHorizontalBar(const QSize& client, int bar, int charWidth) const
{
    // Tested at full width and at the width a vertical bar would leave. A table of 500 pixels with
    // margins of 20 fits a client 530 wide (510 left) but not once a bar of 17 is there (493
    // left); then the answer depends on whether the rows need that bar.
    const bool without = ColumnsOverflow(client.width(), charWidth);
    const bool with = ColumnsOverflow(client.width() - bar, charWidth);
    if (without == with)
        return without;
    const bool rowsWithout = RowsOverflow(client.height());
    const bool rowsWith = RowsOverflow(client.height() - bar);
    if (rowsWithout == rowsWith)
        return rowsWithout ? with : without;
    // Here the columns fit only without a vertical bar and the rows only without a horizontal one.
    // Both functions answer true, so the two bars appear together.
    return true;
}

bool CQoPageLayout::NeedsVerticalBar(const QSize& client, int bar, int charWidth) const
{
    const bool without = RowsOverflow(client.height());
    const bool with = RowsOverflow(client.height() - bar);
    if (without == with)
        return without;
    const bool columnsWithout = ColumnsOverflow(client.width(), charWidth);
    const bool columnsWith = ColumnsOverflow(client.width() - bar, charWidth);
    if (columnsWithout == columnsWith)
        return columnsWithout ? with : without;
    return true;
}

void CQoPageLayout::ComputeColumnEdges(bool printing, int charWidth, int screenWidth)
{
    edges = QList<int>(columnCount + 1, 0);
    const int c = charWidth;
    const int units = TableUnits();
    const QMargins m = Margins(printing);
    if (!printing) {
        const int width = screenWidth - m.left() - m.right();
        // Pixels per unit: the table is stretched to fill the width, or keeps charWidth when it is
        // too wide. For widths 4 and 5 there are 12 units; with charWidth 8, screenWidth 260 and
        // side margins of 10, f is 240 / 12 = 20 and the edges are 30, 130 and 250, the last one
        // at the right margin.
        const double f = width > units * c ? double(width) / units : double(c);
        double x = int(m.left() + f);
        edges[0] = int(x);
        for (int i = 0; i < columnCount; ++i) {
            const int w = workWidths[i];
            x = int(x + w * f + (w > 0 ? f : 0.0));
            edges[i + 1] = int(x);
        }
        return;
    }
    const int width = PrintedPageSize().width() - m.left() - m.right();
    edges[0] = m.left() + c;
    double carried = 0;
    for (int i = 0; i < columnCount; ++i) {
        const int w = workWidths[i];
        const double share = (w > 0 ? w + 1 : 0) * double(width) / units;
        // Each share is cut to whole characters and the rest is carried on. With characters of 10
        // pixels, a share of 47 gives 40 and carries 7; a next share of 56 gives 50 and brings the
        // carry to 13, so that column gets 60 and 3 is left.
        int l = c * int(share / c);
        carried += share - l;
        if (carried > c) {
            l += c;
            carried -= c;
        }
        edges[i + 1] = edges[i] + l;
    }
    // The last column takes up whatever rounding is still left.
    edges[columnCount] = m.left() + width;
    // Hidden columns at the end take no room: they start where the table ends.
    for (int i = columnCount - 1; i >= 0 && workWidths[i] <= 0; --i)
        edges[i] = edges[columnCount];
}

int CQoPageLayout::EdgeX(int index) const
{
    return edges.value(qBound(0, index, int(edges.size()) - 1));
}

int CQoPageLayout::FieldX(int index, bool printing, const QString& area, int row, bool byField, int pageWidth) const
{
    const QMargins m = Margins(printing);
    const int width = pageWidth - m.left() - m.right();
    int p = index;
    if (byField) {
        const QList<QPair<int, int>>& fields = HeadFootFields(NormalizeAreaName(area) == kFoot ? 1 : 0, row);
        p = index >= 0 && index < fields.size() ? fields[index].first : 1000;
    }
    // A 64-bit product cannot overflow here. On a page 820 wide with side margins of 10, position
    // 250 gives 10 + 800 * 250 / 1000 = 210.
    return m.left() + int(qint64(width) * p / 1000);
}

// ----------------------------------------------------------------------------- pagination

int CQoPageLayout::RowPages(int rowsPerPage) const
{
    // Rounds up: 25 rows at 10 a page make 3 pages, and 20 rows make exactly 2.
    return rowsPerPage > 0 && bodyRows > 0 ? (bodyRows - 1) / rowsPerPage + 1 : -1;
}

int CQoPageLayout::ColumnPages(int charWidth, int wanted, int* firstColumn, int* lastColumn) const
{
    // Set before any return, so a caller gets all the unfrozen columns when there is one page or
    // the wanted page does not exist.
    if (firstColumn)
        *firstColumn = frozen;
    if (lastColumn)
        *lastColumn = columnCount - 1;
    if (frozen <= 0)
        return 1;
    const auto units = [this](int c) { return workWidths.value(c) > 0 ? workWidths.value(c) + 1 : 0; };
    const qint64 c = charWidth;
    qint64 all = 1;
    qint64 fixed = 1;
    for (int i = 0; i < columnCount; ++i) {
        all += units(i);
        if (i < frozen)
            fixed += units(i);
    }
    const QMargins m = Margins(true);
    const qint64 usable = PrintedPageSize().width() - m.left() - m.right();
    // One page when nothing beyond the frozen columns has width, when everything fits, or when the
    // frozen columns alone leave no room for others.
    if (fixed * c >= all * c || usable >= all * c || fixed * c >= usable)
        return 1;
    const qint64 room = usable - fixed * c;
    int pages = 0;
    int start = frozen;
    qint64 sum = 0;
    for (int i = frozen; i < columnCount; ++i) {
        sum += units(i) * c;
        // The column that reaches the room still belongs to the page it closes. With room for 100
        // and four columns of 40, the sums 40, 80, 120 put three columns on the first page and one
        // on the second. A page over the room still fits on paper, because ComputeColumnEdges
        // shares the page width out in proportion.
        if (sum >= room || i == columnCount - 1) {
            if (pages == wanted) {
                if (firstColumn)
                    *firstColumn = start;
                if (lastColumn)
                    *lastColumn = qMin(i, columnCount - 1);
            }
            ++pages;
            start = i + 1;
            sum = 0;
        }
    }
    return qMax(1, pages);
}

void CQoPageLayout::GoToPage(int page, int rowPageCount, int columnPageCount)
{
    rowPages = rowPageCount;
    columnPages = columnPageCount;
    // The column pages of one row page come one after another: with 3 of them, page 5 is the
    // second row page (index 1) and second column page (index 1). columnPageCount must not be 0.
    rowPage = (page - 1) / columnPageCount;
    columnPage = (page - 1) % columnPageCount;
}

void CQoPageLayout::ShowColumnPage(int charWidth)
{
    if (columnPages <= 1)
        return;
    int first = frozen;
    int last = columnCount - 1;
    // The pages are cut from the working widths as they stand, and the loop below overwrites them,
    // so the full working widths must be in place again before another column page is shown.
    ColumnPages(charWidth, columnPage, &first, &last);
    for (int c = frozen; c < columnCount; ++c)
        workWidths[c] = c >= first && c <= last ? widths.value(c) : 0;
}

int CQoPageLayout::OddEvenPage(int pass, int from, int to, int startPage, int mode)
{
    const int step = to >= from ? 1 : -1;
    const int end = to == 0xFFFF ? 0xFFFF : to + step;
    // The parity is that of the number printed on the page, which counts from the start page.
    const auto printedNumber = [startPage](int q) { return startPage ? startPage + q - 1 : q; };
    const int wanted = mode == 1 ? 1 : 0;
    // Each pass moves two pages, then one more if the parity is wrong, so pass must start at from
    // and move in the direction of the run. For even pages from 1 to 6 with startPage 0, passes 1,
    // 2 and 3 give 2, 4 and 6, and pass 4 reaches 8, beyond the end, and gives 0. With startPage
    // 4, page 1 is printed as 4, so an odd run begins with page 2, printed as 5.
    int q = from + 2 * (pass - from);
    if (qAbs(printedNumber(q)) % 2 != wanted)
        q += step;
    if ((step > 0 && q >= end) || (step < 0 && q <= end))
        return 0;
    return q;
}
