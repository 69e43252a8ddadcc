/*
 * Tests the picture viewer with a PDF attachment and the printing of a picture. Both build their
 * input in memory, hand it to the viewer as a list of blobs and then work the viewer through its
 * command numbers. The first looks at the PDF window's state; the second prints to a PDF file
 * through PrintDialogsScope, renders that page and searches its pixels for the red picture.
 */
#include "views/QoImgPrint.h"

#include "views/tests/PrintTestSupport.h"

#include "controls/dialogs/QoImage.h"
#include "controls/dialogs/QoPdf.h"
#include "controls/export/PdfWriter.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/PdfInspect.h"

#include <QBuffer>
#include <QImage>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>

#include <gtest/gtest.h>

namespace {

// The document is written to `path` and read back as bytes. An empty result stands for a failed
// save or open, which the caller must check.
QByteArray onePagePdf(const QString& path)
{
    CQoPdfDoc doc;
    HPDF_AddPage(doc.Doc());
    if (!doc.SaveTo(path))
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray redBmp()
{
    // Plain red, so the pixels of the picture can be told from the paper after printing.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

} // namespace

// A PDF attachment is painted as "PDF文档" until collecting PDF is on; then the PDF window over
// the drawing area shows its page, read from memory.
TEST(QoImageShowPdf, PdfWindowShowsTheDocumentWhenCollecting)
{
    QTemporaryDir dir;
    const QByteArray pdf = onePagePdf(dir.filePath(QStringLiteral("one.pdf")));
    ASSERT_FALSE(pdf.isEmpty());
    // The viewer is given a pointer to this list, so the list is declared before it and outlives
    // it.
    QList<CQoBlobItem> pictures{CQoBlobItem{CBlob(pdf), QStringLiteral("PDF")}};
    CQoImageShow viewer;
    viewer.resize(300, 400);
    viewer.SetPictures(&pictures);
    viewer.SetCurrentIndex(0);
    viewer.show();
    // Collecting outlasts a single viewer and command 43065 toggles it, so it is switched off here
    // only if it is on.
    if (viewer.DocTypeFlags() & 1)
        viewer.RunCommand(43065);
    viewer.ShowCurrentPicture();
    EXPECT_EQ(viewer.PlaceholderText(), QStringLiteral("PDF文档"));
    EXPECT_TRUE(viewer.PdfWindow() == nullptr || !viewer.PdfWindow()->isVisible());

    viewer.RunCommand(43065);
    CQoPdf* window = viewer.PdfWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(window->geometry(), viewer.DrawingRect());
    EXPECT_EQ(window->Document()->status(), QPdfDocument::Status::Ready);
    EXPECT_EQ(window->Document()->pageCount(), 1);
    EXPECT_EQ(window->pageNavigator()->currentPage(), 0);
    // Collecting off again for the next viewer.
    viewer.RunCommand(43065);
}

// "打印 ..." prints the picture on one page, inside margins of 20 mm.
TEST(QoImgPrint, PrintsThePictureOnOnePageInsideTheMargins)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("picture.pdf"));
    CRightsApp app;
    MessageRecorder recorder;
    PrintDialogsScope dialogs(pdf);
    // Setting an empty printer returns the one in place, which is put back after the print.
    const QoImagePrinter old = SetQoImagePrinter({});
    InstallImagePrinter();
    QList<CQoBlobItem> pictures{CQoBlobItem{CBlob(redBmp()), QStringLiteral("BMP")}};
    CQoImageShow viewer;
    viewer.SetPictures(&pictures);
    viewer.SetCurrentIndex(0);
    viewer.show();
    viewer.RunCommand(43048);
    viewer.RunCommand(57607);
    SetQoImagePrinter(old);
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(dialogs.offered, 1);
    ASSERT_EQ(pdfinspect::Pages(pdf), 1);

    // At 60 dots per inch 20 mm is 47 dots.
    ASSERT_TRUE(pdfinspect::RenderPage(pdf, 1, dir.filePath(QStringLiteral("page"))));
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    // Starts null and grows by each red pixel to the rectangle around all of them; still empty
    // means that no picture was printed.
    QRect red;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Loose limits, so that slightly blended edge pixels still count.
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                red |= QRect(x, y, 1, 1);
        }
    ASSERT_FALSE(red.isEmpty());
    // 20 / 25.4 * 60 is 47.2, so 47, less one dot for rounding.
    const int margin = 47 - 1;
    EXPECT_GE(red.left(), margin);
    EXPECT_GE(red.top(), margin);
    // right() is the last column inside the rectangle, so it is compared with the last column of
    // the page, width() - 1.
    EXPECT_LE(red.right(), page.width() - 1 - margin);
    EXPECT_LE(red.bottom(), page.height() - 1 - margin);
    // Stretched, the picture takes most of the page.
    EXPECT_GT(red.width(), page.width() / 2);
}
