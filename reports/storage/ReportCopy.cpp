/*
 * Copies whole reports and sub-table directory entries from one data file to another. CopyReport
 * saves the master first, then for each sub-table its directory row and its figures per unit and
 * host, with one CQobb as carrier between source and target. CopySubTables adds only directory
 * entries to a report that must already exist, with the prefix of their numbers exchanged. Neither
 * opens a transaction, so after a false result the rows already written stay unless the caller
 * rolls back; CopySubTablesInTrans does this for the second.
 */
#include "reports/storage/BbTables.h"

#include "codetables/CQodw.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/CharClass.h"
#include "foundation/util/PathText.h"
#include "reports/model/CQobb.h"
#include "reports/storage/BbPeriods.h"
#include "reports/storage/BbPersistence.h"
#include "shell/AppSession.h"

namespace {

const QString kCopyPrefix = QStringLiteral("复件_");

// The lettered head of a sub-table number: trailing levels without an ASCII letter (numbered
// levels) are cut off.
QString letteredHead(QString sSubNo)
{
    // N2024\Y01\3 loses its last level and stops at N2024\Y01, whose last level has a letter; 5\3
    // ends empty. The ASCII test is needed because isLetter accepts Chinese characters as well.
    while (!sSubNo.isEmpty()) {
        const qsizetype at = sSubNo.lastIndexOf(u'\\');
        const QString level = sSubNo.mid(at + 1);
        bool letter = false;
        for (QChar c : level)
            letter = letter || (c < QChar(128) && c.isLetter());
        if (letter)
            break;
        sSubNo = at < 0 ? QString() : sSubNo.left(at);
    }
    return sSubNo;
}

} // namespace

bool CQobbDir::CopyReport(int srcNo, int* newNo, CQodbs* source, CQodbs* target)
{
    CQobb bb;
    // A result below 1 covers a failed read as well as a report that is not there.
    if (LoadReport(bb, QString(), QString(), srcNo, QString(), false, source) < 1)
        return false;
    CQobbDir present;
    const int found = present.SelectEntries(target, srcNo, QString());
    if (found < 0)
        return false;
    int number = srcNo;
    // The number is kept while it is free in the target. If 3 is taken and 7 is the largest, the
    // copy becomes 8 and its name gets the prefix, unless it already begins with it.
    if (found > 0) {
        int largest = 0;
        if (target->QueryInt(QStringLiteral("max(nNo) From BbInfo"), largest) < 0)
            return false;
        number = largest + 1;
        if (!bb.sMasterName.startsWith(kCopyPrefix))
            bb.sMasterName.prepend(kCopyPrefix);
    }
    // The number is handed out before anything is saved, so it is set even when the copy fails
    // later.
    if (newNo)
        *newNo = number;
    if (SaveReport(bb, QString(), QString(), number, QString(), target) != 1)
        return false;
    QStringList subNos;
    if (source->QueryColumns(QStringLiteral("Select rtrim(sSubNo) From BbInfo7 Where nNo=%1 And sSubNo<>''").arg(srcNo),
                             &subNos, 1)
        < 0)
        return false;
    CQodw unitRecord;
    QList<CQords> units;
    if (unitRecord.FindByCode(target, QString(), 1, &units) < 0)
        return false;
    // The blank unit takes along figures stored under no unit code.
    units.prepend(CQodw());
    QList<CQoTable> tables;
    if (CQoSession* session = GetQoSession())
        session->GetTables(tables);
    // Loading a sub-table changes cellTexts. Each host therefore starts again from the master
    // texts, or figures of the previous one could remain in cells the next does not fill.
    const QStringList masterTexts = bb.cellTexts;
    for (const QString& sSubNo : subNos) {
        if (LoadReportDirectoryNames(bb, srcNo, sSubNo, source) < 0
            || WriteReportDirectoryRow(bb, number, sSubNo, target) != 1)
            return false;
        for (const CQords& unit : units) {
            QStringList hosts;
            if (ListSecondaryHosts(bb, source, unit.GetCode(), QString(), tables, hosts) < 0)
                break;
            for (const QString& host : hosts) {
                bb.cellTexts = masterTexts;
                if (LoadReportSubTable(bb, unit.GetCode(), host, srcNo, sSubNo, true, source) < 0
                    || SaveReportSubTable(bb, unit.GetCode(), host, number, sSubNo, true, target) != 1)
                    return false;
            }
        }
    }
    // This has to come last, as it works on the header and the sub-tables just stored under the
    // new number.
    return DeleteSubTablesOutsideYears(number, target, -1, -1) == 1;
}

bool CQobbDir::CopySubTables(int srcNo, const QString& srcPrefix, int dstNo, const QString& dstPrefix, CQodbs* target,
                             CQodbs* source)
{
    CQobb bb;
    if (LoadReportHeader(bb, dstNo, target) < 1)
        return false;
    QStringList periods;
    QStringList names;
    BuildPeriodList(bb, periods, names, -1, -1);
    CQobbDir entry;
    QList<CQords> rows;
    // With a prefix the condition asks for what lies below it, so the entry of the prefix itself
    // is not copied.
    const QString where = srcPrefix.isEmpty()
                              ? QStringLiteral("Where nNo=%1 And sSubNo<>''").arg(srcNo)
                              : entry.GetReportLikeWhere(srcNo, srcPrefix + u'\\', QString(), QString());
    if (CQordsSql::Select(entry, source, 0, where + entry.GetOrderBy(), &rows) < 0)
        return false;
    for (const CQords& row : rows) {
        const QString sSubNo = row.GetStr(ColSubNo);
        // A1\3 copied from A1 to B2 becomes B2\3, and with no target prefix 3. From no source
        // prefix to B2, 3 needs the added separator to become B2\3.
        QString rest = sSubNo.mid(srcPrefix.size());
        if (dstPrefix.isEmpty() && rest.startsWith(u'\\'))
            rest.remove(0, 1);
        const QString separator = !dstPrefix.isEmpty() && srcPrefix.isEmpty() ? QStringLiteral("\\") : QString();
        const QString newNo = dstPrefix + separator + rest;
        // Entries whose new number is too long, or whose lettered head is no open period of the
        // target report, are skipped without failing the copy. Purely numbered ones have no head
        // and pass.
        if (newNo.size() > 15)
            continue;
        const QString head = letteredHead(newNo);
        if (!head.isEmpty() && (!periods.contains(head) || !IsPeriodOpen(head)))
            continue;
        CQobbDir present;
        const int found = present.SelectEntries(target, dstNo, newNo);
        if (found < 0)
            return false;
        // An existing entry keeps its name, so a repeated copy only adds what is absent.
        if (found > 0)
            continue;
        bb.sSubName = row.GetStr(ColName);
        bb.srptNo = row.GetStr(ColReportNo);
        if (WriteReportDirectoryRow(bb, dstNo, newNo, target) != 1)
            return false;
    }
    return true;
}

bool CQobbDir::CopySubTablesInTrans(int srcNo, const QString& srcPrefix, int dstNo, const QString& dstPrefix,
                                    CQodbs* target, CQodbs* source)
{
    CQoTransaction trans(target, CQoTransaction::ShowErrors);
    // Commit is reached only after a complete copy; otherwise the transaction ends without it and
    // the target keeps none of the entries.
    return trans && CopySubTables(srcNo, srcPrefix, dstNo, dstPrefix, target, source) && trans.Commit();
}
