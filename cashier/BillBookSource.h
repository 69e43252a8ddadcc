#pragma once

#include "vouchers/BillSource.h"

#include <functional>

class CYsBkCerDlg;
class QWidget;

// The bill book and the fund accounts as the voucher maker reads and links them. A bill is
// named within exactly its unit, by bound values.
class CQoBillBookSource : public CQoBillSource {
public:
    int FindBill(CQodbs* db, const QString& unit, const QoBillKey& bill, QString& month, QString& voucher) override;
    int LoadBillRows(CQodbs* db, const QString& unit, const QoBillKey& bill, QList<QoBillRow>& rows) override;
    bool FundAccountOf(CQodbs* db, const QString& unit, const QString& fundAccount, QString& account) override;
    int LinkBillToVoucher(CQodbs* db, const QString& unit, const QoBillKey& bill, const QString& month,
                          const QString& voucher) override;
    bool FindBookedTwin(CQodbs* db, const QString& unit, const QoBillKey& bill, QString& twin) override;
};

// 43047 on a bill list: the voucher maker over the selected bills of the kind. Returns the
// dialog's result.
int MakeVouchersFromBills(CQodbs* db, QString* unit, int kind, const QList<QoBillKey>& bills,
                          QWidget* parent = nullptr);
// How the maker is shown (modally by default); tests put a scripted operator here. Returns
// the one it replaces.
using QoBillMakerRunner = std::function<int(CYsBkCerDlg& dlg)>;
QoBillMakerRunner SetBillMakerRunner(QoBillMakerRunner runner);

// The voucher a bill went into, as the voucher document opens it ("month_number_unit"); ""
// while the bill has none or cannot be read.
QString GetBillVoucherKey(CQodbs* db, const QString& unit, const QoBillKey& bill);
// A bill with a voucher opens the voucher; false when it has none.
bool OpenBillVoucher(CQodbs* db, const QString& unit, const QoBillKey& bill);
