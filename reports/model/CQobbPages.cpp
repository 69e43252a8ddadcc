/*
 * Splits a report table into printed pages. The fixed rows and columns at the edges are taken off
 * the paper's room first, and walk then fills pages with the body between them, once across and
 * once down. CountPages and GetPageRange share that walk, so the number of pages and their ranges
 * agree when the scale is the same. Ranges include their start and exclude their end.
 */
#include "reports/model/CQobbPages.h"

#include <QtGlobal>

QoBbSize CQobbPages::SumSizes(int fromColumn, int fromRow, int toColumn, int toRow) const
{
    QoBbSize sum;
    for (int c = fromColumn; c < toColumn; ++c)
        sum.width += qint32(m_table.colWidths.value(c));
    for (int r = fromRow; r < toRow; ++r)
        sum.length += qint32(m_table.rowHeights.value(r));
    return sum;
}

bool CQobbPages::GetBodyRange(QoBbRect& range) const
{
    const QoBbRect& fixed = m_table.rectStatic;
    // The fixed rectangle holds counts from each edge, not positions: 10 columns with 1 fixed on
    // the left and 2 on the right give a body from 1 to 8.
    range = {qMax(0, fixed.left), qMax(0, fixed.top), m_table.nColNum - qMax(0, fixed.right),
             m_table.nRowNum - qMax(0, fixed.bottom)};
    return range.right > range.left && range.bottom > range.top;
}

bool CQobbPages::GetPrintableArea(int scale, QoBbSize& size) const
{
    size = {};
    // A scale of 0 would divide by zero; such a report has no printable room.
    if (scale <= 0)
        return false;
    const CQobb& t = m_table;
    // A smaller scale makes more room in table units: a paper width of 2100 with margins of 100 on
    // both sides gives 3800 at scale 50.
    size.width = (t.sizePaper.width - t.rectBound.left - t.rectBound.right) * 100 / scale;
    size.length = (t.sizePaper.length - t.rectBound.top - t.rectBound.bottom) * 100 / scale;
    QoBbRect body;
    if (!GetBodyRange(body))
        return false;
    const QoBbSize before = SumSizes(0, 0, body.left, body.top);
    const QoBbSize after = SumSizes(body.right, body.bottom, t.nColNum, t.nRowNum);
    size.width -= before.width + after.width;
    size.length -= before.length + after.length;
    return size.width > 0 && size.length > 0;
}

// Answers how many pages end before the last one, so the page count is one more. With a wanted
// page it stops there and sets that page's range; for a page past the end, the range stays that of
// the last page.
int CQobbPages::walk(bool across, int first, int end, int room, int wantedPage, int* pageStart, int* pageEnd) const
{
    const QList<quint32>& sizes = across ? m_table.colWidths : m_table.rowHeights;
    const QList<quint32>& breaks = across ? m_table.colBreaks : m_table.rowBreaks;
    const bool oneByOne = across ? m_columnByColumn : m_rowByRow;
    QoBbRect body;
    GetBodyRange(body);
    const QoBbSize before = SumSizes(0, 0, body.left, body.top);
    const QoBbSize after = SumSizes(body.right, body.bottom, m_table.nColNum, m_table.nRowNum);
    const int fixedTotal = across ? before.width + after.width : before.length + after.length;
    // Printed one by one, every item carries all the fixed ones with it.
    const int carried = oneByOne ? fixedTotal : 0;
    if (pageStart)
        *pageStart = first;
    if (pageEnd)
        *pageEnd = end;
    int ends = 0;
    int sum = 0;
    for (int c = first; c < end; ++c) {
        sum += int(sizes.value(c)) + carried;
        // Nothing follows the last item: ending a page there would add an empty one.
        if (c == end - 1)
            break;
        // The page closes when the next item would bring it up to the room. With room 100 and
        // three items of 40, the second reaches 80 and the third would make 120, so the page ends
        // after two.
        const bool full = carried + int(sizes.value(c + 1)) + sum >= room || sum >= room;
        const bool manual = !oneByOne && c > 0 && breaks.contains(quint32(c - 1));
        if (!full && !manual)
            continue;
        if (wantedPage >= 0 && ends == wantedPage) {
            if (pageEnd)
                *pageEnd = c + 1;
            return ends;
        }
        ++ends;
        sum = 0;
        if (pageStart && wantedPage >= 0)
            *pageStart = c + 1;
    }
    return ends;
}

QoBbPageCount CQobbPages::CountPages(int scale) const
{
    QoBbSize room;
    QoBbRect body;
    if (!GetPrintableArea(scale, room) || !GetBodyRange(body))
        return {};
    // The wanted page -1 makes the walk run to the end and only count.
    return {walk(true, body.left, body.right, room.width, -1, nullptr, nullptr) + 1,
            walk(false, body.top, body.bottom, room.length, -1, nullptr, nullptr) + 1};
}

QoBbRect CQobbPages::GetPageRange(int pageAcross, int pageDown) const
{
    QoBbSize room;
    QoBbRect body;
    if (!GetPrintableArea(m_table.nLpFact, room) || !GetBodyRange(body))
        return {};
    QoBbRect range = body;
    // Negative page numbers are read as the first page.
    walk(true, body.left, body.right, room.width, qMax(0, pageAcross), &range.left, &range.right);
    walk(false, body.top, body.bottom, room.length, qMax(0, pageDown), &range.top, &range.bottom);
    return range;
}
