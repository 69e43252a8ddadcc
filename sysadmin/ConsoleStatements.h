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

// What a trial or a run of the console's statement came to. A refusal carries the whole text
// the console shows; a data file that stayed as it was is said first.
struct QoConsoleOutcome {
    // The rows the statement touched, or -1 when it was refused.
    int rows = -1;
    QString message;
    bool Refused() const { return rows < 0; }
};

// Runs the statement in a transaction of its own that is then rolled back, so that its row
// count is known and nothing stays changed or locked while the operator is asked.
QoConsoleOutcome TryConsoleStatement(CQodbs* db, const QString& sql);

// Runs the statement for good: it is kept, with one log line (single quotes written as double
// quotes), only when it touches the rows the trial counted; anything else rolls it back.
QoConsoleOutcome RunConsoleStatement(CQodbs* db, const QString& sql, int countedRows);
