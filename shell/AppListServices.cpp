#include "shell/AppListServices.h"

#include "controls/lists/OperatorCombo.h"
#include "controls/lists/QoVrlDlg.h"
#include "foundation/database/Qodbs.h"
#include "shell/QoApp.h"
#include "shell/Opr.h"
#include "shell/QoLog.h"
#include "shell/SysTab.h"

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

int CQoAppListServices::CheckAllModules(CQodbs* db, int nTab, int operation, const CQords& record, const CQords* other)
{
    return m_app->CheckAllModules(db, nTab, operation, &record, other);
}

void InstallAppServices(CQoApp* app, CQoAppListServices* services)
{
    SetQoListServices(services);
    SetQosetServices(services);
    CQoDlgPosStore* store = &app->DlgPosStore();
    SetQoDlgPosStore(QoDlgPosStore{
        [store](int id, QWidget* dlg, int mode) { store->PlaceDialog(id, dlg, mode); },
        [store](int id, QWidget* dlg) { store->Restore(id, dlg); },
        [store](int id, QWidget* dlg) { store->Remember(id, dlg); },
    });
    SetQoOperatorReader([app](CQodbs* db) {
        QList<QPair<QString, QString>> out;
        if (!db)
            db = app->GetDb();
        if (!db || !db->IsOpen())
            return out;
        QList<CQords> rows;
        if (COpr().LoadOperator(db, false, false, QString(), &rows) < 0)
            return out;
        for (const CQords& row : std::as_const(rows))
            out.append({row.GetCode().trimmed(), row.GetName().trimmed()});
        return out;
    });
}

void UninstallAppServices()
{
    SetQoOperatorReader({});
    SetQoDlgPosStore({});
    SetQosetServices(nullptr);
    SetQoListServices(nullptr);
}
