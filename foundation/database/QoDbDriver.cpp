/*
 * Picks the driver object for an engine and supplies the standard column statements, transaction
 * start and date-time conversion that a driver inherits unless it overrides them.
 */
#include "foundation/database/QoDbDriver.h"

#include "foundation/database/QoAccessSource.h"
#include "foundation/database/QoOdbcSource.h"
#include "foundation/database/QoPostgresDriver.h"
#include "foundation/database/QoSqliteDriver.h"

const CQoDbDriver* CQoDbDriver::ForEngine(QoSqlEngine engine)
{
    // Built once, on the first call, and kept until the program ends, so callers share the
    // returned pointers and must not delete them.
    static const CQoSqliteDriver sqlite;
    static const CQoPostgresDriver postgres;
    static const CQoAccessDriver access;
    static const CQoOdbcDriver odbc;
    switch (engine) {
    case QoSqlEngine::Sqlite:
        return &sqlite;
    case QoSqlEngine::Postgres:
        return &postgres;
    case QoSqlEngine::Access:
        return &access;
    case QoSqlEngine::SqlServer:
        return &odbc;
    default:
        return nullptr;
    }
}

QStringList CQoDbDriver::AddColumnSql(const QString& table, const QString& column, const QString& type) const
{
    return {QStringLiteral("Alter Table %1 Add %2 %3").arg(table, column, type)};
}

QStringList CQoDbDriver::DropColumnSql(const QString& table, const QString& column) const
{
    return {QStringLiteral("Alter Table %1 Drop Column %2").arg(table, column)};
}

// The statements must run in this order, as tempField alone holds the values once the old column
// is dropped. The table must have no tempField of its own, and the column is added anew rather
// than altered.
QStringList CQoDbDriver::ChangeColumnSql(const QString& table, const QString& column, const QString& type) const
{
    // Through a column of the new type beside the old one, so that no engine has to convert
    // a column in place.
    return {
        QStringLiteral("Alter Table %1 Add tempField %2").arg(table, type),
        QStringLiteral("Update %1 Set tempField=%2").arg(table, column),
        QStringLiteral("Alter Table %1 Drop Column %2").arg(table, column),
        QStringLiteral("Alter Table %1 Add %2 %3").arg(table, column, type),
        QStringLiteral("Update %1 Set %2=tempField").arg(table, column),
        QStringLiteral("Alter Table %1 Drop Column tempField").arg(table),
    };
}

bool CQoDbDriver::BeginTransaction(QSqlDatabase& handle, QSqlError* error, QString* clock) const
{
    // Emptied before the attempt, so the caller finds no earlier time in it, even on failure.
    // error is written only on failure and must not be null.
    if (clock)
        clock->clear();
    if (handle.transaction())
        return true;
    *error = handle.lastError();
    return false;
}

QVariant CQoDbDriver::DateTimeValue(const CQov& value) const
{
    return value.ToSqlValue();
}
