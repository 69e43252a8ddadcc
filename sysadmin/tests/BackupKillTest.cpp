#include "sysadmin/tests/BackupTestSupport.h"

#include "foundation/database/QoTransaction.h"

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <random>

// A helper process (a fork of the test) is killed by SIGKILL at chosen and at seeded points of a
// backup or a restore. Whatever point it died at, the archive is the old one byte for byte or
// the new one whole, and the data file is the old one or the archive's, never a mix.
class BackupKillTest : public BackupTest {
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (int i = 0; i < 40; ++i)
            ASSERT_TRUE(insertDemo(QStringLiteral("r%1").arg(i), i, i / 4.0, QStringLiteral("行%1").arg(i),
                                   QStringLiteral("备注"), QByteArray(300, char('a' + i % 26))));
        style = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "fast");
    }
    void TearDown() override
    {
        GTEST_FLAG_SET(death_test_style, style);
        BackupTest::TearDown();
    }

    // Runs work in a child with a connection of its own, killed at the count-th pass of step.
    void killAt(const char* step, int count, const std::function<void(CQodbs&)>& work)
    {
        db.Close();
        EXPECT_EXIT(
            {
                CQodbs own;
                own.SetKind(kind);
                if (own.Open(catalog, info)) {
                    int passes = 0;
                    CQoMDBBak::SetStepHook([&](const char* name) {
                        if (std::strcmp(name, step) == 0 && ++passes == count)
                            ::raise(SIGKILL);
                    });
                    work(own);
                }
                ::raise(SIGKILL);
            },
            ::testing::KilledBySignal(SIGKILL), "");
        ASSERT_TRUE(db.Open(catalog, info)) << db.GetLastError().toStdString();
    }

    std::string style;
};

TEST_P(BackupKillTest, AKilledRestoreLeavesTheOldDataFileOrTheArchivesWhole)
{
    const QString archive = bak(QStringLiteral("k.bak"));
    ASSERT_TRUE(backup(archive));
    const QStringList archived = DumpDataFile(db);
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into BakDemo (K,N) Values ('live',1)")));
    const QStringList old = DumpDataFile(db);

    // One death at each step of a different state: the empty side data file, its first row, a
    // seeded row further in, before its commit, at the swap and after it. A second death among
    // the rows found the same state as the first and only cost another restore.
    std::mt19937 seeded(29);
    std::uniform_int_distribution<int> row(1, 40);
    const std::pair<const char*, int> points[] = {{"restore-created", 1}, {"restore-row", 1}, {"restore-row", row(seeded)},
                                                  {"restore-commit", 1}, {"restore-swap", 1},   {"restore-done", 1}};
    int swapped = 0;
    for (const auto& [step, count] : points) {
        SCOPED_TRACE(std::string(step) + ' ' + std::to_string(count));
        killAt(step, count, [&](CQodbs& own) {
            CQoMDBBak doc(&own, 3, 2024, QString());
            doc.ReadArchiveFile(archive, CQoMDBBak::ModeRestore);
        });
        const QStringList now = DumpDataFile(db);
        ASSERT_TRUE(now == old || now == archived) << now.mid(0, 3).join(u'\n').toStdString();
        if (now == archived) {
            ++swapped;
            ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into BakDemo (K,N) Values ('live',1)")));
        }
    }
    // Only a death after the swap finds the archive's data in place.
    EXPECT_EQ(swapped, 1);
    // What the killed attempts left goes with the next one.
    EXPECT_TRUE(restore(archive)) << db.GetLastError().toStdString();
    EXPECT_EQ(DumpDataFile(db), archived);
}

TEST_P(BackupKillTest, AKilledOrFailingBackupKeepsTheOldArchiveByteForByte)
{
    const QString archive = bak(QStringLiteral("k.bak"));
    ASSERT_TRUE(backup(archive, QStringLiteral("甲(101)")));
    const QByteArray old = readAll(archive);
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into BakDemo (K,N) Values ('live',1)")));
    for (const char* step : {"backup-written", "backup-rename"}) {
        SCOPED_TRACE(step);
        killAt(step, 1, [&](CQodbs& own) {
            CQoMDBBak doc(&own, 3, 2024, QStringLiteral("乙(102)"));
            doc.WriteArchiveFile(archive);
        });
        EXPECT_EQ(readAll(archive), old);
    }
    // A full disk: the helper may write no more than a few kilobytes.
    killAt("never", 1, [&](CQodbs& own) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        CQoMDBBak doc(&own, 3, 2024, QStringLiteral("乙(102)"));
        if (!doc.WriteArchiveFile(archive))
            ::raise(SIGKILL);
        ::_exit(0);
    });
    EXPECT_EQ(readAll(archive), old);
    // Killed after the rename: the new archive, whole.
    killAt("never", 1, [&](CQodbs& own) {
        CQoMDBBak doc(&own, 3, 2024, QStringLiteral("乙(102)"));
        doc.WriteArchiveFile(archive);
    });
    CQoMDBBak check(&db, 3, 2024, QString());
    EXPECT_NE(readAll(archive), old);
    EXPECT_TRUE(check.ReadArchiveFile(archive, CQoMDBBak::ModeHeader));
    EXPECT_EQ(check.Header().madeBy, QStringLiteral("乙(102)"));
}

// A writer that adds rows while the backup reads: the archive holds the rows of one moment.
TEST_P(BackupKillTest, AConcurrentWriterDoesNotMixIntoTheSnapshot)
{
    // On an SQLite file the reading backup holds writers off until it ends.
    if (!isPg()) {
        GTEST_SKIP() << "a writer of an SQLite file waits for the backup";
    }
    int inserted = 0;
    CQodbs writer;
    ASSERT_TRUE(openOther(writer));
    CQoMDBBak doc(&db, 3, 2024, QString());
    doc.SetProgress([&](const QString&, int, int) {
        // The other connection's row either waits for the snapshot to end or stays out of it.
        CQoShowErrors quiet(&writer, false);
        if (writer.Execute(QStringLiteral("Insert Into BakDemo (K,N) Values ('w%1',1)").arg(inserted)))
            ++inserted;
        return true;
    });
    const QString archive = bak(QStringLiteral("c.bak"));
    ASSERT_TRUE(doc.WriteArchiveFile(archive)) << db.GetLastError().toStdString();
    writer.Close();
    ASSERT_TRUE(restore(archive)) << db.GetLastError().toStdString();
    EXPECT_EQ(count(QStringLiteral("BakDemo")), 40);
    EXPECT_EQ(count(QStringLiteral("BakDemo"), QStringLiteral("Where K Like 'w%'")), 0);
    EXPECT_GT(inserted, 0);
}

QOLT_ENGINE_SUITE(BackupKillTest);
