/*
 * Reads a database through ODBC as an SQL Server source, with a PostgreSQL test database standing
 * in for it. The fixture creates and fills a fresh database, describes it in an odbc.ini of its
 * own and opens src by that name; its cases then read values, query the catalogue, try changes and
 * provoke a failed open. The environment variable ODBCINI and the driver's statement filter belong
 * to the whole process, so a case that sets either has to give it up again. The last test builds
 * connection strings and needs no fixture.
 */
#include "foundation/database/QoOdbcSource.h"
#include "foundation/database/Qodbs.h"
#include "tests/support/PgTestServer.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>

namespace {

const char* const kPsqlOdbc = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";

// A source database on the test server reached through the PostgreSQL ODBC driver: the data
// source is named in an odbc.ini of the test's own (ODBCINI), as a site names its FreeTDS one.
class OdbcSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFile::exists(QString::fromUtf8(kPsqlOdbc)) || !QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) {
            GTEST_SKIP() << "the PostgreSQL ODBC driver (odbc-postgresql) or Qt's ODBC driver is not installed";
        }
        PgTestServer& pg = PgTestServer::shared();
        if (!pg.isRunning()) {
            GTEST_SKIP() << pg.skipReason().toStdString();
        }
        ASSERT_TRUE(dir.isValid());
        database = pg.createDatabase();
        ASSERT_FALSE(database.isEmpty());
        QString error;
        // The rows go in through the server's own helper, since src refuses every change tried on
        // it below.
        for (const char* sql :
             {"CREATE TABLE GLPref (FCompany varchar(60), FCurrYear integer, FAmount numeric(19,4), FDate timestamp)",
              "INSERT INTO GLPref VALUES ('单位甲', 2021, 12.34, '2021-03-01 00:00:00')",
              "INSERT INTO GLPref VALUES ('B''s', 2022, -0.5, '2022-12-31 00:00:00')"}) {
            ASSERT_TRUE(pg.exec(database, QString::fromUtf8(sql), &error)) << error.toStdString();
        }
        const QString ini = dir.filePath(QStringLiteral("odbc.ini"));
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[qolt_source]\nDriver=%1\nServername=%2\nPort=%3\n")
                    .arg(QString::fromUtf8(kPsqlOdbc), pg.host())
                    .arg(pg.port())
                    .toUtf8());
        // Closing flushes the buffered text, so the ODBC side finds a complete file when Open
        // looks the name up.
        f.close();
        // Read before the overwrite, for TearDown. qgetenv gives a null array for an unset
        // variable but an empty, non-null one for a variable set to nothing.
        oldIni = qgetenv("ODBCINI");
        qputenv("ODBCINI", QFile::encodeName(ini));
        info.server = QStringLiteral("qolt_source");
        info.user = pg.user();
        // The engine picks the driver, so it is set before Open; a plain connection would take the
        // SQLite one.
        src.SetEngine(QoSqlEngine::SqlServer);
        ASSERT_TRUE(src.Open(database, info)) << src.GetLastError().toStdString();
    }

    void TearDown() override
    {
        src.Close();
        if (!oldIni.isNull())
            qputenv("ODBCINI", oldIni);
        else
            qunsetenv("ODBCINI");
    }

    QTemporaryDir dir;
    QString database;
    QByteArray oldIni;
    CQoConnInfo info;
    CQodbs src;
};

} // namespace

TEST_F(OdbcSource, ChineseTextMoneyAndDatesReadBack)
{
    EXPECT_EQ(src.GetText(QStringLiteral("max(FCompany) From GLPref Where FCurrYear=2021")), QStringLiteral("单位甲"));
    EXPECT_DOUBLE_EQ(src.GetDouble(QStringLiteral("max(FAmount) From GLPref Where FCurrYear=2021")), 12.34);
    // 12.34 + (-0.5) = 11.84, so the sign and the decimals must both survive.
    EXPECT_DOUBLE_EQ(src.GetDouble(QStringLiteral("sum(FAmount) From GLPref")), 11.84);
    QSqlQuery rs;
    ASSERT_TRUE(src.OpenRecordset(rs, QStringLiteral("Select FDate From GLPref Order By FCurrYear")));
    // OpenRecordset already stands on the first row, so no next() comes first, unlike after
    // RunCommand below.
    EXPECT_EQ(rs.value(0).toDateTime().date(), QDate(2021, 3, 1));
    // A bound value travels as a value, apostrophe and all.
    QSqlQuery command;
    ASSERT_TRUE(src.PrepareCommand(command, QStringLiteral("Select FCurrYear From GLPref Where FCompany=?")));
    command.addBindValue(QStringLiteral("B's"));
    ASSERT_TRUE(src.RunCommand(command));
    ASSERT_TRUE(command.next());
    EXPECT_EQ(command.value(0).toInt(), 2022);
}

