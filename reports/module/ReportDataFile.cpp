/*
 * Carries the reports through the events of a data file: upgrade, new year, import of a unit, and
 * listing for archive and provision. The steps that change report rows run in one transaction and
 * commit last, so an early return commits nothing. The number list from the directory drives the
 * per-report work, and the two listing functions share one reader of number and name.
 */
#include "reports/module/ReportDataFile.h"

#include "codetables/CQoArchive.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordTransfer.h"
#include "foundation/util/QoProvide.h"
#include "reports/model/CQobb.h"
#include "reports/storage/BbPeriods.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/BbTables.h"

namespace {

struct QoBbDirectoryEntry {
    int nNo = 0;
    QString name;
};

// The reports of the directory (master entries) in its order; false when it cannot be read.
bool readProvidedReports(CQodbs* db, QList<QoBbDirectoryEntry>& out)
{
    QList<CQords> rows;
    if (LoadReportDirectory(db, &rows) < 0)
        return false;
    for (const CQords& row : std::as_const(rows))
        out << QoBbDirectoryEntry{int(row.GetLong(CBbInfo7::ColNo)), row.GetStr(CBbInfo7::ColName)};
    return true;
}

} // namespace

// The master entries of the directory: one per report.
bool ListReportNumbers(CQodbs* db, QList<int>& numbers)
{
    QList<CQords> entries;
    if (LoadReportDirectory(db, &entries) < 0)
        return false;
    // The caller's list is emptied only after a successful read; on failure it keeps its old
    // content.
    numbers.clear();
    for (const CQords& e : std::as_const(entries))
        numbers << e.GetLong(CBbInfo7::ColNo);
    return true;
}

int UpgradeReportTables(CQodbs* db)
{
    // An older data file has the header table without the secondary host table; a data file
    // without report tables gets them whole from their declarations.
    const int found = db->TableOrColumnExists(QStringLiteral("bbInfo;bbInfo:DEPTAB"));
    if (found < 0)
        return 0;
    // Bit 1 stands for the table and bit 2 for its DEPTAB column. A result of 0 (no table) or 3
    // (both) needs no work; only 1 goes on to add columns.
    if (!(found & 1) || (found & 2))
        return 1;
    return db->AddColumn(QStringLiteral("bbInfo"), QStringLiteral("DEPTAB"), QoTypeWChar, 60, 0, QString())
            && db->AddColumn(QStringLiteral("bbInfo6"), QStringLiteral("DEP"), QoTypeWChar, 30, 0, QString())
        ? 1
        : 0;
}

int PrepareReportsForNewYear(CQodbs* db, int startYear, int year, const QString& closedPeriod)
{
    // With startYear 2024, a closed period ending in "12" keeps 2024 as the last year, while one
    // ending in "06" makes it 2025.
    const int lastYear = closedPeriod.endsWith(QStringLiteral("12")) ? startYear : startYear + 1;
    CQoTransaction trans(db, CQoTransaction::Atomic);
    if (!trans)
        return 0;
    // Both tables are keyed by sub-table number and are cut by the same range. With year 2024 and
    // lastYear 2025, "N2023" and "N2026\Y01" go, while "N2024\Y04" and "01" stay.
    for (const int table : {6, 7}) {
        // The four characters after the leading N are the year of a period sub-table; own
        // numbered sub-tables do not begin with N and stay.
        if (!db->Execute(QStringLiteral("Delete From bbInfo%1 Where Left(sSubNo,1)='N' And (\aMid\b(sSubNo,2,4)<'%2' "
                                        "Or \aMid\b(sSubNo,2,4)>'%3')")
                             .arg(table)
                             .arg(year)
                             .arg(lastYear)))
            return 0;
    }
    QList<int> reports;
    if (!ListReportNumbers(db, reports))
        return 0;
    for (const int nNo : std::as_const(reports)) {
        CQobb bb;
        const int read = LoadReportHeader(bb, nNo, db);
        if (read < 0)
            return 0;
        // A directory entry without a header is passed over; only a read error stops the whole
        // run.
        if (read == 0)
            continue;
        if (!WriteDirectoryRows(bb, db, nNo, year, lastYear))
            return 0;
    }
    return trans.Commit() ? 1 : 0;
}

