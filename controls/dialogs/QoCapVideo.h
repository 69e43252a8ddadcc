#pragma once

#include "controls/dialogs/QoDlg.h"

#include <QImage>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QComboBox;
class QWidget;
struct CQoBlobItem;

// A camera as the capture dialog sees it: its devices, a preview inside a widget, and one frame
// on request. The program's is Qt Multimedia's; a test puts its own in its place.
class CQoVideoSource : public QObject {
    Q_OBJECT
public:
    ~CQoVideoSource() override = default;
    // The names of the cameras.
    virtual QStringList Devices() = 0;
    // Shows the device's picture in the preview widget, placed there by the display mode
    // (PlaceVideoPreview); false when it cannot start (the source has told the operator why).
    virtual bool Start(int device, QWidget* preview, int displayMode) = 0;
    virtual void Stop() = 0;
    // Asks for the next frame; it comes as FrameGrabbed with the same serial number.
    virtual void RequestFrame(int serial) = 0;

signals:
    void FrameGrabbed(int serial, const QImage& frame);
};

using QoVideoSourceFactory = std::function<std::unique_ptr<CQoVideoSource>()>;
// Who makes the capture dialog's source; returns the one it replaces. Without one the dialog
// uses Qt Multimedia's cameras.
QoVideoSourceFactory SetQoVideoSourceFactory(QoVideoSourceFactory factory);

// Where a picture of the size goes in the area for a display mode: 0 its own size at the top
// left; 1 the whole area; 2 the full width, height in proportion, centred vertically; 3 the full
// height, width in proportion, centred horizontally; 5 whichever of 2 and 3 covers the area;
// any other whichever of 2 and 3 fits inside it.
QRect PlaceVideoPreview(const QRect& area, const QSize& picture, int displayMode);

// The 24-bit BMP file image of a camera frame (54-byte header, rows bottom-up).
QByteArray CameraFrameToBmp(const QImage& frame);

// "照相": the camera's preview and a device list; "&S.拍照" takes the next frame into the item as
// a 24-bit BMP and closes. The chosen device is kept in the settings ("ImageCapVideoDev").
class CCapVideoDlg : public CQoDlg {
    Q_OBJECT
public:
    CCapVideoDlg(CQoBlobItem* item, int displayMode, QWidget* parent = nullptr);
    ~CCapVideoDlg() override;

    QComboBox* DeviceCombo() const { return m_devices; }
    QWidget* Preview() const { return m_preview; }
    bool IsGrabPending() const { return m_pendingSerial != 0; }

    void OnOK() override;

protected:
    void OnInitDialog() override;
    void done(int result) override;

private:
    void onFrame(int serial, const QImage& frame);
    void startDevice(int index, int displayMode);

    CQoBlobItem* m_item;
    int m_mode;
    std::unique_ptr<CQoVideoSource> m_source;
    QComboBox* m_devices = nullptr;
    QWidget* m_preview = nullptr;
    int m_serial = 0;
    int m_pendingSerial = 0;
};
