#pragma once

#include "codetables/QosetServices.h"
#include "foundation/database/QoListServices.h"

class CQoApp;

// The list-record base's view of the application: rights, the operation log, the module
// tables, the open data file and the logged-in operator all come from the application object;
// so does the coded tables' question whether the modules consent to a change.
class CQoAppListServices : public CQoListServices, public CQosetServices {
public:
    explicit CQoAppListServices(CQoApp* app) : m_app(app) {}

    int CheckModuleRight(int module, int right, bool showMessage) override;
    bool WriteQoLog(CQodbs* db, int logType, int taskId, const QString& note) override;
    void GetTables(QList<CQoTable>& out, int moduleFilter) override;
    CQords* GetDataFileRecord() override;
    CQords* GetOperatorRecord() override;
    int CheckAllModules(CQodbs* db, int nTab, int operation, const CQords& record, const CQords* other) override;

private:
    CQoApp* m_app;
};

// Installs the application's services into the layers below the shell (list records, coded
// tables, dialog positions, operator pickers); the uninstall undoes it.
void InstallAppServices(CQoApp* app, CQoAppListServices* services);
void UninstallAppServices();
