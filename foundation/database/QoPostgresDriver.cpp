#include "foundation/database/QoPostgresDriver.h"

#include "foundation/database/ColumnTexts.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/SchemaTypes.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/SqlFunctions.h"
#include "foundation/util/SystemHelpers.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QThread>

#include <libpq-fe.h>

#include <algorithm>
#include <any>
#include <charconv>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Our literals double their quotes and nothing else, so a backslash in them has to be a
// plain character. The session takes standard_conforming_strings=on in its startup packet:
// there it outranks a setting of the database or of the role (and libpq leaves PGOPTIONS
// aside), and the driver, which looks at it once when it connects, escapes the values it
// binds to match.
const char* const kConnectOptions = "connect_timeout=5;options='-c standard_conforming_strings=on'";

const char* const kStringsNotPinned =
    "数据库连接无法设置standard_conforming_strings=on，字符串中的反斜杠可能改变SQL语句的含义，数据库未打开！";

// libpq's handle behind a Qt connection; null when it is not a PostgreSQL one.
PGconn* pgHandle(const QSqlDatabase& db)
{
    if (!db.isValid() || db.driver() == nullptr)
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "pg_conn*") != 0)
        return nullptr;
    return *static_cast<PGconn* const*>(v.constData());
}

// The server connection is gone (not an error of one statement).
bool pgConnectionBad(const QSqlDatabase& db)
{
    PGconn* conn = pgHandle(db);
    return conn != nullptr && PQstatus(conn) == CONNECTION_BAD;
}

// libpq's text about the state of the connection.
QString pgConnectionMessage(const QSqlDatabase& db)
{
    PGconn* conn = pgHandle(db);
    return conn != nullptr ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : QString();
}

// The server reads backslashes in string literals as plain characters (the session's
// standard_conforming_strings is on, as the server reported it last).
bool stringsConform(const QSqlDatabase& db)
{
    PGconn* conn = pgHandle(db);
    const char* value = conn != nullptr ? PQparameterStatus(conn, "standard_conforming_strings") : nullptr;
    return value != nullptr && qstrcmp(value, "on") == 0;
}

// The SCRAM-SHA-256 verifier of a role's password, made here by libpq, so that the server is
// told the verifier and never the password; empty when it cannot be made.
QString passwordVerifier(const QSqlDatabase& db, const QString& role, const QString& password)
{
    PGconn* conn = pgHandle(db);
    if (conn == nullptr)
        return QString();
    QByteArray secret = password.toUtf8();
    char* made = PQencryptPasswordConn(conn, secret.constData(), role.toUtf8().constData(), "scram-sha-256");
    secret.fill('\0');
    if (made == nullptr)
        return QString();
    const QString verifier = QString::fromLatin1(made);
    PQfreemem(made);
    return verifier;
}

QString adminConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("qodbs-admin-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

bool isMaintenance(const QString& name)
{
    return name.trimmed().compare(QLatin1String(kQoMaintenanceDb), Qt::CaseInsensitive) == 0;
}

// Server database names are kept in lower case, as the server folds unquoted names.
QString serverName(const QString& name)
{
    return name.trimmed().toLower();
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

void setServer(QSqlDatabase& handle, const CQoConnInfo& info, const QString& database)
{
    QString host;
    int port = -1;
    splitServer(info.server, host, port);
    handle.setHostName(host);
    if (port > 0)
        handle.setPort(port);
    handle.setDatabaseName(database);
    handle.setUserName(info.user);
    // Without a password libpq reads its own password file.
    if (!info.password.isEmpty())
        handle.setPassword(info.password);
    handle.setConnectOptions(QLatin1String(kConnectOptions));
}

} // namespace

// ----------------------------------------------------------------------------- connecting

QString PgConnectFailureText(const QString& serverText, const CQoConnInfo& info)
{
    const QString text = serverText.toLower();
    const QString server = info.server.isEmpty() ? QStringLiteral("localhost") : info.server;
    if (text.contains(QLatin1String("no password supplied")))
        return QStringLiteral("数据库服务器“%1”要求数据库用户“%2”的密码，还没有录入密码。").arg(server, info.user);
    if (text.contains(QLatin1String("password authentication failed")))
        return QStringLiteral("数据库用户“%1”的密码不对，数据库服务器“%2”拒绝连接。").arg(info.user, server);
    if (text.contains(QLatin1String("role")) && text.contains(QLatin1String("does not exist")))
        return QStringLiteral("数据库服务器“%1”上没有数据库用户“%2”。").arg(server, info.user);
    if (text.contains(QLatin1String("database")) && text.contains(QLatin1String("does not exist")))
        return QStringLiteral("数据库服务器“%1”上没有数据库“%2”。").arg(server, info.catalog);
    // Nobody listens there: a refused port, an unknown host, no socket file, no answer.
    if (text.contains(QLatin1String("connection refused")) || text.contains(QLatin1String("could not translate host name"))
        || text.contains(QLatin1String("timeout expired")) || text.contains(QLatin1String("no route to host"))
        || text.contains(QLatin1String("could not connect")) || text.contains(QLatin1String("no such file or directory")))
        return QStringLiteral("连接不上数据库服务器“%1”：服务器没有运行，或者服务器的地址、端口不对。").arg(server);
    return QString();
}

bool CQoPostgresDriver::Connect(CQodbs& db, const CQoConnInfo& info, bool singleUser) const
{
    QSqlDatabase& handle = Handle(db);
    handle = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), ConnectionName(db));
    setServer(handle, info, info.catalog);
    // A database left closed to connections by a single-user session that no longer exists (a
    // killed program) is opened again; while its holder is connected it stays closed.
    if (!handle.open() && !(releaseAbandonedLock(info) && handle.open())) {
        // The operator reads why in Chinese where libpq's cause is known.
        const QSqlError error = handle.lastError();
        const QString why = PgConnectFailureText(error.databaseText() + u' ' + error.driverText(), info);
        if (why.isEmpty())
            db.ReportSqlError(QString(), true, error);
        else
            db.ReportError(why);
        return false;
    }
    if (!stringsConform(handle)) {
        db.SetErrorText(QString::fromUtf8(kStringsNotPinned));
        return false;
    }
    if (isMaintenance(info.catalog))
        return true;
    if (!installFunctions(handle))
        qWarning("Qolt: the SQL functions could not be created in this database; statements that call them will fail");
    if (singleUser && !allowConnections(db, info, false))
        return false;
    return true;
}

