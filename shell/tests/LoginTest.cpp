#include "controls/dialogs/MsgDlg.h"
#include "controls/lists/OperatorCombo.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"
#include "shell/AppAccessors.h"
#include "shell/AutoBackup.h"
#include "shell/DataFileInUse.h"
#include "shell/RegSettings.h"
#include "shell/NoMenu.h"
#include "shell/QoDTTree.h"
#include "shell/QoMainFrm.h"
#include "shell/tests/ShellDbFixture.h"
#include "tests/support/WaitWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

namespace {

// The product with small modules in the product's order, whose commands to the main window
// and whose end of the process are recorded.
class LoginQolt : public CQolt {
public:
    void RegisterDataTypes() override
    {
        if (!DataTypes().isEmpty())
            return;
        (new CQoSysDataType)->Register();
        (new TestModule(4, QStringLiteral("预算")))->Register();
        (new TestModule(1, QStringLiteral("会计账务")))->Register();
        (new TestModule(2, QStringLiteral("出纳账务")))->Register();
        (new TestModule(3, QStringLiteral("报表")))->Register();
    }
    void SendMainWindowCommand(int commandId) override
    {
        sent << commandId;
        waitShownAtCommand << WaitWindowShown();
    }
    void EndProcessAfterFailedReopen() override { ++processEnds; }
    bool LaunchUpdater(int reason) override
    {
        launched << reason;
        return true;
    }

    QList<int> sent;
    QList<bool> waitShownAtCommand;
    QList<int> launched;
    int processEnds = 0;
};

// What the login dialog would hand back: the chosen data file and the operator it checked.
struct Choice {
    bool ok = true;
    QString dataFile;
    QString oprCode = QStringLiteral("101");
    bool newDataFile = false;
};

// Both engines: a data file with the system tables and the operators 101 and 201, the latter
// without the cashier module.
class LoginTest : public EngineTest {
protected:
    void SetUp() override
    {
        ResetShellSettings();
        app = std::make_unique<LoginQolt>();
        app->RegisterDataTypes();
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        prepare(db);
        app->SetLoginDialogRunner([this](CSysTab& record, bool* newDataFile) {
            ++dialogs;
            const Choice c = choices.isEmpty() ? Choice() : choices.takeFirst();
            // A cancelled dialog may have wandered elsewhere before it was closed.
            record.dbKind = kind;
            record.dataFile = c.dataFile.isEmpty() ? catalog : c.dataFile;
            record.server = info.server;
            record.user = info.user;
            record.Operator().LoadOperator(&db, false, false, c.oprCode);
            record.operatorCode = c.oprCode;
            *newDataFile = c.newDataFile;
            return c.ok;
        });
    }

    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        db.Close();
        app.reset();
    }

    QString serverDatabase() override { return ServerDatabaseWithTables(*app, QStringLiteral("qolt_template_login")); }

    void prepare(CQodbs& on)
    {
        ASSERT_EQ(app->CheckTables(&on), 1) << on.GetLastError().toStdString();
        ASSERT_TRUE(on.Execute(QStringLiteral("Insert Into Opr (OPNO,NA,PSD) Values ('101','系统管理员','')")))
            << on.GetLastError().toStdString();
        ASSERT_TRUE(on.Execute(QStringLiteral("Insert Into Opr (OPNO,NA,PSD) Values ('201','出纳员','')")));
        ASSERT_EQ(WriteNoMenuRow(&on, false, QStringLiteral("201"), 2, 0, 0), 1);
    }

    CQoDTTree* tree() const { return GetFunctionTree(); }
    QStringList moduleItems() const
    {
        QStringList out;
        if (QTreeWidgetItem* root = tree() ? tree()->RootItem() : nullptr) {
            for (int i = 0; i < root->childCount(); ++i)
                out << root->child(i)->text(0);
        }
        return out;
    }
    QString selectedPath() const
    {
        return tree() && tree()->currentItem() ? CQoDTTree::ItemPath(tree()->currentItem()) : QString();
    }
    void selectPath(const QString& path) { SelectTreePath(tree(), path.split(u'\n'), false); }
    QString openFile() const { return GetQoDb() ? GetQoDb()->GetDataFileName(true) : QString(); }

    std::unique_ptr<LoginQolt> app;
    QList<Choice> choices;
    int dialogs = 0;
};

