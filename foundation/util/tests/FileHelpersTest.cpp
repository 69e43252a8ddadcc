/*
 * Exercises the file helpers on real files: deleting trees, trashing or removing single paths,
 * opening folders to a group, reading time stamps and splitting numbered paths. The folder tests
 * share a fixture that gives each test its own base folder and its own trash, reached by
 * redirecting XDG_DATA_HOME, and that restores the variable and the current folder afterwards. The
 * numbered path tests work on text alone and need no files.
 */
#include "foundation/util/FileHelpers.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Makes the parent folders first, so a test can name a deep path directly. A failed ASSERT here
// leaves only this helper, and the calling test runs on.
void writeFile(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Deleted files go to a trash folder private to the test, never the user's own.
class FolderTreeTest : public ::testing::Test {
protected:
    QString base;
    QString trash;
    QByteArray oldDataHome;
    QString oldCurrent;

    void SetUp() override
    {
        const QString name = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        base = TestEnv::tempRoot() + u"/tree-"_s + name;
        const QString dataHome = TestEnv::tempRoot() + u"/data-home-"_s + name;
        // The freedesktop trash keeps deleted files in Trash/files below the data folder, so the
        // tests can look for them there by name.
        trash = dataHome + u"/Trash/files"_s;
        QDir(base).removeRecursively();
        // The trash starts empty, so a name found in it later was put there by this test.
        QDir(dataHome).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(base));
        oldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
        oldCurrent = QDir::currentPath();
    }
    void TearDown() override
    {
        // A test may have made base or a folder in it the current one, so the process steps out
        // before base is removed.
        QDir::setCurrent(oldCurrent);
        if (oldDataHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", oldDataHome);
        QDir(base).removeRecursively();
    }
};

} // namespace

TEST_F(FolderTreeTest, DeleteFolderTreeRemovesNestedFoldersAndProtectedFiles)
{
    writeFile(base + u"/导出/a.txt"_s);
    writeFile(base + u"/导出/.hidden"_s);
    writeFile(base + u"/导出/子/只读.xlsx"_s);
    // On a POSIX system removing a file needs write permission on its folder, not on the file, so
    // a read-only file must not stop the deletion.
    QFile::setPermissions(base + u"/导出/子/只读.xlsx"_s, QFileDevice::ReadOwner);
    ASSERT_TRUE(QDir().mkpath(base + u"/导出/空"_s));

    // The backslash checks that Windows-style separators are accepted.
    EXPECT_TRUE(DeleteFolderTree(base + u"\\导出"_s));
    EXPECT_FALSE(QFileInfo::exists(base + u"/导出"_s));
    // The nested file lies directly in the trash under its own name, not below its old folders:
    // files are trashed one by one rather than as a whole tree.
    EXPECT_TRUE(QFileInfo::exists(trash + u"/只读.xlsx"_s));
    EXPECT_TRUE(QFileInfo::exists(trash + u"/a.txt"_s));
}

// A link inside the tree is removed as a link; the folder it points to belongs to someone else.
TEST_F(FolderTreeTest, DeleteFolderTreeDoesNotFollowLinks)
{
    writeFile(base + u"/外部/保留.txt"_s);
    ASSERT_TRUE(QDir().mkpath(base + u"/树"_s));
    ASSERT_TRUE(QFile::link(base + u"/外部"_s, base + u"/树/链接"_s));

    EXPECT_TRUE(DeleteFolderTree(base + u"/树"_s));
    EXPECT_FALSE(QFileInfo::exists(base + u"/树"_s));
    EXPECT_TRUE(QFileInfo::exists(base + u"/外部/保留.txt"_s));
}

TEST_F(FolderTreeTest, DeletingTheCurrentFolderStepsUpFirst)
{
    writeFile(base + u"/当前/a.txt"_s);
    ASSERT_TRUE(QDir::setCurrent(base + u"/当前"_s));
    EXPECT_TRUE(DeleteFolderTree(base + u"/当前"_s));
    EXPECT_FALSE(QFileInfo::exists(base + u"/当前"_s));
    // Canonical paths on both sides keep a symbolic link in the temporary root from making equal
    // folders look different.
    EXPECT_EQ(QDir::current().canonicalPath(), QFileInfo(base).canonicalFilePath());
}

TEST_F(FolderTreeTest, AnEmptyOrMissingFolderDeletesNothing)
{
    writeFile(base + u"/a.txt"_s);
    // With base as the current folder, an empty path mistaken for "here" would delete a.txt and be
    // noticed.
    ASSERT_TRUE(QDir::setCurrent(base));
    EXPECT_FALSE(DeleteFolderTree(QString()));
    EXPECT_TRUE(QFileInfo::exists(base + u"/a.txt"_s));
    EXPECT_FALSE(DeleteFolderTree(base + u"/none"_s));
    // A path that names a file is refused, and the file stays.
    EXPECT_FALSE(DeleteFolderTree(base + u"/a.txt"_s));
    EXPECT_TRUE(QFileInfo::exists(base + u"/a.txt"_s));
}

