/*
 * Checks report export from the finished file backwards: a case fills a CQoReportTable by hand,
 * runs the PDF, text or workbook writer on it and reads the written file back. The PDF and
 * workbook objects live in an inner block, so they are destroyed before the file is read. For PDF
 * a CQoArchive entry travels with the document and keeps the page count, which is checked beside
 * the pages found in the file.
 */
#include "codetables/CQoArchive.h"
#include "controls/export/ExcelWorkbook.h"
#include "documents/ReportExport.h"
#include "foundation/util/tests/PrintQString.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/PdfInspect.h"
#include "tests/support/ZipMember.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Two rows and three columns each larger than half the archive page: 2 × 3 ranges.
CQoReportTable LargeCells()
{
    CQoReportTable t;
    t.Resize(2, 3);
    for (unsigned& h : t.rowHeights)
        h = 1000;
    for (unsigned& w : t.columnWidths)
        w = 2000;
    // A cell's text names its own row and column, so the text found on a page tells which range
    // was drawn there.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            t.cells[t.Index(i, j)] = QStringLiteral("R%1C%2").arg(i).arg(j);
    return t;
}

} // namespace

TEST(ReportExport, PagesRunAcrossTheColumnsBeforeGoingDown)
{
    const QString path = pdfinspect::KeepPath(QStringLiteral("report_pages.pdf"));
    MessageRecorder recorder;
    {
        CQoPdfDoc pdf;
        CQoArchive entry;
        WriteReportPdfPages(LargeCells(), entry, pdf);
        EXPECT_EQ(entry.PageCount(), 6);
        ASSERT_TRUE(pdf.SaveTo(path));
    }
    EXPECT_TRUE(recorder.messages.isEmpty());
    ASSERT_EQ(pdfinspect::Pages(path), 6);
    const QStringList order{"R0C0", "R0C1", "R0C2", "R1C0", "R1C1", "R1C2"};
    for (int n = 1; n <= 6; ++n) {
        const QString text = pdfinspect::Text(path, n, n);
        EXPECT_TRUE(text.contains(order[n - 1])) << n << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("第%1页").arg(n))) << n;
    }
    pdfinspect::RenderPage(path, 1, pdfinspect::KeepPath(QStringLiteral("report_pages")));
}

// A row taller than the page stands alone on its page rather than leaving a page "0--1", and an
// empty page still numbers itself.
TEST(ReportExport, RowTallerThanThePageStandsAlone)
{
    CQoReportTable t;
    t.Resize(2, 1);
    // The second row of 100 would be short enough to share a page; it moves to page 2 because the
    // row of 3000 has already filled page 1.
    t.rowHeights = {3000, 100};
    t.cells[0] = QStringLiteral("高");
    t.cells[1] = QStringLiteral("低");
    const QString path = pdfinspect::KeepPath(QStringLiteral("report_tall_row.pdf"));
    {
        CQoPdfDoc pdf;
        CQoArchive entry;
        WriteReportPdfPages(t, entry, pdf);
        EXPECT_EQ(entry.PageCount(), 2);
        EXPECT_FALSE(pdf.Failed());
        ASSERT_TRUE(pdf.SaveTo(path));
    }
    EXPECT_TRUE(pdfinspect::Text(path, 2, 2).contains(QStringLiteral("低")));
}

TEST(ReportExport, CellTextFallsBackToTheEditModesField)
{
    CQoReportTable t;
    t.Resize(1, 2);
    // Three characters of code 1 split the text into four fields: two blanks, empty, empty and 12.
    // Mode 0 reads the first field and mode 3 the fourth; 名称 has no such character, so mode 3
    // yields it whole.
    t.cells[0] = QStringLiteral("  ") + QChar(1) + QChar(1) + QChar(1) + QStringLiteral("12");
    t.cells[1] = QStringLiteral("名称");
    EXPECT_EQ(ReportCellText(t, 0, 0, 0), QStringLiteral("  "));
    EXPECT_EQ(ReportCellText(t, 0, 0, 3), QStringLiteral("12"));
    EXPECT_EQ(ReportCellText(t, 0, 1, 3), QStringLiteral("名称"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.txt"));
    ASSERT_TRUE(WriteReportText(t, path, 3));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The first two bytes are the byte order mark, and the rest is halved because a UTF-16 unit
    // takes two bytes. Comparing the whole string also proves that no line end follows the single
    // row.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2),
              QStringLiteral("12\t名称"));
}

// Widths 1 to 3 are line styles of the workbook (2 medium); 4 draws nothing there. Numbers
// take their decimals' format, zero stays blank, a text like 12% stays text.
TEST(ReportExport, WorkbookBordersAndNumbers)
{
    CQoReportTable t;
    t.Resize(1, 4);
    t.borders[t.GridIndex(0, 0)].second = 2; // top of cell (0,0)
    t.borders[t.GridIndex(0, 1)].second = 4; // top of cell (0,1)
    t.decimals = {2, 2, 2, -1};
    t.cells = QStringList{"1234.5", "0.00", "12%", "text"};
    const QString path = pdfinspect::KeepPath(QStringLiteral("report.xlsx"));
    // A workbook left by an earlier run must not be read back as this run's result.
    QFile::remove(path);
    {
        CQoExcelBook book(path);
        ASSERT_EQ(WriteReportExcelSheet(t, book, 0, QStringLiteral("Sheet1")), 1);
        ASSERT_TRUE(book.Save());
    }
    const QByteArray styles = zipinspect::Member(path, "xl/styles.xml");
    EXPECT_TRUE(styles.contains("<top style=\"medium\">")) << styles.toStdString();
    EXPECT_FALSE(styles.contains("style=\"thin\"")) << "a width of 4 is no border in the workbook";
    EXPECT_TRUE(styles.contains("formatCode=\"#,##0.00\""));
    QList<QVariantList> cells;
    ASSERT_TRUE(ReadExcelCells(path, cells));
    ASSERT_EQ(cells.size(), 1);
    EXPECT_DOUBLE_EQ(cells[0].value(0).toDouble(), 1234.5);
    // 0.00 is a number, yet its cell comes back null, while 12% in a column of the same two
    // decimals comes back as text.
    EXPECT_TRUE(cells[0].value(1).isNull());
    EXPECT_EQ(cells[0].value(2).toString(), QStringLiteral("12%"));
}
