/*
 * Compares the tables of a data file with their declarations and repairs them on request; one
 * routine of the connection does both, told by a flag whether to change anything.
 */
#include "sysadmin/DictionaryCheck.h"

#include "controls/app/BusyHook.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/records/CQords.h"

#include <QRegularExpression>
#include <QStringList>

int FindDictionaryFaults(CQodbs* db, const QList<CQoTable>& tables, QString* report)
{
    if (!db)
        return -1;
    int found = 0;
    {
        CQoBusy busy;
        found = db->RepairTables(tables, false);
    }
    if (found > 0 && report)
        *report = db->GetLastError();
    return found < 0 ? -1 : found;
}

int RepairDictionaryTables(CQodbs* db, const QList<CQoTable>& tables, const QString& report, QString* lines)
{
    if (!db)
        return -1;
    QStringList drop;
    // Picks the table names out of the report: the line "冗余表：abc" gives abc, and lines with
    // another beginning add nothing to the drop list.
    static const QRegularExpression surplus(QStringLiteral("^冗余表：(.+)$"), QRegularExpression::MultilineOption);
    for (auto it = surplus.globalMatch(report); it.hasNext();)
        drop << it.next().captured(1).trimmed();

    CQoTransaction trans(db);
    if (!trans) {
        db->ShowLastError();
        return -1;
    }
    CQoBusy busy;
    const int repaired = db->RepairTables(tables, true, drop);
    // Fetched before the rollback or commit, which may replace the connection's text.
    if (lines)
        *lines = db->GetLastError();
    if (repaired < 0) {
        trans.Rollback(true);
        return -1;
    }
    if (!trans.Commit()) {
        db->ShowLastError();
        return -1;
    }
    return repaired;
}
