#include "app/InstallProgram.h"

#include "accounts/CwDataType.h"
#include "books/accountbook/BookTemplates.h"
#include "books/accountchecks/AccountTables.h"
#include "books/analysis/CwBalDoc.h"
#include "books/archive/ZwBookDoc.h"
#include "books/consolidation/HbDocs.h"
#include "budget/BudgetInstall.h"
#include "budget/ZbDataType.h"
#include "calculator/CalculatorDlgs.h"
#include "cashflow/CashFlowModule.h"
#include "cashier/CashierModule.h"
#include "exchange/InterfaceDlgs.h"
#include "exchange/ZwDrvDoc.h"
#include "importers/CwChgDlg.h"
#include "ledger/CCwBill.h"
#include "reports/module/BbDataType.h"
#include "sysadmin/BackupDlg.h"
#include "sysadmin/GlDataType.h"
#include "views/TableViews.h"
#include "vouchers/AutTemplateWindows.h"
#include "vouchers/CwpzSumView.h"
#include "vouchers/CwpzView.h"
#include "vouchers/links/ToZwDoc.h"

void InstallProgram()
{
    InstallManagementModule();
    // F12, Ctrl+F12 and the calculator commands everywhere open the formula calculators.
    InstallCalculators();
    // The automatic backups write their archives through the management module.
    InstallBackupServices();
    // The ledger first: the accounting modules list its tables.
    InstallLedger();
    InstallAccountingModules();
    InstallVouchers();
    // Saved vouchers get their cash-flow records; the item and link tables join the books'.
    InstallCashFlow();
    // The budget indicators' voucher check and balance dialog, inert without their module.
    InstallBudget();
    // 预算: the budget module in place of its stand-in.
    InstallBudgetModule();
    // The cashier's bills, fund accounts and banks, in the cashier module.
    InstallCashier();
    // The standard interface files: the accounting module's export and import steps and the
    // management module's export and import dialogs.
    InstallDataExchange();
    // 其他软件数据转换: other programs' account sets found and converted into new data files.
    InstallConversion();
    // The report module: its tables, its data type and the report services of formulas.
    InstallReportModule();
    // 凭证 › 汇总: the voucher summary table.
    InstallVoucherSummary();
    InstallTransferTemplates();
    InstallLinkTableWindow();
    // 凭证 › 外部数据采集器: collectors and the vouchers made from external data.
    InstallExternalVouchers();
    InstallAccountBooks();
    // 账簿打印: the annual book archive.
    InstallBookArchive();
    // The balance, distribution and summary tables open from the same function tree.
    InstallAnalysisTables();
    // 设置: the book code check and the account pairing, rule and correspondence tables.
    InstallAccountTables();
    // 合并报表: the confirmation of internal transactions and the consolidated books and tables.
    InstallConsolidation();
    // Table documents open in the table views.
    InstallTableViews();
}
