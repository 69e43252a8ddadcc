/*
 * Exports one small report built in memory to a workbook, a PDF and a text file, then reads each
 * file back to check it. The shared filler lays out six cells with a merged title, plain texts and
 * one sub-table value, and single tests change cells or the edit mode before WriteExport. Old
 * output is removed first in the workbook and PDF tests, so a leftover file can't satisfy the
 * checks.
 */
#include "reports/document/CQobbDoc.h"

#include "controls/app/SaveAs.h"
#include "controls/export/ExcelWorkbook.h"
#include "reports/model/RichCellText.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/PdfInspect.h"
#include "tests/support/ZipMember.h"

#include <QFile>
#include <QStringDecoder>

#include <gtest/gtest.h>

namespace {

// Three columns and two rows: "合计" bold and right-aligned across columns A and B of the first
// row, "R2C*" in the second, "12.50" the sub-table value of C2.
void fillExportReport(CQobb& t)
{
    const QChar sep = kBbPartSeparator;
    t.nColNum = 3;
    t.nRowNum = 2;
    t.colWidths = QList<quint32>(3, 300);
    t.rowHeights = QList<quint32>(2, 80);
    // Lines belong to the corner points of the grid, and 3 columns by 2 rows have 4 × 3 = 12 of
    // them. Cell lists hold 3 × 2 = 6 entries.
    t.lineStyles = QList<QoBbPair>(12, QoBbPair{1, 1});
    t.lineColors = QList<QoBbColorPair>(12);
    t.bkColors = QList<quint32>(6, 0xFFFFFF);
    t.aligns = t.blockStarts = t.blockEnds = QList<QoBbPair>(6);
    t.numFormats = QList<QoBbPair>(6, QoBbPair{-1, -1});
    // A cell text is four parts joined by three separators, so three separators alone are a cell
    // with every part empty. Text before the first separator is part 0, text after the last is
    // part 3.
    t.cellTexts = QStringList(6, QString(3, sep));
    t.cellTexts[0] = QString(kRichEsc) + u'G' + QStringLiteral("合计") + QString(3, sep);
    // Both cells of the merged block carry the same start (0,0) and end (1,0), column first, which
    // the workbook must show as A1:B1.
    for (int k : {0, 1}) {
        t.aligns[k] = QoBbPair{5, 0};
        t.blockStarts[k] = QoBbPair{0, 0};
        t.blockEnds[k] = QoBbPair{1, 0};
    }
    // Cells are numbered row by row, so index 3 is column 0 of the second row.
    t.cellTexts[3] = QStringLiteral("R2C1") + QString(3, sep);
    t.cellTexts[4] = QStringLiteral("R2C2") + QString(3, sep);
    t.cellTexts[5] = QString(3, sep) + QStringLiteral("12.50");
    t.sizePaper = {2100, 2970};
    t.rectBound = {200, 250, 200, 200};
}

} // namespace

TEST(CQobbDocExport, WorkbookKeepsTheTextFontAndMergedBlock)
{
    MessageRecorder messages;
    CQobbDoc doc;
    fillExportReport(doc.Table());
    const QString path = pdfinspect::KeepPath(QStringLiteral("report_doc.xlsx"));
    QFile::remove(path);
    ASSERT_TRUE(doc.WriteExport(path, QoSaveAsXlsx)) << messages.messages.join(u'|').toStdString();
    const QByteArray sheet = zipinspect::Member(path, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains("<mergeCell ref=\"A1:B1\"/>")) << sheet.toStdString();
    // The open-ended text matches any merged range that starts at A2, whatever its end.
    EXPECT_FALSE(sheet.contains("ref=\"A2")) << "the second row is not merged";
    EXPECT_TRUE(zipinspect::Member(path, "xl/sharedStrings.xml").contains(QStringLiteral("合计").toUtf8()));
    const QByteArray styles = zipinspect::Member(path, "xl/styles.xml");
    EXPECT_TRUE(styles.contains("<b/>")) << styles.toStdString();
    EXPECT_TRUE(styles.contains("horizontal=\"right\"")) << styles.toStdString();
}

