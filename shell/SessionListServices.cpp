/*
 * Answers the list-record base's questions by forwarding them to the session, its identity record,
 * the log functions or the modules, and keeps no state of its own. The session is looked up again
 * on each call that needs it, so nothing here outlives a change of session. Where there is none,
 * an answer is either a neutral value, such as a null pointer or an empty text, or the base
 * class's own.
 */
#include "shell/SessionListServices.h"

#include "codetables/CQodw.h"
#include "foundation/database/Qodbs.h"
#include "shell/AppAccessors.h"
#include "shell/AppSession.h"
#include "shell/ControlledSets.h"
#include "shell/Opr.h"
#include "shell/QoDataType.h"
#include "shell/QoLog.h"
#include "shell/SysTab.h"

int CQoSessionListServices::CheckModuleRight(int module, int right, bool showMessage)
{
    CQoSession* session = GetQoSession();
    if (!session)
        return CQoListServices::CheckModuleRight(module, right, showMessage);
    return CheckOperatorModuleRight(session->SysTab().Operator(), module, right, showMessage ? 1 : 0);
}

bool CQoSessionListServices::WriteQoLog(CQodbs* db, int logType, int taskId, const QString& note)
{
    // The leading :: picks the free function; without it the call would name this method and
    // recurse without end. A positive count of the log function is the success.
    return ::WriteQoLog(db, logType, taskId, note) > 0;
}

bool CQoSessionListServices::WriteQoLogs(CQodbs* db, int logType, int taskId, const QStringList& notes)
{
    return ::WriteQoLogs(db, logType, taskId, notes) > 0;
}

bool CQoSessionListServices::MakeQoLogRow(CQodbs* db, int logType, int taskId, const QString& note, CQords& row)
{
    CQoLog log;
    // The row is assigned only after Fill succeeds, so a failed call leaves the caller's record as
    // it was.
    if (!log.Fill(db, logType, taskId, note))
        return false;
    row = log;
    return true;
}

void CQoSessionListServices::GetTables(QList<CQoTable>& out, int moduleFilter)
{
    CQoSession* session = GetQoSession();
    if (!session)
        return;
    // Filter 0 asks the session without a module list; another value, such as 3, becomes the
    // one-element list {3}.
    if (moduleFilter == 0)
        session->GetTables(out);
    else
        session->GetTables(out, {moduleFilter});
}

CQords* CQoSessionListServices::GetDataFileRecord()
{
    CQoSession* session = GetQoSession();
    return session ? &session->SysTab() : nullptr;
}

CQords* CQoSessionListServices::GetOperatorRecord()
{
    CQoSession* session = GetQoSession();
    return session ? &session->SysTab().Operator() : nullptr;
}

int CQoSessionListServices::CheckAllModules(CQodbs* db, int nTab, int operation, const CQords& record,
                                            const CQords* other)
{
    CQoSession* session = GetQoSession();
    if (!session)
        return 1;
    // The first module that refuses ends the round, so later modules are not asked. Without a
    // session no module can object and the answer is 1.
    for (CQoDataType* type : session->DataTypes()) {
        if (!type->CheckAll(db, nTab, operation, &record, other))
            return 0;
    }
    return 1;
}

const CQosetClass* CQoSessionListServices::GetUnitTableClass()
{
    return &QoTableClassOf<CQodwTable>();
}

int CQoSessionListServices::CheckUnitGrant(CQodbs* db, const QString& oprCode, const QString& unit)
{
    return HasUnitAccess(db, oprCode, unit, false) ? 1 : 0;
}

bool CQoSessionListServices::LoadOperatorCodes(CQodbs* db, QStringList& out)
{
    // Emptied before the checks, so a failed load never leaves codes of an earlier call in the
    // list.
    out.clear();
    QList<CQords> operators;
    COpr reader;
    if (!db || reader.LoadOperator(db, false, false, QString(), &operators) < 0)
        return false;
    for (const CQords& opr : std::as_const(operators))
        out << opr.GetCode();
    return true;
}

int CQoSessionListServices::HasMonthEndClosing()
{
    CQoSession* session = GetQoSession();
    return session ? session->HasMonthEndClosing() : 0;
}

QString CQoSessionListServices::GetClosedPeriodText(bool reload)
{
    return ::GetClosedPeriodText(reload);
}

QString CQoSessionListServices::GetNextYearFileName()
{
    QString name;
    if (CQoSession* session = GetQoSession())
        session->SysTab().NextYearFileName(name);
    return name;
}

bool CQoSessionListServices::GetModuleTables(int module, QList<CQoTable>& out)
{
    CQoDataType* type = FindDataType(module);
    // False means an unknown module; a known module without tables still answers true.
    if (!type)
        return false;
    type->GetTables(out);
    return true;
}

int CQoSessionListServices::GetPeriodName(int module, QString* name)
{
    // Cleared first, so that the -1 for an unknown module comes with an empty name.
    if (name)
        name->clear();
    CQoDataType* type = FindDataType(module);
    return type ? type->GetPeriodRight(name) : -1;
}

QString CQoSessionListServices::GetMasterDataFileName(CQodbs* db)
{
    QString name;
    MasterDataFileName(name, db);
    return name;
}

int CQoSessionListServices::OfferBackupBeforeChange(const QString& operation)
{
    CQoSession* session = GetQoSession();
    return session ? session->SysTab().OfferBackupBeforeChange(operation) : CQosetServices::OfferBackupBeforeChange(operation);
}
