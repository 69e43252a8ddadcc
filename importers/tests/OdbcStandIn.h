#pragma once

#include "foundation/database/QoConnInfo.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoOdbcSource.h"
#include "tests/support/PgTestServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QStringList>

#include <functional>
#include <utility>

// A stand-in server for importer tests: PostgreSQL databases of the test's own names, reached
// through PostgreSQL's ODBC driver under a data source of an odbc.ini the test writes; the
// statements the importers send (T-SQL, or an Oracle schema's) are turned into PostgreSQL's by
// the statement filter. The server's list of databases holds only the databases made here, and
// they are dropped again when the stand-in stops. Every package's stand-in is one of these,
// with its own data source and translations, and says the same verbs: Start, Make (MakeNamed),
// Run, Open, Stop. The stand-ins share the process's ODBC settings: one runs at a time.
class OdbcStandIn {
public:
    static constexpr const char* kPsqlOdbc = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";
    using Translation = std::function<QString(const QString&)>;

    // Whether PostgreSQL's ODBC driver and Qt's ODBC driver are installed.
    static bool Available()
    {
        return QFile::exists(QString::fromUtf8(kPsqlOdbc)) && QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"));
    }

    // "" when the stand-in can run here (the drivers and the test server), else why a test is
    // skipped.
    static QString Unavailable()
    {
        if (!Available())
            return QStringLiteral("the PostgreSQL ODBC driver (odbc-postgresql) or Qt's ODBC driver is not installed");
        if (!PgTestServer::shared().isRunning())
            return PgTestServer::shared().skipReason();
        return QString();
    }

    // The stand-in of a package: the data source it is reached under, the translation of the
    // package's own statements, and the database the data source opens where a connection
    // names none (an Oracle schema's login).
    explicit OdbcStandIn(QString source, Translation translate = {}, QString database = {})
        : m_source(std::move(source)), m_translate(std::move(translate)), m_database(std::move(database))
    {
    }
    OdbcStandIn(const OdbcStandIn&) = delete;
    OdbcStandIn& operator=(const OdbcStandIn&) = delete;
    virtual ~OdbcStandIn() { OdbcStandIn::Stop(); }

    // Writes the data source into folder's odbc.ini, points ODBCINI at it and installs the
    // filter: the server's list of databases, then the package's own translation. info then
    // reaches the server. "" when it runs, else why the test is skipped.
    virtual QString Start(const QString& folder)
    {
        const QString why = Unavailable();
        if (!why.isEmpty())
            return why;
        PgTestServer& pg = PgTestServer::shared();
        const QString ini = QDir(folder).filePath(QStringLiteral("odbc.ini"));
        QFile f(ini);
        if (!f.open(QIODevice::WriteOnly))
            return QStringLiteral("odbc.ini cannot be written");
        QString entry = QStringLiteral("[%1]\nDriver=%2\nServername=%3\nPort=%4\n")
                            .arg(m_source, QString::fromUtf8(kPsqlOdbc), pg.host())
                            .arg(pg.port());
        if (!m_database.isEmpty())
            entry += QStringLiteral("Database=%1\n").arg(m_database);
        f.write(entry.toUtf8());
        f.close();
        m_oldIni = qgetenv("ODBCINI");
        m_hadIni = qEnvironmentVariableIsSet("ODBCINI");
        qputenv("ODBCINI", QFile::encodeName(ini));
        info.server = m_source;
        info.user = pg.user();
        CQoOdbcDriver::SetStatementFilter([this](const QString& sql) {
            const QString text = ListedDatabases(sql);
            return m_translate ? m_translate(text) : text;
        });
        m_started = true;
        return QString();
    }

    // A new database "<tag>_<n>" of the stand-in, listed by it and made by the statements, each
    // expected to work; its name, "" when it cannot be made (the test fails then).
    QString Make(const QString& tag, const QStringList& statements = {})
    {
        return MakeNamed(QStringLiteral("%1_%2").arg(tag).arg(PgTestServer::shared().nextNumber()), statements);
    }

    // The same under exactly the name given; a database of that name goes first.
    QString MakeNamed(const QString& name, const QStringList& statements = {})
    {
        PgTestServer& pg = PgTestServer::shared();
        const QString postgres = QStringLiteral("postgres");
        QString why;
        const bool made = pg.exec(postgres, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name), &why)
                          && pg.exec(postgres, QStringLiteral("CREATE DATABASE \"%1\"").arg(name), &why);
        EXPECT_TRUE(made) << name.toStdString() << ' ' << why.toStdString();
        if (!made)
            return QString();
        if (!databases.contains(name))
            databases << name;
        Run(name, statements);
        return name;
    }

    // The statements on a database of the stand-in up to the first that fails; why names it.
    bool Run(const QString& database, const QStringList& statements, QString* why)
    {
        for (const QString& sql : statements) {
            if (!PgTestServer::shared().exec(database, sql, why)) {
                *why = sql + u' ' + *why;
                return false;
            }
        }
        return true;
    }

    // The statements on a database of the stand-in, each one expected to work.
    void Run(const QString& database, const QStringList& statements)
    {
        for (const QString& sql : statements) {
            QString why;
            EXPECT_TRUE(PgTestServer::shared().exec(database, sql, &why)) << sql.toStdString() << ' ' << why.toStdString();
        }
    }
    void Run(const QString& database, const QString& statement) { Run(database, QStringList {statement}); }
    void Run(const QString& database, const char* statement) { Run(database, QString::fromUtf8(statement)); }

    // A connection to one of the stand-in's databases, as the dialog or a run opens it.
    bool Open(CQodbs& db, const QString& database) const
    {
        db.SetEngine(QoSqlEngine::SqlServer);
        return db.Open(database, info);
    }

    // Takes the filter away, gives ODBCINI back and drops the databases made.
    virtual void Stop()
    {
        if (m_started) {
            CQoOdbcDriver::SetStatementFilter(nullptr);
            if (m_hadIni)
                qputenv("ODBCINI", m_oldIni);
            else
                qunsetenv("ODBCINI");
            m_started = false;
        }
        for (const QString& name : std::as_const(databases))
            PgTestServer::shared().exec(QStringLiteral("postgres"),
                                        QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
        databases.clear();
    }

    // The server's list of databases as PostgreSQL answers it, the stand-in's own only.
    QString ListedDatabases(const QString& sql) const
    {
        QString text = sql;
        text.replace(QStringLiteral("Select name From master..sysdatabases Order By name"),
                     QStringLiteral("Select datname From pg_database Where datname In ('%1') Order By datname")
                         .arg(databases.join(QStringLiteral("','"))));
        return text;
    }

    // A date as its digits, CONVERT(varchar(100), d, 112), in PostgreSQL's words.
    static QString DateDigits(const QString& sql)
    {
        static const QRegularExpression convert(QStringLiteral("CONVERT\\(varchar\\(100\\), (\\w+), 112\\)"),
                                                QRegularExpression::CaseInsensitiveOption);
        QString text = sql;
        text.replace(convert, QStringLiteral("to_char(\\1,'YYYYMMDD')"));
        return text;
    }

    // nChar columns, which PostgreSQL does not know.
    static QString NCharAsVarchar(const QString& sql)
    {
        QString text = sql;
        text.replace(QStringLiteral("nChar("), QStringLiteral("varchar("));
        return text;
    }

    CQoConnInfo info;
    // The databases made, in the order they were made.
    QStringList databases;

private:
    QString m_source;
    Translation m_translate;
    QString m_database;
    QByteArray m_oldIni;
    bool m_hadIni = false;
    bool m_started = false;
};
