#include "sysadmin/tests/BackupTestSupport.h"
#include "sysadmin/tests/SysAdminFixture.h"

#include "foundation/database/SchemaTypes.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/SysCsTab.h"
#include "shell/AutoBackup.h"
#include "shell/Qolt.h"
#include "shell/RegSettings.h"
#include "foundation/util/AppRegPath.h"
#include "sysadmin/BackupDlg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QListWidget>
#include <QThread>

#include <cstring>

#include "controls/lists/CtrlThread.h"

// The application's data file is the fixture's, its year 2024, backups into a folder of the test.
class BackupDlgTest : public BackupTest {
protected:
    // The dialogs ask the product's application.
    CQoSession* installModules() override
    {
        app = MakeProductApplication();
        return GetQoSession();
    }
    void removeModules() override { app.reset(); }
    QString templateName() const override { return QStringLiteral("qolt_template_backup"); }

    void SetUp() override
    {
        BackupTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        app->SysTab().db = &db;
        app->SysTab().SetYear(2024);
        ASSERT_TRUE(autoFolder.isValid());
        WriteBackupSettings(GetAppRegPath(), 1, 0, autoFolder.path(), nullptr);
        SetBackupFolderSetting(bakDir);
        InstallBackupServices();
    }
    void TearDown() override
    {
        SetQoArchiveWriter(nullptr);
        SetBackupFilePicker(nullptr);
        app->SysTab().db = nullptr;
        BackupTest::TearDown();
    }

    QStringList listed(CQoRestoreDlg& dialog)
    {
        QStringList names;
        for (int i = 0; i < dialog.List()->count(); ++i)
            names << dialog.List()->item(i)->text();
        names.sort();
        return names;
    }

    void select(CQoRestoreDlg& dialog, const QString& name)
    {
        const auto items = dialog.List()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        dialog.List()->setCurrentItem(items.first());
        items.first()->setSelected(true);
    }

    QTemporaryDir autoFolder;
    std::unique_ptr<CQolt> app;
};

TEST_P(BackupDlgTest, TheListAndTheDescriptionOfArchives)
{
    const QString good = QStringLiteral("某单位20240105_2024_vqd.bak");
    ASSERT_TRUE(backup(bak(good)));
    {
        // An archive of 2023, under its own name and under a name of 2024.
        CQoMDBBak other(&db, 3, 2023, QString());
        ASSERT_TRUE(other.WriteArchiveFile(bak(QStringLiteral("某单位20230105_2023_vqd.bak"))));
        ASSERT_TRUE(other.WriteArchiveFile(bak(QStringLiteral("改名20230105_2024_vqd.bak"))));
    }
    ASSERT_TRUE(writeAll(bak(QStringLiteral("空20240105_2024_vqd.bak")), QByteArray()));
    ASSERT_TRUE(writeAll(bak(QStringLiteral("半20240105_2024_vqd.bak")), readAll(bak(good)).left(100)));

    CQoRestoreDlg dialog(&db);
    EXPECT_EQ(listed(dialog), (QStringList{QStringLiteral("半20240105_2024_vqd.bak"), QStringLiteral("改名20230105_2024_vqd.bak"),
                                           good, QStringLiteral("空20240105_2024_vqd.bak")}));
    EXPECT_EQ(dialog.InfoText(), QStringLiteral("    上面列表框中没有选择备份件！"));
    for (const QString& bad : {QStringLiteral("改名20230105_2024_vqd.bak"), QStringLiteral("空20240105_2024_vqd.bak"),
                               QStringLiteral("半20240105_2024_vqd.bak")}) {
        select(dialog, bad);
        EXPECT_EQ(dialog.GetSelectedBackup(), QString()) << bad.toStdString();
        EXPECT_EQ(dialog.InfoText(), QStringLiteral("    所选择源文件，不是一个可用的备份件！")) << bad.toStdString();
    }
    select(dialog, good);
    EXPECT_EQ(dialog.GetSelectedBackup(), bak(good));
    const QString info = dialog.InfoText();
    EXPECT_TRUE(info.startsWith(QStringLiteral("    这是一个可用备份件：\r\n    备份件长度为："))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("    数据文件的主体：某单位／A：B\r\n")));
    EXPECT_TRUE(info.contains(QStringLiteral("    原备份人：管理员(101)\r\n")));
    EXPECT_TRUE(info.endsWith(QStringLiteral("替换您当前年度文件中的数据！")));
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'\n').toStdString();
    if (kind == QoDbLocal) {
        // A picture of the dialog describing the good archive, beside the test program.
        dialog.show();
        EXPECT_TRUE(dialog.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("restore_dialog.png"))));
        dialog.hide();
    }
}

