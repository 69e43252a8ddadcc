/*
 * Checks how an account set and a year become a data file name, as a path on disk or a database on
 * a server, and how existing data files are found again. A table of cases goes through
 * CheckDirectFields and, where no fault is expected, on to DirectDataFileName. A temporary folder
 * tree feeds ListBookFolder and ResolveDataFileCase, and databases created on the shared test
 * server feed ListServerBookSets. The server cases share a fixture that remembers the databases it
 * made and drops them after each case.
 */
#include "foundation/database/tests/DbTestFixture.h"
#include "shell/BookDirNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// With kind 0 accountSet is a folder path and the year becomes a file in it: "/d/账套/单位" and "2023"
// give "/d/账套/单位/2023.vqd". With kind 1 it is an account number set between "vqd" and the year:
// "0012" gives "vqd00122023".
struct DirectCase {
    int kind;
    const char* accountSet;
    const char* year;
    const char* name;    // the data file named, when the fields pass
    // 0 means both fields pass and only name is compared. In the rows below 1055 goes with faults
    // of the account set and 1054 with faults of the year, and then only message is compared.
    int field;           // else the field at fault
    const char* message; // and its message
};

class DirectModeNaming : public ::testing::TestWithParam<DirectCase> {};

TEST_P(DirectModeNaming, NamesTheFileOrRefusesTheField)
{
    const DirectCase& c = GetParam();
    const QString set = QString::fromUtf8(c.accountSet);
    const QString year = QString::fromUtf8(c.year);
    QString message;
    const int field = CheckDirectFields(c.kind, set, year, &message);
    EXPECT_EQ(field, c.field);
    // The name is asked for only when the fields are expected to pass, so these cases say nothing
    // about what DirectDataFileName returns for refused input.
    if (c.field == 0)
        EXPECT_EQ(DirectDataFileName(c.kind, set, year), QString::fromUtf8(c.name));
    else
        EXPECT_EQ(message, QString::fromUtf8(c.message));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, DirectModeNaming,
    ::testing::Values(DirectCase{0, "/d/账套/单位", "2023", "/d/账套/单位/2023.vqd", 0, ""},
                      DirectCase{0, "/d/账套/单位/", "2023", "/d/账套/单位/2023.vqd", 0, ""},
                      DirectCase{1, "0012", "2023", "vqd00122023", 0, ""},
                      DirectCase{0, "", "2023", "", 1055, "没有指定账套！"},
                      DirectCase{1, "", "2023", "", 1055, "没有指定账套！"},
                      DirectCase{0, "/d/单位", "", "", 1054, "没有指定年度！"},
                      DirectCase{0, "/d/单位", "23", "", 1054, "指定的年度不正确！"},
                      DirectCase{1, "0001", "202a", "", 1054, "指定的年度不正确！"},
                      DirectCase{0, "/d/单位", "20233", "", 1054, "指定的年度不正确！"},
                      // Typed names never leave their place or carry SQL.
                      DirectCase{1, "0001;drop", "2023", "", 1055, "指定的账套号不正确！"},
                      DirectCase{1, "../x", "2023", "", 1055, "指定的账套号不正确！"},
                      DirectCase{0, "/d/../etc", "2023", "", 1055, "指定的账套夹不正确！"},
                      // Characters other systems forbid in names are a folder's own business here.
                      DirectCase{0, "/d/a*b", "2023", "/d/a*b/2023.vqd", 0, ""}));

TEST(YearFileNames, CountOnlyFourDigitsWithTheExtensionInAnyCase)
{
    EXPECT_TRUE(IsYearFileName(QStringLiteral("2023.vqd")));
    EXPECT_TRUE(IsYearFileName(QStringLiteral("2023.VQD")));
    EXPECT_FALSE(IsYearFileName(QStringLiteral("23.vqd")));
    EXPECT_FALSE(IsYearFileName(QStringLiteral("2023a.vqd")));
    // The whole name has to match, not just its start: this one begins like a year file but goes
    // on after the extension.
    EXPECT_FALSE(IsYearFileName(QStringLiteral("2023.vqd.bak")));
    EXPECT_FALSE(IsYearFileName(QStringLiteral("2023")));
}

// Leaves an empty file, which is enough because these cases look at names only. The parent folder
// must exist already, since QFile does not create folders. A failed ASSERT here leaves only this
// helper; the calling case runs on.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

