/*
 * Defines the accounting and cashier modules, which share one class, CCwDataType, and differ by
 * module number. Dialogs, commands and document templates come in through registries of callbacks
 * held in function-local statics, so an item can be offered without this code knowing who serves
 * it. InstallAccountingModules fills part of them; RegisterTemplates then turns the template
 * makers into templates of the module. DefineTreeItems lays out the navigation tree,
 * IsItemAvailable tells whether a node can be opened and ExecuteTreeCommand runs a command node.
 * These three must agree on the command numbers.
 */
#include "accounts/CwDataType.h"

#include "accounts/AccountingHooks.h"
#include "accounts/AccountingParameters.h"
#include "accounts/CCerClsDlg.h"
#include "accounts/CCwBzDlg.h"
#include "accounts/CCwPrjDlg.h"
#include "accounts/CMryLibDlg.h"
#include "accounts/CQoPrj.h"
#include "accounts/CwHsDlg.h"
#include "codetables/CQoDwDlg.h"
#include "documents/DocTemplate.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "shell/AdminUnitBooks.h"
#include "shell/AppAccessors.h"
#include "shell/ModuleDataTypes.h"
#include "shell/QoApp.h"
#include "shell/QoMainFrm.h"

#include <QApplication>

#include <map>
#include <utility>

namespace {

QoFlagsDialogRunner& flagsDialog()
{
    static QoFlagsDialogRunner runner;
    return runner;
}

} // namespace

void SetFlagsDialogRunner(QoFlagsDialogRunner runner)
{
    flagsDialog() = std::move(runner);
}

namespace {

QoRatesDialogRunner& ratesDialog()
{
    static QoRatesDialogRunner runner;
    return runner;
}

} // namespace

// Hands back the runner it replaces, so a caller can put the earlier one back afterwards.
QoRatesDialogRunner SetRatesDialogRunner(QoRatesDialogRunner runner)
{
    return std::exchange(ratesDialog(), std::move(runner));
}

const QoRatesDialogRunner& GetRatesDialogRunner()
{
    return ratesDialog();
}

namespace {

std::map<int, QoAccountingTemplateMaker>& templateMakers()
{
    static std::map<int, QoAccountingTemplateMaker> makers;
    return makers;
}

// Keyed by module and command; module -1 serves every module.
std::map<std::pair<int, int>, QoAccountingCommandRunner>& commandRunners()
{
    static std::map<std::pair<int, int>, QoAccountingCommandRunner> runners;
    return runners;
}

// The module's own runner wins over the one under -1: for k = 18 and module 2 the keys tried are
// {2, 18}, then {-1, 18}. The pointer leads into the map and is good only until that entry is
// erased, so use it at once.
const QoAccountingCommandRunner* findCommandRunner(int k, int moduleId)
{
    for (const int module : {moduleId, -1}) {
        const auto found = commandRunners().find({module, k});
        if (found != commandRunners().end())
            return &found->second;
    }
    return nullptr;
}

} // namespace

// An empty maker removes the entry instead of being stored, which is why RegisterTemplates can
// call what it finds without a test.
void SetAccountingTemplateMaker(int key, QoAccountingTemplateMaker maker)
{
    if (maker)
        templateMakers()[key] = std::move(maker);
    else
        templateMakers().erase(key);
}

// Only callable runners are kept, so finding an entry is enough for HasAccountingCommandRunner to
// say yes and for RunAccountingCommand to call it.
void SetAccountingCommandRunner(int k, QoAccountingCommandRunner runner, int moduleId)
{
    if (runner)
        commandRunners()[{moduleId, k}] = std::move(runner);
    else
        commandRunners().erase({moduleId, k});
}

bool HasAccountingCommandRunner(int k, int moduleId)
{
    return findCommandRunner(k, moduleId) != nullptr;
}

// The runner gets the module asked for, even when it was found under -1. A result of 0 can mean
// either that there is no runner or that the runner itself returned 0.
int RunAccountingCommand(int k, CQodbs* db, int moduleId)
{
    const QoAccountingCommandRunner* runner = findCommandRunner(k, moduleId);
    return runner ? (*runner)(db, moduleId) : 0;
}

CQoDocTemplate* MakeAccountingTemplate(int key, int moduleId)
{
    const auto found = templateMakers().find(key);
    return found == templateMakers().end() ? nullptr : found->second(moduleId);
}

