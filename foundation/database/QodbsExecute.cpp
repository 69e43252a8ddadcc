#include "foundation/database/Qodbs.h"

#include "foundation/database/QoDbDriver.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/SqlDialect.h"
#include "foundation/util/FileHelpers.h"

#include <QHash>
#include <QSqlQuery>

#include <atomic>

namespace {

QString savepointName(int level)
{
    return QStringLiteral("qo_level_%1").arg(level);
}

QString rollCopyOf(const QString& path)
{
    return path + QStringLiteral("qoroll");
}

// The statement run under a lock in the engine's dialect. A save sends the same long text save
// after save, its values beside it, so the translation (which depends on nothing but the text
// and the engine) is kept for the next one; the few shapes a program saves in fit many times
// over, and a full store starts again.
QString translatedUnderLock(const QString& sql, QoSqlEngine engine)
{
    constexpr qsizetype kMostKept = 32;
    thread_local QHash<std::pair<int, QString>, QString> kept;
    const std::pair<int, QString> key{int(engine), sql};
    if (const auto found = kept.constFind(key); found != kept.cend())
        return *found;
    if (kept.size() >= kMostKept)
        kept.clear();
    const QString translated = TranslateSqlDialect(sql, engine);
    kept.insert(key, translated);
    return translated;
}

} // namespace

bool CQodbs::connectionLost(const QSqlError& error) const
{
    return m_driver && m_driver->ConnectionLost(m_db, error);
}

bool CQodbs::transactionFailed() const
{
    return m_driver && m_driver->TransactionFailed(m_db);
}

// The connection is known to be gone; error receives what the engine says about it.
bool CQodbs::brokenConnection(QSqlError* error) const
{
    return m_driver && m_driver->ConnectionGone(m_db, error);
}

// ----------------------------------------------------------------------------- execute

// Shared with the readers of QodbsQuery.cpp, which leave an engine's own reading to the
// common path while a test makes statements fail.
CQodbs::StatementFault& statementFault()
{
    static CQodbs::StatementFault fault;
    return fault;
}

CQodbs::StatementFault CQodbs::SetStatementFault(StatementFault fault)
{
    StatementFault old = std::move(statementFault());
    statementFault() = std::move(fault);
    return old;
}

CQodbs::StatementCounter::StatementCounter()
{
    s_statementCounters.fetch_add(1);
    m_start = s_statementsSent.load();
}

CQodbs::StatementCounter::~StatementCounter()
{
    s_statementCounters.fetch_sub(1);
}

qint64 CQodbs::StatementCounter::Count() const
{
    return s_statementsSent.load() - m_start;
}

bool CQodbs::injectedFault(const QString& translated, QSqlError* error)
{
    const StatementFault& fault = statementFault();
    if (!fault || !fault(translated))
        return false;
    *error = QSqlError(QStringLiteral("injected failure"), QStringLiteral("语句被测试拦下"),
                       QSqlError::StatementError);
    return true;
}

bool CQodbs::LockForTransaction(const QString& key)
{
    const QString sql = m_driver ? m_driver->TransactionLockSql() : QString();
    if (sql.isEmpty())
        return true;
    return RunCommandRows(sql, 1, [&key](int, QVariantList& values) { values << key; }) == 1;
}

int CQodbs::RunUnderLock(const QString& key, const QString& sql, const QVariantList& values, QStringList& row,
                         bool commit)
{
    row.clear();
    if (!CheckThread() || m_transDepth == 0 || (commit && m_transDepth != 1))
        return -1;
    const QString translated = translatedUnderLock(sql, m_engine);
    const QString lockSql = m_driver ? m_driver->TransactionLockSql() : QString();
    QSqlError fault;
    if (!lockSql.isEmpty() && injectedFault(lockSql, &fault)) {
        reportCommandError(fault, lockSql);
        return -1;
    }
    if (injectedFault(translated, &fault)) {
        // As if the statement had failed on the engine: the lock is taken, nothing else done.
        const std::optional<int> locked =
            lockSql.isEmpty() ? 1 : m_driver->RunRows(*this, lockSql, 1, [&key](int, QVariantList& v) { v << key; });
        if (locked.value_or(0) != 1)
            return -1;
        reportCommandError(fault, sql);
        return 0;
    }
    if (IsOpen() && !lockSql.isEmpty()) {
        const std::optional<int> done =
            m_driver->RunUnderLock(*this, lockSql, key, translated, values, savepointName(m_transDepth), commit, row);
        if (done) {
            // Committed, or a commit that failed and so ended the transaction without its work.
            if (commit && (*done == 1 || (*done < 0 && !IsEngineInTransaction()))) {
                m_transDepth = 0;
                m_showErrors = m_showOutside;
                endOutermost(*done == 1);
            }
            return *done;
        }
    }
    // One by one where the engine cannot send them together.
    if (!LockForTransaction(key) || !BeginAtomic())
        return -1;
    if (RunCommandReturning(sql, values, row, true) < 0) {
        const KeptError kept = keepError();
        EndAtomic(false);
        restoreError(kept);
        return 0;
    }
    if (!EndAtomic(true))
        return -1;
    return !commit || CommitTrans() ? 1 : -1;
}