TEST(LocalListing, ShowsYearFilesAndSkipsEmptyFoldersAndLinkLoops)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path();
    QDir d(root);
    ASSERT_TRUE(d.mkpath(QStringLiteral("单位A/备份")));
    ASSERT_TRUE(d.mkpath(QStringLiteral("单位B")));
    ASSERT_TRUE(d.mkpath(QStringLiteral("集团/下属")));
    // 2024 is made before 2023 and with an upper-case extension, so the expected list shows both
    // that the years come back ascending and that the extension's case does not matter.
    touch(root + QStringLiteral("/单位A/2024.VQD"));
    touch(root + QStringLiteral("/单位A/2023.vqd"));
    touch(root + QStringLiteral("/单位A/23.vqd"));
    touch(root + QStringLiteral("/单位A/2023a.vqd"));
    touch(root + QStringLiteral("/单位B/说明.txt"));
    touch(root + QStringLiteral("/集团/下属/2022.vqd"));
    // A link back to the root would make the walk endless if it were followed.
    ASSERT_TRUE(QFile::link(root, root + QStringLiteral("/单位A/回到根")));

    CBookDirFolder top;
    ASSERT_TRUE(ListBookFolder(root + u'/', top));
    EXPECT_TRUE(top.years.isEmpty());
    // Two of the three unit folders remain: 单位B holds only a text file and is left out. This has
    // to be an ASSERT because the entries are indexed next.
    ASSERT_EQ(top.folders.size(), 2);
    const CBookDirFolder& a = top.folders[0];
    EXPECT_EQ(a.name, QStringLiteral("单位A"));
    EXPECT_EQ(a.years, (QStringList{QStringLiteral("2023"), QStringLiteral("2024")}));
    EXPECT_TRUE(a.folders.isEmpty()); // 备份 is empty, the link is not followed
    const CBookDirFolder& g = top.folders[1];
    EXPECT_EQ(g.name, QStringLiteral("集团"));
    // 集团 has no year file of its own and is kept for the sake of the one in 下属.
    ASSERT_EQ(g.folders.size(), 1);
    EXPECT_EQ(g.folders[0].years, QStringList{QStringLiteral("2022")});

    // The path asked for ends in .vqd while the disk holds .VQD; the answer is the name as it is
    // on disk.
    EXPECT_EQ(ResolveDataFileCase(root + QStringLiteral("/单位A/2024.vqd")), root + QStringLiteral("/单位A/2024.VQD"));

    // The folder exists, yet the result is false because nothing in it is a year file.
    CBookDirFolder none;
    EXPECT_FALSE(ListBookFolder(root + QStringLiteral("/单位B"), none));
}

// Server databases named vqd + number + year, each a separate database of the test server.
class ServerListing : public ::testing::Test {
protected:
    // Runs after a failed case too. The drops go through the postgres database because a server
    // cannot drop the database a connection is using, and FORCE ends sessions still open on it.
    // The lock is a member, destroyed with the fixture after this, so the databases are gone
    // before it is.
    void TearDown() override
    {
        for (const QString& name : made)
            PgTestServer::shared().exec(QStringLiteral("postgres"),
                                        QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    }

    // Makes one of three states: no SysTab at all, an empty SysTab, or one row with the unit's
    // name and the year cut from the last four characters, so "vqd00012023" stores 2023. The unit
    // is put between quotes as it stands and must hold no single quote.
    void makeDb(const QString& name, const QString& unit, bool withSysTab = true)
    {
        ASSERT_TRUE(PgTestServer::shared().exec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE ") + name));
        // Noted before the table is made, so a failure further down still leaves the database to
        // be dropped.
        made << name;
        if (!withSysTab)
            return;
        ASSERT_TRUE(PgTestServer::shared().exec(name, QStringLiteral("create table SysTab (NA varchar(100), PY integer)")));
        if (!unit.isEmpty()) {
            ASSERT_TRUE(PgTestServer::shared().exec(
                name, QStringLiteral("insert into SysTab (NA, PY) values ('%1', %2)").arg(unit, name.right(4))));
        }
    }

    QStringList made;
    // Other cases of the run make server data files at the same time; this listing is of all.
    std::unique_ptr<PgTestLock> names;
};

TEST_F(ServerListing, GroupsYearsByAccountSetAndNamesThemFromTheLatestYear)
{
    QOLT_REQUIRE_PG();
    // Taken before the first database is created, since the counts below hold only while no other
    // case adds matching names.
    names = std::make_unique<PgTestLock>(kPgDataFileNamesLock);
    makeDb(QStringLiteral("vqd00012023"), QStringLiteral("旧名称"));
    makeDb(QStringLiteral("vqd00012024"), QStringLiteral("某县财政局"));
    makeDb(QStringLiteral("vqd00022024"), QStringLiteral("某乡财政所"));
    makeDb(QStringLiteral("vqd00032024"), QString(), false);
    makeDb(QStringLiteral("vqd00042024"), QString());
    makeDb(QStringLiteral("vqdnotes"), QString(), false);

    QStringList numbers;
    // This local hides the fixture's member of the same name; the lock stays held through the
    // member.
    QStringList names;
    QStringList databases;
    // Five databases fit the pattern but 0001 has two years, hence four sets; vqdnotes has no
    // number and year and is passed over.
    EXPECT_EQ(ListServerBookSets(PgTestInfo(), numbers, names, databases), 4);
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003"),
                                    QStringLiteral("0004")}));
    // One name for each number, in the same order. 0001 takes its name from 2024, not 2023; 0003
    // has no SysTab and 0004 an empty one, and each gets its own substitute text.
    EXPECT_EQ(names, (QStringList{QStringLiteral("某县财政局"), QStringLiteral("某乡财政所"), QStringLiteral("无用户信息表"),
                                  QStringLiteral("没法读到账套名")}));
    // One entry for each year's database, so this list is longer than the other two and cannot be
    // indexed along with them.
    EXPECT_EQ(databases, (QStringList{QStringLiteral("vqd00012023"), QStringLiteral("vqd00012024"),
                                      QStringLiteral("vqd00022024"), QStringLiteral("vqd00032024"),
                                      QStringLiteral("vqd00042024")}));
}

TEST_F(ServerListing, AnUnreachableServerListsNothing)
{
    // Must exist before the call, so that a message shown during it would be recorded.
    MessageRecorder rec;
    CQoConnInfo info(QoDbServer);
    info.server = QStringLiteral("/nonexistent-socket-folder,1");
    QStringList numbers;
    QStringList names;
    QStringList databases;
    QString error;
    EXPECT_EQ(ListServerBookSets(info, numbers, names, databases, &error), 0);
    EXPECT_TRUE(numbers.isEmpty());
    // Why is the caller's to show: the login's tree shows it, once.
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(rec.messages.isEmpty());
}

} // namespace
