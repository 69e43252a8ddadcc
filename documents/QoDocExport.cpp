/*
 * Exports a table document as tab-separated text, a data table, an Excel workbook or a PDF. The
 * entry function asks for the target and type, lets the document refuse, copies the view's page
 * settings into the document and then hands one writer per format to RunExportWriter. The text and
 * table writers read body cells alone, while the workbook also carries the title, header blocks,
 * totals and header and footer fields. Writers that take two paths write to the first and name the
 * second in messages. The workbook sheet is first gathered in memory as formats and values,
 * because the frame changes formats late, and is written cell by cell at the end.
 */
#include "documents/QoDocExport.h"

#include "codetables/CQoArchive.h"
#include "controls/app/KelApp.h"
#include "controls/app/SaveAs.h"
#include "controls/export/DataFileExport.h"
#include "controls/export/ExcelWorkbook.h"
#include "controls/export/ExportRun.h"
#include "controls/export/PdfWriter.h"
#include "documents/QoDoc.h"
#include "foundation/util/ExcelNumberFormat.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/PathText.h"
#include "foundation/util/QoStdioFile.h"

#include <xlsxwriter.h>

namespace {

// Goes through the virtual GetCellText, not Rows(), so a document kind that overrides it changes
// the text, table and workbook exports alike. The column is a shown position, not a template
// index.
QString CellText(CQoDoc& doc, int row, int column)
{
    return doc.GetCellText(row, column, QStringLiteral("TEXT"));
}

} // namespace

bool ExportFormViewText(CQoDoc& doc, const QString& path, const QString& shownPath)
{
    // Column names are not written. Two rows of three cells become "a\tb\tc\r\nd\te\tf": tabs and
    // line breaks stand between items, and join adds none after the last.
    QStringList lines;
    for (int r = 0; r < doc.RowCount(); ++r) {
        QStringList cells;
        for (int p = 0; p < doc.ShownCount(); ++p)
            cells << CellText(doc, r, p);
        lines << cells.join(QLatin1Char('\t'));
    }
    if (!CQoStdioFile::WriteTextFile(path, lines.join(QStringLiteral("\r\n")), true)) {
        QoShowMessage(QStringLiteral("创建“%1”失败！").arg(shownPath), QoMsgKind::Error);
        return false;
    }
    return true;
}

bool ExportFormViewTable(CQoDoc& doc, const QString& path, const QString& shownPath)
{
    const int n = doc.ShownCount();
    QList<QoExportColumn> columns;
    for (int p = 0; p < n; ++p) {
        // The arrays per column are indexed by template column, so the shown position has to pass
        // through ColumnMap first.
        const int m = doc.ColumnMap().value(p);
        const bool number = doc.ValueType(m).startsWith(QStringLiteral("NUMBER"));
        // A type beginning with "NUMBER" is stored as a decimal if the column allows decimals,
        // otherwise as a whole number. The length is at least 10: a field length of 4 gives 10,
        // one of 30 stays 30.
        columns << QoExportColumn{doc.Template().columns.value(m).GetName(),
                                  !number                 ? QoExportColumn::Text
                                  : doc.MostDecimals(m) > 0 ? QoExportColumn::Decimal
                                                            : QoExportColumn::Whole,
                                  qMax(10, doc.FieldLength(m))};
    }
    // The callback fills one row and must append exactly one value per column, in the order of
    // columns.
    return ExportTableToNewDataFile(
        path, shownPath, GetFileNameOfPath(shownPath, false), columns, doc.RowCount(), [&](int r, QVariantList& values) {
            for (int p = 0; p < n; ++p) {
                const QoExportColumn& column = columns.at(p);
                QString text = CellText(doc, r, p);
                if (column.kind == QoExportColumn::Text) {
                    // Cut to the length declared for the column above.
                    values << text.left(column.length);
                    continue;
                }
                text.remove(QLatin1Char(','));
                text = text.trimmed();
                // An empty number cell is stored as 0, unlike "abc", which ends as a null below.
                if (text.isEmpty())
                    text = QStringLiteral("0");
                // A cell that is no number stores nothing rather than a made-up value.
                bool number = false;
                const double value = text.toDouble(&number);
                // The kind decides the type of the value and of the null alike, so a null still
                // carries its column's type. Whole numbers are truncated toward zero: "12.7"
                // stores 12.
                const bool decimal = column.kind == QoExportColumn::Decimal;
                if (!number)
                    values << QVariant(decimal ? QMetaType(QMetaType::Double) : QMetaType(QMetaType::LongLong));
                else if (decimal)
                    values << value;
                else
                    values << qint64(value);
            }
        });
}

