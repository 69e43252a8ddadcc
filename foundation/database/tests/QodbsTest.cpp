#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/QoPostgresDriver.h"
#include "foundation/database/Qodbs.h"

#include "DbTestFixture.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QThread>

#include <sqlite3.h>

namespace {

// Whether another process-level reader gets at the file at all (without waiting).
bool sqliteFileReadable(const QString& path)
{
    sqlite3* h = nullptr;
    bool ok = sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_busy_timeout(h, 0);
        ok = sqlite3_exec(h, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close(h);
    return ok;
}

} // namespace

// A connection shows nothing by default; one whose flag is on shows each failure once.
TEST(Qodbs, MissingDataFileFailsWithOneMessage)
{
    MessageRecorder rec;
    QTemporaryDir dir;
    const QString path = dir.filePath("没有.vqd");
    CQodbs db(QoDbLocal);
    EXPECT_FALSE(db.GetShowErrors());
    db.SetShowErrors(true);
    EXPECT_FALSE(db.Open(path, CQoConnInfo(QoDbLocal)));
    EXPECT_FALSE(db.IsOpen());
    EXPECT_FALSE(QFile::exists(path)) << "opening must not create a data file";
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(rec.messages.first(), QStringLiteral("数据文件“%1”不存在！").arg(path));

    // With errors switched off nothing is shown and the text stays behind.
    db.SetShowErrors(false);
    EXPECT_FALSE(db.Open(path, CQoConnInfo(QoDbLocal)));
    EXPECT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("数据文件“%1”不存在！").arg(path));
    EXPECT_FALSE(db.Reopen());
    EXPECT_TRUE(db.Close());
}

// The failed open of the new file and the failed creation are one failure, told once.
TEST(Qodbs, ADataFileThatCannotBeMadeFailsWithOneMessage)
{
    MessageRecorder rec;
    QTemporaryDir dir;
    const QString path = dir.filePath("没有的文件夹/账套.vqd");
    CQodbs db(QoDbLocal);
    db.SetShowErrors(true);
    EXPECT_FALSE(db.CreateDatabase(path, CQoConnInfo(QoDbLocal)));
    EXPECT_FALSE(db.IsOpen());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(rec.messages.size(), 1) << rec.messages.join(u'|').toStdString();
    EXPECT_FALSE(db.GetLastError().isEmpty());
}

TEST(Qodbs, AFileThatIsNoDatabaseDoesNotOpen)
{
    MessageRecorder rec;
    QTemporaryDir dir;
    const QString path = dir.filePath("text.vqd");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    CQodbs db(QoDbLocal);
    db.SetShowErrors(true);
    EXPECT_FALSE(db.Open(path, CQoConnInfo(QoDbLocal)));
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(rec.messages.size(), 1);
}

TEST(Qodbs, OtherKindsAreRefused)
{
    MessageRecorder rec;
    CQodbs db(QoDbMySql);
    db.SetShowErrors(true);
    EXPECT_FALSE(db.Open("books", CQoConnInfo(QoDbMySql)));
    EXPECT_EQ(rec.messages, QStringList{"不支持的数据库类型：MySQL"});
}

TEST(Qodbs, CurrentConnection)
{
    EXPECT_EQ(GetQoDb(), nullptr);
    CQodbs db;
    SetQoDb(&db);
    EXPECT_EQ(GetQoDb(), &db);
    SetQoDb(nullptr);
}

TEST(Qodbs, ServerDatabaseIsCreatedFromTheMaintenanceDatabase)
{
    QOLT_REQUIRE_PG();
    MessageRecorder rec;
    CQodbs db(QoDbServer);
    db.SetShowErrors(true);
    ASSERT_TRUE(db.CreateDatabase("NewBooks_2024", PgTestInfo())) << db.GetLastError().toStdString();
    EXPECT_EQ(db.GetDataFileName(), "newbooks_2024");
    EXPECT_TRUE(db.Execute("Create Table T(A \aLong\b)"));
    // The functions of the neutral texts come with every data file.
    QStringList col;
    EXPECT_EQ(db.QueryColumns("Select UCase('x')", &col, 1), 1);
    // Creating it again is refused: the existing one is never opened in its place.
    EXPECT_FALSE(db.CreateDatabase("newbooks_2024", PgTestInfo()));
    EXPECT_FALSE(db.IsOpen());
    // A name that would have to be quoted is refused before it reaches the server.
    EXPECT_FALSE(db.CreateDatabase("x; drop database postgres", PgTestInfo()));
    EXPECT_EQ(rec.messages.size(), 2);
}

