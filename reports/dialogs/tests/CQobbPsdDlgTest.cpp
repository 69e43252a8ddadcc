#include "reports/dialogs/CQobbPsdDlg.h"

#include "controls/dialogs/CQoEdit.h"
#include "reports/model/CQobbPsdCheck.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// What the prompt accepts, against a hash and against the clear text of an older file; every
// refusal keeps the dialog open with the focus in the field.
TEST(CQobbPsdDlgTest, AcceptsOnlyTheMatchingPasswordInAnyCase)
{
    const QString hash = HashReportPassword("Ab12");
    ASSERT_TRUE(IsReportPasswordHash(hash));
    ASSERT_FALSE(hash.contains("AB12", Qt::CaseInsensitive));
    struct Case {
        QString stored;
        QString entered;
        QString message; // "" when accepted
    };
    const Case cases[] = {
        {hash, "ab12", ""},
        {hash, "AB12", ""},
        {hash, "AB13", QStringLiteral("输入的密码不正确!")},
        {hash, "", QStringLiteral("请输入密码以进行验证!")},
        {"ab12", "AB12", ""},
        {"ab12", "ab1", QStringLiteral("输入的密码不正确!")},
        // A stored value that cannot be read or typed denies every entry.
        {"$argon2id$broken", "AB12", QStringLiteral("输入的密码不正确!")},
        {QStringLiteral("密码"), "AB12", QStringLiteral("输入的密码不正确!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.stored + " / " + c.entered).toStdString());
        MessageRecorder rec;
        CQobbPsdDlg dlg(c.stored);
        dlg.show();
        dlg.PasswordEdit()->setText(c.entered);
        dlg.OnOK();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(rec.messages.isEmpty());
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_FALSE(dlg.isVisible());
        } else {
            EXPECT_EQ(rec.messages, QStringList{c.message});
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(dlg.focusWidget(), dlg.PasswordEdit());
        }
    }
}

// A wrong entry confirmed with the mouse leaves the prompt with the focus in the field and the
// entry selected, so the right password typed at once replaces it and is accepted.
TEST(CQobbPsdDlgTest, AfterAWrongEntryTheRightOneCanBeTypedAtOnce)
{
    MessageRecorder rec;
    CQobbPsdDlg dlg(HashReportPassword("AB12"), nullptr, QStringLiteral("请输入报表“4(资产表)”的修改权限密码："));
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    EXPECT_EQ(dlg.RequestText(), QStringLiteral("请输入报表“4(资产表)”的修改权限密码："));
    QTest::keyClicks(dlg.PasswordEdit(), "ab13");
    auto* ok = dlg.findChildren<QPushButton*>().value(0);
    ASSERT_TRUE(ok && ok->text() == QStringLiteral("&S.确认"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("输入的密码不正确!")});
    ASSERT_TRUE(dlg.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), dlg.PasswordEdit());
    EXPECT_EQ(dlg.PasswordEdit()->selectedText(), QStringLiteral("ab13"));
    QTest::keyClicks(QApplication::focusWidget(), "ab12");
    EXPECT_EQ(dlg.EnteredPassword(), QStringLiteral("ab12"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(rec.messages.size(), 1);
}

// Only ASCII letters and digits can be typed, at most 20 of them.
TEST(CQobbPsdDlgTest, TheFieldTakesTwentyLettersAndDigits)
{
    CQobbPsdDlg dlg(HashReportPassword("A"));
    dlg.show();
    CQoEdit* edit = dlg.PasswordEdit();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    edit->setFocus();
    QTest::keyClicks(edit, "ab-1 _2.");
    EXPECT_EQ(edit->text(), "ab12");
    edit->clear();
    QTest::keyClicks(edit, QString(21, u'x'));
    EXPECT_EQ(edit->text(), QString(20, u'x'));
}

// The installed prompt is the dialog: run modally, a right entry lets the check through.
TEST(CQobbPsdDlgTest, TheInstalledPromptIsTheDialog)
{
    InstallReportPasswordPrompt();
    QString caption;
    QString request;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CQobbPsdDlg*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        caption = dlg->windowTitle();
        request = dlg->RequestText();
        dlg->PasswordEdit()->setText("secret7");
        dlg->OnOK();
    });
    EXPECT_TRUE(AskReportPassword(HashReportPassword("SECRET7"), QStringLiteral("请输入报表“4(表)”的修改权限密码：")));
    EXPECT_EQ(caption, QStringLiteral("密码"));
    EXPECT_EQ(request, QStringLiteral("请输入报表“4(表)”的修改权限密码："));
    SetReportPasswordPrompt({});
    // Without a prompt a protected report is refused.
    EXPECT_FALSE(AskReportPassword("x"));
}