// The workbook types each cell as the report does: a text cell (文字型) holds its code as a
// string, a leading zero kept, whatever it looks like; a number cell holds a number in the
// report's own format (at least its fewest, at most its most decimals).
TEST(CQobbDocExport, WorkbookCellsAreTypedAsTheReportsCells)
{
    const QChar sep = kBbPartSeparator;
    MessageRecorder messages;
    CQobbDoc doc;
    CQobb& t = doc.Table();
    fillExportReport(t);
    // The code goes into part 0 and the two figures into part 3, so the row mixes master text with
    // sub-table values.
    t.cellTexts[3] = QStringLiteral("0101") + QString(3, sep);
    t.cellTexts[4] = QString(3, sep) + QStringLiteral("253799.5");
    t.cellTexts[5] = QString(3, sep) + QStringLiteral("1001");
    // A first format number of -1 makes a text cell, while 2 and 2 ask for exactly two decimals.
    t.numFormats[3] = QoBbPair{-1, 0};
    t.numFormats[4] = QoBbPair{2, 2};
    t.numFormats[5] = QoBbPair{-1, 0};
    // The values of part 3 count only in this mode.
    doc.editMode = 3;
    const QString path = pdfinspect::KeepPath(QStringLiteral("report_typed.xlsx"));
    QFile::remove(path);
    ASSERT_TRUE(doc.WriteExport(path, QoSaveAsXlsx)) << messages.messages.join(u'|').toStdString();
    QList<QVariantList> cells;
    ASSERT_TRUE(ReadExcelCells(path, cells));
    ASSERT_EQ(cells.size(), 2);
    EXPECT_EQ(cells[1].value(0), QVariant(QStringLiteral("0101")));
    EXPECT_EQ(cells[1].value(1), QVariant(253799.5));
    // This looks like a number but sits in a text cell, so it must come back as a string. The
    // neighbour 253799.5 comes back as a double.
    EXPECT_EQ(cells[1].value(2), QVariant(QStringLiteral("1001")));
    const QByteArray styles = zipinspect::Member(path, "xl/styles.xml");
    EXPECT_TRUE(styles.contains("formatCode=\"#,##0.00\"")) << styles.toStdString();
    // The second number of the text cells' format is 0, which must not be taken as a wish for zero
    // decimals.
    EXPECT_FALSE(styles.contains("formatCode=\"#,##0\"")) << "no text cell takes a number format";
}

TEST(CQobbDocExport, PdfPagesShowTheCells)
{
    MessageRecorder messages;
    CQobbDoc doc;
    fillExportReport(doc.Table());
    const QString path = pdfinspect::KeepPath(QStringLiteral("report_doc.pdf"));
    QFile::remove(path);
    ASSERT_TRUE(doc.WriteExport(path, QoSaveAsPdf)) << messages.messages.join(u'|').toStdString();
    // The text is extracted from the finished pages, so a title or cell that was laid out but
    // never drawn would be noticed.
    const QString text = pdfinspect::Text(path);
    EXPECT_TRUE(text.contains(QStringLiteral("合计"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("R2C2"))) << text.toStdString();
}

TEST(CQobbDocExport, TextOfTheSubTableModeWritesTheValues)
{
    CQobbDoc doc;
    fillExportReport(doc.Table());
    const QString path = pdfinspect::KeepPath(QStringLiteral("report_doc.txt"));
    struct Case {
        int mode;
        const char* lastLine;
    };
    // In mode 3 the last cell gives 12.50. In mode 0 its master part is empty, so the line ends
    // with the tab before it.
    for (const Case& c : {Case{3, "R2C1\tR2C2\t12.50"}, Case{0, "R2C1\tR2C2\t"}}) {
        doc.editMode = c.mode;
        ASSERT_TRUE(doc.WriteExport(path, QoSaveAsText));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The decoder takes the byte order from a byte order mark and drops the mark, which would
        // otherwise stand in front of the first line.
        QStringDecoder decode(QStringDecoder::Utf16);
        const QString text = decode(file.readAll());
        EXPECT_EQ(text.section(QStringLiteral("\r\n"), 1, 1), QString::fromUtf8(c.lastLine)) << c.mode;
        // The title line is the same in both modes: its cell has no value in part 3, yet mode 3
        // still writes the master text. The tabs keep the empty columns.
        EXPECT_EQ(text.section(QStringLiteral("\r\n"), 0, 0), QStringLiteral("合计\t\t")) << c.mode;
    }
}
