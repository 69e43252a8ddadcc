/*
 * Runs a routine on a worker thread with its own database connection while a dialog shows the
 * progress. The worker calls ShowProgress, which queues the widget updates to the window's thread,
 * and its end is queued the same way to OnTaskDone, which closes the dialog. The stop, hold,
 * result and text fields are shared under m_mutex; m_asking, m_donePending and m_finished belong
 * to the window's thread and need no lock. The title and routine must be set before exec(),
 * because OnInitDialog starts the thread.
 */
#include "controls/lists/CtrlThread.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutexLocker>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

constexpr int kStatusId = 1000;
constexpr int kStopId = 1001;
constexpr int kTaskDoneId = 1061;
constexpr int kBarId = 1062;

} // namespace

bool QoTaskStopRequested()
{
    // This reads Qt's interruption flag of the thread, not the dialog's m_stop; the dialog's
    // destructor sets both.
    QThread* thread = QThread::currentThread();
    return thread && thread->isInterruptionRequested();
}

CQoTaskDb::CQoTaskDb(CQodbs* db)
{
    if (db && db->IsOpen()) {
        m_has = true;
        m_kind = db->GetKind();
        m_catalog = db->GetDataFileName(true);
        m_info = db->GetConnInfo();
    }
}

bool CQoTaskDb::Open(CQodbs& conn, QString* error) const
{
    conn.SetKind(m_kind);
    CQoShowErrors quiet(&conn, false);
    if (conn.Open(m_catalog, m_info))
        return true;
    if (error)
        *error = conn.GetLastError();
    return false;
}

bool RunWithTaskDb(const CQoTaskDb& task, const std::function<void(CQodbs*)>& routine, QString* error)
{
    std::unique_ptr<CQodbs> own;
    if (task.HasDataFile()) {
        own = std::make_unique<CQodbs>();
        if (!task.Open(*own, error))
            return false;
    }
    // Stays null when the task names no data file, so the routine must be ready for that.
    CQodbs* conn = own.get();
    bool ok = true;
    {
        CQoShowErrors quiet(conn, false);
        try {
            routine(conn);
        } catch (...) {
            // An exception must not leave the thread's function, so it ends here as a plain
            // failure.
            ok = false;
        }
        // A routine that returned inside a transaction was stopped or failed: its work goes.
        for (int n = conn ? conn->GetTransactionDepth() : 0; n > 0 && conn->IsInTransaction(); --n)
            conn->RollbackTrans(false);
    }
    // Closed on the thread that opened it, after the rollback above.
    if (own)
        own->Close();
    return ok;
}

CCtrlThread::CCtrlThread(CQodbs* db, QWidget* parent) : CQoVrlDlg(781, nullptr, db, parent)
{
    setWindowTitle(QStringLiteral("监视、控制后台进程"));
    m_status = new QLabel(QStringLiteral("显示进程状态"), this);
    m_status->setWordWrap(true);
    m_status->setMinimumSize(351, 78);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_stopButton = new QPushButton(QStringLiteral("&X.中止"), this);
    SetCtrlId(m_status, kStatusId);
    SetCtrlId(m_bar, kBarId);
    SetCtrlId(m_stopButton, kStopId);
    auto* row = new QHBoxLayout;
    row->addWidget(m_bar, 1);
    row->addWidget(m_stopButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_status, 1);
    layout->addLayout(row);
}

CCtrlThread::~CCtrlThread()
{
    // The task may never outlive the dialog it reports to.
    if (m_thread) {
        {
            QMutexLocker lock(&m_mutex);
            m_stop = true;
            m_hold = false;
            m_resume.wakeAll();
        }
        m_thread->requestInterruption();
        // The lock is released before this wait; a task still needing m_mutex to finish would
        // otherwise block forever.
        m_thread->wait();
    }
}

void CCtrlThread::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    setWindowTitle(m_title);
    // Queued, so the dialog is closed after OnInitDialog has returned and not from inside it.
    const auto cancelLater = [this] {
        QMetaObject::invokeMethod(this, [this] { QDialog::done(QDialog::Rejected); }, Qt::QueuedConnection);
    };
    if (!m_routine) {
        cancelLater();
        return;
    }
    m_taskDb = CQoTaskDb(Db());
    m_thread.reset(QThread::create([this] { runTask(); }));
    m_thread->start();
    // A very short task may already be finished here, which is not a failed start.
    if (!m_thread->isRunning() && !m_thread->isFinished()) {
        m_thread.reset();
        cancelLater();
        QoShowMessage(QStringLiteral("启动任务失败！"), QoMsgKind::Error);
        return;
    }
    m_status->setText(StatusText());
    m_stopButton->setFocus(Qt::OtherFocusReason);
}

void CCtrlThread::runTask()
{
    QString error;
    if (!RunWithTaskDb(m_taskDb, [this](CQodbs* conn) { m_routine(*this, conn); }, &error)) {
        // Replaces the start value 1, or whatever the routine set before it threw.
        SetResult(0);
        if (!error.isEmpty() && FinalMessage().isEmpty())
            SetFinalMessage(error);
    }
    {
        QMutexLocker lock(&m_mutex);
        // Set before the completion is queued, so a stop confirmed in between finds the work done
        // and does not set m_stop.
        m_taskReturned = true;
    }
    QMetaObject::invokeMethod(this, [this] { OnTaskDone(); }, Qt::QueuedConnection);
}