void SetVoucherTemplateMaker(QoVoucherTemplateMaker maker)
{
    // The empty maker must be caught here: wrapped in the lambda below it would pass as a usable
    // one, and the failure would come only when a template is asked for.
    if (!maker) {
        SetAccountingTemplateMaker(101, {});
        return;
    }
    // Makers are run for whichever module registers, so the wrapper checks the module and gives
    // null to the cashier.
    SetAccountingTemplateMaker(101, [maker = std::move(maker)](int moduleId) -> CQoDocTemplate* {
        return moduleId == QoModuleAccounting ? maker() : nullptr;
    });
}

void CCwDataType::RegisterTemplates()
{
    // The identity comes first because the calls below work with m_moduleId, which the derived
    // class's SetModuleIdentity settles.
    SetModuleIdentity();
    // Registration starts the module afresh: its parameters are read again when next asked.
    UnloadParameters();
    // A template another module registered first under the same key stays theirs.
    for (const auto& [key, maker] : templateMakers()) {
        if (!FindTemplate(key))
            RegisterDocTemplate(maker(m_moduleId));
    }
}

void CCwDataType::GetTables(QList<CQoTable>& out)
{
    GetAccountingModuleTables(m_moduleId, out);
}

int CCwDataType::InitNewDataFile(CQodbs* db, int year)
{
    if (!CFormDataType::InitNewDataFile(db, year))
        return 0;
    return InitAccountingModuleDataFile(m_moduleId, db);
}

int CCwDataType::GetPeriodRight(QString* name)
{
    if (name)
        *name = QStringLiteral("会计月");
    return 204;
}

// Fills two parallel lists: codes[i] belongs to names[i]. A code has a meaning only within its
// module: "12" is voucher entry in accounting and bookkeeping in the cashier module, and "50" is
// consolidated reports in one and transfer-order handling in the other. The books flag keeps such
// pairs apart, so neither module gets the same code twice.
void CCwDataType::GetRights(QStringList& codes, QStringList& names)
{
    const bool books = m_moduleId == QoModuleAccounting;
    const auto add = [&](const char* code, const QString& name, bool shown = true) {
        if (!shown)
            return;
        codes << QString::fromLatin1(code);
        names << name;
    };
    add("04", QStringLiteral("会计月"));
    add("05", QStringLiteral("核算参数"));
    add("36", QStringLiteral("账务信息"));
    add("01", QStringLiteral("科目查询"));
    add("02", QStringLiteral("科目设置"));
    add("03", QStringLiteral("科目年初余额"));
    add("10", QStringLiteral("凭证查询"), books);
    add("11", QStringLiteral("凭证汇总"), books);
    add("12", QStringLiteral("凭证制作"), books);
    add("13", QStringLiteral("凭证审核登账"), books);
    add("16", QStringLiteral("凭证结转标志"), books);
    add("14", QStringLiteral("凭证分类"), books);
    add("38", QStringLiteral("重排凭证号"), books);
    add("15", QStringLiteral("分录模板"), books);
    add("12", QStringLiteral("记账"), !books);
    add("16", QStringLiteral("会计与出纳对账"), !books);
    add("17", QStringLiteral("余额调节"), !books);
    add("19", QStringLiteral("利息计算"));
    add("72", QStringLiteral("资金周转情况表"));
    add("30", QStringLiteral("账簿"));
    add("31", QStringLiteral("余额及发生额表"));
    add("44", QStringLiteral("账龄分析表"));
    add("32", QStringLiteral("账务汇总表"));
    add("40", QStringLiteral("现金流量项目查询"), books);
    add("41", QStringLiteral("现金流量项目操作"), books);
    add("42", QStringLiteral("现金流量账"), books);
    add("43", QStringLiteral("现金流量表"), books);
    add("70", QStringLiteral("银行"), !books);
    add("71", QStringLiteral("银行操作"), !books);
    add("45", QStringLiteral("资金账户查询"), !books);
    add("46", QStringLiteral("资金账户操作"), !books);
    if (!books) {
        for (int kind = 1; kind <= 6; ++kind) {
            const QString caption = GetCashierHooks().GetBillKindCaption(kind);
            // A bill kind takes an odd code for viewing and the next even one for operating: kind
            // 1 gives 51 and 52, kind 6 gives 61 and 62. Codes 51 to 62 are thus taken in the
            // cashier module.
            codes << QString::number(49 + 2 * kind) << QString::number(50 + 2 * kind);
            names << caption + QStringLiteral("查询") << caption + QStringLiteral("操作");
        }
        add("25", QStringLiteral("请拨单查询"));
        add("26", QStringLiteral("请拨单制作"));
        // The parameter is read as bits, one for each approval step: 1 shows 27, 2 shows 28, 4
        // shows 29. A value of 5 lists 27 and 29 and leaves out 28.
        const int flow = GetAccountingParameterInt(QoModuleCashier, QoParamRequestApproval);
        add("27", QStringLiteral("请拨单审核"), flow & 1);
        add("28", QStringLiteral("请拨单支付核准"), flow & 2);
        add("29", QStringLiteral("请拨单领导审批"), flow & 4);
        add("49", QStringLiteral("拨款单查询"));
        add("50", QStringLiteral("拨款单操作"));
        add("73", QStringLiteral("拨款单审核"));
    }
    add("50", QStringLiteral("合并报表"), books);
}