TEST_P(LoginTest, FirstLoginOpensTheFileAndSelectsManagementByDefault)
{
    ASSERT_TRUE(app->InitInstance({}));
    EXPECT_EQ(dialogs, 1);
    ASSERT_NE(GetQoDb(), nullptr);
    EXPECT_EQ(GetQoDb(), app->GetDb());
    EXPECT_TRUE(GetQoDb()->IsOpen());
    EXPECT_EQ(openFile(), db.GetDataFileName(true));
    EXPECT_EQ(selectedPath(), QStringLiteral("软件功能\n管理"));
    EXPECT_EQ(moduleItems(), (QStringList{"管理", "预算", "会计账务", "出纳账务", "报表"}));
    EXPECT_TRUE(app->sent.isEmpty());
    EXPECT_EQ(app->RecordCacheGeneration(), 1);
    // A data file on this computer, or a server on it (with no key for publishing set), starts
    // the updater once.
    EXPECT_EQ(app->launched, QList<int>{0});

    // Operator pickers below the shell read the logged-in data file.
    QComboBox operators;
    FillOperatorCombo(&operators, nullptr, QString(), false);
    ASSERT_EQ(operators.count(), 2);
    EXPECT_EQ(operators.itemText(0), QStringLiteral("101系统管理员"));
    EXPECT_EQ(operators.itemText(1), QStringLiteral("201出纳员"));

    // The login remembered who came and how, but never a password.
    CQoRegKey reg;
    QString saved;
    ASSERT_TRUE(reg.ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("Opno"), saved));
    EXPECT_EQ(saved, QStringLiteral("101"));
    ASSERT_TRUE(reg.ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("DBType"), saved));
    EXPECT_EQ(saved, QString::number(kind));

    app->ExitInstance();
    EXPECT_EQ(GetQoDb(), nullptr);
}

TEST_P(LoginTest, DisabledModuleMenuHidesTheModuleButNeverManagementFromTheAdministrator)
{
    // The administrator's own disabled entry for the management module has no effect.
    ASSERT_EQ(WriteNoMenuRow(&db, false, QStringLiteral("101"), 0, 0, 0), 1);
    ASSERT_EQ(WriteNoMenuRow(&db, false, QStringLiteral("101"), 3, 0, 0), 1);
    choices = {Choice{true, QString(), QStringLiteral("201")}};
    ASSERT_TRUE(app->InitInstance({}));
    EXPECT_EQ(moduleItems(), (QStringList{"管理", "预算", "会计账务", "报表"}));
    EXPECT_FALSE(FindDataType(2)->IsEnabled());
    EXPECT_EQ(app->SysTab().Operator().GetCode(), QStringLiteral("201"));

    // A re-login as the administrator goes through the dialog again and reloads his menus.
    choices = {Choice{true, QString(), QStringLiteral("101")}};
    ASSERT_TRUE(app->Login(QString()));
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(moduleItems(), (QStringList{"管理", "预算", "会计账务", "出纳账务"}));
    EXPECT_TRUE(FindDataType(0)->IsEnabled());
    EXPECT_EQ(GetCurrentDataType(), FindDataType(0));
}

TEST_P(LoginTest, CancelledReloginKeepsDataFileOperatorAndTreeItem)
{
    choices = {Choice{true, QString(), QStringLiteral("201")}};
    ASSERT_TRUE(app->InitInstance({}));
    selectPath(QStringLiteral("软件功能\n报表"));
    CQodbs* before = GetQoDb();

    // The dialog wandered to another operator and file before it was cancelled.
    choices = {Choice{false, TestEnv::tempRoot() + QStringLiteral("/别处/2020.vqd"), QStringLiteral("101")}};
    EXPECT_TRUE(app->Login(QString()));
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(GetQoDb(), before);
    ASSERT_NE(GetQoDb(), nullptr);
    EXPECT_TRUE(GetQoDb()->IsOpen());
    EXPECT_EQ(openFile(), db.GetDataFileName(true));
    EXPECT_EQ(app->SysTab().Operator().GetCode(), QStringLiteral("201"));
    EXPECT_EQ(app->SysTab().operatorCode, QStringLiteral("201"));
    EXPECT_EQ(selectedPath(), QStringLiteral("软件功能\n报表"));
    // Still without the cashier module: the previous operator's menus were reloaded.
    EXPECT_FALSE(moduleItems().contains(QStringLiteral("出纳账务")));
    EXPECT_EQ(app->processEnds, 0);
}

