#pragma once

#include "controls/export/PdfWriter.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class CQoArchive;
class CQoExcelBook;

// What the report writers read of a report table: a grid of R rows and K columns with sizes in
// tenths of a millimetre, a border grid of (R + 1) × (K + 1) points (a pair each: the vertical
// line down from the point, the horizontal line right of it), border colours of the same shape,
// a background, an alignment pair (horizontal, vertical code), a merge start and end and the
// decimals (below 0: text) per cell, cell strings of fields separated by U+0001, and the page
// setup. The report table fills one of these for its Save As and archive export.
struct CQoReportTable {
    int rows = 0, columns = 0;
    QList<unsigned> rowHeights, columnWidths;
    QList<QPair<int, int>> borders;
    QList<QPair<unsigned, unsigned>> borderColors;
    QList<unsigned> backgrounds;
    QList<QPair<int, int>> alignments;
    QList<CQoCellPos> mergeStarts, mergeEnds;
    QList<int> decimals;
    // The fewest decimals of a number cell (below 0: as many as its decimals): a number shows
    // at least these and at most its decimals, as the report's number format shows it.
    QList<int> minDecimals;
    QStringList cells;
    int marginLeft = 200, marginTop = 250, marginRight = 200, marginBottom = 200;
    int paperWidth = 2100, paperHeight = 2970;
    int zoom = 100;

    // Every list sized for rows × columns with the defaults (borders 0, colours 192 grey,
    // white background, left and centre, no merges, text cells).
    void Resize(int r, int k);
    int Index(int i, int j) const { return i * columns + j; }
    int GridIndex(int i, int j) const { return i * (columns + 1) + j; }
};

// The plain text, font and colour of a cell's rich text; the report installs its own reader.
// Until then a text is plain: its format codes removed, SimSun-sized default font, black.
using QoRichCellReader = std::function<void(const QString& field, QString& plain, CQoPdfCellFont& font, unsigned& color)>;
QoRichCellReader SetRichCellReader(QoRichCellReader reader);

// The text a writer takes from a cell: field 0 without its format codes, or, when that is empty
// but for white space, the fallback field (the view's edit mode; field 3 in PDF).
QString ReportCellText(const CQoReportTable& table, int i, int j, int fallbackField);

// Rows joined by CR LF (none after the last), cells by TAB; UTF-16 with a byte-order mark.
// "创建“%s”失败！" when the file cannot be written.
bool WriteReportText(const CQoReportTable& table, const QString& path, int editMode);
// One sheet of the book: sizes, fonts, alignments, borders 1 thin, 2 medium, 3 dashed, merged
// blocks; a number cell's number as a number in the report's own format, every other text
// (a text cell's codes too) as a string. 1, or 0 when no sheet can be added.
int WriteReportExcelSheet(const CQoReportTable& table, CQoExcelBook& book, int editMode, const QString& sheetName);
// The report's pages into the open document, across the column ranges before down; the entry
// "SaveAsInter" takes the report's paper and margins, any other A4 landscape with 20-point
// margins. The entry's page count grows by the pages drawn. Returns 1.
int WriteReportPdfPages(const CQoReportTable& table, CQoArchive& entry, CQoPdfDoc& pdf);