void CCwDataType::GetTaskNames(QList<int>& numbers, QStringList& names)
{
    const auto add = [&](int number, const QString& name) {
        numbers << number;
        names << name;
    };
    add(2, QStringLiteral("会计月"));
    add(5, QStringLiteral("核算参数"));
    add(22, QStringLiteral("账务信息"));
    add(0, QStringLiteral("科目设置"));
    add(1, QStringLiteral("科目年初余额"));
    if (m_moduleId == QoModuleAccounting) {
        add(10, QStringLiteral("凭证操作"));
        add(15, QStringLiteral("凭证结转标志"));
        add(11, QStringLiteral("凭证类别"));
        add(13, QStringLiteral("分录模板"));
        add(17, QStringLiteral("重排凭证号"));
        add(30, QStringLiteral("现金流量表"));
        add(50, QStringLiteral("合并报表"));
    } else {
        add(10, QStringLiteral("账务操作"));
        add(27, QStringLiteral("银行"));
        add(24, QStringLiteral("资金账户"));
        // Kinds 1 to 6 become tasks 52, 54 and so on up to 62, the same numbers as their operating
        // rights in GetRights.
        for (int kind = 1; kind <= 6; ++kind)
            add(50 + 2 * kind, GetCashierHooks().GetBillKindCaption(kind));
        add(26, QStringLiteral("请拨单"));
        add(25, QStringLiteral("拨款单"));
    }
}

