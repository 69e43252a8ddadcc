/*
 * Lists scanners and scans one picture at a time through SANE. Acquire starts a worker thread that
 * runs scanOne, and the outcome is queued back to deliver on the owner's thread, which stores the
 * picture and emits ScanFinished. The worker shares only the atomic cancel flag with the object;
 * m_result is touched on the owner's side alone. The selection dialog fills itself from
 * ListDevices, so opening it during a scan waits until that scan's session ends.
 */
#include "controls/dialogs/QoScan.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/DlgButtons.h"
#include "controls/dialogs/QoDib.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoRegKey.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

#include <QMetaObject>

#include <mutex>

#include <sane/sane.h>

namespace {
// SANE is one session per process: every use opens it, works, and closes it under this lock,
// so a listing never runs inside a scan and a changed configuration is read again.
std::mutex& saneLock()
{
    static std::mutex lock;
    return lock;
}

class SaneSession {
public:
    SaneSession()
        : m_guard(saneLock())
    {
        // The guard is already held here, since members are initialised before the body runs.
        SANE_Int version = 0;
        m_ok = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }
    // The body runs before the members are destroyed, so sane_exit still happens under the lock. A
    // session that failed to start is not exited.
    ~SaneSession()
    {
        if (m_ok)
            sane_exit();
    }
    bool ok() const { return m_ok; }

private:
    std::lock_guard<std::mutex> m_guard;
    bool m_ok = false;
};

QString statusText(SANE_Status status)
{
    return QStringLiteral("扫描失败：%1").arg(QString::fromLocal8Bit(sane_strstatus(status)));
}

// Reads one frame; an empty result with error set on failure.
QByteArray scanOne(const QString& device, const std::atomic<bool>& cancel, QString& error)
{
    SaneSession session;
    if (!session.ok()) {
        error = QStringLiteral("无法启动扫描仪驱动程序！");
        return QByteArray();
    }
    SANE_Handle handle = nullptr;
    SANE_Status status = sane_open(device.toLocal8Bit().constData(), &handle);
    if (status != SANE_STATUS_GOOD) {
        error = statusText(status);
        return QByteArray();
    }
    QByteArray bmp;
    // The parameters are asked for after the start because only then does SANE guarantee they
    // describe the frame being sent.
    status = sane_start(handle);
    SANE_Parameters params{};
    if (status == SANE_STATUS_GOOD)
        status = sane_get_parameters(handle, &params);
    if (status != SANE_STATUS_GOOD) {
        error = statusText(status);
    } else if (!params.last_frame || (params.format != SANE_FRAME_GRAY && params.format != SANE_FRAME_RGB)) {
        // Three-pass colour (one frame per channel) is not taken. The frame is still read to its
        // end: a backend whose reader thread is cancelled in the middle of a frame (the test
        // backend's is) can leave the allocator locked and hang the program.
        QByteArray sink(64 * 1024, '\0');
        SANE_Int got = 0;
        while (!cancel && sane_read(handle, reinterpret_cast<SANE_Byte*>(sink.data()), SANE_Int(sink.size()), &got) == SANE_STATUS_GOOD) {
        }
        error = CQoScan::FormatError();
    } else {
        QByteArray data;
        QByteArray buffer(64 * 1024, '\0');
        for (;;) {
            // Checked between reads, so a destructor waiting in join is held up by about one
            // sane_read, not by the rest of the page.
            if (cancel) {
                status = SANE_STATUS_CANCELLED;
                break;
            }
            SANE_Int got = 0;
            status = sane_read(handle, reinterpret_cast<SANE_Byte*>(buffer.data()), SANE_Int(buffer.size()), &got);
            if (status != SANE_STATUS_GOOD)
                break;
            // A read may return fewer bytes than the buffer holds; only the got bytes are
            // appended.
            data.append(buffer.constData(), got);
        }
        // End of file is the normal end of a frame; other statuses yield no picture.
        if (status == SANE_STATUS_EOF) {
            QoRawFrame frame;
            frame.format = params.format == SANE_FRAME_RGB ? QoRawFrame::Rgb : QoRawFrame::Grey;
            frame.width = params.pixels_per_line;
            frame.depth = params.depth;
            // Also the divisor when the length is unknown: lines -1 with 300 bytes a line and
            // 60000 bytes received gives a height of 200, and an incomplete last line is not
            // counted.
            frame.bytesPerLine = params.bytes_per_line;
            // A scanner that does not know its length beforehand sends whole lines until the end.
            frame.height = params.lines >= 0 ? params.lines
                                             : (params.bytes_per_line > 0 ? int(data.size() / params.bytes_per_line) : 0);
            frame.data = data;
            bmp = FrameToBmp24(frame);
            if (bmp.isEmpty())
                error = CQoScan::FormatError();
        } else if (status != SANE_STATUS_CANCELLED) {
            error = statusText(status);
        }
    }
    // Reached by each path after a successful open, so the handle is closed before the session's
    // destructor calls sane_exit.
    sane_cancel(handle);
    sane_close(handle);
    return bmp;
}
} // namespace

