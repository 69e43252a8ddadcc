/*
 * Opens, closes and reopens a database connection and keeps its last error. Open, Reopen,
 * OpenSameAs and SetSingleUser(true) all lead to openAttempt, which drops the current connection
 * before the driver for the engine makes the new one, so a failed attempt leaves the connection
 * closed. closeConnection is the common teardown, and the thread that opens becomes the owner
 * until it runs. An error is kept as a short text, a longer detail and a mark that it was shown;
 * the quiet counter, raised by CQoShowErrors, holds showing back.
 */
#include "foundation/database/Qodbs.h"

#include "foundation/database/DataFileLock.h"
#include "foundation/database/QoDbDriver.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/MessageSink.h"

#include <QAtomicInt>
#include <QLoggingCategory>
#include <QThread>

namespace {

// Qt keeps connections by name for the whole program, so two objects must not share one. The
// atomic add returns the old value: 0 gives "qodbs-1", the next call "qodbs-2", from whatever
// thread.
QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("qodbs-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

} // namespace

CQodbs::CQodbs()
    : m_connectionName(nextConnectionName())
    , m_driver(CQoDbDriver::ForEngine(m_engine))
{
}

// m_driver is computed from m_engine, which works because the class declares m_kind, m_engine and
// m_driver in that order.
CQodbs::CQodbs(int kind)
    : m_connectionName(nextConnectionName())
    , m_kind(kind)
    , m_engine(EngineOfKind(kind))
    , m_driver(CQoDbDriver::ForEngine(m_engine))
{
}

CQodbs::~CQodbs()
{
    if (m_owner == nullptr || m_owner == QThread::currentThread())
        closeConnection();
}

void CQodbs::SetKind(int kind)
{
    m_kind = kind;
    SetEngine(EngineOfKind(kind));
}

void CQodbs::SetEngine(QoSqlEngine engine)
{
    m_engine = engine;
    m_driver = CQoDbDriver::ForEngine(engine);
}

// A connection without an owner passes, so it may be made on one thread and opened on another.
bool CQodbs::CheckThread()
{
    if (m_owner != nullptr && m_owner != QThread::currentThread()) {
        // No message: the sink belongs to the thread of the user interface.
        SetErrorText(QStringLiteral("数据库连接只能在打开它的线程中使用！"));
        return false;
    }
    return true;
}

bool CQodbs::IsOpen() const
{
    if (m_owner != nullptr && m_owner != QThread::currentThread())
        return false;
    // A connection that broke stays open for us until it is closed where the engine connects
    // again, so that the next statement can find its way back.
    return m_db.isValid() && (m_db.isOpen() || (m_driver && m_driver->ReconnectsWhenLost()));
}

bool CQodbs::IsEngineInTransaction() const
{
    return m_db.isValid() && m_db.isOpen() && m_driver && m_driver->TransactionOpen(m_db);
}

QString CQodbs::GetDataFileName(bool) const
{
    // Neither engine keeps a database in one physical file of its own that a caller could
    // use, so the plain and the physical forms agree.
    return m_info.catalog;
}

// ----------------------------------------------------------------------------- errors

namespace {

// The threshold is warning, so the statement details logged at debug level appear only when this
// category is switched on.
Q_LOGGING_CATEGORY(lcQoSql, "qolt.sql", QtWarningMsg)

// The engine's first line of a message; libpq adds the statement and its position after it.
QString causeOf(const QSqlError& error)
{
    const QString first = error.databaseText().trimmed().section(u'\n', 0, 0).trimmed();
    return first.isEmpty() ? error.driverText() : first;
}

} // namespace

// Clearing the shown mark lets the new error be shown once, even if its text equals the one
// before.
void CQodbs::setError(const QString& text, const QString& detail)
{
    m_lastError = text;
    m_errorDetail = detail;
    m_errorShown = false;
}

// The shown mark comes back with the texts, so an error the operator has already seen is not shown
// again.
void CQodbs::restoreError(const KeptError& kept)
{
    m_lastError = kept.text;
    m_errorDetail = kept.detail;
    m_errorShown = kept.shown;
}

void CQodbs::SetErrorText(const QString& text)
{
    setError(text, text);
}

void CQodbs::showLastError()
{
    // Held back, the error waits: a rollback outside the quiet scope may still show it.
    if (m_quiet > 0)
        return;
    QoShowMessage(m_lastError.isEmpty() ? QStringLiteral("有错误") : m_lastError, QoMsgKind::Error);
    m_errorShown = true;
}

// The show-errors flag is not consulted, since the caller asks outright; only the shown mark and a
// quiet scope stop it.
void CQodbs::ShowLastError()
{
    if (!m_errorShown)
        showLastError();
}

// Unlike an error, a text held back here is not kept for later.
void CQodbs::showInfo(const QString& text)
{
    if (m_quiet == 0)
        QoShowMessage(text, QoMsgKind::Info);
}

void CQodbs::ReportError(const QString& text)
{
    SetErrorText(text);
    if (m_showErrors)
        showLastError();
}

void CQodbs::ReportSqlError(const QString& context, bool show, const QSqlError& error)
{
    QString text;
    QString detail;
    // With driver text "D" and database text "E\nLINE 1" the short text is "D：E", while the detail
    // keeps both lines and then the context. When both are empty the text stays empty and
    // showLastError falls back to its general wording.
    if (!error.driverText().isEmpty() || !error.databaseText().isEmpty()) {
        text = error.driverText() + QStringLiteral("：") + error.databaseText().trimmed().section(u'\n', 0, 0).trimmed();
        detail = error.driverText() + QStringLiteral("：") + error.databaseText().trimmed();
    }
    if (!context.isEmpty())
        detail += QStringLiteral("\n") + context;
    setError(text, detail);
    if (show && m_showErrors)
        showLastError();
}

void CQodbs::reportStatementError(const QString& statement, const QSqlError& error, bool secret)
{
    // Whatever the engine says about a statement that carries a secret may quote the secret.
    if (secret) {
        setError(QStringLiteral("执行SQL语句时出错：") + error.driverText(), error.driverText());
    } else {
        QString detail = error.driverText() + QStringLiteral("：") + error.databaseText().trimmed();
        if (!statement.isEmpty())
            detail += QStringLiteral("\n") + statement;
        qCDebug(lcQoSql).noquote() << detail;
        setError(QStringLiteral("执行SQL语句时出错：") + causeOf(error), detail);
    }
    if (m_showErrors)
        showLastError();
}

// ----------------------------------------------------------------------------- opening

bool CQodbs::Open(const QString& name, const CQoConnInfo& info, bool singleUser)
{
    if (!CheckThread())
        return false;
    // Copies, because a caller may pass the connection's own members, as SetSingleUser does with
    // m_info, and openAttempt writes to them.
    const QString catalog = name;
    const CQoConnInfo given = info;
    const int attempts = GetOpenAttemptCount(m_kind);
    {
        // Failed attempts are recorded, not shown; only the last one is shown, once.
        CQoShowErrors quiet(this, false);
        for (int variant = 0; variant < attempts; ++variant) {
            if (openAttempt(variant, catalog, given, singleUser))
                return true;
            // Another variant of the same driver would fail the same way.
            if (m_driver)
                break;
        }
    }
    // The quiet scope has ended, so the flag is the caller's again; inside it showLastError would
    // have returned without showing.
    if (m_showErrors)
        showLastError();
    return false;
}

bool CQodbs::openAttempt(int variant, const QString& name, CQoConnInfo info, bool singleUser)
{
    closeConnection();
    // Cleared only after closeConnection, which reads the flag to decide whether the driver must
    // release single use first.
    m_singleUser = false;
    info.catalog = name;
    m_owner = QThread::currentThread();
    bool ok = false;
    if (m_driver) {
        ok = m_driver->Connect(*this, info, singleUser);
        if (ok && m_readOnly)
            ok = makeReadOnly();
    } else
        SetErrorText(QStringLiteral("不支持的数据库类型：%1").arg(GetDbKindName(m_kind)));
    m_variant = variant;
    if (!ok) {
        closeConnection();
        return false;
    }
    // Stored on success only, with the catalogue replaced by name; GetDataFileName and Reopen read
    // it from here.
    m_info = info;
    m_singleUser = singleUser;
    return true;
}

bool CQodbs::makeReadOnly()
{
    const QString statement = m_driver->ReadOnlySessionSql();
    QSqlQuery q(m_db);
    // An engine that offers no read-only statement fails the open rather than leaving the
    // connection writable.
    if (statement.isEmpty() || !q.exec(statement)) {
        SetErrorText(QStringLiteral("不能以只读方式打开数据文件“%1”！").arg(m_db.databaseName()));
        return false;
    }
    return true;
}

void CQodbs::closeConnection()
{
    if (m_db.isValid()) {
        if (m_db.isOpen() && m_singleUser && m_driver)
            m_driver->ReleaseBeforeClose(*this);
        m_db.close();
    }
    if (m_driver)
        m_driver->ForgetConnection(*this);
    // Qt wants no handle left when a connection is removed by name, so m_db is emptied before
    // removeDatabase.
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
    ReleaseDataFileHold(m_connectionName);
    m_owner = nullptr;
    // An open CQoTransaction notices this: its level 1 is above depth 0, so its Commit returns
    // false without calling the engine.
    m_transDepth = 0;
}

bool CQodbs::Close()
{
    if (!CheckThread())
        return false;
    if (!IsOpen())
        return true;
    closeConnection();
    m_singleUser = false;
    return true;
}

bool CQodbs::Reopen()
{
    if (!IsOpen())
        return false;
    const CQoConnInfo info = m_info;
    return Open(info.catalog, info, false);
}

bool CQodbs::OpenSameAs(CQodbs* other)
{
    if (other == nullptr || !other->IsOpen())
        return false;
    SetKind(other->GetKind());
    // SetKind derives the engine from the kind, so the other connection's own engine has to be set
    // after it.
    SetEngine(other->GetEngine());
    return Open(other->GetDataFileName(true), other->GetConnInfo(), false);
}

bool CQodbs::SetSingleUser(bool on)
{
    if (!IsOpen())
        return false;
    const QString catalog = GetDataFileName(true);
    if (on)
        return Open(catalog, m_info, true);
    // Cleared first, so that a close made while the driver ends single use would skip
    // ReleaseBeforeClose.
    m_singleUser = false;
    return m_driver && m_driver->EndSingleUser(*this);
}

bool CQodbs::CreateDatabase(const QString& name, const CQoConnInfo& info)
{
    if (!CheckThread())
        return false;
    // The previous data file is closed before anything is checked or created, so it is no longer
    // open even when the creation fails.
    closeConnection();
    m_singleUser = false;
    if (m_driver == nullptr) {
        ReportError(QStringLiteral("不支持的数据库类型：%1").arg(GetDbKindName(m_kind)));
        return false;
    }
    m_owner = QThread::currentThread();
    return m_driver->CreateDatabase(*this, name, info);
}
