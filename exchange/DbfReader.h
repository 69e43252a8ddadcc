#pragma once

#include "foundation/records/CQoDbCol.h"
#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

// The most cells (rows times fields kept) a table may bring into memory.
constexpr qint64 kQoDbfMaxCells = 10'000'000;

// An XBase (dBASE/FoxPro .dbf) table read whole: fields of the types C (text, GB18030),
// N and F (numbers), D (dates) and L (logical, as 1 or 0); fields of other types are left out.
// Deleted rows are skipped, and so are rows with a number that is no finite number fitting its
// field (counted in refusedRows). A file beyond the import size, a field of no length, or more
// rows than kQoDbfMaxCells allows with its fields is refused. True on success; error receives
// the reason otherwise.
bool ReadDbfTable(const QString& path, QList<CQords>& rows, CQoDbColArray& columns, QString* error,
                  int* refusedRows = nullptr);