bool CQoPostgresDriver::installFunctions(QSqlDatabase& handle) const
{
    static QMutex mutex;
    static QSet<QString> done;
    const QString key = handle.hostName() + u'|' + QString::number(handle.port()) + u'|' + handle.databaseName();
    const QList<QoSqlFunction> functions = GetQoSqlFunctions();
    {
        QMutexLocker lock(&mutex);
        if (done.contains(key + u'|' + QString::number(functions.size())))
            return true;
    }
    QSqlQuery q(handle);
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

bool CQoPostgresDriver::releaseAbandonedLock(const CQoConnInfo& info) const
{
    if (isMaintenance(info.catalog))
        return false;
    const QString name = adminConnectionName();
    bool released = false;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        setServer(admin, info, QLatin1String(kQoMaintenanceDb));
        if (admin.open() && stringsConform(admin)) {
            QSqlQuery q(admin);
            q.prepare(QStringLiteral("select quote_ident(d.datname) from pg_database d where d.datname = ? "
                                     "and not d.datallowconn and not d.datistemplate and not exists "
                                     "(select 1 from pg_stat_activity a where a.datname = d.datname)"));
            q.addBindValue(info.catalog);
            if (q.exec() && q.next()) {
                const QString quoted = q.value(0).toString();
                released = q.exec(QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS true").arg(quoted));
            }
        }
        admin.close();
    }
    QSqlDatabase::removeDatabase(name);
    return released;
}

bool CQoPostgresDriver::allowConnections(CQodbs& db, const CQoConnInfo& info, bool allow) const
{
    // The server refuses to lock out connections to the database a session is in, so the
    // switch is made from the maintenance database, as a single-user switch always was.
    const QSqlDatabase& own = Handle(db);
    PGconn* conn = own.isValid() && own.isOpen() ? pgHandle(own) : nullptr;
    const int ownPid = conn != nullptr ? PQbackendPID(conn) : 0;
    const QString name = adminConnectionName();
    bool ok = false;
    bool refused = false;
    QSqlError error;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        setServer(admin, info, QLatin1String(kQoMaintenanceDb));
        const bool opened = admin.open();
        if (opened && !stringsConform(admin)) {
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
        db.ReportError(QString::fromUtf8(kStringsNotPinned));
    else if (!ok)
        db.ReportSqlError(QString(), true, error);
    return ok;
}

bool CQoPostgresDriver::EndSingleUser(CQodbs& db) const
{
    if (isMaintenance(db.GetDataFileName(true)))
        return true;
    return allowConnections(db, db.GetConnInfo(), true);
}

void CQoPostgresDriver::ReleaseBeforeClose(CQodbs& db) const
{
    // A server database held single-user is given back to everybody when its connection
    // goes, so that a lost or closed connection never leaves it locked.
    const CQoConnInfo info = db.GetConnInfo();
    if (isMaintenance(info.catalog))
        return;
    CQoShowErrors quiet(&db, false);
    const KeptError kept = KeepError(db);
    allowConnections(db, info, true);
    RestoreError(db, kept);
}

// ----------------------------------------------------------------------------- transactions

bool CQoPostgresDriver::ConnectionLost(const QSqlDatabase& handle, const QSqlError& error) const
{
    // Class 08 is a broken connection; 57P01 to 57P03 a session ended by the server.
    const QString state = error.nativeErrorCode();
    return pgConnectionBad(handle) || state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01")
        || state == QLatin1String("57P02") || state == QLatin1String("57P03");
}

bool CQoPostgresDriver::ConnectionGone(const QSqlDatabase& handle, QSqlError* why) const
{
    if (!pgConnectionBad(handle))
        return false;
    *why = QSqlError(QStringLiteral("QPSQL: Unable to create query"), pgConnectionMessage(handle),
                     QSqlError::ConnectionError);
    return true;
}

bool CQoPostgresDriver::TransactionFailed(const QSqlDatabase& handle) const
{
    PGconn* conn = pgHandle(handle);
    return conn != nullptr && PQtransactionStatus(conn) == PQTRANS_INERROR;
}

bool CQoPostgresDriver::TransactionOpen(const QSqlDatabase& handle) const
{
    PGconn* conn = pgHandle(handle);
    if (conn == nullptr)
        return false;
    const PGTransactionStatusType status = PQtransactionStatus(conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

// ----------------------------------------------------------------------------- commands

namespace {

// The statement with its "?" placeholders numbered as the server takes them ($1, $2 ...);
// a "?" inside a quoted literal or name stays. count receives the number of placeholders.
QByteArray numberedPlaceholders(const QString& sql, int& count)
{
    QString out;
    out.reserve(sql.size() + 16);
    count = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            out += u'$' + QString::number(++count);
            continue;
        }
        out += c;
    }
    return out.toUtf8();
}

// How the server takes one value beside a statement: null or not, its format (1 for bytes sent as
// they are) and the type the server is told where the text alone would be read otherwise.
struct PgShape {
    bool null = false;
    int format = 0;
    Oid type = 0;
};

constexpr Oid kByteaOid = 17;

// The characters of a text appended to out as UTF-8, without a byte array of their own.
void appendUtf8(QByteArray& out, const QString& text)
{
    if (text.isEmpty())
        return;
    const qsizetype at = out.size();
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    out.resize(at + utf8.requiredSpace(text.size()));
    const char* end = utf8.appendToBuffer(out.data() + at, text);
    out.truncate(end - out.constData());
}

template <typename Number>
void appendNumber(QByteArray& out, Number n)
{
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, n);
    out.append(digits, written.ptr - digits);
}

// One value as a parameter of the server, its text appended to out: the text as the Qt driver
// would write it into the statement (a number in its shortest form that reads back the same, bytes
// as they are). A statement or a copy writes thousands of values, so none takes a string of its
// own on the way. A null value appends nothing.
PgShape appendPgParameter(QByteArray& out, const QVariant& value)
{
    constexpr Oid kTimestampTzOid = 1184;
    if (value.isNull())
        return {true, 0, 0};
    switch (value.metaType().id()) {
    case QMetaType::QByteArray:
        out += *static_cast<const QByteArray*>(value.constData());
        return {false, 1, kByteaOid};
    case QMetaType::QDateTime: {
        // With its offset, as the Qt driver writes a date-time, for the server to convert.
        const QDateTime dt = value.toDateTime();
        appendUtf8(out, dt.toOffsetFromUtc(dt.offsetFromUtc()).toString(Qt::ISODateWithMs));
        return {false, 0, kTimestampTzOid};
    }
    case QMetaType::Double:
        appendNumber(out, *static_cast<const double*>(value.constData()));
        break;
    case QMetaType::Int:
        appendNumber(out, *static_cast<const int*>(value.constData()));
        break;
    case QMetaType::LongLong:
        appendNumber(out, *static_cast<const qlonglong*>(value.constData()));
        break;
    case QMetaType::Bool:
        out += value.toBool() ? '1' : '0';
        break;
    case QMetaType::QString:
        appendUtf8(out, *static_cast<const QString*>(value.constData()));
        break;
    default:
        appendUtf8(out, value.toString());
        break;
    }
    return {};
}

// A failed statement in the words the Qt driver gives for it, with the engine's code (none
// when the failure came before the server answered).
QSqlError serverError(PGconn* conn, const PGresult* result)
{
    const QString code = result ? QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QString();
    const QString message = QString::fromUtf8(PQerrorMessage(conn)) + QStringLiteral("(%1)").arg(code);
    return QSqlError(QStringLiteral("QPSQL: Unable to create query"), message, QSqlError::StatementError, code);
}

} // namespace

// The values as the server takes them beside a statement, their texts one after another in one
// buffer.
struct PgValues {
    QByteArray texts;
    std::vector<const char*> data;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<Oid> types;

    explicit PgValues(const QVariantList& values)
    {
        const size_t count = size_t(values.size());
        std::vector<qsizetype> starts(count, -1);
        lengths.assign(count, 0);
        formats.assign(count, 0);
        types.assign(count, 0);
        texts.reserve(values.size() * 8);
        for (size_t i = 0; i < count; ++i) {
            const qsizetype start = texts.size();
            const PgShape shape = appendPgParameter(texts, values.at(qsizetype(i)));
            lengths[i] = int(texts.size() - start);
            // The server reads a text parameter up to its terminating zero, not by its length.
            if (!shape.null) {
                starts[i] = start;
                texts += '\0';
            }
            formats[i] = shape.format;
            types[i] = shape.type;
        }
        // The buffer has its last size: the texts stay where they are.
        data.assign(count, nullptr);
        for (size_t i = 0; i < count; ++i)
            data[i] = starts[i] < 0 ? nullptr : texts.constData() + starts[i];
    }

    int Count() const { return int(lengths.size()); }
};

namespace {

// The server's result of a statement that ran, or null with the error.
PGresult* checkedResult(PGconn* conn, PGresult* result, QSqlError* error)
{
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        *error = serverError(conn, result);
        PQclear(result);
        return nullptr;
    }
    return result;
}

// Sends the statement once with the values beside it, or runs the kept statement of that name
// with them (its text is not needed then): the server's result, or null with the error.
PGresult* execWithValues(PGconn* conn, const QByteArray& sql, int placeholders, const PgValues& p, QSqlError* error,
                         const QByteArray& kept = QByteArray())
{
    if (p.Count() != placeholders) {
        *error = QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError);
        return nullptr;
    }
    CQodbs::CountStatement();
    PGresult* result = kept.isEmpty()
        ? PQexecParams(conn, sql.constData(), placeholders, p.types.data(), p.data.data(), p.lengths.data(),
                       p.formats.data(), 0)
        : PQexecPrepared(conn, kept.constData(), placeholders, p.data.data(), p.lengths.data(), p.formats.data(), 0);
    return checkedResult(conn, result, error);
}

// One statement a connection keeps readied: the types of the values it was readied for, its
// name on the server and the count of its placeholders.
struct PgKeptStatement {
    std::vector<Oid> types;
    QByteArray name;
    int placeholders = 0;
};

// The statements a connection keeps readied: by their translated text, each with the types of
// their values. A statement found here is run by its name, its text neither numbered nor sent
// again. The server forgets them with the connection, so a new connection (another backend)
// starts afresh.
struct PgKeptStatements {
    const PGconn* conn = nullptr;
    int backend = 0;
    QHash<QString, QList<PgKeptStatement>> byText;
    qsizetype size = 0;
    // The names given so far: a forgotten statement's name is never given again, since the
    // session may still hold it.
    int made = 0;

    const PgKeptStatement* Find(const QString& translated, const std::vector<Oid>& types) const
    {
        const auto found = byText.constFind(translated);
        if (found == byText.cend())
            return nullptr;
        for (const PgKeptStatement& statement : *found) {
            if (statement.types == types)
                return &statement;
        }
        return nullptr;
    }
};
// The shapes of the statements run under a lock and of the small reads run over and over (a
// save's lookups), not every text.
constexpr qsizetype kMostKeptStatements = 64;

// The kept statements of the connection, started afresh for a new connection (another backend).
PgKeptStatements& keptOf(std::any& state, PGconn* conn)
{
    if (!std::any_cast<PgKeptStatements>(&state))
        state = PgKeptStatements{};
    auto& kept = *std::any_cast<PgKeptStatements>(&state);
    if (kept.conn != conn || kept.backend != PQbackendPID(conn)) {
        kept = PgKeptStatements{};
        kept.conn = conn;
        kept.backend = PQbackendPID(conn);
    }
    return kept;
}

} // namespace

// The connection to send statements of values on: null where the Qt driver's path is taken.
// refused receives what the call gives when the statement must not be sent: 0 in a failed
// transaction, -1 on a lost connection.
PGconn* CQoPostgresDriver::valuesConnection(CQodbs& db, const QString& translated, std::optional<int>& refused) const
{
    refused.reset();
    QSqlDatabase& handle = Handle(db);
    PGconn* conn = pgHandle(handle);
    if (conn == nullptr)
        return nullptr;
    // A failed server transaction keeps its first error.
    if (db.IsInTransaction() && TransactionFailed(handle)) {
        refused = 0;
        return conn;
    }
    QSqlError gone;
    if (ConnectionGone(handle, &gone)) {
        ReportCommandError(db, gone, translated);
        refused = -1;
    }
    return conn;
}

std::optional<int> CQoPostgresDriver::RunRows(CQodbs& db, const QString& translated, int rowCount,
                                              const std::function<void(int, QVariantList&)>& fill) const
{
    // Each row is one message to the server with its values beside the statement, where the
    // Qt driver prepares, executes and deallocates a named statement: three round trips.
    std::optional<int> refused;
    PGconn* conn = valuesConnection(db, translated, refused);
    if (conn == nullptr)
        return std::nullopt;
    if (refused)
        return *refused;
    int placeholders = 0;
    const QByteArray sql = numberedPlaceholders(translated, placeholders);
    db.SetRowsAffected(0);
    int affected = 0;
    QVariantList values;
    for (int row = 0; row < rowCount; ++row) {
        values.clear();
        fill(row, values);
        QSqlError error;
        PGresult* result = execWithValues(conn, sql, placeholders, PgValues(values), &error);
        if (result == nullptr) {
            ReportCommandError(db, error, translated);
            return 0;
        }
        affected += QByteArray(PQcmdTuples(result)).toInt();
        PQclear(result);
    }
    db.SetRowsAffected(affected);
    return 1;
}

