/*
 * Carries out the work on whole data files that spans all modules: checking and marking the
 * version, upgrading, and copying, deleting or splitting years. The functions work on the
 * session's registered tables, on its data types in their registered order, or on both. Changes to
 * several tables are bracketed in a CQoTransaction, and a return before Commit abandons them. Some
 * functions call others through the session's methods, so their transactions nest. Results are
 * numbers, with the reason for a failure left as error text on a database, usually the target.
 */
#include "shell/SessionDataFiles.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/RecordTransfer.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoQuestion.h"
#include "foundation/util/ReplaceTrim.h"
#include "shell/AppAccessors.h"
#include "shell/AppSession.h"
#include "shell/QoDataType.h"
#include "shell/SysTab.h"

#include <QSet>

namespace {

// The registered tables, each table once: two modules may declare the same table, and a
// copy made per entry would double its rows.
QList<CQoTable> distinctTables(const QList<CQoTable>& tables)
{
    // Names are compared in lower case, so "Voucher" and "voucher" count as one table. The first
    // entry wins and the order of registration is kept.
    QList<CQoTable> out;
    QSet<QString> seen;
    for (const CQoTable& t : tables) {
        const QString name = t.record.GetTableName(t.nTab).toLower();
        if (seen.contains(name))
            continue;
        seen.insert(name);
        out << t;
    }
    return out;
}

} // namespace

// Returns 0 when the file fits, 1 when it can be upgraded after asking, -1 when it is too old to
// upgrade, -2 when a newer program wrote it and -3 when its version cannot be read. For every
// result but 0 reached after reading the marks, the text for the user is set on db.
int SessionCheckDataFileVersion(CQoSession& session, CQodbs* db, int* version, int* build, const QString& productTitle,
                                int lowestUpgradable)
{
    int fileVersion = -1;
    int fileBuild = -1;
    int productKind = 0;
    int dbKind = 0;
    QString writer = productTitle;
    // Both outputs start at -1, so a caller that gets -3 does not take leftover values for the
    // file's version.
    if (version)
        *version = -1;
    if (build)
        *build = -1;
    const int flags = ReadDataFileVersion(db, productKind, dbKind, fileVersion, fileBuild, writer);
    if (flags < 0)
        return -3;
    // Bit 0 of the flags tells that version information was found; without it the comparisons
    // below would run on meaningless numbers.
    if (!(flags & 1)) {
        db->SetErrorText(QStringLiteral("无软件版本信息，不能打开"));
        return -3;
    }
    if (writer.isEmpty())
        writer = productTitle;
    if (version)
        *version = fileVersion;
    if (build)
        *build = fileBuild;
    const int ours = session.GetVersionNumber();
    const int ourBuild = session.GetBuildNumber();
    // The build counts only between equal versions. With program 8 build 15, a file of 8 build 16
    // is refused, while a file of 7 build 20 passes on to the upgrade test below.
    if (ours < fileVersion || (ours == fileVersion && ourBuild < fileBuild)) {
        db->SetErrorText(QStringLiteral("这是高版本软件“%1”创建的数据文件,不能打开").arg(writer));
        return -2;
    }
    // Newer files are already gone, so here a lower version or a lower build both mean an older
    // file. Version 8 build 14 under program 8 build 15 gives 1, provided 8 is not below
    // lowestUpgradable.
    if (fileVersion < ours || fileBuild < ourBuild) {
        QString text = QStringLiteral("这是低版本软件“%1”创建的数据文件，").arg(writer);
        if (fileVersion < lowestUpgradable) {
            QString full;
            GetFullVersionCode(full);
            db->SetErrorText(text + QStringLiteral("不能使用本软件升级到") + full
                             + QStringLiteral("版，请按先使用低版软件进行数据升级"));
            return -1;
        }
        db->SetErrorText(text + QStringLiteral("要升级数据吗？"));
        return 1;
    }
    return 0;
}

int SessionWriteDataFileVersion(CQoSession& session, CQodbs* db, const QString& productTitle)
{
    QString full;
    GetFullVersionCode(full);
    // The title and full version code stored here are the writer text that
    // SessionCheckDataFileVersion later names in its messages.
    return WriteDataFileVersion(db, session.ProductKind(), db->GetKind(), session.GetVersionNumber(),
                                session.GetBuildNumber(), QStringLiteral("%1（%2版）").arg(productTitle, full))
        ? 1
        : 0;
}

int SessionRepairTables(CQoSession& session, CQodbs* db, int version, int build)
{
    // An upgrade is all or nothing: a failure anywhere rolls back every table and mark. The
    // caller shows why.
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    // The shared tables are checked before the modules upgrade theirs, and the first module that
    // fails ends the loop. version and build are those the file had before, which tells each
    // module where to start.
    bool ok = session.CheckTables(db) != 0;
    for (CQoDataType* type : session.DataTypes()) {
        if (!ok)
            break;
        ok = type->UpgradeDataFile(db, version, build) != 0;
    }
    if (ok) {
        QList<CQoTable> tables;
        session.GetTables(tables);
        if (db->RepairTables(tables, true) < 0)
            db->SetCommitMessage(QStringLiteral("表结构修复不成功：\n") + db->GetLastError());
    }
    // The new version mark is written last and only after success; written earlier, it could make
    // a half-upgraded file pass as current.
    ok = ok && session.WriteDataFileVersion(db) != 0;
    if (!ok) {
        // The error is saved because the rollback itself may replace the text, and the caller
        // shows the text found on db.
        const QString error = db->GetLastError();
        trans.Rollback();
        if (db->GetLastError() != error)
            db->SetErrorText(error);
        return 0;
    }
    return trans.Commit() ? 1 : 0;
}

