#pragma once

#include <QString>
#include <QStringList>

#include <array>

class CQobb;
class CQodbs;

// The reporting periods of a report: its period-kind flags (one character per kind, "1" on),
// the list of its periods' sub-table numbers and names for a range of years, their directory
// rows, and the removal of the sub-tables that lie outside the years or the kinds. A first
// year below 0 is the data file's start year, a last year below 0 the year after its current
// one.

// Switches kind index (0 to 19) on or off, padding the flags with "0" up to it.
void SetPeriodKind(CQobb& bb, int index, bool on);
// Sets kinds 0 to 6: each on when its number is not 0.
void SetPeriodKinds(CQobb& bb, const std::array<int, 7>& kinds);
// Year, then each month with its days, ten-day periods and half months, then the quarters and
// the halves; then the next year. The number of periods; none when the flags are empty or
// the years are off.
int BuildPeriodList(const CQobb& bb, QStringList& codes, QStringList& names, int firstYear, int lastYear);
// Writes the directory row of every period under its name (the old rows of those periods
// replaced); 1 or 0, all or nothing.
int WriteDirectoryRows(const CQobb& bb, CQodbs* db, int nNo, int firstYear, int lastYear);
// Deletes the report's sub-tables of kinds that are off and of years outside the range (the
// figures and the directory rows), then writes the directory rows of the periods left. All or
// nothing; 1 or 0 (0 also when the report has no header).
int DeleteSubTablesOutsideYears(int nNo, CQodbs* db, int firstYear, int lastYear);
