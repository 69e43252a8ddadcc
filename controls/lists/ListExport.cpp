/*
 * Writes a list to a text file, an Excel workbook, a database file or a PDF. ExportList checks the
 * right and the list, loads the page settings, asks for a file and hands RunExportWriter one
 * writer per format. The writers read cells through ListCellText, and all but the text writer
 * first call ListColumnKinds to settle whether a column goes out as numbers or as text. Those
 * answers are held by column index, so the list must keep its columns and rows until the writer is
 * done.
 */
#include "controls/lists/ListExport.h"

#include "controls/app/KelApp.h"
#include "controls/app/SaveAs.h"
#include "controls/export/DataFileExport.h"
#include "controls/export/ExportRun.h"
#include "controls/export/PdfWriter.h"
#include "controls/lists/ListPrint.h"
#include "foundation/util/ExcelNumberFormat.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NameText.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/PathText.h"
#include "foundation/util/QoStdioFile.h"
#include "foundation/util/SystemHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>

#include <xlsxwriter.h>

#include <map>
#include <tuple>

namespace {

// 0 left, 1 right, 2 centred, from the heading's alignment.
int columnFormat(QTreeWidget* list, int column)
{
    const int a = list->headerItem()->textAlignment(column);
    // The flags are tested bit by bit, so a vertical flag in the same value does no harm; a
    // heading with neither horizontal flag counts as left.
    return (a & Qt::AlignRight) ? 1 : (a & Qt::AlignHCenter) ? 2 : 0;
}

// Prepares a cell of a number column for conversion: "1,234.50" becomes "1234.50", and an empty
// cell becomes "0" because ListColumnKinds lets empty cells pass in a number column.
QString numberCellText(const QString& cell)
{
    QString t = cell;
    t.remove(QLatin1Char(','));
    return t.isEmpty() ? QStringLiteral("0") : t;
}

} // namespace

QString ListCellText(QTreeWidget* list, int row, int column)
{
    // The item is used without a null test, so row must be an existing top-level row.
    QString t = list->topLevelItem(row)->text(column);
    while (!t.isEmpty() && t.back().isSpace())
        t.chop(1);
    return t;
}

QString ListToText(QTreeWidget* list)
{
    // No heading line, and no line end after the last row.
    QStringList lines;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        QStringList cells;
        // Hidden columns are written too, and an empty cell keeps its tab, so that "a", "", "c"
        // still fills three columns when the text is read back.
        for (int c = 0; c < list->columnCount(); ++c)
            cells << ListCellText(list, r, c);
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QStringLiteral("\r\n"));
}

QList<QoListColumnKind> ListColumnKinds(QTreeWidget* list)
{
    QList<QoListColumnKind> kinds;
    for (int c = 0; c < list->columnCount(); ++c) {
        QoListColumnKind kind;
        // A right-aligned heading only makes the column a candidate; the first cell that is no
        // plain number settles it as text.
        bool number = columnFormat(list, c) == 1;
        bool anyCell = false;
        int decimals = 0;
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            QString t = ListCellText(list, r, c);
            if (t.isEmpty())
                continue;
            // Measured before the commas go, so "1,200" counts as 5 characters. For the same
            // reason the loop runs on after a column has turned to text: longest needs each row.
            kind.longest = qMax(kind.longest, int(t.size()));
            anyCell = true;
            if (!number)
                continue;
            t.remove(QLatin1Char(','));
            // A code such as "0012" would lose its zeros as a number, so a leading "0" makes the
            // whole column text; "0" and "0.5" do so as well. A lone sign or point is refused
            // separately.
            if (t.startsWith(QLatin1Char('0')) || !IsNumberText(t, -1, -1) || t == QLatin1String("-")
                || t == QLatin1String("+") || t == QLatin1String(".")) {
                number = false;
                continue;
            }
            // Decimals are counted on the formatted value, not on the cell as typed. A shown
            // "12.5" has 4 characters with the point at index 2, giving 4 - 2 - 1 = 1; the largest
            // count in the column wins.
            const QString shown = FormatNumberPrefixed(0, 0, 6, false, QString(), StrToDouble(t)).remove(QLatin1Char(','));
            const qsizetype point = shown.indexOf(QLatin1Char('.'));
            if (point >= 0)
                decimals = qMax(decimals, int(shown.size() - point - 1));
        }
        // A column without a single filled cell keeps decimals at -1 and is written as text, even
        // when right-aligned. Whole numbers alone give 0, which still counts as a number column.
        if (number && anyCell)
            kind.decimals = decimals;
        kinds << kind;
    }
    return kinds;
}

