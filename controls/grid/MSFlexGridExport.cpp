/*
 * Prints the grid and exports it to Excel or PDF. OnExport checks command, right and content, asks
 * for a target and hands over to ExportExcel or ExportPdf; these open a CQoExportFile, let
 * WriteExcelFile or WritePdfFile fill its write path, and commit it only on success. The result
 * travels back as a bool, which decides whether the export is logged. Both writers read cells
 * through TextMatrix and take data alignment from the column description.
 */
#include "controls/grid/MSFlexGrid.h"

#include "controls/app/CommandIds.h"
#include "controls/app/KelApp.h"
#include "controls/app/SaveAs.h"
#include "controls/export/ExcelWorkbook.h"
#include "controls/grid/GridHost.h"
#include "controls/grid/GridPrint.h"
#include "controls/export/PdfWriter.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/SystemHelpers.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <xlsxwriter.h>


namespace {
bool HasRight(int right)
{
    // Without a checkModuleRight hook the answer is no, so the export is refused.
    return GridHost().checkModuleRight && GridHost().checkModuleRight(0, right, true);
}

// Same ranges as PdfAlign: 3 to 5 centre, 6 to 8 right, all else left, 9 included.
int ExcelAlign(int flex) { return flex >= 3 && flex <= 5 ? 2 : (flex >= 6 && flex <= 8 ? 3 : 1); }
HPDF_TextAlignment PdfAlign(int flex)
{
    return flex >= 3 && flex <= 5 ? HPDF_TALIGN_CENTER : (flex >= 6 && flex <= 8 ? HPDF_TALIGN_RIGHT : HPDF_TALIGN_LEFT);
}

} // namespace

void CMSFlexGrid::OnPrint()
{
    int id = 0;
    QString title;
    if (!IsCmdEnabled(QoCmd::Print) || !GetTitle(id, title))
        return;
    PrintListTable(PrintTableOfGrid(this), id, title, GetKelApp()->GetDb(), QoCmd::Print, this);
}

void CMSFlexGrid::OnPageSetup()
{
    int id = 0;
    QString title;
    if (IsCmdEnabled(QoCmd::PageSetup) && GetTitle(id, title))
        ShowListPageSetup(id, title, GetKelApp()->GetDb(), this);
}

// The method is looked up by name at run time in the active window, so renaming it there would
// still compile but stop this command. Without an active window nothing happens.
void CMSFlexGrid::OnPrintSetup()
{
    if (!IsCmdEnabled(QoCmd::PrintSetup))
        return;
    // Printer set-up belongs to the main window, which the application reaches by this command.
    if (QWidget* main = QApplication::activeWindow())
        QMetaObject::invokeMethod(main, "OnPrintSetup", Qt::DirectConnection);
}