TEST_P(BackupDlgTest, ARestoreTakesAnAutomaticBackupFirstAndLogsItsSuccess)
{
    const QString good = QStringLiteral("某单位20240105_2024_vqd.bak");
    ASSERT_TRUE(backup(bak(good)));
    ASSERT_TRUE(insertDemo(QStringLiteral("after"), 1, 1.0, QStringLiteral("t"), QStringLiteral("m"), QByteArray("b")));

    CQoRestoreDlg dialog(&db);
    // Nothing selected: the description is the message.
    EXPECT_FALSE(dialog.CheckAndAccept());
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(rec.messages.takeFirst(), QStringLiteral("上面列表框中没有选择备份件！"));

    select(dialog, good);
    ASSERT_TRUE(dialog.CheckAndAccept()) << rec.messages.join(u'\n').toStdString();
    EXPECT_TRUE(dialog.Restored());
    const QString text = QStringLiteral("从“%1”中恢复数据").arg(bak(good));
    ASSERT_EQ(rec.messages, QStringList{text + QStringLiteral("成功！\n  请重新登录。")});
    EXPECT_EQ(count(QStringLiteral("BakDemo")), 0);
    EXPECT_EQ(scalar(QStringLiteral("Select sNote From QoLog Where nTaskID=23")), text);
    // The automatic backup holds the row the restore replaced.
    const QStringList autos = QDir(autoFolder.path()).entryList(QDir::Files);
    ASSERT_EQ(autos.size(), 1);
    EXPECT_TRUE(autos.first().endsWith(QStringLiteral("_2024_vqd.bak")));
    EXPECT_TRUE(autos.first().startsWith(QStringLiteral("某单位／A：B")));
    EXPECT_EQ(GetBackupFolderSetting(), bakDir);
}

// A restore refused because somebody else works in the data file changes nothing, and the
// dialog says so: no new login follows it.
TEST_P(BackupDlgTest, ARefusedRestoreChangesNothingAndAsksForNoNewLogin)
{
    const QString good = QStringLiteral("某单位20240105_2024_vqd.bak");
    ASSERT_TRUE(backup(bak(good)));
    ASSERT_TRUE(insertDemo(QStringLiteral("after"), 1, 1.0, QStringLiteral("t"), QStringLiteral("m"), QByteArray("b")));
    const int before = count(QStringLiteral("BakDemo"));
    OtherUser other;
    ASSERT_TRUE(enter(other));

    CQoRestoreDlg dialog(&db);
    select(dialog, good);
    // An SQLite file in use refuses already the backup taken first; the server, the swap.
    const bool closes = dialog.CheckAndAccept();
    EXPECT_FALSE(dialog.Restored());
    ASSERT_EQ(rec.messages.size(), 1) << rec.messages.join(u'\n').toStdString();
    if (isPg()) {
        EXPECT_TRUE(closes);
        EXPECT_TRUE(rec.messages.first().startsWith(QStringLiteral("数据恢复失败，当前数据文件没有改变。")));
    }
    EXPECT_EQ(count(QStringLiteral("BakDemo")), before);
}