bool ExportListToText(QTreeWidget* list, const QString& path, const QString& shownPath)
{
    if (!CQoStdioFile::WriteTextFile(path, ListToText(list), true)) {
        QoShowMessage(QStringLiteral("创建“%1”失败！").arg(shownPath), QoMsgKind::Error);
        return false;
    }
    return true;
}

bool ExportListToExcel(QTreeWidget* list, const QString& path, const QoListPageSettings& set)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook_options options{};
    // The cells stay in memory until workbook_close writes the file, so most write errors only
    // show there.
    options.constant_memory = LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(file.constData(), &options);
    if (!book) {
        QoShowMessage(QStringLiteral("创建“%1”失败！").arg(path), QoMsgKind::Error);
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
    // workbook_close also frees the workbook, so this early exit has to call it as well.
    if (!sheet) {
        workbook_close(book);
        return false;
    }
    const int columns = list->columnCount();
    const int rows = list->topLevelItemCount();
    const QList<QoListColumnKind> kinds = ListColumnKinds(list);
    const QByteArray titleFace = set.titleFace.toUtf8(), bodyFace = set.bodyFace.toUtf8();
    // Integer division: the default heights 22 and 14 give sizes 44 / 3 = 14 and 28 / 3 = 9. The
    // PDF writer divides as float and gets 14.67 and 9.33. qAbs lets a negative height give the
    // same size.
    const int titleSize = qAbs(set.titleFontHeight * 2 / 3), bodySize = qAbs(set.bodyFontHeight * 2 / 3);

    // One format per set of properties: alignment, number format and the four border styles.
    using Key = std::tuple<int, int, int, int, int, int, bool>;
    // Cells with equal properties share one format, so the number of formats does not grow with
    // the rows. The workbook owns the formats, and the pointers are valid until workbook_close.
    std::map<Key, lxw_format*> formats;
    auto formatOf = [&](int align, int decimals, int l, int t, int r, int b, bool wrap) {
        const Key key{align, decimals, l, t, r, b, wrap};
        auto it = formats.find(key);
        if (it != formats.end())
            return it->second;
        lxw_format* f = workbook_add_format(book);
        format_set_font_name(f, bodyFace.constData());
        format_set_font_size(f, bodySize);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        format_set_align(f, align == 1 ? LXW_ALIGN_RIGHT : align == 2 ? LXW_ALIGN_CENTER : LXW_ALIGN_LEFT);
        if (decimals >= 0)
            format_set_num_format(f, ExcelNumberFormat(decimals).toUtf8().constData());
        format_set_left(f, uint8_t(l));
        format_set_top(f, uint8_t(t));
        format_set_right(f, uint8_t(r));
        format_set_bottom(f, uint8_t(b));
        if (wrap)
            format_set_text_wrap(f);
        formats.emplace(key, f);
        return f;
    };
    // Thin borders inside, a double line round the block of headings and rows.
    auto cellFormat = [&](int row, int column, int align, int decimals, bool wrap) {
        // Sheet row 0 holds the title, row 1 the headings, and items start at row 2; with 3 items
        // the last row is 4, where the double bottom line goes.
        const int lastRow = rows + 1;
        return formatOf(align, decimals, column == 0 ? LXW_BORDER_DOUBLE : LXW_BORDER_THIN,
                        row == 1 ? LXW_BORDER_DOUBLE : LXW_BORDER_THIN,
                        column == columns - 1 ? LXW_BORDER_DOUBLE : LXW_BORDER_THIN,
                        row == lastRow ? LXW_BORDER_DOUBLE : LXW_BORDER_THIN, wrap);
    };

    lxw_format* titleFormat = workbook_add_format(book);
    format_set_font_name(titleFormat, titleFace.constData());
    format_set_font_size(titleFormat, titleSize);
    format_set_align(titleFormat, LXW_ALIGN_CENTER);
    format_set_align(titleFormat, LXW_ALIGN_VERTICAL_CENTER);
    format_set_text_wrap(titleFormat);
    const QByteArray title = set.title.toUtf8();
    // libxlsxwriter refuses to merge a single cell, so a one-column list gets its title as an
    // ordinary string.
    if (columns > 1)
        worksheet_merge_range(sheet, 0, 0, 0, lxw_col_t(columns - 1), title.constData(), titleFormat);
    else
        worksheet_write_string(sheet, 0, 0, title.constData(), titleFormat);
    worksheet_set_row(sheet, 0, titleSize + 4, nullptr);

    for (int c = 0; c < columns; ++c) {
        // Screen pixels become character widths: 100 pixels give 15. The lower bound of 4 keeps a
        // hidden column, whose width is 0, visible in the sheet.
        const int width = qBound(4, list->columnWidth(c) * 3 / 20, 99);
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), width, nullptr);
        const QByteArray caption = NormalizeNameText(list->headerItem()->text(c).left(255)).toUtf8();
        worksheet_write_string(sheet, 1, lxw_col_t(c), caption.constData(), cellFormat(1, c, 2, -1, true));
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QoListColumnKind& kind = kinds[c];
            const lxw_row_t row = lxw_row_t(r + 2);
            lxw_format* f = cellFormat(r + 2, c, columnFormat(list, c), kind.decimals, false);
            const QString text = ListCellText(list, r, c);
            if (kind.IsNumber()) {
                const double value = StrToDouble(numberCellText(text));
                // Zero and empty cells become blank cells that still carry the format, so the
                // borders have no gaps.
                if (qAbs(value) > 1e-7)
                    worksheet_write_number(sheet, row, lxw_col_t(c), value, f);
                else
                    worksheet_write_blank(sheet, row, lxw_col_t(c), f);
            } else {
                worksheet_write_string(sheet, row, lxw_col_t(c), text.toUtf8().constData(), f);
            }
        }
    }
    // This writes the file and frees the workbook whether or not it succeeds; neither book, sheet
    // nor formats may be used afterwards.
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR) {
        QoShowMessage(QString::fromUtf8(lxw_strerror(error)), QoMsgKind::Error);
        return false;
    }
    return true;
}

