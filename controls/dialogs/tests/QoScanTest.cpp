#include "controls/dialogs/QoScan.h"

#include "controls/dialogs/QoCapVideo.h"
#include "controls/dialogs/QoDib.h"
#include "controls/dialogs/QoImage.h"
#include "tests/support/MessageRecorder.h"

#include <QFile>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sane/sane.h>

namespace {

struct BmpInfo {
    QByteArray magic;
    quint32 fileSize = 0, offset = 0;
    qint32 width = 0, height = 0;
    int bits = 0;
};

BmpInfo bmpInfo(const QByteArray& bmp)
{
    BmpInfo info;
    if (bmp.size() < 54)
        return info;
    const auto* p = reinterpret_cast<const uchar*>(bmp.constData());
    info.magic = bmp.left(2);
    info.fileSize = qFromLittleEndian<quint32>(p + 2);
    info.offset = qFromLittleEndian<quint32>(p + 10);
    info.width = qFromLittleEndian<qint32>(p + 18);
    info.height = qFromLittleEndian<qint32>(p + 22);
    info.bits = qFromLittleEndian<quint16>(p + 28);
    return info;
}

// The BGR triple of a pixel of a 24-bit BMP (row 0 at the top).
QRgb bmpPixel(const QByteArray& bmp, int x, int y)
{
    const BmpInfo info = bmpInfo(bmp);
    const int stride = (info.width * 3 + 3) / 4 * 4;
    const auto* p = reinterpret_cast<const uchar*>(bmp.constData()) + info.offset + (info.height - 1 - y) * stride + x * 3;
    return qRgb(p[2], p[1], p[0]);
}

} // namespace

// Every supported frame becomes a 24-bit BMP of its size with its colours; a frame whose bytes
// do not match its parameters, or of another format, becomes nothing.
TEST(FrameToBmp24, ConvertsSupportedFramesAndRefusesTheRest)
{
    struct Case {
        const char* name;
        QoRawFrame::Format format;
        int width, height, depth, bytesPerLine;
        QByteArray data;
        QList<QRgb> firstRow; // empty: refused
    };
    const Case cases[] = {
        // A set bit is black; rows are padded to whole bytes.
        {"line art", QoRawFrame::Grey, 3, 2, 1, 1, QByteArray("\xA0\x00", 2),
         {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 0)}},
        {"grey", QoRawFrame::Grey, 2, 1, 8, 2, QByteArray("\x00\x80", 2), {qRgb(0, 0, 0), qRgb(128, 128, 128)}},
        {"colour", QoRawFrame::Rgb, 2, 1, 8, 6, QByteArray("\xFF\x00\x00\x00\x10\x20", 6),
         {qRgb(255, 0, 0), qRgb(0, 16, 32)}},
        {"bytes short of the lines", QoRawFrame::Grey, 2, 2, 8, 2, QByteArray(3, '\0'), {}},
        {"bytes beyond the lines", QoRawFrame::Rgb, 1, 1, 8, 3, QByteArray(4, '\0'), {}},
        {"line shorter than the pixels", QoRawFrame::Rgb, 2, 1, 8, 3, QByteArray(3, '\0'), {}},
        {"16-bit samples", QoRawFrame::Grey, 1, 1, 16, 2, QByteArray(2, '\0'), {}},
        {"1-bit colour", QoRawFrame::Rgb, 8, 1, 1, 3, QByteArray(3, '\0'), {}},
        {"no size", QoRawFrame::Grey, 0, 0, 8, 0, QByteArray(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QoRawFrame frame;
        frame.format = c.format;
        frame.width = c.width;
        frame.height = c.height;
        frame.depth = c.depth;
        frame.bytesPerLine = c.bytesPerLine;
        frame.data = c.data;
        const QByteArray bmp = FrameToBmp24(frame);
        if (c.firstRow.isEmpty()) {
            EXPECT_TRUE(bmp.isEmpty());
            continue;
        }
        const BmpInfo info = bmpInfo(bmp);
        EXPECT_EQ(info.magic, QByteArray("BM"));
        EXPECT_EQ(info.bits, 24);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.fileSize, quint32(bmp.size()));
        for (int x = 0; x < c.width; ++x)
            EXPECT_EQ(bmpPixel(bmp, x, 0), c.firstRow.at(x)) << "pixel " << x;
    }
}

