/*
 * Holds the default answers and the global pointer that swaps in the application's object.
 * GetQoListServices follows that pointer on each call, so installing null brings the defaults
 * back.
 */
#include "foundation/database/QoListServices.h"

int CQoListServices::CheckModuleRight(int module, int right, bool)
{
    return module < 0 || right < 0 ? 1 : 0;
}

bool CQoListServices::WriteQoLog(CQodbs*, int, int, const QString&)
{
    return false;
}

bool CQoListServices::WriteQoLogs(CQodbs* db, int logType, int taskId, const QStringList& notes)
{
    // An empty list returns true. The first failure ends the loop, and the notes written before it
    // are not undone here.
    for (const QString& note : notes) {
        if (!WriteQoLog(db, logType, taskId, note))
            return false;
    }
    return true;
}

bool CQoListServices::MakeQoLogRow(CQodbs*, int, int, const QString&, CQords&)
{
    return false;
}

void CQoListServices::GetTables(QList<CQoTable>& out, int)
{
    out.clear();
}

CQords* CQoListServices::GetDataFileRecord()
{
    return nullptr;
}

CQords* CQoListServices::GetOperatorRecord()
{
    return nullptr;
}

namespace {
CQoListServices* g_services = nullptr;
}

CQoListServices& GetQoListServices()
{
    static CQoListServices fallback;
    return g_services ? *g_services : fallback;
}

void SetQoListServices(CQoListServices* services)
{
    g_services = services;
}
