#pragma once

#include "codetables/QosetServices.h"
#include "foundation/database/QoListServices.h"

class CQoApp;

// The list-record base's view of the application: rights, the operation log, the module
// tables, the open data file and the logged-in operator all come from the application object;
// so do the coded tables' questions: the modules' consent to a change, the organisation units
// and their grants, the closed period and the next year's data file, a module's tables and
// accounting period, and the marks of the unit caches.
class CQoAppListServices : public CQoListServices, public CQosetServices {
public:
    explicit CQoAppListServices(CQoApp* app) : m_app(app) {}

    int CheckModuleRight(int module, int right, bool showMessage) override;
    bool WriteQoLog(CQodbs* db, int logType, int taskId, const QString& note) override;
    bool WriteQoLogs(CQodbs* db, int logType, int taskId, const QStringList& notes) override;
    bool MakeQoLogRow(CQodbs* db, int logType, int taskId, const QString& note, CQords& row) override;
    void GetTables(QList<CQoTable>& out, int moduleFilter) override;
    CQords* GetDataFileRecord() override;
    CQords* GetOperatorRecord() override;
    int CheckAllModules(CQodbs* db, int nTab, int operation, const CQords& record, const CQords* other) override;
    const CQosetClass* GetUnitTableClass() override;
    int CheckUnitGrant(CQodbs* db, const QString& oprCode, const QString& unit) override;
    bool LoadOperatorCodes(CQodbs* db, QStringList& out) override;
    int HasMonthEndClosing() override;
    QString GetClosedPeriodText(bool reload) override;
    QString GetNextYearFileName() override;
    bool GetModuleTables(int module, QList<CQoTable>& out) override;
    int GetPeriodName(int module, QString* name) override;
    bool IsUnitCacheStale(int which) override;
    void SetUnitCacheLoaded(int which) override;
    void MarkUnitCachesStale() override;
    bool AllowsUnitChoice() override;
    QString GetUnitTerm() override;
    // From the data file's controlled-set setting.
    QString GetMasterDataFileName(CQodbs* db) override;
    int OfferBackupBeforeChange(const QString& operation) override;

private:
    CQoApp* m_app;
};

// Installs the application's services into the layers below the shell (list records, coded
// tables and units, dialog positions, operator pickers); the uninstall undoes it.
void InstallAppServices(CQoApp* app, CQoAppListServices* services);
void UninstallAppServices();