bool ExportFormViewExcel(CQoDoc& doc, const QString& path)
{
    CQoExcelBook book(path);
    // The order matters: the sheet is written only into an open book, and Save is reached only
    // once the sheet is complete. The book's own error text is preferred to the general message.
    if (!book.Book() || !WriteExcelSheet(doc, book, QStringLiteral("Sheet1")) || !book.Save()) {
        QoShowMessage(book.ErrorMessage().isEmpty() ? QStringLiteral("创建“%1”失败！").arg(path) : book.ErrorMessage(),
                      QoMsgKind::Error);
        return false;
    }
    return true;
}

bool ExportFormViewPdf(CQoDoc& doc, const QString& path)
{
    CQoArchive entry;
    // SaveAs picks paper and margins by the entry, so the id must be set before that call.
    entry.SetId(CQoArchive::SaveAsId());
    CQoPdfDoc pdf;
    if (!pdf.IsOpen())
        return false;
    // A document without rows draws nothing here, yet SaveTo is still called.
    doc.SaveAs(entry, pdf);
    return pdf.SaveTo(path);
}

bool ExportFormView(CQoDoc& doc, const CQoPageSet& viewPageSet, const QString& exportTitle, QWidget* parent,
                    const std::function<bool(const QString& path)>& pdfPages)
{
    // The title goes in as the suggested name and path comes back as the chosen file. A false
    // result can therefore also mean that the user cancelled or the document refused, not only
    // that writing failed.
    QString path = exportTitle;
    int type = 0, chosen = 0;
    if (!AskSaveAsFile(path, &type, &chosen, {QoSaveAsText, QoSaveAsXls, QoSaveAsXlsx, QoSaveAsDatabase, QoSaveAsPdf},
                       parent))
        return false;
    if (!doc.AllowSaveAs(path, type))
        return false;
    // The fonts and paper the view prints with.
    doc.PageSettings().CopyPageSet(viewPageSet);
    // The writers hold references to doc, path and pdfPages, so they must run before this function
    // returns.
    QoExportWriters writers;
    writers.text = [&](const QString& writePath) { return ExportFormViewText(doc, writePath, path); };
    writers.excel = [&](const QString& writePath) { return ExportFormViewExcel(doc, writePath); };
    writers.database = [&](const QString& writePath) { return ExportFormViewTable(doc, writePath, path); };
    // A view that supplies pdfPages produces its own pages; without it the document draws itself.
    writers.pdf = [&](const QString& writePath) {
        return pdfPages ? pdfPages(writePath) : ExportFormViewPdf(doc, writePath);
    };
    return RunExportWriter(path, type, exportTitle, writers);
}

// ---- the workbook ----

namespace {

// Two thirds of the font height in whole numbers, with the sign dropped since a font height may be
// negative: -18 gives 12, -20 gives 13.
int ExcelSize(const QoLogFont& font)
{
    return qAbs(2 * font.height / 3);
}

// Any name other than LEFT and RIGHT, an empty one included, is centred.
int ExcelAlignOfName(const QString& name)
{
    // The book's codes: 1 left, 2 centre, 3 right.
    return name == QLatin1String("LEFT") ? 1 : name == QLatin1String("RIGHT") ? 3 : 2;
}

} // namespace

