#pragma once

#include <QList>
#include <QString>

class CQoArchive;
class CQodbs;
struct CQoProvide;

// The report module's share of a data file's life: its upgrade, a new year file, the import of
// a unit, and the entries it gives to the data archive and to data provision.

// The class of a report's archive entry ("QobbDoc_<number>") and the key of the provision
// group ("bb", its items "bb_<number>").
inline constexpr char kBbArchiveClass[] = "QobbDoc";
inline constexpr char kBbProvideGroup[] = "bb";

// The numbers of every report, in directory order; false when the directory cannot be read.
bool ListReportNumbers(CQodbs* db, QList<int>& numbers);

// Adds the secondary-host columns to a data file whose header table lacks them; 1 when the
// tables are as they should be (a data file without report tables gets them whole from their
// declarations), 0 on failure.
int UpgradeReportTables(CQodbs* db);
// Removes the year sub-tables outside the new file's years and writes the directory rows of
// the periods of those years, in one transaction; 1 when done, 0 on failure.
int PrepareReportsForNewYear(CQodbs* db, int startYear, int year, const QString& closedPeriod);
// The directory's master entries travel with the report definitions; the target keeps only
// the sub-tables of the year. One transaction on the target; 1 when done, 0 on failure.
int CopyReportsToYearFile(CQodbs* target, CQodbs* source, int year);
// Merges the source's report definitions, then copies the unit's sub-table figures, in one
// transaction on the target; 1 when done, 0 on failure.
int ChangeReportUnitCode(const QString& targetUnit, CQodbs* target, const QString& sourceUnit, CQodbs* source);

// One archive entry "QobbDoc_<number>" per report of the module, in directory order; the
// list's size, -1 when the directory cannot be read.
int ListReportArchiveEntries(CQodbs* db, int module, QList<CQoArchive>& items);
// The group "会计报表" (key "bb") with one item "bb_<number>" per report, when there is a
// report; the list's size, -1 when the directory cannot be read.
int ListReportProvideFormats(CQodbs* db, int module, QList<CQoProvide>& items);

// The name of a report's sheet in a workbook: "<number>_<name>" with the characters a sheet
// name cannot hold ([]:*?/\) as "_", cut to 31 characters.
QString ReportSheetName(int nNo, const QString& name);
// The sub-table number of a provided period: "N<year>", with "\Y<month>" for a month.
QString ProvidedSubTableNo(const QString& year, const QString& month);
