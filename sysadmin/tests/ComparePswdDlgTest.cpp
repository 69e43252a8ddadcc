#include "sysadmin/tests/SysAdminFixture.h"

#include "controls/dialogs/CQoEdit.h"
#include "shell/BookDirHooks.h"
#include "shell/LoginThrottle.h"
#include "sysadmin/ComparePswdDlg.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>


namespace {

class ComparePswdDlgTest : public SysAdminTest {
protected:
    void SetUp() override
    {
        SysAdminTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Wrong tries make the next one wait; the test's clock runs only when it is waited on.
        CLoginThrottle::Shared().SetClock([this] { return now; }, [this](qint64 ms) { now += ms; });
        COpr admin;
        admin.SetCode(QStringLiteral("101"));
        admin.SetName(QStringLiteral("管理员"));
        admin.GetStr(COpr::ColPassword) = QStringLiteral("Abc123");
        QList<CQords> rows{admin};
        ASSERT_TRUE(COpr::InsertRecords(&db, rows)) << db.GetLastError().toStdString();
    }
    void TearDown() override
    {
        CLoginThrottle::Shared().SetClock({}, {});
        SysAdminTest::TearDown();
    }
    COpr admin()
    {
        COpr opr;
        EXPECT_EQ(opr.SelectByCode(&db, QStringLiteral("101")), 1);
        return opr;
    }
    // Types each answer into the modal password dialog and presses OK; with none left, cancels
    // when asked to.
    void answerDialog(const QStringList& typed, bool cancelAtEnd)
    {
        answers = typed;
        cancelLast = cancelAtEnd;
        QTimer::singleShot(0, [this] { answerStep(); });
    }
    void answerStep()
    {
        auto* dialog = qobject_cast<CComparePswdDlg*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, [this] { answerStep(); });
            return;
        }
        if (answers.isEmpty()) {
            if (cancelLast)
                dialog->reject();
            return;
        }
        owner = dialog->parentWidget();
        dialog->PasswordEdit()->setText(answers.takeFirst());
        dialog->OnOK();
        ++pressed;
        if (dialog->isVisible())
            QTimer::singleShot(0, [this] { answerStep(); });
    }

    QStringList answers;
    bool cancelLast = false;
    qint64 now = 1000;
    int pressed = 0;
    QWidget* owner = nullptr;
};

TEST_P(ComparePswdDlgTest, TheStoredPasswordInAnyLetterCaseConfirmsAndAWrongOneKeepsTheDialog)
{
    MessageRecorder rec;
    CComparePswdDlg dialog(QString(), QString(), &db, admin());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("密码校验"));
    EXPECT_EQ(dialog.findChild<QLabel*>()->text(), QStringLiteral("请输入密码："));
    dialog.show();
    dialog.PasswordEdit()->setText(QStringLiteral("abc124"));
    dialog.OnOK();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("密码不正确，请重新录入！")});
    // A wrong try counts with the login's throttle: the next one waited its turn.
    dialog.PasswordEdit()->setText(QStringLiteral("ABC123"));
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_GE(now, 2000);
    EXPECT_EQ(rec.messages.size(), 1);
}

TEST_P(ComparePswdDlgTest, ConfirmingAsksUntilRightOrCancelledAndNeverPassesWithoutAPassword)
{
    MessageRecorder rec;
    answerDialog({QStringLiteral("x"), QStringLiteral("abc123")}, false);
    EXPECT_TRUE(ConfirmOperatorPassword(&db, admin(), QStringLiteral("请录入数据文件系统管理员的密码："), nullptr));
    EXPECT_EQ(pressed, 2);

    answerDialog({QStringLiteral("x")}, true);
    EXPECT_FALSE(ConfirmOperatorPassword(&db, admin(), QString(), nullptr));

    // The installed check is what the login's upgrade runs.
    InstallComparePasswordDialog();
    answerDialog({QStringLiteral("Abc123")}, false);
    EXPECT_TRUE(RunComparePasswordDlg(&db, admin(), QString(), nullptr));

    // An administrator without a password is refused at once, with no dialog to answer.
    exec(QStringLiteral("Update Opr Set PSD='' Where OPNO='101'"));
    rec.messages.clear();
    EXPECT_FALSE(ConfirmOperatorPassword(&db, admin(), QString(), nullptr));
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_TRUE(rec.messages[0].endsWith(QStringLiteral("的系统管理员没有可用的密码！")));
    EXPECT_TRUE(rec.messages[0].startsWith(QStringLiteral("数据文件“")));
}

TEST_P(ComparePswdDlgTest, TheQuestionOpensOverTheNearestShownWindow)
{
    // The login runs the year file dialog without showing it: the question belongs to the login.
    QWidget login;
    login.show();
    QDialog hidden(&login);
    answerDialog({QStringLiteral("Abc123")}, false);
    EXPECT_TRUE(ConfirmOperatorPassword(&db, admin(), QString(), &hidden));
    EXPECT_EQ(owner, &login);

    hidden.show();
    answerDialog({QStringLiteral("Abc123")}, false);
    EXPECT_TRUE(ConfirmOperatorPassword(&db, admin(), QString(), &hidden));
    EXPECT_EQ(owner, &hidden);
}

QOLT_ENGINE_SUITE(ComparePswdDlgTest);

} // namespace