bool CCtrlThread::ShowProgress(const QString& text, int maximum, int position)
{
    {
        // The wait gives up the mutex while the question is open. It ends on either answer, and
        // m_stop then decides between going on and returning false.
        QMutexLocker lock(&m_mutex);
        while (m_hold && !m_stop)
            m_resume.wait(&m_mutex);
        if (m_stop) {
            m_stopObserved = true;
            return false;
        }
        if (!text.isEmpty())
            m_statusText = text;
    }
    // The values are captured by copy, since the worker may have moved on when the window's thread
    // applies them.
    QMetaObject::invokeMethod(
        this, [this, text, maximum, position] { applyProgress(text, maximum, position); }, Qt::QueuedConnection);
    return true;
}

void CCtrlThread::applyProgress(const QString& text, int maximum, int position)
{
    // QProgressBar ignores a value outside its range, so the position is capped: 120 of 100 shows
    // 100. A maximum of 0 gives Qt's busy bar.
    if (maximum >= 0 && position >= 0) {
        m_bar->setRange(0, maximum);
        m_bar->setValue(qMin(position, maximum));
    }
    if (!text.isEmpty())
        m_status->setText(text);
    emit progressShown();
}

// Unlike ShowProgress this does not wait for an open question. Answering true also records that
// the task saw the stop, hence the mutable field.
bool CCtrlThread::IsStopRequested() const
{
    QMutexLocker lock(&m_mutex);
    if (m_stop)
        m_stopObserved = true;
    return m_stop;
}

void CCtrlThread::SetResult(int result)
{
    QMutexLocker lock(&m_mutex);
    m_result = result;
}

void CCtrlThread::SetFinalMessage(const QString& text)
{
    QMutexLocker lock(&m_mutex);
    m_finalMessage = text;
}

int CCtrlThread::Result() const
{
    QMutexLocker lock(&m_mutex);
    return m_result;
}

QString CCtrlThread::FinalMessage() const
{
    QMutexLocker lock(&m_mutex);
    return m_finalMessage;
}

QString CCtrlThread::StatusText() const
{
    QMutexLocker lock(&m_mutex);
    return m_statusText;
}

void CCtrlThread::OnStopTask()
{
    if (!m_thread || m_finished)
        return;
    {
        QMutexLocker lock(&m_mutex);
        m_hold = true;
    }
    // While this is set, a completion that arrives during the question is only noted in
    // m_donePending and handled after the answer.
    m_asking = true;
    const int answer = QoAskQuestion(QStringLiteral("任务正在执行中，真的要强行中止吗？"), QoMsgYesNoCancel);
    m_asking = false;
    {
        QMutexLocker lock(&m_mutex);
        // A task that returned meanwhile has done its work; there is nothing left to stop.
        if (answer == QoAnswerYes && !m_taskReturned)
            m_stop = true;
        // Released whatever the answer, or a waiting task would never resume.
        m_hold = false;
        m_resume.wakeAll();
    }
    if (m_donePending) {
        m_donePending = false;
        OnTaskDone();
    }
}

void CCtrlThread::OnTaskDone()
{
    if (m_asking) {
        m_donePending = true;
        return;
    }
    // The completion can also come in as the command kTaskDoneId, so a second one must do nothing.
    if (m_finished)
        return;
    m_finished = true;
    // The completion is queued from inside the thread's function, so the thread may still be
    // finishing.
    if (m_thread)
        m_thread->wait();
    bool stopped = false;
    int result = 0;
    QString message;
    {
        QMutexLocker lock(&m_mutex);
        // A stop that came too late for the task to see leaves its result as it is.
        stopped = m_stopObserved;
        result = m_result;
        message = m_finalMessage;
    }
    // A stop the task has seen outranks its result and closes without a message.
    if (stopped) {
        QDialog::done(QDialog::Rejected);
        return;
    }
    if (result != 0) {
        if (message.isEmpty())
            message = QStringLiteral("任务执行完毕！");
        // The dialog is closed before the message is shown, here and on failure.
        QDialog::done(QDialog::Accepted);
        if (m_tellsSuccess)
            QoShowMessage(message, QoMsgKind::Info);
        return;
    }
    QDialog::done(QDialog::Rejected);
    if (!message.isEmpty())
        QoShowMessage(message, QoMsgKind::Error);
}

void CCtrlThread::reject()
{
    // Only the task's end or a confirmed stop closes the dialog.
}

void CCtrlThread::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

bool CCtrlThread::OnCommand(int commandId)
{
    switch (commandId) {
    case kStopId:
        OnStopTask();
        return true;
    case kTaskDoneId:
        OnTaskDone();
        return true;
    // Swallowed so that neither command reaches the base class while the task runs.
    case QoCmd::Ok:
    case QoCmd::Cancel:
        return true;
    default:
        return CQoVrlDlg::OnCommand(commandId);
    }
}
