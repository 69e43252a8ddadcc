/*
 * Runs one ledger operation over a list of vouchers inside a single transaction. Both public
 * functions hand eachVoucher a lambda that builds a fresh CCwBill for each row, and the first row
 * that returns false leaves the loop before Commit, so the changes of earlier rows are not kept.
 */
#include "vouchers/VoucherBatch.h"

#include "foundation/database/QoTransaction.h"
#include "ledger/CCwBill.h"

#include <functional>

namespace {

bool eachVoucher(CQodbs* db, const QList<QoVoucherListRow>& rows, const std::function<int(const QoVoucherListRow&)>& change)
{
    CQoTransaction trans(db);
    if (!trans)
        return false;
    for (const QoVoucherListRow& r : rows) {
        if (!change(r))
            return false;
    }
    // An empty list also gets here and commits with nothing changed.
    return trans.Commit();
}

} // namespace

bool DeleteVouchers(CQodbs* db, int book, const QList<QoVoucherListRow>& rows)
{
    return eachVoucher(db, rows, [&](const QoVoucherListRow& r) {
        CCwBill bill;
        return bill.DeleteVoucher(db, book, r.unit, r.month, r.number);
    });
}

bool ReviewVouchers(CQodbs* db, int book, const QList<QoVoucherListRow>& rows, bool review)
{
    return eachVoucher(db, rows, [&](const QoVoucherListRow& r) {
        CCwBill bill;
        return review ? bill.AuditVoucher(db, book, r.unit, r.month, r.number)
                      : bill.UnauditVoucher(db, book, r.unit, r.month, r.number);
    });
}
