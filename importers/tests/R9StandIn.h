#pragma once

#include "importers/tests/AccessImporterFixture.h"

#include "importers/tests/OdbcStandIn.h"

// The SQL Server of 用友R9 and 用友票据通 as a stand-in under the data source "r9_source"; its
// databases take the test's own prefix.
class R9StandIn : public OdbcStandIn {
public:
    // Writes the data source into the folder and installs the filter; the server's connection
    // info comes back in info.
    void Start(const QString& folder)
    {
        prefix = QStringLiteral("r9_%1_").arg(PgTestServer::shared().nextNumber());
        const QString why = StartSource(folder, QStringLiteral("r9_source"), [](const QString& sql) {
            QString text = NCharAsVarchar(sql);
            text.replace(QStringLiteral("YEAR(AcctDate)"), QStringLiteral("extract(year from AcctDate)::int"),
                         Qt::CaseInsensitive);
            return DateDigits(text);
        });
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    }

    // A database of the stand-in server made from the statements; its full name.
    QString Make(const QString& suffix, const QStringList& statements)
    {
        const QString name = prefix + suffix;
        QString error;
        EXPECT_TRUE(CreateDatabase(name, &error, true)) << error.toStdString();
        Run(name, statements);
        return name;
    }

    QString prefix;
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
