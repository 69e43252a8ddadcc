/*
 * Inserts and deletes rows and columns of the table m_work and reads or sets their sizes. The cell
 * arrays are flat and row-major, while the two line arrays hold grid points and so have one row
 * and one column more. A change of shape first fits the arrays to the counts, then rebuilds them
 * with the old counts as strides. In the pairs, first belongs to columns and second to rows; an
 * alignment of 4 or more marks a cell of a merged block, whose range must move along.
 */
#include "reports/model/CQobbDocState.h"

#include "reports/model/RichCellText.h"

namespace {

// Sizes are in tenths of a millimetre, so a new row is 7 mm high and a new column 30 mm wide.
constexpr quint32 kNewRowHeight = 70;
constexpr quint32 kNewColWidth = 300;
constexpr QoBbPair kNewLineStyles{1, 1};
constexpr QoBbColorPair kNewLineColours{0xC0C0C0, 0xC0C0C0};
constexpr QoBbPair kNewNumberFormat{2, 2};

quint32 windowColour()
{
    return quint32(PaletteColour(QPalette::Base));
}

// Row-major arrays of `rows` rows by `stride` elements.

// Inserts count copies of row `model` (or of the default without one) before row `at`.
template <typename T>
void insertGridRows(QList<T>& list, int stride, int model, int at, int count, const T& fallback)
{
    QList<T> row;
    for (int j = 0; j < stride; ++j)
        row.append(model >= 0 ? list.at(model * stride + j) : fallback);
    QList<T> added;
    for (int i = 0; i < count; ++i)
        added += row;
    list = list.mid(0, qsizetype(at) * stride) + added + list.mid(qsizetype(at) * stride);
}

// Inserts count copies of column `model` (or the default) before column `at` in every row.
template <typename T>
void insertGridColumns(QList<T>& list, int stride, int rows, int model, int at, int count, const T& fallback)
{
    QList<T> out;
    out.reserve(qsizetype(rows) * (stride + count));
    for (int r = 0; r < rows; ++r) {
        const T copy = model >= 0 ? list.at(r * stride + model) : fallback;
        // Runs one step past the last column so that at == stride puts the copies at the end of
        // the row; the check on j keeps that step from reading into the next row.
        for (int j = 0; j <= stride; ++j) {
            if (j == at) {
                for (int i = 0; i < count; ++i)
                    out.append(copy);
            }
            if (j < stride)
                out.append(list.at(r * stride + j));
        }
    }
    list = out;
}

// Removes rows firstRow … firstRow + rowCount − 1 and then, in the rows that remain, columns
// firstCol … firstCol + colCount − 1.
template <typename T>
void removeFromGrid(QList<T>& list, int stride, int rows, int firstCol, int colCount, int firstRow, int rowCount)
{
    QList<T> out;
    for (int r = 0; r < rows; ++r) {
        // Both ranges are tested in old indices, so one pass is enough; a count of 0 matches
        // nothing in that direction.
        if (r >= firstRow && r < firstRow + rowCount)
            continue;
        for (int j = 0; j < stride; ++j) {
            if (j < firstCol || j >= firstCol + colCount)
                out.append(list.at(r * stride + j));
        }
    }
    list = out;
}

template <typename T>
void fitSize(QList<T>& list, qsizetype size, const T& fallback)
{
    if (list.size() != size)
        list.resize(size, fallback);
}

// Pads a size list with zeros so that index `at` can be written or inserted at.
void padSizes(QList<quint32>& sizes, int at)
{
    // Longer lists stay as they are. Inserting at index 5 needs five entries but writing index 5
    // needs six, so SetBlockSizes passes its last index plus one.
    if (sizes.size() < at)
        sizes.resize(at, 0);
}

// Every array of the table as long as its shape asks, so that the operations below copy and
// remove whole rows; a table read from storage already is.
void fitTableArrays(CQobb& t)
{
    // Two rows of three columns have 6 cells and 3 × 4 = 12 grid points.
    const qsizetype cells = qsizetype(t.nRowNum) * t.nColNum;
    const qsizetype points = qsizetype(t.nRowNum + 1) * (t.nColNum + 1);
    fitSize(t.lineStyles, points, kNewLineStyles);
    fitSize(t.lineColors, points, kNewLineColours);
    fitSize(t.bkColors, cells, windowColour());
    fitSize(t.aligns, cells, QoBbPair{});
    fitSize(t.blockStarts, cells, QoBbPair{});
    fitSize(t.blockEnds, cells, QoBbPair{});
    fitSize(t.numFormats, cells, kNewNumberFormat);
    fitSize(t.cellTexts, cells, QString());
}

} // namespace

