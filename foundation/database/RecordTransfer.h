#pragma once

#include "foundation/records/CQords.h"

#include <QString>

class CQodbs;

// The operations of the record base that move whole sets of rows: the rows of a range of
// years, a whole table, the rows of one unit between two data files. Each answers false when
// an SQL step fails, with the connection's last error as that step left it.

// Deletes the rows whose year lies between first and last (a negative year leaves that side
// open; both open: every row with a year). Nothing is deleted, and true returned, for a table
// without a year, or in mode 1 when the table names a fifth period text.
bool DeletePeriodRange(const CQords& record, CQodbs* db, int nTab, int mode, int firstYear, int lastYear);
// Copies the table whole from source into destination; a table with a year is copied per
// period elsewhere and is left alone here (true).
bool CopyWholeTable(const CQords& record, CQodbs* source, CQodbs* destination, int nTab);
// Copies the rows of oldUnit from the source's table into the destination, where they carry
// newUnit; the destination's own rows of oldUnit stay as they were. All or nothing. True at
// once for a table without units. A class that merges its rows (code tables) does so instead
// (CQoTableClass::UpdateReferences).
bool UpdateReferences(const CQords& record, int nTab, const QString& newUnit, CQodbs* destination,
                      const QString& oldUnit, CQodbs* source);
