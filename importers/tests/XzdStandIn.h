#pragma once

#include "importers/tests/AccessImporterFixture.h"

#include "foundation/database/QoOdbcSource.h"
#include "tests/support/PgTestServer.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>

#include <initializer_list>
#include <memory>

// A SQL Server of 新中大 and 农友 databases as a stand-in: PostgreSQL databases built by the
// test, reached through its ODBC driver under the data source "xzd_source"; the T-SQL the
// importers send is turned into PostgreSQL's by the statement filter. A database's "..table"
// of another database goes to a schema of that name in the database asked, since PostgreSQL
// reaches no other database from a statement.
class XzdStandInServer {
public:
    static constexpr const char* kPsqlOdbc = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";

    // Whether the stand-in can run here: the PostgreSQL ODBC driver and Qt's ODBC driver.
    static bool Available()
    {
        return QFile::exists(QString::fromUtf8(kPsqlOdbc)) && QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"));
    }

    ~XzdStandInServer() { Stop(); }

    void Stop()
    {
        server.Close();
        if (filtered)
            CQoOdbcDriver::SetStatementFilter(nullptr);
        if (!oldIni.isNull())
            qputenv("ODBCINI", oldIni);
        else if (filtered)
            qunsetenv("ODBCINI");
        filtered = false;
        oldIni = QByteArray();
        for (const QString& name : std::as_const(made))
            PgTestServer::shared().exec(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(name));
        made.clear();
        pubLock.reset();
    }

    // A database of the stand-in server, listed by it; "PUBDATA" is shared and held under a lock.
    void makeDatabase(const QString& name)
    {
        PgTestServer& pg = PgTestServer::shared();
        if (name == u"PUBDATA" && !pubLock) {
            pubLock = std::make_unique<PgTestLock>(QStringLiteral("xzd PUBDATA"));
            ASSERT_TRUE(pubLock->isHeld());
        }
        QString error;
        ASSERT_TRUE(pg.exec(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(name), &error))
            << error.toStdString();
        ASSERT_TRUE(pg.exec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(name), &error))
            << error.toStdString();
        made << name;
    }

    void run(const QString& database, std::initializer_list<const char*> statements)
    {
        for (const char* sql : statements) {
            QString why;
            EXPECT_TRUE(PgTestServer::shared().exec(database, QString::fromUtf8(sql), &why))
                << sql << ' ' << why.toStdString();
        }
    }

    void run(const QString& database, const QString& sql)
    {
        QString why;
        EXPECT_TRUE(PgTestServer::shared().exec(database, sql, &why)) << sql.toStdString() << ' ' << why.toStdString();
    }

    // The data source (its odbc.ini in folder), the filter and a connection on the first
    // database made.
    void start(const QString& folder)
    {
        PgTestServer& pg = PgTestServer::shared();
        const QString ini = folder + QStringLiteral("/odbc.ini");
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[xzd_source]\nDriver=%1\nServername=%2\nPort=%3\n")
                    .arg(QString::fromUtf8(kPsqlOdbc), pg.host())
                    .arg(pg.port())
                    .toUtf8());
        f.close();
        oldIni = qgetenv("ODBCINI");
        qputenv("ODBCINI", QFile::encodeName(ini));
        info.server = QStringLiteral("xzd_source");
        info.user = pg.user();
        const QStringList listed = made;
        CQoOdbcDriver::SetStatementFilter([listed](const QString& sql) { return StandInSql(sql, listed); });
        filtered = true;
        server.SetEngine(QoSqlEngine::SqlServer);
        ASSERT_TRUE(server.Open(made.value(0), info)) << server.GetLastError().toStdString();
    }

    // The T-SQL forms the importers send, in PostgreSQL's words; the server lists the test's
    // databases only.
    static QString StandInSql(const QString& sql, const QStringList& listed)
    {
        QString text = sql;
        text.replace(QStringLiteral("Select name From master..sysdatabases Order By name"),
                     QStringLiteral("Select datname From pg_database Where datname In ('%1') Order By datname")
                         .arg(listed.join(QStringLiteral("','"))));
        text.replace(QStringLiteral("CONVERT(varchar(100), pzrq, 112)"), QStringLiteral("to_char(pzrq,'YYYYMMDD')"));
        text.replace(QStringLiteral("dqh+dwdm"), QStringLiteral("dqh||dwdm"));
        static const QRegularExpression otherDatabase(QStringLiteral("\\b(cwdb\\w+)\\.\\."));
        text.replace(otherDatabase, QStringLiteral("\\1."));
        return text;
    }

    QStringList made;
    QByteArray oldIni;
    bool filtered = false;
    CQoConnInfo info;
    CQodbs server;
    std::unique_ptr<PgTestLock> pubLock;
};

class XzdStandInTest : public AccessImporterTest {
protected:
    void SetUp() override
    {
        AccessImporterTest::SetUp();
        if (!XzdStandInServer::Available())
            GTEST_SKIP() << "the PostgreSQL ODBC driver (odbc-postgresql) or Qt's ODBC driver is not installed";
        QOLT_REQUIRE_PG();
        number = PgTestServer::shared().nextNumber();
        ASSERT_GT(number, 0);
    }

    void TearDown() override
    {
        stand.Stop();
        AccessImporterTest::TearDown();
    }

    void makeDatabase(const QString& name) { stand.makeDatabase(name); }
    void run(const QString& database, std::initializer_list<const char*> statements) { stand.run(database, statements); }
    void run(const QString& database, const QString& sql) { stand.run(database, sql); }
    void startServer() { stand.start(dir.path()); }

    void convertWith(int year, const QString& database, const std::function<bool(CQodbs*, CQodbs*, int, QStringList&)>& fn)
    {
        CQodbs src;
        src.SetEngine(QoSqlEngine::SqlServer);
        ASSERT_TRUE(src.Open(database, stand.info)) << src.GetLastError().toStdString();
        convert(year, [&](CQodbs* target, int y, QStringList& left) { return fn(&src, target, y, left); });
    }

    // The accounts' opening balances, as the ledger's query sums them, over every account the
    // opening rows stand on.
    QHash<QString, double> bookedOpenings()
    {
        return openingBalances(column(QStringLiteral("Select Distinct KNO From CWBOOK1 Where ye=0")));
    }

    int number = 0;
    XzdStandInServer stand;
    CQodbs& server = stand.server;
};
