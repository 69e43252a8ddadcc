#include "books/consolidation/ConsolidationAmounts.h"

#include "cashflow/CashFlowStatement.h"
#include "cashflow/VoucherRange.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "ledger/CCwBill.h"
#include "ledger/LedgerQueries.h"
#include "ledger/LedgerSelection.h"
#include "shell/ModuleIds.h"

#include <cmath>

int ComputeConsolidationAmounts(CQodbs* db, int module, const QString& unit, const QString& month,
                                bool includeUnreviewed, const QString& counterpart, CQoPeriodAmounts& amounts)
{
    const int book = module == QoModuleCashier ? QoLedgerBook2 : QoLedgerBook1;
    // The rows up to the end of the month, of the unit with its sub-units, with an account;
    // unreviewed rows only when asked, the review read in the cashier book too.
    LedgerSelection rows;
    rows.book = book;
    rows.unit = unit;
    rows.rowsWithoutUnit = !CCwBill().IsUnitStrict(book);
    rows.reviewedInEveryBook = !includeUnreviewed;
    rows.to = month;
    rows.keysPresent = {LedgerSelection::KeyAccount};
    const QString where = BuildLedgerWhere(rows).Inline();
    // All rows but the openings that carry a counterpart; the rows marked for the counterpart,
    // of the openings only the debit ones. The counterpart is an escaped prefix. Each to the end
    // of the month and over the month's movements.
    const CQoBookFilter own{.relatedSelection = 0, .relatedUnit = QString(), .openingForm = 1, .openingSides = 1};
    const CQoBookFilter marked{.relatedSelection = 1, .relatedUnit = counterpart, .openingForm = 1, .openingSides = 0};
    std::vector<LedgerSelection> parts;
    for (const CQoBookFilter& filter : {own, marked}) {
        LedgerSelection part;
        part.book = book;
        part.related = filter;
        parts.push_back(part);
        part.from = month;
        part.to = month;
        part.rows = LedgerSelection::Movements;
        parts.push_back(part);
    }
    // Each part's rows count 1, the others 0.
    QString sums;
    for (const LedgerSelection& part : parts)
        sums += QStringLiteral("sum(f*my*%1),").arg(BuildLedgerCase(part, {QStringLiteral("1"), {}}, QStringLiteral("0")).Inline());
    const QString keys = BuildAccountColumnList(true, QStringLiteral("K"), true) + QStringLiteral(",rtrim(KNO),rtrim(HDO)");
    const QString sql = QStringLiteral("Select %1%2 From %3 Where %4 Group By %2 Order By %2")
                            .arg(sums, keys, CCwBill::GetBookTableName(false, book, 0), where);
    constexpr int kSums = 4;
    constexpr int kKeys = 17;
    QStringList columns[kSums + kKeys];
    if (db->QueryColumns(sql, columns, kSums + kKeys) < 0)
        return -1;

    const QString ledger = book == QoLedgerBook1 ? QStringLiteral("0") : QStringLiteral("1");
    for (qsizetype r = 0; r < columns[0].size(); ++r) {
        for (int k = 0; k < 2; ++k) {
            const double toEnd = columns[2 * k].at(r).toDouble();
            const double ofMonth = columns[2 * k + 1].at(r).toDouble();
            if (std::fabs(toEnd) <= 1e-6 && std::fabs(ofMonth) <= 1e-6)
                continue;
            amounts.numbers[0] << toEnd;
            amounts.numbers[1] << ofMonth;
            for (int n = 2; n < 7; ++n)
                amounts.numbers[n] << 0.0;
            // K0-K14, then KNO and HDO as the account and unit keys.
            for (int g = 0; g < kKeys; ++g)
                amounts.texts[g] << columns[kSums + g].at(r);
            amounts.texts[17] << QStringLiteral("0");
            amounts.texts[18] << QString::number(k);
            amounts.texts[19] << ledger;
            amounts.texts[20] << QStringLiteral("A");
        }
    }
    return amounts.Count();
}

bool BuildConsolidatedCashFlowRows(CQodbs* db, const CQoVoucherRange& range, const QString& counterpart,
                                   QList<CwConsolidatedFlowRow>& rows)
{
    QList<CQords> items;
    QList<double> amounts[3];
    if (!BuildCashFlowAmounts(db, range, counterpart, items, amounts))
        return false;
    rows.clear();
    for (int i = 0; i < items.size(); ++i) {
        CwConsolidatedFlowRow row;
        row.code = items.at(i).GetCode();
        row.name = items.at(i).GetName();
        row.before = amounts[0].value(i);
        row.deducted = amounts[1].value(i);
        row.after = row.before - row.deducted;
        rows << row;
    }
    return true;
}