namespace {

// Prepares the statement under the name and runs it once with the values in one round trip to
// the server: the run's result, or null with the error (a failed prepare fails the run too).
PGresult* prepareAndRun(PGconn* conn, const QByteArray& name, const QByteArray& sql, int placeholders,
                        const PgValues& p, QSqlError* error)
{
    if (PQpipelineStatus(conn) != PQ_PIPELINE_OFF || PQisBusy(conn) || PQenterPipelineMode(conn) != 1) {
        PGresult* prepared = checkedResult(conn, PQprepare(conn, name.constData(), sql.constData(), placeholders,
                                                           p.types.data()),
                                           error);
        if (prepared == nullptr)
            return nullptr;
        PQclear(prepared);
        return checkedResult(conn, PQexecPrepared(conn, name.constData(), placeholders, p.data.data(), p.lengths.data(),
                                                  p.formats.data(), 0),
                             error);
    }
    const bool sent = PQsendPrepare(conn, name.constData(), sql.constData(), placeholders, p.types.data()) == 1
        && PQsendQueryPrepared(conn, name.constData(), placeholders, p.data.data(), p.lengths.data(), p.formats.data(),
                               0) == 1
        && PQpipelineSync(conn) == 1;
    // The prepare's answer, then the run's, each ended by a null, then the synchronisation point.
    PGresult* answers[2] = {nullptr, nullptr};
    size_t at = 0;
    bool synced = false;
    while (sent) {
        PGresult* result = PQgetResult(conn);
        if (result == nullptr) {
            if (PQstatus(conn) == CONNECTION_BAD || ++at > 2)
                break;
            continue;
        }
        if (PQresultStatus(result) == PGRES_PIPELINE_SYNC) {
            PQclear(result);
            synced = true;
            break;
        }
        if (at < 2 && answers[at] == nullptr)
            answers[at] = result;
        else
            PQclear(result);
    }
    const bool left = PQexitPipelineMode(conn) == 1;
    PGresult* ran = nullptr;
    if (!sent || !synced || !left) {
        *error = QSqlError(QStringLiteral("QPSQL: Unable to create query"), QString::fromUtf8(PQerrorMessage(conn)),
                           QSqlError::ConnectionError);
    } else if (checkedResult(conn, answers[0], error) != nullptr) {
        ran = checkedResult(conn, answers[1], error);
        answers[1] = nullptr;
    } else {
        answers[0] = nullptr;
    }
    PQclear(answers[0]);
    PQclear(answers[1]);
    return ran;
}

} // namespace

bool CQoPostgresDriver::keptStatement(CQodbs& db, PGconn* conn, const QString& translated, const PgValues& p,
                                      QByteArray& name, int& placeholders, QByteArray& sql, QSqlError& error,
                                      PGresult** firstRun, bool* readied) const
{
    name.clear();
    sql.clear();
    if (readied)
        *readied = false;
    PgKeptStatements& kept = keptOf(DriverState(db), conn);
    if (const PgKeptStatement* found = kept.Find(translated, p.types)) {
        name = found->name;
        placeholders = found->placeholders;
        return true;
    }
    sql = numberedPlaceholders(translated, placeholders);
    if (kept.size >= kMostKeptStatements || p.Count() != placeholders)
        return true;
    const QByteArray fresh = "qo_kept_" + QByteArray::number(++kept.made);
    CQodbs::CountStatement();
    if (firstRun) {
        *firstRun = prepareAndRun(conn, fresh, sql, placeholders, p, &error);
        if (*firstRun == nullptr)
            return false;
    } else {
        PGresult* result = checkedResult(conn, PQprepare(conn, fresh.constData(), sql.constData(), placeholders,
                                                         p.types.data()),
                                         &error);
        if (result == nullptr)
            return false;
        PQclear(result);
    }
    kept.byText[translated].append(PgKeptStatement{p.types, fresh, placeholders});
    ++kept.size;
    name = fresh;
    if (readied)
        *readied = true;
    return true;
}

std::optional<bool> CQoPostgresDriver::KeepStatement(CQodbs& db, const QString& translated,
                                                     const QVariantList& values) const
{
    std::optional<int> refused;
    PGconn* conn = valuesConnection(db, translated, refused);
    if (conn == nullptr)
        return std::nullopt;
    if (refused)
        return false;
    QByteArray name;
    int placeholders = 0;
    QByteArray sql;
    QSqlError error;
    if (keptStatement(db, conn, translated, PgValues(values), name, placeholders, sql, error))
        return true;
    ReportCommandError(db, error, translated);
    return false;
}

bool CQoPostgresDriver::forgetStaleStatement(CQodbs& db, const QByteArray& name, const QSqlError& error) const
{
    // 0A000: a cached plan may not change its result's columns; 26000: no statement of the name.
    const QString state = error.nativeErrorCode();
    auto* kept = std::any_cast<PgKeptStatements>(&DriverState(db));
    if (name.isEmpty() || kept == nullptr || (state != QLatin1String("0A000") && state != QLatin1String("26000")))
        return false;
    for (auto it = kept->byText.begin(); it != kept->byText.end(); ++it) {
        QList<PgKeptStatement>& shapes = it.value();
        for (qsizetype i = 0; i < shapes.size(); ++i) {
            if (shapes.at(i).name != name)
                continue;
            shapes.removeAt(i);
            if (shapes.isEmpty())
                kept->byText.erase(it);
            --kept->size;
            return true;
        }
    }
    return false;
}

// How the Qt driver converts a result column of the server's type.
enum class PgValueKind { Text, Number, Flag, Other };

namespace {

PgValueKind pgValueKind(Oid type)
{
    switch (type) {
    case 16: // bool
        return PgValueKind::Flag;
    case 20:   // int8
    case 21:   // int2
    case 23:   // int4
    case 26:   // oid
    case 700:  // float4
    case 701:  // float8
    case 1700: // numeric
        return PgValueKind::Number;
    case 17:   // bytea
    case 1082: // date
    case 1083: // time
    case 1114: // timestamp
    case 1184: // timestamptz
    case 1266: // timetz
        return PgValueKind::Other;
    default:
        return PgValueKind::Text;
    }
}

// A row of a result read straight from libpq: texts as the server sends them, numbers and
// flags as the Qt driver converts them.
class CQoPgRowView : public CQoRowView {
public:
    CQoPgRowView(const PGresult* result, const std::vector<PgValueKind>& kinds) : m_result(result), m_kinds(kinds) {}
    void SetRow(int row) { m_row = row; }
    QByteArrayView Text(int column) const override
    {
        if (column < 0 || column >= int(m_kinds.size()) || PQgetisnull(m_result, m_row, column))
            return {};
        switch (m_kinds[size_t(column)]) {
        case PgValueKind::Flag:
            return *PQgetvalue(m_result, m_row, column) == 't' ? QByteArrayView("true") : QByteArrayView("false");
        case PgValueKind::Number:
            // As the Qt driver's double writes itself.
            m_number = QByteArray::number(Number(column), 'g', QLocale::FloatingPointShortest);
            return m_number;
        default:
            return QByteArrayView(PQgetvalue(m_result, m_row, column), PQgetlength(m_result, m_row, column));
        }
    }
    double Number(int column) const override
    {
        if (column < 0 || column >= int(m_kinds.size()) || PQgetisnull(m_result, m_row, column))
            return 0.0;
        const char* value = PQgetvalue(m_result, m_row, column);
        if (m_kinds[size_t(column)] == PgValueKind::Flag)
            return *value == 't' ? 1.0 : 0.0;
        const int length = PQgetlength(m_result, m_row, column);
        // A plain number, as the server writes its sums, is read in place and to the same
        // double; anything else (infinity, not a number, a text) goes the general way.
        const char* const end = value + length;
        const char* const digits = length > 0 && *value == '-' ? value + 1 : value;
        if (digits < end && *digits >= '0' && *digits <= '9') {
            // Up to 15 digits with a point or none, as the walks' directions, classes and sums
            // of cents come: their digits are a whole number a double holds exactly, and that
            // divided by the power of ten of the decimals is the double nearest the text, as
            // IEEE division rounds it and as reading it gives.
            static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
            qint64 whole = 0;
            int count = 0;
            int decimals = -1;
            const char* at = digits;
            for (; at < end && count <= 15; ++at) {
                if (*at >= '0' && *at <= '9') {
                    whole = whole * 10 + (*at - '0');
                    ++count;
                    if (decimals >= 0)
                        ++decimals;
                } else if (*at == '.' && decimals < 0) {
                    decimals = 0;
                } else {
                    break;
                }
            }
            if (at == end && count <= 15 && decimals != 0) {
                const double number = double(whole) / kPowers[decimals < 0 ? 0 : decimals];
                return digits != value ? -number : number;
            }
            double number = 0;
            const auto read = std::from_chars(value, end, number);
            if (read.ec == std::errc() && read.ptr == end)
                return number;
        }
        return QByteArray::fromRawData(value, length).toDouble();
    }
    int Columns() const override { return int(m_kinds.size()); }

private:
    const PGresult* m_result;
    const std::vector<PgValueKind>& m_kinds;
    int m_row = 0;
    mutable QByteArray m_number;
};

// How the Qt driver converts each column of the result; false for a result with dates, times
// or bytes, which the common path reads, converting those its own way.
bool readableKinds(const PGresult* result, std::vector<PgValueKind>& kinds)
{
    kinds.assign(size_t(PQnfields(result)), PgValueKind::Text);
    for (size_t i = 0; i < kinds.size(); ++i) {
        kinds[i] = pgValueKind(PQftype(result, int(i)));
        if (kinds[i] == PgValueKind::Other)
            return false;
    }
    return true;
}

// The value the Qt driver makes of a field of the server's type, converted to the field's
// declared type as the common reader converts it; texts into a text go straight, trimmed at
// the end as that conversion trims them.
void readPgValue(const PGresult* result, int row, int column, PgValueKind kind, CQov& value, int declaredType)
{
    const Oid type = PQftype(result, column);
    if (PQgetisnull(result, row, column)) {
        const QMetaType::Type null = kind == PgValueKind::Flag ? QMetaType::Bool
                                   : kind == PgValueKind::Text ? QMetaType::QString
                                   : type == 20                ? QMetaType::LongLong
                                   : type == 21 || type == 23 || type == 26 ? QMetaType::Int
                                                                            : QMetaType::Double;
        value.FromSqlValue(QVariant(QMetaType(null)), declaredType);
        return;
    }
    const char* text = PQgetvalue(result, row, column);
    const int length = PQgetlength(result, row, column);
    switch (kind) {
    case PgValueKind::Text:
        if (value.GetClass() == QoTypeWChar || value.GetClass() == QoTypeLongVarWChar) {
            value.TextRef() = RecordTextFromUtf8(text, length);
        } else {
            value.FromSqlValue(QVariant(QString::fromUtf8(text, length)), declaredType);
        }
        return;
    case PgValueKind::Flag:
        value.FromSqlValue(QVariant(*text == 't'), declaredType);
        return;
    default:
        break;
    }
    // A number into a value of its own class is taken over as FromSqlValue takes it, without
    // the variant made for it: a large read has several numbers on every row.
    const int held = value.GetClass();
    if (type == 21 || type == 23 || type == 26) {
        const int number = int(std::atoi(text));
        if (held == QoTypeInteger || held == QoTypeBoolean)
            value.IntRef() = number;
        else
            value.FromSqlValue(QVariant(number), declaredType);
    } else if (type == 20) {
        const QByteArray digits = QByteArray::fromRawData(text, length);
        value.FromSqlValue(*text == '-' ? QVariant(digits.toLongLong()) : QVariant(digits.toULongLong()), declaredType);
    } else {
        // A plain number is read in place to the double the Qt driver reads; the server's words
        // for the numbers that are none as the Qt driver reads them, anything else as no value.
        const char* const end = text + length;
        const char* const digits = length > 0 && *text == '-' ? text + 1 : text;
        double number = 0;
        if (digits < end && *digits >= '0' && *digits <= '9') {
            const auto read = std::from_chars(text, end, number);
            if (read.ec == std::errc() && read.ptr == end) {
                if (held == QoTypeDouble || held == QoTypeCurrency)
                    value.DoubleRef() = number;
                else
                    value.FromSqlValue(QVariant(number), declaredType);
                return;
            }
        }
        bool ok = false;
        number = QByteArray::fromRawData(text, length).toDouble(&ok);
        if (!ok) {
            if (qstricmp(text, "NaN") == 0)
                number = qQNaN();
            else if (qstricmp(text, "Infinity") == 0)
                number = qInf();
            else if (qstricmp(text, "-Infinity") == 0)
                number = -qInf();
            else {
                value.FromSqlValue(QVariant(), declaredType);
                return;
            }
        }
        value.FromSqlValue(QVariant(number), declaredType);
    }
}

} // namespace

