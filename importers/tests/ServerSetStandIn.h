#pragma once

#include "importers/tests/OdbcStandIn.h"

// Databases of packages that keep a set per SQL Server database, on a stand-in server under the
// data source "njx_source". The T-SQL the importers send is common to both; only the database
// list is turned into PostgreSQL's.
class ServerSetStandIn : public OdbcStandIn {
public:
    // "" when the stand-in runs, else why the test must be skipped.
    QString Start(const QString& folder)
    {
        const QString why = Unavailable();
        return why.isEmpty() ? StartSource(folder, QStringLiteral("njx_source")) : why;
    }

    // A new database "<tag>_<n>" built by the statements; "" when a statement fails (why).
    QString Make(const QString& tag, const QStringList& statements, QString* why)
    {
        const QString name = QStringLiteral("%1_%2").arg(tag).arg(PgTestServer::shared().nextNumber());
        if (!CreateDatabase(name, why) || !Run(name, statements, why))
            return QString();
        return name;
    }
};
