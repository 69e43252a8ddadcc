#pragma once

#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

class CQodbs;
class CQoQuestion;
struct CQoVoucherRange;

// The signed amounts (F*MY) of the accounting book's rows the where text selects, summed per
// unit, voucher (when perVoucher) and account, each with the class of its account in
// CCwBill::ColClass (the unit's own account, else the public one; 0 when there is none). Their
// number, -1 on failure.
int ReadAccountClassSums(CQodbs* db, const QString& where, bool perVoucher, QList<CQords>& out);
// The income and expense (classes 5 and 6) and the budget income and expenditure (7 and 8) of
// such sums.
double SurplusOfClasses(const QList<CQords>& sums, bool budget);

// The vouchers of the range (the where text of its book-1 rows) whose income and expense lines
// and budget income and expenditure lines do not net to the same signed total: one row each
// with the unit (empty when each voucher may hold several units), month and number. Their
// number, -1 on failure.
int SelectDifferenceVouchers(CQodbs* db, QList<CQords>& out, const QString& where);
// The difference records of those vouchers, RN numbered from 1 over the whole range: the
// number of vouchers, or -1 with the reason in the connection (a voucher that cannot be paired
// named by its month and number).
int BuildRangeDifferences(CQodbs* db, const CQoVoucherRange& range, QList<CQords>& out);
// Replaces the difference records of the range by new ones, in one transaction from the
// deletion to the log line; a failure keeps the old records. The operator's consent is a
// question left in question: the first run raises it and returns 0, a run with it granted does
// the work. Nothing is shown: report receives the refusal or failure the operator is to be
// told (empty when done or while the question waits). Nonzero when the records were replaced.
int RegenerateDifferenceRecords(CQodbs* db, const CQoVoucherRange& range, CQoQuestion& question, QString* report);
// Deletes every difference record of the data file with its log line, once the question it
// raises is granted, as above; nonzero when done.
int DeleteAllDifferenceRecords(CQodbs* db, CQoQuestion& question, QString* report);