// While the login dialog of a re-login is open the program's data file is closed, yet it is
// still the program's: nothing in the dialog may delete, convert, merge into or upgrade it. A
// data file that cannot be opened again after a cancelled re-login brings the dialog back, and
// only when that is cancelled too does the program end, saying so.
TEST_P(LoginTest, TheDataFileOfAReloginStaysTheProgramsAndNeverGoesWithoutAWord)
{
    ASSERT_TRUE(app->InitInstance({}));
    QString refusal;
    app->SetLoginDialogRunner([&](CSysTab&, bool*) {
        ++dialogs;
        refusal = DataFileInUseReason(kind, catalog, info, QStringLiteral("删除"));
        return false;
    });
    EXPECT_TRUE(app->Login(QString()));
    EXPECT_EQ(refusal, QStringLiteral("数据文件“%1”是本程序正在使用的数据文件，不能删除！").arg(catalog));
    EXPECT_EQ(app->processEnds, 0);
    if (isPg())
        return;

    // Another program takes the file away while the dialog is open.
    app->SetLoginDialogRunner([&](CSysTab&, bool*) {
        if (++dialogs == 3) {
            db.Close();
            QFile::remove(catalog);
        }
        return false;
    });
    rec.messages.clear();
    EXPECT_FALSE(app->Login(QString()));
    EXPECT_EQ(dialogs, 4);
    EXPECT_EQ(app->processEnds, 1);
    EXPECT_TRUE(rec.messages.contains(QStringLiteral("没有登录任何数据文件，程序将退出。"))) << rec.messages.join(u'|').toStdString();
}

// A re-login asks about a running background task: 返回 keeps everything as it is, 等待 lets
// the task end and then shows the login dialog. The task works on its own connection.
TEST_P(LoginTest, AReloginGoesBackOrWaitsForARunningTask)
{
    ASSERT_TRUE(app->InitInstance({}));
    QSemaphore letGo;
    QString seen;
    CQoThread task = app->StartBackgroundTask(QStringLiteral("数据备份"), [&](CQodbs* conn) {
        seen = conn && conn->IsOpen() ? conn->GetDataFileName(true) : QStringLiteral("<none>");
        letGo.acquire();
    });
    ASSERT_TRUE(task.IsRunning());
    int choice = 2;
    int asked = 0;
    const QoMsgDlgHandler previous = SetQoMsgDlgHandler([&](const QoMsgDlgRequest&) {
        ++asked;
        if (choice == 1)
            letGo.release();
        return choice;
    });

    EXPECT_FALSE(app->Login(QString()));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dialogs, 1);
    ASSERT_NE(GetQoDb(), nullptr);
    EXPECT_TRUE(GetQoDb()->IsOpen());
    EXPECT_TRUE(task.IsRunning());

    choice = 1;
    EXPECT_TRUE(app->Login(QString()));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(dialogs, 2);
    EXPECT_FALSE(task.IsRunning());
    EXPECT_EQ(seen, db.GetDataFileName(true));
    SetQoMsgDlgHandler(previous);
}

// A task that asks or tells the operator through the user-interface thread (the scheduled
// backup's question and message) while that thread waits for the task to end is served: the
// wait ends, the message is shown and the question answered, instead of each side waiting for
// the other for good.
TEST_P(LoginTest, WaitingForATaskServesWhatItAsksAndTells)
{
    ASSERT_TRUE(app->InitInstance({}));
    QSemaphore letGo;
    int answer = 0;
    CQoThread task = app->StartBackgroundTask(QStringLiteral("数据备份"), [&](CQodbs*) {
        letGo.acquire();
        QoShowOnUiThread(QStringLiteral("按例执行备份成功"), int(QoMsgKind::Info));
        answer = QoAskOnUiThread(QStringLiteral("按例需要做数据备份了，现在就做吗？"), QoMsgYesNoCancel);
    });
    ASSERT_TRUE(task.IsRunning());
    rec.answers = {QoAnswerYes};
    // 等待: the task goes on only once the wait has been chosen.
    const QoMsgDlgHandler previous = SetQoMsgDlgHandler([&](const QoMsgDlgRequest&) {
        letGo.release();
        return 1;
    });
    EXPECT_EQ(app->CheckUnfinishedTasks(), 1);
    SetQoMsgDlgHandler(previous);
    EXPECT_FALSE(task.IsRunning());
    EXPECT_EQ(answer, int(QoAnswerYes));
    EXPECT_TRUE(rec.messages.contains(QStringLiteral("按例执行备份成功"))) << rec.messages.join(u'|').toStdString();
    EXPECT_TRUE(rec.questions.contains(QStringLiteral("按例需要做数据备份了，现在就做吗？")));
}

