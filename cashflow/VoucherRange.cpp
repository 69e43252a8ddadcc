/*
 * Turns a voucher range into the ledger condition that selects its lines and into the words that
 * name it. VoucherRangeSelection narrows the general book selection to movements between two
 * dates, and BuildVoucherRangeCondition renders that selection as text.
 */
#include "cashflow/VoucherRange.h"

#include "codetables/CQodw.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/DateRangeCaption.h"
#include "ledger/CCwBill.h"
#include "ledger/LedgerQueries.h"

LedgerSelection VoucherRangeSelection(const CQoVoucherRange& range)
{
    LedgerSelection s = BookSelection(QoLedgerBook1, range.unit, CCwBill(), true, true, 0, 0, range.includeUnreviewed, 0);
    s.rows = LedgerSelection::Movements;
    // The parts are joined as text: "2024", "03" and "05" give "20240305", while an empty day
    // leaves "202403".
    s.from = range.year + range.months[0] + range.days[0];
    s.to = range.year + range.months[1] + range.days[1];
    return s;
}

QString BuildVoucherRangeCondition(const CQoVoucherRange& range)
{
    return BuildLedgerWhere(VoucherRangeSelection(range)).Inline();
}

QString DescribeVoucherRange(CQodbs* db, const CQoVoucherRange& range)
{
    QString text;
    if (!range.unit.isEmpty()) {
        CQodw unit;
        // A unit that cannot be found is still named, by its code alone.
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
