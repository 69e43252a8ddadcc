/*
 * Writes a report table as tab-separated text, as an Excel sheet or as PDF pages. The three
 * writers share ReportCellText for what a cell shows, and the sheet and PDF writers also share
 * CellFont, which asks the installed rich text reader for font and colour. Resize must have given
 * the lists matching sizes, because cells are addressed by row × columns + column and border
 * points by a grid one larger each way. The reader is one setting for the whole program, so
 * replacing it affects every later export.
 */
#include "documents/ReportExport.h"

#include "codetables/CQoArchive.h"
#include "controls/export/ExcelWorkbook.h"
#include "foundation/util/ExcelNumberFormat.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/QoStdioFile.h"
#include "foundation/util/TextPieces.h"
#include "foundation/util/VisibleText.h"

#include <xlsxwriter.h>

namespace {

QoRichCellReader& RichReader()
{
    // A static inside the function is built on first use, so a reader can be installed however
    // early the call comes. An empty function means that none is installed.
    static QoRichCellReader reader;
    return reader;
}

QString Visible(const QString& text)
{
    // The codes are stripped from a copy; the table keeps its text with them.
    QString t = text;
    int count = int(t.size());
    TakeVisibleText(t, count);
    return t;
}

QString Field(const CQoReportTable& table, int i, int j, int index)
{
    return GetDelimitedField(table.cells.value(table.Index(i, j)), index, QChar(1));
}

void CellFont(const CQoReportTable& table, int i, int j, CQoPdfCellFont& font, unsigned& color)
{
    // Defaults are set before the reader runs, so whatever it leaves alone stays SimSun and black.
    // It gets field 0 with its codes still in, and the plain text it returns is dropped.
    font = CQoPdfCellFont();
    font.face = QStringLiteral("宋体");
    color = 0;
    QString plain;
    if (RichReader())
        RichReader()(Field(table, i, j, 0), plain, font, color);
}

} // namespace

// Replaces the whole content, cell texts included; nothing survives a change of size. Negative
// sizes count as 0. A table of 2 rows and 3 columns has 6 cells but 3 × 4 = 12 border points, as
// the right and bottom edges need points of their own.
void CQoReportTable::Resize(int r, int k)
{
    rows = qMax(0, r);
    columns = qMax(0, k);
    const int n = rows * columns, g = (rows + 1) * (columns + 1);
    rowHeights = QList<unsigned>(rows, 100);
    columnWidths = QList<unsigned>(columns, 300);
    borders = QList<QPair<int, int>>(g, qMakePair(0, 0));
    borderColors = QList<QPair<unsigned, unsigned>>(g, qMakePair(0xC0C0C0u, 0xC0C0C0u));
    backgrounds = QList<unsigned>(n, 0xFFFFFFu);
    alignments = QList<QPair<int, int>>(n, qMakePair(0, 0));
    mergeStarts.clear();
    mergeEnds.clear();
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            // The position is column first, then row. A cell that starts and ends at itself is
            // unmerged.
            mergeStarts << CQoCellPos{j, i};
            mergeEnds << CQoCellPos{j, i};
        }
    decimals = QList<int>(n, -1);
    minDecimals = QList<int>(n, -1);
    cells = QStringList(n);
}

QoRichCellReader SetRichCellReader(QoRichCellReader reader)
{
    QoRichCellReader old = RichReader();
    RichReader() = std::move(reader);
    // The former reader is returned so that a caller can put it back afterwards.
    return old;
}

QString ReportCellText(const CQoReportTable& table, int i, int j, int fallbackField)
{
    // Blankness is judged after the codes are removed, so a field holding nothing but codes also
    // gives way to the fallback. A text that is not blank keeps its surrounding spaces.
    const QString text = Visible(Field(table, i, j, 0));
    bool blank = true;
    for (QChar c : text)
        if (!c.isSpace())
            blank = false;
    return blank ? Visible(Field(table, i, j, fallbackField)) : text;
}

bool WriteReportText(const CQoReportTable& table, const QString& path, int editMode)
{
    QStringList lines;
    // Merges are not looked at: every cell of a block writes its own text, which keeps the number
    // of tabs equal in all rows.
    for (int i = 0; i < table.rows; ++i) {
        QStringList cells;
        for (int j = 0; j < table.columns; ++j)
            cells << ReportCellText(table, i, j, editMode);
        lines << cells.join(QLatin1Char('\t'));
    }
    if (!CQoStdioFile::WriteTextFile(path, lines.join(QStringLiteral("\r\n")), true)) {
        QoShowMessage(QStringLiteral("创建“%1”失败！").arg(path), QoMsgKind::Error);
        return false;
    }
    return true;
}