// After a login the scheduled backup runs as the task "数据备份" on a connection and thread of
// its own, with its message shown by the user-interface thread; without the management module's
// archive writer no task starts.
TEST_P(LoginTest, TheScheduledBackupRunsAfterLoginOnItsOwnConnection)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(WriteBackupSettings(GetAppRegPath(), 1, 0, folder.path(), nullptr));
    CSysCsTab last;
    ASSERT_TRUE(last.InsertRow(&db, 0, 1, QStringLiteral("最近一次数据备份时间"), QStringLiteral("20000101"), QString()));
    auto backupTasks = [this] {
        QList<CQoThread> out;
        for (const CQoThread& task : app->Tasks()) {
            if (task.name == QStringLiteral("数据备份"))
                out << task;
        }
        return out;
    };

    SetQoArchiveWriter(nullptr);
    ASSERT_TRUE(app->InitInstance({}));
    EXPECT_TRUE(backupTasks().isEmpty());

    CQodbs* used = nullptr;
    QThread* thread = nullptr;
    QString path;
    QString madeBy;
    SetQoArchiveWriter([&](CQodbs* conn, const QString& p, int, int, const QString& by) {
        used = conn;
        thread = QThread::currentThread();
        path = p;
        madeBy = by;
        QFile out(p);
        return out.open(QIODevice::WriteOnly) && out.write("archive") == 7;
    });
    ASSERT_TRUE(app->Login(QString()));
    const QList<CQoThread> tasks = backupTasks();
    ASSERT_EQ(tasks.size(), 1);
    // The task's message waits for this thread.
    while (!tasks.first().handle->isFinished())
        QCoreApplication::processEvents();
    SetQoArchiveWriter(nullptr);
    ASSERT_NE(used, nullptr);
    EXPECT_NE(used, app->GetDb());
    EXPECT_NE(thread, QThread::currentThread());
    EXPECT_TRUE(path.startsWith(folder.path() + u'/')) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(madeBy, QStringLiteral("系统管理员(101)"));
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("按例执行备份成功，备件：\n") + path});
    rec.messages.clear();
    EXPECT_EQ(scalar(QStringLiteral("Select CSVAL From SysCsTab Where CS=0 And CSN=1")),
              db.GetServerTime(QStringLiteral("%Y%m%d")));
}

TEST_P(LoginTest, CancelledFirstLoginReturnsZeroWithNothingOpen)
{
    choices = {Choice{false, QString()}};
    EXPECT_FALSE(app->Login(QString()));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(GetQoDb(), nullptr);
    EXPECT_EQ(app->RecordCacheGeneration(), 0);

    choices = {Choice{false, QString()}};
    EXPECT_FALSE(app->InitInstance({}));
    EXPECT_EQ(app->MainFrame(), nullptr);
}

TEST_P(LoginTest, AutomaticLoginAfterANewDataFileAsksForItsInformationThenItsOperators)
{
    choices = {Choice{true, QString(), QStringLiteral("101"), true}};
    ASSERT_TRUE(app->InitInstance({}));
    EXPECT_EQ(app->sent, (QList<int>{43108, 43104}));
    // The opening is over when its dialogs come: no busy window stands over them.
    EXPECT_EQ(app->waitShownAtCommand, (QList<bool>{false, false}));
}

TEST_P(LoginTest, LastTreeItemIsRestoredAndAStaleOneKeepsTheDeepestMatch)
{
    CQoRegKey reg;
    ASSERT_TRUE(reg.WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("DTTreeItem"),
                                QStringLiteral("软件功能\n报表")));
    ASSERT_TRUE(app->InitInstance({}));
    EXPECT_EQ(selectedPath(), QStringLiteral("软件功能\n报表"));
    EXPECT_EQ(GetCurrentDataType(), FindDataType(3));
    // Closing the frame stores the selection for the next start.
    selectPath(QStringLiteral("软件功能\n预算"));
    ASSERT_TRUE(app->MainFrame()->close());
    app->ExitInstance();
    app.reset();

    app = std::make_unique<LoginQolt>();
    app->SetLoginDialogRunner([this](CSysTab& record, bool*) {
        record.dbKind = kind;
        record.dataFile = catalog;
        record.server = info.server;
        record.user = info.user;
        record.Operator().LoadOperator(&db, false, false, QStringLiteral("101"));
        return true;
    });
    ASSERT_TRUE(app->InitInstance({}));
    EXPECT_EQ(selectedPath(), QStringLiteral("软件功能\n预算"));
    app->ExitInstance();

    ASSERT_TRUE(reg.WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("DTTreeItem"),
                                QStringLiteral("软件功能\n会计账务\n已删除的功能")));
    EXPECT_TRUE(app->Login(QString()));
    EXPECT_EQ(selectedPath(), QStringLiteral("软件功能\n会计账务"));
}