// Asks each module whether an operation on the period may go on. A module answers 0 to refuse, 1
// to agree and 2 for doubts. The function returns 1 only if none refuses and doubts have been
// consented to. On 0 the caller must look at question and refusal: a pending question means ask
// and call again, a filled refusal means stop.
int SessionConfirmWithModules(CQoSession& session, CQodbs* db, int year, int month, CQoQuestion& question,
                              QString* refusal, QoModuleQuestions modules, int goOnConsent)
{
    if (refusal)
        refusal->clear();
    QString text;
    bool refused = false;
    bool doubts = false;
    // An old question is withdrawn first, as the IsPending test in the loop must see only what a
    // module raises in this run.
    question.Withdraw();
    CQoQuestion* asking = modules == QoModuleQuestions::Asked ? &question : nullptr;
    for (CQoDataType* type : session.DataTypes()) {
        QString message;
        const int r = type->CheckOperation(db, year, month, message, asking);
        // A module's own question goes to the user before the remaining modules are heard; the
        // repeated call then starts with the first module again.
        if (question.IsPending())
            return 0;
        if (r == 0)
            refused = true;
        else if (r == 2)
            doubts = true;
        // The loop goes on after a refusal, so the user sees the objections and doubts of all
        // modules at once. Each part is headed by the module's caption.
        if (r != 1) {
            const QString part = TrimChars(QStringLiteral("<%1模块>\n%2").arg(type->Caption(), message), kQoWhiteSpace);
            text += part + QStringLiteral("\n\n");
        }
    }
    if (refused) {
        if (refusal)
            *refusal = text + QStringLiteral("不能继续执行！");
        return 0;
    }
    // Doubts are raised under goOnConsent; once that consent is granted, the same call passes here
    // and returns 1.
    if (doubts && !question.IsGranted(goOnConsent)) {
        question.Raise(text + QStringLiteral("继续吗？"), goOnConsent, QoMsgYesNoCancel);
        return 0;
    }
    return 1;
}

int SessionPrepareNewYear(CQoSession& session, CQodbs* db, int startYear, int year, const QString& closedPeriod)
{
    // No transaction is opened here, so modules done before a failing one keep their changes
    // unless the caller rolls back, as SessionSplitYearData does.
    for (CQoDataType* type : session.DataTypes()) {
        if (!type->PrepareNewYear(db, startYear, year, closedPeriod))
            return 0;
    }
    return 1;
}

int SessionDeleteRangeInTables(CQoSession& session, CQodbs* db, int mode, int firstYear, int lastYear)
{
    if (!db)
        return 0;
    QList<CQoTable> tables;
    session.GetTables(tables);
    // A table that fails must not leave the tables before it cut short.
    CQoTransaction group(db, CQoTransaction::Atomic);
    if (!group)
        return 0;
    for (const CQoTable& t : tables) {
        if (!DeletePeriodRange(t.record, db, t.nTab, mode, firstYear, lastYear))
            return 0;
    }
    return group.Commit() ? 1 : 0;
}

int SessionCopyYearlessTables(CQoSession& session, CQodbs* target, CQodbs* source, int year)
{
    if (!target || !source)
        return 0;
    QList<CQoTable> tables;
    session.GetTables(tables);
    // Needed because a table listed twice would be copied twice.
    tables = distinctTables(tables);
    CQoTransaction group(target, CQoTransaction::Atomic);
    if (!group)
        return 0;
    for (const CQoTable& t : tables) {
        if (!CopyWholeTable(t.record, source, target, t.nTab))
            return 0;
    }
    // The modules add their own data after the plain table copies and inside the same group, so a
    // module that fails also undoes the copied tables.
    for (CQoDataType* type : session.DataTypes()) {
        if (!type->CopyYearlessData(target, source, year))
            return 0;
    }
    return group.Commit() ? 1 : 0;
}

// Returns the number of modules that took over books, or -1 on failure. An answer of 0 means a
// module had nothing to take and is not an error. captions is only appended to, so after -1 it may
// already name modules that had succeeded.
int SessionCopyModuleBooks(CQoSession& session, CQodbs* target, CQodbs* source, QStringList* captions)
{
    if (!target || !source)
        return -1;
    int taken = 0;
    for (CQoDataType* type : session.DataTypes()) {
        const int answer = type->CopyBooksFrom(target, source);
        if (answer < 0) {
            // A more precise text set by the module is kept; the general one only fills a gap.
            if (target->GetLastError().isEmpty())
                target->SetErrorText(QStringLiteral("%1的数据未能合并").arg(type->Caption()));
            return -1;
        }
        if (answer > 0) {
            ++taken;
            if (captions)
                captions->append(type->Caption());
        }
    }
    return taken;
}

