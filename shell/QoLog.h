#pragma once

#include "foundation/records/CQoTableClass.h"
#include "foundation/records/CQords.h"

#include <QString>
#include <QStringList>

class CQodbs;

// The operation log "QoLog" ("日志"): who changed what, when and from which computer. Values in
// column order: 0 sT, 1 nType, 2 nTaskID, 3 sOp, 4 sComputer, 5 sNote. Newest rows first.
class CQoLogTable : public CQoTableClass {
public:
    CQoLogTable() : CQoTableClass(QStringLiteral("CQoLog")) {}
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    QString GetOrderBy(int nTab) const override;
};

class CQoLog : public CQords {
public:
    enum { ColTime = 0, ColModule = 1, ColTask = 2, ColOperator = 3, ColComputer = 4, ColNote = 5 };

    CQoLog();

    // Fills time (the connection's clock), operator and computer and inserts one row. 1 when
    // there is nothing to write (a negative module or task), 0 when the connection is closed
    // or the row was refused or failed, otherwise the insert's result.
    int Write(CQodbs* db, int nType, int nTaskID, const QString& note);
    // Write for each note, with one reading of the time, the rows written together through the
    // engine's bulk path (all of them or none).
    int WriteAll(CQodbs* db, int nType, int nTaskID, const QStringList& notes);
    // Fills the row as Write does without inserting it; false when Write would insert
    // nothing (a negative module or task, or the connection closed).
    bool Fill(CQodbs* db, int nType, int nTaskID, const QString& note);

    // "Where " and the given conditions joined by " And "; "" when nothing is given. The texts
    // are matched as parts (contains), the date as a prefix.
    static QString BuildWhere(const QString& datePrefix, int nType, int nTaskID, const QString& opr,
                              const QString& computer, const QString& note);
    // The distinct years (prefix ""), months (a year) or days (a year and month) below the
    // prefix, in order; 0 without a query for any other prefix length, -1 on a query error.
    static int ListDateParts(CQodbs* db, const QString& prefix, QStringList* out);
    // The distinct trimmed values of one column (sOp or sComputer); -1 on a query error.
    static int ListDistinct(CQodbs* db, const QString& column, QStringList* out);

private:
    void fill(const QString& time, int nType, int nTaskID, const QString& note);
};

// One log line with the current operator, computer and the connection's time.
int WriteQoLog(CQodbs* db, int nType, int nTaskID, const QString& note);
// One log line per note with one reading of the connection's time, written together; as
// WriteQoLog's result.
int WriteQoLogs(CQodbs* db, int nType, int nTaskID, const QStringList& notes);

// The name of a module's task; "" when the module is not registered or lacks the task.
void GetLogTaskName(QString& out, int moduleId, int taskNo);
