#pragma once

#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

class CQodbs;

// The period and unit of a cash flow statement: from year + months[0] + days[0] to
// year + months[1] + days[1]; the unit with its sub-units (empty: all).
struct CQoCashFlowPeriod {
    QString unit;
    QString year;
    QString months[2];
    QString days[2];
    bool includeUnreviewed = false;
};

// The rows of the cash flow statement: every cash-flow item in code order (its code indented
// by its level, its name the outline label) with the net flow of its records in the item's own
// direction, then "现金流量合计" with the signed total of the records and
// "现金和现金等价物会计账户净增加额" with the net movement of the asset-class cash accounts in the
// accounting book. amounts[0] the totals; amounts[1] and amounts[2] the parts of the records
// with a related unit (beginning with relatedPrefix when it is not empty). 1, or 0 with the
// reason in the connection and items and amounts as they were: a statement is whole or none.
int BuildCashFlowAmounts(CQodbs* db, const CQoCashFlowPeriod& period, const QString& relatedPrefix,
                         QList<CQords>& items, QList<double> (&amounts)[3]);
// The same with the totals alone.
int GetCashFlowAmounts(CQodbs* db, const CQoCashFlowPeriod& period, QList<CQords>& items, QList<double>& amounts);
