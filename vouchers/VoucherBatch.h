#pragma once

#include "ledger/CwLookups.h"

#include <QList>

class CQodbs;

// The operations of the voucher list on several vouchers of a book at once. Each voucher goes
// through the ledger's own operation with its checks and log line; the batch is kept all or
// none in a transaction of its own (a level of the caller's). false with the reason of the
// first voucher refused in the connection.
bool DeleteVouchers(CQodbs* db, int book, const QList<QoVoucherListRow>& rows);
// Reviews the vouchers (review set) or takes their review back.
bool ReviewVouchers(CQodbs* db, int book, const QList<QoVoucherListRow>& rows, bool review);
