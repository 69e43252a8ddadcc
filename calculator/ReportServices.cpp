/*
 * Gives formulas one place to ask for report data: GetReportServices returns the installed object,
 * or a static base-class object that loads and lists nothing, so callers need no null check.
 */
#include "calculator/ReportServices.h"

#include "calculator/ReportPeriods.h"

namespace {

CQoReportServices* g_installedReportServices = nullptr;

} // namespace

int CQoReportServices::LoadReportFromDataFile(QoReportTable& table, const QString&, const QString&, const QString&)
{
    // The caller's table is emptied even though the load fails, so no cells of an earlier report
    // stay in it.
    table = QoReportTable();
    return -1;
}

bool CQoReportServices::DecodeReportPeriod(QStringList& out, const QString& code)
{
    // The leading :: picks the free function; without it the call would find this method and
    // recurse without end.
    return ::DecodeReportPeriod(out, code);
}

int CQoReportServices::ListCellAcrossUnits(CQodbs*, int, const QString&, const QString&, const QStringList&,
                                           QList<QStringList>& rows)
{
    rows.clear();
    return 0;
}

int CQoReportServices::ListCellAcrossPeriods(CQodbs*, int, const QString&, const QString&, const QStringList&,
                                             QList<QStringList>& rows)
{
    rows.clear();
    return 0;
}

int CQoReportServices::FindSavedCellList(int, CQodbs*, int, const QString&)
{
    return 0;
}

int CQoReportServices::SaveCellListConditions(int, CQodbs*, int, const QString&, int, int)
{
    return 0;
}

CQoReportServices* GetReportServices()
{
    static CQoReportServices standIn;
    return g_installedReportServices ? g_installedReportServices : &standIn;
}

void InstallReportServices(CQoReportServices* services)
{
    g_installedReportServices = services;
}
