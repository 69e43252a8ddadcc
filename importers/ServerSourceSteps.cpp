/*
 * Walks the databases of a server for the probes and reads dates and table names of their sources.
 * A probe gives its choice of databases and a callback; each match is opened on its own
 * connection, lent to the callback and closed. The date functions build on each other, the year
 * being cut from the normalised digits.
 */
#include "importers/ServerSourceSteps.h"

#include "importers/SourceReaders.h"
#include "importers/CwChg.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"

#include <QDate>
#include <QDateTime>

void ForEachServerDatabase(CCwChg& run, const CQoServerDatabases& which,
                           const std::function<void(CQodbs& source, const QString& database)>& found)
{
    CQodbs* server = run.Connection;
    if (server == nullptr || !server->IsOpen())
        return;
    QStringList databases;
    {
        CQoShowErrors quiet(server, which.listingErrorsShown && server->GetShowErrors());
        if (server->GetDatabaseNames(databases) < 0)
            return;
    }
    // One bit for each table named: two tables give (1 << 2) - 1 = 3, and a database passes only
    // when the check returns exactly that.
    const int allTables = which.tables.isEmpty() ? 0 : (1 << which.tables.split(u';').size()) - 1;
    for (const QString& database : std::as_const(databases)) {
        if (run.IsKnownSourceFile(database) || (which.named && !which.named(database)))
            continue;
        // Belongs to this round of the loop, so the callback must not keep a pointer to it.
        CQodbs source;
        source.SetEngine(QoSqlEngine::SqlServer);
        source.SetShowErrors(which.openingErrorsShown && server->GetShowErrors());
        if (!source.Open(database, server->GetConnInfo()))
            continue;
        // Turned off only after opening, so that a failed opening can still be shown when the
        // choice asks for it.
        source.SetShowErrors(false);
        if (allTables == 0 || source.TableOrColumnExists(which.tables) == allTables)
            found(source, database);
        source.Close();
    }
}

void ForEachServerDatabase(CCwChg& run, const QString& tables,
                           const std::function<void(CQodbs& source, const QString& database)>& found)
{
    CQoServerDatabases which;
    which.tables = tables;
    ForEachServerDatabase(run, which, found);
}

QString SourceDateDigits(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyyMMdd"));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date().toString(QStringLiteral("yyyyMMdd"));
    // Text as "yyyy-mm-dd" or "yyyymmdd", a time after it or not.
    QString digits;
    for (const QChar c : value.toString().trimmed()) {
        if (c.isDigit())
            digits += c;
        else if (c != u'-' && c != u'/' && c != u'.')
            break;
        // Stops before digits of a time could join: "20190305 10:20" gives "20190305".
        if (digits.size() == 8)
            break;
    }
    // Fewer than eight digits count as no date: "2019-3-5" yields only "201935" and so "".
    return digits.size() == 8 ? digits : QString();
}

int SourceDateYear(const QVariant& value)
{
    // An empty text converts to 0, which is the answer for a value without a date.
    return SourceDateDigits(value).left(4).toInt();
}

bool IsListedSourceTable(const QStringList& tables, const QString& name)
{
    return IsPlainSqlName(name) && tables.contains(name, Qt::CaseInsensitive);
}