std::optional<int> CQoPostgresDriver::runSelect(CQodbs& db, const QString& translated, const QVariantList& values,
                                                bool kept, PgResultPointer& result,
                                                std::vector<PgValueKind>& kinds) const
{
    // A statement that failed for a lost connection is run again on the common path, which
    // connects again for it.
    QSqlDatabase& handle = Handle(db);
    PGconn* conn = pgHandle(handle);
    if (conn == nullptr || !translated.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive))
        return std::nullopt;
    QSqlError gone;
    if ((db.IsInTransaction() && TransactionFailed(handle)) || ConnectionGone(handle, &gone))
        return std::nullopt;
    const auto failed = [&](const QSqlError& error) -> std::optional<int> {
        if (!db.IsInTransaction() && ConnectionLost(handle, error))
            return std::nullopt;
        ReportStatementError(db, QStringLiteral("\n执行下列SQL语句时出错：\n") + translated, error);
        return -1;
    };
    if (values.isEmpty() && !kept) {
        CQodbs::CountStatement();
        result.reset(PQexec(conn, translated.toUtf8().constData()));
    } else {
        QByteArray name;
        int placeholders = 0;
        QByteArray sql;
        QSqlError error;
        const PgValues p(values);
        // A statement readied now runs with it, in the same round trip.
        PGresult* ran = nullptr;
        if (kept && !keptStatement(db, conn, translated, p, name, placeholders, sql, error, &ran))
            return failed(error);
        if (!kept)
            sql = numberedPlaceholders(translated, placeholders);
        if (ran == nullptr)
            ran = execWithValues(conn, sql, placeholders, p, &error, name);
        // Outside a transaction a statement the server no longer keeps is sent once more by
        // its text, and readied again the next time.
        if (ran == nullptr && forgetStaleStatement(db, name, error) && !db.IsInTransaction())
            ran = execWithValues(conn, numberedPlaceholders(translated, placeholders), placeholders, p, &error);
        if (ran == nullptr)
            return failed(error);
        result.reset(ran);
    }
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        return failed(serverError(conn, result.get()));
    if (!readableKinds(result.get(), kinds))
        return std::nullopt;
    return PQntuples(result.get());
}

std::optional<int> CQoPostgresDriver::StepRows(CQodbs& db, const QString& translated, const QVariantList& values,
                                               bool kept, const std::function<void(const CQoRowView&)>& visit) const
{
    // A select's rows are shown to the reader as the server sent them, where the Qt driver
    // makes a value of every field first.
    PgResultPointer result(nullptr, PQclear);
    std::vector<PgValueKind> kinds;
    const std::optional<int> rows = runSelect(db, translated, values, kept, result, kinds);
    if (!rows || *rows < 0)
        return rows;
    CQoPgRowView row(result.get(), kinds);
    for (int r = 0; r < *rows; ++r) {
        row.SetRow(r);
        visit(row);
    }
    return rows;
}

std::optional<int> CQoPostgresDriver::ReadRecords(CQodbs& db, const QString& sql, CQords* single, QList<CQords>* array,
                                                  CQords& prototype, CQoDbColArray* columnsOut,
                                                  const QVariantList* values) const
{
    // Rows of a declared class are made straight from the server's texts, where the Qt driver
    // makes a value of every field first; each value is converted as the common reader
    // converts the Qt driver's, whether the statement was sent as it is or kept and sent with
    // its values.
    if (!CheckThread(db) || !db.IsOpen())
        return -1;
    CQoDbColArray columns;
    prototype.GetColumns(columns);
    QList<int> positions;
    for (int i = 0; i < columns.size(); ++i)
        if (!columns.at(i).computed && i < prototype.GetValueCount())
            positions << i;
    // A class with dates, times or bytes is read on the common path from the start, which
    // converts those its own way: a statement is not sent twice.
    for (const int position : std::as_const(positions)) {
        const int declared = CQov::NormalizeFieldType(columns.at(position).type);
        if (declared != QoTypeWChar && declared != QoTypeLongVarWChar && declared != QoTypeInteger
            && declared != QoTypeBoolean && declared != QoTypeDouble && declared != QoTypeCurrency)
            return std::nullopt;
    }
    PgResultPointer result(nullptr, PQclear);
    std::vector<PgValueKind> kinds;
    const std::optional<int> found = runSelect(db, TranslateSqlDialect(sql, Engine()), values ? *values : QVariantList(),
                                                 values != nullptr, result, kinds);
    if (!found || *found < 0)
        return found;
    const PGresult* r = result.get();
    // Types the Qt driver reads as whole numbers but the kinds above as texts take the common path.
    for (int c = 0; c < int(kinds.size()); ++c) {
        const Oid type = PQftype(r, c);
        if (type == 24 || type == 28 || type == 29)
            return std::nullopt;
    }
    if (columnsOut)
        *columnsOut = columns;
    if (positions.size() > int(kinds.size())) {
        ReportMissingField(db, columns.at(positions.at(int(kinds.size()))).field, sql);
        return -1;
    }

    // Each row of an array starts as a copy of the prototype as it came in and is filled in
    // place; a single record is read through the prototype.
    const CQords blank = prototype;
    CQords first;
    int rows = 0;
    // The texts of an array's text columns are shared with the same column's earlier ones
    // (ColumnTexts) rather than each decoded and stored apart.
    std::vector<ColumnTexts> texts(array ? size_t(positions.size()) : 0);
    // An empty text reads as this one (RecordTextFromUtf8), with nothing to decode.
    const QString empty = QStringLiteral("");
    for (int i = 0; i < *found && (single == nullptr || rows < 2); ++i) {
        CQords* row = &prototype;
        if (array) {
            array->append(blank);
            row = &array->last();
        }
        for (int n = 0; n < positions.size(); ++n) {
            const int position = positions.at(n);
            CQov& value = row->GetValue(position);
            if (array && kinds[size_t(n)] == PgValueKind::Text && !PQgetisnull(r, i, n)
                && (value.GetClass() == QoTypeWChar || value.GetClass() == QoTypeLongVarWChar)) {
                const int length = PQgetlength(r, i, n);
                value.TextRef() = length > 0 ? texts[size_t(n)].Read(PQgetvalue(r, i, n), length) : empty;
                continue;
            }
            readPgValue(r, i, n, kinds[size_t(n)], value, columns.at(position).type);
        }
        if (single && single != &prototype)
            single->Copy(prototype);
        if (rows == 0)
            first = *row;
        ++rows;
    }
    if (rows > 0)
        prototype.Copy(first);
    return rows;
}