TEST_P(LoginTest, ReloginToAnotherDataFileMovesTheConnection)
{
    ASSERT_TRUE(app->InitInstance({}));
    const QString first = openFile();

    CQodbs other;
    QString otherCatalog;
    other.SetKind(kind);
    if (isPg()) {
        otherCatalog = serverDatabase();
        ASSERT_FALSE(otherCatalog.isEmpty());
    } else {
        otherCatalog = dir.filePath(QStringLiteral("另一账套.vqd"));
        ASSERT_TRUE(other.CreateDatabase(otherCatalog, info));
    }
    ASSERT_TRUE(other.Open(otherCatalog, info));
    prepare(other);
    other.Close();

    choices = {Choice{true, otherCatalog, QStringLiteral("201")}};
    ASSERT_TRUE(app->Login(QString()));
    ASSERT_NE(GetQoDb(), nullptr);
    EXPECT_EQ(GetQoDb(), app->GetDb());
    EXPECT_TRUE(GetQoDb()->IsOpen());
    EXPECT_NE(openFile(), first);
    EXPECT_EQ(openFile(), other.GetDataFileName(true));
    EXPECT_EQ(app->SysTab().Operator().GetCode(), QStringLiteral("201"));
}

TEST_P(LoginTest, ReloginIsRefusedWhileADocumentIsOpen)
{
    ASSERT_TRUE(app->InitInstance({}));
    rec.messages.clear();
    app->MainFrame()->activateWindow();
    QApplication::setActiveWindow(app->MainFrame());
    QMdiSubWindow* child = app->MainFrame()->MdiArea()->addSubWindow(new QWidget);
    child->show();
    app->MainFrame()->MdiArea()->setActiveSubWindow(child);
    QCoreApplication::processEvents();
    ASSERT_NE(app->MainFrame()->MdiArea()->activeSubWindow(), nullptr);
    app->MainFrame()->OnCommand(43100);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("请关闭当前打开的文档，再执行此功能！")});
    EXPECT_EQ(dialogs, 1);
}

INSTANTIATE_TEST_SUITE_P(Shell, LoginTest, ::testing::Values(int(QoDbLocal), int(QoDbServer)), EngineName);

TEST(LoginFromDesktopTest, AFileNamedOnTheCommandLineIsALocalDataFileWhateverKindWasSaved)
{
    ResetShellSettings();
    MessageRecorder rec;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    LoginQolt app;
    app.RegisterDataTypes();
    const QString file = dir.filePath(QStringLiteral("2024.vqd"));
    {
        CQodbs db(0);
        ASSERT_TRUE(db.CreateDatabase(file, CQoConnInfo(0)));
        ASSERT_EQ(app.CheckTables(&db), 1) << db.GetLastError().toStdString();
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into SysTab (NA,T1,KJ,PY) Values ('某县财政局','甲','乙',2024)")));
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into Opr (OPNO,NA,PSD) Values ('101','系统管理员','')")));
    }
    CQoRegKey reg;
    ASSERT_TRUE(reg.WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("DBType"), QStringLiteral("1")));
    ASSERT_TRUE(reg.WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("Opno"), QStringLiteral("101")));

    int seenKind = -1;
    QString seenFile;
    QString seenOperator = QStringLiteral("unset");
    app.SetLoginDialogRunner([&](CSysTab& record, bool*) {
        seenKind = record.dbKind;
        seenFile = record.dataFile;
        seenOperator = record.Operator().GetCode();
        record.Operator().SetCode(QStringLiteral("101"));
        return true;
    });
    ASSERT_TRUE(app.Login(file));
    EXPECT_EQ(seenKind, 0);
    EXPECT_EQ(seenFile, file);
    // The dialog must ask who is there, even though the settings named an operator.
    EXPECT_TRUE(seenOperator.isEmpty());
    ASSERT_NE(GetQoDb(), nullptr);
    EXPECT_EQ(GetQoDb()->GetKind(), 0);
    EXPECT_EQ(GetQoDb()->GetDataFileName(true), file);
    EXPECT_EQ(app.SysTab().unitName, QStringLiteral("某县财政局"));
    app.ExitInstance();

    // A file that fails the data-file check ends the login before the dialog.
    LoginQolt other;
    other.RegisterDataTypes();
    bool asked = false;
    other.SetLoginDialogRunner([&](CSysTab&, bool*) { return asked = true; });
    rec.messages.clear();
    EXPECT_FALSE(other.Login(dir.filePath(QStringLiteral("2023.vqd"))));
    EXPECT_FALSE(asked);
    EXPECT_FALSE(rec.messages.isEmpty());
    EXPECT_EQ(GetQoDb(), nullptr);
}

} // namespace
