/*
 * Checks how the identity row of a data file is loaded, tested against the expected year and used
 * to find the files of neighbouring years. The early tests put a row in through insertIdentity(),
 * set the wanted year on a separate CSysTab and call Load() on the open connection. One test goes
 * through OpenWithConnInfo() instead, where the year comes from the file name, and the last one
 * fills the record by hand and loads nothing. Failures are read either from the recorder's
 * messages or from the connection's last error, depending on how the load was asked to report.
 */
#include "foundation/database/RecordSql.h"
#include "foundation/database/SysCsTab.h"
#include "shell/SysTab.h"
#include "shell/tests/ShellDbFixture.h"

namespace {

class DataFileRecordTest : public ShellDbTest {
protected:
    // The ASSERT inside returns only from this helper, so a failed insert marks the test as failed
    // but the caller carries on.
    void insertIdentity(int year)
    {
        CSysTab row;
        row.SetName(QStringLiteral("某县财政局"));
        row.GetStr(CSysTab::ColMaster) = QStringLiteral("王五");
        row.GetStr(CSysTab::ColManager) = QStringLiteral("赵六");
        row.SetYear(year);
        ASSERT_EQ(CQordsSql::Insert(row, &db, 0), 1) << db.GetLastError().toStdString();
    }
};

// With true as its second argument, Load() shows the reason as a message. The next test passes
// false, and there the reason is found only in the connection's last error.
TEST_P(DataFileRecordTest, AnEmptyIdentityTableIsRefused)
{
    CSysTab sys;
    sys.SetYear(2024);
    EXPECT_FALSE(sys.Load(&db, true));
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(rec.messages.first(), QStringLiteral("数据文件“%1”中没有用户信息").arg(db.GetDataFileName(true)));
}

TEST_P(DataFileRecordTest, TheYearMustBeTheOneTheNameGives)
{
    insertIdentity(2022);
    CSysTab sys;
    sys.SetYear(2023);
    EXPECT_FALSE(sys.Load(&db, false));
    EXPECT_TRUE(rec.messages.isEmpty());
    EXPECT_EQ(db.GetLastError(), QStringLiteral("数据文件“%1”中的年度“2022”应为“2023”").arg(db.GetDataFileName(true)));

    // The same object loads once its year agrees with the row, so a refused load does not spoil it
    // for another try.
    sys.SetYear(2022);
    ASSERT_TRUE(sys.Load(&db, false));
    EXPECT_EQ(sys.GetName(), QStringLiteral("某县财政局"));
    // These are the values when no parameter row exists: 1 for the log switch and 0 for the
    // carry-forward mode.
    EXPECT_EQ(sys.logSwitch, 1);
    EXPECT_EQ(sys.carryForwardMode, 0);

    // The row's text "11" sets both values to 1. The log switch was 1 before, so only the
    // carry-forward mode going from 0 to 1 proves that the row was read.
    CSysCsTab param;
    ASSERT_TRUE(param.InsertRow(&db, 0, 0, QStringLiteral("日志开关和年末结转模式"), QStringLiteral("11"), QString()));
    ASSERT_TRUE(sys.Load(&db, false));
    EXPECT_EQ(sys.logSwitch, 1);
    EXPECT_EQ(sys.carryForwardMode, 1);
}

// The unit's name shown in the status bar and the title follows the data file: reading the
// record again after the name was changed there brings the new name along.
TEST_P(DataFileRecordTest, ReloadingTakesTheChangedUnitName)
{
    insertIdentity(2022);
    CSysTab sys;
    sys.SetYear(2022);
    // A different name is set first, so the check below can pass only if Load() overwrites it.
    sys.unitName = QStringLiteral("模板单位");
    ASSERT_TRUE(sys.Load(&db, false));
    EXPECT_EQ(sys.unitName, QStringLiteral("某县财政局"));

    // The name is changed by plain SQL behind the record's back, so the object can learn of it
    // only from the second Load().
    ASSERT_TRUE(db.Execute(QStringLiteral("Update SysTab Set NA='某乡财政所'"))) << db.GetLastError().toStdString();
    ASSERT_TRUE(sys.Load(&db, false));
    EXPECT_EQ(sys.unitName, QStringLiteral("某乡财政所"));
}

TEST_P(DataFileRecordTest, OpeningAFileNamedForAnotherYearFails)
{
    if (isPg()) {
        GTEST_SKIP() << "the server database's name is the test server's";
    }
    insertIdentity(2022);
    // The connection is closed before the file is renamed under it. The row inside still says 2022
    // while the name now says 2023, which is the mismatch the open must report.
    db.Close();
    QFile::rename(catalog, dir.filePath(QStringLiteral("2023.vqd")));
    CSysTab sys;
    EXPECT_FALSE(sys.OpenWithConnInfo(dir.filePath(QStringLiteral("2023.vqd")), info, QStringLiteral("101"), true));
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_TRUE(rec.messages.first().endsWith(QStringLiteral("中的年度“2022”应为“2023”")));

    QFile::rename(dir.filePath(QStringLiteral("2023.vqd")), dir.filePath(QStringLiteral("2022.vqd")));
    // No year is set on this object: the 2022 checked below comes out of the open itself.
    CSysTab ok;
    ASSERT_TRUE(ok.OpenWithConnInfo(dir.filePath(QStringLiteral("2022.vqd")), info, QStringLiteral("555"), true));
    // An operator the file does not hold leaves the administrator's code for the login to check.
    EXPECT_EQ(ok.Operator().GetCode(), QStringLiteral("101"));
    EXPECT_EQ(ok.unitName, QStringLiteral("某县财政局"));
    EXPECT_EQ(ok.Year(), 2022);
}

// The year checks reach a neighbouring year's data file by name: beside this file, or the
// database whose name ends in that year; only one that exists is named.
TEST_P(DataFileRecordTest, NeighbouringYearFilesAreNamedOnlyWhenTheyExist)
{
    CSysTab sys;
    sys.SetYear(2023);
    // The lookup is given only the kind, the connection and the current file's name or folder. The
    // identity table stays empty, so the answers cannot come from it.
    sys.dbKind = kind;
    sys.db = &db;
    QString next;
    QString previous;
    // The server's databases go by the program's own names, shared by every case of the run.
    std::unique_ptr<PgTestLock> names;
    if (isPg()) {
        // The pointer is declared outside this block, so the lock is held until the test ends and
        // covers the creating and dropping of the databases below.
        names = std::make_unique<PgTestLock>(kPgDataFileNamesLock);
        sys.dataFile = QStringLiteral("vqdyears2023");
        next = QStringLiteral("vqdyears2024");
        previous = QStringLiteral("vqdyears2022");
    } else {
        sys.dataFolder = dir.path();
        sys.dataFile = dir.filePath(QStringLiteral("2023.vqd"));
        next = dir.path() + QStringLiteral("/2024.vqd");
        previous = dir.path() + QStringLiteral("/2022.vqd");
    }
    // The name starts as "x" so that an empty result proves the call cleared it, and did not
    // merely leave it alone.
    QString name = QStringLiteral("x");
    sys.NextYearFileName(name);
    EXPECT_EQ(name, QString());
    name = QStringLiteral("x");
    sys.YearFileName(name, -1);
    EXPECT_EQ(name, QString());

    for (const QString& made : {next, previous}) {
        if (isPg()) {
            // A run that stopped early may have left the database behind, and CREATE DATABASE
            // fails on a name that exists.
            PgTestServer::shared().exec(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS ") + made);
            ASSERT_TRUE(PgTestServer::shared().exec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE ") + made));
        } else {
            // Opening for writing creates an empty file, which is enough: the lookup needs the
            // file to exist, not to be a valid database.
            QFile file(made);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    sys.NextYearFileName(name);
    EXPECT_EQ(name, next);
    sys.YearFileName(name, -1);
    EXPECT_EQ(name, previous);
    // An offset of 1 gives the same answer as NextYearFileName(): from 2023, +1 leads to 2024 and
    // -1 to 2022.
    sys.YearFileName(name, 1);
    EXPECT_EQ(name, next);
    // Databases outlive the test on the shared server, so they are dropped here while the lock is
    // still held.
    if (isPg()) {
        for (const QString& made : {next, previous})
            PgTestServer::shared().exec(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS ") + made);
    }
}

QOLT_ENGINE_SUITE(DataFileRecordTest);

} // namespace
