/*
 * Hands the open report to the text, workbook and PDF writers. The table is first copied into a
 * neutral CQoReportTable by FillReportTable, and each writer works from that copy, so the report
 * itself is not changed. The rich-text reader has to be installed before a writer runs, which each
 * path here does for itself. Saving under a chosen name runs from ExportToFile, which picks name
 * and type, to WriteExport, which branches by type and reports back whether the file may be put in
 * place.
 */
#include "reports/document/CQobbDoc.h"
#include "reports/document/CQobbView.h"

#include "codetables/CQoArchive.h"
#include "controls/app/SaveAs.h"
#include "controls/export/ExcelWorkbook.h"
#include "documents/ReportExport.h"
#include "foundation/util/MessageSink.h"
#include "reports/model/RichCellText.h"

// Resize comes first because the defaults it leaves in the lists serve as fallbacks: a row or
// column for which the report has no size keeps the one already there. Negative counts are treated
// as an empty table.
void FillReportTable(const CQobb& report, CQoReportTable& out)
{
    const int rows = qMax(0, report.nRowNum);
    const int cols = qMax(0, report.nColNum);
    out.Resize(rows, cols);
    for (int i = 0; i < rows; ++i)
        out.rowHeights[i] = report.rowHeights.value(i, out.rowHeights.at(i));
    for (int j = 0; j < cols; ++j)
        out.columnWidths[j] = report.colWidths.value(j, out.columnWidths.at(j));
    // Borders belong to grid points, not cells, so this loop runs over the size Resize gave the
    // list. A point the report has no entry for gets a default pair.
    for (int g = 0; g < out.borders.size(); ++g) {
        const QoBbPair style = report.lineStyles.value(g);
        const QoBbColorPair colour = report.lineColors.value(g);
        out.borders[g] = qMakePair(style.first, style.second);
        out.borderColors[g] = qMakePair(unsigned(colour.first), unsigned(colour.second));
    }
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            const int k = report.CellIndex(j, i);
            const QoBbPair align = report.aligns.value(k);
            out.backgrounds[k] = report.bkColors.value(k, 0xFFFFFFu);
            out.alignments[k] = qMakePair(align.first, align.second);
            // Each direction is merged on its own. A cell at column 2, row 3 with alignments (5,
            // 1) and a stored block from (1, 3) to (4, 5) comes out as columns 1 to 4 but row 3
            // only, because the second alignment is not 4.
            const bool acrossCols = align.first > 3;
            const bool acrossRows = align.second == 4;
            const QoBbPair start = report.blockStarts.value(k, QoBbPair{j, i});
            const QoBbPair end = report.blockEnds.value(k, QoBbPair{j, i});
            out.mergeStarts[k] = CQoCellPos{acrossCols ? start.first : j, acrossRows ? start.second : i};
            out.mergeEnds[k] = CQoCellPos{acrossCols ? end.first : j, acrossRows ? end.second : i};
            // A text cell (文字型) is written as it stands; a number cell in its own format.
            const QoBbPair format = report.numFormats.value(k, QoBbPair{-1, -1});
            // A negative first value marks a cell without a number format and gives -1 in both
            // lists. Otherwise the first value is the minimum and the larger of the two the
            // maximum: (2, 4) gives 2 to 4 decimals, (2, 0) gives exactly 2.
            out.decimals[k] = format.first < 0 ? -1 : qMax(format.first, format.second);
            out.minDecimals[k] = format.first < 0 ? -1 : format.first;
            out.cells[k] = report.cellTexts.value(k);
        }
    }
    out.marginLeft = report.rectBound.left;
    out.marginTop = report.rectBound.top;
    out.marginRight = report.rectBound.right;
    out.marginBottom = report.rectBound.bottom;
    // Both paper measures must be positive; a half-filled size leaves the paper of the new table
    // in force.
    if (report.sizePaper.width > 0 && report.sizePaper.length > 0) {
        out.paperWidth = report.sizePaper.width;
        out.paperHeight = report.sizePaper.length;
    }
    if (report.nScrFact > 0)
        out.zoom = report.nScrFact;
}