std::optional<int> CQoPostgresDriver::ReadTexts(CQodbs& db, const QString& translated, QStringList* arrays, int n) const
{
    // The texts are made straight from the server's, where the Qt driver makes a value of
    // every field first and the common reader a text of the value.
    PgResultPointer result(nullptr, PQclear);
    std::vector<PgValueKind> kinds;
    const std::optional<int> rows = runSelect(db, translated, {}, false, result, kinds);
    if (!rows || *rows < 0)
        return rows;
    const PGresult* r = result.get();
    const int fields = int(kinds.size());
    // A number the server writes otherwise than plainly (not a number, an infinity) takes
    // the common path, which converts it as the Qt driver does.
    for (int c = 0; c < fields && c < n; ++c) {
        if (kinds[size_t(c)] != PgValueKind::Number)
            continue;
        for (int i = 0; i < *rows; ++i) {
            if (PQgetisnull(r, i, c))
                continue;
            const char* value = PQgetvalue(r, i, c);
            const char* digits = *value == '-' ? value + 1 : value;
            if (*digits < '0' || *digits > '9')
                return std::nullopt;
        }
    }
    for (int c = 0; c < n; ++c)
        arrays[c].reserve(*rows);
    CQoPgRowView row(r, kinds);
    for (int c = 0; c < n; ++c) {
        QStringList& column = arrays[c];
        const PgValueKind kind = c < fields ? kinds[size_t(c)] : PgValueKind::Text;
        const Oid type = c < fields ? PQftype(r, c) : 0;
        // Whole numbers the server writes as the Qt driver's integers write themselves.
        const bool whole = type == 20 || type == 21 || type == 23 || type == 26;
        // A null is the text of the Qt driver's null value of the column's type: a null number
        // reads as 0 and a null flag as false.
        const QString null = kind == PgValueKind::Number ? QStringLiteral("0")
                           : kind == PgValueKind::Flag   ? QStringLiteral("false")
                                                         : QString();
        for (int i = 0; i < *rows; ++i) {
            if (c >= fields || PQgetisnull(r, i, c)) {
                column << null;
                continue;
            }
            const char* value = PQgetvalue(r, i, c);
            const int length = PQgetlength(r, i, c);
            if (kind == PgValueKind::Text || (kind == PgValueKind::Number && whole)) {
                column << QString::fromUtf8(value, length);
            } else if (kind == PgValueKind::Flag) {
                column << (*value == 't' ? QStringLiteral("true") : QStringLiteral("false"));
            } else {
                row.SetRow(i);
                column << QString::number(row.Number(c), 'g', QLocale::FloatingPointShortest);
            }
        }
    }
    return rows;
}

std::optional<int> CQoPostgresDriver::RunReturning(CQodbs& db, const QString& translated, const QVariantList& values,
                                                   QStringList& row, bool kept) const
{
    row.clear();
    std::optional<int> refused;
    PGconn* conn = valuesConnection(db, translated, refused);
    if (conn == nullptr)
        return std::nullopt;
    if (refused)
        return -1;
    QByteArray name;
    int placeholders = 0;
    QByteArray sql;
    QSqlError prepareError;
    const PgValues p(values);
    if (kept && !keptStatement(db, conn, translated, p, name, placeholders, sql, prepareError)) {
        ReportCommandError(db, prepareError, translated);
        return -1;
    }
    if (!kept)
        sql = numberedPlaceholders(translated, placeholders);
    QSqlError error;
    PGresult* result = execWithValues(conn, sql, placeholders, p, &error, name);
    if (result == nullptr) {
        forgetStaleStatement(db, name, error);
        ReportCommandError(db, error, translated);
        return -1;
    }
    const int rows = PQntuples(result);
    for (int c = 0; rows > 0 && c < PQnfields(result); ++c)
        row << QString::fromUtf8(PQgetvalue(result, 0, c));
    PQclear(result);
    db.SetRowsAffected(rows);
    return rows;
}

namespace {

// What the server answered to one statement sent in a pipeline: its status, the first row of
// its result, and the error of a statement that failed.
struct PgPipelined {
    ExecStatusType status = PGRES_PIPELINE_ABORTED;
    QStringList row;
    int rows = 0;
    QSqlError error;
};

bool pipelinedOk(const PgPipelined& answer)
{
    return answer.status == PGRES_COMMAND_OK || answer.status == PGRES_TUPLES_OK;
}

// Reads the answers of the statements sent in pipeline mode, up to the synchronisation point:
// false when the connection was lost on the way. A statement's rows may come one result each
// (the connection's single-row mode): the first row is kept, and an error after it wins.
bool readPipelined(PGconn* conn, std::vector<PgPipelined>& answers)
{
    size_t at = 0;
    bool first = true;
    while (true) {
        PGresult* result = PQgetResult(conn);
        if (result == nullptr) {
            // The end of one statement's results; the next statement's follow.
            if (PQstatus(conn) == CONNECTION_BAD)
                return false;
            ++at;
            first = true;
            continue;
        }
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_PIPELINE_SYNC) {
            PQclear(result);
            return true;
        }
        if (at < answers.size()) {
            PgPipelined& answer = answers[at];
            const bool rows = status == PGRES_TUPLES_OK || status == PGRES_SINGLE_TUPLE;
            if (first || (pipelinedOk(answer) && !rows)) {
                answer.status = rows ? PGRES_TUPLES_OK : status;
                if (status == PGRES_FATAL_ERROR || status == PGRES_NONFATAL_ERROR)
                    answer.error = serverError(conn, result);
            }
            if (rows && answer.row.isEmpty() && PQntuples(result) > 0) {
                for (int c = 0; c < PQnfields(result); ++c)
                    answer.row << QString::fromUtf8(PQgetvalue(result, 0, c));
            }
            if (rows)
                answer.rows += PQntuples(result);
        }
        first = false;
        PQclear(result);
        if (PQstatus(conn) == CONNECTION_BAD)
            return false;
    }
}

// The server's name of a parameter type, for the types it gives this program's values; null
// for any other.
const char* castTypeName(Oid type)
{
    switch (type) {
    case 16: return "bool";
    case 20: return "int8";
    case 21: return "int2";
    case 23: return "int4";
    case 25: return "text";
    case 700: return "float4";
    case 701: return "float8";
    case 1042: return "bpchar";
    case 1043: return "varchar";
    case 1082: return "date";
    case 1114: return "timestamp";
    case 1184: return "timestamptz";
    case 1700: return "numeric";
    default: return nullptr;
    }
}

// The server plans each of a kept statement's first five runs with their values and at the
// sixth weighs its generic plan against them; a run it then gives the generic plan is not
// planned again.
constexpr int kPlannedRuns = 6;

