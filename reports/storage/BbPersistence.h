#pragma once

#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

class CQobb;
class CQodbs;

// How a report table (CQobb) is kept in the eight report tables: the records each member
// becomes, how read records set the members again, and loading and saving a report's master
// table, a sub-table and its directory rows. Results follow the record layer: 1 success, 0 a
// refusal or a missing row, below 0 a database error; the reason stays in the connection.

// The widest text a cell, a formula or a sub-table value may have in storage.
inline constexpr int kBbValueWidth = 250;

// Inserts rows of a report table in the quickest form of the engine; inside a transaction.
int InsertReportRows(const CQords& prototype, CQodbs* db, QList<CQords>& records);

// ---- Records of one report ----
void MakeHeaderRecord(const CQobb& bb, int nNo, CQords& out);
void ApplyHeaderRecord(CQobb& bb, const CQords& record);
void MakePageSetupRecord(const CQobb& bb, int nNo, CQords& out);
void ApplyPageSetupRecord(CQobb& bb, const CQords& record);
void MakePageBreakRecords(const CQobb& bb, int nNo, QList<CQords>& out);
void ApplyPageBreakRecords(CQobb& bb, const QList<CQords>& records);
void MakeSizeRecords(const CQobb& bb, int nNo, QList<CQords>& out);
void ApplySizeRecords(CQobb& bb, const QList<CQords>& records);
// Only the formats that differ from their default, then the consolidation script in pieces.
void MakeFormatRecords(const CQobb& bb, int nNo, QList<CQords>& out);
void ApplyFormatRecords(CQobb& bb, const QList<CQords>& records);
// Parts 0 to 2 of every cell and the audit formulas; empty texts make no record. The texts
// are as held (the table's insert stores the apostrophes).
void MakeTextRecords(const CQobb& bb, int nNo, QList<CQords>& out);
// The records as stored (apostrophes as U+000F) or as held.
void ApplyTextRecords(CQobb& bb, const QList<CQords>& records);
// The sub-table values (part 3, or the whole text with wholeTexts) and the sub-table notes.
void MakeSubTableRecords(const CQobb& bb, const QString& unit, const QString& host, int nNo, const QString& sSubNo,
                         bool wholeTexts, QList<CQords>& out);
void ApplySubTableRecords(CQobb& bb, bool valuesOnly, const QList<CQords>& records);
void MakeDirectoryRecord(const CQobb& bb, int nNo, const QString& sSubNo, CQords& out);
void ApplyDirectoryRecord(CQobb& bb, const CQords& record);

// ---- Loading and saving ----
// The master table and, for a sub-table number, that sub-table of the unit and host. A
// values-only load reads no page set-up and no variables and leaves only the values in the
// cells. 1, else the failing read's result (0 when the header, page set-up or directory row
// is missing).
int LoadReport(CQobb& bb, const QString& unit, const QString& host, int nNo, const QString& sSubNo,
               bool valuesOnly, CQodbs* db);
// Writes the master table (and the sub-table's values and directory row for a sub-table
// number) all or nothing; with incremental and a saved copy, tables whose records did not
// change are not written. A text too wide for its column refuses the save naming the cell.
// 1 or 0.
int SaveReportMaster(CQobb& bb, const QString& unit, const QString& host, const CQobb* saved, bool incremental,
                     int nNo, const QString& sSubNo, CQodbs* db);
inline int SaveReport(CQobb& bb, const QString& unit, const QString& host, int nNo, const QString& sSubNo,
                      CQodbs* db)
{
    return SaveReportMaster(bb, unit, host, nullptr, false, nNo, sSubNo, db);
}
// The header row and the report's name; the select's result when no header is read.
int LoadReportHeader(CQobb& bb, int nNo, CQodbs* db);
int LoadReportDirectoryNames(CQobb& bb, int nNo, const QString& sSubNo, CQodbs* db);
// The rows read, -1 on error.
int LoadReportSubTable(CQobb& bb, const QString& unit, const QString& host, int nNo, const QString& sSubNo,
                       bool valuesOnly, CQodbs* db);
int SaveReportSubTable(const CQobb& bb, const QString& unit, const QString& host, int nNo, const QString& sSubNo,
                       bool wholeTexts, CQodbs* db);
int WriteReportDirectoryRow(const CQobb& bb, int nNo, const QString& sSubNo, CQodbs* db);

// Loads a report named "data file\number\sub-table" values-only. The data file open on db
// (or an empty data-file part) is read on db itself, so that a run inside a transaction sees
// what it wrote; another data file is opened read-only, only when it exists and is one of
// ours. -1 when the name does not split or the file cannot be opened (the reason in db).
int LoadReportFromDataFile(CQobb& bb, const QString& unit, const QString& host, const QString& reference,
                           CQodbs* db);

// The report services of the formula calculator, answered from the report tables.
void InstallReportStorageServices();

// Merges the report definitions of source into target: a report target lacks is copied whole
// (master table, directory row, variables); one both have must agree in its row and column
// counts, else the merge stops with the count message as target's last error. 1 or 0; the
// caller owns the transaction.
int MergeReportDefinitions(CQodbs* target, CQodbs* source);

// The codes of the report's secondary hosts for the unit, below code: an empty text first,
// then the codes of the table DEPTAB names, which must be a coded table of the list (its name
// goes into the SQL). Without one the list is one empty text and the result 0; else the
// number of codes read, -1 on error.
int ListSecondaryHosts(const CQobb& bb, CQodbs* db, const QString& unit, const QString& code,
                       const QList<CQoTable>& tables, QStringList& out);
