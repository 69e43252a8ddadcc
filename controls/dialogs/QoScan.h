#pragma once

#include "controls/dialogs/QoDlg.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>

class QListWidget;

// The scanner, through SANE. Devices are listed and a picture is scanned on a worker thread;
// the finished picture (a 24-bit BMP file image) comes back on the thread that owns this
// object through ScanFinished, carrying the serial number the request was given, so that the
// requester can drop an answer it no longer waits for.
class CQoScan : public QObject {
    Q_OBJECT
public:
    explicit CQoScan(QObject* parent = nullptr);
    // Cancels a running scan and waits for its thread.
    ~CQoScan() override;

    // The names of the scanners SANE finds ("test:0", ...); empty when none or SANE fails.
    static QStringList ListDevices();
    // Chosen scanner kept in the settings ("ImageScanDevice"); empty when none was chosen.
    static QString ChosenDevice();
    static void SetChosenDevice(const QString& name);

    // Starts scanning on the device; false while another scan is running.
    bool Acquire(const QString& device, int serial);
    bool IsBusy() const { return m_busy; }

    // Taken by the viewer when ScanFinished reports success; emptied by the taking.
    QByteArray TakeResult();

    static QString FormatError() { return QStringLiteral("扫描仪送来的图像格式无法识别！"); }

signals:
    // error is empty on success; the picture then waits in TakeResult.
    void ScanFinished(int serial, const QString& error);

private:
    void deliver(int serial, const QByteArray& bmp, const QString& error);
    void join();

    std::thread m_worker;
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_cancel{false};
    QByteArray m_result;
};

// "选择扫描仪": the scanners SANE finds, the chosen one ("ImageScanDevice") selected.
class CQoScanSelectDlg : public CQoDlg {
    Q_OBJECT
public:
    explicit CQoScanSelectDlg(QWidget* parent = nullptr);
    QListWidget* List() const { return m_list; }
    // The scanner chosen with OK.
    QString Chosen() const { return m_chosen; }

    int CheckAndAccept() override;

protected:
    void OnInitDialog() override;

private:
    QListWidget* m_list;
    QString m_chosen;
};