// An index outside the table appends. Lines, colours and alignment come from a model row, whereas
// the new texts are empty. With rows A and B, inserting one at 0 gives the colours A, A, B and the
// texts empty, A, B.
void CQobbDocState::InsertRows(int start, int count)
{
    CQobb& t = m_work;
    if (count <= 0)
        return;
    if (start < 0 || start > t.nRowNum)
        start = t.nRowNum;
    fitTableArrays(t);
    // −1 stands for a table without rows and selects the defaults. Copies go in at model + 1,
    // which when appending is the index of the last row of grid points, so the table's bottom edge
    // stays at the bottom.
    const int model = t.nRowNum == 0 ? -1 : (start == t.nRowNum ? t.nRowNum - 1 : start);
    const int cols = t.nColNum;
    // Done before the arrays are rebuilt, so the copies of the model row inherit the new ranges. A
    // block that contains the model row grows: rows 2 to 4 with two rows inserted at 3 become 2 to
    // 6. A block starting below it moves as a whole.
    for (int k = 0; k < t.CellCount(); ++k) {
        if (t.aligns.at(k).second < 4)
            continue;
        if (t.blockStarts.at(k).second > model)
            t.blockStarts[k].second += count;
        if (t.blockEnds.at(k).second >= model)
            t.blockEnds[k].second += count;
    }
    padSizes(t.rowHeights, start);
    const quint32 height = model >= 0 ? t.rowHeights.value(model, kNewRowHeight) : kNewRowHeight;
    t.rowHeights.insert(start, count, height);
    // The copies of the model row go after it; as they equal it, the table reads as if they
    // stood before it, while the texts from the start row on move down.
    insertGridRows(t.lineStyles, cols + 1, model, model + 1, count, kNewLineStyles);
    insertGridRows(t.lineColors, cols + 1, model, model + 1, count, kNewLineColours);
    insertGridRows(t.bkColors, cols, model, model + 1, count, windowColour());
    insertGridRows(t.aligns, cols, model, model + 1, count, QoBbPair{});
    insertGridRows(t.blockStarts, cols, model, model + 1, count, QoBbPair{});
    insertGridRows(t.blockEnds, cols, model, model + 1, count, QoBbPair{});
    // Model −1 asks for the default format, and the position is start so that existing formats
    // move down with their texts.
    insertGridRows(t.numFormats, cols, -1, start, count, kNewNumberFormat);
    insertGridRows(t.cellTexts, cols, -1, start, count, QString());
    t.nRowNum += count;
}

