#pragma once

#include <QHash>
#include <QString>

class CQodbs;
class CQoImportTally;
class CQords;
struct CQoBookVoucher;
struct CQoConvertedBook;

// The importers of the standard interface text files into a data file: the audit set described
// by "Format.ini" and the national set described by "GSSM.TXT". Each reads its tables from the
// interface folder through the descriptor and writes into the connection it is given, the
// accounts into account table type 1 and the ledger rows into the ledger kind (1 unless given).
// Rows the rules pass over (another month, nothing in them) go without a word; lines that
// cannot be read or hold no usable amount or date, and vouchers that do not balance once
// their lines are in, are left out and counted in the tally; a voucher with a line whose
// amounts or day cannot be read is told and not written, whatever its other lines hold (the
// national set, which tells a voucher's month by its lines' days, finds the voucher of a line
// whose day it cannot read by its neighbours, CQoDaylessLines; the audit set, whose period
// names it, also refuses one with a line of another year). The national set's chart, openings
// and vouchers, and the audit set's currencies, chart, openings and vouchers, go through the book model's
// check and writer (ConvertedBookWriter.h), which also tells each account, opening or voucher it
// refuses, and write the accounting book. false when a table cannot be
// found or read (the reader has shown why) or when a row cannot be written (the connection's
// last error says why); the caller runs them in one transaction and undoes it then.
struct CQoImportSource {
    CQodbs* db = nullptr;
    QString folder;     // the interface folder
    QString descriptor; // the descriptor's text, lines joined with "\n"
    int year = 0;       // the ledger's year
    CQoImportTally* tally = nullptr;
};

// A book of the import's year for the tables read into the book model: the files name no
// operators, so the vouchers carry the maker "102" and, once posted, the book's posting reviewer,
// and the data file's operators stay; the accounts' classes are the ones the file names, none guessed.
CQoConvertedBook TextImportBook(const CQoImportSource& source);
// The book of the vouchers: the class letters kept as the file writes them, and the posting
// reviewer "103" 审核员, made where the data file lacks him.
CQoConvertedBook TextImportVoucherBook(const CQoImportSource& source);
// The book's voucher of the business month, class and number (its last four characters), made
// from its first line the first time it is met: that line's day, the maker "102" and, once
// posted, the book's posting reviewer, the cashier's column left as the file leaves it. places
// keeps where each voucher stands in the book; the voucher's place is returned.
qsizetype TextImportVoucher(CQoConvertedBook& book, QHash<QString, qsizetype>& places, const QString& day,
                            int period, const QString& letters, const QString& sequence, bool posted);
// The book through the book model's check and writer, what they refused told in the source's
// tally.
bool WriteTextImportBook(const CQoImportSource& source, CQoConvertedBook& book);

// ---- The audit set ("Format.ini") ----
// The business months of the year from the descriptor's section "会计月历".
bool ImportAccountingCalendar(const CQoImportSource& source);
// The currencies of "货币" but the base currency.
bool ImportCurrenciesFile(const CQoImportSource& source);
// The chart of "科目"; parents are not made, the file lists every level. An account the data
// file holds already stays as it is.
bool ImportAccountsFile(const CQoImportSource& source);
// The opening balances of period 1 of "余额" on accounts without sub-accounts, a later line of
// an account in place of an earlier one, through the book model's check and writer.
bool ImportOpeningBalancesFile(const CQoImportSource& source);
// The vouchers of "凭证" into the accounting book with any voucher class they lack, through the
// book model's check and writer: each line keeps its own number of attachments, the voucher
// takes its day from its first line, and a voucher without a day, or with a line that holds an
// amount on no account, is told and not written.
bool ImportVouchersFile(const CQoImportSource& source);

// ---- The national set ("GSSM.TXT") ----
// The auxiliary groups 00 to 14 named by "辅助核算项档案" in place of the data file's, each with
// its items: a code that is not all digits is kept in NT and the item gets a four-digit sequence
// code. Without that section the data file's groups stay as they are.
bool ImportAuxiliaryArchiveFile(const CQoImportSource& source);
// The chart of "会计科目", each account's archives marked on it with its group map in NT:
// "position-group" pairs joined with "\". An account the data file holds already stays as it is.
bool ImportStdAccounts(const CQoImportSource& source);
// The opening balances of month 1 of "科目余额及发生额" in each account's direction, a later line
// of an account and its items in place of an earlier one, through the book model's check and
// writer.
bool ImportStdBalances(const CQoImportSource& source);
// The vouchers of "记账凭证" of the year into the accounting book, cancelled vouchers left out,
// through the book model's check and writer: a voucher that does not balance or has a line the
// chart cannot take (on an account it lacks, or on none) is told in the tally and not written.
bool ImportStdVouchers(const CQoImportSource& source);
// Fills K0 to K14 of the ledger row from a "辅助核算组" value ("/"-separated item codes in the
// order of the account's archives) through the account's group map; a code from the file that
// was replaced on import is looked up in its group's NT. false when a look-up fails.
bool ApplyAuxiliaryGroupValues(CQords& row, CQodbs* db, const QString& groupMap, const QString& value);

// The converters of a set in their order, stopping at the first that fails: the national text
// set, or the audit set (its calendar is imported before, by the import itself).
bool ImportTextSet(bool national, const CQoImportSource& source);
