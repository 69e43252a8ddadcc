/*
 * Exports an opened ledger document to text, SQLite, PDF and .xlsx files and reads the results
 * back as bytes, by query, page by page or from the zip members. The query rows become the
 * document's body, a case may then change its settings or fields, and a writer turns the document
 * as shown into a file. The database writer also gets a second path, from which it names its
 * table. A PDF is drawn first and reaches the disk with SaveTo, so it is read only after that.
 */
#include "codetables/CQoArchive.h"
#include "controls/export/ExcelWorkbook.h"
#include "controls/export/PdfWriter.h"
#include "documents/QoDocExport.h"
#include "documents/tests/LedgerFixture.h"
#include "foundation/util/Leftovers.h"
#include "foundation/util/tests/PrintQString.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/PdfInspect.h"
#include "tests/support/ZipMember.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/resource.h>

namespace {

class TableExportTest : public LedgerDbTest {
protected:
    // A fresh folder for each case, deleted with its contents when the case ends.
    QTemporaryDir dir;

    // Rows "甲1", "甲2" ... with amounts 1, 2, ...
    static QList<QStringList> Numbered(int n, const QString& longText = QString())
    {
        QList<QStringList> rows;
        // The optional long text goes to the second row alone, so it has an ordinary row before it
        // and after it.
        for (int i = 1; i <= n; ++i)
            rows << QStringList{QStringLiteral("甲%1").arg(i) + (i == 2 ? longText : QString()), QString::number(i)};
        return rows;
    }
};

TEST_P(TableExportTest, TextFileHasRowsOnlyAndNoLineEndAfterTheLast)
{
    CTestLedgerDoc* doc = open(1, {{QStringLiteral("甲"), QStringLiteral("1234.5")},
                                   {QStringLiteral("乙\n丙"), QStringLiteral("2")},
                                   {QStringLiteral("丁"), QString()}});
    ASSERT_NE(doc, nullptr);
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(ExportFormViewText(*doc, path, path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    // Three rows need two line ends; the third comes from the single newline between 乙 and 丙,
    // which is written as a carriage return and newline too.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 3) << "two between the rows, one inside a cell";
    EXPECT_FALSE(text.endsWith(QStringLiteral("\r\n")));
    const QStringList first = text.section(QStringLiteral("\r\n"), 0, 0).split(QLatin1Char('\t'));
    EXPECT_EQ(first.size(), doc->ShownCount());
    EXPECT_EQ(first.value(0), QStringLiteral("甲"));
    EXPECT_EQ(first.value(1), QStringLiteral("1,234.50")) << "cells as the view shows them";
    EXPECT_FALSE(text.contains(QStringLiteral("摘要"))) << "no heading line";
    drop(doc);
}

TEST_P(TableExportTest, DatabaseFileNamesItsTableAfterTheFileAndBindsNumbers)
{
    CTestLedgerDoc* doc = open(1, {{QStringLiteral("甲'乙"), QStringLiteral("1234.5")}, {QStringLiteral("丙"), QString()}});
    ASSERT_NE(doc, nullptr);
    // The table name comes from this path, not from the file written: the extension goes, the
    // blank is dropped and the full-width brackets become plain ones, giving 余额表(2023).
    const QString shown = dir.filePath(QStringLiteral("余额 表（2023）.db"));
    const QString path = dir.filePath(QStringLiteral("written.db"));
    ASSERT_TRUE(ExportFormViewTable(*doc, path, shown));
    {
        // The connection has a name of its own so that Qt's default connection is left alone. The
        // block ends the query and the database object first, because removeDatabase must not be
        // called while either is in use.
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("exported"));
        file.setDatabaseName(path);
        ASSERT_TRUE(file.open());
        EXPECT_TRUE(file.tables().contains(QStringLiteral("余额表(2023)"))) << file.tables().join(',').toStdString();
        QSqlQuery q(file);
        ASSERT_TRUE(q.exec(QStringLiteral("Select * From \"余额表(2023)\"")));
        EXPECT_EQ(q.record().fieldName(0), QStringLiteral("摘要"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("甲'乙"));
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 1234.5);
        ASSERT_TRUE(q.next());
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 0) << "an empty number cell stores 0";
        EXPECT_FALSE(q.next());
        ASSERT_TRUE(q.exec(QStringLiteral("Select sql From sqlite_master Where type='table'")) && q.next());
        const QString create = q.value(0).toString();
        EXPECT_TRUE(create.contains(QStringLiteral("\"金额\" Double"))) << create.toStdString();
        EXPECT_TRUE(create.contains(QStringLiteral("\"摘要\" VARCHAR(10)"))) << create.toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("exported"));
    drop(doc);
}

// A row the file refuses (here: the disk takes no more) ends the export with its message and
// leaves no file behind; no row is quietly left out.
TEST_P(TableExportTest, DatabaseFileThatCannotTakeEveryRowIsNotLeft)
{
    // The texts alone exceed the 16384 bytes allowed below: in UTF-8 the 3000 characters 甲 take
    // 9000 bytes and the numbers 1 to 3000 another 10893.
    CTestLedgerDoc* doc = open(1, Numbered(3000, QStringLiteral("长摘要")));
    ASSERT_NE(doc, nullptr);
    const QString path = dir.filePath(QStringLiteral("written.db"));
    MessageRecorder recorder;
    bool written = true;
    {
        // Files may grow to 16 KiB while the export runs; the signal would end the program.
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        // With the signal ignored, a write past the limit fails with an error that the export can
        // report.
        void (*handler)(int) = signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. The hard limit stays, as an ordinary process could not
        // raise it again afterwards.
        const rlimit small{16384, old.rlim_max};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        written = ExportFormViewTable(*doc, path, path);
        // The limit holds for the whole process, so it is lifted before the expectations run and
        // before anything else writes a file.
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, handler);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(recorder.messages.size(), 1) << recorder.messages.join(u'|').toStdString();
    drop(doc);
}

// Enough rows for three pages: the totals label reads 累计 until the last page, and a second
// document drawn into the same PDF numbers its pages on.
TEST_P(TableExportTest, PdfPagesCarryRunningTotalsAndContinueTheNumbering)
{
    CTestLedgerDoc* doc = open(1, Numbered(60));
    ASSERT_NE(doc, nullptr);
    doc->SetTotalsRows(1);
    const QString path = pdfinspect::KeepPath(QStringLiteral("table_document_%1.pdf").arg(GetParam()));
    MessageRecorder recorder;
    {
        CQoPdfDoc pdf;
        CQoArchive entry;
        doc->SaveAs(entry, pdf);
        EXPECT_EQ(entry.PageCount(), 3);
        CQoArchive second;
        // Chaining needs the first entry's page count, so it follows the first SaveAs. The second
        // entry then starts at page 4 but still counts only its own 3 pages.
        second.ChainPages({entry});
        doc->SaveAs(second, pdf);
        EXPECT_EQ(second.PageCount(), 3);
        ASSERT_TRUE(pdf.SaveTo(path));
    }
    EXPECT_TRUE(recorder.messages.isEmpty());
    ASSERT_EQ(pdfinspect::Pages(path), 6);
    EXPECT_EQ(pdfinspect::PageSize(path), QStringLiteral("842 x 595")) << "the archive's A4 landscape";
    const QStringList labels{QStringLiteral("累计"), QStringLiteral("累计"), QStringLiteral("合计")};
    for (int page = 1; page <= 3; ++page) {
        const QString text = pdfinspect::Text(path, page, page);
        EXPECT_TRUE(text.contains(labels[page - 1])) << page;
        EXPECT_FALSE(text.contains(labels[page - 1] == QStringLiteral("合计") ? QStringLiteral("累计") : QStringLiteral("合计")))
            << page;
        EXPECT_TRUE(text.contains(QStringLiteral("第%1页").arg(page))) << text.toStdString();
    }
    EXPECT_TRUE(pdfinspect::Text(path, 4, 4).contains(QStringLiteral("第4页")));
    // The sum of 1 to 60 is 60 * 61 / 2 = 1830.
    EXPECT_TRUE(pdfinspect::Text(path, 3, 3).contains(QStringLiteral("1,830.00"))) << "the last page sums every row, shown as its rows are";
    pdfinspect::RenderPage(path, 1, pdfinspect::KeepPath(QStringLiteral("table_document_%1").arg(GetParam())));
    drop(doc);
}

// A row whose text needs 60 lines (730 points) stands alone on its page, neither repeated nor
// dropped; a document without rows draws nothing.
TEST_P(TableExportTest, PdfRowTallerThanThePageStandsAlone)
{
    // 720 full-width characters at 12 to a line make the 60 lines; the page is 595 points high, so
    // the row's 730 cannot fit.
    const QString longText = QString(60 * 12, QChar(0x5B57));
    CTestLedgerDoc* doc = open(1, Numbered(3, longText));
    ASSERT_NE(doc, nullptr);
    const QString path = pdfinspect::KeepPath(QStringLiteral("table_tall_row_%1.pdf").arg(GetParam()));
    {
        CQoPdfDoc pdf;
        CQoArchive entry;
        doc->SaveAs(entry, pdf);
        // Row 2 does not fit below row 1 and takes a page of its own, which pushes row 3 to page
        // 3.
        EXPECT_EQ(entry.PageCount(), 3);
        ASSERT_TRUE(pdf.SaveTo(path));
    }
    EXPECT_TRUE(pdfinspect::Text(path, 1, 1).contains(QStringLiteral("甲1")));
    EXPECT_TRUE(pdfinspect::Text(path, 2, 2).contains(QStringLiteral("甲2")));
    EXPECT_FALSE(pdfinspect::Text(path, 2, 2).contains(QStringLiteral("甲3")));
    EXPECT_TRUE(pdfinspect::Text(path, 3, 3).contains(QStringLiteral("甲3")));

    doc->Rows().clear();
    CQoPdfDoc pdf;
    CQoArchive entry;
    // Having nothing to draw is no failure: the result is 1, while neither the document nor the
    // entry gains a page.
    EXPECT_EQ(doc->SaveAs(entry, pdf), 1);
    EXPECT_EQ(pdf.PageCount(), 0);
    EXPECT_EQ(entry.PageCount(), 0);
    drop(doc);
}

TEST_P(TableExportTest, WorkbookNumbersCarryTheirFormatAndZeroStaysBlank)
{
    CTestLedgerDoc* doc = open(1, {{QStringLiteral("甲"), QStringLiteral("1234.5")},
                                   {QStringLiteral("乙"), QStringLiteral("0")},
                                   {QStringLiteral("丙"), QStringLiteral("0.00000005")}});
    ASSERT_NE(doc, nullptr);
    const QString path = pdfinspect::KeepPath(QStringLiteral("table_document_%1.xlsx").arg(GetParam()));
    QFile::remove(path);
    ASSERT_TRUE(ExportFormViewExcel(*doc, path));
    QList<QVariantList> cells;
    ASSERT_TRUE(ReadExcelCells(path, cells));
    // Title, no header rows, one column-header row, then the body.
    const int body = 1 + doc->Template().HeadNoteRowCount(0) + doc->Template().TopNum();
    ASSERT_GE(cells.size(), body + 3);
    EXPECT_EQ(cells[body].value(0).toString(), QStringLiteral("甲"));
    EXPECT_DOUBLE_EQ(cells[body].value(1).toDouble(), 1234.5);
    EXPECT_TRUE(cells[body + 1].value(1).isNull()) << "0 is left blank";
    EXPECT_TRUE(cells[body + 2].value(1).isNull()) << "so is 0.00000005";
    EXPECT_TRUE(zipinspect::Member(path, "xl/styles.xml").contains("formatCode=\"#,##0.00\""));
    const QByteArray sheet = zipinspect::Member(path, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains("<mergeCell ref=\"A1:")) << "the title spans the columns";
    drop(doc);
}

// A number shows in the workbook as the document shows it: a document that leaves out the
// thousands separators gives its numbers a format without them.
TEST_P(TableExportTest, WorkbookNumbersLookAsTheDocumentShowsThem)
{
    CTestLedgerDoc* doc = open(1, {{QStringLiteral("甲"), QStringLiteral("1234.5")}});
    ASSERT_NE(doc, nullptr);
    doc->SetNoSeparators(1);
    ASSERT_EQ(doc->GetCellText(0, 1, QStringLiteral("TEXT")), QStringLiteral("1234.50"));
    const QString path = dir.filePath(QStringLiteral("plain.xlsx"));
    ASSERT_TRUE(ExportFormViewExcel(*doc, path));
    const QByteArray styles = zipinspect::Member(path, "xl/styles.xml");
    EXPECT_TRUE(styles.contains("formatCode=\"0.00\"")) << styles.toStdString();
    EXPECT_FALSE(styles.contains("formatCode=\"#,##0.00\"")) << "no separators where the document shows none";
    drop(doc);
}

// Header and footer fields share a line of cells: on the footer a text that ends with "："
// takes a text without a colon directly, any other joins after four blanks; a line's only
// text spans every column, left on the header and right on the footer. Widths are held
// between 4 and 99.
TEST_P(TableExportTest, WorkbookFieldsJoinOnTheirLineAndWidthsAreHeld)
{
    CTestLedgerDoc* doc = open(1, {{QStringLiteral("甲"), QStringLiteral("1")}});
    ASSERT_NE(doc, nullptr);
    const int n = doc->ShownCount();
    ASSERT_GE(n, 2);
    doc->SetWidth(0, 2);
    doc->SetWidth(1, 150);
    // This refers to the open document's own template: the fields are changed in memory and not
    // saved, and the export reads them from there.
    QList<CQoFormHeadNote>& fields = doc->Template().headNotes;
    fields.clear();
    AddFormHeadNote(fields, 0, 0, 1000, 0, 0, QStringLiteral("单位"), QStringLiteral("单位：甲"));
    // On row 0 张三 has no colon and follows 制表： directly, while 审核：李四 has one and comes after four
    // blanks. On row 1 记账 ends without a colon, so 王五 is set apart; on row 2 说明：无 has its own
    // colon and is set apart although 复核： ends with one.
    const struct {
        int row, position;
        const char* words;
    } footer[] = {{0, 0, "制表："}, {0, 1, "张三"},   {0, 2, "审核：李四"}, {1, 0, "记账"},
                  {1, 1, "王五"},   {2, 0, "复核："}, {2, 1, "说明：无"}};
    for (const auto& f : footer)
        AddFormHeadNote(fields, 1, f.row, 1000 + f.position, 0, 0, QStringLiteral("注%1").arg(f.position),
                        QString::fromUtf8(f.words));
    const QString path = pdfinspect::KeepPath(QStringLiteral("table_fields_%1.xlsx").arg(GetParam()));
    QFile::remove(path);
    ASSERT_TRUE(ExportFormViewExcel(*doc, path));
    QList<QVariantList> cells;
    ASSERT_TRUE(ReadExcelCells(path, cells));
    // Title, one header row, one column-header row, one body row, three footer rows.
    ASSERT_EQ(cells.size(), 7);
    EXPECT_EQ(cells[1].value(0).toString(), QStringLiteral("单位：甲"));
    EXPECT_EQ(cells[4].value(0).toString(), QStringLiteral("制表：张三    审核：李四"));
    EXPECT_EQ(cells[5].value(0).toString(), QStringLiteral("记账    王五"));
    EXPECT_EQ(cells[6].value(0).toString(), QStringLiteral("复核：    说明：无"));

    const QByteArray sheet = zipinspect::Member(path, "xl/worksheets/sheet1.xml");
    // The last column's letter: four columns give D. A single letter is enough for up to 26
    // columns.
    const QString last = QString(QChar(u'A' + n - 1));
    for (int row : {2, 5, 6, 7})
        EXPECT_TRUE(sheet.contains(QStringLiteral("<mergeCell ref=\"A%1:%2%1\"/>").arg(QString::number(row), last).toUtf8()))
            << row;
    // The width of 2 is raised to 4 and that of 150 cut to 99. The pattern stops at the point
    // because the stored width carries a fraction.
    EXPECT_TRUE(sheet.contains(R"(<col min="1" max="1" width="4.)")) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(R"(<col min="2" max="2" width="99.)"));

    // The cell formats in order; a cell names its format by index.
    const QByteArray styles = zipinspect::Member(path, "xl/styles.xml");
    // The search is narrowed to cellXfs because a style sheet keeps xf elements in other sections
    // too, and a cell's index counts within this one.
    const QByteArray xfs = styles.mid(styles.indexOf("<cellXfs"), styles.indexOf("</cellXfs>") - styles.indexOf("<cellXfs"));
    QList<QByteArray> formats;
    // A piece runs to the start of the next xf; the last has none after it, and -1 takes the rest.
    for (qsizetype at = xfs.indexOf("<xf "); at >= 0; at = xfs.indexOf("<xf ", at + 1))
        formats << xfs.mid(at, xfs.indexOf("<xf ", at + 1) < 0 ? -1 : xfs.indexOf("<xf ", at + 1) - at);
    // Follows a cell's s attribute to its format. A cell that is not found gives an empty format
    // and so the answer "other", which fails the comparison.
    auto alignmentOf = [&](const QString& cell) {
        const QRegularExpression format(QStringLiteral("<c r=\"%1\" s=\"(\\d+)\"").arg(cell));
        const QRegularExpressionMatch m = format.match(QString::fromUtf8(sheet));
        const QByteArray xf = m.hasMatch() ? formats.value(m.captured(1).toInt()) : QByteArray();
        return xf.contains("horizontal=\"right\"") ? QStringLiteral("right")
               : xf.contains("horizontal=\"left\"") ? QStringLiteral("left")
                                                     : QStringLiteral("other");
    };
    EXPECT_EQ(alignmentOf(QStringLiteral("A2")), QStringLiteral("left"));
    EXPECT_EQ(alignmentOf(QStringLiteral("A5")), QStringLiteral("right"));
    drop(doc);
}

// Every writer writes into the temporary file held for it, never a new file in its place: only
// the held file is safe from another copy's clean-up while it is written.
TEST_P(TableExportTest, EveryWriterWritesIntoTheHeldFileItIsGiven)
{
    CTestLedgerDoc* doc = open(1, Numbered(3));
    ASSERT_NE(doc, nullptr);
    const std::pair<const char*, std::function<bool(const QString&)>> writers[] = {
        {"text", [doc](const QString& path) { return ExportFormViewText(*doc, path, path); }},
        {"excel", [doc](const QString& path) { return ExportFormViewExcel(*doc, path); }},
        {"database", [doc](const QString& path) { return ExportFormViewTable(*doc, path, path); }},
        {"pdf", [doc](const QString& path) { return ExportFormViewPdf(*doc, path); }},
    };
    for (const auto& [kind, write] : writers) {
        CQoHeldFile held;
        ASSERT_TRUE(CreateExportTemp(held, dir.path()));
        ASSERT_TRUE(write(held.FileName())) << kind;
        EXPECT_GT(QFileInfo(held.FileName()).size(), 0) << kind;
        // The clean-up passes over files that are held. Had a writer put a new file under this
        // name, it would not be held and would be counted and removed here.
        EXPECT_EQ(RemoveExportLeftovers(dir.path()), 0) << kind;
        EXPECT_TRUE(QFile::exists(held.FileName())) << kind;
        // The file goes before the next writer runs, so that it cannot be counted as a leftover
        // once its hold ends.
        QFile::remove(held.FileName());
    }
    drop(doc);
}

QOLT_ENGINE_SUITE(TableExportTest);

} // namespace
