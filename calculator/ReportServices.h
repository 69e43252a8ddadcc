#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CQodbs;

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

    // The values of the fields (a cell name, "KNO", "NA" or "" each) of the report in the
    // period for every organisation unit in code order, each row ending with the unit's code
    // (a unit without data has empty cells); the number of rows, below 0 on failure. The
    // stand-in lists none.
    virtual int ListCellAcrossUnits(CQodbs* db, int report, const QString& period, const QString& unit,
                                    const QStringList& fields, QList<QStringList>& rows);
    // The same for every reporting period of the unit in sub-table-number order, each row
    // ending with the period's sub-table number ("sSubNo" names that field).
    virtual int ListCellAcrossPeriods(CQodbs* db, int report, const QString& period, const QString& unit,
                                      const QStringList& fields, QList<QStringList>& rows);
    // The template number kept for the report's cell list (key: the cell names joined), by
    // unit or by period; 0 when none is kept (the stand-in).
    virtual int FindSavedCellList(int byPeriod, CQodbs* db, int report, const QString& key);
    // Keeps the template number of the report's cell list; nonzero when kept. The stand-in
    // keeps nothing.
    virtual int SaveCellListConditions(int byPeriod, CQodbs* db, int report, const QString& key, int flag, int form);
};

// The installed services, or the stand-in. Installing null restores the stand-in; the caller
// keeps ownership and uninstalls before it destroys the object.
CQoReportServices* GetReportServices();
void InstallReportServices(CQoReportServices* services);
