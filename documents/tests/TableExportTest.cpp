#include "codetables/CQoArchive.h"
#include "controls/export/ExcelWorkbook.h"
#include "controls/export/PdfWriter.h"
#include "documents/QoDocExport.h"
#include "documents/tests/LedgerFixture.h"
#include "foundation/util/tests/PrintQString.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/PdfInspect.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unzip.h>

namespace {

class TableExportTest : public LedgerDbTest {
protected:
    QTemporaryDir dir;

    // Rows "甲1", "甲2" ... with amounts 1, 2, ...
    static QList<QStringList> Numbered(int n, const QString& longText = QString())
    {
        QList<QStringList> rows;
        for (int i = 1; i <= n; ++i)
            rows << QStringList{QStringLiteral("甲%1").arg(i) + (i == 2 ? longText : QString()), QString::number(i)};
        return rows;
    }

    static QByteArray Member(const QString& path, const char* name)
    {
        unzFile zip = unzOpen64(QFile::encodeName(path).constData());
        if (!zip)
            return {};
        QByteArray xml;
        if (unzLocateFile(zip, name, 0) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
            xml.resize(1 << 20);
            xml.resize(unzReadCurrentFile(zip, xml.data(), unsigned(xml.size())));
            unzCloseCurrentFile(zip);
        }
        unzClose(zip);
        return xml;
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
    const QString shown = dir.filePath(QStringLiteral("余额 表（2023）.db"));
    const QString path = dir.filePath(QStringLiteral("written.db"));
    ASSERT_TRUE(ExportFormViewTable(*doc, path, shown));
    {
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
    EXPECT_TRUE(pdfinspect::Text(path, 3, 3).contains(QStringLiteral("1830"))) << "the last page sums every row";
    pdfinspect::RenderPage(path, 1, pdfinspect::KeepPath(QStringLiteral("table_document_%1").arg(GetParam())));
    drop(doc);
}

// A row whose text needs 60 lines (730 points) stands alone on its page, neither repeated nor
// dropped; a document without rows draws nothing.
TEST_P(TableExportTest, PdfRowTallerThanThePageStandsAlone)
{
    const QString longText = QString(60 * 12, QChar(0x5B57));
    CTestLedgerDoc* doc = open(1, Numbered(3, longText));
    ASSERT_NE(doc, nullptr);
    const QString path = pdfinspect::KeepPath(QStringLiteral("table_tall_row_%1.pdf").arg(GetParam()));
    {
        CQoPdfDoc pdf;
        CQoArchive entry;
        doc->SaveAs(entry, pdf);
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
    EXPECT_TRUE(Member(path, "xl/styles.xml").contains("formatCode=\"#,##0.00\""));
    const QByteArray sheet = Member(path, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains("<mergeCell ref=\"A1:")) << "the title spans the columns";
    drop(doc);
}

QOLT_ENGINE_SUITE(TableExportTest);

} // namespace
