/*
 * Checks how file names are judged and split, and how folders are created. A CQoFilename holds a
 * status code that its checks and CreateFolderPath set, and GetStatusText returns that code
 * together with its message. The first tests work on text alone; those on FolderPathTest touch
 * real files in a folder made for each test.
 */
#include "foundation/util/QoFilename.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// One path with all that is expected of it; an empty extension or title means that none was found.
struct NameCase {
    QString path;
    int status;
    QString message;
    QString extension;
    QString title;
};

// Status -1 has this one text, so it also appears for ".hidden", which holds none of the listed
// characters.
const QString kBadCharsMessage = u"文件名不能包含以下字母！\n\n\t/ ? * | < > \""_s;

} // namespace

// A name can fail its check and still be split: the paths with status 4 keep their extension and
// title.
TEST(QoFilename, NamesAreCheckedWithTheirStatusTexts)
{
    const NameCase cases[] = {
        {QString(), 0, u"文件名为空！"_s, {}, {}},
        {u"报表.vqd"_s, 1, u"文件名正确！"_s, u"vqd"_s, u"报表"_s},
        {u"/tmp/账套/2024.backup.vqd"_s, 1, u"文件名正确！"_s, u"vqd"_s, u"2024.backup"_s},
        {u"..\\上级\\a.txt"_s, 1, u"文件名正确！"_s, u"txt"_s, u"a"_s},
        {u"."_s, 1, u"文件名正确！"_s, {}, {}},
        {u"/tmp/a?b.txt"_s, -1, kBadCharsMessage, {}, {}},
        {u"/tmp/a|b"_s, -1, kBadCharsMessage, {}, {}},
        {u"/tmp/a:b"_s, -1, kBadCharsMessage, {}, {}},
        {u".hidden"_s, -1, kBadCharsMessage, u"hidden"_s, {}},
        {u"\\\\server"_s, 5, u"文件名无驱动器名！"_s, {}, {}},
        {u"\\\\\\share"_s, -1, kBadCharsMessage, {}, u"share"_s},
        {u"//server//share"_s, -1, kBadCharsMessage, {}, u"share"_s},
        // No drive letters and no network shares on this platform.
        {u"Q:\\数据\\a.vqd"_s, 4, u"文件名中含有无效驱动器名！"_s, u"vqd"_s, u"a"_s},
        {u"\\\\server\\share\\a.vqd"_s, 4, u"文件名中含有无效驱动器名！"_s, u"vqd"_s, u"a"_s},
    };
    for (const NameCase& c : cases) {
        CQoFilename name(c.path);
        QString message;
        EXPECT_EQ(name.GetStatusText(message), c.status) << c.path.toStdString();
        EXPECT_EQ(message, c.message) << c.path.toStdString();
        EXPECT_EQ(name.GetExtension(), c.extension) << c.path.toStdString();
        EXPECT_EQ(name.GetTitle(), c.title) << c.path.toStdString();
        // The path comes back exactly as given, with its own separators.
        EXPECT_EQ(name.GetPath(), c.path);
    }
}

// The last dot stands before the last slash, so it belongs to the folder.
TEST(QoFilename, ADotInAFolderNameMakesNoExtension)
{
    CQoFilename name(u"/tmp/备份.2024/账套"_s);
    EXPECT_EQ(name.GetStatus(), 1);
    EXPECT_EQ(name.GetExtension(), QString());
    EXPECT_EQ(name.GetTitle(), u"账套"_s);
}

TEST(QoFilename, ServerShareAndDriveAreKept)
{
    CQoFilename unc(u"//srv/共享/a.vqd"_s);
    EXPECT_EQ(unc.GetServer(), u"srv"_s);
    EXPECT_EQ(unc.GetDrive(), u"共享"_s);
    CQoFilename drive(u"d:/a.vqd"_s);
    EXPECT_EQ(drive.GetDrive(), u"d"_s);
    EXPECT_EQ(drive.GetServer(), QString());

    QString root;
    QString rest;
    CQoFilename parser;
    // Separators come out as backslashes, and the leading one moves into the root, so the rest
    // begins with a name.
    parser.ParsePath(u"/home/用户/a.vqd"_s, root, rest);
    EXPECT_EQ(root, u"\\"_s);
    EXPECT_EQ(rest, u"home\\用户\\a.vqd"_s);
}

