#include "accounts/CwDataType.h"

#include "accounts/AccountingHooks.h"
#include "accounts/AccountingParameters.h"
#include "accounts/CCerCls.h"
#include "accounts/CCwBz.h"
#include "accounts/CCwBzDlg.h"
#include "accounts/CCwPrjDlg.h"
#include "accounts/CMryLib.h"
#include "accounts/CQoPrj.h"
#include "accounts/CWbt.h"
#include "accounts/CwHsDlg.h"
#include "documents/DocTemplate.h"
#include "foundation/database/QoCurrentDb.h"
#include "shell/AdminUnitBooks.h"
#include "shell/AppAccessors.h"
#include "shell/ModuleDataTypes.h"
#include "shell/QoApp.h"
#include "shell/QoMainFrm.h"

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

QoRatesDialogRunner SetRatesDialogRunner(QoRatesDialogRunner runner)
{
    return std::exchange(ratesDialog(), std::move(runner));
}

const QoRatesDialogRunner& GetRatesDialogRunner()
{
    return ratesDialog();
}

static QoVoucherTemplateMaker& voucherTemplateMaker()
{
    static QoVoucherTemplateMaker maker;
    return maker;
}

void SetVoucherTemplateMaker(QoVoucherTemplateMaker maker)
{
    voucherTemplateMaker() = std::move(maker);
}

void CCwDataType::RegisterTemplates()
{
    SetModuleIdentity();
    // Registration starts the module afresh: its parameters are read again when next asked.
    UnloadParameters();
    if (m_moduleId == 1 && voucherTemplateMaker())
        RegisterDocTemplate(voucherTemplateMaker()());
}

void CCwDataType::SetParameters(const QStringList& values)
{
    m_parameters = values;
    m_parametersLoaded = true;
}

void CCwDataType::UnloadParameters()
{
    m_parameters = QStringList(kQoAccountingParameters);
    m_parametersLoaded = false;
}

void CCwDataType::GetTables(QList<CQoTable>& out)
{
    QList<CQoTable> ledger;
    GetLedgerServices().GetLedgerTables(m_moduleId, ledger);
    out << CQoTable{m_moduleId, CQoPrj()};
    // The module's own book first, as the account table.
    if (!ledger.isEmpty())
        out << ledger.takeFirst();
    if (m_moduleId == 1) {
        out += ledger;
        out << CQoTable{0, CCerCls()} << CQoTable{0, CCwBz()} << CQoTable{0, CMryLib()};
    } else {
        out += ledger;
    }
}

int CCwDataType::InitNewDataFile(CQodbs* db, int year)
{
    if (!CFormDataType::InitNewDataFile(db, year))
        return 0;
    if (m_moduleId == 1) {
        CCwBz flags;
        return flags.InsertDefaultFlags(db);
    }
    return GetCashierHooks().CreateDefaultBanks(db) ? 1 : 0;
}

int CCwDataType::TableStep(int step, const QString&, const QVariant&, const QString&, QString& out, const QList<int>&)
{
    // Only the book of the module exists yet among the tables that keep account codes.
    if (step == 12)
        out += QStringLiteral("CWBOOK%1\tK\n").arg(m_moduleId);
    return 1;
}

int CCwDataType::GetPeriodRight(QString* name)
{
    if (name)
        *name = QStringLiteral("会计月");
    return 204;
}

void CCwDataType::GetRights(QStringList& codes, QStringList& names)
{
    const bool books = m_moduleId == 1;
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
            codes << QString::number(49 + 2 * kind) << QString::number(50 + 2 * kind);
            names << caption + QStringLiteral("查询") << caption + QStringLiteral("操作");
        }
        add("25", QStringLiteral("请拨单查询"));
        add("26", QStringLiteral("请拨单制作"));
        const int flow = GetAccountingParameterInt(2, 17);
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
    if (m_moduleId == 1) {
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
        for (int kind = 1; kind <= 6; ++kind)
            add(50 + 2 * kind, GetCashierHooks().GetBillKindCaption(kind));
        add(26, QStringLiteral("请拨单"));
        add(25, QStringLiteral("拨款单"));
    }
}

void CCwDataType::DefineTreeItems()
{
    const int b = Base();
    AddTemplateNode(b + 10, -1, 0, false, 0, QStringLiteral("设置"), QString(), true);
    AddTemplateNode(b + 2, -1, b + 10, false, 0, QStringLiteral("核算参数"), QString(), true, QString(), 515);
    AddTemplateNode(b + 11, -1, b + 10, false, 0, QStringLiteral("科目"), QString(), true, QString(), 508);
    AddTemplateNode(b + 17, -1, b + 10, false, 0, QStringLiteral("辅助科目组"), QString(), true, QString(), 541);
    AddTemplateNode(b + 12, -1, b + 10, false, 0, QStringLiteral("辅助科目"), QString(), true, QString(), 315);
    AddTemplateNode(b + 13, -1, b + 10, false, 0, QStringLiteral("外币"), QString(), true, QString(), 518);
    AddTemplateNode(b + 14, -1, b + 10, false, 0, QStringLiteral("外币汇率"), QString(), true, QString(), 549);
    if (m_moduleId == 1) {
        AddTemplateNode(b + 30, -1, 0, false, 0, QStringLiteral("凭证"), QString(), false);
        if (FindTemplate(101))
            AddTemplateNode(101, -1, b + 30, true, 0, QStringLiteral("操作及查询"), QStringLiteral("记账凭证"), false,
                            QStringLiteral("10"), 520);
        AddTemplateNode(b + 32, -1, b + 30, false, 0, QStringLiteral("结转标志"), QString(), true, QString(), 539);
    }
}

int CCwDataType::ExecuteTreeCommand(int key, int)
{
    const int k = key - Base();
    CQoApp* app = GetQoApp();
    CQodbs* db = app ? app->GetDb() : GetQoDb();
    if (k == 2) {
        CCwHsDlg dlg(m_moduleId, db, app ? app->MainFrame() : nullptr);
        dlg.exec();
        return 1;
    }
    if (k == 11) {
        CCwPrjDlg dlg(db, 0, m_moduleId, app ? app->MainFrame() : nullptr);
        dlg.exec();
        return 1;
    }
    if (k == 17)
        return OpenAccountingSetupDialog(39);
    if (k == 12)
        return OpenAccountingSetupDialog(40);
    if (k == 13)
        return OpenAccountingSetupDialog(38);
    if (k == 14)
        return OpenAccountingSetupDialog(37);
    if (k == 32 && m_moduleId == 1) {
        if (flagsDialog())
            flagsDialog()(db);
        return 1;
    }
    return 0;
}

void CZwDataType::SetModuleIdentity()
{
    SetIdentity(1, QStringLiteral("会计账务"), 309);
}

void CXmDataType::SetModuleIdentity()
{
    SetIdentity(2, QStringLiteral("出纳账务"), 310);
}

void InstallAccountingModules()
{
    SetDataTypeMaker(1, []() -> CQoDataType* { return new CZwDataType; });
    SetDataTypeMaker(2, []() -> CQoDataType* { return new CXmDataType; });
    SetFlagsDialogRunner(RunFlagsDialog);
    SetChartKindsDetector(DetectChartAccountKinds);
}
