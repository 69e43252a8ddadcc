/*
 * Checks the rules that turn a folder or account number into a data file name and back, and the
 * helpers that recognise the master database and find a data file's folder. The naming functions
 * are given no session, so each case first builds an application object and sets its open year or
 * data file, from which missing arguments are filled in. The last case opens a real local file and
 * follows the process's current folder.
 */
#include "foundation/database/Qodbs.h"
#include "shell/DataFileNames.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

namespace {

// Differs from the product only in saying that its data files are not yearly, which is what makes
// the naming drop the year.
class FlatQolt : public CQolt {
public:
    int IsYearlyDataFile() const override { return 0; }
};

struct NameCase {
    int server;
    QString folderOrName;
    QString year;
    QString ext;
    QString expected;
};

class DataFileNamesTest : public ::testing::Test {
protected:
    // Runs before the case's body builds its application object, so each one starts from reset
    // settings.
    void SetUp() override { ResetShellSettings(); }
};

TEST_F(DataFileNamesTest, YearlyNamesTakeTheOpenYearAndTheProductExtension)
{
    CQolt app;
    app.SysTab().SetYear(2025);
    // An empty year becomes the open one, 2025, and an empty extension becomes vqd. Trailing
    // slashes and backslashes are cut before "/" and the year are added. Server names come out in
    // lower case: "AB01" with 2024 gives "vqdab012024".
    const NameCase cases[] = {
        {0, QStringLiteral("/data/单位甲"), QStringLiteral("2024"), QStringLiteral("vqd"), QStringLiteral("/data/单位甲/2024.vqd")},
        {0, QStringLiteral("/data/单位甲//"), QString(), QString(), QStringLiteral("/data/单位甲/2025.vqd")},
        {0, QStringLiteral("D:\\澜启星数据\\0001\\"), QStringLiteral("2023"), QString(), QStringLiteral("D:\\澜启星数据\\0001/2023.vqd")},
        {1, QStringLiteral("0001"), QStringLiteral("2024"), QString(), QStringLiteral("vqd00012024")},
        {1, QStringLiteral("0002"), QString(), QStringLiteral("VQD"), QStringLiteral("vqd00022025")},
        {1, QStringLiteral("AB01"), QStringLiteral("2024"), QStringLiteral("vqd"), QStringLiteral("vqdab012024")},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // Starts with old text to show that the result replaces it and is not appended.
        QString out = QStringLiteral("old");
        BuildDataFileName(out, c.server, c.folderOrName, c.year, c.ext);
        EXPECT_EQ(out, c.expected);
    }
}

TEST_F(DataFileNamesTest, WithoutYearlyFilesTheYearIsLeftOut)
{
    FlatQolt app;
    app.SysTab().SetYear(2025);
    // Neither the year passed, 2024, nor the open one, 2025, appears. The local folder path itself
    // takes the extension, so the file lies beside that folder and not in it.
    const NameCase cases[] = {
        {0, QStringLiteral("/data/账套"), QStringLiteral("2024"), QString(), QStringLiteral("/data/账套.vqd")},
        {1, QStringLiteral("0001"), QStringLiteral("2024"), QString(), QStringLiteral("vqd0001")},
    };
    for (const NameCase& c : cases) {
        QString out;
        BuildDataFileName(out, c.server, c.folderOrName, c.year, c.ext);
        EXPECT_EQ(out, c.expected);
    }
    EXPECT_EQ(ServerBaseName(QStringLiteral("vqd0001")), QStringLiteral("0001"));
}

TEST_F(DataFileNamesTest, ServerBaseNameUndoesTheServerForm)
{
    CQolt app;
    app.SysTab().SetYear(2024);
    // "9" becomes "vqd92024" and comes back as "9", so the account number has no fixed width; what
    // counts is the prefix in front and the year behind.
    for (const QString& set : {QStringLiteral("0001"), QStringLiteral("0123"), QStringLiteral("9")}) {
        QString name;
        BuildDataFileName(name, 1, set, QStringLiteral("2024"));
        EXPECT_EQ(ServerBaseName(name), set);
    }
    // System databases in either case, and a name too short for the prefix, give an empty account
    // set.
    EXPECT_EQ(ServerBaseName(QStringLiteral("MASTER")), QString());
    EXPECT_EQ(ServerBaseName(QStringLiteral("master")), QString());
    EXPECT_EQ(ServerBaseName(QStringLiteral("postgres")), QString());
    EXPECT_EQ(ServerBaseName(QStringLiteral("vq")), QString());

    // The open data file's name stands in for an empty one.
    app.SysTab().dataFile = QStringLiteral("vqd00072024");
    EXPECT_EQ(ServerBaseName(), QStringLiteral("0007"));

    // With yearly files a data file without a year has no account set.
    app.SysTab().SetYear(0);
    // The name still ends in 2024; it is the application's open year of 0 that makes the result
    // empty.
    EXPECT_EQ(ServerBaseName(QStringLiteral("vqd00012024")), QString());
}

TEST_F(DataFileNamesTest, MasterDatabaseAndFolder)
{
    CQolt app;
    // Only kind 1 can be the master database. Case is ignored, and text after a semicolon does not
    // count, as "Master;Uid=sa" shows.
    struct Case {
        int kind;
        QString text;
        int expected;
    } cases[] = {
        {1, QStringLiteral("master"), 1},     {1, QStringLiteral("Master;Uid=sa"), 1},
        {1, QStringLiteral("postgres"), 1},   {1, QStringLiteral("vqd00012024"), 0},
        {0, QStringLiteral("master"), 0},     {1, QString(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsMasterDatabase(c.kind, c.text), c.expected) << c.text.toStdString();
    EXPECT_EQ(DataFileFolder(QStringLiteral("/data/单位甲/2024.vqd")), QStringLiteral("/data/单位甲"));
    app.SysTab().dataFile = QStringLiteral("/home/u/澜启星数据/0001/2023.vqd");
    // Without an argument the folder is that of the open data file.
    EXPECT_EQ(DataFileFolder(), QStringLiteral("/home/u/澜启星数据/0001"));
}

TEST_F(DataFileNamesTest, TheCurrentFolderFollowsALocalDataFile)
{
    CQolt app;
    // The current folder belongs to the whole process, so it is kept here and put back at the end.
    // Both ASSERTs come before the first change, so an early return cannot leave it altered.
    const QString before = QDir::currentPath();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CQodbs db(QoDbLocal);
    ASSERT_TRUE(db.CreateDatabase(dir.filePath(QStringLiteral("2024.vqd")), CQoConnInfo(QoDbLocal)));
    SetCurrentDirToDataFile(&db);
    // Compared in canonical form because the temporary folder's path may run through a symbolic
    // link.
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(dir.path()).canonicalPath());
    db.Close();
    // A closed connection (and with no data file open, the open one) points at the program.
    SetCurrentDirToDataFile(&db);
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(QCoreApplication::applicationDirPath()).canonicalPath());
    SetCurrentDirToDataFile(nullptr);
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(QCoreApplication::applicationDirPath()).canonicalPath());
    QDir::setCurrent(before);
}

} // namespace