bool ExportListToDatabase(QTreeWidget* list, const QString& path, const QString& tableName, const QString& shownPath)
{
    const QList<QoListColumnKind> kinds = ListColumnKinds(list);
    QList<QoExportColumn> columns;
    for (int c = 0; c < list->columnCount(); ++c) {
        const QoListColumnKind& kind = kinds[c];
        // A number column with decimals becomes Decimal, one without becomes Whole, and the rest
        // Text. The width is the longest cell, commas included, but at least 2 so that an empty
        // column still gets one.
        columns << QoExportColumn{list->headerItem()->text(c).left(255),
                                  !kind.IsNumber()     ? QoExportColumn::Text
                                  : kind.decimals > 0 ? QoExportColumn::Decimal
                                                      : QoExportColumn::Whole,
                                  qMax(2, kind.longest)};
    }
    // The row callback must append its values in the same order as columns. It holds kinds and
    // list by reference, so it may only be called while this function runs.
    return ExportTableToNewDataFile(path, shownPath, tableName, columns, list->topLevelItemCount(),
                                    [&](int r, QVariantList& values) {
                                        for (int c = 0; c < list->columnCount(); ++c) {
                                            const QString text = ListCellText(list, r, c);
                                            if (!kinds[c].IsNumber())
                                                values << text;
                                            else if (kinds[c].decimals > 0)
                                                values << StrToDouble(numberCellText(text));
                                            else
                                                values << numberCellText(text).toLongLong();
                                        }
                                    });
}

