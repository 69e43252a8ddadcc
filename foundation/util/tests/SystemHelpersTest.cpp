/*
 * Checks conversion and ordering of text in GB18030, ordering by UTF-16 units, the computer name,
 * and folder and file name helpers. The folder tests work on the real file system: they create
 * files under the test root or the temporary folder and ask again, because the names returned
 * depend on what already exists.
 */
#include "foundation/util/SystemHelpers.h"

#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Leaves an empty file, closed when f goes out of scope, and truncates one that exists. It fails
// if the parent folder is missing.
bool touch(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

TEST(AnsiText, ConvertsToAndFromGb18030)
{
    // The literal is split because a and b are hex digits and would otherwise be read as part of
    // the escape before them.
    EXPECT_EQ(ToAnsiAlloc(QStringLiteral("会计ab")), QByteArray("\xBB\xE1\xBC\xC6" "ab"));
    EXPECT_EQ(AnsiToText("\xBB\xE1\xBC\xC6" "ab"), QStringLiteral("会计ab"));
    // Characters outside GBK still survive the round trip.
    const QString rare = QStringLiteral("𠮷€");
    EXPECT_EQ(AnsiToText(ToAnsiAlloc(rare).constData()), rare);
    // 81 opens a multi-byte character, but the text ends there, so a replacement character takes
    // its place.
    EXPECT_EQ(AnsiToText("a\x81"), QStringLiteral("a\uFFFD"));
    EXPECT_EQ(AnsiToText(nullptr), QString());
}

TEST(AnsiText, OrdersChineseByGbkCodeNotByUnicode)
{
    // 安 (B0B2) before 北 (B1B1) in GBK, although U+5B89 lies after U+5317.
    EXPECT_EQ(CompareAnsiText(QStringLiteral("安"), QStringLiteral("北")), -1);
    EXPECT_EQ(CompareAnsiText(QStringLiteral("北"), QStringLiteral("安")), 1);
    EXPECT_EQ(CompareAnsiText(QStringLiteral("北京"), QStringLiteral("北京")), 0);
    EXPECT_EQ(CompareAnsiText(QStringLiteral("a"), QStringLiteral("ab")), -1);
    // The opposite order to CompareAnsiText for the same pair: here U+5B89 is greater than U+5317.
    // A list sorted with one function must not be searched with the other.
    EXPECT_TRUE(StringGreater(QStringLiteral("安"), QStringLiteral("北")));
}

TEST(StringOrder, ComparesUtf16CodeUnits)
{
    EXPECT_TRUE(StringGreater(QStringLiteral("b"), QStringLiteral("a")));
    EXPECT_FALSE(StringGreater(QStringLiteral("a"), QStringLiteral("a")));
    EXPECT_FALSE(StringGreater(QStringLiteral("a"), QStringLiteral("ab")));
    // The second string is U+20BB7, the higher code point, but its first unit is the surrogate
    // D842, which is below FF5E.
    EXPECT_TRUE(StringGreater(QStringLiteral("\uFF5E"), QStringLiteral("𠮷")));
    EXPECT_EQ(MaxString(QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("b"));
    EXPECT_EQ(MaxString(QStringLiteral("b"), QStringLiteral("a")), QStringLiteral("b"));
}

TEST(Machine, ComputerNameIsAShortHostName)
{
    const QString name = GetComputerNameText();
    EXPECT_LE(name.size(), 15);
    EXPECT_FALSE(name.contains(QLatin1Char('.')));
}

TEST(Folders, KnownKindsAndLongPaths)
{
    // Unknown kinds and the Windows folder both give an empty string, so callers must check before
    // appending a file name.
    EXPECT_EQ(GetSystemFolder(9), QString());
    EXPECT_EQ(GetSystemFolder(-1), QString());
    EXPECT_EQ(GetSystemFolder(QoFolderWindows), QString());
    // The temporary folder comes with a final slash and the current folder without one, which
    // matters when a name is appended.
    EXPECT_EQ(GetSystemFolder(QoFolderTemp), QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/'));
    EXPECT_EQ(GetSystemFolder(QoFolderCurrent), QDir::currentPath());

    // A path that does not exist gives an empty string; an existing folder is cleaned and ends in
    // a slash.
    EXPECT_EQ(GetLongPath(TestEnv::tempRoot() + QStringLiteral("/no/such/file")), QString());
    EXPECT_EQ(GetLongPath(TestEnv::tempRoot() + QStringLiteral("/./")), QDir::cleanPath(TestEnv::tempRoot()) + '/');
    EXPECT_EQ(GetLongPath(QString()), QString());
}

TEST(Folders, MakeUniqueFileNameNumbersBeforeTheExtension)
{
    // The folder name has a dot of its own, to catch a search for the extension that runs over the
    // whole path.
    const QString dir = TestEnv::tempRoot() + QStringLiteral("/unique/账.套");
    ASSERT_TRUE(QDir().mkpath(dir));
    EXPECT_EQ(MakeUniqueFileName(dir + "/a.txt"), dir + "/a.txt");
    // The numbering advances because the previous name is now taken: a.txt, then a0.txt, then
    // a1.txt.
    ASSERT_TRUE(touch(dir + "/a.txt"));
    EXPECT_EQ(MakeUniqueFileName(dir + "/a.txt"), dir + "/a0.txt");
    ASSERT_TRUE(touch(dir + "/a0.txt"));
    EXPECT_EQ(MakeUniqueFileName(dir + "/a.txt"), dir + "/a1.txt");
    // A dot in the folder is no extension: the number goes at the end of the name, and the
    // result stays in the same folder.
    ASSERT_TRUE(touch(dir + "/file"));
    EXPECT_EQ(MakeUniqueFileName(dir + "/file"), dir + "/file0");
    // A folder takes the name too.
    ASSERT_TRUE(QDir().mkpath(dir + "/sub.d"));
    EXPECT_EQ(MakeUniqueFileName(dir + "/sub.d"), dir + "/sub0.d");
}

TEST(Folders, TempFileNamesLieInAPrivateFolder)
{
    const QString first = GetTempFileNameFor(QStringLiteral("pdf"));
    ASSERT_FALSE(first.isEmpty());
    const QFileInfo info(first);
    EXPECT_EQ(info.fileName(), QStringLiteral("临时文件.pdf"));
    // The file must lie in a folder below the temporary one, not directly in it, and that folder
    // must be closed to group and others.
    EXPECT_NE(QDir::cleanPath(info.path()), QDir::cleanPath(QDir::tempPath()));
    EXPECT_TRUE(info.path().startsWith(QDir::tempPath() + QLatin1Char('/')));
    const QFile::Permissions perms = QFileInfo(info.path()).permissions();
    EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));

    ASSERT_TRUE(touch(first));
    // The number shows that the second call looked in the same folder and found the first file.
    EXPECT_EQ(QFileInfo(GetTempFileNameFor(QStringLiteral("pdf"))).fileName(), QStringLiteral("临时文件0.pdf"));
    // Removed because the test starts by expecting the name without a number.
    QFile::remove(first);
}

} // namespace
