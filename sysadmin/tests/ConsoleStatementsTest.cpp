#include "sysadmin/ConsoleStatements.h"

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

} // namespace
