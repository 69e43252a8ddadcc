#include "sysadmin/tests/RenumberFixture.h"

QOLT_ENGINE_SUITE(ModifyRNTest);

TEST_P(ModifyRNTest, EveryYearOfTheSetTakesTheNewNumberAndNothingElseDoes)
{
    if (!isPg()) {
        GTEST_SKIP() << "account-set numbers exist on the server only";
    }
    for (const char* tail : {"00012023", "00012024", "000112341234", "00021999_x", "0003"})
        make(QString::fromLatin1(tail));
    // "0001" with four more characters is the set; "00011234" and four more is another one.
    ASSERT_EQ(RenumberAccountSet(admin, ext, "0001", "0005", -1, true), QoRenumberResult::Done)
        << admin.GetLastError().toStdString();
    EXPECT_EQ(names(), QStringList({"000112341234", "00021999_x", "0003", "00052023", "00052024"}));

    // One year only.
    ASSERT_EQ(RenumberAccountSet(admin, ext, "0005", "0007", 2024, true), QoRenumberResult::Done);
    EXPECT_EQ(names(), QStringList({"000112341234", "00021999_x", "0003", "00052023", "00072024"}));

    // Without yearly data files the set is the one database named by the number.
    ASSERT_EQ(RenumberAccountSet(admin, ext, "0003", "0004", -1, false), QoRenumberResult::Done);
    EXPECT_TRUE(names().contains("0004"));
    EXPECT_FALSE(names().contains("0003"));
}

TEST_P(ModifyRNTest, ARefusalLeavesEveryOldName)
{
    if (!isPg()) {
        GTEST_SKIP() << "account-set numbers exist on the server only";
    }
    for (const char* tail : {"00012023", "00012024", "00012025"})
        make(QString::fromLatin1(tail));
    const QStringList before = names();

    // The target of one year exists already.
    make("00022024");
    EXPECT_EQ(RenumberAccountSet(admin, ext, "0001", "0002", -1, true), QoRenumberResult::Failed);
    EXPECT_TRUE(admin.GetLastError().contains(ext + "00022024")) << admin.GetLastError().toStdString();
    EXPECT_EQ(names(), before + QStringList{"00022024"});
    PgTestServer::shared().exec("postgres", "DROP DATABASE " + ext + "00022024");

    // Somebody works in one year of the set: refused, and the session goes on.
    CQodbs user(kind);
    ASSERT_TRUE(user.Open(ext + "00012025", info));
    EXPECT_EQ(RenumberAccountSet(admin, ext, "0001", "0002", -1, true), QoRenumberResult::InUse);
    EXPECT_EQ(RenumberAccountSet(admin, ext, "0001", "0002", 2025, true), QoRenumberResult::InUse);
    EXPECT_EQ(names(), before);
    EXPECT_TRUE(user.IsOpen());
    EXPECT_TRUE(user.Execute("Create Table T(N \aLong\b)")) << user.GetLastError().toStdString();
    user.Close();

    // A set with no database.
    EXPECT_EQ(RenumberAccountSet(admin, ext, "0009", "0002", -1, true), QoRenumberResult::Failed);
    EXPECT_FALSE(admin.GetLastError().isEmpty());
    EXPECT_EQ(names(), before);
}

// The set's names change in one transaction of the server: a rename undone by the rollback
// leaves the old name.
TEST_P(ModifyRNTest, TheServerRenamesInsideATransaction)
{
    if (!isPg()) {
        GTEST_SKIP() << "server databases only";
    }
    make("00012023");
    ASSERT_TRUE(admin.BeginTrans());
    ASSERT_TRUE(admin.Execute(QStringLiteral("Alter Database %1 Rename To %2").arg(ext + "00012023", ext + "00022023")))
        << admin.GetLastError().toStdString();
    ASSERT_TRUE(admin.RollbackTrans(false));
    EXPECT_EQ(names(), QStringList{"00012023"});
}