// In the dialog a row stored without a field its table lacks is asked about; No silences the
// rest of that table and the restore goes on to its success.
TEST_P(BackupDlgTest, TheDialogAsksAboutRowsStoredWithoutAField)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("Alter Table BakDemo Add Extra Integer")));
    for (int i = 1; i <= 2; ++i)
        ASSERT_TRUE(insertDemo(QStringLiteral("r%1").arg(i), i, 1.0, QStringLiteral("行%1").arg(i), QStringLiteral("m"), QByteArray()));
    const QString good = QStringLiteral("某单位20240105_2024_vqd.bak");
    ASSERT_TRUE(backup(bak(good)));

    CQoRestoreDlg dialog(&db);
    select(dialog, good);
    rec.answers.push_back(QoAnswerNo);
    ASSERT_TRUE(dialog.CheckAndAccept()) << rec.messages.join(u'\n').toStdString();
    ASSERT_EQ(rec.questions.size(), 1) << rec.questions.join(u'\n').toStdString();
    EXPECT_TRUE(rec.questions.first().startsWith(QStringLiteral("往表[BakDemo]中插入下列记录出错！\n"), Qt::CaseInsensitive));
    EXPECT_TRUE(rec.questions.first().contains(QStringLiteral("\n×Extra：0\n"), Qt::CaseInsensitive));
    EXPECT_TRUE(rec.questions.first().endsWith(QStringLiteral("继续报错吗？")));
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_TRUE(rec.messages.first().endsWith(QStringLiteral("成功！\n  请重新登录。")));
    EXPECT_EQ(count(QStringLiteral("BakDemo")), 2);
}

