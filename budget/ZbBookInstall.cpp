/*
 * Registers what the budget module adds to the accounting shell: two command runners, three
 * template makers and one hook of the voucher editor. Nothing opens here; the functions only store
 * lambdas that build a dialog, document or view when asked. A template gets two of them, one that
 * makes the document and one that makes the view for it. CZbDataType::RegisterTemplates asks for
 * the templates by number, so InstallBudget has to run before it.
 */
#include "budget/ZbBookInstall.h"

#include "accounts/CwDataType.h"
#include "budget/BudgetInstall.h"
#include "budget/KhBookDoc.h"
#include "budget/WhzDlg.h"
#include "budget/YzYeDlg.h"
#include "budget/ZbBookDoc.h"
#include "budget/ZbMxbDoc.h"
#include "budget/ZbPageSetupDlg.h"
#include "documents/DocTemplate.h"
#include "ledger/CwEditorHooks.h"
#include "shell/ModuleIds.h"

namespace {

// Items of the budget module's tree, numbered within the module.
constexpr int kItemWords = 20;
// CZbDataType::DefineTreeItems uses the same 20 and 21 for its nodes, and ExecuteTreeCommand
// passes them on as they are. A number changed here alone leaves its tree item without a runner.
constexpr int kItemPageSetup = 21;

} // namespace

void InstallIndicatorLedgers()
{
    SetAccountingCommandRunner(
        kItemWords, [](CQodbs* db, int) { return RunWhzDialog(db); }, QoModuleBudget);
    SetAccountingCommandRunner(
        kItemPageSetup, [](CQodbs* db, int) { return RunZbPageSetupDialog(db); }, QoModuleBudget);
    // The indicator ledgers 331, 332, 333 and 336 share one template; the form number picks the kind.
    SetAccountingTemplateMaker(331, [](int moduleId) -> CQoDocTemplate* {
        if (moduleId != QoModuleBudget)
            return nullptr;
        return new CQoDocTemplate([]() -> CVrlDoc* { return new CZbBookDoc; }, nullptr,
                                  [](CVrlDoc* doc) -> QWidget* {
                                      auto* book = dynamic_cast<CZbBookDoc*>(doc);
                                      // A document of another class makes the cast null, and then
                                      // no view is made.
                                      return book ? new CZbBookView(book) : nullptr;
                                  },
                                  331, 1);
    });
    // The unit indicator ledger shows in the ledgers' view.
    SetAccountingTemplateMaker(334, [](int moduleId) -> CQoDocTemplate* {
        if (moduleId != QoModuleBudget)
            return nullptr;
        return new CQoDocTemplate([]() -> CVrlDoc* { return new CKhBookDoc; }, nullptr,
                                  [](CVrlDoc* doc) -> QWidget* {
                                      auto* book = dynamic_cast<CKhBookDoc*>(doc);
                                      return book ? new CZbBookView(book) : nullptr;
                                  },
                                  334, 1);
    });
    SetAccountingTemplateMaker(335, [](int moduleId) -> CQoDocTemplate* {
        if (moduleId != QoModuleBudget)
            return nullptr;
        return new CQoDocTemplate([]() -> CVrlDoc* { return new CZbMxbDoc; }, nullptr,
                                  [](CVrlDoc* doc) -> QWidget* {
                                      auto* table = dynamic_cast<CZbMxbDoc*>(doc);
                                      return table ? new CForthView(table) : nullptr;
                                  },
                                  335, 1);
    });
}

void InstallBudget()
{
    InstallBudgetServices();
    // The hooks in force are copied, one is replaced and the whole set is put back, so hooks set
    // earlier by others stay.
    QoCwEditorHooks hooks = CwEditorHooks();
    hooks.indicatorBalance = ShowIndicatorBalance;
    SetCwEditorHooks(hooks);
    InstallIndicatorLedgers();
}
