#pragma once

#include "foundation/records/CQoDbCol.h"
#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

// An XBase (dBASE/FoxPro .dbf) table read whole: fields of the types C (text, GB18030),
// N and F (numbers), D (dates) and L (logical, as 1 or 0); fields of other types are left out.
// Deleted rows are skipped. True on success; error receives the reason otherwise.
bool ReadDbfTable(const QString& path, QList<CQords>& rows, CQoDbColArray& columns, QString* error);
