#pragma once

#include "cashflow/VoucherRange.h"
#include "ledger/CCwBill.h"

#include <QList>
#include <QString>

class CQodbs;

// The difference items in code order with their level numbers; false when they cannot be read.
bool LoadDifferenceItems(CQodbs* db, QList<CQords>& items);
// The actual current surplus (record 0, "当期盈余") and the budget surplus (record 1,
// "预算结余") of the vouchers the condition (without "Where ") selects: minus the signed total
// of their income and expense lines, and of their budget income and expenditure lines. 1, or
// 0 with the reason in the connection.
int ComputeSurplusTotals(CQodbs* db, CCwBill (&records)[2], const QString& condition);
int ComputeSurplusTotals(CQodbs* db, CCwBill (&records)[2], const CQoVoucherRange& range);
// One row of "当期盈余与预算结余差异表": the item code indented by its level, the label, the amount.
struct QoReconciliationRow {
    QString code;
    QString label;
    double amount = 0;
};
// The rows of "当期盈余与预算结余差异表": the budget surplus, every difference item with the total of its
// records and those of its sub-items in its own direction, the adjusted current surplus and the
// actual one. 1, or 0 with the reason in the connection and rows untouched.
int BuildReconciliationTable(CQodbs* db, const CQoVoucherRange& range, QList<QoReconciliationRow>& rows);
