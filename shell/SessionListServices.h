#pragma once

#include "codetables/QosetServices.h"
#include "foundation/database/QoListServices.h"

// The list-record base's view of the running program through its installed session
// (AppSession.h), for code that runs without the application object: rights as the session's
// operator holds them, the operation log, the modules' tables and consent to a change, the
// identity record and its operator, the closed period and the next year's data file, the units
// and operators of the data file. Without a session every answer is the empty one. The
// application's services (AppListServices.h) answer from the application object instead where
// it knows more.
class CQoSessionListServices : public CQoListServices, public CQosetServices {
public:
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
    // From the data file's controlled-set setting.
    QString GetMasterDataFileName(CQodbs* db) override;
    int OfferBackupBeforeChange(const QString& operation) override;
};
