#include "foundation/database/QoAccessSource.h"
#include "foundation/database/QoDbDriver.h"
#include "foundation/database/QoOdbcSource.h"
#include "foundation/database/QoPostgresDriver.h"
#include "foundation/database/QoSqliteDriver.h"

#include <gtest/gtest.h>

// Whatever a connection does its engine's way it asks of its driver, so the driver must be
// the one of the engine its kind stands for; a kind whose connections the program does not
// open has none (and an open of it is refused).
TEST(DbDriver, AConnectionUsesTheDriverOfItsKindsEngine)
{
    struct Case {
        int kind;
        const char* driver; // "sqlite", "postgres" or ""
    };
    const Case cases[] = {
        {QoDbLocal, "sqlite"}, {QoDbServer, "postgres"}, {QoDbExcel, ""}, {QoDbXBase, ""},
        {QoDbSybase, ""},      {QoDbOracle, ""},         {QoDbMySql, ""},
    };
    for (const Case& c : cases) {
        const auto check = [&](const CQodbs& db, const char* how) {
            const CQoDbDriver* driver = db.GetDriver();
            const std::string expected = c.driver;
            EXPECT_EQ(dynamic_cast<const CQoSqliteDriver*>(driver) != nullptr, expected == "sqlite") << c.kind << how;
            EXPECT_EQ(dynamic_cast<const CQoPostgresDriver*>(driver) != nullptr, expected == "postgres")
                << c.kind << how;
            if (driver) {
                EXPECT_EQ(driver->Engine(), db.GetEngine()) << c.kind << how;
            }
        };
        const CQodbs made(c.kind);
        check(made, " made");
        // A connection whose kind is set later, after another kind, changes its driver too.
        CQodbs set(c.kind == QoDbLocal ? QoDbServer : QoDbLocal);
        set.SetKind(c.kind);
        check(set, " set");
    }

    // A source read in its own dialect has its own driver, or none, whatever kind it was made as.
    CQodbs source(QoDbServer);
    source.SetEngine(QoSqlEngine::SqlServer);
    EXPECT_NE(dynamic_cast<const CQoOdbcDriver*>(source.GetDriver()), nullptr);
    source.SetEngine(QoSqlEngine::Access);
    EXPECT_NE(dynamic_cast<const CQoAccessDriver*>(source.GetDriver()), nullptr);
    source.SetEngine(QoSqlEngine::Oracle);
    EXPECT_EQ(source.GetDriver(), nullptr);
    source.SetEngine(QoSqlEngine::Sqlite);
    EXPECT_NE(dynamic_cast<const CQoSqliteDriver*>(source.GetDriver()), nullptr);
    // A plain connection is one of a local data file until it is told otherwise.
    EXPECT_NE(dynamic_cast<const CQoSqliteDriver*>(CQodbs().GetDriver()), nullptr);
}