TEST_F(OdbcSource, CatalogueIsAskedThroughOdbc)
{
    // The answer is a bit mask in the order asked: the first name is worth 1, the second 2, the
    // third 4. Only GLPref exists here, giving 1; below, the first and third columns exist, giving
    // 1 + 4 = 5.
    EXPECT_EQ(src.TableOrColumnExists(QStringLiteral("GLPref;GLAcct")), 1);
    EXPECT_EQ(src.TableOrColumnExists(QStringLiteral("GLPref:FCompany;GLPref:FNone;GLPref:FCurrYear")), 5);
    int type = -1;
    int size = 0;
    EXPECT_TRUE(src.GetColumnInfo(QStringLiteral("GLPref"), QStringLiteral("FCompany"), &type, &size, nullptr));
    EXPECT_EQ(size, 60);
    QStringList tables;
    EXPECT_GE(src.GetTableNames(tables), 1);
    // PostgreSQL folds unquoted names to lower case, hence the comparison without case.
    EXPECT_TRUE(tables.contains(QStringLiteral("glpref"), Qt::CaseInsensitive));
}

TEST_F(OdbcSource, ChangesAreRefusedAndNothingChanges)
{
    // Two of these begin with Select yet still write, so looking at the first word alone would let
    // them through.
    for (const char* sql : {"Update GLPref Set FCompany='x'", "Delete From GLPref", "Select * Into c From GLPref",
                            "Select 1; Delete From GLPref", "Create Table x (a int)"}) {
        EXPECT_FALSE(src.Execute(QString::fromUtf8(sql))) << sql;
    }
    EXPECT_FALSE(src.BeginTrans());
    EXPECT_EQ(src.GetInt(QStringLiteral("Count(*) From GLPref")), 2);
    EXPECT_EQ(src.GetText(QStringLiteral("max(FCompany) From GLPref Where FCurrYear=2021")), QStringLiteral("单位甲"));
}

TEST_F(OdbcSource, DatabasesComeFromTheMastersList)
{
    // The stand-in keeps its list of databases elsewhere; the statement sent is the server's.
    QStringList sent;
    // The filter holds a reference to the local list, so it must be removed before this test
    // returns.
    CQoOdbcDriver::SetStatementFilter([&sent](const QString& sql) {
        sent << sql;
        QString text = sql;
        text.replace(QStringLiteral("Select name From master..sysdatabases"),
                     QStringLiteral("Select datname From pg_database Where Not datistemplate"));
        // Together the two replacements turn the listing into "Select datname From pg_database
        // Where Not datistemplate Order By datname".
        text.replace(QStringLiteral("Order By name"), QStringLiteral("Order By datname"));
        return text;
    });
    QStringList names;
    const int count = src.GetDatabaseNames(names);
    const bool exists = src.DatabaseExists(database);
    CQoOdbcDriver::SetStatementFilter(nullptr);
    EXPECT_GE(count, 1);
    EXPECT_TRUE(names.contains(database));
    EXPECT_TRUE(sent.contains(QStringLiteral("Select name From master..sysdatabases Order By name")));
    EXPECT_TRUE(exists);
}

TEST_F(OdbcSource, AnUnknownDataSourceFailsWithoutShowingThePassword)
{
    CQodbs other;
    other.SetEngine(QoSqlEngine::SqlServer);
    CQoConnInfo wrong = info;
    wrong.server = QStringLiteral("no_such_source");
    // The fixture's password is empty, and every string contains the empty one, so the checks
    // below need a real text to search for.
    wrong.password = QStringLiteral("Secret-7x");
    EXPECT_FALSE(other.Open(database, wrong));
    EXPECT_FALSE(other.GetLastError().isEmpty());
    EXPECT_FALSE(other.GetLastError().contains(wrong.password));
    EXPECT_FALSE(other.GetErrorDetail().contains(wrong.password));
}

TEST(OdbcConnectString, EveryValueStaysOneValue)
{
    CQoConnInfo info;
    info.server = QStringLiteral("kis_server");
    info.user = QStringLiteral("sa");
    info.password = QStringLiteral("p}w;x");
    info.catalog = QStringLiteral("账套{2021};DSN=x");
    // Values with special characters are wrapped in braces and each closing brace inside is
    // doubled, while an opening one stays single: p}w;x becomes {p}}w;x}. The DSN=x inside the
    // catalogue name therefore remains part of that name.
    EXPECT_EQ(CQoOdbcDriver::ConnectString(info),
              QStringLiteral("DSN=kis_server;UID=sa;PWD={p}}w;x};DATABASE={账套{2021}};DSN=x}"));
    info.user.clear();
    info.password.clear();
    info.catalog.clear();
    // Empty fields are left out altogether, not written as empty values.
    EXPECT_EQ(CQoOdbcDriver::ConnectString(info), QStringLiteral("DSN=kis_server"));

    const struct {
        const char* name;
        bool plain;
    } names[] = {{"kis_server", true}, {"金蝶 服务器", true}, {"src;DATABASE=master", false}, {"a{b}", false},
                 {" padded", false}, {"", false}, {"x=y", false}};
    for (const auto& n : names)
        EXPECT_EQ(CQoOdbcDriver::IsPlainDataSourceName(QString::fromUtf8(n.name)), n.plain) << n.name;
    // A name that would add to the connection string does not connect at all.
    CQodbs db;
    db.SetEngine(QoSqlEngine::SqlServer);
    CQoConnInfo bad;
    bad.server = QStringLiteral("src;DRIVER=/tmp/x.so");
    EXPECT_FALSE(db.Open(QStringLiteral("master"), bad));
    // The wording shows that the name itself was refused, as opposed to a failed attempt to
    // connect.
    EXPECT_TRUE(db.GetLastError().contains(QStringLiteral("不合规则")));
}
