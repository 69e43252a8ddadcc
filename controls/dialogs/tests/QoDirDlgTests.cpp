/*
 * Checks the folder dialog CQoDirDlg: first which typed paths it accepts, then how its tree opens
 * on a remembered folder. The first test calls CheckAndAccept directly, with a recorder answering
 * the questions, and works on real folders below the test's temporary root. The second has to run
 * the event loop, because the file system model lists folders in the background.
 */
#include "controls/dialogs/QoDirDlg.h"

#include "controls/app/CtrlIds.h"

#include "tests/support/MessageRecorder.h"
#include "tests/support/TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTreeView>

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
    // 1 means the path is accepted, 0 that the dialog stays open.
    EXPECT_EQ(d.CheckAndAccept(), 1);

    d.PathEdit()->clear();
    EXPECT_EQ(d.CheckAndAccept(), 0);
    EXPECT_EQ(rec.messages.value(0), QStringLiteral("没有指定文件夹名！"));

    d.PathEdit()->setText(root + "/a.txt");
    EXPECT_EQ(d.CheckAndAccept(), 0) << "an existing file is no folder";

    // Two levels are missing, so creating the folder has to create its parent as well.
    const QString fresh = root + "/new/sub";
    d.PathEdit()->setText(fresh);
    // Declining the creation still accepts the path; the folder just stays absent, which is why
    // the next call asks again.
    rec.answers.push_back(QoAnswerNo);
    EXPECT_EQ(d.CheckAndAccept(), 1);
    EXPECT_EQ(d.GetPath(), fresh);
    EXPECT_FALSE(QDir(fresh).exists());
    rec.answers.push_back(QoAnswerYes);
    EXPECT_EQ(d.CheckAndAccept(), 1);
    EXPECT_TRUE(QDir(fresh).exists());
    EXPECT_EQ(rec.questions.value(0), QStringLiteral("文件夹“%1”不存在，要创建它吗？").arg(fresh));
}

TEST(QoDirDlg, OpensTheTreeOnTheGivenFolder)
{
    // A remembered folder deep below the root is shown selected, its parents opened.
    const QString folder = TestEnv::tempRoot() + "/dirdlg-open/甲/乙";
    ASSERT_TRUE(QDir().mkpath(folder));
    CQoDirDlg d(folder);
    d.show();
    auto* tree = qobject_cast<QTreeView*>(FindCtrl(&d, 1014));
    ASSERT_TRUE(tree);
    auto* model = qobject_cast<QFileSystemModel*>(tree->model());
    ASSERT_TRUE(model);
    // The folders above it are listed in the background; once they all are, their other
    // entries stand before it.
    QStringList waiting;
    // Collects each ancestor up to the root but not the folder itself. Every directoryLoaded
    // signal strikes one off.
    for (QDir up(folder); up.cdUp();)
        waiting << up.absolutePath();
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &d,
                     [&waiting](const QString& path) { waiting.removeAll(QDir(path).absolutePath()); });
    QDeadlineTimer bound(30000);
    // Each pass waits 50 ms at most, so the 30 second limit is looked at even when no event
    // arrives.
    while (!waiting.isEmpty() && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    // One more pass for work that the last listing may have queued, before the selection is
    // examined.
    QCoreApplication::processEvents();
    ASSERT_TRUE(waiting.isEmpty()) << waiting.join(u',').toStdString();
    const QModelIndex current = tree->currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(QDir::cleanPath(model->filePath(current)), QDir::cleanPath(folder));
    // A single collapsed ancestor would hide the folder, so the whole chain is checked.
    for (QModelIndex p = current.parent(); p.isValid(); p = p.parent())
        EXPECT_TRUE(tree->isExpanded(p)) << model->filePath(p).toStdString();
    EXPECT_EQ(d.PathEdit()->text(), folder);
    EXPECT_TRUE(tree->viewport()->rect().intersects(tree->visualRect(current))) << "the chosen folder is out of sight";
}