bool CQodbs::endOutermost(bool ok)
{
    if (m_singleUser)
        SetSingleUser(false);
    if (ok && !m_commitMessage.isEmpty())
        showInfo(m_commitMessage);
    return ok;
}

bool CQodbs::ExecTranslated(QSqlQuery& query, const QString& translated, const QString& context, bool secret,
                            bool streaming, const QVariantList* values)
{
    // A server transaction that already failed takes no more statements; its first error
    // stays the last error, so the rollback shows the cause rather than the aftermath.
    if (m_transDepth > 0 && transactionFailed()) {
        m_retryGuard = false;
        return false;
    }
    QSqlError error;
    QString statement = translated;
    if (injectedFault(translated, &error)) {
    } else if (m_driver && !m_driver->PrepareStatement(*this, statement, &error)) {
    } else if (!brokenConnection(&error)) {
        // A streamed server result ends as soon as another statement runs on the connection.
        query.setForwardOnly(streaming);
        CountStatement();
        bool ran = false;
        if (values == nullptr) {
            ran = query.exec(statement);
        } else if (query.prepare(statement)) {
            for (int n = 0; n < values->size(); ++n)
                query.bindValue(n, values->at(n));
            ran = query.exec();
        }
        if (ran) {
            m_retryGuard = false;
            return true;
        }
        error = query.lastError();
    }
    // Only a lost server connection is worth a second try: after an ordinary statement error
    // the same statement fails again, or, worse, a part of it ran already.
    if (!m_retryGuard && m_transDepth == 0 && connectionLost(error)) {
        query = QSqlQuery();
        const CQoConnInfo info = m_info;
        bool reopened = false;
        {
            CQoShowErrors quiet(this, false);
            reopened = Open(info.catalog, info, false);
        }
        if (reopened) {
            m_retryGuard = true;
            query = QSqlQuery(m_db);
            return ExecTranslated(query, translated, context, secret, streaming, values);
        }
    }
    m_retryGuard = false;
    reportStatementError(context, error, secret);
    return false;
}

bool CQodbs::executeText(const QString& sql, bool secret)
{
    if (!CheckThread())
        return false;
    const QString translated = TranslateSqlDialect(sql, m_engine);
    if (!IsOpen()) {
        const QString text = QStringLiteral("执行下列SQL语句时数据库未打开！");
        setError(text, secret ? text : text + u'\n' + translated);
        if (m_showErrors)
            showLastError();
        return false;
    }
    QSqlQuery query(m_db);
    const qint64 changedBefore = m_driver ? m_driver->TotalRowsChanged(m_db) : -1;
    if (!ExecTranslated(query, translated, translated, secret))
        return false;
    // The rows this statement changed: none for a query, whatever the engine counts for it.
    const qint64 changedAfter = changedBefore >= 0 ? m_driver->TotalRowsChanged(m_db) : -1;
    if (query.isSelect())
        m_rowsAffected = 0;
    else if (changedBefore >= 0 && changedAfter >= changedBefore)
        m_rowsAffected = int(changedAfter - changedBefore);
    else
        m_rowsAffected = query.numRowsAffected();
    return true;
}

bool CQodbs::Execute(const QString& sql, long)
{
    return executeText(sql, false);
}

bool CQodbs::ExecuteSecret(const QString& sql)
{
    return executeText(sql, true);
}

// ----------------------------------------------------------------------------- transactions

namespace {

quint64 nextTransactionSerial()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

} // namespace