// Has the server plan the kept statement of that name with the values as many times as it plans
// its first runs, without running it: each plan is asked for by explaining the statement, the
// values handed over in one setting of the transaction (bound, as the statement's own, one
// after another between separators), so that the server's choice between a plan per run and
// its generic plan is made here, as it would be over the first runs, rather than by planning
// them under the lock they run in. What the server does not plan so (values of a type the
// setting does not carry, bytes, a text with the separator) is left to its runs. False only
// when the transaction could not be brought back after a step failed, with the error.
bool planBeforeRuns(PGconn* conn, const QByteArray& name, const PgValues& p, QSqlError* error)
{
    // The unit separator, chr(31) in the explained statement's arguments.
    constexpr char kSeparator = '\x1f';
    if (p.Count() == 0 || std::any_of(p.formats.begin(), p.formats.end(), [](int format) { return format != 0; }))
        return true;
    CQodbs::CountStatement();
    PGresult* described = PQdescribePrepared(conn, name.constData());
    const bool known = PQresultStatus(described) == PGRES_COMMAND_OK && PQnparams(described) == p.Count();
    QByteArray joined;
    QByteArray explain = "EXPLAIN EXECUTE " + name + '(';
    int carried = 0;
    bool plannable = known;
    for (int i = 0; plannable && i < p.Count(); ++i) {
        if (i > 0)
            explain += ',';
        const char* value = p.data[size_t(i)];
        if (value == nullptr) {
            explain += "NULL";
            continue;
        }
        const char* type = castTypeName(PQparamtype(described, i));
        plannable = type != nullptr && std::strchr(value, kSeparator) == nullptr;
        if (carried++ > 0)
            joined += kSeparator;
        joined += value;
        explain += "CAST(split_part(current_setting('qo_plan.values'),chr(31)," + QByteArray::number(carried) + ") AS "
            + (type ? type : "") + ')';
    }
    explain += ')';
    PQclear(described);
    if (!plannable || carried == 0)
        return true;
    if (PQpipelineStatus(conn) != PQ_PIPELINE_OFF || PQisBusy(conn) || PQenterPipelineMode(conn) != 1)
        return true;
    const char* const setting[] = {joined.constData()};
    bool sent = PQsendQueryParams(conn, "SAVEPOINT qo_plan", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1
        && PQsendQueryParams(conn, "SELECT set_config('qo_plan.values',$1,true)", 1, nullptr, setting, nullptr, nullptr,
                             0) == 1;
    for (int run = 0; sent && run < kPlannedRuns; ++run)
        sent = PQsendQueryParams(conn, explain.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    sent = sent && PQsendQueryParams(conn, "RELEASE SAVEPOINT qo_plan", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1
        && PQpipelineSync(conn) == 1;
    for (int i = 0; i < kPlannedRuns + 3; ++i)
        CQodbs::CountStatement();
    std::vector<PgPipelined> answers(size_t(kPlannedRuns + 3));
    const bool read = sent && readPipelined(conn, answers);
    const bool left = PQexitPipelineMode(conn) == 1;
    if (!sent || !read || !left) {
        *error = QSqlError(QStringLiteral("QPSQL: Unable to create query"), QString::fromUtf8(PQerrorMessage(conn)),
                           QSqlError::ConnectionError);
        return false;
    }
    if (std::all_of(answers.begin(), answers.end(), pipelinedOk))
        return true;
    // The plans are this program's business alone: a step that failed leaves the transaction as
    // it was, and the runs are planned as they come.
    CQodbs::CountStatement();
    PGresult* undone = checkedResult(conn, PQexec(conn, "ROLLBACK TO SAVEPOINT qo_plan; RELEASE SAVEPOINT qo_plan"),
                                     error);
    if (undone == nullptr)
        return false;
    PQclear(undone);
    return true;
}

} // namespace

std::optional<int> CQoPostgresDriver::RunUnderLock(CQodbs& db, const QString& lockTranslated, const QString& key,
                                                   const QString& translated, const QVariantList& values,
                                                   const QString& level, bool commit, QStringList& row) const
{
    row.clear();
    std::optional<int> refused;
    PGconn* conn = valuesConnection(db, translated, refused);
    if (conn == nullptr)
        return std::nullopt;
    if (refused)
        return -1;
    QByteArray name;
    int placeholders = 0;
    QByteArray sql;
    QSqlError prepareError;
    const PgValues p(values);
    bool readied = false;
    if (!keptStatement(db, conn, translated, p, name, placeholders, sql, prepareError, nullptr, &readied)) {
        ReportCommandError(db, prepareError, translated);
        return -1;
    }
    // A statement readied now is planned before the lock for the runs that follow, which the
    // server would plan under it one by one.
    if (readied && PQtransactionStatus(conn) == PQTRANS_INTRANS && !planBeforeRuns(conn, name, p, &prepareError)) {
        ReportCommandError(db, prepareError, translated);
        return -1;
    }
    int lockPlaceholders = 0;
    const QByteArray lockSql = numberedPlaceholders(lockTranslated, lockPlaceholders);
    if (lockPlaceholders != 1 || p.Count() != placeholders) {
        ReportCommandError(db, QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError),
                           translated);
        return -1;
    }
    if (PQpipelineStatus(conn) != PQ_PIPELINE_OFF || PQisBusy(conn) || PQenterPipelineMode(conn) != 1)
        return std::nullopt;
    // The server runs each statement as it arrives: the lock is granted, and the savepoint,
    // the statement and the end follow without waiting for this program.
    const QByteArray keyText = key.toUtf8();
    const char* keyValue[] = {keyText.constData()};
    const QByteArray savepoint = "SAVEPOINT " + level.toUtf8();
    const QByteArray end = commit ? QByteArray("COMMIT") : "RELEASE SAVEPOINT " + level.toUtf8();
    bool sent = PQsendQueryParams(conn, lockSql.constData(), 1, nullptr, keyValue, nullptr, nullptr, 0) == 1
        && PQsendQueryParams(conn, savepoint.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    if (sent) {
        sent = name.isEmpty()
            ? PQsendQueryParams(conn, sql.constData(), placeholders, p.types.data(), p.data.data(), p.lengths.data(),
                                p.formats.data(), 0) == 1
            : PQsendQueryPrepared(conn, name.constData(), placeholders, p.data.data(), p.lengths.data(),
                                  p.formats.data(), 0) == 1;
    }
    sent = sent && PQsendQueryParams(conn, end.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1
        && PQpipelineSync(conn) == 1;
    for (int i = 0; i < 4; ++i)
        CQodbs::CountStatement();
    std::vector<PgPipelined> answers(4);
    const bool read = sent && readPipelined(conn, answers);
    const bool left = PQexitPipelineMode(conn) == 1;
    if (!sent || !read || !left) {
        const QSqlError lost(QStringLiteral("QPSQL: Unable to create query"), QString::fromUtf8(PQerrorMessage(conn)),
                             QSqlError::ConnectionError);
        ReportCommandError(db, lost, translated);
        return -1;
    }
    const PgPipelined& lock = answers[0];
    const PgPipelined& level0 = answers[1];
    const PgPipelined& statement = answers[2];
    const PgPipelined& ended = answers[3];
    if (!pipelinedOk(lock) || !pipelinedOk(level0)) {
        ReportCommandError(db, pipelinedOk(lock) ? level0.error : lock.error,
                           pipelinedOk(lock) ? QString::fromUtf8(savepoint) : lockTranslated);
        return -1;
    }
    if (!pipelinedOk(statement)) {
        // Undone to the savepoint: the transaction goes on, and the lock taken before it stays.
        forgetStaleStatement(db, name, statement.error);
        ReportCommandError(db, statement.error, translated);
        const KeptError kept = KeepError(db);
        const QByteArray undo = "ROLLBACK TO SAVEPOINT " + level.toUtf8() + "; RELEASE SAVEPOINT " + level.toUtf8();
        CQodbs::CountStatement();
        QSqlError error;
        PGresult* result = checkedResult(conn, PQexec(conn, undo.constData()), &error);
        if (result == nullptr) {
            ReportCommandError(db, error, QString::fromUtf8(undo));
            return -1;
        }
        PQclear(result);
        RestoreError(db, kept);
        return 0;
    }
    if (!pipelinedOk(ended)) {
        ReportCommandError(db, ended.error, QString::fromUtf8(end));
        return -1;
    }
    row = statement.row;
    db.SetRowsAffected(statement.rows);
    return 1;
}

namespace {

// The characters that end a field or a row of COPY's text format, and the escape itself.
const char* copyEscape(char c)
{
    switch (c) {
    case '\\':
        return "\\\\";
    case '\t':
        return "\\t";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    default:
        return nullptr;
    }
}

// A value as a field of COPY's text format: the characters that end a field or a row and the
// escape itself escaped, bytes as hex, null as \N. The text is written in place, and only a
// field with a character to escape is written again.
void appendCopyField(QByteArray& out, const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QByteArray && !value.isNull()) {
        out += "\\\\x";
        out += static_cast<const QByteArray*>(value.constData())->toHex();
        return;
    }
    const qsizetype at = out.size();
    if (appendPgParameter(out, value).null) {
        out += "\\N";
        return;
    }
    const char* const written = out.constData();
    const qsizetype size = out.size();
    qsizetype first = at;
    while (first < size && copyEscape(written[first]) == nullptr)
        ++first;
    if (first == size)
        return;
    const QByteArray text = out.mid(first);
    out.truncate(first);
    // The characters between two escaped ones are appended together.
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char* escaped = copyEscape(text.at(i));
        if (escaped == nullptr)
            continue;
        out.append(text.constData() + from, i - from);
        out += escaped;
        from = i + 1;
    }
    out.append(text.constData() + from, text.size() - from);
}

} // namespace

std::optional<int> CQoPostgresDriver::CopyRowsIn(CQodbs& db, const QString& table, const QStringList& columns,
                                                 int rowCount, const std::function<void(int, QVariantList&)>& fill) const
{
    QSqlDatabase& handle = Handle(db);
    PGconn* conn = pgHandle(handle);
    if (conn == nullptr)
        return std::nullopt;
    const QString text = QStringLiteral("Copy %1(%2) From Stdin").arg(table, columns.join(u','));
    if (db.IsInTransaction() && TransactionFailed(handle))
        return 0;
    QSqlError gone;
    if (ConnectionGone(handle, &gone)) {
        ReportCommandError(db, gone, text);
        return 0;
    }
    const auto failed = [&](PGresult* result) {
        const QSqlError error = serverError(conn, result);
        PQclear(result);
        // The connection is left ready for the next statement.
        while (PGresult* rest = PQgetResult(conn))
            PQclear(rest);
        ReportCommandError(db, error, text);
        return 0;
    };
    CQodbs::CountStatement();
    PGresult* started = PQexec(conn, text.toUtf8().constData());
    if (PQresultStatus(started) != PGRES_COPY_IN)
        return failed(started);
    PQclear(started);
    // Sent in pieces of 16 kB as they are written: the server stores the first rows while the
    // rest are being written (750 rows of the book are copied in 13 ms instead of 20, which had
    // the server wait for the whole text), and a large table is never held twice in memory.
    constexpr qsizetype kPiece = 1 << 14;
    QByteArray piece;
    piece.reserve(2 * kPiece);
    QVariantList values;
    QString refusal;
    for (int row = 0; row < rowCount && refusal.isEmpty(); ++row) {
        values.clear();
        fill(row, values);
        if (values.size() != columns.size()) {
            refusal = QStringLiteral("Parameter count mismatch");
            break;
        }
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i > 0)
                piece += '\t';
            appendCopyField(piece, values.at(i));
        }
        piece += '\n';
        if ((piece.size() >= kPiece || row + 1 == rowCount)
            && PQputCopyData(conn, piece.constData(), int(piece.size())) != 1)
            refusal = QString::fromUtf8(PQerrorMessage(conn));
        // Emptied, its memory kept for the next piece.
        if (piece.size() >= kPiece)
            piece.resize(0);
    }
    // A refused row ends the copy with an error: the server then writes none of the rows.
    if (PQputCopyEnd(conn, refusal.isEmpty() ? nullptr : refusal.toUtf8().constData()) != 1)
        return failed(nullptr);
    PGresult* result = PQgetResult(conn);
    if (PQresultStatus(result) != PGRES_COMMAND_OK)
        return failed(result);
    const int written = QByteArray(PQcmdTuples(result)).toInt();
    PQclear(result);
    while (PGresult* rest = PQgetResult(conn))
        PQclear(rest);
    db.SetRowsAffected(written);
    return written;
}

// ----------------------------------------------------------------------------- catalogue

QString CQoPostgresDriver::TableListSql() const
{
    return QStringLiteral("select table_name from information_schema.tables where table_schema = current_schema() "
                          "and table_type = 'BASE TABLE' order by table_name");
}

QString CQoPostgresDriver::CatalogueSql(bool withColumns) const
{
    return withColumns ? QStringLiteral("select table_name, column_name from information_schema.columns "
                                        "where table_schema = current_schema()")
                       : QStringLiteral("select table_name from information_schema.tables "
                                        "where table_schema = current_schema()");
}

QString CQoPostgresDriver::ColumnListSql() const
{
    return QStringLiteral("select column_name, data_type, character_maximum_length, numeric_precision, "
                          "numeric_scale from information_schema.columns where table_schema = "
                          "current_schema() and lower(table_name) = lower(?) order by ordinal_position");
}

QString CQoPostgresDriver::StoredColumnType(const QSqlQuery& row) const
{
    const QString type = row.value(1).toString();
    QString full = type;
    if (type == u"character varying" || type == u"character") {
        if (!row.value(2).isNull())
            full += QStringLiteral("(%1)").arg(row.value(2).toInt());
    } else if (type == u"numeric" && !row.value(3).isNull()) {
        full += QStringLiteral("(%1,%2)").arg(row.value(3).toInt()).arg(row.value(4).toInt());
    }
    return full;
}

