#include "cashflow/VoucherRange.h"

#include "codetables/CQodw.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/DateRangeCaption.h"
#include "ledger/CCwBill.h"
#include "ledger/LedgerQueries.h"

QString BuildVoucherRangeCondition(const CQoVoucherRange& range)
{
    QString where = BuildBookCondition(1, range.unit, 0, 0, CCwBill(), range.includeUnreviewed);
    where = CombineConditions(0, where, MakeDateCondition(range.year + range.months[0] + range.days[0],
                                                          QStringLiteral(">="), QString()), 2);
    where = CombineConditions(0, where, MakeDateCondition(range.year + range.months[1] + range.days[1],
                                                          QStringLiteral("<="), QString()), 2);
    return CombineConditions(0, where, QStringLiteral("ye<>'0'"), 2);
}

QString DescribeVoucherRange(CQodbs* db, const CQoVoucherRange& range)
{
    QString text;
    if (!range.unit.isEmpty()) {
        CQodw unit;
        if (GetUnitIn(range.unit, unit, db))
            text = unit.ExpandKeyTemplate(QStringLiteral("(KNO)NA"));
        else
            text = u'(' + range.unit + u')';
    }
    text += FormatDateRange(false, range.year + range.months[0] + range.days[0],
                            range.year + range.months[1] + range.days[1]);
    text += QStringLiteral("的所有");
    if (!range.includeUnreviewed)
        text += QStringLiteral("已审核");
    return text + QStringLiteral("凭证");
}
