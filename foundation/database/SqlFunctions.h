#pragma once

#include <QList>
#include <QString>

#include <sqlite3.h>

// The Access-style functions that neutral SQL texts call. Each is registered on every SQLite
// connection and created in every PostgreSQL data file; engines that have a function of their
// own under the same name and meaning leave its entry empty. iif needs no entry: SQLite has
// it and the PostgreSQL translation rewrites it to CASE.
using QoSqliteFunction = void (*)(sqlite3_context*, int, sqlite3_value**);

struct QoSqlFunction {
    QString name;                       // as the neutral texts call it
    int argCount = 0;                   // number of arguments (-1: any)
    QoSqliteFunction sqlite = nullptr;  // registered on SQLite connections; null when SQLite has it
    QString postgres;                   // "CREATE OR REPLACE FUNCTION ..." text; empty when PostgreSQL has it
};

// The functions known so far: the base set and whatever later subsystems added.
QList<QoSqlFunction> GetQoSqlFunctions();

// Adds a function, or replaces the one of the same name and argument count. Call it before
// the connections that need it are opened.
void AddQoSqlFunction(const QoSqlFunction& function);

// Registers the SQLite implementations on one connection; false with the engine's text in
// *error when one is refused.
bool RegisterSqliteFunctions(sqlite3* db, QString* error);
