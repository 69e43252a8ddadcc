#include "foundation/database/Qodbs.h"

#include "foundation/database/QoDbDriver.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/QodbsNative.h"
#include "foundation/database/SqlFunctions.h"
#include "foundation/util/MessageSink.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>

namespace {

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("qodbs-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

bool isMaintenanceDb(const QString& catalog)
{
    return catalog.trimmed().compare(QLatin1String(kQoMaintenanceDb), Qt::CaseInsensitive) == 0;
}

// "host" or "host,port"; "(local)" or nothing is the server's default socket.
void splitServer(const QString& server, QString& host, int& port)
{
    host = server.trimmed();
    port = -1;
    const qsizetype comma = host.lastIndexOf(u',');
    if (comma >= 0) {
        bool ok = false;
        const int p = host.mid(comma + 1).trimmed().toInt(&ok);
        if (ok && p > 0) {
            port = p;
            host = host.left(comma).trimmed();
        }
    }
    if (host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        host.clear();
}

// PostgreSQL folds unquoted names to lower case and libpq takes the name as written, so a
// database that this program creates gets a plain lower-case name.
bool plainDatabaseName(const QString& name, QString& out)
{
    out.clear();
    for (QChar c : name.trimmed()) {
        if (c.unicode() < 128)
            c = c.toLower();
        const bool letter = c.isLetter() || c == u'_';
        if (!letter && !(c.isDigit() && !out.isEmpty()))
            return false;
        out += c;
    }
    return !out.isEmpty() && out.toUtf8().size() <= 63;
}

// Our literals double their quotes and nothing else, so a backslash in them has to be a
// plain character. The session takes standard_conforming_strings=on in its startup packet:
// there it outranks a setting of the database or of the role (and libpq leaves PGOPTIONS
// aside), and the driver, which looks at it once when it connects, escapes the values it
// binds to match.
const char* const kPostgresConnectOptions = "connect_timeout=5;options='-c standard_conforming_strings=on'";

const char* const kStringsNotPinned =
    "数据库连接无法设置standard_conforming_strings=on，字符串中的反斜杠可能改变SQL语句的含义，数据库未打开！";

} // namespace

CQodbs::CQodbs()
    : m_connectionName(nextConnectionName())
    , m_driver(CQoDbDriver::ForEngine(m_engine))
{
}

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
    // A server connection that broke stays open for us until it is closed, so that the next
    // statement can find its way back to the server.
    return m_db.isValid() && (m_db.isOpen() || m_engine == QoSqlEngine::Postgres);
}

bool CQodbs::IsEngineInTransaction() const
{
    return m_db.isValid() && m_db.isOpen() && EngineTransactionOpen(m_db);
}

QString CQodbs::GetDataFileName(bool) const
{
    // Neither engine keeps a database in one physical file of its own that a caller could
    // use, so the plain and the physical forms agree.
    return m_info.catalog;
}

// ----------------------------------------------------------------------------- errors

namespace {

Q_LOGGING_CATEGORY(lcQoSql, "qolt.sql", QtWarningMsg)

// The engine's first line of a message; libpq adds the statement and its position after it.
QString causeOf(const QSqlError& error)
{
    const QString first = error.databaseText().trimmed().section(u'\n', 0, 0).trimmed();
    return first.isEmpty() ? error.driverText() : first;
}

} // namespace

void CQodbs::setError(const QString& text, const QString& detail)
{
    m_lastError = text;
    m_errorDetail = detail;
    m_errorShown = false;
}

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
            if (m_engine == QoSqlEngine::Sqlite || m_engine == QoSqlEngine::Postgres)
                break;
        }
    }
    if (m_showErrors)
        showLastError();
    return false;
}

bool CQodbs::openAttempt(int variant, const QString& name, CQoConnInfo info, bool singleUser)
{
    closeConnection();
    m_singleUser = false;
    info.catalog = name;
    m_owner = QThread::currentThread();
    bool ok = false;
    switch (m_engine) {
    case QoSqlEngine::Sqlite:
        ok = openSqlite(info, singleUser, false);
        break;
    case QoSqlEngine::Postgres:
        ok = openPostgres(info, singleUser);
        break;
    default:
        SetErrorText(QStringLiteral("不支持的数据库类型：%1").arg(GetDbKindName(m_kind)));
        break;
    }
    m_variant = variant;
    if (!ok) {
        closeConnection();
        return false;
    }
    m_info = info;
    m_singleUser = singleUser;
    return true;
}

