/*
 * Keeps numbered lists of recent search texts in SysCsTab, a new text entering at number 0, and
 * stores a search's texts and its whole-cell flag in one transaction.
 */
#include "views/FindLists.h"

#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SysCsTab.h"

bool PushRecentValue(CQodbs* db, int listKey, const QString& text)
{
    if (!db)
        return false;
    QList<CQords> rows;
    CSysCsTab reader;
    if (reader.LoadRows(db, rows, listKey, -1, QString(), QString(), QString(), false) < 0)
        return false;
    for (const CQords& r : rows) {
        // A text already listed, in whatever case, leaves the list as it is and is not moved to
        // the front.
        if (r.GetValue(CSysCsTab::ColCsVal).ToText().compare(text, Qt::CaseInsensitive) == 0)
            return true;
    }
    // Shifting frees number 0 for the new text. If MaxNumber were 9, old row 9 would become 10 and
    // be deleted, leaving 1 to 9 plus the new 0.
    if (!db->Execute(QStringLiteral("Update SysCsTab Set CsN=CsN+1 Where Cs=%1").arg(listKey)))
        return false;
    if (!db->Execute(QStringLiteral("Delete From SysCsTab Where Cs=%1 And CsN>%2").arg(listKey).arg(QoFindLists::MaxNumber)))
        return false;
    CSysCsTab row;
    return row.InsertRow(db, listKey, 0, QString(), text, QString());
}

bool RememberFindTexts(CQodbs* db, bool replaceMode, const QString& find, const QString& with, bool whole)
{
    CQoTransaction trans(db);
    if (!trans)
        return false;
    const bool pushed = replaceMode ? PushRecentValue(db, QoFindLists::ReplaceFindTexts, find)
                                          && PushRecentValue(db, QoFindLists::ReplaceTexts, with)
                                    : PushRecentValue(db, QoFindLists::FindTexts, find);
    if (!pushed)
        return false;
    CSysCsTab flag;
    // The old flag goes before the new one is stored; finding none to delete is no failure, only a
    // negative result is.
    if (flag.DeleteRows(db, QoFindLists::WholeCell, 0, QString(), QString(), QString()) < 0
        || !flag.InsertRow(db, QoFindLists::WholeCell, 0, QString(), whole ? QStringLiteral("1") : QStringLiteral("0"),
                           QString()))
        return false;
    return trans.Commit();
}
