/*
 * Connects the accounting modules to month end, the year carry forward, the daily balance check
 * and formulas. The checks and the ledger's carry forward hand the module id to shared routines;
 * the formula variables and the visibility of one command are decided here by comparing that id
 * with the accounting module's.
 */
#include "accounts/AccountingChecks.h"
#include "accounts/AccountingHooks.h"
#include "accounts/CwDataType.h"
#include "calculator/QoVar.h"
#include "foundation/database/QoCurrentDb.h"
#include "shell/AdminUnitBooks.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"

int CCwDataType::CheckOperation(CQodbs* db, int year, int month, QString& message, CQoQuestion* question)
{
    return CheckAccountingMonthEnd(db, m_moduleId, year, month, message, question);
}

int CCwDataType::ClearPeriodData(CQodbs* source, CQodbs* target, int mode, int firstYear, int secondYear)
{
    // The base step runs first; if it answers 0, the ledger is not carried forward and the caller
    // gets the 0.
    if (!CFormDataType::ClearPeriodData(source, target, mode, firstYear, secondYear))
        return 0;
    return GetLedgerServices().CarryForwardToNewYear(source, target, mode, m_moduleId, secondYear) ? 1 : 0;
}

int CCwDataType::RunDailyBalanceCheck(CQodbs* db, QString& finding)
{
    return RunDailyAccountingBalanceCheck(db, m_moduleId, finding);
}

void CCwDataType::AddFormulaVariables(QList<CQords>& vars)
{
    CFormDataType::AddFormulaVariables(vars);
    if (m_moduleId != QoModuleAccounting)
        return;
    CQoVar::AddVar(vars, QStringLiteral("#n"), QStringLiteral("pzt(0)"), 5, QStringLiteral("凭证年"));
    CQoVar::AddVar(vars, QStringLiteral("#y"), QStringLiteral("pzt()"), 5, QStringLiteral("凭证年月"));
    CQoVar::AddVar(vars, QStringLiteral("#ymbb"),
                   QStringLiteral("#z+\"\\表号\\N\"+left(pzt(),4)+\"\\Y\"+str(pzt(),4,2)"), 5,
                   QStringLiteral("凭证年月和报表月报表对应"));
    CQoVar::AddVar(vars, QStringLiteral("#ymdbb"),
                   QStringLiteral("#z+\"\\表号\\N\"+left(pzt(2),4)+\"\\Y\"+str(pzt(2),4,2)+\"\\R\"+str(pzt(2),6,2)"), 5,
                   QStringLiteral("凭证年月日和报表日报表对应"));
}

int CCwDataType::IsCommandVisible(int flag)
{
    // For module 1 this is item 10000 + 100 + 35 = 10135. The application's open connection is
    // asked first, GetQoDb() when it has none.
    if (m_moduleId == QoModuleAccounting && flag == Base() + 35) {
        CQoApp* app = GetQoApp();
        return RequireAdminUnitBooks(app && app->GetDb() ? app->GetDb() : GetQoDb()) ? 1 : 0;
    }
    return 1;
}
