#pragma once

#include <QList>
#include <QString>

class CQodbs;
struct CQoTable;

// The comparison of a data file's tables with their declarations, and their repair. The data
// dictionary's check (CheckDictionaryTables) shows the report and asks before the repair; both
// show the busy window while they work.

// Compares the stored tables with the declared ones: the kinds of difference found (the bits of
// CQodbs::RepairTable; the report in *report, a line a difference), 0 when they match, -1 when
// the data file cannot be read.
int FindDictionaryFaults(CQodbs* db, const QList<CQoTable>& tables, QString* report);

// Repairs the tables in one transaction of db. Of the tables nobody declares only those the
// report names as surplus are dropped, so a table made after the report was read stays. The
// kinds of difference met (what was wrong in *lines), 0 when nothing needed it, -1 when the
// repair failed and was undone (said through the connection's error display).
int RepairDictionaryTables(CQodbs* db, const QList<CQoTable>& tables, const QString& report, QString* lines);
