#include "sysadmin/ConsoleStatements.h"

#include "sysadmin/tests/SysAdminCoreFixture.h"

#include <gtest/gtest.h>

namespace {

// The statements the console refuses and takes, per engine.
TEST(ConsoleStatementTest, OneOrdinaryStatementIsAllowed)
{
    struct Case {
        const char* sql;
        bool sqlite;
        bool postgres;
    } cases[] = {
        {"Delete From QoLog", true, true},
        {"Delete From QoLog;", true, true},
        {"  Update QoLog Set sNote='a;b' Where sOp='x' ; -- done\n", true, true},
        {"Update QoLog Set sNote='it''s; fine'", true, true},
        {"Select 1 /* ; Delete From SysTab */", true, true},
        {"Delete From QoLog;Delete From SysTab", false, false},
        {"Delete From QoLog; Select 1;", false, false},
        {"Commit", false, false},
        {"commit;", false, false},
        {"Begin Transaction", false, false},
        {"Rollback", false, false},
        {"Savepoint s1", false, false},
        {"Release s1", false, false},
        {"End", false, false},
        {"Abort", false, false},
        {"Start Transaction", false, false},
        {"/* first */ Commit", false, false},
        {"Attach Database '/tmp/x.db' As x", false, true},
        {"Detach x", false, true},
        {"Vacuum", false, true},
        {"Pragma foreign_keys=off", false, true},
        {"Create Role r Password 'geheim'", false, false},
        {"Alter User u With Password 'geheim'", false, false},
        {"drop role r", false, false},
        {"Create Table Roles (A integer)", true, true},
        {"", false, false},
        {";", false, false},
    };
    for (const Case& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        EXPECT_EQ(IsConsoleStatementAllowed(sql, QoSqlEngine::Sqlite), c.sqlite) << c.sql;
        EXPECT_EQ(IsConsoleStatementAllowed(sql, QoSqlEngine::Postgres), c.postgres) << c.sql;
    }
}

// The management module's data file with three log lines for the statements to touch.
class ConsoleRunTest : public SysAdminCoreTest {
protected:
    void SetUp() override
    {
        SysAdminCoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        threeLogLines();
    }
    void TearDown() override
    {
        CQodbs::SetStatementFault(nullptr);
        SysAdminCoreTest::TearDown();
    }
    QString logCount() { return scalar(QStringLiteral("Select Count(*) From QoLog")); }
};

// The trial counts the rows a statement changes and keeps nothing: a query and a statement that
// changes no row count none, also right after a statement that changed rows.
TEST_P(ConsoleRunTest, ATrialCountsTheChangedRowsAndKeepsNothing)
{
    exec(QStringLiteral("Update QoLog Set sComputer='pc2'"));
    const struct {
        const char* sql;
        int rows;
    } cases[] = {
        {"Delete From QoLog", 3},
        {"Update QoLog Set sNote='y' Where sOp<>'101'", 2},
        {"Update QoLog Set sNote='y' Where sOp='nobody'", 0},
        {"Select * From QoLog", 0},
        {"Create Table ConsoleProbe (A Integer)", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const QoConsoleOutcome trial = TryConsoleStatement(&db, QString::fromUtf8(c.sql));
        EXPECT_FALSE(trial.Refused()) << trial.message.toStdString();
        EXPECT_EQ(trial.rows, c.rows);
        EXPECT_FALSE(db.IsInTransaction());
        EXPECT_FALSE(db.IsEngineInTransaction());
        EXPECT_EQ(logCount(), QStringLiteral("3"));
        EXPECT_EQ(scalar(QStringLiteral("Select Count(*) From QoLog Where sNote='y'")), QStringLiteral("0"));
    }
    EXPECT_TRUE(TryConsoleStatement(&db, QStringLiteral("Insert Into ConsoleProbe (A) Values (1)")).Refused());
}

// The run keeps the statement with one log line, single quotes written as double quotes, when
// it touches the rows the trial counted.
TEST_P(ConsoleRunTest, TheRunKeepsTheCountedRowsWithOneLogLine)
{
    const QString sql = QStringLiteral("Delete From QoLog Where sOp<>'101'");
    const QoConsoleOutcome trial = TryConsoleStatement(&db, sql);
    ASSERT_EQ(trial.rows, 2) << trial.message.toStdString();
    const QoConsoleOutcome run = RunConsoleStatement(&db, sql, trial.rows);
    EXPECT_FALSE(run.Refused()) << run.message.toStdString();
    EXPECT_EQ(run.rows, 2);
    EXPECT_FALSE(db.IsInTransaction());
    EXPECT_EQ(scalar(QStringLiteral("Select Count(*) From QoLog Where sOp='101' And nTaskID=1")), QStringLiteral("1"));
    EXPECT_EQ(logNotes(26), QStringList{QStringLiteral("执行SQL语句：Delete From QoLog Where sOp<>\"101\"")});
}

// Whatever stops the run leaves the data file as it was and says so first: a statement the
// engine refuses, a count that changed since the trial, and a log line that cannot be written
// after the statement itself ran.
TEST_P(ConsoleRunTest, ARunThatCannotBeKeptChangesNothing)
{
    const struct {
        const char* name;
        const char* sql;
        int counted;
        bool failLog;
        const char* message; // how the text begins
        bool reason;         // the engine's words follow
    } cases[] = {
        {"refused statement", "Delete From NoSuchTable", 0, false, "SQL语句执行出错，数据文件没有任何改动。", true},
        {"other count", "Delete From QoLog", 4, false, "数据已被他人修改，请重新执行！", false},
        {"log line", "Delete From QoLog", 3, true, "SQL语句写不进操作日志，已全部撤销，数据文件没有任何改动。", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CQodbs::SetStatementFault([&](const QString& sql) {
            return c.failLog && sql.trimmed().startsWith(QLatin1String("insert"), Qt::CaseInsensitive)
                && sql.contains(QLatin1String("qolog"), Qt::CaseInsensitive);
        });
        QoConsoleOutcome run;
        {
            CQoShowErrors quiet(&db, false);
            run = RunConsoleStatement(&db, QString::fromUtf8(c.sql), c.counted);
        }
        CQodbs::SetStatementFault(nullptr);
        EXPECT_TRUE(run.Refused());
        EXPECT_TRUE(run.message.startsWith(QString::fromUtf8(c.message))) << run.message.toStdString();
        EXPECT_EQ(run.message.contains(QStringLiteral("原因：")), c.reason) << run.message.toStdString();
        EXPECT_FALSE(db.IsInTransaction());
        EXPECT_FALSE(db.IsEngineInTransaction());
        EXPECT_EQ(logCount(), QStringLiteral("3"));
        EXPECT_TRUE(logNotes(26).isEmpty());
    }
}

QOLT_ENGINE_SUITE(ConsoleRunTest);

} // namespace
