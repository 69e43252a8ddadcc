#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CQodbs;

// Chosen cells of one report side by side. An item is a cell name (B12), a special name
// ("KNO" unit code and "NA" unit short name across units, "sSubNo" across periods) or "" (an
// empty column); an item is only ever a column, never part of a statement. Each row holds one
// value per item and then the unit code or the sub-table number. The row count, -1 on error
// (the reason in the connection).

// One row per internal unit whose code begins with the prefix, in code order, with the cells
// of the sub-table (empty where the unit has none).
int ListCellAcrossUnits(CQodbs* db, int nNo, const QString& sSubNo, const QString& unitPrefix,
                        const QStringList& items, QList<QStringList>& rows);
// One row per directory entry of the series of the sub-table (its number without the trailing
// digits as prefix), in number order, with the unit's cells.
int ListCellAcrossPeriods(CQodbs* db, int nNo, const QString& sSubNo, const QString& unit, const QStringList& items,
                          QList<QStringList>& rows);
// The template number for a cell list: the saved one for the same report and list text, else
// the largest saved + 1; 1 when none is saved or the lookup fails.
int FindSavedCellList(CQodbs* db, bool acrossPeriods, int nNo, const QString& listText);
// Records the list under the template (flag, form) once the template exists; 0 on error.
int SaveCellListConditions(CQodbs* db, bool acrossPeriods, int nNo, const QString& listText, int flag, int form);
