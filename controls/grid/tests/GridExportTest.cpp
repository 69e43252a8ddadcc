/*
 * Exports small grids to PDF and Excel and reads the files back to check pages, text and layout.
 * The fixture swaps in a grid host that answers the save dialog from answerPath and answerType and
 * collects log lines in logged, so a test sets the answers before it calls OnExport. Tests that
 * call ExportPdf or ExportExcel name the target themselves. PDFs are read through the command-line
 * tools pdftotext and pdfinfo, which must be installed for these tests to pass.
 */
#include "GridTestGrids.h"

#include "controls/export/ExcelWorkbook.h"
#include "controls/grid/GridHost.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ZipMember.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>


namespace {

// A display grid with a module title, n data rows and the given number of columns.
class ExportGrid : public TestEntryGrid {
    Q_OBJECT
public:
    // Set this before Fill, because Fill runs SetupColumns.
    int fixedRows = 1;
    std::pair<int, int> GetFixedCounts() override { return {1, fixedRows}; }
    int GetRegName(int& id, QString& title) override
    {
        id = 30001;
        title = QStringLiteral("科目余额表");
        return 1;
    }
};

class GridExport : public ::testing::Test {
protected:
    // The host's lambdas capture the fixture, so the host must not outlive it; TearDown puts the
    // old one back. The old host is saved before the directory check, so TearDown has it even when
    // that check fails.
    void SetUp() override
    {
        CQoGridHost host;
        host.isDatabaseOpen = [] { return true; };
        host.checkModuleRight = [](int, int, bool) { return true; };
        host.logEvent = [this](const QString& text) { logged << text; };
        // Acts as an operator who accepts the dialog. The answers are read when the export asks,
        // not here, so a test can still change them after SetUp.
        host.askSaveAsFile = [this](const QString&, const QList<QPair<int, QString>>&, QString& path, int& type) {
            path = answerPath;
            type = answerType;
            return true;
        };
        m_old = SetGridHost(host);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { SetGridHost(m_old); }

    // Call it once for each grid, since it appends to data. The count cols leaves out the
    // row-number column. With 2 rows and 3 columns the rows are "行1", "1", "1" and "行2", "2", "2".
    static void Fill(ExportGrid& grid, int rows, int cols)
    {
        grid.entry = false;
        grid.columns = cols;
        for (int i = 0; i < rows; ++i) {
            QStringList row;
            for (int c = 0; c < cols; ++c)
                row << (c == 0 ? QStringLiteral("行%1").arg(i + 1) : QString::number(i + 1));
            grid.data << row;
        }
        grid.SetupColumns();
    }

    // Page 0 reads the whole document, a higher number only that page. If the tool cannot start,
    // the text is empty and the expectations fail. The full-width shift turns U+FF11 into 0x31,
    // the digit 1.
    static QString PdfText(const QString& path, int page = 0)
    {
        QProcess p;
        QStringList args{"-layout"};
        if (page > 0)
            args << "-f" << QString::number(page) << "-l" << QString::number(page);
        p.start("pdftotext", args << path << "-");
        p.waitForFinished(-1);
        QString text = QString::fromUtf8(p.readAllStandardOutput());
        // The CID fonts give digits and signs back in their full-width forms.
        for (QChar& c : text)
            if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
                c = QChar(c.unicode() - 0xFEE0);
        return text;
    }

    static QString PdfInfo(const QString& path)
    {
        QProcess p;
        p.start("pdfinfo", {path});
        p.waitForFinished(-1);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Removed with its contents when the fixture is destroyed, so each test starts with an empty
    // folder.
    QTemporaryDir dir;
    QStringList logged;
    QString answerPath;
    // The tests that leave this at 4 get a PDF; the Excel layout test sets 1.
    int answerType = 4;
    CQoGridHost m_old;
};

TEST_F(GridExport, PdfPagesOfTwentyFiveRowsUnderRepeatedCaption)
{
    ExportGrid grid;
    Fill(grid, 60, 3);
    answerPath = dir.filePath("out.pdf");
    grid.OnExport();
    ASSERT_TRUE(QFile::exists(answerPath));
    EXPECT_TRUE(PdfInfo(answerPath).contains(QRegularExpression("Pages:\\s+3\\b")));
    const int expected[] = {25, 25, 10};
    int seen = 0;
    for (int p = 1; p <= 3; ++p) {
        const QString text = PdfText(answerPath, p);
        EXPECT_TRUE(text.contains(QStringLiteral("编码"))) << "caption on page " << p;
        EXPECT_TRUE(text.contains(QStringLiteral("科目余额表")));
        // Blanks are removed first, because the layout mode of pdftotext may put spaces between
        // the parts of the page number.
        EXPECT_TRUE(QString(text).remove(QRegularExpression("\\s")).contains(QStringLiteral("第%1/3页").arg(p)));
        // Only the first data column holds "行" followed by digits, so each match is one data row.
        const int rows = int(text.count(QRegularExpression(QStringLiteral("行\\d+"))));
        EXPECT_EQ(rows, expected[p - 1]) << "page " << p;
        seen += rows;
    }
    // Together with the count on each page, the sum shows that no row is lost or repeated at a
    // page break: 25 + 25 + 10 = 60.
    EXPECT_EQ(seen, 60);
    EXPECT_TRUE(PdfText(answerPath, 3).contains(QStringLiteral("行60")));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0], QStringLiteral("“科目余额表”导出：“%1”").arg(answerPath));
}

// Up to 15 columns, the row numbers included, fit the width of one landscape A4 sheet; the 16th
// doubles the page width. In points, 297 / 25.4 * 72 = 841.89, and the height of 210 mm gives
// 595.276.
TEST_F(GridExport, PdfPageWidthFollowsColumnCount)
{
    struct Case {
        int dataCols;
        const char* width;
    } cases[] = {{15, "841.89"}, {16, "1683.78"}}; // 297 mm and 594 mm
    for (const Case& c : cases) {
        ExportGrid grid;
        Fill(grid, 2, c.dataCols - 1); // plus the row-number column
        const QString path = dir.filePath(QStringLiteral("w%1.pdf").arg(c.dataCols));
        ASSERT_TRUE(grid.ExportPdf(path, QStringLiteral("宽")));
        EXPECT_TRUE(PdfInfo(path).contains(QRegularExpression(QStringLiteral("Page size:\\s+%1 x 595.276").arg(c.width))))
            << PdfInfo(path).toStdString();
    }
}

// 50 rows fill exactly two pages of 25. A page break made after each full page, without looking
// whether rows remain, would show up here as a third page.
TEST_F(GridExport, PdfWithWholePagesHasNoEmptyLastPage)
{
    ExportGrid grid;
    Fill(grid, 50, 2);
    const QString path = dir.filePath("whole.pdf");
    ASSERT_TRUE(grid.ExportPdf(path, QString()));
    EXPECT_TRUE(PdfInfo(path).contains(QRegularExpression("Pages:\\s+2\\b")));
}

TEST_F(GridExport, FailedExportKeepsOldFileAndLogsNothing)
{
    MessageRecorder recorder;
    ExportGrid grid;
    // A page takes one caption and 25 data rows, 26 rows in all, so 26 caption rows use it up.
    grid.fixedRows = 26; // no data row fits under the captions
    Fill(grid, 30, 2);
    answerPath = dir.filePath("old.pdf");
    {
        // The inner block closes the file before the export starts, so the old bytes are on disk
        // and the test holds no handle on the target.
        QFile old(answerPath);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    grid.OnExport();
    QFile old(answerPath);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    EXPECT_TRUE(logged.isEmpty());
    EXPECT_TRUE(recorder.messages.contains(QStringLiteral("纸张长度太小！")));
    // The hidden filter matters because the export's temporary names begin with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";
}

TEST_F(GridExport, WhatKilledExportsLeftGoesWithTheNextExportIntoTheFolder)
{
    // Held by nobody, as the files of a run that was killed are.
    auto writeLeftover = [this](const QString& name) {
        // A failed ASSERT here leaves only the lambda, not the test.
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    };
    // Near misses that must survive the clean-up: a suffix of three characters instead of six, no
    // leading dot, a different name form, and an added extension.
    const QStringList others{QStringLiteral(".qoltexport-aB3"), QStringLiteral("qoltexport-aB3xYz"),
                             QStringLiteral("余额表.aB3xYz.xlsx"), QStringLiteral(".qoltexport-aB3xYz.pdf")};
    struct Case {
        const char* target;
        bool pdf;
    } cases[] = {{"余额表.xlsx", false}, {"余额表.pdf", true}};
    // The leftovers are written again for each case, because the export of the case before has
    // removed them.
    for (const Case& c : cases) {
        for (const QString& name : others + QStringList{".qoltexport-aB3xYz", ".qoltexport-aB3xYz-journal"})
            writeLeftover(name);
        ExportGrid grid;
        Fill(grid, 2, 2);
        const QString path = dir.filePath(QString::fromUtf8(c.target));
        ASSERT_TRUE(c.pdf ? grid.ExportPdf(path, QString()) : grid.ExportExcel(2, path, QString())) << c.target;
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        // Both lists are sorted the same way, since the directory's own order may differ from that
        // of QStringList.
        left.sort();
        QStringList expected = others;
        expected << QStringLiteral("余额表.pdf") << QStringLiteral("余额表.xlsx");
        // The folder is shared by both cases: after the first it holds only the workbook, after
        // the second the workbook and the PDF.
        if (!c.pdf)
            expected.removeOne(QStringLiteral("余额表.pdf"));
        expected.sort();
        EXPECT_EQ(left, expected) << c.target;
    }
}

TEST_F(GridExport, EmptyGridIsRefused)
{
    MessageRecorder recorder;
    ExportGrid grid;
    grid.entry = false;
    grid.SetupColumns();
    // SetupColumns leaves a blank row under the caption even without data, so the row count is cut
    // by hand.
    grid.SetRows(1); // caption only
    answerPath = dir.filePath("empty.pdf");
    grid.OnExport();
    EXPECT_TRUE(recorder.messages.contains(QStringLiteral("空文档！")));
    EXPECT_FALSE(QFile::exists(answerPath));
    EXPECT_TRUE(logged.isEmpty());
}

TEST_F(GridExport, XlsxLayoutReadsBack)
{
    ExportGrid grid;
    Fill(grid, 2, 3);
    answerPath = dir.filePath("out.xls"); // a request for .xls writes .xlsx
    answerType = 1;
    grid.OnExport();
    // "out.xls" becomes "out.xlsx".
    const QString path = answerPath + "x";
    ASSERT_TRUE(QFile::exists(path));
    QList<QVariantList> rows;
    ASSERT_TRUE(ReadExcelCells(path, rows));
    // Title, empty row, caption and two data rows make five. Column 0 holds the row numbers, so
    // the data starts at column 1.
    ASSERT_GE(rows.size(), 5);
    EXPECT_EQ(rows[0].value(0).toString(), QStringLiteral("科目余额表"));
    EXPECT_TRUE(rows[1].isEmpty());
    EXPECT_EQ(rows[2].value(1).toString(), QStringLiteral("编码"));
    EXPECT_EQ(rows[3].value(1).toString(), QStringLiteral("行1"));

    // ReadExcelCells hands back cell values only, so the merge is looked up in the sheet's XML. A
    // to D are the row-number column and the three data columns.
    const QByteArray xml = zipinspect::Member(path, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(xml.contains("<mergeCell ref=\"A1:D1\"/>")) << "the title spans all columns";
}

} // namespace

#include "GridExportTest.moc"