int WriteReportExcelSheet(const CQoReportTable& table, CQoExcelBook& book, int editMode, const QString& sheetName)
{
    if (!book.Book())
        return 0;
    lxw_worksheet* sheet = workbook_add_worksheet(book.Book(), sheetName.toUtf8().constData());
    if (!sheet)
        return 0;
    // The product is divided as a whole number before it becomes a double: a height of 100 gives
    // 28, and 105 gives 29 rather than 29.4. Widths work alike, 300 giving 300 × 46 / 1000 = 13.
    for (int i = 0; i < table.rows; ++i)
        worksheet_set_row(sheet, lxw_row_t(i), double(table.rowHeights.value(i) * 28 / 100), nullptr);
    for (int j = 0; j < table.columns; ++j)
        worksheet_set_column(sheet, lxw_col_t(j), lxw_col_t(j), double(table.columnWidths.value(j) * 46 / 1000), nullptr);
    // Only 1, 2 and 3 are line styles of the workbook; any other width draws no line there.
    auto style = [](int value) { return value >= 1 && value <= 3 ? value : 0; };
    for (int i = 0; i < table.rows; ++i)
        for (int j = 0; j < table.columns; ++j) {
            const int index = table.Index(i, j);
            const QString text = ReportCellText(table, i, j, editMode);
            CQoPdfCellFont font;
            unsigned color = 0;
            CellFont(table, i, j, font, color);
            // Font heights may be negative, hence the absolute value: -16 becomes 12. Only a
            // weight of exactly 700 counts as bold.
            const int f = GetOrAddExcelFont(book, font.face, qAbs(3 * font.height / 4), font.weight == 700, font.italic,
                                            false, font.underline, 8);
            const QPair<int, int> align = table.alignments.value(index);
            const int alignV = align.second == 1 ? 2 : align.second == 2 ? 0 : 1;
            const int h = align.first;
            // Horizontal codes four apart mean the same: 0 and 4 left, 1 and 5 right, anything
            // else centred.
            const int alignH = (h == 0 || h == 4) ? 1 : (h == 1 || h == 5) ? 3 : 2;
            // The left and top lines come from the cell's own border point, the right line from
            // the next point in the row and the bottom line from the point below. In a table 3
            // columns wide, cell (0, 0) reads points 0, 1 and 4.
            lxw_format* format = GetOrAddExcelFormat(
                book, f, alignV, alignH, style(table.borders.value(table.GridIndex(i, j)).first),
                style(table.borders.value(table.GridIndex(i, j)).second),
                style(table.borders.value(table.GridIndex(i, j + 1)).first),
                style(table.borders.value(table.GridIndex(i + 1, j)).second), true, QString());
            const CQoCellPos start = table.mergeStarts.value(index), end = table.mergeEnds.value(index);
            const bool merged = start.column != end.column || start.row != end.row;
            // The start cell comes first in row order and merges the range; the other cells are
            // then written again as blanks, so each carries its own format, borders included,
            // without putting text into the block.
            if (merged && (start.column != j || start.row != i)) {
                worksheet_write_blank(sheet, lxw_row_t(i), lxw_col_t(j), format);
                continue;
            }
            // The range is merged with an empty text and the code below then writes the start cell
            // again. That way a merged number is still stored as a number.
            if (merged)
                worksheet_merge_range(sheet, lxw_row_t(i), lxw_col_t(j), lxw_row_t(i + end.row - start.row),
                                      lxw_col_t(j + end.column - start.column), "", format);
            const int decimals = table.decimals.value(index, -1);
            if (decimals >= 0 && IsNumberText(text, -1, -1) && !text.isEmpty()) {
                const int fewest = table.minDecimals.value(index, -1);
                const double value = StrToDouble(text);
                // The fewest decimals never exceed the most: with 2 decimals, a fewest of 5 counts
                // as 2, and one below 0 means exactly 2.
                format = ExcelFormatWith(book, format, 8,
                                         ExcelNumberFormatOf(value, fewest < 0 ? decimals : qMin(fewest, decimals), decimals));
                // A value within 0.0000001 of zero leaves the cell blank but keeps its number
                // format.
                if (qAbs(value) > 1e-7)
                    worksheet_write_number(sheet, lxw_row_t(i), lxw_col_t(j), value, format);
                else
                    worksheet_write_blank(sheet, lxw_row_t(i), lxw_col_t(j), format);
            } else {
                worksheet_write_string(sheet, lxw_row_t(i), lxw_col_t(j), text.toUtf8().constData(), format);
            }
        }
    return 1;
}

