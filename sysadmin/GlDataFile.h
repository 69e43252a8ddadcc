#pragma once

#include "shell/QoDataType.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class CQodbs;

// The management module's data-file work, which needs no window: the system tables, the first
// rows of a new data file, the new year, the upgrade of an older file, the carry-over of the
// exchange rates, the rights, the task names and the change of a unit's code. The management
// module of the program (CGlDataType) answers with these; so does CGlDataFileType, the module
// a program without windows registers as module 0.

// The system tables, the document-template tables, the auxiliary-subject tables and those of
// the installed table sources (AddManagementTableSource), in that order.
void GlTables(QList<CQoTable>& out);
// The identity row of the year, the administrator "101" and the operator "102", both unable to
// log in until a password is set, the version marks, the default income-tax rates and the fixed
// auxiliary groups. 0 on failure.
int GlInitNewDataFile(CQodbs* db, int year);
// The identity row takes the new year, its start year and closed period.
int GlPrepareNewYear(CQodbs* db, int startYear, int year, const QString& closedPeriod);
// Brings the management tables of an older data file to the current layout; each step looks at
// the tables themselves and does nothing on the current layout (GlUpgrade.cpp).
int GlUpgradeDataFile(CQodbs* db);
// The exchange rates carry each currency's latest rate onto the new start year.
int GlClearPeriodData(CQodbs* source, CQodbs* target, int mode, int firstYear, int secondYear);
// The management rights, as the application and the current data file define them.
void GlRights(QStringList& codes, QStringList& names);
// The management functions that can be disabled per operator, which also name the tasks of the
// operation log.
void GlTaskNames(QList<int>& numbers, QStringList& names);
// The operators, currencies, auxiliary groups and the fifteen auxiliary-subject tables, in that
// order; all of them or none.
int GlChangeUnitCode(const QString& targetUnit, CQodbs* target, const QString& sourceUnit, CQodbs* source);
// The auxiliary-subject groups of every unit by number, the integer value of a group's code;
// the first row of a number stands. False when the groups cannot be read.
bool GlReadSharedSubjectGroups(CQodbs* db, QMap<int, QString>& groups);

// Tables of the management module that other parts of the program bring (the external data
// interfaces): listed after the module's own, so new and repaired data files hold them.
using QoGlTableSource = std::function<void(QList<CQoTable>& out)>;
void AddManagementTableSource(QoGlTableSource source);

// The management module ("管理", module 0) with its data-file work only: what a program
// without windows registers to make and repair data files with the management tables.
class CGlDataFileType : public CQoDataType {
public:
    void RegisterTemplates() override;
    void GetTables(QList<CQoTable>& out) override { GlTables(out); }
    int InitNewDataFile(CQodbs* db, int year) override;
    int PrepareNewYear(CQodbs* db, int startYear, int year, const QString& closedPeriod) override
    {
        return GlPrepareNewYear(db, startYear, year, closedPeriod);
    }
    int UpgradeDataFile(CQodbs* db, int, int) override { return GlUpgradeDataFile(db); }
    int ClearPeriodData(CQodbs* source, CQodbs* target, int mode, int firstYear, int secondYear) override;
    void GetRights(QStringList& codes, QStringList& names) override { GlRights(codes, names); }
    void GetTaskNames(QList<int>& numbers, QStringList& names) override { GlTaskNames(numbers, names); }
    int ChangeUnitCode(const QString& targetUnit, CQodbs* target, const QString& sourceUnit, CQodbs* source) override
    {
        return GlChangeUnitCode(targetUnit, target, sourceUnit, source);
    }
};
