#include "controls/export/PdfPrinter.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/PdfInspect.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The right edge, in points, of the first word pdftotext finds that is exactly `word`; -1 when
// there is none.
double WordRight(const QString& path, const QString& word)
{
    const QString html = pdfinspect::Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    static const QRegularExpression box(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\" "
                                                       "yMax=\"[\\d.]+\">([^<]*)</word>"));
    for (auto it = box.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(3) == word)
            return m.captured(2).toDouble();
    }
    return -1;
}

} // namespace

// What a print job paints on the PDF printer comes out as the pages of the file: their paper,
// their text as typed in embedded faces, the text standing where the painter put it (a
// right-aligned amount ends at the cell's right edge whatever face the screen measured it
// with), and lines, fills and pictures in their places.
TEST(PdfPrinter, PagesCarryWhatThePainterDrew)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    MessageRecorder recorder;
    constexpr int kDpi = 1200;
    const QRect amountCell(2000, 1500, 3000, 300);
    {
        CQoPdfPrinter printer(kDpi);
        EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                          QPageLayout::Millimeter));
        printer.setFullPage(true);
        EXPECT_EQ(printer.logicalDpiX(), kDpi);
        EXPECT_NEAR(printer.width(), 297 / 25.4 * kDpi, 3);
        QPainter painter;
        ASSERT_TRUE(painter.begin(&printer));
        QFont title(QStringLiteral("Noto Sans CJK SC"));
        title.setPixelSize(200);
        title.setBold(true);
        painter.setFont(title);
        painter.drawText(QRect(0, 300, printer.width(), 300), Qt::AlignCenter, QStringLiteral("余额及发生额表"));
        QFont body(QStringLiteral("Noto Serif CJK SC"));
        body.setPixelSize(150);
        painter.setFont(body);
        painter.drawText(amountCell, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("105,000.00"));
        painter.drawText(QRect(300, 1500, 1500, 300), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("1001 库存现金"));
        painter.setPen(QPen(Qt::black, 10));
        painter.drawLine(300, 1850, 5000, 1850);
        painter.fillRect(QRect(300, 2500, 600, 600), Qt::blue);
        QImage stamp(40, 40, QImage::Format_ARGB32);
        stamp.fill(Qt::transparent);
        QPainter(&stamp).fillRect(10, 10, 20, 20, Qt::red);
        painter.drawImage(QRect(1200, 2500, 600, 600), stamp);
        ASSERT_TRUE(printer.newPage());
        painter.setPen(Qt::black);
        painter.drawText(QRect(300, 300, 3000, 300), Qt::AlignLeft, QStringLiteral("第2页 -5,000.00"));
        painter.end();
        EXPECT_EQ(printer.PageCount(), 2);
        ASSERT_TRUE(printer.SaveTo(path));
    }
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'|').toStdString();
    EXPECT_EQ(pdfinspect::Pages(path), 2);
    EXPECT_EQ(pdfinspect::PageSize(path), QStringLiteral("842 x 595"));
    const QString text = pdfinspect::Text(path);
    for (const QString& typed : {QStringLiteral("余额及发生额表"), QStringLiteral("105,000.00"),
                                 QStringLiteral("1001 库存现金"), QStringLiteral("-5,000.00")})
        EXPECT_TRUE(text.contains(typed)) << typed.toStdString() << " in " << text.toStdString();
    EXPECT_EQ(pdfinspect::FontProblems(path), QString());
    EXPECT_EQ(pdfinspect::TextWarnings(path), QString());
    EXPECT_NEAR(WordRight(path, QStringLiteral("105,000.00")), amountCell.right() * 72.0 / kDpi, 1.5);

    // One pixel a point: the blue fill, the stamp's red square and its clear surround, the line.
    const QString png = dir.filePath(QStringLiteral("page"));
    pdfinspect::Run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                                 QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                 QStringLiteral("1"), QStringLiteral("-singlefile"), path, png});
    const QImage page(png + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    const auto at = [&](int x, int y) { return QColor(page.pixel(qRound(x * 72.0 / kDpi), qRound(y * 72.0 / kDpi))); };
    EXPECT_EQ(at(600, 2800), QColor(Qt::blue));
    EXPECT_EQ(at(1500, 2800), QColor(Qt::red));
    EXPECT_EQ(at(1230, 2530), QColor(Qt::white)) << "the stamp's clear part lets the paper show";
    EXPECT_LT(at(2000, 1850).lightness(), 128);
}