int CopyReportsToYearFile(CQodbs* target, CQodbs* source, int year)
{
    CQoTransaction trans(target, CQoTransaction::Atomic);
    if (!trans)
        return 0;
    // A sample data file made before the reports has no directory to give.
    const int sourceHasDirectory = source->TableOrColumnExists(CBbInfo7().GetTableName());
    // A negative answer is a failed check and ends the copy; 0 means the source has no directory,
    // and the work goes on with what the target holds.
    if (sourceHasDirectory < 0 || (sourceHasDirectory == 1 && !CBbInfo7().CopyWholeTable(source, target)))
        return 0;
    QList<int> reports;
    if (!ListReportNumbers(target, reports))
        return 0;
    // The whole directory was copied, other years included, so each report is now cut down to the
    // single year by passing it as both bounds.
    for (const int nNo : std::as_const(reports)) {
        if (!DeleteSubTablesOutsideYears(nNo, target, year, year))
            return 0;
    }
    return trans.Commit() ? 1 : 0;
}

int ChangeReportUnitCode(const QString& targetUnit, CQodbs* target, const QString& sourceUnit, CQodbs* source)
{
    if (!target || !source)
        return 0;
    CQoTransaction trans(target, CQoTransaction::Atomic);
    if (!trans)
        return 0;
    // Definitions are merged before the figures of the unit are brought over, and the commit needs
    // both to succeed.
    if (!MergeReportDefinitions(target, source))
        return 0;
    if (!UpdateReferences(CBbInfo6(), 0, targetUnit, target, sourceUnit, source))
        return 0;
    return trans.Commit() ? 1 : 0;
}

int ListReportArchiveEntries(CQodbs* db, int module, QList<CQoArchive>& items)
{
    QList<QoBbDirectoryEntry> reports;
    if (!readProvidedReports(db, reports))
        return -1;
    for (const QoBbDirectoryEntry& r : std::as_const(reports))
        CQoArchive::AppendEntry(items, module, QString(), QStringLiteral("%1_%2").arg(QLatin1String(kBbArchiveClass)).arg(r.nNo),
                                r.name, QString::fromLatin1(kBbArchiveClass), QString(), 0, true);
    // Entries are appended, so the size also counts what the list held before the call.
    return int(items.size());
}

int ListReportProvideFormats(CQodbs* db, int module, QList<CQoProvide>& items)
{
    QList<QoBbDirectoryEntry> reports;
    if (!readProvidedReports(db, reports))
        return -1;
    CQoProvide group(module, QString::fromLatin1(kBbProvideGroup), QStringLiteral("会计报表"), 0);
    for (const QoBbDirectoryEntry& r : std::as_const(reports))
        group.subItems << CQoProvide(module, QStringLiteral("%1_%2").arg(QLatin1String(kBbProvideGroup)).arg(r.nNo),
                                     r.name, 0);
    // A group without reports is not added, and the returned size is then that of the incoming
    // list.
    if (!group.subItems.isEmpty())
        items << group;
    return int(items.size());
}

QString ReportSheetName(int nNo, const QString& name)
{
    // The number leads, so two reports with the same long name still get different sheet names
    // after the cut.
    QString sheet = QStringLiteral("%1_%2").arg(nNo).arg(name);
    for (QChar& c : sheet) {
        if (QStringView(u"[]:*?/\\").contains(c))
            c = u'_';
    }
    // The size counts UTF-16 units, so the cut can fall inside a surrogate pair; the name then
    // ends up with 30 units.
    if (sheet.size() > 31) {
        sheet.truncate(31);
        // Half a character would make the name unreadable.
        if (sheet.back().isHighSurrogate())
            sheet.chop(1);
    }
    return sheet;
}

QString ProvidedSubTableNo(const QString& year, const QString& month)
{
    // The parts are taken as given: "2024" and "04" give "N2024\Y04", but month "4" would give
    // "N2024\Y4", a different sub-table.
    QString sub = u'N' + year;
    if (!month.isEmpty())
        sub += QStringLiteral("\\Y") + month;
    return sub;
}
