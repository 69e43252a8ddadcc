/*
 * Connects the report module to the application. InstallReportModule sets up the tables, services
 * and password prompt and registers the maker that creates a CBbDataType; RegisterTemplates gives
 * such an object its identity and document template. Each of the two also leaves a callback in
 * CQobbDoc, one to show a saved report in the catalogue and one to ask for a password. The
 * remaining overrides mostly pass their arguments on to report storage and calculation functions.
 */
#include "reports/module/BbDataType.h"

#include "calculator/CaculateChild.h"
#include "foundation/records/CQov.h"
#include "foundation/util/QoQuestion.h"
#include "reports/calc/ReportFunctions.h"
#include "reports/dialogs/CQobbPsdDlg.h"
#include "reports/document/CQobbDoc.h"
#include "reports/document/ReportTemplate.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/ReportTables.h"
#include "shell/ModuleDataTypes.h"

void CBbDataType::RegisterTemplates()
{
    SetIdentity(QoModuleReports, QStringLiteral("报表"), CQobbDoc::kTemplateKey);
    AddDocTemplate(MakeReportTemplate());
    // A saved report shows in the catalogue, selected.
    CQobbDoc::SetSavedHook([](const QStringList& key) {
        // The module is looked up on each call instead of being captured, so the hook keeps no
        // pointer to this object. RefreshTree must come first, because a new report has no node to
        // select until then.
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
    return UpgradeReportTables(db);
}

int CBbDataType::PrepareNewYear(CQodbs* db, int startYear, int year, const QString& closedPeriod)
{
    return PrepareReportsForNewYear(db, startYear, year, closedPeriod);
}

int CBbDataType::CopyYearlessData(CQodbs* target, CQodbs* source, int year)
{
    return CopyReportsToYearFile(target, source, year);
}

void CBbDataType::GetRights(QStringList& codes, QStringList& names)
{
    // Codes and names pair up by position, and the codes correspond to the right numbers checked
    // elsewhere: "04" is the right tested as 4 before a calculation.
    codes << QStringLiteral("01") << QStringLiteral("02") << QStringLiteral("03") << QStringLiteral("04")
          << QStringLiteral("05");
    names << QStringLiteral("报表目录操作") << QStringLiteral("报表查询") << QStringLiteral("报表格式操作")
          << QStringLiteral("子表编辑、计算和检测") << QStringLiteral("报表汇总");
}

void CBbDataType::GetTaskNames(QList<int>& tasks, QStringList& names)
{
    // Task 0 is the number under which DeleteItem logs its deletions.
    tasks << 0 << 1;
    names << QStringLiteral("报表目录") << QStringLiteral("保存报表");
}

int CBbDataType::ChangeUnitCode(const QString& targetUnit, CQodbs* target, const QString& sourceUnit, CQodbs* source)
{
    return ChangeReportUnitCode(targetUnit, target, sourceUnit, source);
}

int CBbDataType::CallFunction(CCaculate* calc, const QString& name, const QString& args, QString& value, int& type)
{
    // Report functions need a CCaculateChild; for another kind of calculator the answer is 0.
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
        // Declared outside the lambda, which captures it by reference, so that one question object
        // serves every try.
        CQoQuestion question;
        return AskAndRetry(question, [&] {
                   return table.CheckPassword(readOnlyRequest ? 1 : 0, openedReadOnly, label, &question) ? 1 : 0;
               }) != 0;
    });
    SetDataTypeMaker(QoModuleReports, []() -> CQoDataType* { return new CBbDataType; });
}
