/*
 * Builds a repeatable ledger table: every column is computed from the line's index, so each run
 * and each engine gets the same rows. fill creates the table, collects all rows in memory, inserts
 * them in one transaction and refreshes the planner's statistics.
 */
#pragma once

// A year of the accounting book for the benchmarks: 100,000 lines of 2015 over 200 accounts,
// four units and ten items.

#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "ledger/CCwBill.h"

#include <QList>
#include <QString>

namespace bench_ledger {

constexpr int kLines = 100000;
constexpr int kAccounts = 200;

inline QString account(int i)
{
    return QString::number(5001 + i % kAccounts);
}

inline bool fill(CQodbs& db)
{
    const CCwBill shape;
    if (!db.CreateTable(shape.BuildTableDef(QoLedgerBook1)))
        return false;
    CQoTransaction trans(&db);
    QList<CQords> rows;
    rows.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
        CCwBill row;
        row.SetUnit(QStringLiteral("0%1").arg(1 + i / kAccounts % 4));
        const QString tt = QStringLiteral("2015%1").arg(i % 12 + 1, 2, 10, QLatin1Char('0'));
        row.GetStr(CCwBill::ColMonth) = tt;
        // Days stop at 28, so February's dates stay valid.
        row.GetStr(CCwBill::ColDate) = tt + QStringLiteral("%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
        row.GetStr(CCwBill::ColNumber) = QStringLiteral("%1").arg(i / 8 % 9999 + 1, 4, 10, QLatin1Char('0'));
        row.GetLong(CCwBill::ColLine) = i % 8 + 1;
        row.GetStr(CCwBill::ColAccount) = account(i);
        row.GetStr(CCwBill::ColAux0) = QStringLiteral("%1").arg(i / 7 % 10 + 1, 2, 10, QLatin1Char('0'));
        row.GetStr(CCwBill::ColReviewer) = QStringLiteral("101");
        // The first 800 lines, one per account and unit, are the opening balances.
        row.GetStr(CCwBill::ColBalance) = i < kAccounts * 4 ? QStringLiteral("0") : QStringLiteral("1");
        row.GetLong(CCwBill::ColDirection) = i % 3 ? 1 : -1;
        row.GetDouble(CCwBill::ColAmount) = (i % 1000) * 1.25 + 1;
        rows << row;
    }
    CCwBill writer;
    if (CQordsSql::InsertRecords(writer, &db, QoLedgerBook1, rows) != 1 || !trans.Commit())
        return false;
    return db.Execute(QStringLiteral("Analyze"));
}

} // namespace bench_ledger
