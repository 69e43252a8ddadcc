#pragma once

#include <QString>
#include <QStringList>

// What formulas need of the report subsystem: a report's title, size and cells for a unit and
// a secondary host, and the decoding of reporting periods. Until the report subsystem installs
// its own services, the stand-in finds no report and decodes periods by the rules every
// report shares.

// A report table as formulas read it: cell texts row by row (index row × columns + column).
struct QoReportTable {
    QString title;
    int rows = 0;
    int columns = 0;
    QStringList cells;
};

class CQoReportServices {
public:
    virtual ~CQoReportServices() = default;
    // Opens the report's data file and loads the named report (data file, master number and
    // sub-table path) for the unit and host; negative when it cannot be loaded. The stand-in
    // answers -1.
    virtual int LoadReportFromDataFile(QoReportTable& table, const QString& unit, const QString& host,
                                       const QString& name);
    // The six texts of a sub-table number (ReportPeriods.h).
    virtual bool DecodeReportPeriod(QStringList& out, const QString& code);
};

// The installed services, or the stand-in. Installing null restores the stand-in; the caller
// keeps ownership and uninstalls before it destroys the object.
CQoReportServices* GetReportServices();
void InstallReportServices(CQoReportServices* services);