void InstallReportCellReader()
{
    // The lambda captures nothing, so it can stay installed after the report that was being
    // written is gone. The font height is passed on without its sign, and a text without a colour
    // code keeps colour 0.
    SetRichCellReader([](const QString& field, QString& plain, CQoPdfCellFont& font, unsigned& color) {
        plain = GetVisibleText(field);
        QoLogFont state;
        int colour = 0;
        ParseRichCellText(field, 0, state, colour);
        font.face = state.faceName;
        font.height = qAbs(state.height);
        font.weight = state.weight;
        font.italic = state.italic != 0;
        font.underline = state.underline != 0;
        color = unsigned(colour);
    });
}

int WriteReportSheet(const CQobb& report, CQoExcelBook& book, int editMode, const QString& sheetName)
{
    InstallReportCellReader();
    CQoReportTable table;
    FillReportTable(report, table);
    return WriteReportExcelSheet(table, book, editMode, sheetName);
}

int WriteReportPages(const CQobb& report, CQoArchive& entry, CQoPdfDoc& pdf)
{
    // Checked before drawing and again after it: the page writer's outcome is read from the
    // document's own failure state.
    if (!pdf.IsOpen() || pdf.Failed())
        return 0;
    InstallReportCellReader();
    CQoReportTable table;
    FillReportTable(report, table);
    WriteReportPdfPages(table, entry, pdf);
    return pdf.Failed() ? 0 : 1;
}

bool CQobbDoc::WriteExport(const QString& path, int type) const
{
    switch (type) {
    case QoSaveAsText: {
        InstallReportCellReader();
        CQoReportTable table;
        FillReportTable(Table(), table);
        return WriteReportText(table, path, editMode);
    }
    case QoSaveAsXlsx: {
        CQoExcelBook book(path);
        if (WriteReportSheet(Table(), book, editMode, QStringLiteral("Sheet1")) == 1 && book.Save())
            return true;
        // The workbook's own message is preferred; the general one stands in when it has none.
        QoShowMessage(book.ErrorMessage().isEmpty() ? QStringLiteral("创建“%1”失败！").arg(path) : book.ErrorMessage(),
                      QoMsgKind::Error);
        return false;
    }
    case QoSaveAsPdf: {
        // Shown in a window, the report is saved as the pages its preview shows.
        if (auto* view = qobject_cast<CQobbView*>(FindView("CQobbView")))
            return view->SavePagesAsPdf(path) > 0;
        CQoPdfDoc pdf;
        if (!pdf.IsOpen())
            return false;
        // The report's own paper and margins.
        CQoArchive entry;
        entry.GetStr(CQoArchive::ColId) = CQoArchive::SaveAsId();
        // SaveTo is reached only after the pages were drawn without failure.
        if (WriteReportPages(Table(), entry, pdf) == 1 && pdf.SaveTo(path))
            return true;
        QoShowMessage(QStringLiteral("创建“%1”失败！").arg(path), QoMsgKind::Error);
        return false;
    }
    default: return false;
    }
}

bool CQobbDoc::ExportToFile()
{
    QString fileName = GetTitle();
    // The title of a sub-table contains a backslash, which would read as a folder in a file name:
    // "12(a)\3(b)" becomes "12(a)_3(b)".
    fileName.replace(u'\\', u'_');
    int type = QoSaveAsXlsx;
    int chosen = QoSaveAsXlsx;
    if (!AskSaveAsFile(fileName, &type, &chosen, {QoSaveAsText, QoSaveAsXlsx, QoSaveAsPdf}, FindView()))
        return false;
    // The writers below are given this object's WritePath() and not the chosen name; CommitAndLog
    // runs only after WriteExport has returned true.
    CQoExportFile file(fileName);
    if (!file.IsOpen()) {
        QoShowMessage(QStringLiteral("创建“%1”失败！").arg(fileName), QoMsgKind::Error);
        return false;
    }
    // A failed write leaves the chosen file as it was.
    return WriteExport(file.WritePath(), chosen) && file.CommitAndLog(GetTitle());
}
