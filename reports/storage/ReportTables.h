#pragma once

#include "foundation/records/CQords.h"

#include <QList>

// The eight report tables, in the order a data file creates them.
void GetReportTables(QList<CQoTable>& out);

// Registers the report table classes and lets the report module list its tables, so that a
// new data file gets them.
void InstallReportTables();
