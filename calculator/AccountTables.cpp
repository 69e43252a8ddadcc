/*
 * Keeps one process-wide pointer to the tables in use; while it is null, callers get a
 * function-local static object, built on first use, whose methods return empty names.
 */
#include "calculator/AccountTables.h"

namespace {

CQoAccountTables* g_installed = nullptr;

} // namespace

QString CQoAccountTables::GetChartTable(bool)
{
    return QString();
}

QString CQoAccountTables::GetGroupTable()
{
    return QString();
}

QString CQoAccountTables::GetSubjectTable(int)
{
    return QString();
}

QString CQoAccountTables::GetLedgerCodeColumn(const QString&)
{
    return QString();
}

CQoAccountTables* GetAccountTables()
{
    static CQoAccountTables standIn;
    return g_installed ? g_installed : &standIn;
}

void InstallAccountTables(CQoAccountTables* tables)
{
    g_installed = tables;
}