// A camera frame of 640 x 480 is 921,600 bytes of pixels behind a 54-byte header.
TEST(FrameToBmp24, CameraFrameIsA24BitBmp)
{
    QImage frame(640, 480, QImage::Format_RGB888);
    frame.fill(QColor(10, 20, 30));
    frame.setPixelColor(0, 0, QColor(200, 100, 50));
    const QByteArray bmp = CameraFrameToBmp(frame);
    ASSERT_EQ(bmp.size(), 921654);
    const BmpInfo info = bmpInfo(bmp);
    EXPECT_EQ(info.magic, QByteArray("BM"));
    EXPECT_EQ(info.offset, 54u);
    EXPECT_EQ(info.fileSize, 921654u);
    EXPECT_EQ(info.bits, 24);
    EXPECT_EQ(bmpPixel(bmp, 0, 0), qRgb(200, 100, 50));
    EXPECT_EQ(bmpPixel(bmp, 639, 479), qRgb(10, 20, 30));
}

// The SANE test backend, configured in a folder of the test's own: SANE reads the folder's
// name once per process, the backend its settings at every start.
class SaneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        qputenv("SANE_CONFIG_DIR", dir->path().toLocal8Bit());
        writeFile(QStringLiteral("dll.conf"), "test\n");
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    static void writeFile(const QString& name, const QByteArray& text)
    {
        QFile file(dir->filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    void SetUp() override
    {
        configure("mode Gray\ndepth 8\ntest-picture \"Solid black\"\n");
        if (CQoScan::ListDevices().isEmpty()) {
            GTEST_SKIP() << "the SANE test backend (libsane-test) is not installed";
        }
        CQoScan::SetChosenDevice(QStringLiteral("test:0"));
    }
    // A page of 80 x 100 mm at 50 dots per inch.
    void configure(const QByteArray& options)
    {
        writeFile(QStringLiteral("test.conf"), "number_of_devices 2\nresolution 50.0\ntl_x 0.0\ntl_y 0.0\nbr_x 80.0\n"
                                               "br_y 100.0\n" + options);
    }

    // The frame size the backend reports for a scan with the current settings.
    static QSize reportedSize()
    {
        SANE_Int version = 0;
        QSize size;
        if (sane_init(&version, nullptr) != SANE_STATUS_GOOD)
            return size;
        SANE_Handle handle = nullptr;
        if (sane_open("test:0", &handle) == SANE_STATUS_GOOD) {
            SANE_Parameters p{};
            if (sane_start(handle) == SANE_STATUS_GOOD) {
                if (sane_get_parameters(handle, &p) == SANE_STATUS_GOOD)
                    size = QSize(p.pixels_per_line, p.lines);
                // The frame is read to its end before the scan is ended, as the program does:
                // the test backend cancels its reader thread at once, and one cancelled while
                // it frees memory leaves the allocator locked and the test hanging.
                QByteArray sink(64 * 1024, '\0');
                SANE_Int got = 0;
                while (sane_read(handle, reinterpret_cast<SANE_Byte*>(sink.data()), SANE_Int(sink.size()), &got)
                       == SANE_STATUS_GOOD) {
                }
            }
            sane_cancel(handle);
            sane_close(handle);
        }
        sane_exit();
        return size;
    }

    // A viewer of two pictures, the first current, taking new ones from the scanner.
    void makeViewer()
    {
        pictures = {CQoBlobItem{CBlob(QByteArray("one")), QStringLiteral("JPG")},
                    CQoBlobItem{CBlob(QByteArray("two")), QStringLiteral("JPG")}};
        viewer = std::make_unique<CQoImageShow>();
        viewer->SetPictures(&pictures);
        viewer->SetCurrentIndex(0);
        viewer->SetEditable(true);
        viewer->show();
        viewer->RunCommand(43060);
        ASSERT_EQ(viewer->PictureSource(), CQoImageShow::FromScanner);
    }
    // Runs a scan with the command and waits for its answer.
    void scan(int command)
    {
        auto* scanner = viewer->findChild<CQoScan*>();
        ASSERT_NE(scanner, nullptr);
        QSignalSpy finished(scanner, &CQoScan::ScanFinished);
        viewer->RunCommand(command);
        ASSERT_TRUE(finished.wait(30000));
        QCoreApplication::processEvents();
    }

    static QTemporaryDir* dir;
    MessageRecorder recorder;
    QList<CQoBlobItem> pictures;
    std::unique_ptr<CQoImageShow> viewer;
};

QTemporaryDir* SaneTest::dir = nullptr;

TEST_F(SaneTest, ScannerListShowsTheBackendsDevices)
{
    CQoScanSelectDlg dialog;
    dialog.show();
    QStringList names;
    for (int i = 0; i < dialog.List()->count(); ++i)
        names << dialog.List()->item(i)->text();
    EXPECT_EQ(names, (QStringList{"test:0", "test:1"}));
    dialog.List()->setCurrentRow(1);
    dialog.OnOK();
    EXPECT_EQ(dialog.Chosen(), QStringLiteral("test:1"));
}

// A scan for "新增" arrives as a new picture after the current one: a 24-bit BMP of the size the
// scanner reported, black as scanned; a colour pattern comes as colour.
TEST_F(SaneTest, ScanAddsA24BitPictureAfterTheCurrentOne)
{
    const QSize size = reportedSize();
    ASSERT_GT(size.width(), 100);
    ASSERT_GT(size.height(), 100);
    makeViewer();
    scan(43004);
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'\n').toStdString();
    ASSERT_EQ(pictures.size(), 3);
    EXPECT_EQ(viewer->CurrentIndex(), 1);
    EXPECT_EQ(pictures.at(1).extension, QStringLiteral("BMP"));
    const QByteArray bmp = pictures.at(1).bytes.Bytes();
    const BmpInfo info = bmpInfo(bmp);
    EXPECT_EQ(info.bits, 24);
    EXPECT_EQ(info.width, size.width());
    EXPECT_EQ(info.height, size.height());
    bool allBlack = true;
    for (int y = 0; y < info.height; ++y)
        for (int x = 0; x < info.width; ++x)
            allBlack = allBlack && bmpPixel(bmp, x, y) == qRgb(0, 0, 0);
    EXPECT_TRUE(allBlack);

    configure("mode Color\ndepth 8\ntest-picture \"Color pattern\"\n");
    scan(43006);
    ASSERT_EQ(pictures.size(), 3);
    const QByteArray colour = pictures.at(1).bytes.Bytes();
    const BmpInfo colourInfo = bmpInfo(colour);
    bool someColour = false;
    for (int y = 0; y < colourInfo.height && !someColour; ++y)
        for (int x = 0; x < colourInfo.width && !someColour; ++x) {
            const QRgb c = bmpPixel(colour, x, y);
            someColour = qRed(c) != qGreen(c) || qGreen(c) != qBlue(c);
        }
    EXPECT_TRUE(someColour);
}

