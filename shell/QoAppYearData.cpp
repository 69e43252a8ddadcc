#include "shell/QoApp.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/RecordTransfer.h"
#include "foundation/database/SqlConditions.h"
#include "shell/QoDataType.h"
#include "shell/SysTab.h"

#include <QSet>

namespace {

// The registered tables, each table once: two modules may declare the same table, and a
// copy made per entry would double its rows.
QList<CQoTable> distinctTables(const QList<CQoTable>& tables)
{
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

int CQoApp::DeleteRangeInTables(CQodbs* db, int mode, int firstYear, int lastYear)
{
    if (!db)
        return 0;
    QList<CQoTable> tables;
    GetTables(tables);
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

int CQoApp::CopyYearlessTables(CQodbs* target, CQodbs* source, int year)
{
    if (!target || !source)
        return 0;
    QList<CQoTable> tables;
    GetTables(tables);
    tables = distinctTables(tables);
    CQoTransaction group(target, CQoTransaction::Atomic);
    if (!group)
        return 0;
    for (const CQoTable& t : tables) {
        if (!CopyWholeTable(t.record, source, target, t.nTab))
            return 0;
    }
    for (CQoDataType* type : DataTypes()) {
        if (!type->CopyYearlessData(target, source, year))
            return 0;
    }
    return group.Commit() ? 1 : 0;
}

int CQoApp::CopyModuleBooks(CQodbs* target, CQodbs* source, QStringList* captions)
{
    if (!target || !source)
        return -1;
    int taken = 0;
    for (CQoDataType* type : DataTypes()) {
        const int answer = type->CopyBooksFrom(target, source);
        if (answer < 0) {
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

int CQoApp::MergeDataFiles(CQodbs* target, CQodbs* source, QString* captions)
{
    QStringList names;
    const int taken = CopyModuleBooks(target, source, &names);
    if (captions)
        *captions = names.join(QStringLiteral("、"));
    return taken;
}

int CQoApp::ClearPeriodData(CQodbs* db, int firstYear, int yearAfterLast)
{
    if (!db)
        return 0;
    CQoTransaction group(db, CQoTransaction::Atomic);
    if (!group)
        return 0;
    for (CQoDataType* type : DataTypes()) {
        if (!type->ClearPeriodData(db, db, 1, firstYear, yearAfterLast))
            return 0;
    }
    if (!DeleteRangeInTables(db, 1, firstYear, yearAfterLast < 0 ? -1 : yearAfterLast - 1))
        return 0;
    return group.Commit() ? 1 : 0;
}

int CQoApp::SplitYearData(CQodbs* oldDb, CQodbs* newDb, int lastKeptYear, int firstNewYear,
                          const std::function<bool()>& beforeOldCommit)
{
    if (!oldDb || !newDb || oldDb == newDb)
        return 0;
    QList<CQoTable> tables;
    GetTables(tables);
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
        if (hasYear)
            condition = QStringLiteral("%1>=%2 Or %1=''").arg(periods.year, QuoteText(QString::number(firstNewYear)));
        if (newDb->CopyTable(oldDb, table, condition) < 0) {
            ok = false;
            break;
        }
    }
    for (CQoDataType* type : DataTypes()) {
        if (!ok)
            break;
        ok = type->ClearPeriodData(oldDb, newDb, 0, lastKeptYear, firstNewYear) != 0;
    }
    ok = ok && PrepareNewYear(newDb, firstNewYear, firstNewYear, QString::number(firstNewYear) + QStringLiteral("00")) != 0;
    if (!ok)
        return 0;

    // The old data file is cut in a single-user transaction: an exclusive SQLite file, a
    // PostgreSQL database that accepts no other connection until the end.
    CQoTransaction oldTrans(oldDb, CQoTransaction::SingleUser);
    if (!oldTrans) {
        newDb->SetErrorText(oldDb->GetLastError());
        return 0;
    }
    ok = DeleteRangeInTables(oldDb, -1, firstNewYear, -1) != 0;
    if (ok) {
        CSysTab identity;
        const int rows = CQordsSql::Select(identity, oldDb, 0, QString());
        ok = rows >= 0;
        if (ok && rows > 0)
            ok = PrepareNewYear(oldDb, identity.GetInt(CSysTab::ColFirstYear), lastKeptYear,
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
    if (beforeOldCommit && !beforeOldCommit()) {
        oldTrans.Rollback(false);
        return 0;
    }
    return oldTrans.Commit() ? 1 : 0;
}
