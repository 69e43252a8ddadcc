#pragma once

#include <QList>
#include <QString>

class CQodbs;
struct CQoPeriodAmounts;
struct CQoVoucherRange;

// The amount rows of the consolidated balance tables: for every account and auxiliary
// combination of the unit (its sub-units too) with ledger rows up to the end of the month
// ("yyyymm", or a whole year "yyyy"), value kind 0 over all rows and value kind 1 over the rows
// marked for the counterpart (empty: any counterpart; a code takes its sub-codes). Sum 0 is the
// balance at the month's end, sum 1 the net turnover of the month. An opening row with a
// counterpart is never part of the totals; it counts in the marked part of the balances when
// it is a debit, never in the turnover. Unreviewed rows count only with includeUnreviewed.
// Appends to amounts; the number of entries then, or -1 when the rows cannot be read (amounts
// unchanged).
int ComputeConsolidationAmounts(CQodbs* db, int module, const QString& unit, const QString& month,
                                bool includeUnreviewed, const QString& counterpart, CQoPeriodAmounts& amounts);

// A row of the consolidated cash-flow statement: the item with 合并前 (every record), 调减数
// (the records marked for the counterpart) and 合并后 (what is left).
struct CwConsolidatedFlowRow {
    QString code;
    QString name;
    double before = 0;
    double deducted = 0;
    double after = 0;
};

// The rows of the cash flow statement of the range, the two summary rows included, with the
// records marked for the counterpart (empty: any counterpart; a code takes its sub-codes)
// deducted. false with the reason in the connection and rows as they were.
bool BuildConsolidatedCashFlowRows(CQodbs* db, const CQoVoucherRange& range, const QString& counterpart,
                                   QList<CwConsolidatedFlowRow>& rows);
