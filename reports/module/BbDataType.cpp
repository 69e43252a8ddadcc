#include "reports/module/BbDataType.h"

#include "calculator/CaculateChild.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordTransfer.h"
#include "foundation/records/CQov.h"
#include "reports/calc/ReportFunctions.h"
#include "reports/dialogs/CQobbPsdDlg.h"
#include "reports/document/CQobbDoc.h"
#include "reports/document/ReportTemplate.h"
#include "reports/model/CQobb.h"
#include "reports/storage/BbPeriods.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/BbTables.h"
#include "reports/storage/ReportTables.h"
#include "shell/ModuleDataTypes.h"

// The master entries of the directory: one per report.
bool ListReportNumbers(CQodbs* db, QList<int>& numbers)
{
    QList<CQords> entries;
    if (LoadReportDirectory(db, &entries) < 0)
        return false;
    numbers.clear();
    for (const CQords& e : std::as_const(entries))
        numbers << e.GetLong(CBbInfo7::ColNo);
    return true;
}

void CBbDataType::RegisterTemplates()
{
    SetIdentity(QoModuleReports, QStringLiteral("报表"), CQobbDoc::kTemplateKey);
    AddDocTemplate(MakeReportTemplate());
    // A saved report shows in the catalogue, selected.
    CQobbDoc::SetSavedHook([](const QStringList& key) {
        if (auto* module = dynamic_cast<CBbDataType*>(FindDataType(QoModuleReports))) {
            module->RefreshTree();
            module->SelectReportItem(key);
        }
    });
}

void CBbDataType::GetTables(QList<CQoTable>& out)
{
    GetReportTables(out);
}

int CBbDataType::UpgradeDataFile(CQodbs* db, int, int)
{
    // An older data file has the header table without the secondary host table; a data file
    // without report tables gets them whole from their declarations.
    const int found = db->TableOrColumnExists(QStringLiteral("bbInfo;bbInfo:DEPTAB"));
    if (found < 0)
        return 0;
    if (!(found & 1) || (found & 2))
        return 1;
    return db->AddColumn(QStringLiteral("bbInfo"), QStringLiteral("DEPTAB"), QoTypeWChar, 60, 0, QString())
            && db->AddColumn(QStringLiteral("bbInfo6"), QStringLiteral("DEP"), QoTypeWChar, 30, 0, QString())
        ? 1
        : 0;
}

int CBbDataType::PrepareNewYear(CQodbs* db, int startYear, int year, const QString& closedPeriod)
{
    const int lastYear = closedPeriod.endsWith(QStringLiteral("12")) ? startYear : startYear + 1;
    CQoTransaction trans(db, CQoTransaction::Atomic);
    if (!trans)
        return 0;
    for (const int table : {6, 7}) {
        // The four characters after the leading N are the year of a period sub-table; own
        // numbered sub-tables do not begin with N and stay.
        if (!db->Execute(QStringLiteral("Delete From bbInfo%1 Where Left(sSubNo,1)='N' And (\aMid\b(sSubNo,2,4)<'%2' "
                                        "Or \aMid\b(sSubNo,2,4)>'%3')")
                             .arg(table)
                             .arg(year)
                             .arg(lastYear)))
            return 0;
    }
    QList<int> reports;
    if (!ListReportNumbers(db, reports))
        return 0;
    for (const int nNo : std::as_const(reports)) {
        CQobb bb;
        const int read = LoadReportHeader(bb, nNo, db);
        if (read < 0)
            return 0;
        if (read == 0)
            continue;
        if (!WriteDirectoryRows(bb, db, nNo, year, lastYear))
            return 0;
    }
    return trans.Commit() ? 1 : 0;
}

int CBbDataType::CopyYearlessData(CQodbs* target, CQodbs* source, int year)
{
    CQoTransaction trans(target, CQoTransaction::Atomic);
    if (!trans)
        return 0;
    // A sample data file made before the reports has no directory to give.
    const int sourceHasDirectory = source->TableOrColumnExists(CBbInfo7().GetTableName());
    if (sourceHasDirectory < 0 || (sourceHasDirectory == 1 && !CBbInfo7().CopyWholeTable(source, target)))
        return 0;
    QList<int> reports;
    if (!ListReportNumbers(target, reports))
        return 0;
    for (const int nNo : std::as_const(reports)) {
        if (!DeleteSubTablesOutsideYears(nNo, target, year, year))
            return 0;
    }
    return trans.Commit() ? 1 : 0;
}

void CBbDataType::GetRights(QStringList& codes, QStringList& names)
{
    codes << QStringLiteral("01") << QStringLiteral("02") << QStringLiteral("03") << QStringLiteral("04")
          << QStringLiteral("05");
    names << QStringLiteral("报表目录操作") << QStringLiteral("报表查询") << QStringLiteral("报表格式操作")
          << QStringLiteral("子表编辑、计算和检测") << QStringLiteral("报表汇总");
}

void CBbDataType::GetTaskNames(QList<int>& tasks, QStringList& names)
{
    tasks << 0 << 1;
    names << QStringLiteral("报表目录") << QStringLiteral("保存报表");
}

int CBbDataType::ChangeUnitCode(const QString& targetUnit, CQodbs* target, const QString& sourceUnit, CQodbs* source)
{
    if (!target || !source)
        return 0;
    CQoTransaction trans(target, CQoTransaction::Atomic);
    if (!trans)
        return 0;
    if (!MergeReportDefinitions(target, source))
        return 0;
    if (!UpdateReferences(CBbInfo6(), 0, targetUnit, target, sourceUnit, source))
        return 0;
    return trans.Commit() ? 1 : 0;
}

int CBbDataType::CallFunction(CCaculate* calc, const QString& name, const QString& args, QString& value, int& type)
{
    auto* child = dynamic_cast<CCaculateChild*>(calc);
    return child ? CallReportFunction(*child, name, args, value, type) : 0;
}

void CBbDataType::AddFormulaVariables(QList<CQords>& vars)
{
    AddReportMacros(vars);
}

void InstallReportModule()
{
    InstallReportTables();
    InstallReportStorageServices();
    InstallReportPasswordPrompt();
    // An opened report with a password asks for it through the same prompt.
    CQobbDoc::SetPasswordCheck([](CQobb& table, bool readOnlyRequest, int* openedReadOnly, const QString& label) {
        return table.CheckPassword(readOnlyRequest ? 1 : 0, openedReadOnly, label);
    });
    SetDataTypeMaker(QoModuleReports, []() -> CQoDataType* { return new CBbDataType; });
}
