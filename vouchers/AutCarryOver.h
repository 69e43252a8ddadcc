#pragma once

#include "foundation/records/CQords.h"
#include "ledger/LedgerSelection.h"

#include <QList>
#include <QString>

class CAutCer;
class CAutDir;
class CQodbs;

// The rows of the unit's own accounting book, which templates read: exactly the unit, with the
// rows without a unit where the book's units are not strict; without a unit, the rows without one.
LedgerSelection UnitBookRows(const QString& unit);

// Lines of balance carry-over templates: the reviewed balances of the transfer-out accounts
// of a unit up to a month, cleared into the transfer-in accounts. Nothing is written here;
// every failure leaves its reason as the connection's error text and answers 0.

// The lines clearing the balances of one account text (a main code with optional tagged
// auxiliary codes), each merged into out by account and auxiliary codes. ph: 0 the side of
// the first-level account, 1 the side of the account itself, 2 the side the balance is on.
int CollectCarryOverBalances(CQodbs* db, const QString& unit, const QString& month, int ph,
                             const QString& accountText, QList<CQords>& out);
// The transfer-out and transfer-in lines of one template line, merged into out.
int GenerateCarryOverLine(CQodbs* db, const QString& unit, const QString& month, const CAutDir& tmpl,
                          const CAutCer& line, QList<CQords>& out);
// Every line of the template (loaded when lines is null). With out the lines are appended
// there ordered as a voucher (debit first, account class, part order of parameter 19) with
// HDO the unit; without out they are only computed. count (when given) receives their number.
int GenerateCarryOverLines(CQodbs* db, const QString& unit, const QString& month, const CAutDir& tmpl,
                           const QList<CQords>* lines, QList<CQords>* out, int* count = nullptr);

// Whether the accounts of the month-end carry-over templates (in December also the year-end
// ones) are cleared in every leaf unit under the unit: 1 settled or no such template, 0 not
// or unreadable. status: "未定义", "已结平" or "未结平"; report: what is not settled.
int CheckTemplateAccountsSettled(CQodbs* db, const QString& unit, const QString& month, QString* status,
                                 QString* report);

// Installs the check for the month end and the accounting information.
void InstallTemplateSettlementCheck();
