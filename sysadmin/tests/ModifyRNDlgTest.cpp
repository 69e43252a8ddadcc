#include "sysadmin/tests/RenumberFixture.h"

#include "controls/dialogs/CQoEdit.h"
#include "sysadmin/ModifyRNDlg.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QRegularExpression>
#include <QThread>

QOLT_ENGINE_SUITE(ModifyRNTest);

// A local data file has no account-set number: the dialog is not offered.
TEST_P(ModifyRNTest, ALocalDataFileOffersNoRenumbering)
{
    if (isPg()) {
        GTEST_SKIP() << "a server data file has its account-set number";
    }
    EXPECT_EQ(RunModifyAccountSetNumber(&db, QStringLiteral("0001"), -1), int(QDialog::Rejected));
    EXPECT_TRUE(rec.messages.isEmpty());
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
    if (!isPg()) {
        GTEST_SKIP() << "server databases only";
    }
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
    if (!isPg()) {
        GTEST_SKIP() << "server databases only";
    }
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
