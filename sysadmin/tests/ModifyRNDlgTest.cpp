#include "controls/dialogs/CQoEdit.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "sysadmin/ModifyRNDlg.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QRegularExpression>
#include <QThread>

// Account-set numbers belong to server data files only; the cases make databases of their own
// under an extension no other test program uses, so that listing a set finds only theirs.
class ModifyRNTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure() || !isPg())
            return;
        ext = QStringLiteral("rn%1x").arg(PgTestServer::shared().nextNumber());
        db.Close();
        ASSERT_TRUE(admin.Open(QLatin1String(kQoMaintenanceDb), info)) << admin.GetLastError().toStdString();
    }
    void TearDown() override
    {
        if (isPg()) {
            QStringList all;
            admin.GetDatabaseNames(all);
            for (const QString& name : all) {
                if (name.startsWith(ext))
                    PgTestServer::shared().exec(QStringLiteral("postgres"),
                                                QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
            }
        }
        EngineTest::TearDown();
    }
    void make(const QString& tail)
    {
        CQodbs maker(kind);
        ASSERT_TRUE(maker.CreateDatabase(ext + tail, info)) << maker.GetLastError().toStdString();
    }
    // The databases of this case's extension, by name.
    QStringList names()
    {
        QStringList all, ours;
        EXPECT_GE(admin.GetDatabaseNames(all), 0);
        for (const QString& name : all) {
            if (name.startsWith(ext))
                ours << name.mid(ext.size());
        }
        return ours;
    }

    QString ext;
    CQodbs admin{QoDbServer};
};

QOLT_ENGINE_SUITE(ModifyRNTest);

TEST_P(ModifyRNTest, EveryYearOfTheSetTakesTheNewNumberAndNothingElseDoes)
{
    if (!isPg()) {
        // A local data file has no account-set number: the dialog is not offered.
        EXPECT_EQ(RunModifyAccountSetNumber(&db, QStringLiteral("0001"), -1), int(QDialog::Rejected));
        EXPECT_TRUE(rec.messages.isEmpty());
        return;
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
    if (!isPg())
        GTEST_SKIP() << "account-set numbers exist on the server only";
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
    if (!isPg())
        GTEST_SKIP() << "server databases only";
    make("00012023");
    ASSERT_TRUE(admin.BeginTrans());
    ASSERT_TRUE(admin.Execute(QStringLiteral("Alter Database %1 Rename To %2").arg(ext + "00012023", ext + "00022023")))
        << admin.GetLastError().toStdString();
    ASSERT_TRUE(admin.RollbackTrans(false));
    EXPECT_EQ(names(), QStringList{"00012023"});
}

namespace {

struct DialogCase {
    const char* typed;
    const char* message; // "" when the dialog closes with OK
    const char* after;   // the databases of the set afterwards
};

} // namespace

TEST_P(ModifyRNTest, TheDialogChecksTheNumberAndReportsTheOutcome)
{
    if (!isPg())
        GTEST_SKIP() << "server databases only";
    make("00012024");
    make("00032024");
    CQodbs user(kind);
    ASSERT_TRUE(user.Open(ext + "00012024", info));
    const QString taken = QStringLiteral("修改账套号失败！\n目标数据库“%1”已存在").arg(ext + "00032024");
    // Each case types a number and presses OK; the first ones run while a user works in 2024.
    const DialogCase cases[] = {
        {"", "请录入新的账套号！", "00012024"},
        {"0001", "", "00012024"},
        {"0002", "账套正在被使用，不能修改账套号！", "00012024"},
        {"0003", nullptr, "00012024"},
        {"0002", "", "00022024"},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.typed);
        if (c.message == nullptr) {
            user.Close();
            // The server ends a closed session a moment later (longer on a busy machine).
            for (int i = 0; i < 600 && admin.CountOtherSessions({ext + "00012024"}) != 0; ++i)
                QThread::msleep(50);
        }
        CQoModifyRNDlg dialog(info);
        dialog.m_current = QStringLiteral("0001");
        dialog.m_extension = ext;
        dialog.show();
        EXPECT_EQ(dialog.CurrentEdit()->text(), QStringLiteral("0001"));
        EXPECT_TRUE(dialog.CurrentEdit()->isReadOnly());
        EXPECT_EQ(dialog.NewEdit()->maxLength(), 200);
        rec.messages.clear();
        dialog.NewEdit()->setText(QString::fromUtf8(c.typed));
        dialog.OnOK();
        const QString message = c.message ? QString::fromUtf8(c.message) : taken;
        EXPECT_EQ(rec.messages, message.isEmpty() ? QStringList() : QStringList{message});
        if (message.isEmpty()) {
            EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        } else {
            // The dialog stays with the focus on the new number.
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.focusWidget(), dialog.NewEdit());
        }
        const QStringList set = names();
        EXPECT_EQ(set.filter(QRegularExpression("^000[12]")), QStringList{QString::fromLatin1(c.after)});
        EXPECT_TRUE(set.contains("00032024"));
    }
}

TEST_P(ModifyRNTest, AServerThatCannotBeReachedCancelsTheDialog)
{
    if (!isPg())
        GTEST_SKIP() << "server databases only";
    CQoConnInfo unreachable = info;
    unreachable.server = dir.filePath(QStringLiteral("no-server-here"));
    CQoModifyRNDlg dialog(unreachable);
    dialog.m_current = QStringLiteral("0001");
    dialog.show();
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("无法连接到SQL Server数据库，请先“配置”数据库！")});
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
}