bool CQodbs::openSqlite(const CQoConnInfo& info, bool singleUser, bool create)
{
    const QString path = info.catalog;
    if (!create && !QFileInfo(path).isFile()) {
        SetErrorText(QStringLiteral("数据文件“%1”不存在！").arg(path));
        return false;
    }
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(path);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!m_db.open()) {
        ReportSqlError(QString(), true, m_db.lastError());
        return false;
    }
    sqlite3* handle = SqliteHandle(m_db);
    QString error;
    if (handle == nullptr || !RegisterSqliteFunctions(handle, &error)) {
        SetErrorText(error);
        return false;
    }
    QSqlQuery q(m_db);
    // Reading the schema proves that the file is a database at all.
    if (!q.exec(QStringLiteral("PRAGMA schema_version"))) {
        ReportSqlError(path, true, q.lastError());
        return false;
    }
    if (singleUser) {
        // In exclusive locking mode the lock taken by this write transaction is kept until the
        // connection closes, so nobody else can read or write the file meanwhile.
        if (!q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")) || !q.exec(QStringLiteral("BEGIN EXCLUSIVE"))
            || !q.exec(QStringLiteral("COMMIT"))) {
            ReportSqlError(path, true, q.lastError());
            return false;
        }
    }
    return true;
}

bool CQodbs::openPostgres(const CQoConnInfo& info, bool singleUser)
{
    QString host;
    int port = -1;
    splitServer(info.server, host, port);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    m_db.setHostName(host);
    if (port > 0)
        m_db.setPort(port);
    m_db.setDatabaseName(info.catalog);
    m_db.setUserName(info.user);
    // Without a password libpq reads its own password file.
    if (!info.password.isEmpty())
        m_db.setPassword(info.password);
    m_db.setConnectOptions(QLatin1String(kPostgresConnectOptions));
    if (!m_db.open()) {
        ReportSqlError(QString(), true, m_db.lastError());
        return false;
    }
    if (!PostgresStringsConform(m_db)) {
        SetErrorText(QString::fromUtf8(kStringsNotPinned));
        return false;
    }
    if (isMaintenanceDb(info.catalog))
        return true;
    if (!installPostgresFunctions())
        qWarning("Qolt: the SQL functions could not be created in this database; statements that call them will fail");
    if (singleUser && !setPostgresConnections(info, false))
        return false;
    return true;
}

bool CQodbs::installPostgresFunctions()
{
    static QMutex mutex;
    static QSet<QString> done;
    const QString key = m_db.hostName() + u'|' + QString::number(m_db.port()) + u'|' + m_db.databaseName();
    const QList<QoSqlFunction> functions = GetQoSqlFunctions();
    {
        QMutexLocker lock(&mutex);
        if (done.contains(key + u'|' + QString::number(functions.size())))
            return true;
    }
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("select p.proname, p.pronargs from pg_proc p join pg_namespace n "
                               "on n.oid = p.pronamespace where n.nspname = current_schema()")))
        return false;
    QSet<QString> present;
    while (q.next())
        present.insert(q.value(0).toString().toLower() + u'/' + q.value(1).toString());
    for (const QoSqlFunction& f : functions) {
        if (f.postgres.isEmpty() || present.contains(f.name.toLower() + u'/' + QString::number(f.argCount)))
            continue;
        if (!q.exec(f.postgres))
            return false;
    }
    QMutexLocker lock(&mutex);
    done.insert(key + u'|' + QString::number(functions.size()));
    return true;
}

