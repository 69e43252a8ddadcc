#pragma once

#include "vouchers/BillSource.h"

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

// The voucher a bill went into, as the voucher document opens it ("month_number_unit"); ""
// while the bill has none or cannot be read.
QString GetBillVoucherKey(CQodbs* db, const QString& unit, const QoBillKey& bill);
