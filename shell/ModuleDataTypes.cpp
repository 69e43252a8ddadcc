#include "shell/ModuleDataTypes.h"

void CGlDataType::RegisterTemplates()
{
    SetIdentity(QoModuleManagement, QStringLiteral("管理"), 308);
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
