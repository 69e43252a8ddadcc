#pragma once

#include <QString>

class CQodbs;
class CQoImportTally;
struct CQoConvertedBook;

// Reads an XML ledger of the national standard of 2004 into the book (of the year it holds):
// the chart, whose archives become auxiliary groups 04 to 14 and then 00 to 03 in the order the
// accounts name them, the archives' items, the openings of month 1 on leaf accounts, the
// voucher lines of the year and the operators the vouchers name, in the order named. Elements
// whose amounts, dates or numbers cannot be used (a voucher dated outside the year among them)
// are left out and counted in the tally; one whose amounts cannot be read stays in its voucher
// as unreadable (UnreadableBookLine) where its day and number name the voucher, and one whose
// day cannot be read in the voucher of its class and number beside it (CQoDaylessLines). false
// with why when the file cannot be loaded.
bool ReadStdXml2004(const QString& path, CQoConvertedBook& book, QString& why, CQoImportTally* tally = nullptr);

// The ledger read (ReadStdXml2004), checked (CheckConvertedBook) and written (WriteConvertedBook)
// into the new data file of the connection, of the year given, whose chart it replaces. What the
// check refuses is told in the tally (a voucher with a line whose amounts or day cannot be read
// is refused whole, as is one that lost a line and no longer balances). false with the message as the connection's last error when the file cannot
// be loaded or a row not written; the caller's transaction then undoes what was written.
bool ImportStdXml2004(CQodbs* db, int year, const QString& path, CQoImportTally* tally = nullptr);
