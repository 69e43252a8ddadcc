#pragma once

#include "books/pages/BookPages.h"

// The month-summary book and the multi-column book, as BuildBookPages builds them. The line
// builders return the number of lines in pages; the month lines -1 when the ledger cannot be
// read.

// One total line per month ("本月合计", then "本年累计" from the second month of a year on),
// then the carry-forward line.
int BuildMonthSummaryLines(const LedgerSelection& selection, const CwBookLayout& layout, CCwPageArray& pages);
// Appends the month lines, each followed by the running year total; nColumns -1 for the
// standard layout, else the multi-column value count minus one.
int AppendMonthTotals(const CVrlMonth& calendar, int nColumns, CCwPageArray& pages, CCwPageArray monthLines);
// The opening line of a multi-column book, one amount per column; 1 when there is one.
int BuildMultiColumnOpening(const LedgerSelection& selection, const CwBookLayout& layout, CCwPage& line);
int BuildMultiColumnDetailLines(const LedgerSelection& selection, const CwBookLayout& layout, CCwPageArray& pages);
int BuildMultiColumnMonthLines(const LedgerSelection& selection, const CwBookLayout& layout, CCwPageArray& pages);
// Removes the columns without an amount on any line and turns each remaining column's amounts
// to its direction.
int FinishMultiColumnColumns(QList<CQords>& columns, CCwPageArray& pages);