TEST(QoFilename, StatusCodesWithoutAnOperationKeepTheirTexts)
{
    EXPECT_EQ(CQoFilename::StatusMessage(3), u"非本机文件名！"_s);
    EXPECT_EQ(CQoFilename::StatusMessage(6), u"此文件夹已经存在！"_s);
    EXPECT_EQ(CQoFilename::StatusMessage(-2), u"当前路径不存在！"_s);
    EXPECT_EQ(CQoFilename::StatusMessage(-3), u"此文件夹的父文件夹不存在！"_s);
    EXPECT_EQ(CQoFilename::StatusMessage(-4), u"文件名语法出错！"_s);
    EXPECT_EQ(CQoFilename::StatusMessage(-5), u"磁盘空间不够！"_s);
    // An unknown code gives an empty text.
    EXPECT_EQ(CQoFilename::StatusMessage(7), QString());
}

// Names the folder after the running test, so tests cannot meet each other's files.
class FolderPathTest : public ::testing::Test {
protected:
    QString base;
    void SetUp() override
    {
        base = TestEnv::tempRoot() + u"/filename-"_s
            + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted earlier run may have left behind.
        QDir(base).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(base));
    }
    void TearDown() override { QDir(base).removeRecursively(); }
};

// Only an existing file gives 2. A folder and a missing path both give 1, so 1 does not mean that
// the path is free.
TEST_F(FolderPathTest, AnExistingFileIsReportedAndAFolderIsNot)
{
    QFile file(base + u"/账套.vqd"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    CQoFilename name(file.fileName());
    EXPECT_EQ(name.CheckFileExists(), 2);
    QString message;
    // Must follow CheckFileExists, whose status it turns into text.
    name.GetStatusText(message);
    EXPECT_EQ(message, u"文件名已存在！"_s);

    CQoFilename folder(base);
    EXPECT_EQ(folder.CheckFileExists(), 1);
    CQoFilename missing(base + u"/无.vqd"_s);
    EXPECT_EQ(missing.CheckFileExists(), 1);
}

TEST_F(FolderPathTest, EveryMissingLevelIsCreated)
{
    CQoFilename name;
    const QString target = base + u"/数据/2024/备份"_s;
    EXPECT_EQ(name.CreateFolderPath(target), 1);
    // The status alone would not show that the folder was really made.
    EXPECT_TRUE(QFileInfo(target).isDir());
    // Creating it again finds every level in place.
    EXPECT_EQ(name.CreateFolderPath(QString(target).replace(u'/', u'\\')), 1);
}

// A file in the middle of the path gives -20 and nothing is made below it; a file as the last
// level gives 2, as for an existing file name.
TEST_F(FolderPathTest, ALevelThatIsAFileStopsTheWalk)
{
    QFile file(base + u"/占用"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    CQoFilename name;
    EXPECT_EQ(name.CreateFolderPath(base + u"/占用/下级/更下级"_s), -20);
    QString message;
    name.GetStatusText(message);
    EXPECT_EQ(message, u"不是一个文件夹而是一个已存在的文件！"_s);
    // The file in the way must not be replaced by a folder.
    EXPECT_TRUE(QFileInfo(file.fileName()).isFile());

    EXPECT_EQ(name.CreateFolderPath(file.fileName()), 2);
    EXPECT_EQ(name.CreateFolderPath(base + u"/a<b"_s), -1);
}

// On Linux the kernel provides /proc and refuses new folders there, even for root, so the failure
// does not depend on who runs the test.
TEST_F(FolderPathTest, AFolderThatCannotBeMadeIsReported)
{
    CQoFilename name;
    EXPECT_EQ(name.CreateFolderPath(u"/proc/qolt-no-such-folder/x"_s), -21);
    QString message;
    name.GetStatusText(message);
    EXPECT_EQ(message, u"创建文件夹失败！"_s);
}

TEST_F(FolderPathTest, ARelativeFolderIsMadeBelowTheCurrentFolder)
{
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(base));
    CQoFilename name;
    // The status is kept so that the current folder can be restored before any check; later tests
    // depend on it.
    const int status = name.CreateFolderPath(u"相对\\子"_s);
    QDir::setCurrent(before);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(QFileInfo(base + u"/相对/子"_s).isDir());
}
