#pragma once

#include "ledger/CCwBill.h"

#include <QList>
#include <QString>

class CQodbs;

// Internal transactions: a voucher recorded with another unit of the same group carries that
// unit's code (a row of the external group units) in HB of all its rows in the voucher
// directory, the accounting book and the cash-flow records.

// The vouchers the confirmation list shows: the unit (its sub-units too), the year or one
// month of it, the class letters and the counterpart code, both as prefixes.
struct CPzHbFilter {
    QString unit;
    QString year;
    QString month; // empty: the whole year
    QString letters;
    QString counterpart;
};

// The condition on the accounting directory (with "Where "). While a voucher may hold lines of
// several units (accounting parameter 24 off) a voucher is listed when any of its book lines
// matches.
QString BuildCounterpartListWhere(CQodbs* db, const CPzHbFilter& filter);
// The directory rows in unit, month and number order; -1 when they cannot be read.
int SelectCounterpartVouchers(CQodbs* db, const CPzHbFilter& filter, QList<CQords>& out);

// Writes the counterpart code (empty: none) into HB of the voucher's rows in the three
// tables; false at the first statement that fails.
bool SetVoucherCounterpart(CQodbs* db, const QString& unit, const QString& month, const QString& number,
                           const QString& code);

// Marks the vouchers (HDO, TT, CER and their current HB) with the counterpart code and name
// (empty code: cancels the mark) and logs every change. Every voucher's month is checked
// first; the first closed one is refused with its reason in *error and nothing is written.
// Then all updates and log lines run in one transaction: all or nothing. true when committed.
bool ConfirmInternalTransactions(CQodbs* db, const QList<CCwBill>& vouchers, const QString& code,
                                 const QString& name, QString* error);
