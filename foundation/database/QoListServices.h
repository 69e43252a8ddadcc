#pragma once

#include "foundation/records/CQords.h"

#include <QList>
#include <QString>
#include <QStringList>

class CQodbs;

// What the list-record base asks of the application: the operator's rights, the operation
// log and the table list of the registered modules. The application installs its own; until
// then every right is refused, nothing is logged and the table list is empty.
class CQoListServices {
public:
    virtual ~CQoListServices() = default;
    // Nonzero when the current operator holds the right; a negative module or right number
    // needs no right.
    virtual int CheckModuleRight(int module, int right, bool showMessage);
    // Appends one row to the operation log; the insert's result.
    virtual bool WriteQoLog(CQodbs* db, int logType, int taskId, const QString& note);
    // One row per note, in order; false when any is not written. By default one WriteQoLog
    // each; the application writes them together.
    virtual bool WriteQoLogs(CQodbs* db, int logType, int taskId, const QStringList& notes);
    // The row WriteQoLog would append, filled and not written, for a caller that writes it
    // within a statement of its own; false when there is no such row (nothing is logged, or
    // the log is not the application's), and WriteQoLog then stands.
    virtual bool MakeQoLogRow(CQodbs* db, int logType, int taskId, const QString& note, CQords& row);
    // One entry per table of the registered modules (filter 0: every module).
    virtual void GetTables(QList<CQoTable>& out, int moduleFilter);
    // The data-file record of the open data file and the logged-in operator's record; not
    // owned, null when there is none.
    virtual CQords* GetDataFileRecord();
    virtual CQords* GetOperatorRecord();
};

// The installed services (a default one when none is installed); not owned.
CQoListServices& GetQoListServices();
void SetQoListServices(CQoListServices* services);
