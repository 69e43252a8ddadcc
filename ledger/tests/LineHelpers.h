#pragma once

#include "ledger/CCwBill.h"

#include <QStringList>

// A voucher line from "unit:account\Bcode" (unit and auxiliary codes optional), direction, amount, summary.
inline CCwBill voucherLine(const QString& key, int f, double my, const QString& summary = QString())
{
    CCwBill r;
    QString rest = key;
    if (rest.contains(u':')) {
        r.SetUnit(rest.section(u':', 0, 0));
        rest = rest.section(u':', 1);
    }
    r.SetAccountCodes(rest);
    r.GetLong(CCwBill::ColDirection) = f;
    r.GetDouble(CCwBill::ColAmount) = my;
    r.GetStr(CCwBill::ColSummary) = summary;
    return r;
}

// "unit:key F MY summary|main summary" of each line.
inline QStringList describeLines(const QList<CQords>& rows)
{
    QStringList out;
    for (const CQords& r : rows) {
        const CCwBill b(r);
        out << QStringLiteral("%1:%2 %3 %4 %5|%6")
                   .arg(b.GetUnit(), b.AccountKey())
                   .arg(b.GetLong(CCwBill::ColDirection))
                   .arg(b.GetDouble(CCwBill::ColAmount))
                   .arg(b.GetStr(CCwBill::ColSummary), b.GetStr(CCwBill::ColMainSummary));
    }
    return out;
}

