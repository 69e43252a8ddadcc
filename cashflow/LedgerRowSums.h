#pragma once

#include "ledger/CCwBill.h"

#include <QList>

// One row for the rows: a copy of the first (the unit and the voucher) with the account codes
// and the summaries cleared, F 1 and MY, NU, WB the signed sums F × value of all the rows.
// Without rows, an empty row of F 1.
CCwBill SumLedgerRows(const QList<CQords>& rows);
