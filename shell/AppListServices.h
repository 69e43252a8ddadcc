#pragma once

#include "foundation/database/QoListServices.h"

class CQoApp;

// The list-record base's view of the application: rights, the operation log, the module
// tables, the open data file and the logged-in operator all come from the application object.
class CQoAppListServices : public CQoListServices {
public:
    explicit CQoAppListServices(CQoApp* app) : m_app(app) {}

    int CheckModuleRight(int module, int right, bool showMessage) override;
    bool WriteQoLog(CQodbs* db, int logType, int taskId, const QString& note) override;
    void GetTables(QList<CQoTable>& out, int moduleFilter) override;
    CQords* GetDataFileRecord() override;
    CQords* GetOperatorRecord() override;

private:
    CQoApp* m_app;
};
