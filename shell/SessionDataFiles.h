#pragma once

#include "shell/AppSession.h"

#include <QString>
#include <QStringList>

#include <functional>

class CQoQuestion;
class CQoSession;
class CQodbs;

// The work on whole data files over the modules of a session, in the order they were
// registered: the application object answers with these, and so can a session without
// windows. Each one reaches the modules and the tables through the session it is given.

// Upgrades an older data file in one transaction: missing tables, each module's upgrade, then
// the version marks. 0 leaves the data file as it was, the reason in the connection.
int SessionRepairTables(CQoSession& session, CQodbs* db, int version, int build);
// Asks every module about an operation on the period; 1 the operation may go on. Nothing is
// shown or asked here: a module's question for the operator comes back first (0 with the
// question pending, for the caller to ask and run this again), unless the modules may not ask
// (modules NotAsked: they decide without the operator). Objections refuse the operation: 0
// with them and "不能继续执行！" in refusal, for the caller to show as an error. Doubts become
// the question "…继续吗？" under goOnConsent, whose Yes lets the operation go on (an operation
// that asks about several periods with one CQoQuestion gives each period a bit of its own).
int SessionConfirmWithModules(CQoSession& session, CQodbs* db, int year, int month, CQoQuestion& question,
                              QString* refusal, QoModuleQuestions modules = QoModuleQuestions::Asked,
                              int goOnConsent = kQoModulesGoOnConsent);
// Every module's new year; 0 at the first that fails.
int SessionPrepareNewYear(CQoSession& session, CQodbs* db, int startYear, int year, const QString& closedPeriod);
// -3 no marks or unreadable, -2 newer file, -1 too old to upgrade (older than
// lowestUpgradable), 1 older (upgrade offered), 0 same; the text to show is the connection's
// error text. productTitle names the program where the file does not say who wrote it.
int SessionCheckDataFileVersion(CQoSession& session, CQodbs* db, int* version, int* build, const QString& productTitle,
                                int lowestUpgradable);
// The session's product, version and build as the data file's marks, written by "title（full
// version code版）".
int SessionWriteDataFileVersion(CQoSession& session, CQodbs* db, const QString& productTitle);
// Deletes the rows of the years first..last (a negative year leaves that side open) from every
// module table, all or nothing; mode 1 is the clearing mode. 0 on failure.
int SessionDeleteRangeInTables(CQoSession& session, CQodbs* db, int mode, int firstYear, int lastYear);
// Copies every module table without periods from source into target, then lets each module
// copy what else it keeps for the year; all or nothing, the source only read.
int SessionCopyYearlessTables(CQoSession& session, CQodbs* target, CQodbs* source, int year);
// Asks every module to merge its books of source into target, inside the caller's transaction
// on target. The number of modules that took data, their captions in captions; -1 at the first
// failure, why in target's last error.
int SessionCopyModuleBooks(CQoSession& session, CQodbs* target, CQodbs* source, QStringList* captions);
// Each module's clearing, then the rows of the years first..yearAfterLast-1; all or nothing.
int SessionClearPeriodData(CQoSession& session, CQodbs* db, int firstYear, int yearAfterLast);
// Moves the years from firstNewYear on into the new data file and ends the old one with
// lastKeptYear. A failure leaves both data files as they were, and why in newDb's last error.
// beforeOldCommit runs once the new data file is committed, while the old one's transaction is
// still open; its failure undoes the old one's.
int SessionSplitYearData(CQoSession& session, CQodbs* oldDb, CQodbs* newDb, int lastKeptYear, int firstNewYear,
                         const std::function<bool()>& beforeOldCommit);