// Works as InsertRows does, on the first members of the pairs. Widths 100 and 200 with one column
// inserted at 1 become 100, 200, 200; texts a, b become a, empty, b.
void CQobbDocState::InsertColumns(int start, int count)
{
    CQobb& t = m_work;
    if (count <= 0)
        return;
    if (start < 0 || start > t.nColNum)
        start = t.nColNum;
    fitTableArrays(t);
    const int model = t.nColNum == 0 ? -1 : (start == t.nColNum ? t.nColNum - 1 : start);
    const int cols = t.nColNum, rows = t.nRowNum;
    for (int k = 0; k < t.CellCount(); ++k) {
        if (t.aligns.at(k).first < 4)
            continue;
        if (t.blockStarts.at(k).first > model)
            t.blockStarts[k].first += count;
        if (t.blockEnds.at(k).first >= model)
            t.blockEnds[k].first += count;
    }
    padSizes(t.colWidths, start);
    const quint32 width = model >= 0 ? t.colWidths.value(model, kNewColWidth) : kNewColWidth;
    t.colWidths.insert(start, count, width);
    insertGridColumns(t.lineStyles, cols + 1, rows + 1, model, model + 1, count, kNewLineStyles);
    insertGridColumns(t.lineColors, cols + 1, rows + 1, model, model + 1, count, kNewLineColours);
    insertGridColumns(t.bkColors, cols, rows, model, model + 1, count, windowColour());
    insertGridColumns(t.aligns, cols, rows, model, model + 1, count, QoBbPair{});
    insertGridColumns(t.blockStarts, cols, rows, model, model + 1, count, QoBbPair{});
    insertGridColumns(t.blockEnds, cols, rows, model, model + 1, count, QoBbPair{});
    insertGridColumns(t.numFormats, cols, rows, -1, start, count, kNewNumberFormat);
    insertGridColumns(t.cellTexts, cols, rows, -1, start, count, QString());
    t.nColNum += count;
}

// Removes c columns from column a on and d rows from row b on; one of the counts may be 0. A range
// that reaches past the table is refused as a whole, not cut down.
void CQobbDocState::DeleteRowsAndColumns(int a, int b, int c, int d)
{
    CQobb& t = m_work;
    if (c < 0 || d < 0 || (c == 0 && d == 0) || a < 0 || b < 0)
        return;
    if ((a >= t.nColNum && b >= t.nRowNum) || a + c > t.nColNum || b + d > t.nRowNum)
        return;
    fitTableArrays(t);
    const int cols = t.nColNum, rows = t.nRowNum;
    removeFromGrid(t.cellTexts, cols, rows, a, c, b, d);
    removeFromGrid(t.aligns, cols, rows, a, c, b, d);
    removeFromGrid(t.blockStarts, cols, rows, a, c, b, d);
    removeFromGrid(t.blockEnds, cols, rows, a, c, b, d);
    removeFromGrid(t.bkColors, cols, rows, a, c, b, d);
    removeFromGrid(t.numFormats, cols, rows, a, c, b, d);
    // The bottom edge of the last deleted row stays as the top edge of the row after it.
    removeFromGrid(t.lineStyles, cols + 1, rows + 1, a, c, b, d);
    removeFromGrid(t.lineColors, cols + 1, rows + 1, a, c, b, d);
    if (d > 0 && t.rowHeights.size() > b)
        t.rowHeights.remove(b, qMin<qsizetype>(d, t.rowHeights.size() - b));
    if (c > 0 && t.colWidths.size() > a)
        t.colWidths.remove(a, qMin<qsizetype>(c, t.colWidths.size() - a));
    // Lowered before the positions are clamped below, because ClampPositionAfterDelete takes these
    // counts as the new size.
    t.nColNum -= c;
    t.nRowNum -= d;

    const auto shift = [](qint32& first, qint32& last, int from, int n) {
        if (first >= from + n)
            first -= n;
        // An end inside the removed range falls back to the cell before it: a block over columns 1
        // to 3 that loses 2 and 3 ends at 1.
        if (last >= from && last < from + n)
            last = from - 1;
        else if (last >= from + n)
            last -= n;
    };
    for (int k = 0; k < t.CellCount(); ++k) {
        QoBbPair& align = t.aligns[k];
        QoBbPair& s = t.blockStarts[k];
        QoBbPair& e = t.blockEnds[k];
        if (align.first >= 4)
            shift(s.first, e.first, a, c);
        if (align.second >= 4)
            shift(s.second, e.second, b, d);
        // A block left with one column (or row) spans nothing any more.
        if (s.first >= e.first) {
            // The remainder drops the block mark and keeps the plain alignment: 6 becomes 2. Each
            // direction is judged alone, so a block reduced to one column can still span rows.
            align.first %= 4;
            s.first = e.first = 0;
        }
        if (s.second >= e.second) {
            align.second %= 4;
            s.second = e.second = 0;
        }
    }
    QoBbEditState& sel = t.edit;
    ClampPositionAfterDelete(sel.curCol, sel.curRow, a, b, c, d);
    ClampPositionAfterDelete(sel.anchorCol, sel.anchorRow, a, b, c, d);
    ClampPositionAfterDelete(sel.cornerCol, sel.cornerRow, a, b, c, d);
    sel.selMode = 0;
    // Further blocks may name cells that are gone.
    sel.moreBlocks.clear();
}

