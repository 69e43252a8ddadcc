#pragma once

#include <QString>

class CQodbs;

// Reads a pair of audit interface files of 2010 into the book model and writes what the check
// of converted books (CheckConvertedBook) lets through into the data file of the connection
// (WriteConvertedBook): the public archive file of the path and the general ledger file beside
// it (its name with "公共档案" replaced by "总账"). variant 0 for enterprises, 1 for
// administrative units; year is the data file's year. Accounts, items, currencies and voucher
// classes the data file holds already are kept as they are. Auxiliary groups that cannot be
// carried are left out and told in report, and the import goes on; so are the lines that
// cannot be read and the vouchers the check refuses (one that does not balance, one with a
// line on an account the chart lacks, one with a line whose amounts or day cannot be read or
// whose day is of another year: its period names its voucher). false with the message as the
// connection's last error
// when a file cannot be loaded or a row not written; the caller's transaction then undoes
// what was written.
bool ImportStdXml2010(CQodbs* db, int variant, int year, const QString& path, QString* report = nullptr);

// The general ledger file that belongs to the public archive file of the path.
QString GetAuditXmlLedgerPath(const QString& archivePath);