QString CQoPostgresDriver::IndexListSql() const
{
    return QStringLiteral("select distinct i.relname, pg_get_indexdef(i.oid) from pg_index x "
                          "join pg_class i on i.oid = x.indexrelid join pg_class t on t.oid = x.indrelid "
                          "join pg_attribute a on a.attrelid = t.oid and a.attnum = any(x.indkey) "
                          "where pg_table_is_visible(t.oid) and lower(t.relname) = lower(?) "
                          "and lower(a.attname) = lower(?) order by 1");
}

// ----------------------------------------------------------------------------- declarations

QString CQoPostgresDriver::ColumnType(const CQoDbCol& column) const
{
    switch (column.type) {
    case QoTypeCurrency:
        return QStringLiteral("numeric(19,4)");
    case QoTypeBoolean:
        return QStringLiteral("smallint");
    case QoTypeFileTime:
        return QStringLiteral("timestamp");
    case QoTypeLongVarWChar:
        return QStringLiteral("varchar(%1)").arg(column.width);
    default:
        return TranslateSqlDialect(GetColumnSqlType(column), Engine());
    }
}

QString CQoPostgresDriver::ServerTimeSql() const
{
    return QStringLiteral("Select ") + ServerTimeExpression();
}

QString CQoPostgresDriver::ServerTimeExpression() const
{
    return QStringLiteral("to_char(localtimestamp, 'YYYYMMDDHH24:MI:SS')");
}

bool CQoPostgresDriver::BeginTransaction(QSqlDatabase& handle, QSqlError* error, QString* clock) const
{
    PGconn* conn = pgHandle(handle);
    if (clock == nullptr || conn == nullptr || PQtransactionStatus(conn) != PQTRANS_IDLE)
        return CQoDbDriver::BeginTransaction(handle, error, clock);
    clock->clear();
    // The clock stands at the transaction's start, so it is read with the begin, in the same
    // round trip: the log lines of the transaction then take no statement of their own for it.
    const QByteArray sql = "BEGIN;" + ServerTimeSql().toUtf8();
    PGresult* result = PQexec(conn, sql.constData());
    const bool read = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1;
    if (read)
        *clock = QString::fromUtf8(PQgetvalue(result, 0, 0));
    else
        *error = QSqlError(QStringLiteral("QPSQL: Could not begin transaction"), serverError(conn, result).databaseText(),
                           QSqlError::TransactionError,
                           result ? QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QString());
    PQclear(result);
    // A begin that went through without its clock is no transaction to go on with.
    if (!read && PQtransactionStatus(conn) != PQTRANS_IDLE)
        PQclear(PQexec(conn, "ROLLBACK"));
    return read;
}

// ----------------------------------------------------------------------------- data files

bool CQoPostgresDriver::CreateDatabase(CQodbs& db, const QString& name, const CQoConnInfo& info) const
{
    QString database;
    if (!plainDatabaseName(QFileInfo(name).completeBaseName(), database)) {
        db.ReportError(QStringLiteral("数据库名称“%1”不合规则！").arg(name));
        return false;
    }
    if (!db.Open(QLatin1String(kQoMaintenanceDb), info, false))
        return false;
    if (db.DatabaseExists(database)) {
        Disconnect(db);
        db.ReportError(QStringLiteral("目标数据库“%1”已存在").arg(database));
        return false;
    }
    bool created = false;
    KeptError createError;
    {
        CQoShowErrors quiet(&db, false);
        // Texts order by their bytes, as in an SQLite data file, whatever the server's locale.
        created = db.Execute(QStringLiteral("Create Database %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C'")
                                 .arg(database));
        createError = KeepError(db);
        if (!created) {
            // A database that exists afterwards counts as created.
            QStringList found;
            created = db.QueryColumns(QStringLiteral("Select datname From pg_database Where datname='%1'").arg(database),
                                      &found, 1)
                == 1;
        }
    }
    if (!created) {
        RestoreError(db, createError);
        if (db.GetShowErrors())
            ShowLastError(db);
        Disconnect(db);
        return false;
    }
    RememberInfo(db, info);
    Disconnect(db);
    return db.Open(database, info, false);
}

bool CQoPostgresDriver::DatabaseExists(CQodbs& db, const QString& name) const
{
    if (!db.IsOpen())
        return false;
    QSqlQuery q(Handle(db));
    q.prepare(QStringLiteral("select count(*) from pg_database where datname = ?"));
    q.addBindValue(serverName(name));
    if (!q.exec() || !q.next()) {
        db.ReportSqlError(QString(), true, q.lastError());
        return false;
    }
    return q.value(0).toInt() > 0;
}

bool CQoPostgresDriver::IsLocalServer(const CQoConnInfo& info) const
{
    QString host = info.server.trimmed();
    const qsizetype comma = host.lastIndexOf(u',');
    if (comma >= 0)
        host = host.left(comma).trimmed();
    // A socket folder, or no host at all, is this computer.
    if (host.isEmpty() || host.startsWith(u'/') || host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        return true;
    static const QStringList loopback = {QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), QStringLiteral("::1")};
    return loopback.contains(host, Qt::CaseInsensitive) || host.compare(GetComputerNameText(), Qt::CaseInsensitive) == 0;
}

QString CQoPostgresDriver::DatabaseFile(CQodbs& db, const QString& database) const
{
    // A server database has no file of its own that a caller could use: its name stands for it.
    return DatabaseExists(db, database) ? serverName(database) : QString();
}

bool CQoPostgresDriver::ForceSingleUser(CQodbs& db, const QString& database) const
{
    if (!db.IsOpen())
        return false;
    QSqlQuery q(Handle(db));
    q.prepare(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                             "where datname = ? and pid <> pg_backend_pid()"));
    q.addBindValue(serverName(database));
    if (!q.exec()) {
        db.ReportSqlError(QString(), true, q.lastError());
        return false;
    }
    // Terminating only signals the sessions: the copy or drop that follows would still find a
    // session that has not exited yet, so wait (at most five seconds) until they are gone.
    QSqlQuery left(Handle(db));
    left.prepare(QStringLiteral("select count(*) from pg_stat_activity where datname = ? and pid <> pg_backend_pid()"));
    left.bindValue(0, serverName(database));
    for (int tries = 0; tries < 100; ++tries) {
        if (!left.exec() || !left.next() || left.value(0).toInt() == 0)
            break;
        QThread::msleep(50);
    }
    return true;
}

bool CQoPostgresDriver::DropDatabase(CQodbs& db, const QString& name, const CQoConnInfo& info) const
{
    if (!IsSqlIdentifier(name.trimmed()) || isMaintenance(name)) {
        db.ReportError(QStringLiteral("数据库名称“%1”不合规则！").arg(name));
        return false;
    }
    if (!db.Open(QLatin1String(kQoMaintenanceDb), info, false))
        return false;
    if (!DatabaseExists(db, name)) {
        db.Close();
        db.ReportError(QStringLiteral("数据库“%1”不存在！").arg(name));
        return false;
    }
    ForceSingleUser(db, name);
    const bool ok = db.Execute(QStringLiteral("Drop Database ") + serverName(name));
    db.Close();
    return ok;
}

bool CQoPostgresDriver::ChangePassword(CQodbs& db, const QString& user, const QString& newPassword) const
{
    const QString role = user.isEmpty() ? db.GetConnInfo().user : user;
    if (!IsSqlIdentifier(role)) {
        db.ReportError(QStringLiteral("用户名“%1”不合规则！").arg(role));
        return false;
    }
    if (newPassword.isEmpty())
        return db.Execute(QStringLiteral("Alter Role %1 Password NULL").arg(role));
    if (!CheckThread(db))
        return false;
    // The server's statement log and error reports would keep a password sent as text; the
    // verifier made here is all the server needs to check a login.
    const QString verifier = passwordVerifier(Handle(db), role.toLower(), newPassword);
    if (verifier.isEmpty()) {
        const QString why = pgConnectionMessage(Handle(db));
        db.ReportError(QStringLiteral("用户“%1”的密码未能设置！").arg(role) + (why.isEmpty() ? QString() : u'\n' + why));
        return false;
    }
    return db.ExecuteSecret(QStringLiteral("Alter Role %1 Password %2").arg(role, QuoteText(verifier)));
}

bool CQoPostgresDriver::CheckCopyTarget(CQodbs& db, const QString& source, const QString& target,
                                        QString* sourceFile) const
{
    if (!IsSqlIdentifier(target.trimmed()) || !IsSqlIdentifier(source.trimmed())) {
        db.ReportError(QStringLiteral("数据库名称“%1”不合规则！").arg(IsSqlIdentifier(source.trimmed()) ? target : source));
        return false;
    }
    if (DatabaseExists(db, target)) {
        db.ReportError(QStringLiteral("目标数据库“%1”已存在").arg(target));
        return false;
    }
    const QString file = DatabaseFile(db, source);
    if (sourceFile)
        *sourceFile = file;
    return true;
}

bool CQoPostgresDriver::RenameDatabase(CQodbs& db, const QString& oldName, const QString& newName) const
{
    if (!isMaintenance(db.GetDataFileName(true)) || !db.IsOpen()) {
        const CQoConnInfo info = db.GetConnInfo();
        if (!db.Open(QLatin1String(kQoMaintenanceDb), info, false))
            return false;
    }
    if (!db.CheckCopyTarget(oldName, newName, nullptr))
        return false;
    if (!DatabaseExists(db, oldName)) {
        db.ReportError(QStringLiteral("%1 --> %2，改名失败").arg(oldName, newName));
        return false;
    }
    const std::optional<bool> renamed = RenameDatabases(db, {oldName}, {newName});
    return renamed.value_or(false);
}