int SessionClearPeriodData(CQoSession& session, CQodbs* db, int firstYear, int yearAfterLast)
{
    if (!db)
        return 0;
    CQoTransaction group(db, CQoTransaction::Atomic);
    if (!group)
        return 0;
    // The modules clear their period data before the general deletion removes the rows of those
    // years from the tables.
    for (CQoDataType* type : session.DataTypes()) {
        if (!type->ClearPeriodData(db, db, 1, firstYear, yearAfterLast))
            return 0;
    }
    // yearAfterLast is exclusive, but the deletion takes an inclusive last year: 2024 and 2026
    // delete 2024 to 2025. A negative value is passed on as -1 for an open end.
    if (!session.DeleteRangeInTables(db, 1, firstYear, yearAfterLast < 0 ? -1 : yearAfterLast - 1))
        return 0;
    return group.Commit() ? 1 : 0;
}

// Moves the years from firstNewYear on into newDb and keeps those up to lastKeptYear in oldDb.
// Order matters: fill and prepare the new file, cut the old one, commit the new one, run
// beforeOldCommit, commit the old one. The two databases must differ, since one is filled from the
// other under separate transactions.
int SessionSplitYearData(CQoSession& session, CQodbs* oldDb, CQodbs* newDb, int lastKeptYear, int firstNewYear,
                         const std::function<bool()>& beforeOldCommit)
{
    if (!oldDb || !newDb || oldDb == newDb)
        return 0;
    QList<CQoTable> tables;
    session.GetTables(tables);
    tables = distinctTables(tables);

    // The new data file is filled in a transaction that stays open until the old one has
    // given up its later years, so that a failure on either side leaves both as they were.
    CQoTransaction newTrans(newDb);
    if (!newTrans)
        return 0;
    bool ok = true;
    for (const CQoTable& t : tables) {
        CQoPeriodCols periods;
        const bool hasYear = t.record.GetPeriodColumns(oldDb, t.nTab, periods) && !periods.year.isEmpty();
        const QString table = t.record.GetTableName(t.nTab);
        QString condition;
        // For 2026 this selects the rows with year '2026' or later and those with an empty year,
        // which belong to no single year. A table without a year column keeps an empty condition
        // and is copied whole.
        if (hasYear)
            condition = QStringLiteral("%1>=%2 Or %1=''").arg(periods.year, QuoteText(QString::number(firstNewYear)));
        if (newDb->CopyTable(oldDb, table, condition) < 0) {
            ok = false;
            break;
        }
    }
    // The modules are given both files while the old one still holds all its years, so this has to
    // come before the cut.
    for (CQoDataType* type : session.DataTypes()) {
        if (!ok)
            break;
        ok = type->ClearPeriodData(oldDb, newDb, 0, lastKeptYear, firstNewYear) != 0;
    }
    // Month "00" puts the closed period before January: starting with 2026 gives "202600", so no
    // month of the new year counts as closed. The old file below gets "202512" instead, its last
    // year closed to the end.
    ok = ok && session.PrepareNewYear(newDb, firstNewYear, firstNewYear, QString::number(firstNewYear) + QStringLiteral("00")) != 0;
    if (!ok)
        return 0;

    // The old data file is cut in a single-user transaction: an exclusive SQLite file, a
    // PostgreSQL database that accepts no other connection until the end.
    CQoTransaction oldTrans(oldDb, CQoTransaction::SingleUser);
    if (!oldTrans) {
        // Errors of the old file are copied to newDb, so the caller finds the reason in one place.
        newDb->SetErrorText(oldDb->GetLastError());
        return 0;
    }
    // Removes the years from firstNewYear on without an upper limit, which are the ones just
    // copied.
    ok = session.DeleteRangeInTables(oldDb, -1, firstNewYear, -1) != 0;
    if (ok) {
        CSysTab identity;
        const int rows = CQordsSql::Select(identity, oldDb, 0, QString());
        ok = rows >= 0;
        // The old file's first year comes from its own identity record; a file without such a
        // record skips this step, but a failed read stops the split.
        if (ok && rows > 0)
            ok = session.PrepareNewYear(oldDb, identity.GetInt(CSysTab::ColFirstYear), lastKeptYear,
                                QString::number(lastKeptYear) + QStringLiteral("12"))
                != 0;
    }
    if (!ok) {
        newDb->SetErrorText(oldDb->GetLastError());
        oldTrans.Rollback();
        return 0;
    }
    // The new data file is committed first: should the old one then fail to commit, the
    // later years exist twice, but nowhere are they lost.
    if (!newTrans.Commit()) {
        oldTrans.Rollback(false);
        return 0;
    }
    // From here on the new file is already committed, so a false answer or a failed last commit
    // returns 0 with the later years present in both files.
    if (beforeOldCommit && !beforeOldCommit()) {
        oldTrans.Rollback(false);
        return 0;
    }
    return oldTrans.Commit() ? 1 : 0;
}
