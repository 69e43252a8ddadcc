#include "foundation/util/Leftovers.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sys/time.h>

namespace {

// Sets the modification time of path itself (a link is not followed).
bool setTime(const QString& path, const QDateTime& when)
{
    const qint64 ms = when.toMSecsSinceEpoch();
    const timeval times[2] = {{time_t(ms / 1000), 0}, {time_t(ms / 1000), 0}};
    return ::lutimes(QFile::encodeName(path).constData(), times) == 0;
}

void writeFile(const QString& path, const QDateTime& when)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
    file.close();
    ASSERT_TRUE(setTime(path, when)) << path.toStdString();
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
    const QDateTime old = QoProcessStartTime().addSecs(-3600);
    const QDateTime fresh = QDateTime::currentDateTimeUtc();
};

} // namespace

TEST_F(Leftovers, OnlyOurOwnFilesFromBeforeThisRunGo)
{
    struct Case {
        const char* name;
        bool written_before_start;
        bool removed;
    } cases[] = {
        {"2024.vqd.0a1b2c3d.tmp", true, true},
        {"2024.vqd.0a1b2c3d.tmp-journal", true, true},
        {"2024.vqd.0a1b2c3d.tmp-wal", true, true},
        {"2024.vqd.0a1b2c3d.tmp-shm", true, true},
        // Written during this run: another copy of the program may be at work on it.
        {"2024.vqd.99999999.tmp", false, false},
        {"2024.vqd.99999999.tmp-journal", false, false},
        // Names that are not quite ours.
        {"2024.vqd", true, false},
        {"2024.vqd.0a1b2c3.tmp", true, false},
        {"2024.vqd.0a1b2c3d.tmp.bak", true, false},
        {"2024.vqd.0a1b2c3d.tmp-journal2", true, false},
        {"x2024.vqd.0a1b2c3d.tmp", true, false},
        {"2024.vqd.0A1B2C3D.tmp", true, false},
        {"2024.vqd.0a1b2c3d.tmp~", true, false},
    };
    for (const Case& c : cases)
        writeFile(folder + u'/' + QLatin1String(c.name), c.written_before_start ? old : fresh);
    // A folder and a link with our name are never ours to remove, nor what the link points to.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("2024.vqd.00000000.tmp")));
    ASSERT_TRUE(setTime(folder + QStringLiteral("/2024.vqd.00000000.tmp"), old));
    writeFile(folder + QStringLiteral("/foreign.dat"), old);
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/foreign.dat"), folder + QStringLiteral("/2024.vqd.11111111.tmp")));
    ASSERT_TRUE(setTime(folder + QStringLiteral("/2024.vqd.11111111.tmp"), old));

    EXPECT_EQ(RemoveOwnLeftovers(folder, QStringLiteral("[0-9]{4}\\.vqd\\.[0-9a-f]{8}\\.tmp")), 4);
    QStringList expected{QStringLiteral("2024.vqd.00000000.tmp"), QStringLiteral("2024.vqd.11111111.tmp"),
                         QStringLiteral("foreign.dat")};
    for (const Case& c : cases) {
        if (!c.removed)
            expected << QLatin1String(c.name);
    }
    expected.sort();
    EXPECT_EQ(files(), expected);
}

TEST_F(Leftovers, AnAlternativeInThePatternStaysWithinTheWholeName)
{
    // Without grouping, "a|b" would match any name that ends in b.
    writeFile(folder + QStringLiteral("/report-b"), old);
    writeFile(folder + QStringLiteral("/b"), old);
    EXPECT_EQ(RemoveOwnLeftovers(folder, QStringLiteral("a|b")), 1);
    EXPECT_EQ(files(), QStringList{QStringLiteral("report-b")});
}

TEST_F(Leftovers, ExportTemporariesAreRecognisedByTheirOwnName)
{
    QTemporaryFile made(ExportTempTemplate(folder));
    made.setAutoRemove(false);
    ASSERT_TRUE(made.open());
    const QString ours = QFileInfo(made.fileName()).fileName();
    made.close();
    ASSERT_TRUE(setTime(made.fileName(), old));
    writeFile(folder + u'/' + ours + QStringLiteral("-journal"), old);
    const char* foreign[] = {".qoltexport-abc", "qoltexport-abcdef", ".qoltexport-abcdef.xlsx", "余额表.abcdef.xlsx"};
    for (const char* name : foreign)
        writeFile(folder + u'/' + QString::fromUtf8(name), old);
    QTemporaryFile current(ExportTempTemplate(folder));
    current.setAutoRemove(false);
    ASSERT_TRUE(current.open());

    EXPECT_EQ(RemoveExportLeftovers(folder), 2);
    QStringList expected{QFileInfo(current.fileName()).fileName()};
    for (const char* name : foreign)
        expected << QString::fromUtf8(name);
    expected.sort();
    EXPECT_EQ(files(), expected);
}