void CMSFlexGrid::OnExport()
{
    if (!IsCmdEnabled(QoCmd::SaveAs))
        return;
    int id = 0;
    QString title;
    if (!GetTitle(id, title)) {
        title = QStringLiteral("澜启星文档");
        id = 0;
    }
    if (!HasRight(12))
        return;
    if (Rows() == m_fixedRows || Cols() == m_fixedCols) {
        QoShowMessage(QStringLiteral("空文档！"), QoMsgKind::Error);
        return;
    }
    if (id != 0) {
        // A title saved in the list's page settings takes precedence over the grid's own.
        QoListPageSettings set;
        set.id = id;
        if (LoadListPageSettings(GetKelApp()->GetDb(), set) && !set.title.isEmpty())
            title = set.title;
    }
    if (!GridHost().askSaveAsFile)
        return;
    QString path;
    int type = 0;
    const QList<QPair<int, QString>> types{{1, QStringLiteral("Excel 97-2003文件|xls")},
                                           {2, QStringLiteral("Excel文件|xlsx")},
                                           {4, QStringLiteral("PDF文件|pdf")}};
    if (!GridHost().askSaveAsFile(title, types, path, type) || path.isEmpty())
        return;
    // Renaming here, and not just in ExportExcel, makes the log name the real file: "a.xls"
    // becomes "a.xlsx", which ExportExcel then leaves alone.
    if (type == 1 && path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        path += QLatin1Char('x');
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool written = false;
    if (type == 1 || type == 2)
        written = ExportExcel(type, path, title);
    else if (type == 4)
        written = ExportPdf(path, title);
    QApplication::restoreOverrideCursor();
    // Only a file that was written is logged as exported.
    if (written && GridHost().logEvent)
        GridHost().logEvent(QStringLiteral("“%1”导出：“%2”").arg(title, path));
}

bool CMSFlexGrid::ExportExcel(int type, const QString& path, const QString& title)
{
    int id = 0;
    QString ownTitle;
    if (!GetTitle(id, ownTitle))
        return false;
    if (Rows() <= 0 || Cols() <= 0)
        return false;
    QString target = path;
    if (target.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        target += QLatin1Char('x'); // .xls is written as .xlsx
    CQoExportFile file(target);
    if (!file.IsOpen()) {
        QoShowMessage(QStringLiteral("无法创建文件：“%1”").arg(target), QoMsgKind::Error);
        return false;
    }
    return WriteExcelFile(type, file.WritePath(), title.isEmpty() ? QStringLiteral("数据外部采集器") : title) &&
           file.Commit();
}

bool CMSFlexGrid::WriteExcelFile(int, const QString& path, const QString& title)
{
    CQoExcelBook book(path);
    if (!book.Book()) {
        QoShowMessage(book.ErrorMessage(), QoMsgKind::Error);
        return false;
    }
    const QoListPageSettings defaults;
    // qAbs gives a positive size whichever sign the height has: -24 gives 16.
    const int titleFont = GetOrAddExcelFont(book, defaults.titleFace, qAbs(defaults.titleFontHeight * 2 / 3), false,
                                             false, false, false, 8);
    const int bodyFont = GetOrAddExcelFont(book, defaults.bodyFace, qAbs(defaults.bodyFontHeight * 2 / 3), false,
                                            false, false, false, 8);
    lxw_worksheet* sheet = workbook_add_worksheet(book.Book(), "Sheet1");
    lxw_format* titleFormat = GetOrAddExcelFormat(book, titleFont, 1, 2, 0, 0, 0, 0, true, QString());
    const QByteArray titleText = title.toUtf8();
    // The library refuses to merge a single cell, so a one-column grid has its title written
    // plainly.
    if (Cols() > 1)
        worksheet_merge_range(sheet, 0, 0, 0, lxw_col_t(Cols() - 1), titleText.constData(), titleFormat);
    else
        worksheet_write_string(sheet, 0, 0, titleText.constData(), titleFormat);
    worksheet_set_row(sheet, 0, book.FontAt(titleFont).size + 4, nullptr);
    for (int i = 0; i < Rows(); ++i)
        for (int j = 0; j < Cols(); ++j) {
            const int align = i < m_fixedRows ? 2 : ExcelAlign(GetColumnDesc(i, j).alignment);
            lxw_format* f = GetOrAddExcelFormat(book, bodyFont, 1, align, 1, 1, 1, 1, false, QString());
            // The outer edges are set one side at a time: 4 top, 6 bottom, 3 left, 5 right. Each
            // step builds on the last f, so a corner cell collects two sides and a single-row grid
            // gets both top and bottom.
            if (i == 0)
                f = ExcelFormatWith(book, f, 4, 6);
            if (i == Rows() - 1)
                f = ExcelFormatWith(book, f, 6, 6);
            if (j == 0)
                f = ExcelFormatWith(book, f, 3, 6);
            if (j == Cols() - 1)
                f = ExcelFormatWith(book, f, 5, 6);
            QString text = TextMatrix(i, j);
            while (!text.isEmpty() && text.back().isSpace())
                text.chop(1);
            // Row 0 holds the title and row 1 stays empty, hence i + 2. Numbers are written as
            // text too, so they keep the form they have in the grid.
            worksheet_write_string(sheet, lxw_row_t(i + 2), lxw_col_t(j), text.toUtf8().constData(), f);
        }
    if (!book.Save()) {
        QoShowMessage(book.ErrorMessage(), QoMsgKind::Error);
        return false;
    }
    return true;
}

bool CMSFlexGrid::ExportPdf(const QString& path, const QString& title)
{
    int id = 0;
    QString ownTitle;
    if (!GetTitle(id, ownTitle))
        return false;
    if (Rows() <= 0 || Cols() <= 0)
        return false;
    CQoExportFile file(path);
    if (!file.IsOpen()) {
        QoShowMessage(QStringLiteral("创建pdf失败！"), QoMsgKind::Error);
        return false;
    }
    return WritePdfFile(file.WritePath(), title.isEmpty() ? QStringLiteral("外数据采集器") : title) && file.Commit();
}

bool CMSFlexGrid::WritePdfFile(const QString& path, const QString& title)
{
    // Tenths of a millimetre, 254 to the inch, become points at 72 to the inch: 2970 gives about
    // 841.9. More than 15 columns double the width, while the height stays the same.
    const float pageWidth = (Cols() <= 15 ? 2970.0f : 5940.0f) * 72.0f / 254.0f;
    const float pageHeight = 595.276f;
    // W and H size the frame around the table, which stands 40 from the left and 20 from the right
    // and bottom. PDF's y grows upwards, so T, equal to H + 20, is the frame's top edge.
    const float W = pageWidth - 60, H = pageHeight - 70, T = pageHeight - 50;
    // H is 525.276, so 26 rows of 20 fit; with one caption row, 25 are left for data.
    const int rowsPerPage = int(H / 20);
    const int dataPerPage = rowsPerPage - m_fixedRows;
    // So many caption rows that no data row fits under them: there is no page to lay out.
    if (dataPerPage < 1) {
        QoShowMessage(QStringLiteral("纸张长度太小！"), QoMsgKind::Error);
        return false;
    }
    const int dataRows = qMax(0, Rows() - m_fixedRows);
    // Rounds up: 60 data rows at 25 a page give 84 / 25 = 3. A grid without data rows still gets
    // one page.
    const int pages = qMax(1, (dataRows + dataPerPage - 1) / dataPerPage);

    CQoPdfDoc doc;
    if (!doc.IsOpen())
        return false;
    HPDF_Doc pdf = doc.Doc();
    HPDF_Font titleFont = SelectPdfFont(pdf, 1);
    HPDF_Font bodyFont = SelectPdfFont(pdf, 2);
    double total = 0;
    for (int c = 0; c < Cols(); ++c)
        total += ColWidth(c);
    std::vector<float> widths;
    // Columns share W in proportion to their grid widths: 100 and 300 get a quarter and three
    // quarters. If the widths add up to 0, equal shares avoid dividing by zero.
    for (int c = 0; c < Cols(); ++c)
        widths.push_back(total > 0 ? float(ColWidth(c) / total * W) : W / float(Cols()));

    for (int p = 0; p < pages && !doc.Failed(); ++p) {
        HPDF_Page page = HPDF_AddPage(pdf);
        HPDF_Page_SetWidth(page, pageWidth);
        HPDF_Page_SetHeight(page, pageHeight);
        // libharu takes text output only between BeginText and EndText, and paths only outside
        // them, so title, lines and cells come in separate blocks.
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, titleFont, 23);
        HPDF_Page_TextRect(page, 40, H + 50, W + 40, H + 20, PdfTextBytes(titleFont, title).constData(), HPDF_TALIGN_CENTER, nullptr);
        HPDF_Page_EndText(page);
        HPDF_Page_SetLineWidth(page, 2);
        HPDF_Page_Rectangle(page, 40, 20, W, H);
        HPDF_Page_Stroke(page);
        HPDF_Page_SetLineWidth(page, 1);
        // Lines are drawn for every row slot, filled or not, so a short last page still shows the
        // full table.
        for (int i = 1; i < rowsPerPage; ++i) {
            HPDF_Page_MoveTo(page, 40, T - 20 * i);
            HPDF_Page_LineTo(page, pageWidth - 20, T - 20 * i);
        }
        float x = 40;
        for (int c = 0; c + 1 < Cols(); ++c) {
            x += widths[size_t(c)];
            HPDF_Page_MoveTo(page, x, 20);
            HPDF_Page_LineTo(page, x, H + 20);
        }
        HPDF_Page_Stroke(page);
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, bodyFont, 13);
        for (int r = 0; r < rowsPerPage; ++r) {
            const bool caption = r < m_fixedRows;
            // Captions repeat on each page while data rows run on: with one caption row and 25
            // data rows a page, slot 1 of the second page is 1 * 25 + 1 = row 26.
            const int gridRow = caption ? r : p * dataPerPage + r;
            if (gridRow >= Rows())
                break;
            float cx = 40;
            for (int c = 0; c < Cols(); ++c) {
                const float y = T - 20 * r - 5;
                const HPDF_TextAlignment align = caption ? HPDF_TALIGN_CENTER : PdfAlign(GetColumnDesc(gridRow, c).alignment);
                const QByteArray text = PdfTextBytes(bodyFont, TextMatrix(gridRow, c));
                if (!text.isEmpty())
                    HPDF_Page_TextRect(page, cx, y, cx + widths[size_t(c)], y - 20, text.constData(), align, nullptr);
                cx += widths[size_t(c)];
            }
        }
        HPDF_Page_EndText(page);
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, bodyFont, 13);
        const QByteArray footer = PdfTextBytes(bodyFont, QStringLiteral("第%1/%2页").arg(p + 1).arg(pages));
        // The footer sits below the frame, its right edge at W + 40 in line with the frame's.
        HPDF_Page_TextRect(page, W - 40, 15, W + 40, -5, footer.constData(), HPDF_TALIGN_RIGHT, nullptr);
        HPDF_Page_EndText(page);
    }
    return doc.SaveTo(path);
}
