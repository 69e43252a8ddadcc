#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CQodbs;

// One side of a row of the comparison of an accounting account with its linked cashier
// accounts: what the statement shows of the accounting book (side 0) or of the cashier book
// (side 1).
struct QoComparisonSide {
    QString text;
    // "借", "贷" or "平".
    QString direction;
    // The magnitude to the cent, "" for zero.
    QString amount;
};

// A row of the comparison: a voucher's heading row (its number, the net of each side's lines,
// "共n条记录" for several), one of its detail rows, or the opening or closing balance row.
struct QoComparisonRow {
    // The voucher number, on a heading row only.
    QString number;
    // The day of the row's single cashier line.
    QString day;
    // The date and account of the row's single cashier line, for its register.
    QString cashierDate;
    QString cashierAccount;
    QoComparisonSide side[2];
};

// The comparison of the accounting account of the unit for the month: the opening balances of
// both books, the lines of both books voucher by voucher (a voucher of one line on each side
// in its heading row alone), the closing balances. With differencesOnly a voucher whose two
// sides agree is left out. False when the lines cannot be read, the reason in the connection.
bool BuildAccountComparison(CQodbs* db, const QString& period, const QString& unit, const QString& account,
                            bool differencesOnly, QList<QoComparisonRow>& out);

// An accounting account with the cashier accounts linked to it (their TEL), each with its
// opening and closing balance of the month ([0] opening, [1] closing).
struct QoLinkedAccountBalances {
    QString ledgerAccount;
    double ledger[2] = {0, 0};
    QStringList cashierAccounts;
    // Two per cashier account, in their order: its opening and closing balance.
    QList<double> cashier;
    double cashierSum[2] = {0, 0};
};

// Every accounting account that cashier accounts of the unit link to, in code order, with the
// balances of the month. False when a list cannot be read (the reason in the connection); out
// then holds the accounts read before.
bool ListLinkedAccountBalances(CQodbs* db, const QString& unit, const QString& period,
                               QList<QoLinkedAccountBalances>& out);

// "√" when the accounting balance and the cashier balances' sum agree within 0.001, else "×".
QString ComparisonAgreementMark(double ledger, double cashier);
