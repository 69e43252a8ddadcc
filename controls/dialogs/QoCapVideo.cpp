/*
 * Shows a live camera picture in a dialog and turns one requested frame into a 24-bit BMP stored
 * in the caller's item. The dialog works through a replaceable frame source: it starts a device,
 * asks for a frame under a serial number and receives that frame later through a signal. A frame
 * counts only while its serial equals the pending one, so clearing the pending serial withdraws a
 * request. Closing the dialog, with whatever result, stops the camera.
 */
#include "controls/dialogs/QoCapVideo.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/DlgButtons.h"
#include "controls/dialogs/QoDib.h"
#include "foundation/records/CBlob.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoRegKey.h"

#include <QApplication>
#include <QCamera>
#include <QCameraDevice>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace {

// The cameras of Qt Multimedia, the preview in a video widget laid over the preview area.
class QtVideoSource : public CQoVideoSource {
public:
    // List positions double as device numbers, because Start indexes the same QMediaDevices list.
    QStringList Devices() override
    {
        QStringList names;
        for (const QCameraDevice& device : QMediaDevices::videoInputs())
            names << device.description();
        return names;
    }

    bool Start(int device, QWidget* preview, int displayMode) override
    {
        Stop();
        // The list is read afresh, so a position that was valid when the names were fetched may be
        // out of range after a camera is unplugged.
        const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
        if (device < 0 || device >= inputs.size())
            return false;
        m_camera = std::make_unique<QCamera>(inputs.at(device));
        // Created once and owned by the preview widget, it serves later starts too; connecting on
        // every start would deliver each frame more than once.
        if (!m_widget) {
            m_widget = new QVideoWidget(preview);
            m_widget->setAspectRatioMode(Qt::IgnoreAspectRatio);
            connect(m_widget->videoSink(), &QVideoSink::videoFrameChanged, this, &QtVideoSource::onFrame);
        }
        m_session.setCamera(m_camera.get());
        m_session.setVideoOutput(m_widget);
        QSize size = m_camera->cameraFormat().resolution();
        // An empty resolution would leave nothing to scale, so the preview's size takes its place.
        if (size.isEmpty())
            size = preview->size();
        m_widget->setGeometry(PlaceVideoPreview(preview->rect(), size, displayMode));
        m_widget->show();
        m_camera->start();
        if (m_camera->error() != QCamera::NoError) {
            QoShowMessage(QStringLiteral("无法运行视频捕捉!"), QoMsgKind::Error);
            Stop();
            return false;
        }
        return true;
    }

    void Stop() override
    {
        m_wanted = 0;
        if (m_camera)
            m_camera->stop();
        // The session lets go of the camera before the camera is destroyed.
        m_session.setCamera(nullptr);
        m_camera.reset();
    }

    void RequestFrame(int serial) override { m_wanted = serial; }

private:
    void onFrame(const QVideoFrame& frame)
    {
        if (!m_wanted || !frame.isValid())
            return;
        // The request is cleared before the signal goes out, so a new request made by a receiver
        // is not wiped afterwards.
        const int serial = std::exchange(m_wanted, 0);
        emit FrameGrabbed(serial, frame.toImage());
    }

    QMediaCaptureSession m_session;
    std::unique_ptr<QCamera> m_camera;
    QVideoWidget* m_widget = nullptr;
    int m_wanted = 0;
};

QoVideoSourceFactory& sourceFactory()
{
    static QoVideoSourceFactory factory;
    return factory;
}

QString regValue()
{
    return QStringLiteral("ImageCapVideoDev");
}

} // namespace

QoVideoSourceFactory SetQoVideoSourceFactory(QoVideoSourceFactory factory)
{
    return std::exchange(sourceFactory(), std::move(factory));
}

QRect PlaceVideoPreview(const QRect& area, const QSize& picture, int displayMode)
{
    if (displayMode == 1 || picture.isEmpty())
        return area;
    if (displayMode == 0)
        return QRect(area.topLeft(), picture);
    // Full width, height in proportion; full height, width in proportion.
    const int byWidthHeight = int(qint64(area.width()) * picture.height() / picture.width());
    // For a 320x240 area at the origin and a 640x360 picture, byWidthHeight is 180 and this
    // rectangle starts at y = 30; byHeightWidth is 426 and the other starts at x = -53. Mode 5
    // then takes byHeight, which runs over the sides, and the default takes byWidth, which leaves
    // bands above and below.
    const QRect byWidth(area.left(), area.top() + (area.height() - byWidthHeight) / 2, area.width(), byWidthHeight);
    const int byHeightWidth = int(qint64(area.height()) * picture.width() / picture.height());
    const QRect byHeight(area.left() + (area.width() - byHeightWidth) / 2, area.top(), byHeightWidth, area.height());
    switch (displayMode) {
    case 2: return byWidth;
    case 3: return byHeight;
    case 5: return byWidthHeight >= area.height() ? byWidth : byHeight;
    default: return byWidthHeight <= area.height() ? byWidth : byHeight;
    }
}

