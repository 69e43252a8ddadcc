#include "cashier/CashierModule.h"

#include "accounts/CwDataType.h"
#include "cashier/BillDlg.h"
#include "cashier/BkDoc.h"
#include "cashier/BkMxDoc.h"
#include "cashier/CashierServices.h"
#include "cashier/CwJzDoc.h"
#include "cashier/CwXmDeshDoc.h"
#include "cashier/CwYeTjDoc.h"
#include "cashier/QBkBillDoc.h"
#include "cashier/XmMultDoc.h"
#include "cashier/YsBankDlg.h"
#include "cashier/XmZpDoc.h"
#include "shell/ModuleIds.h"

#include <QApplication>

void InstallCashier()
{
    InstallCashierServices();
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
    // 请拨单 of the cashier module's tree.
    SetAccountingTemplateMaker(CQBkBillDoc::kTemplateKey, [](int moduleId) -> CQoDocTemplate* {
        return moduleId == QoModuleCashier ? MakeFundRequestTemplate() : nullptr;
    });
    SetAccountingTemplateMaker(CCwYeTjDoc::kTemplateKey, [](int moduleId) -> CQoDocTemplate* {
        return moduleId == QoModuleCashier ? MakeBalanceAdjustmentTemplate() : nullptr;
    });
}

void UninstallCashier()
{
    UninstallCashierServices();
    SetAccountingCommandRunner(15, nullptr);
    SetAccountingCommandRunner(16, nullptr);
    SetAccountingTemplateMaker(CXmZpDoc::kTemplateKey, {});
    SetAccountingTemplateMaker(CBkDoc::kTemplateKey, {});
    SetAccountingTemplateMaker(CCwJzDoc::kTemplateKey, {});
    SetAccountingTemplateMaker(CXmMultDoc::kTemplateKey, {});
    SetAccountingTemplateMaker(CBkMxDoc::kTemplateKey, {});
    SetAccountingTemplateMaker(CCwXmDeshDoc::kFormNumber, {});
    SetAccountingTemplateMaker(CQBkBillDoc::kTemplateKey, {});
    SetAccountingTemplateMaker(CCwYeTjDoc::kTemplateKey, {});
}
