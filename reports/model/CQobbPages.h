#pragma once

#include "reports/model/CQobb.h"

// Pages across and down of a printed report.
struct QoBbPageCount {
    int across = 0;
    int down = 0;
    friend bool operator==(const QoBbPageCount&, const QoBbPageCount&) = default;
};

// How a report table is cut into printed pages. The fixed reference rows and columns
// (rectStatic) repeat on every page around a piece of the body; the body is cut across by the
// columns and down by the rows, by the room left on the paper at the print scale and by the
// page breaks. Row by row (column by column) every body row (column) is printed with all the
// fixed rows (columns), so each counts their height (width) as well and the breaks are
// ignored. Ranges here have exclusive ends: (first column, first row, end column, end row).
class CQobbPages {
public:
    CQobbPages(const CQobb& table, bool rowByRow, bool columnByColumn)
        : m_table(table), m_rowByRow(rowByRow), m_columnByColumn(columnByColumn)
    {
    }

    // Widths of the columns fromColumn … toColumn − 1 and heights of the rows fromRow … toRow − 1.
    QoBbSize SumSizes(int fromColumn, int fromRow, int toColumn, int toRow) const;
    // The cells that are not fixed; true when there is at least one column and one row of them.
    bool GetBodyRange(QoBbRect& range) const;
    // The paper inside the margins in table units at the scale (percent), less the fixed rows
    // and columns; true when room is left both ways and the body is not empty.
    bool GetPrintableArea(int scale, QoBbSize& size) const;
    // (0, 0) when nothing can be printed.
    QoBbPageCount CountPages(int scale) const;
    // The body cells of the page at the report's print scale; all zero when nothing can be
    // printed. A page beyond the last gives the last page's start and the body's end.
    QoBbRect GetPageRange(int pageAcross, int pageDown) const;

private:
    // One direction of the walk: the page ends among the body items [first, end) at the room
    // given, and, for a wanted page, the start and end of that page.
    int walk(bool across, int first, int end, int room, int wantedPage, int* pageStart, int* pageEnd) const;

    const CQobb& m_table;
    bool m_rowByRow;
    bool m_columnByColumn;
};
