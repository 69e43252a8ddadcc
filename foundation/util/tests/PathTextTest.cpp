/*
 * Checks the path helpers, first as pure text work and then against real files. Containment, name
 * parts and relative paths need no files on disk and take both slashes and backslashes. The
 * FullPathFrom fixture creates a small folder below the test root, because resolving a path looks
 * for existing files and matches patterns.
 */
#include "foundation/util/PathText.h"

#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <string>

namespace {

std::string pathStd(const QString& text)
{
    return text.toStdString();
}

// A folder counts as lying under itself, with or without a trailing slash. Case matters, and
// backslashes compare equal to slashes.
TEST(PathText, IsPathUnderRespectsFolderBoundaries)
{
    const struct {
        const char* folder;
        const char* path;
        bool under;
    } cases[] = {
        {"/data", "/data/a.vqd", true},
        {"/data/", "/data", true},
        {"/data", "/data/", true},
        {"/data", "/database/a.vqd", false}, // a plain prefix is not a folder
        {"/data", "/dat", false},
        {"/Data", "/data/a.vqd", false},
        {"\\data\\sub", "/data/sub/f", true},
        {"/", "/x", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPathUnder(QString::fromUtf8(c.folder), QString::fromUtf8(c.path)), c.under)
            << c.folder << " / " << c.path;
}

// The extension comes back in upper case and starts after the last dot of the last part. A folder
// keeps the separators it was given and loses its trailing one.
TEST(PathText, NamePartsIgnoreDotsInFolders)
{
    EXPECT_EQ(pathStd(GetFileExt(QStringLiteral("/a/b.txt"))), "TXT");
    EXPECT_EQ(pathStd(GetFileExt(QStringLiteral("x.tar.gz"))), "GZ");
    EXPECT_EQ(pathStd(GetFileExt(QStringLiteral("/a.b/file"))), "");
    EXPECT_EQ(pathStd(GetFileExt(QStringLiteral("C:\\a.b\\file"))), "");
    EXPECT_EQ(pathStd(GetFileExt(QStringLiteral("file"))), "");

    EXPECT_EQ(pathStd(GetFileNameOfPath(QStringLiteral("/a/b.txt"), false)), "b");
    EXPECT_EQ(pathStd(GetFileNameOfPath(QStringLiteral("/a/b.txt"), true)), "b.txt");
    EXPECT_EQ(pathStd(GetFileNameOfPath(QStringLiteral("/a.b/file"), false)), "file");
    EXPECT_EQ(pathStd(GetFileNameOfPath(QStringLiteral("b.txt"), false)), "b");
    EXPECT_EQ(pathStd(GetFileNameOfPath(QStringLiteral("C:\\a\\凭证.pdf"), true)), "凭证.pdf");

    EXPECT_EQ(pathStd(GetFolderOfPath(QStringLiteral("/a/b.txt"))), "/a");
    EXPECT_EQ(pathStd(GetFolderOfPath(QStringLiteral("/a/b/"))), "/a/b");
    EXPECT_EQ(pathStd(GetFolderOfPath(QStringLiteral("b.txt"))), "");
    EXPECT_EQ(pathStd(GetFolderOfPath(QStringLiteral("C:\\a\\b.txt"))), "C:\\a");
}

// From "/A/B/C" to "/A/X/f" the common folder is "/A"; B and C are left to climb, which gives
// "../../" and then "X/f". A relative path, an empty base or only the root in common returns the
// path as it came.
TEST(PathText, MakeRelativePathClimbsToTheCommonFolder)
{
    const struct {
        const char* path;
        const char* base;
        const char* relative;
    } cases[] = {
        {"/A/X/f.txt", "/A/B", "../X/f.txt"},
        {"/A/B", "/A/B", "./"},
        {"/A/B/c.txt", "/A/B", "c.txt"},
        {"/A/B/c.txt", "/A/B/", "c.txt"},
        {"/A/Bc/f", "/A/B", "../Bc/f"},
        {"/A", "/A/B", "../"},
        {"/A/X/f", "/A/B/C", "../../X/f"},
        {"rel/f", "/A", "rel/f"},
        {"/home/u/f", "/opt/x", "/home/u/f"}, // only the root in common
        {"/A/f", "", "/A/f"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pathStd(MakeRelativePath(QString::fromUtf8(c.path), QString::fromUtf8(c.base))), c.relative)
            << c.path << " from " << c.base;
}

class FullPathFrom : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running on missing files.
    void SetUp() override
    {
        // The Chinese folder name makes each lookup pass through non-ASCII text.
        base = TestEnv::tempRoot() + QStringLiteral("/fullpath/账套");
        ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/sub")));
        QFile f(base + QStringLiteral("/sub/b.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QFile g(base + QStringLiteral("/sub/c.txt"));
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    }
    QString base;
};

TEST_F(FullPathFrom, ResolvesAgainstTheBaseWithoutMovingTheCurrentFolder)
{
    // The current folder is shared by the whole process, so a helper that changed it would disturb
    // other code.
    const QString cwd = QDir::currentPath();
    EXPECT_EQ(GetFullPathFrom(QStringLiteral("sub/b.txt"), base), base + QStringLiteral("/sub/b.txt"));
    EXPECT_EQ(GetFullPathFrom(QStringLiteral("sub\\b.txt"), base), base + QStringLiteral("/sub/b.txt"));
    EXPECT_EQ(GetFullPathFrom(QStringLiteral("sub/"), base), base + QStringLiteral("/sub"));
    EXPECT_EQ(GetFullPathFrom(QStringLiteral("../账套/sub/b.txt"), base), base + QStringLiteral("/sub/b.txt"));
    // c.txt matches as well; the result is the one that comes first by name.
    EXPECT_EQ(GetFullPathFrom(QStringLiteral("sub/*.txt"), base), base + QStringLiteral("/sub/b.txt"));
    // An absolute path ignores the base.
    EXPECT_EQ(GetFullPathFrom(base + QStringLiteral("/sub/c.txt"), QStringLiteral("/")),
              base + QStringLiteral("/sub/c.txt"));
    // Without a match the text comes back relative, not joined to the base, and only its trailing
    // slash is gone.
    EXPECT_EQ(pathStd(GetFullPathFrom(QStringLiteral("missing.txt/"), base)), "missing.txt");
    EXPECT_EQ(pathStd(GetFullPathFrom(QStringLiteral("sub/*.pdf"), base)), "sub/*.pdf");
    EXPECT_EQ(QDir::currentPath(), cwd);
}

} // namespace