// A transaction starts on a sound connection: the open one when it is shared, alive and idle,
// since a new server session costs a process and cold catalogue caches on every save; else the
// data file is opened again. A session the server ended meanwhile is found by the begin, which
// opens the data file again and begins once more.
bool CQodbs::keepOrReopen()
{
    QSqlError gone;
    if (m_db.isOpen() && !m_singleUser && !brokenConnection(&gone) && !IsEngineInTransaction())
        return true;
    return Reopen();
}

bool CQodbs::BeginTrans(bool singleUser)
{
    return beginTrans(singleUser, false);
}

bool CQodbs::BeginLoggedTrans()
{
    return beginTrans(false, true);
}

bool CQodbs::beginTrans(bool singleUser, bool readClock)
{
    if (!CheckThread())
        return false;
    if (m_transDepth > 0) {
        // Reopening here would throw away the outer transaction's work.
        QSqlQuery q(m_db);
        if (!(CountStatement(), q.exec(QStringLiteral("SAVEPOINT ") + savepointName(m_transDepth)))) {
            reportTransactionError(q.lastError());
            return false;
        }
        ++m_transDepth;
        return true;
    }
    if (!(singleUser ? SetSingleUser(true) : keepOrReopen()))
        return false;
    m_commitMessage.clear();
    m_showOutside = m_showErrors;
    QSqlError error;
    QString clock;
    if (brokenConnection(&error)
        || !(CountStatement(), m_driver->BeginTransaction(m_db, &error, readClock ? &clock : nullptr))) {
        if (!m_retryGuard && connectionLost(error)) {
            const CQoConnInfo info = m_info;
            if (Open(info.catalog, info, false)) {
                m_retryGuard = true;
                return beginTrans(singleUser, readClock);
            }
        }
        m_retryGuard = false;
        reportTransactionError(error);
        if (singleUser)
            SetSingleUser(false);
        return false;
    }
    m_showErrors = false;
    m_retryGuard = false;
    m_transDepth = 1;
    m_transSerial = nextTransactionSerial();
    keepClock(clock);
    return true;
}

bool CQodbs::CommitTrans()
{
    if (!CheckThread())
        return false;
    if (m_transDepth > 1) {
        const QString name = savepointName(--m_transDepth);
        QSqlQuery q(m_db);
        if (transactionFailed()) {
            // The nested level failed: undo it so that the outer transaction can go on.
            q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
            q.exec(QStringLiteral("RELEASE SAVEPOINT ") + name);
            if (m_showOutside && !m_errorShown)
                showLastError();
            return false;
        }
        if (!q.exec(QStringLiteral("RELEASE SAVEPOINT ") + name)) {
            reportTransactionError(q.lastError());
            return false;
        }
        return true;
    }
    m_transDepth = 0;
    m_showErrors = m_showOutside;
    if (transactionFailed()) {
        // The server refuses to commit a failed transaction; say why it failed.
        m_db.rollback();
        const KeptError kept = keepError();
        if (m_singleUser)
            SetSingleUser(false);
        restoreError(kept);
        if (m_showErrors && !m_errorShown)
            showLastError();
        return false;
    }
    QSqlError error;
    if (brokenConnection(&error) || !(CountStatement(), m_db.commit())) {
        if (error.type() == QSqlError::NoError) {
            error = m_db.lastError();
            // A failed commit must not leave the transaction open behind the caller's back.
            m_db.rollback();
        }
        reportTransactionError(error);
        if (m_singleUser)
            SetSingleUser(false);
        return false;
    }
    if (m_singleUser)
        SetSingleUser(false);
    if (!m_commitMessage.isEmpty())
        showInfo(m_commitMessage);
    return true;
}

bool CQodbs::RollbackTrans(bool show)
{
    if (!CheckThread())
        return false;
    if (m_transDepth > 1) {
        const QString name = savepointName(--m_transDepth);
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name) || !q.exec(QStringLiteral("RELEASE SAVEPOINT ") + name)) {
            reportTransactionError(q.lastError(), show);
            return false;
        }
        if (show && !m_errorShown)
            showLastError();
        return true;
    }
    m_transDepth = 0;
    m_showErrors = m_showOutside;
    QSqlError error;
    if (brokenConnection(&error) || !m_db.rollback()) {
        if (error.type() == QSqlError::NoError)
            error = m_db.lastError();
        reportTransactionError(error, show);
        if (m_singleUser)
            SetSingleUser(false);
        return false;
    }
    const KeptError kept = keepError();
    if (m_singleUser)
        SetSingleUser(false);
    restoreError(kept);
    // The error that made the transaction fail is shown here, once, when the caller asks.
    if (show && !m_errorShown)
        showLastError();
    return true;
}