// A null image stays null when converted, and its zero width makes FrameToBmp24 return an empty
// array.
QByteArray CameraFrameToBmp(const QImage& frame)
{
    const QImage rgb = frame.convertToFormat(QImage::Format_RGB888);
    QoRawFrame raw;
    raw.format = QoRawFrame::Rgb;
    raw.width = rgb.width();
    raw.height = rgb.height();
    // QImage pads its rows to 32 bits, so the stride can exceed three bytes per pixel: 5 pixels
    // take 16 bytes, not 15.
    raw.bytesPerLine = int(rgb.bytesPerLine());
    raw.data = QByteArray(reinterpret_cast<const char*>(rgb.constBits()), rgb.sizeInBytes());
    return FrameToBmp24(raw);
}

CCapVideoDlg::CCapVideoDlg(CQoBlobItem* item, int displayMode, QWidget* parent)
    : CQoDlg(924, parent)
    , m_item(item)
    , m_mode(displayMode)
{
    setWindowTitle(QStringLiteral("照相"));
    auto* lay = new QVBoxLayout(this);
    m_preview = new QWidget(this);
    SetCtrlId(m_preview, 1000);
    m_preview->setMinimumSize(320, 240);
    m_preview->setAttribute(Qt::WA_StyledBackground);
    m_preview->setStyleSheet(QStringLiteral("background: black"));
    m_devices = new QComboBox(this);
    SetCtrlId(m_devices, 1003);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_devices, 1);
    AddOkCancelButtons(buttons, this, QStringLiteral("&S.拍照"));
    lay->addWidget(m_preview, 1);
    lay->addLayout(buttons);
    // The factory is asked once per dialog and its result is used at once, so it must not return
    // null.
    m_source = sourceFactory() ? sourceFactory()() : std::make_unique<QtVideoSource>();
    connect(m_source.get(), &CQoVideoSource::FrameGrabbed, this, &CCapVideoDlg::onFrame);
}

// A dialog destroyed without passing through done still has to stop its camera before its members
// go.
CCapVideoDlg::~CCapVideoDlg()
{
    m_source->Stop();
}

void CCapVideoDlg::OnInitDialog()
{
    CQoDlg::OnInitDialog();
    const QStringList names = m_source->Devices();
    if (names.isEmpty()) {
        QoShowMessage(QStringLiteral("没有视频采集设备！"), QoMsgKind::Error);
        // The dialog is not shown yet: it closes once its run has begun.
        QMetaObject::invokeMethod(this, &CCapVideoDlg::reject, Qt::QueuedConnection);
        return;
    }
    m_devices->addItems(names);
    int index = 0;
    if (!CQoRegKey().ReadInt(GetAppRegPath(), regValue(), &index) || index < 0 || index >= names.size())
        index = 0;
    // Set before the change signal is connected; otherwise selecting a stored camera would start
    // it twice.
    m_devices->setCurrentIndex(index);
    startDevice(index, m_mode);
    // Another camera fills the preview area whatever the viewer's mode.
    connect(m_devices, &QComboBox::currentIndexChanged, this, [this](int i) { startDevice(i, 1); });
}

void CCapVideoDlg::startDevice(int index, int displayMode)
{
    m_pendingSerial = 0;
    m_source->Stop();
    m_source->Start(index, m_preview, displayMode);
}

void CCapVideoDlg::OnOK()
{
    // The frame comes later; a second press while one is awaited only repeats the wish.
    if (m_pendingSerial || m_devices->count() == 0)
        return;
    // Serials start at 1 and grow, leaving 0 free to mean that nothing is awaited.
    m_pendingSerial = ++m_serial;
    QApplication::beep();
    m_source->RequestFrame(m_pendingSerial);
}

void CCapVideoDlg::onFrame(int serial, const QImage& frame)
{
    // A frame asked for before a cancel, a device change or an earlier close is dropped.
    if (!isVisible() || serial != m_pendingSerial || serial == 0)
        return;
    m_pendingSerial = 0;
    const QByteArray bmp = CameraFrameToBmp(frame);
    // The pending serial is already cleared, so the dialog stays open and the operator can press
    // again.
    if (bmp.isEmpty())
        return;
    m_item->bytes = CBlob(bmp);
    m_item->extension = QStringLiteral("BMP");
    CQoRegKey().WriteInt(GetAppRegPath(), regValue(), m_devices->currentIndex());
    done(Accepted);
}

void CCapVideoDlg::done(int result)
{
    m_pendingSerial = 0;
    m_source->Stop();
    CQoDlg::done(result);
}
