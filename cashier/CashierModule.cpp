#include "cashier/CashierModule.h"

#include "accounts/CwDataType.h"
#include "cashier/BillBookSource.h"
#include "cashier/BillDlg.h"
#include "cashier/BillKinds.h"
#include "cashier/BkDoc.h"
#include "cashier/BkMxDoc.h"
#include "cashier/CwJzDoc.h"
#include "cashier/CwXmDeshDoc.h"
#include "cashier/CwYeTjDoc.h"
#include "cashier/QBkBill.h"
#include "cashier/XmMultDoc.h"
#include "cashier/YsBank.h"
#include "cashier/YsBankDlg.h"
#include "cashier/YsMoney.h"
#include "cashier/XmZpDoc.h"
#include "shell/ModuleIds.h"

#include <QApplication>

QString CQoCashierModuleHooks::GetBillKindCaption(int kind)
{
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

void InstallCashier()
{
    static bool tablesAdded = false;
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
    // 票据 › 支票 and the other kinds open the bill list; its new and modify open the bill form.
    InstallBillListWindow();
    SetBillDialogRunner([](CQodbs* db, const QoBillListFilters& filters, int subKind, const QString& number,
                           CYsMoney& bill) {
        QString unit = filters.unit;
        CXmZpModifyDlg dlg(&unit, db, QApplication::activeWindow(), number.isEmpty() ? 1 : 0, filters.kind, subKind,
                           filters.year, number);
        if (dlg.exec() != QDialog::Accepted || dlg.OpenFailed())
            return false;
        bill = dlg.Bill();
        return true;
    });
    // 拨款单 opens the allocation bill document.
    InstallAllocationBillWindow();
    // 票据 › 资金账户 and 票据 › 银行 of the cashier module's tree.
    SetAccountingCommandRunner(15, [](CQodbs* db, int) {
        CYsBankDlg dlg(db, 0, QString(), -1, QApplication::activeWindow());
        dlg.exec();
        return 1;
    });
    SetAccountingCommandRunner(16, [](CQodbs* db, int) {
        CXmBankDlg dlg(QApplication::activeWindow(), db);
        dlg.exec();
        return 1;
    });
    // 记账 and 多栏记账 of the cashier module's tree open the register and the multi-column book.
    SetAccountingTemplateMaker(CCwJzDoc::kTemplateKey, [](int moduleId) -> CQoDocTemplate* {
        return moduleId == QoModuleCashier ? MakeRegisterBookTemplate() : nullptr;
    });
    SetAccountingTemplateMaker(CXmMultDoc::kTemplateKey, [](int moduleId) -> CQoDocTemplate* {
        return moduleId == QoModuleCashier ? MakeMultiColumnBookTemplate() : nullptr;
    });
    // 票据 › 票据明细表, 对账 › 会计与出纳对账单 and 对账 › 余额调节表 of the cashier module's tree.
    SetAccountingTemplateMaker(CBkMxDoc::kTemplateKey, [](int moduleId) -> CQoDocTemplate* {
        return moduleId == QoModuleCashier ? MakeBillDetailTemplate() : nullptr;
    });
    SetAccountingTemplateMaker(CCwXmDeshDoc::kFormNumber, [](int moduleId) -> CQoDocTemplate* {
        return moduleId == QoModuleCashier ? MakeComparisonTemplate() : nullptr;
    });
    SetAccountingTemplateMaker(CCwYeTjDoc::kTemplateKey, [](int moduleId) -> CQoDocTemplate* {
        return moduleId == QoModuleCashier ? MakeBalanceAdjustmentTemplate() : nullptr;
    });
}

void UninstallCashier()
{
    SetCashierHooks(nullptr);
    if (GetBillSource() == &billBookSource())
        SetBillSource(nullptr);
    SetAccountingCommandRunner(15, nullptr);
    SetAccountingCommandRunner(16, nullptr);
    SetAccountingTemplateMaker(CXmZpDoc::kTemplateKey, {});
    SetAccountingTemplateMaker(CBkDoc::kTemplateKey, {});
    SetAccountingTemplateMaker(CCwJzDoc::kTemplateKey, {});
    SetAccountingTemplateMaker(CXmMultDoc::kTemplateKey, {});
    SetAccountingTemplateMaker(CBkMxDoc::kTemplateKey, {});
    SetAccountingTemplateMaker(CCwXmDeshDoc::kFormNumber, {});
    SetAccountingTemplateMaker(CCwYeTjDoc::kTemplateKey, {});
}