// Deleting columns 1 to 3 of five leaves two: position 2 lies inside the range and goes to 1,
// position 4 moves down by 3 to 1.
void CQobbDocState::ClampPositionAfterDelete(int& col, int& row, int a, int b, int c, int d) const
{
    const auto clamp = [](int& x, int from, int n, int size) {
        if (x > from && x < from + n)
            x = from;
        else if (x >= from + n)
            x -= n;
        // Stops at the last cell when the end of the table was deleted; with size 0 the outer qMax
        // gives 0 rather than −1.
        x = qMax(0, qMin(x, size - 1));
    };
    clamp(col, a, c, m_work.nColNum);
    clamp(row, b, d, m_work.nRowNum);
}

// ----------------------------------------------------------------------------- sizes

void CQobbDocState::GetSizeSelection(QoBbRect& block, int& width, int& height, bool& widthsUniform,
                                     bool& heightsUniform) const
{
    const QoBbEditState& e = m_work.edit;
    block = e.selMode > 1 ? CurrentBlock() : QoBbRect{e.curCol, e.curRow, e.curCol, e.curRow};
    // The first column and row give the sizes reported, and the flags tell whether the others
    // match: widths 300, 300, 200 give 300 and false. An index without a stored size reads as 0.
    width = int(m_work.colWidths.value(block.left));
    height = int(m_work.rowHeights.value(block.top));
    widthsUniform = heightsUniform = true;
    for (int c = block.left; c <= block.right; ++c)
        widthsUniform = widthsUniform && int(m_work.colWidths.value(c)) == width;
    for (int r = block.top; r <= block.bottom; ++r)
        heightsUniform = heightsUniform && int(m_work.rowHeights.value(r)) == height;
}

void CQobbDocState::SetBlockSizes(const QoBbRect& block, int width, int height, bool applyWidths, bool applyHeights)
{
    CQobb& t = m_work;
    const int left = qMin(block.left, block.right), right = qMax(block.left, block.right);
    const int top = qMin(block.top, block.bottom), bottom = qMax(block.top, block.bottom);
    if (applyHeights && bottom >= 0) {
        padSizes(t.rowHeights, bottom + 1);
        for (int r = qMax(0, top); r <= bottom; ++r)
            t.rowHeights[r] = quint32(height);
    }
    if (applyWidths && right >= 0) {
        padSizes(t.colWidths, right + 1);
        for (int c = qMax(0, left); c <= right; ++c)
            t.colWidths[c] = quint32(width);
    }
}

// A column of −1 means that a row border was dragged. The whole selected block gets one size,
// provided it is the sole block and contains the given position; false means nothing was changed.
bool CQobbDocState::ApplyDraggedSize(int pixels, int col, int row)
{
    const QoBbEditState& e = m_work.edit;
    if (e.selMode != 2 || !e.moreBlocks.isEmpty() || !IsInSelection(col, row))
        return false;
    const bool rowBorder = col == -1;
    // nScrFact is a percentage: at 200 and 0.5 pixels per unit, a unit covers one pixel and 90
    // pixels give size 90. The conversion to int below cuts off fractions.
    const double perUnit = m_work.nScrFact * (rowBorder ? pixelsPerUnitY : pixelsPerUnitX) / 100.0;
    // Without a layout there is no scale to turn pixels into sizes.
    if (perUnit <= 0)
        return false;
    const int size = int(pixels / perUnit);
    const QoBbRect b = CurrentBlock();
    SetBlockSizes(b, size, size, !rowBorder, rowBorder);
    return true;
}
