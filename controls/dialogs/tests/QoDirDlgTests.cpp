#include "controls/dialogs/QoDirDlg.h"

#include "tests/support/MessageRecorder.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

TEST(QoDirDlg, RefusesEmptyAndFilePathsAndCreatesOnlyWhenAsked)
{
    MessageRecorder rec;
    const QString root = TestEnv::tempRoot() + "/dirdlg";
    QDir().mkpath(root);
    QFile file(root + "/a.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    CQoDirDlg d(root, QStringLiteral("选择备份文件夹"));
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("选择备份文件夹"));
    EXPECT_EQ(d.PathEdit()->text(), root);
    EXPECT_EQ(d.CheckAndAccept(), 1);

    d.PathEdit()->clear();
    EXPECT_EQ(d.CheckAndAccept(), 0);
    EXPECT_EQ(rec.messages.value(0), QStringLiteral("没有指定文件夹名！"));

    d.PathEdit()->setText(root + "/a.txt");
    EXPECT_EQ(d.CheckAndAccept(), 0) << "an existing file is no folder";

    const QString fresh = root + "/new/sub";
    d.PathEdit()->setText(fresh);
    rec.answers.push_back(QoAnswerNo);
    EXPECT_EQ(d.CheckAndAccept(), 1);
    EXPECT_EQ(d.GetPath(), fresh);
    EXPECT_FALSE(QDir(fresh).exists());
    rec.answers.push_back(QoAnswerYes);
    EXPECT_EQ(d.CheckAndAccept(), 1);
    EXPECT_TRUE(QDir(fresh).exists());
    EXPECT_EQ(rec.questions.value(0), QStringLiteral("文件夹“%1”不存在，要创建它吗？").arg(fresh));
}