// Node ids come in two forms. Commands and nearly all groups use Base() plus a small number, and
// ExecuteTreeCommand subtracts Base() to get the command back; documents use their template key,
// which several nodes may share with a different data key or number. Groups and commands draw on
// the same range, so a new command must avoid the group offsets 10, 20, 30, 35, 40, 70, 80 and 90.
void CCwDataType::DefineTreeItems()
{
    const int m = m_moduleId;
    const bool books = m == 1;
    const int b = Base();
    // Data keys of the documents: the cashier books keep their own templates.
    const int B = books ? 100 : 120;
    const int D = books ? 500 : 550;
    const auto group = [&](int id, const QString& caption, bool noNew = true, const QString& right = QString()) {
        AddTemplateNode(id, -1, 0, false, 0, caption, QString(), noNew, right);
    };
    const auto command = [&](int k, int parent, const QString& caption, const QString& right, int icon) {
        AddTemplateNode(b + k, -1, parent, false, 0, caption, QString(), true, right, icon);
    };
    const auto document = [&](int key, int dataKey, int parent, int number, const QString& caption,
                              const QString& right, int icon, const QString& title = QString(), bool noNew = true) {
        // A negative dataKey means the template key serves as data key too.
        AddTemplateNode(key, dataKey < 0 ? key : dataKey, parent, true, number, caption, title, noNew, right, icon);
    };

    const int settings = b + 10;
    group(settings, QStringLiteral("设置"));
    command(1, settings, QStringLiteral("会计月"), QStringLiteral("04"), 520);
    command(2, settings, QStringLiteral("核算参数"), QString(), 515);
    command(11, settings, QStringLiteral("科目"), QString(), 508);
    command(17, settings, QStringLiteral("辅助科目组"), QString(), 541);
    command(12, settings, QStringLiteral("辅助科目"), QString(), 315);
    // Type 1 is the accounting module, so the table matching cashier accounts to accounting
    // accounts appears only where that module exists as well. Its data key here is 560.
    if (!books && FindDataType(1))
        document(510, D + 10, settings, 0, QStringLiteral("出纳会计科目对应关系表"), QString(), 571);
    if (books) {
        document(509, -1, settings, 0, QStringLiteral("科目组合规则表"), QString(), 322);
        document(114, -1, settings, 0, QStringLiteral("预算、财务科目关联表"), QString(), 597);
    }
    command(13, settings, QStringLiteral("外币"), QString(), 518);
    document(100, B, settings, 0, QStringLiteral("年初余额"), QStringLiteral("01"), 517);
    command(14, settings, QStringLiteral("外币汇率"), QString(), 549);
    command(18, settings, QStringLiteral("摘要库"), QString(), 315);
    document(508, D + 8, settings, 0, QStringLiteral("账簿科目检测"), QStringLiteral("30"), 314);
    command(9, settings, QStringLiteral("账务信息"), QStringLiteral("36"), 594);

    if (!books) {
        const int bills = b + 20;
        group(bills, QStringLiteral("票据"), true, QStringLiteral("45"));
        command(16, bills, QStringLiteral("银行"), QStringLiteral("70"), 554);
        command(15, bills, QStringLiteral("资金账户"), QStringLiteral("45"), 312);
        static const int billIcons[] = {605, 529, 549, 596, 556, 526};
        // The six nodes share template 202 and differ in n, which also picks the caption, the icon
        // and the viewing right: n = 3 gives right "55" and icon 549. The icon array must grow
        // with the loop.
        for (int n = 1; n <= 6; ++n)
            document(202, -1, bills, n, GetCashierHooks().GetBillKindCaption(n), QString::number(49 + 2 * n),
                     billIcons[n - 1]);
        document(203, -1, bills, 0, QStringLiteral("请拨单"), QStringLiteral("25"), 316);
        document(201, -1, bills, 0, QStringLiteral("拨款单"), QStringLiteral("49"), 505);
        document(204, -1, bills, 0, QStringLiteral("票据明细表"), QString(), 568);
    }

    if (books) {
        const int vouchers = b + 30;
        group(vouchers, QStringLiteral("凭证"), false);
        command(31, vouchers, QStringLiteral("类别"), QString(), 578);
        command(32, vouchers, QStringLiteral("结转标志"), QString(), 539);
        document(101, -1, vouchers, 0, QStringLiteral("操作及查询"), QStringLiteral("10"), 536,
                 QStringLiteral("记账凭证"), false);
        command(33, vouchers, QStringLiteral("分录模板"), QString(), 528);
        document(514, -1, vouchers, 0, QStringLiteral("外部数据采集器"), QString(), 556);
        document(102, -1, vouchers, 0, QStringLiteral("汇总"), QStringLiteral("11"), 537);

        const int differences = b + 35;
        group(differences, QStringLiteral("结余盈余差异"));
        // Offset 36 serves another command, 并账, in the cashier branch. A runner for 36 therefore
        // has to be registered under its module number, since one under -1 would answer in both.
        command(36, differences, QStringLiteral("差异项目"), QString(), 322);
        document(511, -1, differences, 0, QStringLiteral("差异调节工作底表"), QStringLiteral("10"), 559);
        document(512, -1, differences, 0, QStringLiteral("差异表"), QStringLiteral("10"), 523);
    } else {
        document(121, -1, 0, 0, QStringLiteral("记账"), QStringLiteral("12"), 558);
        document(123, -1, 0, 0, QStringLiteral("多栏记账"), QStringLiteral("12"), 316);
        const int reconcile = b + 35;
        group(reconcile, QStringLiteral("对账"), false);
        document(131, -1, reconcile, 0, QStringLiteral("会计与出纳对账单"), QStringLiteral("16"), 559);
        document(137, -1, reconcile, 0, QStringLiteral("余额调节表"), QStringLiteral("17"), 523);
        command(36, reconcile, QStringLiteral("并账"), QStringLiteral("12"), 315);
    }

    const int bookGroup = b + 40;
    group(bookGroup, QStringLiteral("账簿"), false);
    document(104, B + 4, bookGroup, 0, QStringLiteral("标准账簿"), QStringLiteral("30"), 533);
    document(105, B + 5, bookGroup, 0, QStringLiteral("活动账簿"), QStringLiteral("30"), 534);
    document(109, B + 9, bookGroup, 0, QStringLiteral("序时账簿"), QStringLiteral("30"), 509);
    document(112, B + 12, bookGroup, 0, QStringLiteral("账簿打印"), QStringLiteral("30"), 575);

    // This id does not go through Base(): it is 10150 for accounting and 10250 for the cashier
    // module.
    const int balances = 10050 + 100 * m;
    group(balances, QStringLiteral("余额发生额表"));
    static const struct {
        int number;
        const char16_t* caption;
        int icon;
    } tables[] = {{0, u"期初余额表", 547},      {1, u"余额表", 529},           {2, u"期初期末余额表", 617},
                  {3, u"发生额表", 618},        {4, u"累计发生额表", 564},     {5, u"本期累计发生额表", 552},
                  {6, u"余额及发生额表", 530},  {7, u"余额及累计发生额表", 318}, {10, u"历年期初余额对照表", 602},
                  {11, u"历年余额对照表", 529}, {12, u"历年当期发生额对照表", 516}, {13, u"历年累计发生额对照表", 574}};
    // All of these open template 106 with one data key, 106 or 126 by module, so the number is
    // what selects the table. The numbers jump from 7 to 10 and are not positions in the array.
    for (const auto& t : tables)
        document(106, B + 6, balances, t.number, QString::fromUtf16(t.caption), QStringLiteral("31"), t.icon);
    document(107, B + 7, 0, 0, QStringLiteral("余额发生额分布表"), QStringLiteral("31"), 531);
    document(110, B + 10, 0, 0, QStringLiteral("账务汇总表"), QStringLiteral("32"), 568, QStringLiteral("××明细表"));

    const int analysis = b + 70;
    group(analysis, QStringLiteral("财务分析"));
    document(108, B + 8, analysis, 0, QStringLiteral("利息计算"), QStringLiteral("19"), 532);
    document(116, B + 16, analysis, 0, QStringLiteral("资金周转分析"), QStringLiteral("72"), 597);
    document(113, B + 13, analysis, 0, QStringLiteral("账龄分析表"), QStringLiteral("44"), 520);

    if (!books)
        return;
    const int cashFlow = b + 80;
    group(cashFlow, QStringLiteral("现金流量表"));
    document(103, -1, cashFlow, 0, QStringLiteral("现金流量项目"), QStringLiteral("40"), 548);
    document(111, -1, cashFlow, 0, QStringLiteral("现金收支明细账"), QStringLiteral("42"), 322);
    document(138, -1, cashFlow, 0, QStringLiteral("现金收支分析表"), QStringLiteral("43"), 530);
    // The template of the standard ledger above is opened again, and data key 118 keeps this node
    // apart from that one, whose data key is 104.
    document(104, 118, cashFlow, 0, QStringLiteral("现金流量账"), QStringLiteral("42"), 564);
    document(117, -1, cashFlow, 0, QStringLiteral("现金流量表"), QStringLiteral("43"), 569);

    // The group's items read and change the books of every unit: they need the module's
    // "合并报表" right (50), which an operator without it is told about before anything else.
    const int consolidation = b + 90;
    const QString merged = QStringLiteral("50");
    group(consolidation, QStringLiteral("合并报表"));
    command(91, consolidation, QStringLiteral("外部集团内单位"), merged, 318);
    document(100, B + 15, consolidation, 0, QStringLiteral("年初余额调整"), merged, 517);
    document(119, -1, consolidation, 0, QStringLiteral("内部交易凭证确认"), merged, 536);
    document(502, -1, consolidation, 0, QStringLiteral("内部交易台账"), merged, 509);
    // Three nodes share template 505 and are told apart by the data keys 505, 506 and 507; 502 and
    // 503 do the same for the two internal-transaction ledgers.
    document(505, -1, consolidation, 0, QStringLiteral("合并期初余额表"), merged, 547);
    document(505, 506, consolidation, 0, QStringLiteral("合并发生额表"), merged, 552);
    document(505, 507, consolidation, 0, QStringLiteral("合并期末余额表"), merged, 618);
    document(502, 503, consolidation, 0, QStringLiteral("内部交易现金流量台账"), merged, 564);
    document(504, -1, consolidation, 0, QStringLiteral("合并现金流量表"), merged, 569);
}

