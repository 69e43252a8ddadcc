/*
 * Puts the budget module into the program's tree: it registers the templates the documents open
 * with, lays out the nodes and runs the commands behind them. Document nodes carry a template key;
 * folders and commands carry Base() plus a number, which ExecuteTreeCommand and IsItemAvailable
 * take off again, so the numbers must agree in these places. The ledger templates come from
 * InstallIndicatorLedgers, which has to run before RegisterTemplates.
 */
#include "budget/ZbDataType.h"

#include "accounts/CCwPrjDlg.h"
#include "accounts/CQoPrj.h"
#include "books/analysis/CwBalDoc.h"
#include "budget/YsZbFrm.h"
#include "documents/DocTemplate.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/Qodbs.h"
#include "shell/AppAccessors.h"
#include "shell/ModuleDataTypes.h"
#include "shell/QoApp.h"
#include "shell/QoMainFrm.h"

#include <QApplication>

namespace {

// The template keys the indicator ledgers and the detail table register for this module.
constexpr int kLedgerTemplates[] = {331, 334, 335};

CQodbs* openDataFile()
{
    // The application's data file comes first; the current one serves when there is no application
    // object or it holds no file.
    CQoApp* app = GetQoApp();
    return app && app->GetDb() ? app->GetDb() : GetQoDb();
}

} // namespace

void CZbDataType::SetModuleIdentity()
{
    SetIdentity(QoModuleBudget, QStringLiteral("预算"), 309);
}

void CZbDataType::RegisterTemplates()
{
    SetModuleIdentity();
    RegisterDocTemplate(MakeIndicatorDocTemplate());
    // RegisterDocTemplate keeps a key another module registered first: the tables open for
    // the module of the item all the same.
    RegisterDocTemplate(MakeSummaryTableTemplate());
    RegisterDocTemplate(MakeDistributionTableTemplate());
    // Key 331 brings the forms 332, 333 and 336 with it, as they open through the same template.
    for (const int key : kLedgerTemplates)
        RegisterDocTemplate(MakeAccountingTemplate(key, QoModuleBudget));
}

int CZbDataType::RunChartDialog(CCwPrjDlg& dlg)
{
    return dlg.exec();
}

QString CZbDataType::FormatCode(const QString& text, int kind)
{
    // The dialog runs through the virtual RunChartDialog, so a derived class can answer the pick
    // without showing a window.
    return PickChartCode(openDataFile(), QoAccountProject, kind, text,
                         [this](CCwPrjDlg& dlg) { return RunChartDialog(dlg); });
}

void CZbDataType::DefineTreeItems()
{
    const int b = Base();
    const auto folder = [&](int key, const QString& caption) {
        AddTemplateNode(key, -1, 0, false, 0, caption, QString(), true);
    };
    const auto command = [&](int n, int parent, const QString& caption, int icon) {
        AddTemplateNode(b + n, -1, parent, false, 0, caption, QString(), true, QString(), icon);
    };
    // The second number is the form when it differs from the template key, else -1: form 332 goes
    // in as 331 with 332, form 331 as 331 with -1.
    const auto document = [&](int key, int form, int parent, const QString& caption, const char* right, int icon,
                              bool noNew = true) {
        // The document reads its kind from the form number (the ledgers of template 331 share it).
        AddTemplateNode(key, form == key ? -1 : form, parent, true, form, caption, QString(), noNew,
                        QString::fromLatin1(right), icon);
    };

    const int settings = b + 10;
    folder(settings, QStringLiteral("设置"));
    command(11, settings, QStringLiteral("预算项目"), 508);
    command(17, settings, QStringLiteral("辅助科目组"), 541);
    command(12, settings, QStringLiteral("辅助科目"), 315);
    command(20, settings, QStringLiteral("文号字"), 515);
    command(21, settings, QStringLiteral("指标文书打印页面设置"), 578);
    // Only the indicator documents are entered here; the ledgers and tables only show.
    document(330, 330, 0, QStringLiteral("指标业务"), "50", 558, false);
    const int ledgers = b + 80;
    folder(ledgers, QStringLiteral("指标账"));
    document(331, 331, ledgers, QStringLiteral("指标总账"), "30", 547);
    document(331, 332, ledgers, QStringLiteral("本级待分指标账"), "30", 517);
    document(331, 333, ledgers, QStringLiteral("上级指标账"), "30", 508);
    document(334, 334, ledgers, QStringLiteral("单位指标账"), "30", 519);
    document(331, 336, ledgers, QStringLiteral("三栏式指标账"), "30", 533);
    document(335, 335, 0, QStringLiteral("指标数据搜索"), "30", 534);
    document(110, 340, 0, QStringLiteral("指标汇总表"), "32", 568);
    document(107, 337, 0, QStringLiteral("指标分布表"), "31", 531);
}

int CZbDataType::ExecuteTreeCommand(int key, int)
{
    CQodbs* db = openDataFile();
    // Key 10417 gives 17. The folders, 10 and 80, fall through to the default and return 0.
    switch (key - Base()) {
    case 11: {
        CQoApp* app = GetQoApp();
        CCwPrjDlg dlg(db, 0, QoAccountProject, app ? app->MainFrame() : QApplication::activeWindow());
        dlg.exec();
        return 1;
    }
    case 17:
        return OpenAccountingSetupDialog(39);
    case 12:
        return OpenAccountingSetupDialog(40);
    case 20:
    case 21:
        return RunAccountingCommand(key - Base(), db, QoModuleBudget);
    default:
        return 0;
    }
}

bool CZbDataType::IsItemAvailable(const CQoOpenRequest& item)
{
    if (item.documentItem)
        return FindTemplate(item.key) != nullptr;
    const int n = item.key - Base();
    // Items 11, 12 and 17 are handled in ExecuteTreeCommand itself and need no runner, so they
    // count as available.
    return n == 20 || n == 21 ? HasAccountingCommandRunner(n, QoModuleBudget) : true;
}

void InstallBudgetModule()
{
    SetDataTypeMaker(QoModuleBudget, []() -> CQoDataType* { return new CZbDataType; });
}
