#pragma once

#include "foundation/database/SqlDialect.h"

#include <QString>

class CQodbs;
struct CQoTable;

// Whether the console may run the text: exactly one statement (a trailing ";" allowed), and
// none that would end or bypass the console's own transaction (transaction control; on SQLite
// attaching, detaching, vacuum and pragmas) or carry a password into the log (roles and users).
bool IsConsoleStatementAllowed(const QString& sql, QoSqlEngine engine);

// The reference block of a declared table for writing statements: statement templates, the
// create statement and one line per stored field, with "\r\n" line ends.
QString BuildTableReference(CQodbs* db, const CQoTable& table);

// The statement's outcome for the operator: how many rows it touched.
QString ConsoleQuestionText(int rows);