// Must stay in step with ExecuteTreeCommand: a command added there with its own case needs one
// here too, or the default looks for a runner and reports the item as unavailable.
bool CCwDataType::IsItemAvailable(const CQoOpenRequest& item)
{
    const int b = Base();
    // A document opens once its template is installed (年初余额调整 shares the opening
    // balances' template, opened on its internal-transaction part).
    if (item.documentItem)
        return FindTemplate(item.key) != nullptr;
    const int k = item.key - b;
    CQoApp* app = GetQoApp();
    switch (k) {
    case 1:
        return app && app->HasCommandDialog(43110);
    case 9:
        return app && app->HasCommandDialog(43162);
    case 2:
    case 11:
    case 12:
    case 13:
    case 17:
        return true;
    case 14:
        return bool(GetRatesDialogRunner());
    case 32:
        return m_moduleId == QoModuleAccounting && bool(flagsDialog());
    default:
        return HasAccountingCommandRunner(k, m_moduleId);
    }
}

void CCwDataType::RunPeriodicCheck(int)
{
    CQoApp* app = GetQoApp();
    CQodbs* db = app && app->GetDb() ? app->GetDb() : GetQoDb();
    QString finding;
    // A negative result reports the database error, a positive one shows the finding if there is
    // text, and 0 ends silently.
    const int ran = RunDailyBalanceCheck(db, finding);
    if (ran < 0)
        db->ShowLastError();
    else if (ran > 0 && !finding.isEmpty())
        QoShowMessage(finding, QoMsgKind::Error);
}

