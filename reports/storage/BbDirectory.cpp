/*
 * Reads and changes the directory of reports in bbInfo7, together with the rows of the other
 * report tables that depend on it. An entry is found by its report number and a sub-table path
 * such as N2024\Y03, where each "\" leads one level down; the report's own entry has an empty
 * path. Deleting and renaming use one shared condition for a sub-table and all below it, so
 * children follow their parent. SaveEntryChange puts ModifyEntry and its log line into one
 * transaction. The period check compares a path with the last closed month.
 */
#include "reports/storage/BbTables.h"

#include "codetables/CQoset.h"
#include "codetables/QosetServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TextPieces.h"
#include "reports/storage/BbPeriods.h"
#include "shell/AppAccessors.h"
#include "shell/QoLog.h"

namespace {

// The operation log's type and task of a change of the report directory.
constexpr int kDirectoryLogType = 3;
constexpr int kDirectoryLogTask = 0;

// The table names of the report tables: "" and 1 to 7 after "bbInfo".
const char* const kSuffixes[] = {"", "1", "2", "3", "4", "5", "6", "7"};

// The sub-table and every sub-table below it: its own number, or its number and "\" in front.
QString subTreeCondition(const QString& sSubNo)
{
    // One pass of arg: a number may hold "%" and must not be read as a placeholder.
    return QStringLiteral("(sSubNo=%1 Or Left(sSubNo,%2)=%3)")
        .arg(QuoteText(sSubNo), QString::number(sSubNo.size() + 1), QuoteText(sSubNo + u'\\'));
}

// The parent of a sub-table number: the text before its last "\" ("/" counts as "\").
QString parentOf(const QString& sSubNo)
{
    // N2024\Y03 gives N2024, and N2024 gives the empty path, which is the report's own entry.
    const QString path = QString(sSubNo).replace(u'/', u'\\');
    const qsizetype at = path.lastIndexOf(u'\\');
    return at < 0 ? QString() : path.left(at);
}

// A secondary host table must be a declared code table: its name goes into SQL as a name.
bool isDeclaredCodeTable(const QString& name)
{
    for (const CQoTableClass* tableClass : QoRegisteredTableClasses()) {
        if (dynamic_cast<const CQosetClass*>(tableClass) == nullptr)
            continue;
        // One class may serve several tables, each variant under its own name, so all of them are
        // compared.
        for (const int variant : tableClass->GetTableVariants()) {
            if (tableClass->GetTableName(variant).compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

} // namespace

bool CQobbDir::IsPeriodOpen(const QString& sSubNo)
{
    // Without month-end closing no period is ever closed.
    if (!GetQosetServices().HasMonthEndClosing())
        return true;
    return IsPeriodOpen(sSubNo, GetClosedYear(), GetClosedMonth());
}

// A period is open while its last month lies after the closed one. With May 2024 closed, N2024\Y05
// is closed and N2024\Y06 open; J1 ends in month 3 and is closed, while J2 and B1 end in month 6
// and are open.
bool CQobbDir::IsPeriodOpen(const QString& sSubNo, int closedYear, int closedMonth)
{
    const QString first = GetDelimitedField(sSubNo, 0, u'\\');
    // Only paths that begin with N name a year; other sub-tables are not bound to a period.
    if (!first.startsWith(u'N'))
        return true;
    const int year = StrToInt(first.mid(1));
    if (year != closedYear)
        return year > closedYear;
    const QString second = GetDelimitedField(sSubNo, 1, u'\\');
    // The table of the whole closed year stays open whatever the month. The test must also come
    // before second.at(0), which needs a character.
    if (second.isEmpty())
        return true;
    const int n = StrToInt(second.mid(1));
    switch (second.at(0).unicode()) {
    case u'Y':
        return n > closedMonth;
    case u'J':
        return 3 * n > closedMonth;
    case u'B':
        return 6 * n > closedMonth;
    default:
        return true;
    }
}

int CQobbDir::GetMaxReportNo(CQodbs* db)
{
    int max = 0;
    // -1 marks a failed query, as 0 is the starting value of the maximum.
    if (db->QueryInt(QStringLiteral("max(nNo) From BbInfo7"), max) < 0)
        return -1;
    return max;
}

bool CQobbDir::ReportExists(int nNo, CQodbs* db)
{
    const CQobbDir entry;
    return db->CountRecords(entry.GetTableName(), QString(), entry.GetReportWhere(nNo, QString(), QString(), QString()))
        > 0;
}

bool CQobbDir::DeleteReport(CQodbs* db, int nNo, const QString& sSubNo)
{
    CQoTransaction trans(db, CQoTransaction::Atomic);
    if (!trans)
        return false;
    for (const char* suffix : kSuffixes) {
        // A sub-table has rows to delete only in bbInfo6 and bbInfo7; the other tables are cleared
        // only when the whole report goes.
        const bool subTable = !sSubNo.isEmpty();
        if (subTable && qstrcmp(suffix, "6") != 0 && qstrcmp(suffix, "7") != 0)
            continue;
        QString sql = QStringLiteral("Delete From bbInfo%1 Where nNo=%2").arg(QLatin1String(suffix)).arg(nNo);
        // For N2024 this takes N2024 itself and whatever begins with "N2024\", but not N20245.
        if (subTable)
            sql += QStringLiteral(" And ") + subTreeCondition(sSubNo);
        if (!db->Execute(sql))
            return false;
    }
    // QOVAR is filtered by nSoft too, so rows of another type with the same number stay.
    if (sSubNo.isEmpty()
        && !db->Execute(QStringLiteral("Delete From QOVAR Where nSoft=%1 And nNo=%2").arg(kBbTypeNo).arg(nNo)))
        return false;
    return trans.Commit();
}

int CQobbDir::SelectEntries(CQodbs* db, int nNo, const QString& sSubNo, QList<CQords>* out)
{
    QString where = QStringLiteral("Where nNo=%1").arg(nNo);
    // Without a list exactly one entry is asked for, even when the path is empty. With a list the
    // path brings its whole subtree, and an empty path every entry of the report.
    if (!out)
        where += QStringLiteral(" And sSubNo=") + QuoteText(sSubNo);
    else if (!sSubNo.isEmpty())
        where += QStringLiteral(" And ") + subTreeCondition(sSubNo);
    return CQordsSql::Select(*this, db, 0, where + GetOrderBy(), out);
}

bool CQobbDir::SaveEntryChange(CQodbs* db, const CQobbDir& old, const QString* periodKinds,
                               const QString* secondaryHost)
{
    CQoTransaction trans(db);
    if (!trans || !ModifyEntry(db, old, periodKinds, secondaryHost))
        return false;
    // The two paths go in with one arg call, so a "%" in the first is not read as a placeholder.
    const QString note = GetSubNo().isEmpty()
                             ? QStringLiteral("修改母表：%1-->%2").arg(old.GetReportNo()).arg(GetReportNo())
                             : QStringLiteral("修改子表：%1(%2-->%3)").arg(old.GetReportNo()).arg(old.GetSubNo(), GetSubNo());
    // A change that cannot be logged is not committed either.
    return WriteQoLog(db, kDirectoryLogType, kDirectoryLogTask, note) > 0 && trans.Commit();
}

// Changes the entry's own row first, checks the directory as it then stands, and only then lets
// the dependent rows follow. A failed check returns before the commit. A null periodKinds or
// secondaryHost leaves that setting as it is.
bool CQobbDir::ModifyEntry(CQodbs* db, const CQobbDir& old, const QString* periodKinds,
                           const QString* secondaryHost)
{
    const int newNo = GetReportNo();
    const int oldNo = old.GetReportNo();
    const QString newSub = GetSubNo();
    const QString oldSub = old.GetSubNo();
    const QString name = GetStr(ColName);
    const QString reported = GetStr(ColReportNo);
    if (newNo == oldNo && newSub == oldSub && name == old.GetStr(ColName) && reported == old.GetStr(ColReportNo))
        return true;
    // A report's own entry cannot become a sub-table or the reverse, and a sub-table cannot move
    // to another report.
    if (newSub.isEmpty() != oldSub.isEmpty())
        return false;
    if (!newSub.isEmpty() && newNo != oldNo)
        return false;
    // Checked before anything is written. An empty name passes and clears the host table.
    if (secondaryHost && !secondaryHost->isEmpty() && !isDeclaredCodeTable(*secondaryHost)) {
        db->SetErrorText(QStringLiteral("次宿主表“%1”不是代码表！").arg(*secondaryHost));
        return false;
    }

    CQoTransaction trans(db, CQoTransaction::Atomic);
    if (!trans)
        return false;
    if (!db->Execute(QStringLiteral("Update bbInfo7 Set sNa=%1,srptNo=%2,nNo=%3,sSubNo=%4 Where nNo=%5 And sSubNo=%6")
                         .arg(QuoteText(name), QuoteText(reported), QString::number(newNo), QuoteText(newSub),
                              QString::number(oldNo), QuoteText(oldSub))))
        return false;
    // Counted after the update: 1 is this entry alone, 2 means that the target number was already
    // taken.
    if (db->CountRecords(GetTableName(), QString(),
                         QStringLiteral("Where nNo=%1 And sSubNo=%2").arg(newNo).arg(QuoteText(newSub)))
        != 1) {
        db->SetErrorText(QStringLiteral("报表%1\\%2已存在！").arg(newNo).arg(newSub));
        return false;
    }
    if (!newSub.isEmpty()) {
        // As the row is already renamed, this also refuses to move an entry below itself: once
        // N2024 has become N2024\A, its parent N2024 no longer exists.
        const QString parent = parentOf(newSub);
        if (db->CountRecords(GetTableName(), QString(),
                             QStringLiteral("Where nNo=%1 And sSubNo=%2").arg(newNo).arg(QuoteText(parent)))
            < 1) {
            db->SetErrorText(QStringLiteral("子表%1\\%2的上级报表不存在！").arg(newNo).arg(newSub));
            return false;
        }
        int longest = 0;
        if (db->QueryInt(QStringLiteral("max(Len(Rtrim(sSubNo))) From bbInfo7 Where nNo=%1 And ").arg(newNo)
                             + subTreeCondition(oldSub),
                         longest)
            < 0)
            return false;
        // The renamed row no longer matches the old path, so an entry with nothing below it finds
        // no length and its own old one counts.
        if (longest == 0)
            longest = int(oldSub.size());
        // The longest path below must still fit into 15 characters. With 01 renamed to a path of
        // 13 and 01\02 below it, 5 - 2 + 13 = 16 is refused; a path of 12 gives 15 and passes.
        if (longest - oldSub.size() + newSub.size() > 15) {
            db->SetErrorText(QStringLiteral("修改成目标表号后表号超长！"));
            return false;
        }
    }
    if (newNo != oldNo) {
        // bbInfo7 is in the loop as well, because so far only the report's own entry has the new
        // number and its sub-tables still have the old one.
        for (const char* suffix : kSuffixes) {
            if (!db->Execute(
                    QStringLiteral("Update bbInfo%1 Set nNo=%2 Where nNo=%3").arg(QLatin1String(suffix)).arg(newNo).arg(oldNo)))
                return false;
        }
        if (!db->Execute(QStringLiteral("Update QOVAR Set nNo=%1 Where nSoft=%2 And nNo=%3")
                             .arg(newNo)
                             .arg(kBbTypeNo)
                             .arg(oldNo)))
            return false;
    }
    if (newSub != oldSub) {
        // Every entry and figure below the sub-table keeps the rest of its path; the texts are
        // joined by the concatenation markers, which both engines understand.
        for (const int table : {6, 7}) {
            // Renaming N2024 to N2025 takes the text from position 6, so N2024\Y03 becomes N2025
            // and \Y03; a row of N2024 itself has nothing left to add. The condition is appended
            // after arg, so a "%" in the path stays plain text.
            if (!db->Execute(QStringLiteral("Update bbInfo%1 Set sSubNo=\a+(\b%2\a+\b\aMid\b(sSubNo,%3,15)\a+)\b "
                                            "Where nNo=%4 And ")
                                 .arg(QString::number(table), QuoteText(newSub), QString::number(oldSub.size() + 1),
                                      QString::number(newNo))
                             + subTreeCondition(oldSub)))
                return false;
        }
    }
    // The host table, the period kinds and the range of years belong to the report as a whole, so
    // a sub-table ends here.
    if (!newSub.isEmpty())
        return trans.Commit();

    if (secondaryHost) {
        // The figures kept per secondary host code go when the report's host table changes.
        const QString other = QStringLiteral("Where nNo=%1 And \aUpper\b(DEPTAB)<>%2")
                                  .arg(newNo)
                                  .arg(QuoteText(secondaryHost->toUpper()));
        // This must run before DEPTAB is updated: the inner query compares the stored host table
        // with the new one and would find no difference afterwards. Figures with an empty DEP
        // stay, and so do all figures when the name differs only in case.
        CBbInfo6 cells;
        if (CQordsSql::Delete(cells, db, 0, QStringLiteral("Where DEP<>'' And nNo In (Select nNo From bbInfo %1)").arg(other))
            < 0)
            return false;
        if (!db->Execute(
                QStringLiteral("Update bbInfo Set DEPTAB=%1 Where nNo=%2").arg(QuoteText(*secondaryHost), QString::number(newNo))))
            return false;
    }
    // bbInfo has been renumbered above, so the row is found under the new number.
    if (periodKinds
        && !db->Execute(QStringLiteral("Update bbInfo Set sNa=%1 Where nNo=%2").arg(QuoteText(*periodKinds), QString::number(newNo))))
        return false;
    // Comes last, when the report's rows already carry the new number and the new period kinds are
    // stored.
    if (!DeleteSubTablesOutsideYears(newNo, db, -1, -1))
        return false;
    return trans.Commit();
}
