/*
 * Hooks the cash-flow subsystem into the program at start-up: InstallCashFlow registers the
 * tables, then the document templates, and then puts the voucher services, look-ups and editors in
 * place.
 */
#include "cashflow/CashFlowModule.h"

#include "accounts/CwDataType.h"
#include "cashflow/AccountRuleHooks.h"
#include "cashflow/CZwppChangeDlg.h"
#include "cashflow/CashBook.h"
#include "cashflow/CashFlowServices.h"
#include "cashflow/CashFlowSheetDoc.h"
#include "cashflow/CshfDlg.h"
#include "cashflow/CshfFormView.h"
#include "cashflow/GovDifferDoc.h"
#include "cashflow/ZwEditDlg.h"
#include "shell/ModuleIds.h"

void InstallCashFlowDocuments()
{
    // Wraps a template maker in a function that calls it for the accounting module and answers
    // null for any other module id. The maker is captured by value, so the wrapper stays valid
    // after this function returns.
    const auto accountingOnly = [](CQoDocTemplate* (*make)()) {
        return [make](int moduleId) -> CQoDocTemplate* { return moduleId == QoModuleAccounting ? make() : nullptr; };
    };
    SetAccountingTemplateMaker(CCshfDoc::kTemplateKey, accountingOnly(&MakeCashFlowEditorTemplate));
    SetAccountingTemplateMaker(CCashFlowSheetDoc::kTemplateKey, accountingOnly(&MakeCashFlowSheetTemplate));
    SetAccountingTemplateMaker(CGovDifferDoc::kTemplateKey, accountingOnly(&MakeGovDifferTemplate));
    SetAccountingTemplateMaker(CGovDifferRptDoc::kTemplateKey, accountingOnly(&MakeGovDifferRptTemplate));
}

void InstallCashFlow()
{
    InstallCashFlowTables();
    InstallCashFlowDocuments();
    // The argument is evaluated first, so the new object takes hold of the services installed
    // until now before it replaces them.
    SetVoucherServices(&CashFlowVoucherServices());
    InstallAccountRuleLookup();
    InstallPairingConversion();
    InstallCashBooks();
    InstallVoucherFlowEditor();
    InstallCashFlowItemDialogs();
}
