#include "controls/app/CtrlIds.h"
#include "foundation/util/MessageSink.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"
#include "sysadmin/GlDataType.h"
#include "sysadmin/YearFileNewDlg.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

class YearFileNewDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetShellSettings();
        InstallManagementModule();
        app.RegisterDataTypes();
        ASSERT_TRUE(dir.isValid());
    }

    QLineEdit* edit(CYearFileNewDlg& dlg, int id) { return qobject_cast<QLineEdit*>(FindCtrl(&dlg, id)); }

    CQolt app;
    QTemporaryDir dir;
    MessageRecorder rec;
};

TEST_F(YearFileNewDlgTest, TheDialogStartsBesideTheCurrentFileAndCreatesOnlyWithMatchingPasswords)
{
    {
        // A year file the login dialog names, made or not: its folder and its year.
        CYearFileNewDlg named(QoDbLocal, dir.filePath(QStringLiteral("2031.vqd")), CQoConnInfo(QoDbLocal), 0);
        named.show();
        QCoreApplication::processEvents();
        ASSERT_NE(edit(named, 1155), nullptr);
        EXPECT_EQ(edit(named, 1155)->text(), dir.path());
        EXPECT_EQ(edit(named, 1105)->text(), QStringLiteral("2031"));
    }
    CYearFileNewDlg dlg(QoDbLocal, dir.filePath(QStringLiteral("nothing-yet.vqd")), CQoConnInfo(QoDbLocal), 0);
    dlg.show();
    QCoreApplication::processEvents();
    ASSERT_NE(edit(dlg, 1155), nullptr);
    EXPECT_EQ(edit(dlg, 1155)->text(), dir.path());
    EXPECT_EQ(edit(dlg, 1105)->text(), QString::number(QDate::currentDate().year()));

    edit(dlg, 1155)->setText(dir.path());
    edit(dlg, 1105)->setText(QStringLiteral("2030"));
    edit(dlg, 1301)->setText(QStringLiteral("pw1"));
    edit(dlg, 1302)->setText(QStringLiteral("pw2"));
    EXPECT_EQ(dlg.CheckAndAccept(), 0);
    EXPECT_EQ(rec.messages, QStringList(QStringLiteral("两次输入不一致！请重新确认。")));
    EXPECT_TRUE(rec.questions.isEmpty());

    edit(dlg, 1302)->setText(QStringLiteral("PW1"));
    rec.answers.push_back(QoAnswerYes);
    EXPECT_EQ(dlg.CheckAndAccept(), 1);
    EXPECT_EQ(rec.questions, QStringList(QStringLiteral("真的要创建吗？")));
    EXPECT_EQ(dlg.GetFileText(), dir.path() + QStringLiteral("/2030.vqd"));
    EXPECT_TRUE(QFileInfo(dlg.GetFileText()).isFile());
    dlg.reject();
}

} // namespace
