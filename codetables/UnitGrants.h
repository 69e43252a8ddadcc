#pragma once

#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

class CQodbs;

// How the units' operators column reads for an operator: 1 he holds the unit (an empty
// column holds for everybody), 2 he holds part of it (his code followed by "*"), 0 not.
int UnitGrantState(const QString& oprCode, const QString& operators);
// Keeps the units the operator holds in full or in part; the number kept.
int FilterUnitsHeldBy(const QString& oprCode, QList<CQords>& units);
// Whether the connection is that of the open data file (its file or database name, ignoring
// case).
bool IsOpenDataFile(const CQodbs* db);
