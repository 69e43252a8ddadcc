#pragma once

#include <QString>

class CQodbs;
class CQoQuestion;

// The checks of a month end and of the unit status overview. Each answers 1 when it finds
// nothing and 0 when it finds something or cannot read the data. With a message output the
// finding goes there (and a short word to the status output); without one it becomes the
// connection's last error. Nothing is shown: the caller does.

// Voucher numbers of each class (and unit) of the month, or of the year when vouchers are
// numbered by year, run from 1 without gaps or repeats. The cashier book has no numbers.
int CheckVoucherContinuity(CQodbs* db, int book, const QString& unit, const QString& period, QString* status = nullptr,
                           QString* message = nullptr);
// Vouchers not yet reviewed up to the end of the last month (empty: all), per unit.
int ReportUnauditedVouchers(CQodbs* db, int book, const QString& unit, const QString& lastMonth, const QString& label,
                            QString* status = nullptr, QString* message = nullptr);
// The double-entry book of the unit and its sub-units balances up to the period's end (or
// before it, with the opening rows, in opening mode); an empty period reads all rows, or the
// opening rows alone in opening mode. A query that fails is a failed check with its error.
int CheckBookBalance(CQodbs* db, const QString& unit, const QString& period, const QString& label, bool opening,
                     QString* status = nullptr, QString* message = nullptr);
// The balance of each cashier account linked to an accounting account (its TEL) agrees with
// the accounting account's, per unit without sub-units, at the end of the period (or at its
// start). A balance that cannot be read is a failed check with its error.
int CompareLinkedBalances(CQodbs* db, const QString& unit, const QString& period, bool startOfPeriod,
                          QString* status = nullptr, QString* message = nullptr);
// Quantities and foreign amounts on rows without auxiliary codes of accounts that keep no such
// accounting: after the operator's consent (the question, Yes/No/Cancel, one consent bit per
// book) they are set to 0 in one transaction; declined, they stay. 1 nothing found, cleared or
// declined; 0 with the question raised, or failed (the reason in the connection).
int CheckUnusedModeAmounts(CQodbs* db, int module, CQoQuestion* question);

// The accounts whose rows (with their sub-accounts) hold an account of book accountBook in the
// ledger book book, as the ";"-separated codes of a selection's account list: the account
// itself when the books agree, else the accounts linked with it through the cashier accounts'
// TEL in the unit (a cashier account linked with no accounting account links every account,
// codes empty). 1, 0 when no account is linked, -1 when the accounts cannot be read.
int LinkedAccountCodes(CQodbs* db, int book, int accountBook, const QString& unit, const QString& account,
                       QString& codes);
// Sum(F*MY) of the account in the book up to the date or period (inclusive) or before it with
// the opening rows; ok, when given, tells whether the query ran.
double QueryAccountBalance(CQodbs* db, int book, bool inclusive, const QString& date, int accountBook,
                           const QString& unit, const QString& account, bool* ok = nullptr);