int WriteReportPdfPages(const CQoReportTable& table, CQoArchive& entry, CQoPdfDoc& pdf)
{
    // With no open document or an empty grid nothing is drawn, the entry's page count stays as it
    // is, and the result is still 1.
    if (!pdf.IsOpen() || table.rows <= 0 || table.columns <= 0)
        return 1;
    const float k = kPdfPointsPerTenthMm;
    // The default margins are already in points, while the paper size is in tenths of a millimetre
    // and is converted below for both cases.
    float L = 20, T = 20, R = 20, B = 20, paperW = 2970, paperH = 2100;
    if (entry.IsSaveAs()) {
        L = float(table.marginLeft) * k;
        T = float(table.marginTop) * k;
        R = float(table.marginRight) * k;
        B = float(table.marginBottom) * k;
        paperW = float(table.paperWidth);
        paperH = float(table.paperHeight);
    }
    const float pageW = paperW * k, pageH = paperH * k;
    const auto covered = BuildMergeCoverage(table.rows, table.columns, table.mergeStarts, table.mergeEnds);
    QList<float> heights, widths;
    // Zoom scales the size but not the 5 points added to each row and column. Paging and drawing
    // use the same lists, so both see the same sizes.
    for (int i = 0; i < table.rows; ++i)
        heights << float(table.rowHeights.value(i)) * k * float(table.zoom) / 100 + 5;
    for (int j = 0; j < table.columns; ++j)
        widths << float(table.columnWidths.value(j)) * k * float(table.zoom) / 100 + 5;
    const float AH = pageH - B - T, AW = pageW - R - L;
    const QStringList rowRanges = PagedRanges(heights, AH), columnRanges = PagedRanges(widths, AW);
    // Each row range is paired with each column range: 2 row ranges and 3 column ranges make 6
    // pages.
    const int pages = int(rowRanges.size() * columnRanges.size());
    HPDF_Font simSun = SelectPdfFont(pdf.Doc(), 2);
    auto line = [](HPDF_Page page, float width, unsigned rgb, float x0, float y0, float x1, float y1) {
        // A PDF line of width 0 is drawn as the thinnest line the device can show, so an absent
        // border has to be left out altogether.
        if (width == 0)
            return;
        // Colours keep red in the lowest byte, then green, then blue.
        HPDF_Page_SetRGBStroke(page, float(rgb & 0xff) / 255, float((rgb >> 8) & 0xff) / 255,
                               float((rgb >> 16) & 0xff) / 255);
        HPDF_Page_SetLineWidth(page, width);
        HPDF_Page_MoveTo(page, x0, y0);
        HPDF_Page_LineTo(page, x1, y1);
        HPDF_Page_Stroke(page);
    };
    int drawn = 0;
    for (int n = 1; n <= pages && !pdf.Failed(); ++n) {
        CQoPdfCellRange range;
        if (!PageCellRange(n, rowRanges, columnRanges, range))
            break;
        HPDF_Page page = HPDF_AddPage(pdf.Doc());
        HPDF_Page_SetWidth(page, pageW);
        HPDF_Page_SetHeight(page, pageH);
        ++drawn;
        // The page number needs a font even on a page that shows no cell text.
        HPDF_Page_SetFontAndSize(page, simSun, 10);
        const float top = pageH;
        for (int i = range.r0; i <= range.r1; ++i)
            for (int j = range.c0; j <= range.c1; ++j) {
                const int index = table.Index(i, j);
                const QString text = ReportCellText(table, i, j, 3);
                CQoPdfCellFont font;
                unsigned color = 0;
                CellFont(table, i, j, font, color);
                const CQoCellPos s = table.mergeStarts.value(index), e = table.mergeEnds.value(index);
                const CQoPdfRect rect =
                    GridCellRect(j, i, e.column - s.column + 1, e.row - s.row + 1, range, widths, heights);
                const float xl = L + float(rect.left), xr = L + float(rect.right);
                // PDF coordinates grow upwards from the bottom of the page, so distances from the
                // top are subtracted.
                const float yt = top - T - float(rect.top), yb = yt - float(rect.bottom - rect.top);
                const QPair<int, int> here = table.borders.value(table.GridIndex(i, j));
                const QPair<unsigned, unsigned> hereColor = table.borderColors.value(table.GridIndex(i, j));
                // Inner lines are drawn once, as the left or top line of the following cell. The
                // last column and row of a page have no such neighbour there, so they draw their
                // own closing lines, before the skip below so that a merged block at the edge is
                // closed too.
                if (j == range.c1)
                    line(page, float(table.borders.value(table.GridIndex(i, j + 1)).first),
                         table.borderColors.value(table.GridIndex(i, j + 1)).first, xr, yt, xr, yb);
                if (i == range.r1)
                    line(page, float(table.borders.value(table.GridIndex(i + 1, j)).second),
                         table.borderColors.value(table.GridIndex(i + 1, j)).second, xl, yb, xr, yb);
                // Cells hidden by a merge are skipped, except in the first column of a page that
                // does not start at column 0, where a block begun on an earlier page has to be
                // drawn again.
                if (covered[size_t(i)][size_t(j)] && !(j == range.c0 && range.c0 != 0))
                    continue;
                line(page, float(here.first), hereColor.first, xl, yt, xl, yb);
                line(page, float(here.second), hereColor.second, xl, yt, xr, yt);
                const int h = table.alignments.value(index).first;
                const int alignment = (h == 0 || h == 4) ? 0 : (h == 1 || h == 5) ? 1 : (h == 3 || h == 7) ? 3 : 2;
                DrawPdfGridCell(page, alignment, text, xl, yb, xr, yt, table.alignments.value(index).second,
                                table.backgrounds.value(index, 0xFFFFFF), color, font, simSun);
            }
        HPDF_Page_SetRGBFill(page, 0, 0, 0);
        // The number comes from the document's page count and not from n, so it does not restart
        // for each table put into the same document.
        DrawPdfTextBox(page, 1, {QStringLiteral("第%1页").arg(pdf.PageCount()), L + AW - 80, B - 25, L + AW, B - 5, false});
    }
    entry.AddPages(drawn);
    return 1;
}
