#pragma once

#include "foundation/database/QoConnInfo.h"
#include "foundation/database/QoOdbcSource.h"
#include "tests/support/PgTestServer.h"

#include <QFile>
#include <QSqlDatabase>
#include <QStringList>

#include <memory>

// Databases of packages that keep a set per SQL Server database, on a stand-in server:
// PostgreSQL databases of the test's own names reached through its ODBC driver under the data
// source "njx_source" (an odbc.ini in the test's folder), the server's list of databases
// answered from them. The T-SQL the importers send is common to both; only the database list
// is turned into PostgreSQL's.
class ServerSetStandIn {
public:
    // "" when the stand-in runs, else why the test must be skipped.
    QString Start(const QString& folder)
    {
        if (!QFile::exists(QString::fromUtf8(kDriver)) || !QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
            return QStringLiteral("the PostgreSQL ODBC driver (odbc-postgresql) or Qt's ODBC driver is not installed");
        PgTestServer& pg = PgTestServer::shared();
        const QString ini = folder + QStringLiteral("/odbc.ini");
        QFile f(ini);
        if (!f.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write odbc.ini");
        f.write(QStringLiteral("[njx_source]\nDriver=%1\nServername=%2\nPort=%3\n")
                    .arg(QString::fromUtf8(kDriver), pg.host())
                    .arg(pg.port())
                    .toUtf8());
        f.close();
        m_oldIni = qgetenv("ODBCINI");
        qputenv("ODBCINI", QFile::encodeName(ini));
        info.server = QStringLiteral("njx_source");
        info.user = pg.user();
        std::shared_ptr<QStringList> listed = m_listed;
        CQoOdbcDriver::SetStatementFilter([listed](const QString& sql) {
            QString text = sql;
            text.replace(QStringLiteral("Select name From master..sysdatabases Order By name"),
                         QStringLiteral("Select datname From pg_database Where datname In ('%1') Order By datname")
                             .arg(listed->join(QStringLiteral("','"))));
            return text;
        });
        m_started = true;
        return QString();
    }

    ~ServerSetStandIn()
    {
        if (!m_started)
            return;
        CQoOdbcDriver::SetStatementFilter(nullptr);
        if (!m_oldIni.isNull())
            qputenv("ODBCINI", m_oldIni);
        else
            qunsetenv("ODBCINI");
        for (const QString& name : std::as_const(*m_listed))
            PgTestServer::shared().exec(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(name));
    }

    // A new database "<tag>_<n>" built by the statements; "" when a statement fails (why).
    QString Create(const QString& tag, const QStringList& statements, QString* why)
    {
        PgTestServer& pg = PgTestServer::shared();
        const QString name = QStringLiteral("%1_%2").arg(tag).arg(pg.nextNumber());
        if (!pg.exec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(name), why))
            return QString();
        *m_listed << name;
        for (const QString& sql : statements) {
            if (!pg.exec(name, sql, why)) {
                *why = sql + u' ' + *why;
                return QString();
            }
        }
        return name;
    }

    CQoConnInfo info;

private:
    static constexpr const char* kDriver = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";
    std::shared_ptr<QStringList> m_listed = std::make_shared<QStringList>();
    QByteArray m_oldIni;
    bool m_started = false;
};
