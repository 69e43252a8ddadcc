#pragma once

#include <QString>

class CQodbs;
class CQoImportTally;

// Reads an XML ledger of the national standard of 2004 into the new data file of the
// connection (of the year given): the chart, whose archives become auxiliary groups 04 to 14
// and then 00 to 03 in the order the accounts name them, the archives' items, the openings
// of month 1, the voucher lines of the year with their directory rows and voucher classes,
// and the operators the vouchers name. Codes the data file holds already are kept. Elements
// whose amounts or dates cannot be used (a voucher dated outside the year among them) and
// vouchers that do not balance are left out and counted in the tally. false with the message
// as the connection's last error when the file cannot be loaded or a row not written; the
// caller's transaction then undoes what was written.
bool ImportStdXml2004(CQodbs* db, int year, const QString& path, CQoImportTally* tally = nullptr);
