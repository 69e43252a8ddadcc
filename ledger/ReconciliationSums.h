#pragma once

#include <QList>
#include <QString>

class CQodbs;
class CQords;

// One line of the balance adjustment statement: a cell group of our own book (本账户) beside
// one of the other party's (对方账户), each a date (yyyy.mm.dd, empty on caption lines), a
// caption or summary, and an amount.
class CCwTj {
public:
    virtual ~CCwTj() = default;

    QString sOwnDate;
    QString sOwnText;
    double dOwnAmount = 0;
    QString sPeerDate;
    QString sPeerText;
    double dPeerAmount = 0;
};

// The balance adjustment statement of a cashier account in the ledger book between two dates
// (yyyymmdd), reading the reconciliation marks (DZ '1' our book only, '2' the other party only,
// '3' both): the balances before adjustment, the outstanding receipts and payments of each side
// and the balances after adjustment. peerBalance is the other party's balance at the end date.
// Appends the lines and answers 1; 0 with nothing appended when a query fails (the reason in
// the connection).
int ComputeReconciliationSums(CQodbs* db, int book, const QString& start, const QString& end, const QString& unit,
                              const QString& account, double peerBalance, QList<CCwTj>& rows);

// The movement rows of the month (or other period) in the ledger book of an accounting account
// and its sub-accounts (in the cashier book: of the cashier accounts linked to it), of the unit
// and its sub-units, without opening rows, internal-transaction copies and zero amounts, ordered
// by month, voucher, date and line. The number of rows, -1 when they cannot be read.
int LoadAccountDetailLines(CQodbs* db, int book, const QString& period, const QString& unit, const QString& account,
                           QList<CQords>& rows);