TEST_F(FolderTreeTest, ShellDeleteGoesToTheTrashUnlessPermanent)
{
    writeFile(base + u"/临时文件.pdf"_s);
    writeFile(base + u"/for-good/b.txt"_s);
    writeFile(base + u"/c.vqdqoroll"_s);

    EXPECT_TRUE(ShellDeleteFile(base + u"/临时文件.pdf"_s, false));
    EXPECT_TRUE(QFileInfo::exists(trash + u"/临时文件.pdf"_s));
    // The permanent flag covers a whole folder as well as a single file.
    EXPECT_TRUE(ShellDeleteFile(base + u"\\for-good"_s, true));
    EXPECT_TRUE(ShellDeleteFile(base + u"/c.vqdqoroll"_s, true));
    EXPECT_FALSE(QFileInfo::exists(base + u"/for-good"_s));
    EXPECT_FALSE(QFileInfo::exists(base + u"/c.vqdqoroll"_s));
    EXPECT_FALSE(QFileInfo::exists(trash + u"/c.vqdqoroll"_s));
    EXPECT_FALSE(ShellDeleteFile(base + u"/none.txt"_s, false));
}

TEST_F(FolderTreeTest, GrantedFoldersAreOpenToTheGroupAndClosedToTheWorld)
{
    writeFile(base + u"/数据/账套.vqd"_s);
    // The file starts without owner write and with world read, so the grant must both add and take
    // away bits.
    QFile::setPermissions(base + u"/数据/账套.vqd"_s, QFileDevice::ReadOwner | QFileDevice::ReadOther);
    ASSERT_TRUE(QDir().mkpath(base + u"/数据/备份"_s));

    EXPECT_TRUE(GrantFolderAccess(base + u"/数据"_s));
    const auto rw = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    const auto other = QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    for (const QString& p : {base + u"/数据"_s, base + u"/数据/备份"_s}) {
        const auto perms = QFile::permissions(p);
        // Folders also need the execute bits, without which owner and group could not enter them.
        // The mask leaves out other bits that Qt reports, such as those for the current user.
        EXPECT_EQ(perms & (rw | QFileDevice::ExeOwner | QFileDevice::ExeGroup), rw | QFileDevice::ExeOwner | QFileDevice::ExeGroup)
            << p.toStdString();
        EXPECT_EQ(perms & other, QFileDevice::Permissions()) << p.toStdString();
    }
    const auto filePerms = QFile::permissions(base + u"/数据/账套.vqd"_s);
    EXPECT_EQ(filePerms & rw, rw);
    EXPECT_EQ(filePerms & other, QFileDevice::Permissions());
    EXPECT_FALSE(GrantFolderAccess(base + u"/none"_s));
}

TEST_F(FolderTreeTest, ModifiedTimeOnlyForFiles)
{
    writeFile(base + u"/a.exe"_s);
    const QString stamp = GetFileModifiedTime(base + u"\\a.exe"_s);
    // Fourteen digits beginning with 20 and no separators; only the shape is checked, not the time
    // itself.
    EXPECT_TRUE(QRegularExpression(u"^20\\d{12}$"_s).match(stamp).hasMatch()) << stamp.toStdString();
    EXPECT_EQ(GetFileModifiedTime(base), QString());
    EXPECT_EQ(GetFileModifiedTime(base + u"/none"_s), QString());
}

TEST(FileHelpers, ProgramAndDataFolders)
{
    // The result names the program file itself, not the folder it lies in.
    EXPECT_TRUE(QFileInfo(GetExePath()).isFile());
    EXPECT_EQ(GetDefaultDataFolder(), QDir::homePath() + u"/澜启星数据"_s);
}

TEST(NumberedPath, ReportNamesSplitIntoRootNumberAndRest)
{
    // A segment made only of digits ends the root, so the digits in "Books2024" don't count and 3
    // is the number. The root keeps its spelling, while the rest is upper-cased, joined with
    // backslashes and loses a trailing slash. A data file without a number still splits, with
    // number 0; "A\B" has neither and gives -1.
    const struct {
        QString path;
        int result;
        QString root;
        int number;
        QString rest;
    } cases[] = {
        {u"D:\\REPORTS\\001\\A"_s, 1, u"D:\\REPORTS"_s, 1, u"A"_s},
        {u"/home/会计/账套.vqd/12/n2014/y01/"_s, 1, u"/home/会计/账套.vqd"_s, 12, u"N2014\\Y01"_s},
        {u"/data/Books2024/3"_s, 1, u"/data/Books2024"_s, 3, QString()},
        {u"/data/账套.vqd"_s, 1, u"/data/账套.vqd"_s, 0, QString()},
        {u"A\\B"_s, -1, {}, 0, {}},
        {QString(), -1, {}, 0, {}},
    };
    for (const auto& c : cases) {
        QString root;
        QString rest;
        int number = 0;
        EXPECT_EQ(SplitNumberedPath(c.path, root, number, rest), c.result) << c.path.toStdString();
        // The outputs are compared only after a successful split.
        if (c.result != 1)
            continue;
        EXPECT_EQ(root, c.root) << c.path.toStdString();
        EXPECT_EQ(number, c.number) << c.path.toStdString();
        EXPECT_EQ(rest, c.rest) << c.path.toStdString();
    }
}

TEST(NumberedPath, RebaseMovesANameOntoTheReferenceDataFile)
{
    QString name = u"/old/账套.vqd/003/N2014/Y01"_s;
    // Only the root comes from the reference; its own 1 and N2015 are ignored. The name keeps its
    // number, written without leading zeros, so 003 becomes 3.
    RebasePath(name, u"/home/会计/当前.vqd/1/N2015"_s);
    EXPECT_EQ(name, u"/home/会计/当前.vqd\\3\\N2014\\Y01"_s);

    QString unsplit = u"a/b"_s;
    RebasePath(unsplit, u"/home/会计/当前.vqd/1/N2015"_s);
    // A name that can't be split gets no new root, only backslashes for its slashes, and keeps its
    // case.
    EXPECT_EQ(unsplit, u"a\\b"_s);
}
