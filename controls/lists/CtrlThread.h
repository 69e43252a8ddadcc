#pragma once

#include "controls/lists/QoVrlDlg.h"
#include "foundation/database/QoConnInfo.h"

#include <QMutex>
#include <QString>
#include <QVariant>
#include <QWaitCondition>

#include <functional>
#include <memory>

class CQodbs;
class QLabel;
class QProgressBar;
class QPushButton;
class QThread;

// What a worker thread needs to open a connection of its own to the data file of a
// connection: taken on the connection's thread, opened on the worker's (a connection belongs to
// the thread that opened it).
class CQoTaskDb {
public:
    // Takes the facts of db when it is open; otherwise the worker gets no connection.
    explicit CQoTaskDb(CQodbs* db = nullptr);
    bool HasDataFile() const { return m_has; }
    // Opens the connection on the calling thread, quietly; false with the reason in error.
    bool Open(CQodbs& conn, QString* error) const;

private:
    bool m_has = false;
    int m_kind = 0;
    QString m_catalog;
    CQoConnInfo m_info;
};

// Runs a routine on the calling (worker) thread with a connection of its own to the data file
// (null when task names none). Nothing the connection meets is shown from the worker; whatever
// the routine leaves uncommitted is rolled back. False when the connection could not be opened
// or the routine threw; error receives the reason.
bool RunWithTaskDb(const CQoTaskDb& task, const std::function<void(CQodbs*)>& routine, QString* error);

// The task progress dialog: runs one task on a worker thread while a small modal window shows
// its status and a progress bar. The task works on a connection of its own to the dialog's data
// file, opened on its thread (null when the dialog has none), and never touches the window but
// through ShowProgress. Stopping is cooperative: the operator's stop question holds the task at
// its next progress report, and a Yes makes that report answer false, so the task returns and
// whatever it left uncommitted is rolled back. exec() gives Accepted when the task ended with a
// nonzero result, Rejected when it failed, could not start or was stopped.
class CCtrlThread : public CQoVrlDlg {
    Q_OBJECT
public:
    // The task. It takes its input from the user data, reports through ShowProgress and ends
    // by returning; the completion reaches the dialog by itself.
    using Routine = std::function<void(CCtrlThread& task, CQodbs* db)>;

    explicit CCtrlThread(CQodbs* db = nullptr, QWidget* parent = nullptr);
    ~CCtrlThread() override;

    // Set before exec().
    QString m_title = QStringLiteral("正在工作......");
    Routine m_routine;
    QVariant m_userData;
    // False when the caller still has work to do after a successful task (puts the file it made
    // in place) and tells the operator the outcome itself: the dialog then closes without
    // "任务执行完毕！". Failures are told either way.
    bool m_tellsSuccess = true;

    // ---- The task's side, from its own thread ----
    // A maximum and position both not negative set the bar; a non-empty text replaces the
    // status. While the stop question is open the call waits for the answer; false once the
    // operator chose to stop: the task should return without committing.
    bool ShowProgress(const QString& text, int maximum = -1, int position = -1);
    bool IsStopRequested() const;
    // Nonzero success (the start value is 1), 0 failure.
    void SetResult(int result);
    // What the operator reads when the task has ended.
    void SetFinalMessage(const QString& text);

    // ---- The window's side ----
    int Result() const;
    QString FinalMessage() const;
    QString StatusText() const;
    QLabel* StatusLabel() const { return m_status; }
    QProgressBar* ProgressBar() const { return m_bar; }
    // "&X.中止": holds the task at its next report and asks whether to stop it.
    void OnStopTask();
    // The dialog cannot be closed by Esc or the close box while its task runs.
    void reject() override;
    bool OnCommand(int commandId) override;

signals:
    // A progress report has been shown.
    void progressShown();

protected:
    void OnInitDialog() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnTaskDone();
    void applyProgress(const QString& text, int maximum, int position);
    void runTask();

    QLabel* m_status = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_stopButton = nullptr;
    std::unique_ptr<QThread> m_thread;

    // What the worker needs to open its own connection, taken on the window's thread.
    CQoTaskDb m_taskDb;

    mutable QMutex m_mutex;
    QWaitCondition m_resume;
    bool m_hold = false;
    bool m_stop = false;
    // The task has seen the stop (and so returned without its work), or has returned at all.
    mutable bool m_stopObserved = false;
    bool m_taskReturned = false;
    int m_result = 1;
    QString m_finalMessage;
    QString m_statusText;
    // The completion arrived while the stop question was open.
    bool m_asking = false;
    bool m_donePending = false;
    bool m_finished = false;
};

// Whether the background task running on this thread has been asked to stop (the program is
// ending); a task checks it between its steps and returns, leaving nothing uncommitted.
bool QoTaskStopRequested();
