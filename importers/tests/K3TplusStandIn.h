#pragma once

#include "foundation/database/QoConnInfo.h"
#include "foundation/database/QoOdbcSource.h"
#include "tests/support/PgTestServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QStringList>

// A stand-in SQL Server for the 金蝶K3 and 用友畅捷T+ tests: PostgreSQL databases of the test's
// own names reached through the PostgreSQL ODBC driver under the data source "k3tp_source",
// the T-SQL the importers send turned into PostgreSQL's by the statement filter. The server's
// list of databases holds only the databases made here.
class K3TplusStandIn {
public:
    static constexpr const char* kDriver = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";

    // "" when the stand-in is up, else why the test is skipped.
    QString Start(const QString& iniFolder)
    {
        if (!QFile::exists(QString::fromUtf8(kDriver)) || !QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
            return QStringLiteral("the PostgreSQL ODBC driver (odbc-postgresql) or Qt's ODBC driver is not installed");
        PgTestServer& pg = PgTestServer::shared();
        if (!pg.isRunning())
            return pg.skipReason();
        const QString ini = QDir(iniFolder).filePath(QStringLiteral("odbc.ini"));
        QFile f(ini);
        if (!f.open(QIODevice::WriteOnly))
            return QStringLiteral("odbc.ini cannot be written");
        f.write(QStringLiteral("[k3tp_source]\nDriver=%1\nServername=%2\nPort=%3\n")
                    .arg(QString::fromUtf8(kDriver), pg.host())
                    .arg(pg.port())
                    .toUtf8());
        f.close();
        m_oldIni = qgetenv("ODBCINI");
        m_hadIni = qEnvironmentVariableIsSet("ODBCINI");
        qputenv("ODBCINI", QFile::encodeName(ini));
        info.server = QStringLiteral("k3tp_source");
        info.user = pg.user();
        CQoOdbcDriver::SetStatementFilter([this](const QString& sql) { return Translate(sql); });
        m_started = true;
        return QString();
    }

    void Stop()
    {
        if (!m_started)
            return;
        CQoOdbcDriver::SetStatementFilter(nullptr);
        if (m_hadIni)
            qputenv("ODBCINI", m_oldIni);
        else
            qunsetenv("ODBCINI");
        for (const QString& name : std::as_const(listed))
            PgTestServer::shared().exec(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(name));
        listed.clear();
        m_started = false;
    }

    // A new empty database of the stand-in server, "<stem>_<number>".
    QString MakeDatabase(const QString& stem)
    {
        PgTestServer& pg = PgTestServer::shared();
        const QString name = QStringLiteral("%1_%2").arg(stem).arg(pg.nextNumber());
        QString error;
        EXPECT_TRUE(pg.exec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(name), &error))
            << error.toStdString();
        listed << name;
        return name;
    }

    // Statements on a database of the stand-in, each one expected to work.
    void Run(const QString& database, const QStringList& statements)
    {
        for (const QString& sql : statements) {
            QString why;
            EXPECT_TRUE(PgTestServer::shared().exec(database, sql, &why)) << sql.toStdString() << ' ' << why.toStdString();
        }
    }

    // The T-SQL of the importers as PostgreSQL takes it.
    QString Translate(const QString& sql) const
    {
        QString text = sql;
        text.replace(QStringLiteral("Select name From master..sysdatabases Order By name"),
                     QStringLiteral("Select datname From pg_database Where datname In ('%1') Order By datname")
                         .arg(listed.join(QStringLiteral("','"))));
        static const QRegularExpression convert(QStringLiteral("CONVERT\\(varchar\\(100\\), (\\w+), 112\\)"),
                                                QRegularExpression::CaseInsensitiveOption);
        text.replace(convert, QStringLiteral("to_char(\\1,'YYYYMMDD')"));
        return text;
    }

    CQoConnInfo info;
    QStringList listed;

private:
    QByteArray m_oldIni;
    bool m_hadIni = false;
    bool m_started = false;
};