// Commands 2 and 11 return 1 once their dialog closes, whatever the user chose in it, since the
// result of exec() is not looked at.
int CCwDataType::ExecuteTreeCommand(int key, int)
{
    const int k = key - Base();
    CQoApp* app = GetQoApp();
    CQodbs* db = app ? app->GetDb() : GetQoDb();
    switch (k) {
    case 1:
        return app ? app->OnAppCommand(43110) : 0;
    case 9:
        return app ? app->OnAppCommand(43162) : 0;
    case 2: {
        CCwHsDlg dlg(m_moduleId, db, app ? app->MainFrame() : nullptr);
        dlg.exec();
        return 1;
    }
    case 11: {
        CCwPrjDlg dlg(db, 0, m_moduleId, app ? app->MainFrame() : nullptr);
        dlg.exec();
        return 1;
    }
    // These four go through one setup function that has numbers of its own: 17 becomes 39, 12
    // becomes 40, 13 becomes 38 and 14 becomes 37.
    case 17:
        return OpenAccountingSetupDialog(39);
    case 12:
        return OpenAccountingSetupDialog(40);
    case 13:
        return OpenAccountingSetupDialog(38);
    case 14:
        return OpenAccountingSetupDialog(37);
    case 32:
        // The runner is tested before the call because an empty one cannot be called; 1 is
        // returned even when nothing was shown.
        if (m_moduleId == QoModuleAccounting && flagsDialog())
            flagsDialog()(db);
        return 1;
    default:
        break;
    }
    return RunAccountingCommand(k, db, m_moduleId);
}

void CZwDataType::SetModuleIdentity()
{
    SetIdentity(1, QStringLiteral("会计账务"), 309);
}

void CXmDataType::SetModuleIdentity()
{
    SetIdentity(2, QStringLiteral("出纳账务"), 310);
}

// Call this before the modules are created and their tree is used: it registers the makers of both
// types and the runners behind commands 18, 31 and 91.
void InstallAccountingModules()
{
    SetDataTypeMaker(1, []() -> CQoDataType* { return new CZwDataType; });
    SetDataTypeMaker(2, []() -> CQoDataType* { return new CXmDataType; });
    SetFlagsDialogRunner(RunFlagsDialog);
    SetChartKindsDetector(DetectChartAccountKinds);
    SetAccountingCommandRunner(18, [](CQodbs* db, int) {
        RunSummaryPhraseDialog(db);
        return 1;
    });
    SetAccountingCommandRunner(31, [](CQodbs* db, int) {
        RunVoucherClassDialog(db);
        return 1;
    });
    // 合并报表 › 外部集团内单位: the units outside the data file that belong to the group.
    SetAccountingCommandRunner(91, [](CQodbs* db, int) {
        CQoDwDlg dlg(db, 1, true, QString(), QApplication::activeWindow());
        dlg.exec();
        return 1;
    });
}
