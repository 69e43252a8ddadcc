#pragma once

#include <QList>
#include <QString>

class CQodbs;
class CQoQuestion;
struct VRLDATAINFO;

// The checks of the two book-keeping modules' books (QoModuleAccounting the accounting books,
// QoModuleCashier the cashier's), read through the ledger's services; their module objects
// answer the application with them.

// Month end: the period-end checks of the module's books; 0 refuses, with the findings, one a
// line, in the message; 0 with the question raised when the operator is to be asked first.
int CheckAccountingMonthEnd(CQodbs* db, int moduleId, int year, int month, QString& message, CQoQuestion* question);
// The balance check of the accounting books at most once a day per data file, its date recorded
// before it runs; 1 when it ran, finding describing unbalanced opening or closing balances
// (empty when the books balance); 0 when it had run today already (or for the cashier books);
// -1 when the date could not be recorded, the reason in the connection.
int RunDailyAccountingBalanceCheck(CQodbs* db, int moduleId, QString& finding);
// The period-end checks of one unit (empty: all) up to the period; the first finding in out
// and 0.
int CheckAccountingUnitPeriod(CQodbs* db, int moduleId, const QString& unit, const QString& period, QString& out);
// "×" in out when the unit overview's column holds for the period, else empty; 0 with the text
// unchanged when the data cannot be read.
int AccountingUnitStatusValue(CQodbs* db, int moduleId, const QString& period, int column, QString& out);
// "账务信息": the checks and facts of the unit and period.
void ReportAccountingDataInfo(CQodbs* db, int moduleId, const QString& unit, const QString& year, const QString& month,
                              int& logNo, int& rightCode, QString& caption, QList<VRLDATAINFO>& rows);
