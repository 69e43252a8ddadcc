#include "shell/ModuleDataTypes.h"

#include "foundation/database/SysCsTab.h"
#include "shell/NoMenu.h"
#include "shell/Opr.h"
#include "shell/Pwr.h"
#include "shell/QoLog.h"
#include "shell/SysTab.h"

void CGlDataType::RegisterTemplates()
{
    SetIdentity(QoModuleManagement, QStringLiteral("管理"), 308);
}

void CGlDataType::GetTables(QList<CQoTable>& out)
{
    out << CQoTable{0, CSysTab()} << CQoTable{0, CSysCsTab()} << CQoTable{0, COpr()} << CQoTable{0, CPwr()}
        << CQoTable{0, CNoMenu()} << CQoTable{0, CQoLog()};
}

void CZwDataType::RegisterTemplates()
{
    SetIdentity(QoModuleAccounting, QStringLiteral("会计账务"), 309);
}

void CXmDataType::RegisterTemplates()
{
    SetIdentity(QoModuleCashier, QStringLiteral("出纳账务"), 310);
}

void CBbDataType::RegisterTemplates()
{
    SetIdentity(QoModuleReports, QStringLiteral("报表"), 304);
}

void CZbDataType::RegisterTemplates()
{
    SetIdentity(QoModuleBudget, QStringLiteral("预算"), 309);
}
