#pragma once

#include "calculator/AccountTables.h"

// The chart's tables named as the ledger names them, installed for the scope, for formulas
// tested without the ledger.
class AccountTablesFake : public CQoAccountTables {
public:
    AccountTablesFake() { InstallAccountTables(this); }
    ~AccountTablesFake() override { InstallAccountTables(nullptr); }
    AccountTablesFake(const AccountTablesFake&) = delete;
    AccountTablesFake& operator=(const AccountTablesFake&) = delete;

    QString GetChartTable(bool cashier) override
    {
        return cashier ? QStringLiteral("CWPRG20") : QStringLiteral("CWPRG10");
    }
    QString GetGroupTable() override { return QStringLiteral("CWPRG_FZ_GRP"); }
    QString GetSubjectTable(int group) override { return QStringLiteral("CWPRG_FZ%1").arg(group); }
};
