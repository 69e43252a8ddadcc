/*
 * Connects the cashier to the accounting side through hooks, a bill source and a table source. The
 * hook methods forward to the cashier's own functions, so the accounting code needs no direct call
 * to them. Installing and uninstalling can be repeated within one run.
 */
#include "cashier/CashierServices.h"

#include "accounts/AccountingTables.h"
#include "cashier/BillBookSource.h"
#include "cashier/BillKinds.h"
#include "cashier/QBkBill.h"
#include "cashier/YsBank.h"
#include "cashier/YsMoney.h"
#include "shell/ModuleIds.h"

QString CQoCashierModuleHooks::GetBillKindCaption(int kind)
{
    // The leading :: selects the free function; without it the name would resolve to this class's
    // member.
    return ::GetBillKindCaption(kind, -1);
}

QList<CQoBillKind> CQoCashierModuleHooks::GetBillKinds()
{
    QList<CQoBillKind> kinds;
    for (const QoBillTemplate& t : GetBillTemplates())
        kinds << CQoBillKind{t.kind, t.subKind, t.caption};
    return kinds;
}

bool CQoCashierModuleHooks::ResizeCashierBillNumbers(CQodbs* db, int kind, int option)
{
    return CYsMoney::ResizeCashierBillNumbers(db, kind, option);
}

bool CQoCashierModuleHooks::ResizeBillNumbers(CQodbs* db, int option)
{
    return ::ResizeBillNumbers(db, option);
}

int CQoCashierModuleHooks::CountFundRequestBills(CQodbs* db)
{
    return ::CountFundRequestBills(db);
}

bool CQoCashierModuleHooks::CreateDefaultBanks(CQodbs* db)
{
    return ::CreateDefaultBanks(db) > 0;
}

namespace {

// The single instance is built on first use and stays at one address, so the pointer handed to
// SetCashierHooks does not dangle.
CQoCashierModuleHooks& cashierModuleHooks()
{
    static CQoCashierModuleHooks hooks;
    return hooks;
}

CQoBillBookSource& billBookSource()
{
    static CQoBillBookSource source;
    return source;
}

} // namespace

void InstallCashierServices()
{
    static bool tablesAdded = false;
    // Uninstalling leaves the tables registered, so a second installation must not add them again.
    if (!tablesAdded) {
        tablesAdded = true;
        QoRegisterTableClasses<CYsMoneyTable, CYsBankTable, CXmBankTable, CQBkBillTable>();
        AddAccountingTableSource(
            [](QList<CQoTable>& out) {
                out << CQoTable{0, CYsMoney()} << CQoTable{0, CYsBank()} << CQoTable{0, CXmBank()}
                    << CQoTable{0, CQBkBill()};
            },
            QoModuleCashier);
    }
    SetCashierHooks(&cashierModuleHooks());
    // The voucher maker books bills from the bill book.
    SetBillSource(&billBookSource());
}

void UninstallCashierServices()
{
    SetCashierHooks(nullptr);
    // Another source may have been set since; it is left in place.
    if (GetBillSource() == &billBookSource())
        SetBillSource(nullptr);
}
