#pragma once

#include <QSqlDatabase>

#include <sqlite3.h>

struct pg_conn;

// The engines' own handles behind a Qt connection; null when the connection is of the other
// engine or not open.
sqlite3* SqliteHandle(const QSqlDatabase& db);
pg_conn* PostgresHandle(const QSqlDatabase& db);

// The server process of the connection (0 when there is none).
int PostgresBackendPid(const QSqlDatabase& db);

// The server connection is gone (not an error of one statement).
bool PostgresConnectionLost(const QSqlDatabase& db);
// libpq's text about the state of the connection.
QString PostgresConnectionMessage(const QSqlDatabase& db);

// The server reads backslashes in string literals as plain characters (the session's
// standard_conforming_strings is on, as the server reported it last).
bool PostgresStringsConform(const QSqlDatabase& db);

// The open server transaction failed and takes no more statements until it ends.
bool PostgresTransactionFailed(const QSqlDatabase& db);

// The SCRAM-SHA-256 verifier of a role's password, made here by libpq, so that the server is
// told the verifier and never the password; empty when it cannot be made (libpq's text about
// why is PostgresConnectionMessage).
QString PostgresPasswordVerifier(const QSqlDatabase& db, const QString& role, const QString& password);

// The engine itself holds a transaction open on the connection (begun and not yet ended,
// whether or not it failed).
bool EngineTransactionOpen(const QSqlDatabase& db);
