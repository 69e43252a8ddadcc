/*
 * Gives the list controls what they need from the application: the service methods forward to the
 * object behind m_app, and InstallAppServices plugs one service object and a set of hooks into the
 * controls. Some installed callbacks hold plain pointers to the application and its dialog
 * position store, so UninstallAppServices must run while both still exist.
 */
#include "shell/AppListServices.h"

#include "codetables/CodePicker.h"
#include "codetables/UnitSelector.h"
#include "controls/app/Progress.h"
#include "controls/app/ProgressHook.h"
#include "controls/dialogs/WaitWnd.h"
#include "controls/lists/OperatorCombo.h"
#include "controls/lists/QoVrlDlg.h"
#include "foundation/database/Qodbs.h"
#include "shell/QoApp.h"
#include "shell/Opr.h"
#include "shell/SysTab.h"

int CQoAppListServices::CheckModuleRight(int module, int right, bool showMessage)
{
    return m_app->CheckModuleRight(module, right, showMessage ? 1 : 0);
}

void CQoAppListServices::GetTables(QList<CQoTable>& out, int moduleFilter)
{
    // 0 stands for no filter; any other number is passed on as a list of one module.
    if (moduleFilter == 0)
        m_app->GetTables(out);
    else
        m_app->GetTables(out, {moduleFilter});
}

CQords* CQoAppListServices::GetDataFileRecord()
{
    // Points at the application's own record, not at a copy: a change made through it is seen by
    // the whole session, and the caller must not delete it.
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

int CQoAppListServices::HasMonthEndClosing()
{
    return m_app->HasMonthEndClosing();
}

QString CQoAppListServices::GetNextYearFileName()
{
    QString name;
    m_app->SysTab().NextYearFileName(name);
    return name;
}

bool CQoAppListServices::IsUnitCacheStale(int which)
{
    return m_app->RecordCacheNeedsReload(which);
}

void CQoAppListServices::SetUnitCacheLoaded(int which)
{
    m_app->SetRecordCacheLoaded(which);
}

void CQoAppListServices::MarkUnitCachesStale()
{
    m_app->InitRecordCaches();
}

bool CQoAppListServices::AllowsUnitChoice()
{
    return m_app->AllowsUnitChoice();
}

QString CQoAppListServices::GetUnitTerm()
{
    QString term;
    // Called for the term it writes; the returned group mode is not used here.
    m_app->IsGroupMode(&term);
    return term;
}

int CQoAppListServices::OfferBackupBeforeChange(const QString& operation)
{
    return m_app->SysTab().OfferBackupBeforeChange(operation);
}

void InstallAppServices(CQoApp* app, CQoAppListServices* services)
{
    SetQoListServices(services);
    SetQosetServices(services);
    InstallUnitHooks();
    InstallCodePickerHooks();
    InstallWaitWndBusyHook();
    InstallProgressHook();
    CQoDlgPosStore* store = &app->DlgPosStore();
    SetQoDlgPosStore(QoDlgPosStore{
        [store](int id, QWidget* dlg, int mode) { store->PlaceDialog(id, dlg, mode); },
        [store](int id, QWidget* dlg) { store->Restore(id, dlg); },
        [store](int id, QWidget* dlg) { store->Remember(id, dlg); },
    });
    SetQoOperatorReader([app](CQodbs* db) {
        QList<QPair<QString, QString>> out;
        // A null connection means the open data file. If that is missing or closed too, the list
        // is empty, as it is when loading fails, so a caller cannot tell a failure from having no
        // operators.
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
    SetQoProgressHook({});
    UninstallUnitHooks();
    UninstallCodePickerHooks();
    // The service pointers, set first when installing, are cleared last, after the hooks.
    SetQosetServices(nullptr);
    SetQoListServices(nullptr);
}