bool ExportListToPdf(QTreeWidget* list, const QString& path, const QoListPageSettings& set)
{
    constexpr float kPoints = 0.28346476f; // points per tenth of a millimetre
    const float L = set.left * kPoints, T = set.top * kPoints, R = set.right * kPoints, B = set.bottom * kPoints;
    const float W = set.PageWidth() * kPoints, H = set.PageHeight() * kPoints;
    // PDF coordinates start at the lower left and grow upwards, so positions from the top are
    // subtracted from the page height.
    const float top = H, right = W;
    // F is the height of the table frame, after both margins and 40 points for the title, and G
    // its width. Default A4 settings give F = 841.9 - 113.4 - 40 = 688.5 and so n = 34 lines of 20
    // points.
    const float F = top - B - T - 40, G = right - R - L;
    const int n = int(F / 20);
    // The heading row and at least one row of items must fit on a page.
    if (n < 2 || G <= 0 || W < 3 || H < 3 || W > 14400 || H > 14400) {
        QoShowMessage(QStringLiteral("纸张长度太小！"), QoMsgKind::Error);
        return false;
    }
    CQoPdfDoc doc;
    if (!doc.IsOpen())
        return false;
    HPDF_Doc pdf = doc.Doc();
    HPDF_Font titleFont = SelectPdfFontByFace(pdf, set.titleFace);
    HPDF_Font bodyFont = SelectPdfFontByFace(pdf, set.bodyFace);
    const float titleSize = qAbs(set.titleFontHeight * 2.0f / 3), bodySize = qAbs(set.bodyFontHeight * 2.0f / 3);

    const QList<QoListColumnKind> kinds = ListColumnKinds(list);
    QList<int> shown;
    long long total = 0;
    // Unlike the other writers, the PDF leaves out hidden and zero-width columns. If none remain,
    // the loop below does not run and total is never a divisor.
    for (int c = 0; c < list->columnCount(); ++c)
        if (list->columnWidth(c) > 0 && !list->isColumnHidden(c)) {
            shown << c;
            total += list->columnWidth(c);
        }
    QList<float> lefts, widths;
    float x = L;
    for (int c : shown) {
        lefts << x;
        // Columns share the frame width in proportion to their screen widths: 100 and 300 pixels
        // over 480 points give 120 and 360.
        widths << float(list->columnWidth(c) * double(G) / double(total));
        x += widths.last();
    }
    const int items = list->topLevelItemCount();
    const int perPage = n - 1;
    // One line of each page goes to the headings. With n = 34 a page takes 33 items, so 70 items
    // need (70 + 32) / 33 = 3 pages.
    const int pages = qMax(1, (items + perPage - 1) / perPage);
    // Encodes the text for the page's current font, so the font must be set first, and the call
    // must lie between BeginText and EndText.
    auto textBox = [](HPDF_Page page, float l, float t, float r, float b, const QString& text, HPDF_TextAlignment a) {
        const QByteArray bytes = PdfTextBytes(HPDF_Page_GetCurrentFont(page), text);
        HPDF_Page_TextRect(page, l, t, r, b, bytes.constData(), a, nullptr);
    };
    for (int p = 0; p < pages && !doc.Failed(); ++p) {
        HPDF_Page page = HPDF_AddPage(pdf);
        HPDF_Page_SetWidth(page, W);
        HPDF_Page_SetHeight(page, H);
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, titleFont, titleSize);
        textBox(page, L, top - T, L + G, top - T - 40, set.title, HPDF_TALIGN_CENTER);
        HPDF_Page_EndText(page);

        // libharu does not accept path drawing inside a text block, so the title's block is closed
        // before the lines and a new one is opened after them.
        HPDF_Page_SetLineWidth(page, 2);
        HPDF_Page_Rectangle(page, L, B, G, F);
        HPDF_Page_Stroke(page);
        HPDF_Page_SetLineWidth(page, 1);
        // The first line falls on the frame's top edge. The last row takes what is left above the
        // bottom edge: with F = 688.5 and n = 34 it is 688.5 - 660 = 28.5 points high.
        for (int i = 0; i < n; ++i) {
            HPDF_Page_MoveTo(page, L, top - T - 40 - 20 * i);
            HPDF_Page_LineTo(page, right - R, top - T - 40 - 20 * i);
        }
        // The last column needs no line of its own, since the frame closes it.
        for (int i = 0; i + 1 < lefts.size(); ++i) {
            HPDF_Page_MoveTo(page, lefts[i] + widths[i], B);
            HPDF_Page_LineTo(page, lefts[i] + widths[i], B + F);
        }
        HPDF_Page_Stroke(page);

        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, bodyFont, bodySize);
        for (int i = 0; i < shown.size(); ++i)
            textBox(page, lefts[i], top - T - 40, lefts[i] + widths[i], top - T - 60,
                    NormalizeNameText(list->headerItem()->text(shown[i]).left(255)), HPDF_TALIGN_CENTER);
        for (int k = 0; k < perPage && p * perPage + k < items; ++k) {
            const int item = p * perPage + k;
            // k + 1 skips the heading row, and the extra 5 points move the text down from the line
            // above it.
            const float rowTop = top - T - 40 - 20 * (k + 1) - 5;
            for (int i = 0; i < shown.size(); ++i) {
                const int c = shown[i];
                const int f = columnFormat(list, c);
                const HPDF_TextAlignment a = f == 1 ? HPDF_TALIGN_RIGHT : f == 2 ? HPDF_TALIGN_CENTER : HPDF_TALIGN_LEFT;
                QString text = ListCellText(list, item, c);
                // Here empty cells of a number column print as "0" and commas disappear, whereas
                // the workbook leaves zeros blank.
                if (kinds[c].IsNumber())
                    text = numberCellText(text);
                textBox(page, lefts[i], rowTop, lefts[i] + widths[i], rowTop - 20, text, a);
            }
        }
        textBox(page, L + G - 80, B - 5, L + G, B - 25, QStringLiteral("第%1页").arg(doc.PageCount()),
                HPDF_TALIGN_RIGHT);
        HPDF_Page_EndText(page);
    }
    return doc.SaveTo(path);
}