bool CQodbs::setPostgresConnections(const CQoConnInfo& info, bool allow)
{
    // The server refuses to lock out connections to the database a session is in, so the
    // switch is made from the maintenance database, as a single-user switch always was.
    QString host;
    int port = -1;
    splitServer(info.server, host, port);
    const int ownPid = m_db.isValid() && m_db.isOpen() ? PostgresBackendPid(m_db) : 0;
    const QString name = nextConnectionName();
    bool ok = false;
    bool refused = false;
    QSqlError error;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        admin.setHostName(host);
        if (port > 0)
            admin.setPort(port);
        admin.setDatabaseName(QLatin1String(kQoMaintenanceDb));
        admin.setUserName(info.user);
        if (!info.password.isEmpty())
            admin.setPassword(info.password);
        admin.setConnectOptions(QLatin1String(kPostgresConnectOptions));
        const bool opened = admin.open();
        if (opened && !PostgresStringsConform(admin)) {
            refused = true;
        } else if (opened) {
            QSqlQuery q(admin);
            // The name travels as a bound value; the server quotes it as a name.
            q.prepare(QStringLiteral("select quote_ident(?)"));
            q.addBindValue(info.catalog);
            ok = q.exec() && q.next();
            if (ok) {
                const QString quoted = q.value(0).toString();
                ok = q.exec(QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS %2")
                                .arg(quoted, allow ? QStringLiteral("true") : QStringLiteral("false")));
            }
            if (ok && !allow) {
                // Everybody else leaves at once, as with a single-user switch with immediate rollback.
                q.prepare(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                         "where datname = ? and pid <> ?"));
                q.addBindValue(info.catalog);
                q.addBindValue(ownPid);
                ok = q.exec();
            }
            if (!ok)
                error = q.lastError();
        } else {
            error = admin.lastError();
        }
        admin.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (refused)
        ReportError(QString::fromUtf8(kStringsNotPinned));
    else if (!ok)
        ReportSqlError(QString(), true, error);
    return ok;
}

void CQodbs::closeConnection()
{
    if (m_db.isValid()) {
        // A server database held single-user is given back to everybody when its connection
        // goes, so that a lost or closed connection never leaves it locked.
        if (m_db.isOpen() && m_singleUser && m_engine == QoSqlEngine::Postgres && !isMaintenanceDb(m_info.catalog)) {
            CQoShowErrors quiet(this, false);
            const KeptError kept = keepError();
            setPostgresConnections(m_info, true);
            restoreError(kept);
        }
        m_db.close();
    }
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
    m_owner = nullptr;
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
    if (m_engine == QoSqlEngine::Sqlite)
        return Reopen();
    m_singleUser = false;
    if (isMaintenanceDb(catalog))
        return true;
    return setPostgresConnections(m_info, true);
}

bool CQodbs::CreateDatabase(const QString& name, const CQoConnInfo& info)
{
    if (!CheckThread())
        return false;
    closeConnection();
    m_singleUser = false;
    if (m_engine == QoSqlEngine::Sqlite) {
        // A new data file never stands in for an existing one.
        if (QFileInfo::exists(name)) {
            ReportError(QStringLiteral("目标数据文件“%1”已存在").arg(name));
            return false;
        }
        CQoConnInfo fileInfo = info;
        fileInfo.catalog = name;
        m_owner = QThread::currentThread();
        const bool created = openSqlite(fileInfo, false, true);
        closeConnection();
        if (!created) {
            if (m_showErrors)
                showLastError();
            return false;
        }
        m_info = fileInfo;
        return Open(name, info, false);
    }
    if (m_engine != QoSqlEngine::Postgres) {
        ReportError(QStringLiteral("不支持的数据库类型：%1").arg(GetDbKindName(m_kind)));
        return false;
    }
    QString database;
    if (!plainDatabaseName(QFileInfo(name).completeBaseName(), database)) {
        ReportError(QStringLiteral("数据库名称“%1”不合规则！").arg(name));
        return false;
    }
    if (!Open(QLatin1String(kQoMaintenanceDb), info, false))
        return false;
    if (DatabaseExists(database)) {
        closeConnection();
        ReportError(QStringLiteral("目标数据库“%1”已存在").arg(database));
        return false;
    }
    bool created = false;
    KeptError createError;
    {
        CQoShowErrors quiet(this, false);
        // Texts order by their bytes, as in an SQLite data file, whatever the server's locale.
        created = Execute(QStringLiteral("Create Database %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C'")
                              .arg(database));
        createError = keepError();
        if (!created) {
            // A database that exists afterwards counts as created.
            QStringList found;
            created = QueryColumns(QStringLiteral("Select datname From pg_database Where datname='%1'").arg(database), &found, 1) == 1;
        }
    }
    if (!created) {
        restoreError(createError);
        if (m_showErrors)
            showLastError();
        closeConnection();
        return false;
    }
    m_info = info;
    closeConnection();
    return Open(database, info, false);
}
