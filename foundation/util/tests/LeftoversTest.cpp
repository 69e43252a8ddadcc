#include "foundation/util/Leftovers.h"
#include "tests/support/LiveChild.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

void touchFile(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
}

// Whether some open file description holds path under flock, as a clean-up would find it.
bool someoneHolds(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

class Leftovers : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = TestEnv::tempRoot() + QStringLiteral("/leftovers-") +
                 QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    QStringList files() const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }
    QString folder;
};

const QString kDataFileTemp = QStringLiteral("[0-9]{4}\\.vqd\\.[0-9a-f]{8}\\.tmp");

} // namespace

// However recently it was written: a file that nobody holds is a leftover, a held one is at work.
TEST_F(Leftovers, OnlyOurOwnFilesThatNobodyHoldsGo)
{
    enum Holder { Nobody, ThisProcess, AnotherProcess };
    struct Case {
        const char* name;
        Holder holder;
        bool removed;
    } cases[] = {
        {"2024.vqd.0a1b2c3d.tmp", Nobody, true},
        {"2024.vqd.0a1b2c3d.tmp-journal", Nobody, true},
        {"2024.vqd.0a1b2c3d.tmp-wal", Nobody, true},
        {"2024.vqd.0a1b2c3d.tmp-shm", Nobody, true},
        // What SQLite left beside a main file that is gone.
        {"2024.vqd.5555aaaa.tmp-journal", Nobody, true},
        // Another copy of the program at work: its file and what SQLite keeps beside it stay.
        {"2024.vqd.99999999.tmp", AnotherProcess, false},
        {"2024.vqd.99999999.tmp-journal", Nobody, false},
        // This process's own work stays too.
        {"2024.vqd.77777777.tmp", ThisProcess, false},
        {"2024.vqd.77777777.tmp-wal", Nobody, false},
        // Names that are not quite ours.
        {"2024.vqd", Nobody, false},
        {"2024.vqd.0a1b2c3.tmp", Nobody, false},
        {"2024.vqd.0a1b2c3d.tmp.bak", Nobody, false},
        {"2024.vqd.0a1b2c3d.tmp-journal2", Nobody, false},
        {"x2024.vqd.0a1b2c3d.tmp", Nobody, false},
        {"2024.vqd.0A1B2C3D.tmp", Nobody, false},
        {"2024.vqd.0a1b2c3d.tmp~", Nobody, false},
    };
    std::vector<std::unique_ptr<CQoHeldFile>> ours;
    std::vector<std::unique_ptr<LiveChild>> others;
    for (const Case& c : cases) {
        const QString path = folder + u'/' + QLatin1String(c.name);
        if (c.holder == Nobody) {
            touchFile(path);
        } else if (c.holder == ThisProcess) {
            ours.push_back(std::make_unique<CQoHeldFile>());
            ASSERT_TRUE(ours.back()->Create(path)) << c.name;
        } else {
            others.push_back(std::make_unique<LiveChild>([path] {
                static CQoHeldFile held;
                return held.Create(path);
            }));
            ASSERT_TRUE(others.back()->Ready()) << c.name;
        }
    }
    // A folder and a link with our name are never ours to remove, nor what the link points to.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("2024.vqd.00000000.tmp")));
    touchFile(folder + QStringLiteral("/foreign.dat"));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/foreign.dat"), folder + QStringLiteral("/2024.vqd.11111111.tmp")));

    EXPECT_EQ(RemoveOwnLeftovers(folder, kDataFileTemp), 5);
    QStringList expected{QStringLiteral("2024.vqd.00000000.tmp"), QStringLiteral("2024.vqd.11111111.tmp"),
                         QStringLiteral("foreign.dat")};
    for (const Case& c : cases) {
        if (!c.removed)
            expected << QLatin1String(c.name);
    }
    expected.sort();
    EXPECT_EQ(files(), expected);

    // Once the other copy is gone, however it ended, its files are leftovers like any other.
    others.clear();
    EXPECT_EQ(RemoveOwnLeftovers(folder, kDataFileTemp), 2);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/2024.vqd.99999999.tmp")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/2024.vqd.77777777.tmp")));
}

// SQLite locks the files it writes with POSIX locks, which belong to the process and end when
// any descriptor of the file closes. The hold must survive SQLite's closing, and a clean-up must
// not end SQLite's locks by testing a file this process is writing.
TEST_F(Leftovers, TheHoldAndSQLitesOwnLocksLeaveEachOtherAlone)
{
    const QString path = folder + QStringLiteral("/2024.vqd.0a1b2c3d.tmp");
    CQoHeldFile held;
    ASSERT_TRUE(held.Create(path));
    const QString connection = QStringLiteral("leftovers-sqlite");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("Create Table T(N Integer)")));
        ASSERT_TRUE(q.exec(QStringLiteral("Begin Exclusive")));
        ASSERT_TRUE(q.exec(QStringLiteral("Insert Into T(N) Values(1)")));

        EXPECT_EQ(RemoveOwnLeftovers(folder, kDataFileTemp), 0);
        // Another process still finds the file locked for writing.
        const QByteArray native = QFile::encodeName(path);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int fd = ::open(native.constData(), O_RDWR);
            struct flock probe {};
            probe.l_type = F_WRLCK;
            probe.l_whence = SEEK_SET;
            ::_exit(fd >= 0 && ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK ? 0 : 1);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "SQLite's lock went with the clean-up's test";

        ASSERT_TRUE(q.exec(QStringLiteral("Commit")));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    // SQLite has closed its descriptors; the hold stays all the same.
    EXPECT_TRUE(someoneHolds(path));
    EXPECT_EQ(RemoveOwnLeftovers(folder, kDataFileTemp), 0);
    EXPECT_TRUE(QFile::exists(path));

    held.Release();
    EXPECT_FALSE(someoneHolds(path));
}

TEST_F(Leftovers, AnAlternativeInThePatternStaysWithinTheWholeName)
{
    // Without grouping, "a|b" would match any name that ends in b.
    touchFile(folder + QStringLiteral("/report-b"));
    touchFile(folder + QStringLiteral("/b"));
    EXPECT_EQ(RemoveOwnLeftovers(folder, QStringLiteral("a|b")), 1);
    EXPECT_EQ(files(), QStringList{QStringLiteral("report-b")});
}

TEST_F(Leftovers, ExportTemporariesAreRecognisedByTheirOwnName)
{
    {
        CQoHeldFile made;
        ASSERT_TRUE(CreateExportTemp(made, folder));
        EXPECT_EQ(QFileInfo(made.FileName()).absolutePath(), QFileInfo(folder).absoluteFilePath());
        touchFile(made.FileName() + QStringLiteral("-journal"));
    }
    const char* foreign[] = {".qoltexport-abc", "qoltexport-abcdef", ".qoltexport-abcdef.xlsx", "余额表.abcdef.xlsx"};
    for (const char* name : foreign)
        touchFile(folder + u'/' + QString::fromUtf8(name));
    CQoHeldFile current;
    ASSERT_TRUE(CreateExportTemp(current, folder));

    EXPECT_EQ(RemoveExportLeftovers(folder), 2);
    QStringList expected{QFileInfo(current.FileName()).fileName()};
    for (const char* name : foreign)
        expected << QString::fromUtf8(name);
    expected.sort();
    EXPECT_EQ(files(), expected);
}