// A connection closed a moment ago (our own, or a client that just quit) stays listed until its
// server process has ended: such ones get two seconds before a database counts as in use.
static int SettledOtherSessions(const CQoPostgresDriver& driver, CQodbs& db, const QStringList& databases)
{
    for (int wait = 0;; ++wait) {
        const int others = driver.CountOtherSessions(db, databases);
        if (others <= 0 || wait == 20)
            return others;
        QThread::msleep(100);
    }
}

bool CQoPostgresDriver::DeleteDataFile(CQodbs& db, const QString& name, const CQoConnInfo& info) const
{
    if (!IsSqlIdentifier(name.trimmed()) || isMaintenance(name)) {
        db.ReportError(QStringLiteral("数据库名称“%1”不合规则！").arg(name));
        return false;
    }
    if (!db.Open(QLatin1String(kQoMaintenanceDb), info, false))
        return false;
    if (!DatabaseExists(db, name)) {
        db.Close();
        db.ReportError(QStringLiteral("数据库“%1”不存在！").arg(name));
        return false;
    }
    // Whoever works in the database keeps his work; the server itself refuses the drop to a
    // session that connects in between.
    const int others = SettledOtherSessions(*this, db, {name});
    bool ok = others == 0;
    if (others > 0)
        db.SetErrorText(QStringLiteral("数据库“%1”正在被其他用户使用，不能删除！").arg(name));
    if (ok)
        ok = db.Execute(QStringLiteral("Drop Database ") + serverName(name));
    db.Close();
    return ok;
}

std::optional<bool> CQoPostgresDriver::RenameDatabases(CQodbs& db, const QStringList& oldNames,
                                                       const QStringList& newNames) const
{
    if (!isMaintenance(db.GetDataFileName(true)) || !db.IsOpen()) {
        const CQoConnInfo info = db.GetConnInfo();
        if (!db.Open(QLatin1String(kQoMaintenanceDb), info, false))
            return false;
    }
    for (const QString& name : oldNames + newNames) {
        if (!IsSqlIdentifier(serverName(name)) || isMaintenance(name)) {
            db.ReportError(QStringLiteral("数据库名称“%1”不合规则！").arg(name));
            return false;
        }
    }
    // Users of a database keep their work: the rename waits for them to leave instead of
    // ending their sessions (the server refuses it anyway while anybody is connected).
    const int others = SettledOtherSessions(*this, db, oldNames);
    if (others != 0) {
        if (others > 0)
            db.ReportError(QStringLiteral("数据库正在被其他用户使用，不能改名！"));
        return false;
    }
    // The server renames databases inside a transaction: all names change, or none.
    bool ok = db.BeginTrans();
    for (int i = 0; ok && i < oldNames.size(); ++i)
        ok = db.Execute(QStringLiteral("Alter Database %1 Rename To %2").arg(serverName(oldNames[i]), serverName(newNames[i])));
    if (ok)
        return db.CommitTrans();
    if (db.IsInTransaction())
        db.RollbackTrans(false);
    return false;
}

int CQoPostgresDriver::CountOtherSessions(CQodbs& db, const QStringList& databases) const
{
    if (!db.IsOpen())
        return -1;
    int count = 0;
    QSqlQuery q(Handle(db));
    q.prepare(QStringLiteral("select count(*) from pg_stat_activity where datname = ? and pid <> pg_backend_pid()"));
    for (const QString& name : databases) {
        q.addBindValue(serverName(name));
        if (!q.exec() || !q.next()) {
            db.ReportSqlError(QString(), true, q.lastError());
            return -1;
        }
        count += q.value(0).toInt();
    }
    return count;
}

bool CQoPostgresDriver::ListDatabaseSet(CQodbs& db, const QString& oldCode, const QString& newCode,
                                        const QString& prefix, bool yearSuffix, QStringList& oldNames,
                                        QStringList& newNames) const
{
    if (!IsSqlIdentifier(prefix + oldCode) || !IsSqlIdentifier(prefix + newCode)) {
        db.ReportError(QStringLiteral("数据库名称“%1”不合规则！").arg(prefix + newCode));
        return false;
    }
    const int length = int(prefix.size() + oldCode.size()) + (yearSuffix ? 4 : 0);
    QSqlQuery q(Handle(db));
    q.prepare(QStringLiteral("select datname from pg_database where datname like ? escape '\\' "
                             "and length(datname) = ? order by datname"));
    QString like = serverName(prefix + oldCode);
    like.replace(u'\\', QStringLiteral("\\\\")).replace(u'_', QStringLiteral("\\_")).replace(u'%', QStringLiteral("\\%"));
    q.addBindValue(like + u'%');
    q.addBindValue(length);
    if (!q.exec()) {
        db.ReportSqlError(QString(), true, q.lastError());
        return false;
    }
    while (q.next()) {
        const QString name = q.value(0).toString();
        oldNames << name;
        newNames << serverName(prefix + newCode) + name.mid(prefix.size() + oldCode.size());
    }
    return true;
}

bool CQoPostgresDriver::CopyDatabase(CQodbs& db, const QString& source, const QString& stamp, const QString& tail,
                                     QString& target) const
{
    QString comment;
    QString latin;
    const bool named = target.isEmpty();
    if (named) {
        // A database name takes only Latin letters, digits and "_": the rest of the tail (the
        // name of an operation in Chinese, say) is left out of the name and kept as the copy's
        // comment instead.
        for (const QChar c : serverName(tail)) {
            if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || (c == u'_' && !latin.endsWith(u'_')))
                latin += c;
        }
        if (latin != serverName(tail))
            comment = tail.trimmed().mid(tail.trimmed().startsWith(u'_') ? 1 : 0);
        while (latin.endsWith(u'_'))
            latin.chop(1);
    }
    const CQoConnInfo info = db.GetConnInfo();
    if (!db.Open(QLatin1String(kQoMaintenanceDb), info, false))
        return false;
    // A name of our making never meets an earlier copy of the same second.
    if (named)
        target = MakeUniqueStampedName(
            stamp, [&](const QString& s) { return serverName(source) + u'_' + s + latin; },
            [&](const QString& name) { return DatabaseExists(db, name); });
    target = serverName(target);
    bool ok = db.CheckCopyTarget(source, target, nullptr);
    if (ok) {
        // The server copies a database only while nobody is connected to it.
        ForceSingleUser(db, source);
        ok = db.Execute(QStringLiteral("Create Database %1 Template %2").arg(target, serverName(source)));
        if (ok && !comment.isEmpty())
            ok = db.Execute(QStringLiteral("Comment On Database %1 Is '%2'").arg(target, EscapeLiteral(comment)));
    }
    const bool reopened = db.Open(source, info, false);
    return ok && reopened;
}

int CQoPostgresDriver::ListDatabases(CQodbs& db, QStringList& out) const
{
    return db.QueryColumns(
        QStringLiteral("Select datname From pg_database Where datallowconn And Not datistemplate Order By datname"),
        &out, 1);
}

// ----------------------------------------------------------------------------- replacing a data file

QString CQoPostgresDriver::SideDatabaseName(const QString& live, const QString& tag) const
{
    return serverName(live) + u'_' + serverName(tag);
}

bool CQoPostgresDriver::RemoveSideDatabase(CQodbs& db, const QString& side, const CQoConnInfo& info) const
{
    if (!IsSqlIdentifier(side) || isMaintenance(side)) {
        db.SetErrorText(QStringLiteral("数据库名称“%1”不合规则！").arg(side));
        return false;
    }
    CQodbs admin(QoDbServer);
    CQoShowErrors quiet(&admin, false);
    if (!admin.Open(QLatin1String(kQoMaintenanceDb), info, false)) {
        db.SetErrorText(admin.GetLastError());
        return false;
    }
    if (!DatabaseExists(admin, side))
        return true;
    ForceSingleUser(admin, side);
    if (!admin.Execute(QStringLiteral("Drop Database ") + side)) {
        db.SetErrorText(admin.GetLastError());
        return false;
    }
    return true;
}

bool CQoPostgresDriver::ReplaceDatabase(CQodbs& db, const QString& live, const QString& side,
                                        const CQoConnInfo& info) const
{
    const QString current = serverName(live);
    const QString old = SideDatabaseName(live, QStringLiteral("old"));
    if (!IsSqlIdentifier(current) || !IsSqlIdentifier(side) || !IsSqlIdentifier(old) || isMaintenance(current)) {
        db.SetErrorText(QStringLiteral("数据库名称“%1”不合规则！").arg(live));
        return false;
    }
    Disconnect(db);
    CQodbs admin(QoDbServer);
    CQoShowErrors quiet(&admin, false);
    if (!admin.Open(QLatin1String(kQoMaintenanceDb), info, false)) {
        db.SetErrorText(admin.GetLastError());
        return false;
    }
    // A leftover of an attempt that ended between the renames and the drop.
    if (DatabaseExists(admin, old) && !admin.Execute(QStringLiteral("Drop Database ") + old)) {
        db.SetErrorText(admin.GetLastError());
        return false;
    }
    const int others = SettledOtherSessions(*this, admin, {live});
    if (others != 0) {
        if (others > 0)
            db.SetErrorText(QStringLiteral("数据文件“%1”正在被其他用户使用，无法替换！").arg(live));
        else
            db.SetErrorText(admin.GetLastError());
        return false;
    }
    // Both renames or neither: the server refuses the first while anybody is connected.
    bool ok = admin.BeginTrans() && admin.Execute(QStringLiteral("Alter Database %1 Rename To %2").arg(current, old))
        && admin.Execute(QStringLiteral("Alter Database %1 Rename To %2").arg(side, current));
    if (ok)
        ok = admin.CommitTrans();
    else if (admin.IsInTransaction())
        admin.RollbackTrans(false);
    if (!ok) {
        db.SetErrorText(QStringLiteral("数据文件“%1”未能替换：%2").arg(live, admin.GetLastError()));
        return false;
    }
    // The old data file is gone with the swap; a drop that fails now is retried next time.
    admin.Execute(QStringLiteral("Drop Database ") + old);
    return true;
}
