#pragma once

#include "ledger/LedgerSelection.h"

#include <QString>

class CQodbs;

// A range of vouchers of the accounting book: one internal unit (empty: all), a year, the
// first and last month ("mm") with optional days ("dd"), and reviewed vouchers only unless
// unreviewed ones are included.
struct CQoVoucherRange {
    QString unit;
    QString year;
    QString months[2];
    QString days[2];
    bool includeUnreviewed = false;
};

// The book-1 rows of the range: ordinary lines of ordinary (not carry-forward) vouchers,
// reviewed unless asked otherwise, dated within the range, opening rows left out.
LedgerSelection VoucherRangeSelection(const CQoVoucherRange& range);
// Its condition (without "Where ").
QString BuildVoucherRangeCondition(const CQoVoucherRange& range);
// The words that name the range in questions and the log: "(KNO)NA" of the unit, the dates,
// "的所有", "已审核" and "凭证".
QString DescribeVoucherRange(CQodbs* db, const CQoVoucherRange& range);
