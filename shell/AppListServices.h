#pragma once

#include "shell/SessionListServices.h"

class CQoApp;

// The list-record base's view of the application: rights, the module tables and their consent,
// the open data file and the logged-in operator come from the application object, and so do
// the coded tables' questions it answers itself: the month-end closing, the next year's data
// file, the marks of the unit caches, the choice of units and the backup before a change. The
// log, the units and operators, a module's tables and period, the closed period and the
// controlled set are answered as without it (SessionListServices.h).
class CQoAppListServices : public CQoSessionListServices {
public:
    explicit CQoAppListServices(CQoApp* app) : m_app(app) {}

    int CheckModuleRight(int module, int right, bool showMessage) override;
    void GetTables(QList<CQoTable>& out, int moduleFilter) override;
    CQords* GetDataFileRecord() override;
    CQords* GetOperatorRecord() override;
    int CheckAllModules(CQodbs* db, int nTab, int operation, const CQords& record, const CQords* other) override;
    int HasMonthEndClosing() override;
    QString GetNextYearFileName() override;
    bool IsUnitCacheStale(int which) override;
    void SetUnitCacheLoaded(int which) override;
    void MarkUnitCachesStale() override;
    bool AllowsUnitChoice() override;
    QString GetUnitTerm() override;
    int OfferBackupBeforeChange(const QString& operation) override;

private:
    CQoApp* m_app;
};

// Installs the application's services into the layers below the shell (list records, coded
// tables and units, dialog positions, operator pickers); the uninstall undoes it.
void InstallAppServices(CQoApp* app, CQoAppListServices* services);
void UninstallAppServices();