void CQodbs::reportTransactionError(const QSqlError& error, bool show)
{
    ReportSqlError(QString(), false, error);
    if (show || m_showOutside)
        showLastError();
}

// ----------------------------------------------------------------------------- atomic groups

bool CQodbs::BeginAtomic()
{
    if (!CheckThread() || !IsOpen())
        return false;
    if (m_transDepth > 0) {
        QSqlQuery q(m_db);
        if (transactionFailed() || !(CountStatement(), q.exec(QStringLiteral("SAVEPOINT ") + savepointName(m_transDepth)))) {
            if (q.lastError().type() != QSqlError::NoError)
                ReportSqlError(QString(), false, q.lastError());
            return false;
        }
        ++m_transDepth;
        return true;
    }
    QSqlError error;
    if (brokenConnection(&error) || !(CountStatement(), m_driver->BeginTransaction(m_db, &error, nullptr))) {
        ReportSqlError(QString(), false, error);
        return false;
    }
    m_transDepth = 1;
    m_transSerial = nextTransactionSerial();
    return true;
}

bool CQodbs::EndAtomic(bool keep)
{
    if (!CheckThread() || m_transDepth == 0)
        return false;
    if (m_transDepth > 1) {
        const QString name = savepointName(--m_transDepth);
        QSqlQuery q(m_db);
        if (keep && !transactionFailed() && q.exec(QStringLiteral("RELEASE SAVEPOINT ") + name))
            return true;
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
        q.exec(QStringLiteral("RELEASE SAVEPOINT ") + name);
        return !keep;
    }
    m_transDepth = 0;
    const bool failedBefore = transactionFailed();
    if (keep && !failedBefore && (CountStatement(), m_db.commit()))
        return true;
    // A commit that the engine refused leaves its reason; a failed group keeps its first error.
    if (keep && !failedBefore)
        ReportSqlError(QString(), false, m_db.lastError());
    m_db.rollback();
    return !keep;
}

// ----------------------------------------------------------------------------- file transactions

bool CQodbs::BeginFileTrans()
{
    if (!m_driver || !m_driver->FileTransactionsByCopy())
        return BeginTrans(true);
    m_commitMessage.clear();
    if (!IsOpen())
        return false;
    const QString path = GetDataFileName(true);
    const CQoConnInfo info = m_info;
    if (!Close())
        return false;
    m_showOutside = m_showErrors;
    if (!Open(path, info, true))
        return false;
    // The copy is taken through the engine while the file is held exclusively.
    if (!m_driver->CopyDataFile(m_db, rollCopyOf(path), false)) {
        closeConnection();
        m_singleUser = false;
        ReportError(QStringLiteral("开启事务失败"));
        return false;
    }
    m_showErrors = false;
    return true;
}

bool CQodbs::CommitFileTrans()
{
    if (!m_driver || !m_driver->FileTransactionsByCopy())
        return CommitTrans();
    m_showErrors = m_showOutside;
    if (!IsOpen())
        return false;
    ShellDeleteFile(rollCopyOf(GetDataFileName(true)), false);
    if (m_singleUser)
        SetSingleUser(false);
    if (!m_commitMessage.isEmpty())
        showInfo(m_commitMessage);
    return true;
}

bool CQodbs::RollbackFileTrans(bool show)
{
    if (!m_driver || !m_driver->FileTransactionsByCopy())
        return RollbackTrans(show);
    m_showErrors = m_showOutside;
    if (!IsOpen())
        return false;
    const QString path = GetDataFileName(true);
    const CQoConnInfo info = m_info;
    const KeptError cause = keepError();
    if (!m_driver->CopyDataFile(m_db, rollCopyOf(path), true)) {
        closeConnection();
        m_singleUser = false;
        SetErrorText(QStringLiteral("回滚事务失败"));
        if (show || m_showErrors)
            showLastError();
        return false;
    }
    ShellDeleteFile(rollCopyOf(path), false);
    if (!Open(path, info, false))
        return false;
    restoreError(cause);
    if (show && !m_errorShown)
        showLastError();
    return true;
}