// A server that cannot be reached, or a database it does not hold, is told in Chinese, once,
// and names what the operator gave.
TEST(Qodbs, AFailedServerConnectionSaysWhyInChinese)
{
    QOLT_REQUIRE_PG();
    MessageRecorder rec;
    CQodbs db(QoDbServer);
    db.SetShowErrors(true);
    CQoConnInfo nobody = PgTestInfo();
    nobody.server = QStringLiteral("127.0.0.1,1");
    EXPECT_FALSE(db.Open(QStringLiteral("postgres"), nobody));
    EXPECT_FALSE(db.Open(QStringLiteral("vqd99992024"), PgTestInfo()));
    EXPECT_EQ(rec.messages,
              (QStringList{QStringLiteral("连接不上数据库服务器“127.0.0.1,1”：服务器没有运行，或者服务器的地址、端口不对。"),
                           QStringLiteral("数据库服务器“%1”上没有数据库“vqd99992024”。").arg(PgTestInfo().server)}));
    // The words libpq gives for a missing or wrong password.
    CQoConnInfo user = PgTestInfo();
    user.user = QStringLiteral("kuaiji");
    EXPECT_EQ(PgConnectFailureText(QStringLiteral("fe_sendauth: no password supplied"), user),
              QStringLiteral("数据库服务器“%1”要求数据库用户“kuaiji”的密码，还没有录入密码。").arg(user.server));
    EXPECT_EQ(PgConnectFailureText(QStringLiteral("FATAL:  password authentication failed for user \"kuaiji\""), user),
              QStringLiteral("数据库用户“kuaiji”的密码不对，数据库服务器“%1”拒绝连接。").arg(user.server));
}

using Connection = EngineTest;

TEST_P(Connection, CloseReopenAndOpenSameAs)
{
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(db.GetDataFileName(), catalog);
    EXPECT_EQ(db.GetConnInfo().catalog, catalog);
    ASSERT_TRUE(db.Execute("Create Table T(A \aLong\b)"));
    ASSERT_TRUE(db.Execute("Insert Into T(A) Values(5)"));
    EXPECT_EQ(db.GetRowsAffected(), 1);

    EXPECT_TRUE(db.Reopen());
    EXPECT_EQ(scalar("Select A From T"), "5");

    CQodbs other;
    EXPECT_TRUE(other.OpenSameAs(&db));
    EXPECT_EQ(other.GetKind(), kind);
    EXPECT_EQ(scalar("Select A From T", &other), "5");

    EXPECT_TRUE(db.Close());
    EXPECT_FALSE(db.IsOpen());
    EXPECT_TRUE(db.Close());
    EXPECT_FALSE(db.Reopen());
    EXPECT_FALSE(other.OpenSameAs(&db));
    EXPECT_FALSE(db.Execute("Insert Into T(A) Values(6)"));
    EXPECT_TRUE(db.GetLastError().startsWith("执行下列SQL语句时数据库未打开！"));
    EXPECT_TRUE(rec.messages.isEmpty());
    EXPECT_TRUE(db.Open(catalog, info));
    EXPECT_EQ(count("T"), 1);
}

// A source opened read-only is read as any other and refuses every change, also after a
// reopen; the data file keeps its rows.
TEST_P(Connection, ReadOnlyConnectionsReadButNeverWrite)
{
    ASSERT_TRUE(db.Execute("Create Table T(A \aLong\b)"));
    ASSERT_TRUE(db.Execute("Insert Into T(A) Values(5)"));
    CQodbs source(kind);
    source.SetReadOnly(true);
    ASSERT_TRUE(source.Open(catalog, info)) << source.GetLastError().toStdString();
    EXPECT_EQ(scalar("Select A From T", &source), "5");
    const QString changes[] = {"Insert Into T(A) Values(6)", "Update T Set A=7", "Delete From T",
                               "Create Table U(B \aLong\b)"};
    for (int round = 0; round < 2; ++round) {
        for (const QString& sql : changes) {
            SCOPED_TRACE(sql.toStdString());
            EXPECT_FALSE(source.Execute(sql));
        }
        ASSERT_TRUE(source.Reopen());
    }
    EXPECT_EQ(scalar("Select Count(*) From T"), "1");
    EXPECT_EQ(scalar("Select A From T"), "5");
    EXPECT_TRUE(db.Execute("Insert Into T(A) Values(8)"));
}

// The operator reads the engine's cause; the statement is kept for developers only.
TEST_P(Connection, StatementErrorsAreShownOnceWithoutTheirText)
{
    db.SetShowErrors(true);
    EXPECT_FALSE(db.Execute("Selec * From Nowhere"));
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_TRUE(rec.messages.first().startsWith("执行SQL语句时出错：")) << rec.messages.first().toStdString();
    EXPECT_FALSE(rec.messages.first().contains("From Nowhere")) << rec.messages.first().toStdString();
    EXPECT_EQ(db.GetLastError(), rec.messages.first());
    EXPECT_TRUE(db.GetErrorDetail().contains("Selec * From Nowhere")) << db.GetErrorDetail().toStdString();

    db.SetShowErrors(false);
    EXPECT_FALSE(db.Execute("Select * From Nowhere"));
    EXPECT_EQ(rec.messages.size(), 1);
    EXPECT_TRUE(db.GetLastError().contains("Nowhere", Qt::CaseInsensitive));
    db.SetShowErrors(true);

    // A statement that carries a secret is never echoed.
    EXPECT_FALSE(db.ExecuteSecret("Alter Nothing Password 'pd.KLM.eu'"));
    ASSERT_EQ(rec.messages.size(), 2);
    EXPECT_FALSE(rec.messages.last().contains("pd.KLM.eu"));
    EXPECT_FALSE(db.GetLastError().contains("pd.KLM.eu"));
    EXPECT_FALSE(db.GetErrorDetail().contains("pd.KLM.eu"));
    EXPECT_FALSE(rec.messages.last().isEmpty());
}

