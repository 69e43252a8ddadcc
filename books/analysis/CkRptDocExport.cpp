/*
 * Writes the report into an archive entry as one table for the current year and, if chosen, one
 * for each month. It first overwrites the query fields in place, so the document holds the export
 * conditions afterwards, then sets the period, reloads and saves for each item in turn.
 */
#include "books/analysis/CkRptDoc.h"

#include "accounts/CQoPrj.h"
#include "codetables/CQoArchive.h"
#include "controls/lists/CtrlThread.h"
#include "controls/export/PdfWriter.h"
#include "foundation/util/DateText.h"
#include "foundation/util/NumberText.h"
#include "ledger/LedgerQueries.h"
#include "shell/AppAccessors.h"
#include "shell/ModuleIds.h"

// The archive keeps the year's figures, and with the entry's choice "到月" every month's too, each
// on the fixed conditions below whatever the user last asked for.
int CCkRptDoc::ExportAll(CQoArchive& entry, QList<CQoArchive>&, CCtrlThread* task, int)
{
    if (!m_archivePdf || !m_db)
        return -1;
    rangeFlag = 0;
    includeUnreviewed = 1;
    amountUnit = 0;
    carryFlag = -1;
    deleteEmptyRows = 1;
    dynamicHead = 1;
    classLed = 1;
    for (CCwBill& filter : filters)
        filter = CCwBill();
    if (ArchivesEveryAuxiliaryGroup()) {
        // The balance table goes into the archive by account and every auxiliary group in use.
        CQoPrj used;
        if (!used.CollectUsedModesOfTypes(m_db, ModuleOfBook(ModuleBook())))
            return -1;
        rowKeys.fill(-1);
        keyLevels.fill(-1);
        int n = 0;
        // The account leads and the used groups follow in group order; positions left over stay
        // -1, which means no key.
        rowKeys[n++] = kQoKeyAccount;
        for (int g = 0; g < kQoAuxGroups && n < kCkRowKeys; ++g) {
            if (used.GetAuxiliaryModeAt(g) > 0)
                rowKeys[n++] = g;
        }
        // With a batch group left set, BeforeLoad would put a batch item into the filters just
        // emptied.
        batchGroup = -1;
        batchItems.clear();
        batchIndex = 0;
        amountKind = 0;
        directionFlag = 0;
    }

    const int year = GetCurrentYear();
    QStringList items{QString::number(year)};
    // Choice 1 makes thirteen items, for 2024 "2024" and then "202401" to "202412"; any other
    // choice makes the year alone.
    if (entry.GetLong(CQoArchive::ColChoice) == 1) {
        for (int m = 1; m <= 12; ++m)
            items << QString::number(year) + ZeroPadInt(m, 2);
    }
    const QString choice = entry.GetStr(CQoArchive::ColChoices).split(u';').value(int(entry.GetLong(CQoArchive::ColChoice)));
    int count = 0;
    for (const QString& item : std::as_const(items)) {
        periodFrom = periodTo = item;
        if (task && !task->ShowProgress(QStringLiteral("正在导出") + ExpandVariables(GetTitle()) + QStringLiteral("：")
                                        + choice + QStringLiteral(" - ") + FormatDateText(item)))
            return -1;
        // One failure ends the whole run with -1, even when earlier items were already written.
        if (!Reload() || !SaveAs(entry, *m_archivePdf) || m_archivePdf->Failed())
            return -1;
        ++count;
    }
    return count;
}
