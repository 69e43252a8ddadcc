/*
 * Reaches the engine's own handle under a Qt connection and asks it what the Qt interface leaves
 * out, such as transaction state, server process and session settings. Every question first
 * fetches the handle through one checked template, so a connection of the other engine gives a
 * plain false, zero or empty answer. The handles still belong to Qt's driver and are not closed
 * here.
 */
#include "foundation/database/QodbsNative.h"

#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>

namespace {

template <typename T>
T* handleOf(const QSqlDatabase& db, const char* typeName)
{
    if (!db.isValid() || db.driver() == nullptr)
        return nullptr;
    const QVariant v = db.driver()->handle();
    // The variant holds a pointer of the named type, so constData() points to that pointer and the
    // cast below needs one more dereference. The name must match first, or the cast would read
    // another engine's pointer as T.
    if (!v.isValid() || qstrcmp(v.typeName(), typeName) != 0)
        return nullptr;
    return *static_cast<T* const*>(v.constData());
}

} // namespace

sqlite3* SqliteHandle(const QSqlDatabase& db)
{
    return handleOf<sqlite3>(db, "sqlite3*");
}

pg_conn* PostgresHandle(const QSqlDatabase& db)
{
    return handleOf<pg_conn>(db, "pg_conn*");
}

int PostgresBackendPid(const QSqlDatabase& db)
{
    PGconn* conn = PostgresHandle(db);
    return conn != nullptr ? PQbackendPID(conn) : 0;
}

bool PostgresConnectionLost(const QSqlDatabase& db)
{
    PGconn* conn = PostgresHandle(db);
    return conn != nullptr && PQstatus(conn) == CONNECTION_BAD;
}

QString PostgresConnectionMessage(const QSqlDatabase& db)
{
    PGconn* conn = PostgresHandle(db);
    return conn != nullptr ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : QString();
}

bool PostgresStringsConform(const QSqlDatabase& db)
{
    PGconn* conn = PostgresHandle(db);
    const char* value = conn != nullptr ? PQparameterStatus(conn, "standard_conforming_strings") : nullptr;
    return value != nullptr && qstrcmp(value, "on") == 0;
}

bool PostgresTransactionFailed(const QSqlDatabase& db)
{
    PGconn* conn = PostgresHandle(db);
    return conn != nullptr && PQtransactionStatus(conn) == PQTRANS_INERROR;
}

QString PostgresPasswordVerifier(const QSqlDatabase& db, const QString& role, const QString& password)
{
    PGconn* conn = PostgresHandle(db);
    if (conn == nullptr)
        return QString();
    QByteArray secret = password.toUtf8();
    char* made = PQencryptPasswordConn(conn, secret.constData(), role.toUtf8().constData(), "scram-sha-256");
    // Wipes the UTF-8 copy before the null check can return, so both outcomes pass here; the
    // caller's QString keeps its text.
    secret.fill('\0');
    if (made == nullptr)
        return QString();
    // Copied into a QString first, because libpq allocated the text and PQfreemem releases it.
    const QString verifier = QString::fromLatin1(made);
    PQfreemem(made);
    return verifier;
}

bool EngineTransactionOpen(const QSqlDatabase& db)
{
    // SQLite leaves autocommit mode while a transaction is open, so 0 means open.
    if (sqlite3* handle = SqliteHandle(db))
        return sqlite3_get_autocommit(handle) == 0;
    PGconn* conn = PostgresHandle(db);
    if (conn == nullptr)
        return false;
    const PGTransactionStatusType status = PQtransactionStatus(conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}
