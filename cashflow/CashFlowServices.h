#pragma once

#include "ledger/CCwBill.h"

// The voucher services of the cash-flow subsystem: a voucher saved without records gets the
// cash-flow records and the difference records built from its lines (a voucher whose records
// cannot be built is refused), and its lines are held to the account combination rules; everything else goes to the
// services installed before these.
class CCashFlowVoucherServices : public CQoVoucherServices {
public:
    explicit CCashFlowVoucherServices(CQoVoucherServices& next)
        : m_next(next)
    {
    }
    bool BuildCashFlowRecords(CQodbs* db, bool acceptNoCash, bool carryForward, QList<CQords>& records) override;
    int BuildDifferenceRecords(CQodbs* db, const QList<CQords>& lines, QList<CQords>& records) override;
    bool CheckEntryRules(CQodbs* db, const QList<CQords>& lines) override;
    int CheckIndicatorControl(CQodbs* db, const CCwBill& header, const QList<CQords>& lines, bool isNew,
                              const QString& oldMonth, const QString& oldNumber) override;
    bool RequireAdminUnitBooks(CQodbs* db) override;
    int DeletePictures(CQodbs* db, const QString& unit, const QString& month, const QString& number) override;
    bool InsertPictures(CQodbs* db, const QString& unit, const QString& month, const QString& number,
                        const QList<CQords>& pictures) override;

private:
    CQoVoucherServices& m_next;
};

// The item, link, entry-account and combination-rule tables join the accounting module's tables.
void InstallCashFlowTables();
// The one services object, made in front of the services installed when first asked.
CQoVoucherServices& CashFlowVoucherServices();