bool ExportList(int id, QTreeWidget* list, const QString& title, CQodbs* db)
{
    // The right and the empty list are checked before settings are loaded or a dialog opens, so a
    // refusal costs the user no input.
    if (!GetKelApp()->CheckModuleRight(0, 12, 1))
        return false;
    if (list->topLevelItemCount() == 0 || list->columnCount() == 0) {
        QoShowMessage(QStringLiteral("空文档！"), QoMsgKind::Error);
        return false;
    }
    QoListPageSettings set;
    // The id must be in set before loading, because the store finds the settings by it; id 0 keeps
    // the defaults.
    set.id = id;
    if (id != 0)
        LoadListPageSettings(db, set);
    // A stored title wins over the caller's; it also heads the sheet or page and is the file name
    // first proposed.
    if (set.title.isEmpty())
        set.title = title;
    QString path = set.title;
    int type = 0, chosen = 0;
    if (!AskSaveAsFile(path, &type, &chosen, {QoSaveAsText, QoSaveAsXls, QoSaveAsXlsx, QoSaveAsDatabase, QoSaveAsPdf},
                       list))
        return false;
    // Each writer writes to writePath, while path, the file the user chose, serves messages and
    // the table name. The lambdas hold locals by reference, so they are only good during the
    // RunExportWriter call below.
    QoExportWriters writers;
    writers.text = [&](const QString& writePath) { return ExportListToText(list, writePath, path); };
    writers.excel = [&](const QString& writePath) { return ExportListToExcel(list, writePath, set); };
    writers.database = [&](const QString& writePath) {
        return ExportListToDatabase(list, writePath, GetFileNameOfPath(path, false), path);
    };
    writers.pdf = [&](const QString& writePath) { return ExportListToPdf(list, writePath, set); };
    return RunExportWriter(path, type, set.title, writers);
}