TEST_P(Connection, AnotherThreadIsRefused)
{
    ASSERT_TRUE(db.Execute("Create Table T(A \aLong\b)"));
    bool executed = true;
    bool open = true;
    bool closed = true;
    QThread* worker = QThread::create([&] {
        executed = db.Execute("Insert Into T(A) Values(1)");
        open = db.IsOpen();
        closed = db.Close();
    });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_FALSE(executed);
    EXPECT_FALSE(open);
    EXPECT_FALSE(closed);
    EXPECT_EQ(db.GetLastError(), "数据库连接只能在打开它的线程中使用！");
    EXPECT_TRUE(rec.messages.isEmpty());
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(count("T"), 0);
}

TEST_P(Connection, ServerTimeIsToday)
{
    const QString before = QDate::currentDate().toString("yyyyMMdd");
    const QString stamp = db.GetServerTime("%Y%m%d%H%M%S");
    const QString after = QDate::currentDate().toString("yyyyMMdd");
    ASSERT_EQ(stamp.size(), 14);
    EXPECT_TRUE(stamp.startsWith(before) || stamp.startsWith(after)) << stamp.toStdString();
    EXPECT_EQ(db.GetServerTime("%Y年%m月").size(), 8);
    EXPECT_TRUE(rec.messages.isEmpty());

    // In a transaction the clock stands at its start: it is asked of a server once, and a
    // transaction begun for its log line has it told with the begin, so that asking sends
    // nothing; it is the server's own clock of the transaction either way.
    int statements = 0;
    const CQodbs::StatementFault kept = CQodbs::SetStatementFault([&statements](const QString&) {
        ++statements;
        return false;
    });
    for (const bool logged : {false, true, false, true}) {
        ASSERT_TRUE(logged ? db.BeginLoggedTrans() : db.BeginTrans());
        statements = 0;
        const QString first = db.GetServerTime("%Y%m%d%H%M%S");
        EXPECT_EQ(db.GetServerTime("%Y%m%d%H%M%S"), first);
        EXPECT_EQ(statements, isPg() && !logged ? 1 : 0) << logged;
        if (isPg()) {
            EXPECT_EQ(scalar("Select to_char(localtimestamp, 'YYYYMMDDHH24MISS')"), first) << logged;
        }
        ASSERT_TRUE(db.CommitTrans());
    }
    CQodbs::SetStatementFault(kept);
}

TEST_P(Connection, SingleUserKeepsOthersOut)
{
    ASSERT_TRUE(db.Execute("Create Table T(A \aLong\b)"));
    CQodbs other;
    ASSERT_TRUE(openOther(other));
    ASSERT_TRUE(db.SetSingleUser(true)) << db.GetLastError().toStdString();
    EXPECT_TRUE(db.IsSingleUser());
    EXPECT_TRUE(db.Execute("Insert Into T(A) Values(1)")) << db.GetLastError().toStdString();
    if (isPg()) {
        // The other user was put out and cannot come back.
        other.SetShowErrors(false);
        EXPECT_FALSE(other.Execute("Insert Into T(A) Values(2)"));
        CQodbs third(QoDbServer);
        third.SetShowErrors(false);
        EXPECT_FALSE(third.Open(catalog, info));
    } else {
        EXPECT_FALSE(sqliteFileReadable(catalog));
    }
    ASSERT_TRUE(db.SetSingleUser(false));
    EXPECT_FALSE(db.IsSingleUser());
    if (isPg())
        EXPECT_TRUE(other.Open(catalog, info));
    else
        EXPECT_TRUE(sqliteFileReadable(catalog));
    EXPECT_TRUE(other.Execute("Insert Into T(A) Values(3)"));
    EXPECT_EQ(count("T"), 2);
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
}

// A connection that goes away while it holds the data file gives it back.
TEST_P(Connection, ClosingASingleUserConnectionLetsOthersIn)
{
    ASSERT_TRUE(db.SetSingleUser(true));
    ASSERT_TRUE(db.Close());
    CQodbs other;
    EXPECT_TRUE(openOther(other));
    if (!isPg()) {
        EXPECT_TRUE(sqliteFileReadable(catalog));
    }
}

QOLT_ENGINE_SUITE(Connection);
