#pragma once

#include <QString>

class CQodbs;

// The file name of a unit's XML ledger of the national standard of 2004: the unit's name (the
// open data file's when the unit has none) with the characters no file name takes made
// full-width, followed by "2004.xml".
QString GetStdXml2004FileName(CQodbs* db, const QString& unit);

// Writes one unit's accounting year of the open data file as that XML ledger into the folder:
// the ledger's identity, the auxiliary archives, the chart, the balances of month 1 and every
// voucher line of the year. An empty unit code exports every unit's rows together. false
// with the message as the connection's last error when a table cannot be read or the file not
// saved (nothing is left behind then).
bool ExportStdXml2004(CQodbs* db, int year, const QString& unit, const QString& folder);