CQoScan::CQoScan(QObject* parent)
    : QObject(parent)
{
}

CQoScan::~CQoScan()
{
    // Set before the join; otherwise destruction would wait for the whole scan.
    m_cancel = true;
    join();
}

void CQoScan::join()
{
    if (m_worker.joinable())
        m_worker.join();
}

QStringList CQoScan::ListDevices()
{
    SaneSession session;
    QStringList names;
    const SANE_Device** list = nullptr;
    if (!session.ok() || sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return names;
    // The array ends with a null pointer and belongs to SANE, so the names are copied while the
    // session is still open.
    for (int i = 0; list[i]; ++i)
        names << QString::fromLocal8Bit(list[i]->name);
    return names;
}

QString CQoScan::ChosenDevice()
{
    QString name;
    CQoRegKey().ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("ImageScanDevice"), name);
    return name;
}

void CQoScan::SetChosenDevice(const QString& name)
{
    CQoRegKey().WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("ImageScanDevice"), name);
}

bool CQoScan::Acquire(const QString& device, int serial)
{
    if (m_busy)
        return false;
    // Assigning to a std::thread that is still joinable would end the program, so an earlier
    // worker is joined first.
    join();
    // Both flags are set before the thread starts, because the worker reads m_cancel from its
    // first steps on.
    m_busy = true;
    m_cancel = false;
    m_worker = std::thread([this, device, serial] {
        QString error;
        const QByteArray bmp = scanOne(device, m_cancel, error);
        // Back on the owner's thread; dropped by Qt when this object is gone.
        QMetaObject::invokeMethod(this, [this, serial, bmp, error] { deliver(serial, bmp, error); },
                                  Qt::QueuedConnection);
    });
    return true;
}

void CQoScan::deliver(int serial, const QByteArray& bmp, const QString& error)
{
    // Posting this call is the worker's last act, so the join is short. Busy is cleared and the
    // result stored before the signal, so a directly connected slot can call TakeResult or start
    // the next scan.
    join();
    m_busy = false;
    m_result = bmp;
    emit ScanFinished(serial, error);
}

QByteArray CQoScan::TakeResult()
{
    return std::exchange(m_result, QByteArray());
}

CQoScanSelectDlg::CQoScanSelectDlg(QWidget* parent)
    : CQoDlg(0, parent)
    , m_list(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("选择扫描仪"));
    SetCtrlId(m_list, 1000);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this);
    lay->addLayout(buttons);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
}

void CQoScanSelectDlg::OnInitDialog()
{
    CQoDlg::OnInitDialog();
    m_list->addItems(CQoScan::ListDevices());
    // Searched after the list is filled. A remembered scanner that is no longer found falls back
    // to the first row; in an empty list no row becomes current, and CheckAndAccept then refuses.
    const QList<QListWidgetItem*> chosen = m_list->findItems(CQoScan::ChosenDevice(), Qt::MatchExactly);
    m_list->setCurrentRow(chosen.isEmpty() ? 0 : m_list->row(chosen.constFirst()));
}

int CQoScanSelectDlg::CheckAndAccept()
{
    if (!m_list->currentItem()) {
        QoShowMessage(QStringLiteral("没有找到扫描仪！"), QoMsgKind::Warning);
        return 0;
    }
    // The choice is only kept in the dialog; writing it to the settings is left to whoever calls
    // SetChosenDevice.
    m_chosen = m_list->currentItem()->text();
    return 1;
}
