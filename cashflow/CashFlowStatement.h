#pragma once

#include "cashflow/VoucherRange.h"
#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

class CQodbs;

// The rows of the cash flow statement of the range (its unit with the units under it): every
// cash-flow item in code order (its code indented by its level, its name the outline label)
// with the net flow of its records in the item's own direction, then "现金流量合计" with the signed total of the records and
// "现金和现金等价物会计账户净增加额" with the net movement of the asset-class cash accounts in the
// accounting book. amounts[0] the totals; amounts[1] and amounts[2] the parts of the records
// with a related unit (beginning with relatedPrefix when it is not empty). 1, or 0 with the
// reason in the connection and items and amounts as they were: a statement is whole or none.
int BuildCashFlowAmounts(CQodbs* db, const CQoVoucherRange& period, const QString& relatedPrefix,
                         QList<CQords>& items, QList<double> (&amounts)[3]);
// The same with the totals alone.
int GetCashFlowAmounts(CQodbs* db, const CQoVoucherRange& period, QList<CQords>& items, QList<double>& amounts);
