/*
 * Runs the camera dialog CCapVideoDlg against a fake video source, so that the test decides when a
 * frame arrives. The fixture's factory gives the dialog its source and keeps a plain pointer to
 * it. The dialog requests a frame under a serial number, and the fake later emits a picture
 * carrying that number. Scripted steps play the user while exec() runs, and the outcome is read
 * from the blob item and the remembered device.
 */
#include "controls/dialogs/QoCapVideo.h"

#include "controls/app/CtrlIds.h"
#include "foundation/records/CBlob.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ScriptedDialog.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A camera that hands out frames only when the test sends them.
class FakeVideoSource : public CQoVideoSource {
public:
    explicit FakeVideoSource(QStringList names)
        : m_names(std::move(names))
    {
    }
    QStringList Devices() override { return m_names; }
    bool Start(int device, QWidget*, int displayMode) override
    {
        starts << qMakePair(device, displayMode);
        return true;
    }
    void Stop() override { ++stops; }
    // Only notes the serial; no frame follows until Send is called.
    void RequestFrame(int serial) override { requested = serial; }
    void Send(const QColor& colour)
    {
        QImage frame(640, 480, QImage::Format_RGB888);
        frame.fill(colour);
        // Uses the latest requested serial and does not look at Stop, which lets a test deliver a
        // frame after the dialog was cancelled.
        emit FrameGrabbed(requested, frame);
    }

    QList<QPair<int, int>> starts;
    int stops = 0;
    int requested = 0;

private:
    QStringList m_names;
};

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The names are read when the factory runs, so a test can still change them before it
        // makes its dialog.
        m_old = SetQoVideoSourceFactory([this] {
            auto source = std::make_unique<FakeVideoSource>(names);
            // Taken before ownership passes to the caller; the pointer is good only as long as the
            // new owner keeps the source.
            last = source.get();
            return source;
        });
        // A known starting device: a later 1 proves that a choice was stored, a later 0 that
        // nothing was.
        CQoRegKey().WriteInt(GetAppRegPath(), QStringLiteral("ImageCapVideoDev"), 0);
    }
    void TearDown() override { SetQoVideoSourceFactory(m_old); }

    static void press(QDialog& dialog, int id) { static_cast<QPushButton*>(FindCtrl(&dialog, id))->click(); }

    QStringList names{QStringLiteral("前置"), QStringLiteral("后置")};
    FakeVideoSource* last = nullptr;
    MessageRecorder recorder;
    CQoBlobItem item;

private:
    QoVideoSourceFactory m_old;
};

} // namespace

TEST_F(CameraTest, WithoutDevicesTheDialogSaysSoAndCancels)
{
    names.clear();
    CCapVideoDlg dialog(&item, 4);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("没有视频采集设备！")});
    EXPECT_TRUE(item.bytes.IsEmpty());
}

// "&S.拍照" asks for a frame and the dialog stays until it comes; the frame becomes the item and
// the device is remembered. Another device restarts the preview filling its area.
TEST_F(CameraTest, TheNextFrameAfterTakeFillsTheItem)
{
    CCapVideoDlg dialog(&item, 4);
    ScriptedModals script;
    script.steps.push_back([this](QDialog& d) {
        auto& cap = static_cast<CCapVideoDlg&>(d);
        cap.DeviceCombo()->setCurrentIndex(1);
        press(d, 1);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(cap.IsGrabPending());
        last->Send(Qt::red);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // The first start uses the stored device 0 and the constructor's mode 4; choosing the second
    // device starts it again with mode 1.
    EXPECT_EQ(last->starts, (QList<QPair<int, int>>{{0, 4}, {1, 1}}));
    const QByteArray bmp = item.bytes.Bytes();
    // 640 x 480 pixels at 3 bytes are 921600 bytes, plus 54 bytes of BMP headers.
    EXPECT_EQ(bmp.size(), 921654);
    EXPECT_TRUE(bmp.startsWith("BM"));
    EXPECT_EQ(item.extension, QStringLiteral("BMP"));
    int device = -1;
    CQoRegKey().ReadInt(GetAppRegPath(), QStringLiteral("ImageCapVideoDev"), &device);
    EXPECT_EQ(device, 1);
}

// A frame asked for and arriving after Cancel, or for an earlier request, changes nothing.
TEST_F(CameraTest, AFrameAfterCancelIsDropped)
{
    CCapVideoDlg dialog(&item, 1);
    ScriptedModals script;
    script.steps.push_back([](QDialog& d) {
        press(d, 1);
        press(d, 2);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    // Makes sure a frame really was requested, so the late one below carries a serial the dialog
    // had issued.
    ASSERT_NE(last->requested, 0);
    EXPECT_GE(last->stops, 1);
    last->Send(Qt::blue);
    EXPECT_TRUE(item.bytes.IsEmpty());
    int device = -1;
    CQoRegKey().ReadInt(GetAppRegPath(), QStringLiteral("ImageCapVideoDev"), &device);
    EXPECT_EQ(device, 0);
}
