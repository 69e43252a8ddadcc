#pragma once

#include <QString>

class CQodbs;
struct CQoPeriodAmounts;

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
