#include "shell/Qolt.h"

#include "shell/ModuleDataTypes.h"

CQolt::CQolt()
{
    m_appId = QStringLiteral("Qolt.verolan010000.8.0");
    CQolt::SetProductIdentity();
}

void CQolt::SetProductIdentity()
{
    SetIdentity(3, QString(), QStringLiteral("vqd"), QStringLiteral("澜启星财政预算和会计数据文件"), QStringLiteral("Qolt"),
                QStringLiteral("澜启星财政预算和会计软件"));
}

void CQolt::RegisterDataTypes()
{
    // The order is the function tree's and that of every loop over the modules.
    for (const int id : {QoModuleManagement, QoModuleBudget, QoModuleAccounting, QoModuleCashier, QoModuleReports})
        MakeDataType(id)->Register();
}
