#include "shell/AppListServices.h"

#include "shell/QoApp.h"
#include "shell/QoLog.h"

int CQoAppListServices::CheckModuleRight(int module, int right, bool showMessage)
{
    return m_app->CheckModuleRight(module, right, showMessage ? 1 : 0);
}

bool CQoAppListServices::WriteQoLog(CQodbs* db, int logType, int taskId, const QString& note)
{
    return ::WriteQoLog(db, logType, taskId, note) > 0;
}

void CQoAppListServices::GetTables(QList<CQoTable>& out, int moduleFilter)
{
    if (moduleFilter == 0)
        m_app->GetTables(out);
    else
        m_app->GetTables(out, {moduleFilter});
}

CQords* CQoAppListServices::GetDataFileRecord()
{
    return &m_app->SysTab();
}

CQords* CQoAppListServices::GetOperatorRecord()
{
    return &m_app->SysTab().Operator();
}
