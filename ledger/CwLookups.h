#pragma once

#include "foundation/records/CQords.h"
#include "ledger/LineSides.h"

#include <QList>
#include <QString>

class CQodbs;
struct LedgerSelection;

// One voucher of the voucher list.
struct QoVoucherListRow {
    QString unit;
    QString month;
    QString number;
    QString date;
    int attachments = 0;
    int flag = 0;
    QString summary;
    QString firstSummary;
    int financialLines = 0;
    int budgetLines = 0;
    QString maker;
    QString reviewer;
    QString cashier;
};

// The vouchers the selection selects (of the directory's rows, or with perLine of the book's
// movement lines), one row each, in key order; its values are bound. perLine reads the book
// lines and counts each voucher's financial and budget lines; sideFilter 1 keeps vouchers with
// financial lines only, 2 with budget lines only, 3 with both (perLine only). The row count, or
// -1 when the query fails.
int QueryVoucherList(CQodbs* db, bool perLine, int sideFilter, const LedgerSelection& vouchers,
                     QList<QoVoucherListRow>& out);
