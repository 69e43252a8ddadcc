#pragma once

#include <QList>
#include <QString>

class CQodbs;
class CQords;

// The sums the bill detail table (票据明细表) shows beside its bills.

// The balances of an account of a ledger book (1 accounting, 2 cashier) in the unit, one line
// per combination of auxiliary codes: KNO the account, K0 to K14 the codes, MY the opening value
// (opening rows and rows before the year) and NU the additions of the year up to the end date,
// both in the account's direction. The number of lines, -1 when they cannot be read.
int SumLinkedAccountBalances(CQodbs* db, int book, const QString& unit, const QString& account, int direction,
                             const QString& year, const QString& endDate, QList<CQords>& out);
// The amount of the bills of the bill's unit, kind and year on its counter account (and its
// auxiliary codes) up to and including its number; ok tells whether the sum could be read.
double GetCumulativeBillAmount(CQodbs* db, const CQords& bill, bool* ok = nullptr);
