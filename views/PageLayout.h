#pragma once

#include "documents/PageSet.h"

#include <QList>
#include <QMargins>
#include <QPair>
#include <QSize>
#include <QString>

// A view's area name as one of the six keys ("TAIL" is "FOOT"); empty for any other name.
QString NormalizeAreaName(const QString& area);
// The index of an area's font and character width in the page settings: title, header, body
// (which serves the column heads and feet too) or footer; any other name is the footer's.
int AreaFontIndex(const QString& area);

// Where the rows and columns of a table view lie, in device pixels of the screen or of a printed
// page, and how a printout divides into row pages and column pages. It knows no window and
// measures no font: the view hands it the client size, the scroll bar's extent and the width of
// "T" in the body font; the print steps set the printer's scales. Screen and paper are laid out
// by the same numbers.
//
// The six areas, top to bottom: "TOPIC" (one title row), "HEAD" (header rows), "FORMHEAD"
// (column-head rows), "TEXT" (body rows), "FORMFOOT" (column-foot rows), "FOOT" (footer rows).
// Column widths are in characters of the body font; a column of working width 0 takes no room.
class CQoPageLayout {
public:
    // The counts, scales and pagination of a view not laid out yet; the widths and the fields
    // stay until the next SetAreaCounts.
    void Reset();

    // ---- Areas and columns ----
    // Clears the widths, the edges and the fields; the body keeps at least one row.
    void SetAreaCounts(int bodyRows, int headRows, int footRows, int headerRows, int footerRows);
    // The fields of a header ("HEAD") or footer ("TAIL") row: per-mille x and length in
    // characters. Ignored for a row outside the side or an empty list.
    void SetHeadFootRow(const QString& side, int row, const QList<QPair<int, int>>& fields);
    // side 0 header, 1 footer; none for a row outside the side.
    const QList<QPair<int, int>>& HeadFootFields(int side, int row) const;
    // Both the column widths and the working widths; an empty list changes nothing.
    void SetColumnWidths(const QList<int>& list);
    // The working width; the column width too, unless the column is scrolled off to the left of
    // the frozen columns (it keeps its width to come back with).
    void SetColumnWidth(int column, int width);
    int CellCount(int row, const QString& area) const;
    // The table's width in characters: 1 for the left border and working width + 1 for every
    // column shown.
    int TableUnits() const;

    // ---- Rows ----
    // The area's font, its height made positive and, on paper, scaled by the printer font scale.
    QoLogFont AreaFont(const QString& area, bool printing) const;
    int FontHeight(const QString& area, bool printing) const;
    // The spacing under every row (any area), truncated to whole pixels.
    int RowSpacing(bool printing) const;
    int RowHeight(const QString& area, bool printing) const;
    QMargins Margins(bool printing) const;
    // The page's size in printer pixels, laid out from the paper's edge.
    QSize PrintedPageSize() const;
    // The height of everything but the body rows, the top and bottom margins included.
    int BodyTop(bool printing) const;
    // The body rows that fit in the height; 0 when none, or when a row has no height.
    int RowsThatFit(bool printing, int height) const;
    // The top of a row of an area (half the spacing lower when centred): the areas are walked
    // top to bottom with rowsShown body rows, from firstRow. -1 for a name not one of the six.
    int RowPosition(bool centred, int row, bool printing, int firstRow, int rowsShown, const QString& area) const;

    // ---- Columns and scroll bars ----
    // Whether the table, charWidth pixels a unit, is wider than the width less the margins.
    bool ColumnsOverflow(int width, int charWidth) const;
    bool RowsOverflow(int height) const;
    // Each bar decided with the other in mind, for a client of the size and bars of the extent.
    bool NeedsHorizontalBar(const QSize& client, int bar, int charWidth) const;
    bool NeedsVerticalBar(const QSize& client, int bar, int charWidth) const;
    // The edges are known for the present columns.
    bool HasEdges() const { return edges.size() == columnCount + 1; }
    // On screen the table stretches over screenWidth (the client width less a vertical bar) and
    // never shrinks below a character a unit; on paper every column is whole characters wide and
    // the table ends exactly at the right margin.
    void ComputeColumnEdges(bool printing, int charWidth, int screenWidth);
    // Edge index, brought within the edges.
    int EdgeX(int index) const;
    // x of a per-mille position of a header or footer row, or of field index when byField
    // (1000 for a field the row does not have); pageWidth is the page's width in pixels.
    int FieldX(int index, bool printing, const QString& area, int row, bool byField, int pageWidth) const;

    // ---- Pagination ----
    // The row pages of the body at rowsPerPage rows a page; -1 when no row fits.
    int RowPages(int rowsPerPage) const;
    // The column pages at charWidth pixels a unit: one unless frozen columns repeat on every
    // page and the rest do not fit beside them. For a wanted page (0-based) its first
    // non-frozen column and its last column.
    int ColumnPages(int charWidth, int wanted = -1, int* firstColumn = nullptr, int* lastColumn = nullptr) const;
    // Page (1-based) of the printout as its row page and column page.
    void GoToPage(int page, int rowPageCount, int columnPageCount);
    // The working widths of the present column page: the frozen columns and the page's own.
    void ShowColumnPage(int charWidth);
    // The page a pass of the print loop prints when only odd (mode 1) or even (mode 2) page
    // numbers are wanted, the numbers counting from startPage (0: from 1); the run goes from
    // page from to page to (backwards when to is lower; 0xFFFF: to the end). 0 when the run is
    // over.
    static int OddEvenPage(int pass, int from, int to, int startPage, int mode);

    // ---- What the layout holds ----
    CQoPageSet pageSet;
    int headerRows = 0;
    int headRows = 0;
    int bodyRows = 1;
    int footRows = 0;
    int footerRows = 0;
    int columnCount = 0;
    // Leading columns that stay in place and repeat on every column page.
    int frozen = 0;
    QList<int> widths;
    QList<int> workWidths;
    // columnCount + 1 x positions once computed; cleared when the columns change.
    QList<int> edges;
    QList<QList<QPair<int, int>>> headFields;
    QList<QList<QPair<int, int>>> footFields;
    QMargins screenMargins = QMargins(10, 2, 10, 2);
    // Device pixels per tenth of a millimetre on paper, and the printer's font scale.
    double printerScaleX = 0.7085;
    double printerScaleY = 0.7085;
    // Screen pixels per stored unit of screen row spacing.
    double screenSpacingScale = 0.2;
    double printerFontScale = 1.8;
    int rowPages = 0;
    int columnPages = 0;
    int rowPage = 0;
    int columnPage = 0;
};