// The scheduled check: the first one records today and writes nothing; the next one within the
// interval does nothing; a recorded date 30 days old makes the backup due.
TEST_P(BackupDlgTest, TheScheduledBackupFollowsTheRecordedDate)
{
    const QString today = db.GetServerTime(QStringLiteral("%Y%m%d"));
    CSysTab record = app->SysTab();
    EXPECT_EQ(record.AutoBackup(QString(), true, nullptr), 1);
    EXPECT_EQ(scalar(QStringLiteral("Select CSVAL From SysCsTab Where CS=0 And CSN=1")), today);
    EXPECT_TRUE(QDir(autoFolder.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(record.AutoBackup(QString(), true, nullptr), 0);
    EXPECT_TRUE(QDir(autoFolder.path()).entryList(QDir::Files).isEmpty());

    const QString old = QDate::fromString(today, QStringLiteral("yyyyMMdd")).addDays(-30).toString(QStringLiteral("yyyyMMdd"));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update SysCsTab Set CSVAL='%1' Where CS=0 And CSN=1").arg(old)));
    EXPECT_EQ(record.AutoBackup(QString(), true, nullptr), 1);
    ASSERT_EQ(QDir(autoFolder.path()).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(scalar(QStringLiteral("Select CSVAL From SysCsTab Where CS=0 And CSN=1")), today);
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_TRUE(rec.messages.first().startsWith(QStringLiteral("按例执行备份成功，备件：\n"))) << rec.messages.first().toStdString();
}

// The offer before an irreversible change: No and Cancel go on without a backup; Yes makes a
// copy of a data file on this computer and an archive named after the change, records the date
// and shows both; without the archive writer the copy alone is shown.
TEST_P(BackupDlgTest, TheOfferBeforeAChangeBacksUpOnlyOnYes)
{
    CSysTab& record = app->SysTab();
    const QString asked = QStringLiteral("执行此操作前，是否需要做一次数据备份？");
    for (int answer : {int(QoAnswerNo), int(QoAnswerCancel)}) {
        rec.answers.push_back(answer);
        EXPECT_EQ(record.OfferBackupBeforeChange(QStringLiteral("升级")), 1);
    }
    EXPECT_EQ(rec.questions, (QStringList{asked, asked}));
    EXPECT_TRUE(rec.messages.isEmpty());
    EXPECT_TRUE(QDir(autoFolder.path()).entryList(QDir::Files).isEmpty());

    const bool local = db.IsLocalServer();
    const QString prefix = QStringLiteral("升级");
    rec.answers.push_back(QoAnswerYes);
    EXPECT_EQ(record.OfferBackupBeforeChange(prefix), 1) << db.GetLastError().toStdString();
    const QStringList archives = QDir(autoFolder.path()).entryList(QDir::Files);
    ASSERT_EQ(archives.size(), 1);
    EXPECT_TRUE(archives.first().contains(u'_' + prefix + u'_')) << archives.first().toStdString();
    EXPECT_TRUE(archives.first().endsWith(QStringLiteral("_2024_vqd.bak")));
    ASSERT_EQ(rec.messages.size(), 1) << rec.messages.join(u'|').toStdString();
    QStringList lines = rec.messages.takeFirst().split(u'\n');
    ASSERT_EQ(lines.size(), local ? 3 : 2) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines.first(), QStringLiteral("备份件："));
    EXPECT_EQ(lines.last(), QDir(autoFolder.path()).filePath(archives.first()));
    if (local && !isPg()) {
        EXPECT_TRUE(QFileInfo::exists(lines[1])) << lines[1].toStdString();
        EXPECT_TRUE(lines[1].contains(u'_' + prefix + u'_')) << lines[1].toStdString();
    }
    if (local && isPg()) {
        // A server database's name takes no Chinese: the copy is named by its stamp and version,
        // and the operation's name is its comment.
        EXPECT_TRUE(IsSqlIdentifier(lines[1])) << lines[1].toStdString();
        EXPECT_EQ(scalar(QStringLiteral("Select Count(*) From pg_database Where datname='%1'").arg(EscapeLiteral(lines[1]))),
                  QStringLiteral("1"));
        EXPECT_TRUE(scalar(QStringLiteral("Select shobj_description(oid, 'pg_database') From pg_database Where datname='%1'")
                               .arg(EscapeLiteral(lines[1])))
                        .startsWith(prefix + u'_'));
    }
    EXPECT_EQ(scalar(QStringLiteral("Select CSVAL From SysCsTab Where CS=0 And CSN=1")),
              db.GetServerTime(QStringLiteral("%Y%m%d")));
    // The data file is no longer held for itself alone.
    ASSERT_TRUE(db.IsOpen());
    EXPECT_TRUE(db.Execute(QStringLiteral("Insert Into BakDemo (K,N) Values ('later',1)")));
    CQodbs other;
    EXPECT_TRUE(openOther(other)) << other.GetLastError().toStdString();
    other.Close();

    if (local) {
        SetQoArchiveWriter(nullptr);
        rec.answers.push_back(QoAnswerYes);
        EXPECT_EQ(record.OfferBackupBeforeChange(prefix), 1);
        ASSERT_EQ(rec.messages.size(), 1) << rec.messages.join(u'\n').toStdString();
        lines = rec.messages.takeFirst().split(u'\n');
        ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
        EXPECT_EQ(lines.first(), QStringLiteral("备份件："));
    }
}

// A copy of the data file that was asked for and could not be made (here its name is too long
// for the engine) stops the change with a message; no archive is written in its place.
TEST_P(BackupDlgTest, AFailedCopyBeforeAChangeStopsIt)
{
    if (!db.IsLocalServer()) {
        GTEST_SKIP() << "the data file is copied only on this computer";
    }
    rec.answers.push_back(QoAnswerYes);
    EXPECT_EQ(app->SysTab().OfferBackupBeforeChange(QString(300, u'x')), 0);
    ASSERT_EQ(rec.messages.size(), 1) << rec.messages.join(u'|').toStdString();
    EXPECT_TRUE(rec.messages.first().startsWith(QStringLiteral("数据备份失败！\n"))) << rec.messages.first().toStdString();
    EXPECT_GT(rec.messages.first().size(), QStringLiteral("数据备份失败！\n").size());
    EXPECT_TRUE(QDir(autoFolder.path()).entryList(QDir::Files).isEmpty());
    // The data file stays open and open to others.
    ASSERT_TRUE(db.IsOpen());
    EXPECT_TRUE(db.Execute(QStringLiteral("Insert Into BakDemo (K,N) Values ('later',1)")));
    CQodbs other;
    EXPECT_TRUE(openOther(other)) << other.GetLastError().toStdString();
}

// The backup of the dialog runs on a worker thread with a connection of its own behind the
// progress dialog "数据备份 ": it writes the archive, and a stop asked for in the middle of the
// rows ends it without touching the archive that was there.
TEST_P(BackupDlgTest, TheProgressDialogWritesTheArchiveOrStopsWithoutTouchingIt)
{
    for (int i = 0; i < 600; ++i)
        ASSERT_TRUE(insertDemo(QStringLiteral("r%1").arg(i), i, 0.5, QVariant(), QStringLiteral("m"), QByteArray()));
    const QString path = bak(QStringLiteral("p.bak"));
    QThread* ui = QThread::currentThread();
    QString title;
    QThread* writer = nullptr;
    CQoMDBBak::SetStepHook([&](const char* name) {
        if (std::strcmp(name, "backup-row") == 0 && writer == nullptr) {
            writer = QThread::currentThread();
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    QWidget* dialog = QApplication::activeModalWidget();
                    if (dialog == nullptr)
                        return;
                    title = dialog->windowTitle();
                    // A picture of the progress dialog at work, beside the test program.
                    if (kind == QoDbLocal)
                        dialog->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("backup_progress.png")));
                },
                Qt::BlockingQueuedConnection);
        }
    });
    {
        CQoMDBBak doc(&db, 3, 2024, QStringLiteral("管理员(101)"));
        ASSERT_TRUE(BackupWithProgress(doc, path)) << db.GetLastError().toStdString();
    }
    EXPECT_NE(writer, nullptr);
    EXPECT_NE(writer, ui);
    EXPECT_EQ(title, QStringLiteral("数据备份 "));
    {
        CQoMDBBak check(&db, 3, 2024, QString());
        ASSERT_TRUE(check.ReadArchiveFile(path, CQoMDBBak::ModeHeader)) << db.GetLastError().toStdString();
        EXPECT_EQ(check.Header().madeBy, QStringLiteral("管理员(101)"));
    }
    const QByteArray old = readAll(path);

    // The stop is asked for at the first row; it takes effect at the next progress report.
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into BakDemo (K,N) Values ('later',1)")));
    int rows = 0;
    CQoMDBBak::SetStepHook([&](const char* name) {
        if (std::strcmp(name, "backup-row") != 0 || ++rows != 1)
            return;
        QMetaObject::invokeMethod(qApp, [] {
            if (auto* dialog = qobject_cast<CCtrlThread*>(QApplication::activeModalWidget()))
                dialog->OnStopTask();
        }, Qt::BlockingQueuedConnection);
    });
    rec.answers.push_back(QoAnswerYes);
    {
        CQoMDBBak doc(&db, 3, 2024, QStringLiteral("管理员(101)"));
        EXPECT_FALSE(BackupWithProgress(doc, path));
    }
    CQoMDBBak::SetStepHook(nullptr);
    EXPECT_EQ(rec.questions, QStringList{QStringLiteral("任务正在执行中，真的要强行中止吗？")});
    EXPECT_LT(rows, 600);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("备份已中止。"));
    EXPECT_EQ(readAll(path), old);
    EXPECT_EQ(QDir(bakDir).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("p.bak")), QStringList{QStringLiteral("p.bak")});
    // The data file's own connection goes on.
    EXPECT_EQ(count(QStringLiteral("BakDemo")), 601);
    rec.messages.clear();
}

QOLT_ENGINE_SUITE(BackupDlgTest);
