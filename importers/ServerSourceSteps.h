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

// Opens every database of the server the run's connection is on, read-only and quietly, and
// hands those holding all the tables named (";"-joined) to found, open. Databases listed by a
// set found already are passed over.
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
