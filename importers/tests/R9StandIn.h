#pragma once

#include "importers/tests/AccessImporterFixture.h"

#include "foundation/database/QoOdbcSource.h"
#include "tests/support/PgTestServer.h"

#include <QFile>
#include <QSqlDatabase>

// The SQL Server of 用友R9 and 用友票据通 as a stand-in: PostgreSQL databases of the test's own
// names reached through PostgreSQL's ODBC driver under a data source of a temporary odbc.ini,
// the T-SQL the importers send turned into PostgreSQL's by the statement filter. The server
// lists only the databases the test made.
class R9StandIn {
public:
    static constexpr const char* kPsqlOdbc = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";

    static bool Available()
    {
        return QFile::exists(QString::fromUtf8(kPsqlOdbc)) && QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"));
    }

    // Writes the data source into the folder and installs the filter; the server's connection
    // info comes back in info.
    void Start(const QString& folder)
    {
        PgTestServer& pg = PgTestServer::shared();
        prefix = QStringLiteral("r9_%1_").arg(pg.nextNumber());
        const QString ini = folder + QStringLiteral("/odbc.ini");
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[r9_source]\nDriver=%1\nServername=%2\nPort=%3\n")
                    .arg(QString::fromUtf8(kPsqlOdbc), pg.host())
                    .arg(pg.port())
                    .toUtf8());
        f.close();
        oldIni = qgetenv("ODBCINI");
        qputenv("ODBCINI", QFile::encodeName(ini));
        info.server = QStringLiteral("r9_source");
        info.user = pg.user();
        QStringList* names = &databases;
        CQoOdbcDriver::SetStatementFilter([names](const QString& sql) {
            QString text = sql;
            QStringList listed = *names;
            text.replace(QStringLiteral("Select name From master..sysdatabases Order By name"),
                         QStringLiteral("Select datname From pg_database Where datname In ('%1') Order By datname")
                             .arg(listed.join(QStringLiteral("','"))));
            text.replace(QStringLiteral("nChar("), QStringLiteral("varchar("));
            text.replace(QStringLiteral("YEAR(AcctDate)"), QStringLiteral("extract(year from AcctDate)::int"),
                         Qt::CaseInsensitive);
            text.replace(QStringLiteral("CONVERT(varchar(100), AcctDate, 112)"), QStringLiteral("to_char(AcctDate,'YYYYMMDD')"));
            return text;
        });
        started = true;
    }

    void Stop()
    {
        if (!started)
            return;
        CQoOdbcDriver::SetStatementFilter(nullptr);
        if (!oldIni.isNull())
            qputenv("ODBCINI", oldIni);
        else
            qunsetenv("ODBCINI");
        for (const QString& name : std::as_const(databases))
            PgTestServer::shared().exec(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(name));
        databases.clear();
        started = false;
    }

    // A database of the stand-in server made from the statements; its full name.
    QString Make(const QString& suffix, const QStringList& statements)
    {
        PgTestServer& pg = PgTestServer::shared();
        const QString name = prefix + suffix;
        QString error;
        EXPECT_TRUE(pg.exec(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(name), &error));
        EXPECT_TRUE(pg.exec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(name), &error))
            << error.toStdString();
        databases << name;
        databases.sort();
        for (const QString& sql : statements)
            EXPECT_TRUE(pg.exec(name, sql, &error)) << sql.toStdString() << ' ' << error.toStdString();
        return name;
    }

    QString prefix;
    QStringList databases;
    QByteArray oldIni;
    bool started = false;
    CQoConnInfo info;
};

// An importer test on the stand-in server.
class R9StandInTest : public AccessImporterTest {
protected:
    void SetUp() override
    {
        AccessImporterTest::SetUp();
        if (!R9StandIn::Available())
            GTEST_SKIP() << "the PostgreSQL ODBC driver (odbc-postgresql) or Qt's ODBC driver is not installed";
        QOLT_REQUIRE_PG();
        standIn.Start(dir.path());
    }

    void TearDown() override
    {
        server.Close();
        standIn.Stop();
        AccessImporterTest::TearDown();
    }

    // The server's connection as the conversion dialog opens it, on one of the databases.
    void OpenServer(const QString& database)
    {
        server.SetEngine(QoSqlEngine::SqlServer);
        ASSERT_TRUE(server.Open(database, standIn.info)) << server.GetLastError().toStdString();
    }

    // One year of the set into a new data file of its own folder, opened in db.
    template <typename Convert>
    void ConvertYear(const CCwGrp& set, const QString& database, int year, Convert converter)
    {
        CQodbs src;
        src.SetEngine(QoSqlEngine::SqlServer);
        ASSERT_TRUE(src.Open(database, standIn.info)) << src.GetLastError().toStdString();
        CCwChg run;
        run.Assign(set);
        unitFolder = dir.filePath(QStringLiteral("转换%1").arg(++conversions));
        convert(year, [&](CQodbs* target, int y, QStringList& left) { return converter(run, &src, target, y, left); });
    }

    R9StandIn standIn;
    CQodbs server;
    int conversions = 0;
};
