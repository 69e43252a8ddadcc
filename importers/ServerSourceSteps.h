#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class CCwChg;
class CQodbs;

// What the importers of packages that keep one account set per SQL Server database share:
// the walk over the server's databases, dates and table names of the source, and operators
// that first appear on vouchers.

// Which databases of the server a probe reads, and what it says on the way.
struct CQoServerDatabases {
    // The tables (";"-joined) a database must hold every one of; "" for any database.
    QString tables;
    // A database whose name it refuses is not opened; none for every name.
    std::function<bool(const QString& database)> named;
    // The list of databases, and a database that does not open, say why as the connection
    // shows its errors; otherwise they fail quietly.
    bool listingErrorsShown = false;
    bool openingErrorsShown = false;
};

// Opens every database of the server the run's connection is on that the choice takes, and
// hands it to found, open and quiet; it is closed after. Databases listed by a set found
// already are passed over.
void ForEachServerDatabase(CCwChg& run, const CQoServerDatabases& which,
                           const std::function<void(CQodbs& source, const QString& database)>& found);
// Every database holding all the tables named (";"-joined), read quietly.
void ForEachServerDatabase(CCwChg& run, const QString& tables,
                           const std::function<void(CQodbs& source, const QString& database)>& found);

// A date of the source, as a date value or as text ("2019-03-05 ..."), as "yyyymmdd"; "" when
// it holds no date.
QString SourceDateDigits(const QVariant& value);

// The year of a date of the source, 0 when it holds none.
int SourceDateYear(const QVariant& value);

// A table whose name is built from the source's values is read only when the name is plain
// and the database lists it (names compared without case).
bool IsListedSourceTable(const QStringList& tables, const QString& name);
