#include "shell/AppListServices.h"

#include "controls/lists/OperatorCombo.h"
#include "controls/lists/QoVrlDlg.h"
#include "foundation/database/Qodbs.h"
#include "shell/QoApp.h"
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
        QStringList columns[2];
        const int n = db->QueryColumns(QStringLiteral("Select OPNO,NA From Opr Order By OPNO"), columns, 2);
        for (int i = 0; i < n; ++i)
            out.append({columns[0].at(i).trimmed(), columns[1].at(i).trimmed()});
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
