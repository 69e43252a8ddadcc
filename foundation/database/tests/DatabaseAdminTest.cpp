#include "foundation/database/tests/DbTestFixture.h"

#include <QFileInfo>

using DatabaseAdmin = EngineTest;
QOLT_ENGINE_SUITE(DatabaseAdmin);

TEST_P(DatabaseAdmin, CreatingOverAnExistingDataFileIsRefused)
{
    ASSERT_TRUE(db.Execute("Create Table T(N \aLong\b)"));
    ASSERT_TRUE(db.Execute("Insert Into T(N) Values(1)"));
    db.Close();
    CQodbs other(kind);
    EXPECT_FALSE(other.CreateDatabase(catalog, info));
    EXPECT_FALSE(other.IsOpen());
    EXPECT_TRUE(other.GetLastError().startsWith(isPg() ? "目标数据库" : "目标数据文件"));
    ASSERT_TRUE(db.Open(catalog, info));
    EXPECT_EQ(count("T"), 1);
    EXPECT_TRUE(db.DatabaseExists(catalog));
    EXPECT_FALSE(db.DatabaseExists(isPg() ? QString("no_such_db") : dir.filePath("none.vqd")));
    EXPECT_TRUE(db.IsLocalServer());
    EXPECT_FALSE(db.GetDatabaseFile(catalog).isEmpty());
}

TEST_P(DatabaseAdmin, CopyRenameAndDropADataFile)
{
    ASSERT_TRUE(db.Execute("Create Table T(N \aLong\b)"));
    ASSERT_TRUE(db.Execute("Insert Into T(N) Values(3)"));
    QString copy;
    ASSERT_TRUE(db.CopyDatabase("a", &copy)) << db.GetLastError().toStdString();
    // The copy is stamped with fourteen digits and the suffix.
    if (isPg()) {
        EXPECT_TRUE(QRegularExpression("^" + catalog + "_\\d{14}_a$").match(copy).hasMatch()) << copy.toStdString();
    } else {
        EXPECT_TRUE(QRegularExpression("/账套\\(\\d{14}_a\\)\\.VQD$").match(copy).hasMatch()) << copy.toStdString();
    }
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(count("T"), 1);
    // The copy holds the rows.
    CQodbs other(kind);
    ASSERT_TRUE(other.Open(copy, info));
    EXPECT_EQ(scalar("Select N From T", &other), "3");
    other.Close();
    // Renamed to a name that is free; a taken one is refused.
    const QString renamed = isPg() ? catalog + "_r" : dir.filePath("改名.vqd");
    db.Close();
    if (isPg()) {
        ASSERT_TRUE(db.Open(kQoMaintenanceDb, info));
    }
    rec.messages.clear();
    EXPECT_FALSE(db.RenameDatabase(copy, catalog));
    EXPECT_EQ(rec.messages.size(), 1);
    ASSERT_TRUE(db.RenameDatabase(copy, renamed)) << db.GetLastError().toStdString();
    ASSERT_TRUE(other.Open(renamed, info));
    EXPECT_EQ(scalar("Select N From T", &other), "3");
    other.Close();
    // Dropped: it no longer exists.
    ASSERT_TRUE(db.DropDatabase(renamed, info)) << db.GetLastError().toStdString();
    if (isPg()) {
        ASSERT_TRUE(db.Open(kQoMaintenanceDb, info));
    }
    EXPECT_FALSE(db.DatabaseExists(renamed));
    EXPECT_FALSE(db.DropDatabase("x;drop database postgres", info));
}

TEST_P(DatabaseAdmin, RenamingASetOfDataFilesIsAllOrNothing)
{
    db.Close();
    CQodbs maker(kind);
    QStringList made;
    for (const char* year : {"2023", "2024"}) {
        const QString name = isPg() ? QStringLiteral("zt01%1").arg(year) : dir.filePath(QStringLiteral("zt01%1.vqd").arg(year));
        ASSERT_TRUE(maker.CreateDatabase(name, info)) << maker.GetLastError().toStdString();
        made << name;
    }
    maker.Close();
    const QString prefix = isPg() ? QString("zt") : dir.filePath("zt");
    const auto exists = [&](const QString& code, const char* year) {
        CQodbs probe(kind);
        if (isPg() && !probe.Open(kQoMaintenanceDb, info))
            return false;
        return probe.DatabaseExists(isPg() ? "zt" + code + year : dir.filePath("zt" + code + year + ".vqd"));
    };
    if (isPg()) {
        ASSERT_TRUE(db.Open(kQoMaintenanceDb, info));
    }
    // A taken target name stops the whole set before anything moves.
    ASSERT_TRUE(maker.CreateDatabase(isPg() ? QString("zt052024") : dir.filePath("zt052024.vqd"), info));
    maker.Close();
    rec.messages.clear();
    EXPECT_FALSE(db.RenameDatabaseSet("01", "05", prefix, true));
    EXPECT_TRUE(exists("01", "2023"));
    EXPECT_FALSE(exists("05", "2023"));
    ASSERT_TRUE(db.DropDatabase(isPg() ? QString("zt052024") : dir.filePath("zt052024.vqd"), info));
    if (isPg()) {
        ASSERT_TRUE(db.Open(kQoMaintenanceDb, info));
    }
    EXPECT_TRUE(db.RenameDatabaseSet("01", "05", prefix, true)) << db.GetLastError().toStdString();
    EXPECT_TRUE(exists("05", "2023"));
    EXPECT_TRUE(exists("05", "2024"));
    EXPECT_FALSE(exists("01", "2024"));
}
