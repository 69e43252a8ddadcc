/*
 * Keeps one folder path as the value of a single parameter row, found by a fixed key pair.
 */
#include "views/TextFileFolder.h"

#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SysCsTab.h"

namespace {

// The parameter row of the folder.
constexpr int kFolderCs = 9139;
constexpr int kFolderCsN = 1;

} // namespace

QString TextFileFolder(CQodbs* db)
{
    CSysCsTab row;
    // No connection, no row and a failed read all give an empty string.
    if (!db || row.LoadFirst(db, kFolderCs, kFolderCsN, QString(), QString(), QString(), false) <= 0)
        return QString();
    return row.GetCsVal();
}

bool RememberTextFileFolder(CQodbs* db, const QString& folder)
{
    if (!db)
        return false;
    CQoTransaction transaction(db);
    if (!transaction)
        return false;
    CSysCsTab row;
    // Deleting first avoids a second row under the key; a result of 0 still goes on to the insert.
    if (row.DeleteRows(db, kFolderCs, kFolderCsN, QString(), QString(), QString()) < 0
        || !row.InsertRow(db, kFolderCs, kFolderCsN, QString(), folder, QString()))
        return false;
    return transaction.Commit();
}
