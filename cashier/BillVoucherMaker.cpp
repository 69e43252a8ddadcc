/*
 * Shows the voucher maker over chosen bills, modally or through a replaceable runner, and opens
 * the voucher a bill already went into by its key.
 */
#include "cashier/BillVoucherMaker.h"

#include "cashier/BillBookSource.h"
#include "documents/DocTemplate.h"
#include "vouchers/YsBkCerDlg.h"

#include <utility>

namespace {

QoBillMakerRunner& makerRunner()
{
    // Built on first use, so a runner can be set even while other static objects are still being
    // constructed.
    static QoBillMakerRunner runner;
    return runner;
}

} // namespace

QoBillMakerRunner SetBillMakerRunner(QoBillMakerRunner runner)
{
    return std::exchange(makerRunner(), std::move(runner));
}

int MakeVouchersFromBills(CQodbs* db, QString* unit, int kind, const QList<QoBillKey>& bills, QWidget* parent)
{
    CYsBkCerDlg dlg(unit, db, kind, bills, parent);
    return makerRunner() ? makerRunner()(dlg) : dlg.exec();
}

bool OpenBillVoucher(CQodbs* db, const QString& unit, const QoBillKey& bill)
{
    const QString key = GetBillVoucherKey(db, unit, bill);
    if (key.isEmpty())
        return false;
    return OpenFormDocument(101, {key}) != nullptr;
}