// Frames the program cannot read are refused with a message and store nothing; a scan that
// ends after its viewer was hidden is dropped.
TEST_F(SaneTest, UnreadableFramesAndLateScansStoreNothing)
{
    const QByteArray refused[] = {
        "mode Gray\ndepth 16\ntest-picture \"Solid black\"\n",
        "mode Color\ndepth 8\nthree-pass true\ntest-picture \"Color pattern\"\n",
    };
    makeViewer();
    for (const QByteArray& options : refused) {
        SCOPED_TRACE(options.constData());
        recorder.messages.clear();
        configure(options);
        scan(43004);
        EXPECT_EQ(recorder.messages, QStringList{CQoScan::FormatError()});
        EXPECT_EQ(pictures.size(), 2);
    }

    configure("mode Gray\ndepth 8\ntest-picture \"Solid black\"\n");
    recorder.messages.clear();
    auto* scanner = viewer->findChild<CQoScan*>();
    QSignalSpy finished(scanner, &CQoScan::ScanFinished);
    viewer->RunCommand(43004);
    // Closed and opened again before the scanner is done: the answer is no longer awaited.
    viewer->hide();
    viewer->show();
    ASSERT_TRUE(finished.wait(30000));
    QCoreApplication::processEvents();
    EXPECT_EQ(pictures.size(), 2);
    EXPECT_TRUE(recorder.messages.isEmpty());
    EXPECT_TRUE(scanner->TakeResult().isEmpty());
}
