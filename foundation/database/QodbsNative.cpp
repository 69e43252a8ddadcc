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

bool PostgresTransactionFailed(const QSqlDatabase& db)
{
    PGconn* conn = PostgresHandle(db);
    return conn != nullptr && PQtransactionStatus(conn) == PQTRANS_INERROR;
}

bool EngineTransactionOpen(const QSqlDatabase& db)
{
    if (sqlite3* handle = SqliteHandle(db))
        return sqlite3_get_autocommit(handle) == 0;
    PGconn* conn = PostgresHandle(db);
    if (conn == nullptr)
        return false;
    const PGTransactionStatusType status = PQtransactionStatus(conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}
