#pragma once

#include "accounts/AccountingHooks.h"

// The cashier's answers to the accounting set-up and the ledger: the captions of bill kinds,
// the bill templates the cashier book shows, the change of a kind's number length and the
// default banks of a new data file.
class CQoCashierModuleHooks : public CQoCashierHooks {
public:
    QString GetBillKindCaption(int kind) override;
    QList<CQoBillKind> GetBillKinds() override;
    bool ResizeCashierBillNumbers(CQodbs* db, int kind, int option) override;
    bool ResizeBillNumbers(CQodbs* db, int option) override;
    int CountFundRequestBills(CQodbs* db) override;
    bool CreateDefaultBanks(CQodbs* db) override;
};

// The cashier without its windows: its tables in the cashier module (module 2), its hooks and
// the bill book as the voucher maker's bill source.
void InstallCashierServices();
// Takes back what InstallCashierServices installed (the tables stay registered).
void UninstallCashierServices();
