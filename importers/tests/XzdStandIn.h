#pragma once

#include "importers/tests/AccessImporterFixture.h"

#include "importers/tests/OdbcStandIn.h"

#include <initializer_list>
#include <memory>

// A SQL Server of 新中大 and 农友 databases as a stand-in under the data source "xzd_source". A
// database's "..table" of another database goes to a schema of that name in the database
// asked, since PostgreSQL reaches no other database from a statement.
class XzdStandInServer : public OdbcStandIn {
public:
    ~XzdStandInServer() { Stop(); }

    void Stop()
    {
        server.Close();
        StopSource();
        pubLock.reset();
    }

    // A database of the stand-in server, listed by it; "PUBDATA" is shared and held under a lock.
    void Make(const QString& name)
    {
        if (name == u"PUBDATA" && !pubLock) {
            pubLock = std::make_unique<PgTestLock>(QStringLiteral("xzd PUBDATA"));
            ASSERT_TRUE(pubLock->isHeld());
        }
        QString error;
        ASSERT_TRUE(CreateDatabase(name, &error, true)) << error.toStdString();
    }

    // The data source (its odbc.ini in folder), the filter and a connection on the first
    // database made.
    void Start(const QString& folder)
    {
        const QString why = StartSource(folder, QStringLiteral("xzd_source"), &StandInSql);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        server.SetEngine(QoSqlEngine::SqlServer);
        ASSERT_TRUE(server.Open(databases.value(0), info)) << server.GetLastError().toStdString();
    }

    // The T-SQL forms the importers send, in PostgreSQL's words.
    static QString StandInSql(const QString& sql)
    {
        QString text = DateDigits(sql);
        text.replace(QStringLiteral("dqh+dwdm"), QStringLiteral("dqh||dwdm"));
        static const QRegularExpression otherDatabase(QStringLiteral("\\b(cwdb\\w+)\\.\\."));
        text.replace(otherDatabase, QStringLiteral("\\1."));
        return text;
    }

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

    void Make(const QString& name) { stand.Make(name); }
    void Run(const QString& database, const QStringList& statements) { stand.Run(database, statements); }
    void Run(const QString& database, const QString& statement) { stand.Run(database, statement); }
    void Run(const QString& database, const char* statement) { stand.Run(database, statement); }
    void Start() { stand.Start(dir.path()); }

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
