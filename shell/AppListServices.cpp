#include "shell/AppListServices.h"

#include "codetables/CQodw.h"
#include "codetables/CodePicker.h"
#include "codetables/UnitSelector.h"
#include "controls/app/Progress.h"
#include "controls/app/ProgressHook.h"
#include "controls/dialogs/WaitWnd.h"
#include "controls/lists/OperatorCombo.h"
#include "controls/lists/QoVrlDlg.h"
#include "foundation/database/Qodbs.h"
#include "shell/AppAccessors.h"
#include "shell/ControlledSets.h"
#include "shell/QoApp.h"
#include "shell/QoDataType.h"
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

bool CQoAppListServices::WriteQoLogs(CQodbs* db, int logType, int taskId, const QStringList& notes)
{
    return ::WriteQoLogs(db, logType, taskId, notes) > 0;
}

bool CQoAppListServices::MakeQoLogRow(CQodbs* db, int logType, int taskId, const QString& note, CQords& row)
{
    CQoLog log;
    if (!log.Fill(db, logType, taskId, note))
        return false;
    row = log;
    return true;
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

const CQosetClass* CQoAppListServices::GetUnitTableClass()
{
    return &QoTableClassOf<CQodwTable>();
}

int CQoAppListServices::CheckUnitGrant(CQodbs* db, const QString& oprCode, const QString& unit)
{
    return HasUnitAccess(db, oprCode, unit, false) ? 1 : 0;
}

bool CQoAppListServices::LoadOperatorCodes(CQodbs* db, QStringList& out)
{
    out.clear();
    QList<CQords> operators;
    COpr reader;
    if (!db || reader.LoadOperator(db, false, false, QString(), &operators) < 0)
        return false;
    for (const CQords& opr : std::as_const(operators))
        out << opr.GetCode();
    return true;
}

int CQoAppListServices::HasMonthEndClosing()
{
    return m_app->HasMonthEndClosing();
}

QString CQoAppListServices::GetClosedPeriodText(bool reload)
{
    return ::GetClosedPeriodText(reload);
}

QString CQoAppListServices::GetNextYearFileName()
{
    QString name;
    m_app->SysTab().NextYearFileName(name);
    return name;
}

bool CQoAppListServices::GetModuleTables(int module, QList<CQoTable>& out)
{
    CQoDataType* type = FindDataType(module);
    if (!type)
        return false;
    type->GetTables(out);
    return true;
}

int CQoAppListServices::GetPeriodName(int module, QString* name)
{
    if (name)
        name->clear();
    CQoDataType* type = FindDataType(module);
    return type ? type->GetPeriodRight(name) : -1;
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
    m_app->IsGroupMode(&term);
    return term;
}

QString CQoAppListServices::GetMasterDataFileName(CQodbs* db)
{
    QString name;
    MasterDataFileName(name, db);
    return name;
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
    SetQosetServices(nullptr);
    SetQoListServices(nullptr);
}