// Adds one sheet to the open book and leaves saving to the caller. Returns 0 only without a book
// or sheet; a document with no shown columns leaves an empty sheet and counts as success.
int WriteExcelSheet(CQoDoc& doc, CQoExcelBook& book, const QString& sheetName)
{
    if (!book.Book())
        return 0;
    lxw_worksheet* sheet = workbook_add_worksheet(book.Book(), sheetName.toUtf8().constData());
    if (!sheet)
        return 0;
    const CQoFormList& form = doc.Template();
    const int n = doc.ShownCount();
    if (n <= 0)
        return 1;
    // Sheet rows count from 0: the title, H header field rows, K column-header rows, R body rows
    // from B, L totals rows from T, then F footer rows. With H = 2, K = 1, R = 10 and L = 1, B is
    // 4, T is 14 and the footer starts at row 15.
    const int H = form.HeadNoteRowCount(0), F = form.HeadNoteRowCount(1), K = form.TopNum();
    const int R = doc.RowCount(), L = doc.TotalsRowCount();
    const int B = H + K + 1, T = B + R;
    CQoPageSet& set = doc.PageSettings();
    const QoLogFont& titleLog = set.fonts[CQoPageSet::FontTitle];
    const QoLogFont& bodyLog = set.fonts[CQoPageSet::FontBody];
    const QoLogFont& footLog = set.fonts[CQoPageSet::FontTail];
    const int titleFont = GetOrAddExcelFont(book, titleLog.faceName, ExcelSize(titleLog), false, false, false, false, 8);
    const int bodyFont = GetOrAddExcelFont(book, bodyLog.faceName, ExcelSize(bodyLog), false, false, false, false, 8);
    const int footFont = GetOrAddExcelFont(book, footLog.faceName, ExcelSize(footLog), false, false, false, false, 8);
    lxw_format* centred = GetOrAddExcelFormat(book, bodyFont, 1, 2, 0, 0, 0, 0, true, QString());
    // Every cell written, with its format, so that the frame can change the formats later.
    QHash<QPair<int, int>, lxw_format*> formats;
    // Values wait here under the same keys as the formats. A put() without a value leaves an
    // earlier value in place.
    QHash<QPair<int, int>, QVariant> values;
    auto put = [&](int row, int column, lxw_format* f, const QVariant& value = QVariant()) {
        formats[{row, column}] = f;
        if (value.isValid())
            values[{row, column}] = value;
    };
    // A range of one cell is skipped because the library refuses to merge it. Merging fills the
    // range with empty cells, so it has to come before the final writing of values and formats.
    auto merge = [&](int r0, int c0, int r1, int c1) {
        if (r1 > r0 || c1 > c0)
            worksheet_merge_range(sheet, lxw_row_t(r0), lxw_col_t(c0), lxw_row_t(r1), lxw_col_t(c1), "", nullptr);
    };

    // Title.
    merge(0, 0, 0, n - 1);
    worksheet_set_row(sheet, 0, book.FontAt(titleFont).size + 4, nullptr);
    put(0, 0, GetOrAddExcelFormat(book, titleFont, 1, 2, 0, 0, 0, 0, true, QString()), doc.ExpandVariables(form.GetName()));

    // Column-header blocks.
    for (int r = H + 1; r <= H + K; ++r)
        for (int c = 0; c < n; ++c)
            put(r, c, centred);
    // Block rows and columns count from 1. With H = 2, a block over rows 1 to 2 and columns 2 to 3
    // covers sheet rows 3 to 4 and sheet columns 1 to 2. Blocks starting past the last shown
    // column are dropped, and those reaching past it are clipped.
    for (const CQoFormTopWord& block : form.topWords) {
        if (block.Col1() < 1 || block.Col1() > n || block.Row1() < 1)
            continue;
        QString words = doc.ExpandVariables(block.Words());
        words.remove(QLatin1Char('\\'));
        // Stored without put(), since the loop above has already given the header cells their
        // format.
        values[{H + block.Row1(), block.Col1() - 1}] = words;
        merge(H + block.Row1(), block.Col1() - 1, H + qMax(block.Row1(), block.Row2()),
              qMin(n, qMax(block.Col1(), block.Col2())) - 1);
    }

    // Body.
    QList<int> held;
    // Widths are kept within 4 to 99, and a missing one counts as 0 and becomes 4. The same widths
    // later decide under which column a header or footer field falls.
    for (int p = 0; p < n; ++p) {
        held << qBound(4, doc.Widths().value(p), 99);
        worksheet_set_column(sheet, lxw_col_t(p), lxw_col_t(p), held[p], nullptr);
    }
    // A number shows in the workbook as in the document: as many decimals as the column's
    // number format gives it, with or without thousands separators.
    auto numberFormat = [&](int p, double value) {
        const int m = doc.ColumnMap().value(p);
        return ExcelNumberFormatOf(value, doc.FewestDecimals(m), doc.MostDecimals(m), !doc.NoSeparators());
    };
    // The type must be exactly "NUMBER" here, whereas the table export accepts any type that
    // begins with it.
    auto isNumber = [&](int p) { return doc.ValueType(doc.ColumnMap().value(p)) == QLatin1String("NUMBER"); };
    for (int r = 0; r < R; ++r)
        for (int p = 0; p < n; ++p) {
            const int align = ExcelAlignOfName(doc.Alignment(doc.ColumnMap().value(p)));
            lxw_format* body = GetOrAddExcelFormat(book, bodyFont, 1, align, 1, 1, 1, 1, false, QString());
            QString text = CellText(doc, r, p);
            if (isNumber(p)) {
                QString plain = text;
                plain.remove(QLatin1Char(','));
                bool number = false;
                const double value = plain.trimmed().toDouble(&number);
                // "1,234.50" is written as the number 1234.5. A zero such as "0.00" keeps its
                // number format but leaves the cell blank, and text that does not parse falls
                // through and is written as it stands.
                if (number) {
                    put(B + r, p, ExcelFormatWith(book, body, 8, numberFormat(p, value)),
                        qAbs(value) > 0.0000001 ? QVariant(value) : QVariant());
                    continue;
                }
            }
            put(B + r, p, body, text);
        }

    // Totals over all rows.
    if (L > 0) {
        // Every totals row is formatted, not just the first, so that the lower cells of the merged
        // columns also receive their part of the frame.
        for (int r = T; r < T + L; ++r)
            for (int c = 0; c < n; ++c)
                put(r, c, centred);
        QStringList totals;
        // Sums the whole body, as the sheet has a single totals block.
        doc.BuildTotalsRow(0, R, totals);
        const QPair<int, int> span = doc.GetTotalsLabelSpan();
        for (int p = 0; p < n; ++p) {
            if (L > 1)
                merge(T, p, T + L - 1, p);
            const int m = doc.ColumnMap().value(p);
            lxw_format* f = ExcelFormatWith(book, formats.value({T, p}), 2, ExcelAlignOfName(doc.Alignment(m)));
            if (isNumber(p)) {
                const double value = StrToDouble(totals.value(p));
                f = ExcelFormatWith(book, f, 8, numberFormat(p, value));
                // A number column shows its total only when its total mode is 1 and the sum is not
                // zero; otherwise the cell stays blank.
                put(T, p, f, doc.TotalMode(m) == 1 && qAbs(value) > 0.0000001 ? QVariant(value) : QVariant());
            } else if (p == span.first) {
                // The label goes into the first column of the span, and only if that is not a
                // number column.
                put(T, p, ExcelFormatWith(book, f, 2, 2), QStringLiteral("合计"));
            } else {
                put(T, p, f);
            }
        }
    }

    // Header and footer fields, one field row at a time.
    double heldSum = 0;
    for (int w : held)
        heldSum += w;
    // Right edge of each column in percent of the total width: widths 10, 30 and 60 give 10, 40
    // and 100.
    QList<double> positions;
    double run = 0;
    for (int w : held) {
        run += w;
        positions << run * 100 / heldSum;
    }
    for (int side = 0; side < 2; ++side) {
        const int rows = side ? F : H;
        const int firstRow = side ? T + L : 1;
        for (int fr = 0; fr < rows; ++fr) {
            QStringList line(n);
            for (const CQoFormHeadNote& field : form.headNotes) {
                // The two page-number fields are left out, since the sheet is one run of rows and
                // not the document's pages.
                if (field.IsTail() != side || field.Row() != fr || field.Note() == QStringLiteral("页码") ||
                    field.Note() == QStringLiteral("套打页码"))
                    continue;
                QString text;
                if (field.IsEditable()) {
                    int s = 0, row = 0, position = 0;
                    // An editable field takes its current cell text, not the template's words. If
                    // it is not found on this side and row, the text stays empty and the field is
                    // skipped.
                    if (doc.FindHeadFootField(field.Note(), s, row, position) && s == side && row == fr) {
                        QString type;
                        int length = 0, decimals = 0;
                        doc.GetCellEditInfo(row, position, side ? QStringLiteral("FOOT") : QStringLiteral("HEAD"), text,
                                            type, length, decimals);
                    }
                } else {
                    text = doc.ExpandVariables(field.Words());
                }
                if (text.isEmpty())
                    continue;
                // Picks the first column whose right edge lies beyond the field's position, or the
                // last column. With edges 10, 40 and 100, position 25 falls in column 1 and
                // position 40 in column 2.
                int c = 0;
                while (c < n - 1 && positions[c] <= field.Position())
                    ++c;
                QString& cell = line[c];
                // Fields landing in one cell are joined. Header texts follow each other directly;
                // footer texts are set four spaces apart, unless a label ending in a colon meets a
                // text without one: "Total:" and "12" give "Total:12", "A:1" and "B:2" give "A:1
                // B:2".
                if (side == 0 || cell.isEmpty()) {
                    cell += text;
                } else if ((cell.endsWith(QLatin1Char(':')) || cell.endsWith(QChar(0xFF1A))) &&
                           !text.contains(QLatin1Char(':')) && !text.contains(QChar(0xFF1A))) {
                    cell += text;
                } else {
                    cell += QStringLiteral("    ") + text;
                }
            }
            for (int c = 0; c < n; ++c) {
                if (line[c].isEmpty())
                    continue;
                // A text spreads over the empty columns to its right. With five columns and texts
                // in 0 and 3, the ranges are 0 to 2 and 3 to 4.
                int end = c;
                while (end + 1 < n && line[end + 1].isEmpty())
                    ++end;
                // A footer text whose range reaches the last column is right-aligned, even when it
                // is the only one in its row.
                const int align = side == 1 && end == n - 1 ? 3 : 1;
                merge(firstRow + fr, c, firstRow + fr, end);
                put(firstRow + fr, c, GetOrAddExcelFormat(book, footFont, 1, align, 0, 0, 0, 0, true, QString()), line[c]);
            }
        }
    }

    // A double line round the grid block.
    const int top = H + 1, bottom = T + L - 1;
    // The block runs from the first column-header row, or the first body row if there are none, to
    // the last totals or body row.
    for (int r = top; r <= bottom; ++r)
        for (int c = 0; c < n; ++c) {
            lxw_format* f = formats.value({r, c});
            if (!f)
                continue;
            // Items 3, 4, 5 and 6 are the left, top, right and bottom borders. Each change builds
            // on the previous format, so a corner cell gets both of its lines.
            if (r == top)
                f = ExcelFormatWith(book, f, 4, 6);
            if (r == bottom)
                f = ExcelFormatWith(book, f, 6, 6);
            if (c == 0)
                f = ExcelFormatWith(book, f, 3, 6);
            if (c == n - 1)
                f = ExcelFormatWith(book, f, 5, 6);
            formats[{r, c}] = f;
        }

    // Only values held as doubles become numbers, so digits in a text column stay text. Cells
    // without a value are still written as blanks, or their borders would be missing.
    for (auto it = formats.cbegin(); it != formats.cend(); ++it) {
        const lxw_row_t row = lxw_row_t(it.key().first);
        const lxw_col_t col = lxw_col_t(it.key().second);
        const QVariant value = values.value(it.key());
        if (value.typeId() == QMetaType::Double)
            worksheet_write_number(sheet, row, col, value.toDouble(), it.value());
        else if (value.isValid() && !value.toString().isEmpty())
            worksheet_write_string(sheet, row, col, value.toString().toUtf8().constData(), it.value());
        else
            worksheet_write_blank(sheet, row, col, it.value());
    }
    // Header blocks alone store values without put(), so this catches a block starting in a row
    // that was given no format.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (!formats.contains(it.key()))
            worksheet_write_string(sheet, lxw_row_t(it.key().first), lxw_col_t(it.key().second),
                                   it.value().toString().toUtf8().constData(), centred);
    return 1;
}
