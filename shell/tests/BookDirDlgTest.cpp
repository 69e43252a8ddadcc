#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SysCsTab.h"
#include "shell/BookDirDlg.h"
#include "shell/BookDirHooks.h"
#include "shell/BookDirTree.h"
#include "shell/DbServerDlg.h"
#include "shell/LoginThrottle.h"
#include "shell/NewDataFileHook.h"
#include "shell/Opr.h"
#include "shell/RegSettings.h"
#include "shell/SysTab.h"
#include "shell/tests/ShellDbFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTest>

namespace {

// The new-data-file dialog as the test scripts it: what it was asked, what it answers.
struct ScriptedNewDataFile {
    static inline CQoNewDataFileRequest seen;
    static inline QString resultFile;
    static inline QString resultServer;
    static inline int created = 1;
    static inline int calls = 0;
    static inline QString password;
    static int run(CQoNewDataFileRequest& request, QWidget*)
    {
        ++calls;
        seen = request;
        if (!created)
            return 0;
        request.resultFile = resultFile;
        request.resultServer = resultServer;
        request.loginAsAdmin = 1;
        request.adminPassword = password;
        return 1;
    }
    static void install(const QString& file, const QString& server, int create = 1)
    {
        seen = CQoNewDataFileRequest();
        resultFile = file;
        resultServer = server;
        created = create;
        calls = 0;
        password.clear();
        SetNewDataFileDialog(&run);
    }
};

// A data file of the year 2024 with the administrator "101", "102" 会计 and "103" who has left,
// each with a password: on SQLite the file 单位A/2024.vqd below a root folder, on PostgreSQL
// the database vqd00092024. Failed logins wait on a clock of the test's own, which the waits
// move on, so that nothing really sleeps.
class BookDirDlgTest : public ShellDbTest {
protected:
    void SetUp() override
    {
        ShellDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CSysTab row;
        row.SetName(QStringLiteral("某县财政局"));
        row.GetStr(CSysTab::ColMaster) = QStringLiteral("王五");
        row.GetStr(CSysTab::ColManager) = QStringLiteral("赵六");
        row.SetYear(2024);
        ASSERT_EQ(CQordsSql::Insert(row, &db, 0), 1) << db.GetLastError().toStdString();
        ASSERT_TRUE(app->WriteDataFileVersion(&db));
        addOperator(QStringLiteral("101"), QStringLiteral("管理员"), kAdminPassword);
        addOperator(QStringLiteral("102"), QStringLiteral("会计"), QStringLiteral("abc123"));
        addOperator(QStringLiteral("103"), QStringLiteral("出纳"), QStringLiteral("pass"));
        ASSERT_TRUE(COpr::SetLeft(&db, QStringLiteral("103"), true));
        db.Close();
        if (isPg()) {
            // Other cases of the run make and list server data files at the same time.
            names = std::make_unique<PgTestLock>(kPgDataFileNamesLock);
            fileName = QStringLiteral("vqd00092024");
            ASSERT_TRUE(PgTestServer::shared().exec(QStringLiteral("postgres"),
                                                    QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(catalog, fileName)));
            WriteAdoLinkSettings(QoDbServer, info.server, info.user, QStringLiteral("postgres"));
            accountSet = QStringLiteral("0009");
        } else {
            root = dir.filePath(QStringLiteral("根"));
            accountSet = root + QStringLiteral("/单位A");
            ASSERT_TRUE(QDir().mkpath(accountSet));
            fileName = accountSet + QStringLiteral("/2024.vqd");
            ASSERT_TRUE(QFile::rename(catalog, fileName));
        }
        SetComparePasswordHandler({});
        SetNewDataFileDialog(nullptr);
        clock = 0;
        waits.clear();
        CLoginThrottle::Shared().SetClock([this] { return clock; },
                                          [this](qint64 ms) {
                                              waits << ms;
                                              waitedDisabled << (waitingDialog && !waitingDialog->isEnabled());
                                              clock += ms;
                                          });
    }

    void TearDown() override
    {
        CLoginThrottle::Shared().SetClock({}, {});
        SetNewDataFileDialog(nullptr);
        if (isPg() && !fileName.isEmpty())
            PgTestServer::shared().exec(QStringLiteral("postgres"),
                                        QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(fileName));
        ShellDbTest::TearDown();
    }

    void addOperator(const QString& code, const QString& name, const QString& password)
    {
        COpr opr;
        opr.SetCode(code);
        opr.SetName(name);
        opr.GetStr(COpr::ColPassword) = password;
        QList<CQords> rows{opr};
        ASSERT_TRUE(COpr::InsertRecords(&db, rows)) << db.GetLastError().toStdString();
    }

    // The application's record as the login hands it over: the last data file of this kind.
    CSysTab lastLogin(int mode, const QString& oprCode = QStringLiteral("101"))
    {
        CSysTab r;
        r.dbKind = kind;
        r.loginMode = mode;
        r.rootDir = root.isEmpty() ? dir.path() : root;
        if (isPg()) {
            r.server = info.server;
            r.catalogue = fileName;
        } else {
            r.dataFile = fileName;
        }
        r.Operator().SetCode(oprCode);
        return r;
    }

    void fillDirect(CBookDirDlg& dlg, const QString& code, const QString& password, const QString& year = QStringLiteral("2024"))
    {
        dlg.AccountSetEdit()->setText(accountSet);
        dlg.YearEdit()->setText(year);
        dlg.OperatorEdit()->setText(code);
        dlg.PasswordEdit()->setText(password);
    }

    CQoConnInfo PgOrLocal() const { return isPg() ? info : CQoConnInfo(QoDbLocal); }

    static inline const QString kAdminPassword = QStringLiteral("adm1n");
    QString root;
    QString accountSet;
    QString fileName;
    qint64 clock = 0;
    QList<qint64> waits;
    QList<bool> waitedDisabled;
    QWidget* waitingDialog = nullptr;
    std::unique_ptr<PgTestLock> names;
};

TEST_P(BookDirDlgTest, DirectLoginOpensTheNamedFileForTheOperator)
{
    CBookDirDlg dlg(lastLogin(1));
    dlg.show();
    fillDirect(dlg, QStringLiteral("102"), QStringLiteral("ABC123")); // letter case does not count
    dlg.OnOK();
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << rec.messages.join(u'|').toStdString();
    EXPECT_TRUE(rec.messages.isEmpty());
    const CSysTab& chosen = dlg.Record();
    EXPECT_EQ(chosen.dataFile, fileName);
    EXPECT_EQ(chosen.Operator().GetCode(), QStringLiteral("102"));
    EXPECT_EQ(chosen.operatorName, QStringLiteral("会计"));
    EXPECT_EQ(chosen.unitName, QStringLiteral("某县财政局"));
    EXPECT_EQ(chosen.Year(), 2024);
    EXPECT_FALSE(dlg.NewDataFile());
    ASSERT_NE(chosen.Connection(), nullptr);
    EXPECT_FALSE(chosen.Connection()->IsOpen()); // the application opens its own
}

// Enter in the password field logs in, in either mode; in another field it moves on.
TEST_P(BookDirDlgTest, EnterInThePasswordFieldLogsIn)
{
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        CBookDirDlg dlg(lastLogin(mode, QStringLiteral("102")));
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        if (mode == 1) {
            fillDirect(dlg, QStringLiteral("102"), QStringLiteral("abc123"));
            dlg.OperatorEdit()->setFocus();
            QTest::keyClick(dlg.OperatorEdit(), Qt::Key_Return);
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_NE(dlg.result(), QDialog::Accepted);
        } else {
            ASSERT_EQ(dlg.OperatorCombo()->currentText(), QStringLiteral("102 会计"));
            dlg.PasswordEdit()->setText(QStringLiteral("abc123"));
        }
        dlg.PasswordEdit()->setFocus();
        QTest::keyClick(dlg.PasswordEdit(), Qt::Key_Return);
        ASSERT_EQ(dlg.result(), QDialog::Accepted) << rec.messages.join(u'|').toStdString();
        EXPECT_EQ(dlg.Record().Operator().GetCode(), QStringLiteral("102"));
        EXPECT_EQ(dlg.Record().loginMode, mode);
    }
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
}

// A later start proposes the operator who logged in last, not the administrator.
TEST_P(BookDirDlgTest, ALaterStartProposesTheLastOperator)
{
    CSysTab last = lastLogin(1, QStringLiteral("102"));
    last.operatorCode = QStringLiteral("102");
    last.WriteLoginSettings();
    CSysTab next;
    next.ReadLoginSettings();
    EXPECT_EQ(next.Operator().GetCode(), QStringLiteral("102"));
    CBookDirDlg dlg(next);
    dlg.show();
    EXPECT_EQ(dlg.OperatorEdit()->text(), QStringLiteral("102"));
}

struct Refusal {
    const char* code;
    const char* password;
    const char* year;
    const char* message;
    int focus; // control id that gets the focus
};

TEST_P(BookDirDlgTest, DirectLoginRefusals)
{
    const Refusal cases[] = {
        {"102", "abc124", "2024", "操作员密码不正确！", 1049},
        {"102", "", "2024", "操作员密码不正确！", 1049},
        {"103", "pass", "2024", "该操作员已经离职！", 1053},
        {"", "", "2024", "未选择操作员！", 1053},
        // A code that names nobody reads like a wrong password.
        {"555", "abc123", "2024", "操作员密码不正确！", 1049},
        // The built-in operators hold no row in the data file and cannot log in.
        {"001", "", "2024", "操作员密码不正确！", 1049},
        {"102", "abc123", "24", "指定的年度不正确！", 1054},
        {"102", "abc123", "", "没有指定年度！", 1054},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.message);
        rec.messages.clear();
        CBookDirDlg dlg(lastLogin(1));
        dlg.show();
        fillDirect(dlg, QString::fromUtf8(c.code), QString::fromUtf8(c.password), QString::fromUtf8(c.year));
        dlg.OnOK();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_TRUE(dlg.isVisible());
        ASSERT_EQ(rec.messages.size(), 1);
        EXPECT_EQ(rec.messages.first(), QString::fromUtf8(c.message));
        ASSERT_NE(dlg.focusWidget(), nullptr);
        EXPECT_EQ(GetCtrlId(dlg.focusWidget()), c.focus);
        if (dlg.Record().Connection()) {
            EXPECT_FALSE(dlg.Record().Connection()->IsOpen());
        }
    }
}

TEST_P(BookDirDlgTest, ReLoginOfTheSameOperatorStillNeedsHisPassword)
{
    CSysTab current = lastLogin(1, QStringLiteral("102"));
    {
        CQodbs conn(kind);
        ASSERT_TRUE(conn.Open(fileName, PgOrLocal()));
        ASSERT_EQ(current.Operator().SelectByCode(&conn, QStringLiteral("102")), 1);
    }
    current.operatorName = QStringLiteral("会计");
    CBookDirDlg dlg(current);
    dlg.show();
    EXPECT_EQ(dlg.OperatorEdit()->text(), QStringLiteral("102"));
    fillDirect(dlg, QStringLiteral("102"), QString());
    dlg.OnOK();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("操作员密码不正确！")});
}

TEST_P(BookDirDlgTest, ListModeShowsTheFileAndPreselectsTheSecondOperator)
{
    // The operator of the last login is not in this file: the second of the list is offered.
    CBookDirDlg dlg(lastLogin(0, QStringLiteral("999")));
    dlg.show();
    CBookDirTree* tree = dlg.Tree();
    ASSERT_TRUE(tree->isVisible());
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("2024 年"));
    ASSERT_NE(tree->currentItem()->parent(), nullptr);
    EXPECT_EQ(tree->currentItem()->parent()->text(0),
              isPg() ? QStringLiteral("0009 某县财政局") : QStringLiteral("单位A"));
    QComboBox* operators = dlg.OperatorCombo();
    ASSERT_EQ(operators->count(), 3);
    EXPECT_EQ(operators->itemText(0), QStringLiteral("101 管理员"));
    EXPECT_EQ(operators->currentText(), QStringLiteral("102 会计"));

    dlg.PasswordEdit()->setText(QStringLiteral("abc123"));
    dlg.OnOK();
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << rec.messages.join(u'|').toStdString();
    EXPECT_EQ(dlg.Record().Operator().GetCode(), QStringLiteral("102"));
    EXPECT_EQ(dlg.Record().loginMode, 0);
}

// A label without a field to lead to shows the "&" of its access key as a character.
TEST_P(BookDirDlgTest, TheLabelsOfListModeLeadToTheirFieldsByTheirAccessKeys)
{
    CBookDirDlg dlg(lastLogin(0));
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    int keyed = 0;
    for (QLabel* label : dlg.findChildren<QLabel*>()) {
        if (!label->isVisible() || !label->text().contains(u'&'))
            continue;
        ++keyed;
        EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
    }
    EXPECT_EQ(keyed, 2); // 操作员 and 密码
    struct Key {
        Qt::Key key;
        QWidget* field;
    } keys[] = {{Qt::Key_K, dlg.PasswordEdit()}, {Qt::Key_C, dlg.OperatorCombo()}};
    for (const Key& k : keys) {
        dlg.Tree()->setFocus();
        QTest::keyClick(&dlg, k.key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), k.field) << char(k.key);
    }
}

TEST_P(BookDirDlgTest, ListModeRefusesAnAccountSetThatIsNoDataFile)
{
    CBookDirDlg dlg(lastLogin(0));
    dlg.show();
    CBookDirTree* tree = dlg.Tree();
    ASSERT_NE(tree->currentItem(), nullptr);
    QTreeWidgetItem* set = tree->currentItem()->parent();
    ASSERT_NE(set, nullptr);
    tree->setCurrentItem(set);
    EXPECT_EQ(dlg.OperatorCombo()->count(), 0);
    EXPECT_EQ(tree->IsCmdEnabled(QoCmd::Open), 0);
    const auto menu = tree->PrepareContextMenu();
    QStringList texts;
    QList<int> ids;
    for (QAction* a : menu->actions()) {
        if (const int id = CommandIdOf(a)) {
            ids << id;
            texts << a->text();
        }
    }
    for (int gone : {QoCmd::Cut, QoCmd::Copy, QoCmd::Paste})
        EXPECT_FALSE(ids.contains(gone));
    ASSERT_TRUE(ids.contains(CBookDirTree::CmdYearCarry));
    EXPECT_EQ(ids.indexOf(CBookDirTree::CmdYearCarry) + 1, ids.indexOf(QoCmd::New));
    ASSERT_TRUE(ids.contains(QoCmd::Modify));
    EXPECT_EQ(texts[ids.indexOf(QoCmd::Modify)], isPg() ? QStringLiteral("修改账套号(&M) ...\tCtrl+M")
                                                        : QStringLiteral("重置账套根位置(&M) ...\tCtrl+M"));
    dlg.OnOK();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("不是有效的年度数据文件！")});
}

TEST_P(BookDirDlgTest, ANewDataFileLogsInAtOnceAsTheAdministrator)
{
    ScriptedNewDataFile::install(fileName, isPg() ? info.server : QString());
    ScriptedNewDataFile::password = kAdminPassword;
    CBookDirDlg dlg(lastLogin(1, QStringLiteral("102")));
    dlg.show();
    fillDirect(dlg, QStringLiteral("102"), QStringLiteral("wrong"));
    dlg.NewDataFile(0);
    const CQoNewDataFileRequest& seen = ScriptedNewDataFile::seen;
    EXPECT_EQ(seen.kind, kind);
    EXPECT_EQ(seen.yearCarry, 0);
    EXPECT_EQ(seen.fileText, fileName);
    if (isPg()) {
        EXPECT_EQ(seen.info.server, info.server);
    }
    // The dialog posts itself OK.
    QCoreApplication::processEvents();
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << rec.messages.join(u'|').toStdString();
    EXPECT_TRUE(dlg.NewDataFile());
    EXPECT_EQ(dlg.Record().Operator().GetCode(), QStringLiteral("101"));
}

TEST_P(BookDirDlgTest, TheAdministratorLoginAfterANewFileStillChecksHisPassword)
{
    {
        CQodbs conn(kind);
        ASSERT_TRUE(conn.Open(fileName, PgOrLocal()));
        ASSERT_TRUE(conn.Execute(QStringLiteral("Delete From Opr Where OPNO='101'")));
        COpr admin;
        admin.SetCode(QStringLiteral("101"));
        admin.SetName(QStringLiteral("管理员"));
        admin.GetStr(COpr::ColPassword) = QStringLiteral("secret");
        QList<CQords> rows{admin};
        ASSERT_TRUE(COpr::InsertRecords(&conn, rows));
    }
    ScriptedNewDataFile::install(fileName, isPg() ? info.server : QString());
    CBookDirDlg dlg(lastLogin(1));
    dlg.show();
    fillDirect(dlg, QStringLiteral("101"), QString());
    dlg.NewDataFile(0);
    QCoreApplication::processEvents();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("操作员密码不正确！")});

    // The password the creator has just set lets him in.
    ScriptedNewDataFile::install(fileName, isPg() ? info.server : QString());
    ScriptedNewDataFile::password = QStringLiteral("secret");
    CBookDirDlg again(lastLogin(1));
    again.show();
    fillDirect(again, QStringLiteral("101"), QString());
    again.NewDataFile(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(again.result(), QDialog::Accepted) << rec.messages.join(u'|').toStdString();
    EXPECT_TRUE(again.NewDataFile());
}

TEST_P(BookDirDlgTest, YearCarryWithOnlyTheServerSelectedIsRefused)
{
    if (!isPg()) {
        GTEST_SKIP() << "a server item exists on the server kind only";
    }
    ScriptedNewDataFile::install(QString(), QString(), 0);
    CBookDirDlg dlg(lastLogin(0));
    dlg.show();
    dlg.Tree()->setCurrentItem(dlg.Tree()->topLevelItem(0));
    dlg.NewDataFile(1);
    EXPECT_EQ(ScriptedNewDataFile::calls, 0);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("应该选择一个待结转的账套！")});
    rec.messages.clear();
    dlg.NewDataFile(0);
    EXPECT_EQ(ScriptedNewDataFile::calls, 1);
    EXPECT_TRUE(rec.messages.isEmpty());
}

TEST_P(BookDirDlgTest, AnOlderDataFileIsUpgradedOnlyWithTheAdministratorsConsent)
{
    {
        CQodbs conn(kind);
        ASSERT_TRUE(conn.Open(fileName, PgOrLocal()));
        ASSERT_TRUE(WriteDataFileVersion(&conn, app->ProductKind(), kind, 15, 6, QStringLiteral("旧版")));
    }
    int asked = 0;
    SetComparePasswordHandler([&](CQodbs*, const COpr& admin, const QString&, QWidget*) {
        ++asked;
        return admin.GetCode() == QStringLiteral("101");
    });
    // Declining the question leaves the file as it was.
    CBookDirDlg first(lastLogin(1));
    first.show();
    fillDirect(first, QStringLiteral("101"), kAdminPassword);
    first.OnOK();
    EXPECT_NE(first.result(), QDialog::Accepted);
    ASSERT_EQ(rec.questions.size(), 1);
    EXPECT_TRUE(rec.questions.first().endsWith(QStringLiteral("要升级数据吗？")));
    EXPECT_EQ(asked, 0);

    rec.answers.push_back(QoAnswerYes);
    CBookDirDlg second(lastLogin(1));
    second.show();
    fillDirect(second, QStringLiteral("101"), kAdminPassword);
    second.OnOK();
    ASSERT_EQ(second.result(), QDialog::Accepted) << rec.messages.join(u'|').toStdString();
    EXPECT_EQ(asked, 1);
    CQodbs conn(kind);
    ASSERT_TRUE(conn.Open(fileName, PgOrLocal()));
    int version = 0;
    int build = 0;
    EXPECT_EQ(app->CheckDataFileVersion(&conn, &version, &build), 0);
}

// Operators whose stored password is empty (an older or hand-edited file) wait for the
// administrator to give them one; an empty password never logs in.
TEST_P(BookDirDlgTest, AnOperatorWithoutAPasswordCannotLogIn)
{
    {
        CQodbs conn(kind);
        ASSERT_TRUE(conn.Open(fileName, PgOrLocal()));
        ASSERT_TRUE(conn.Execute(QStringLiteral("Insert Into Opr(OPNO,NA,PSD) Values('104','空白','')")));
        ASSERT_TRUE(conn.Execute(QStringLiteral("Insert Into Opr(OPNO,NA,PSD) Values('105','未设',NULL)")));
    }
    for (const char* code : {"104", "105"}) {
        SCOPED_TRACE(code);
        rec.messages.clear();
        CBookDirDlg dlg(lastLogin(1));
        dlg.show();
        fillDirect(dlg, QString::fromLatin1(code), QString());
        dlg.OnOK();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(rec.messages, QStringList{QStringLiteral("操作员密码不正确！")});
    }
}

TEST_P(BookDirDlgTest, FailedLoginsMakeTheNextTryOfThatOperatorWaitLonger)
{
    struct Step {
        const char* code;
        const char* password;
        qint64 wait;   // what this try waited first
        bool accepted;
    };
    // The test's clock moves on only by the waits. 555 names nobody: its failures count like
    // anyone's, apart from 102's.
    const Step steps[] = {
        {"102", "wrong1", 0, false},
        {"102", "wrong2", 1000, false},
        {"102", "wrong3", 2000, false},
        {"555", "wrong4", 0, false},
        {"102", "abc123", 4000, true},
        // A success starts the count again.
        {"102", "wrong6", 0, false},
        {"102", "wrong7", 1000, false},
        // 555's first failure is long past; its second one costs two seconds.
        {"555", "wrong8", 0, false},
        {"555", "wrong9", 2000, false},
    };
    QStringList refusals;
    QList<int> focus;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.code) + " " + step.password);
        rec.messages.clear();
        waits.clear();
        waitedDisabled.clear();
        CBookDirDlg dlg(lastLogin(1));
        waitingDialog = &dlg;
        dlg.show();
        fillDirect(dlg, QString::fromLatin1(step.code), QString::fromLatin1(step.password));
        dlg.OnOK();
        waitingDialog = nullptr;
        EXPECT_EQ(dlg.result() == QDialog::Accepted, step.accepted) << rec.messages.join(u'|').toStdString();
        EXPECT_EQ(waits, step.wait ? QList<qint64>{step.wait} : QList<qint64>{});
        // Nothing can be typed or pressed while it waits.
        EXPECT_EQ(waitedDisabled, step.wait ? QList<bool>{true} : QList<bool>{});
        EXPECT_TRUE(dlg.isEnabled());
        if (!step.accepted) {
            refusals << rec.messages;
            focus << (dlg.focusWidget() ? GetCtrlId(dlg.focusWidget()) : 0);
        }
    }
    // A missing operator and a wrong password read the same.
    EXPECT_EQ(refusals, QStringList(8, QStringLiteral("操作员密码不正确！")));
    EXPECT_EQ(focus, QList<int>(8, 1049));

    // Time that has passed since the last failure counts towards the wait.
    clock += 5000;
    waits.clear();
    CBookDirDlg later(lastLogin(1));
    later.show();
    fillDirect(later, QStringLiteral("102"), QStringLiteral("abc123"));
    later.OnOK();
    EXPECT_EQ(later.result(), QDialog::Accepted);
    EXPECT_TRUE(waits.isEmpty());
}

TEST(LoginThrottle, TheWaitDoublesUpToHalfAMinute)
{
    const std::pair<int, qint64> cases[] = {{0, 0}, {1, 1000}, {2, 2000}, {3, 4000}, {5, 16000}, {6, 30000}, {40, 30000}};
    for (const auto& [failures, delay] : cases)
        EXPECT_EQ(CLoginThrottle::DelayAfter(failures), delay) << failures;
    // One data file under two spellings is one; another file or another operator is another.
    EXPECT_EQ(CLoginThrottle::Key(0, QString(), QStringLiteral("/d/单位/../单位/2024.vqd"), QStringLiteral("102")),
              CLoginThrottle::Key(0, QString(), QStringLiteral("/d/单位/2024.vqd"), QStringLiteral("102")));
    EXPECT_NE(CLoginThrottle::Key(1, QStringLiteral("h"), QStringLiteral("vqd00012024"), QStringLiteral("102")),
              CLoginThrottle::Key(1, QStringLiteral("h"), QStringLiteral("vqd00022024"), QStringLiteral("102")));
    EXPECT_NE(CLoginThrottle::Key(1, QStringLiteral("h"), QStringLiteral("vqd00012024"), QStringLiteral("102")),
              CLoginThrottle::Key(1, QStringLiteral("h"), QStringLiteral("vqd00012024"), QStringLiteral("101")));
}

// The dialog with the folder picker and the server settings dialog answered by the test.
class ScriptedBookDirDlg : public CBookDirDlg {
public:
    using CBookDirDlg::CBookDirDlg;
    QString folder;
    CQoConnInfo server;
    int serverDlgRuns = 0;

protected:
    QString ChooseFolder(const QString&, const QString&) override { return folder; }
    bool RunServerDlg(CQoODBCUserDlg& dlg) override
    {
        ++serverDlgRuns;
        dlg.info = server;
        return true;
    }
};

TEST_P(BookDirDlgTest, TheServerPasswordServesTheSessionAndIsNeverSaved)
{
    if (!isPg()) {
        GTEST_SKIP() << "server connections belong to the server kind";
    }
    ScriptedBookDirDlg dlg(lastLogin(1));
    dlg.show();
    dlg.server = info;
    dlg.server.password = QStringLiteral("sekret-pw");
    dlg.ConnectToServer(true);
    EXPECT_EQ(dlg.serverDlgRuns, 1);
    EXPECT_EQ(dlg.ServerInfo().password, QStringLiteral("sekret-pw"));
    EXPECT_EQ(dlg.ServerInfo().server, info.server);
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("verolan"));
    settings.sync();
    QFile file(settings.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_FALSE(saved.contains("sekret-pw"));
    EXPECT_TRUE(saved.contains(info.user.toUtf8()));

    // Without force a server that answers needs no dialog.
    dlg.ConnectToServer(false);
    EXPECT_EQ(dlg.serverDlgRuns, 1);

    // A later login of the same program run (登录数据文件, the login after a restore) knows it.
    CBookDirDlg later(lastLogin(1));
    EXPECT_EQ(later.ServerInfo().password, QStringLiteral("sekret-pw"));
    EXPECT_EQ(later.ServerInfo().user, info.user);
    CBookDirDlg::ForgetSessionServers();
    EXPECT_TRUE(CBookDirDlg(lastLogin(1)).ServerInfo().password.isEmpty());
}

// After a login on the server, choosing SQLite again shows the data file of the last local
// login, not the server database's name in the account-set field.
TEST_P(BookDirDlgTest, SqliteAfterAServerLoginComesBackToTheLastLocalFile)
{
    if (!isPg()) {
        GTEST_SKIP() << "the case starts from a login on the server";
    }
    const QString localSet = dir.filePath(QStringLiteral("单位B"));
    ASSERT_TRUE(QDir().mkpath(localSet));
    QFile yearFile(localSet + QStringLiteral("/2023.vqd"));
    ASSERT_TRUE(yearFile.open(QIODevice::WriteOnly));
    yearFile.close();
    CSysTab local;
    local.dbKind = QoDbLocal;
    local.rootDir = dir.path();
    local.dataFile = yearFile.fileName();
    local.WriteLoginSettings();

    // The application's record of a server login names the database where a local one has its file.
    CSysTab onServer = lastLogin(1);
    onServer.dataFile = fileName;
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        onServer.loginMode = mode;
        CBookDirDlg dlg(onServer);
        dlg.show();
        dlg.SetKind(QoDbLocal);
        if (mode == 1) {
            EXPECT_EQ(dlg.AccountSetEdit()->text(), localSet);
            EXPECT_EQ(dlg.YearEdit()->text(), QStringLiteral("2023"));
        } else
            EXPECT_FALSE(dlg.AccountSetEdit()->text().contains(QStringLiteral("0009")));
        QString name;
        QString server;
        dlg.GetDataFileChoice(name, server);
        EXPECT_FALSE(name.contains(fileName)) << name.toStdString();
        EXPECT_FALSE(name.endsWith(QStringLiteral("0009"))) << name.toStdString();
    }
}

// Choosing the server kind before any server is set up connects nowhere; the dialog says where
// to set one.
TEST_P(BookDirDlgTest, NoServerIsConnectedToBeforeOneIsSetUp)
{
    if (isPg()) {
        GTEST_SKIP() << "the case starts from local data files with no server set up";
    }
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        rec.messages.clear();
        CBookDirDlg dlg(lastLogin(mode));
        dlg.show();
        dlg.SetKind(QoDbServer);
        ASSERT_EQ(rec.messages.size(), 1) << rec.messages.join(u'|').toStdString();
        EXPECT_TRUE(rec.messages.first().startsWith(QStringLiteral("还没有设置PostgreSQL数据库服务器。")));
        EXPECT_TRUE(rec.messages.first().contains(mode == 0 ? QStringLiteral("B.配置") : QStringLiteral("“数据源”旁的“…”")));
        EXPECT_EQ(dlg.OperatorCombo()->count(), 0);
        if (mode == 0) {
            ASSERT_EQ(dlg.Tree()->topLevelItemCount(), 1);
            EXPECT_EQ(dlg.Tree()->topLevelItem(0)->childCount(), 0);
        } else {
            // Logging in says the same instead of trying a server.
            dlg.AccountSetEdit()->setText(QStringLiteral("0001"));
            dlg.YearEdit()->setText(QStringLiteral("2024"));
            dlg.PasswordEdit()->setText(QStringLiteral("x"));
            rec.messages.clear();
            dlg.OnOK();
            EXPECT_NE(dlg.result(), QDialog::Accepted);
            ASSERT_EQ(rec.messages.size(), 1) << rec.messages.join(u'|').toStdString();
            EXPECT_TRUE(rec.messages.first().startsWith(QStringLiteral("还没有设置数据库服务器")));
        }
    }
}

TEST_P(BookDirDlgTest, AnotherRootFolderRefillsTheTree)
{
    if (isPg()) {
        GTEST_SKIP() << "root folders belong to local data files";
    }
    ScriptedBookDirDlg dlg(lastLogin(0));
    dlg.show();
    ASSERT_EQ(dlg.Tree()->topLevelItem(0)->text(0), root);
    dlg.folder = accountSet;
    dlg.OnConfigure();
    EXPECT_EQ(dlg.RootDir(), accountSet);
    QTreeWidgetItem* top = dlg.Tree()->topLevelItem(0);
    EXPECT_EQ(top->text(0), accountSet);
    ASSERT_EQ(top->childCount(), 1);
    EXPECT_EQ(top->child(0)->text(0), QStringLiteral("2024 年"));
    EXPECT_EQ(dlg.Tree()->currentItem(), top->child(0));

    // The same folder in other letter case changes nothing.
    dlg.folder = accountSet.toUpper();
    dlg.OnConfigure();
    EXPECT_EQ(dlg.RootDir(), accountSet);
}

// The list with the data file selected and an operator of the list chosen by code.
void chooseOperator(CBookDirDlg& dlg, const QString& code, const QString& password)
{
    QComboBox* list = dlg.OperatorCombo();
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemText(i).startsWith(code + u' '))
            list->setCurrentIndex(i);
    }
    dlg.PasswordEdit()->setText(password);
}

// Deleting takes the administrator of the very data file with his password, asks first, and
// never takes the file from somebody who works in it.
TEST_P(BookDirDlgTest, DeletingADataFileNeedsItsAdministratorAndNobodyInside)
{
    const auto exists = [&] {
        CQodbs probe(kind);
        CQoShowErrors quiet(&probe, false);
        if (!isPg())
            return QFileInfo::exists(fileName);
        return probe.Open(QLatin1String(kQoMaintenanceDb), info) && probe.DatabaseExists(fileName);
    };
    CBookDirDlg dlg(lastLogin(0));
    dlg.show();
    ASSERT_GT(dlg.OperatorCombo()->count(), 0);
    EXPECT_EQ(dlg.Tree()->IsCmdEnabled(QoCmd::Delete), 1);

    struct Refusal {
        const char* code;
        QString password;
        QString message;
    };
    const Refusal refusals[] = {
        {"102", QStringLiteral("abc123"), QStringLiteral("请选择系统管理操作员“101”，并输入其密码！")},
        {"101", QStringLiteral("wrong"), QStringLiteral("系统操作员密码有误，请重输！")},
    };
    for (const Refusal& r : refusals) {
        rec.messages.clear();
        chooseOperator(dlg, QString::fromLatin1(r.code), r.password);
        dlg.DeleteSelected();
        EXPECT_EQ(rec.messages, QStringList{r.message}) << r.code;
        EXPECT_TRUE(rec.questions.isEmpty()) << r.code;
        EXPECT_TRUE(exists()) << r.code;
    }

    // The right password: the question comes first, and No keeps the file.
    rec.messages.clear();
    chooseOperator(dlg, QStringLiteral("101"), kAdminPassword);
    dlg.DeleteSelected();
    EXPECT_EQ(rec.questions, QStringList{QStringLiteral("真的要删除下列数据文件吗？\n\t") + fileName});
    EXPECT_TRUE(rec.messages.isEmpty());
    EXPECT_TRUE(exists());

    // Somebody working in it keeps it, and is told before anything is asked: another connection,
    // and on a local file another program that holds it.
    const QString inUse = QStringLiteral("数据文件“%1”正在被使用，不能删除！请等别人退出该数据文件后再试。").arg(fileName);
    {
        CQodbs user(kind);
        ASSERT_TRUE(user.Open(fileName, PgOrLocal()));
        rec.questions.clear();
        dlg.DeleteSelected();
        EXPECT_EQ(rec.messages, QStringList{inUse});
        EXPECT_TRUE(rec.questions.isEmpty());
        EXPECT_TRUE(exists());
        COpr opr;
        EXPECT_EQ(CQordsSql::Select(opr, &user, 0, QStringLiteral("Where OPNO='102'")), 1);
    }
    if (!isPg()) {
        QProcess holder;
        holder.start(QStringLiteral("flock"), {QStringLiteral("-o"), QStringLiteral("-s"), fileName, QStringLiteral("-c"),
                                                QStringLiteral("echo held; exec cat")});
        ASSERT_TRUE(holder.waitForReadyRead(5000) && holder.readAll().startsWith("held"));
        rec.messages.clear();
        dlg.DeleteSelected();
        EXPECT_EQ(rec.messages, QStringList{inUse});
        EXPECT_TRUE(exists());
        holder.kill();
        holder.waitForFinished();
    } else {
        // The server lists a closed session until its process has gone, which a busy machine
        // may take a while to do: the delete below is tried once nobody else is listed.
        CQodbs master(QoDbServer);
        ASSERT_TRUE(master.Open(QString::fromLatin1(kQoMaintenanceDb), info));
        QTRY_VERIFY_WITH_TIMEOUT(master.CountOtherSessions({fileName}) <= 0, 60000);
    }

    rec.messages.clear();
    const QString trash = TestEnv::tempRoot() + QStringLiteral("/data/Trash/files");
    const qsizetype trashed = QDir(trash).entryList(QDir::Files).size();
    rec.answers.push_back(QoAnswerYes);
    dlg.DeleteSelected();
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("下列数据文件已被删除！\n\t") + fileName});
    EXPECT_FALSE(exists());
    if (!isPg()) {
        EXPECT_EQ(QDir(trash).entryList(QDir::Files).size(), trashed + 1);
    }
}

// With only the server selected, 删除 forgets the saved connection and touches no database.
TEST_P(BookDirDlgTest, DeletingTheServerItemForgetsItsSavedConnectionOnly)
{
    if (!isPg()) {
        GTEST_SKIP() << "a server item exists on the server kind only";
    }
    CBookDirDlg dlg(lastLogin(0));
    dlg.show();
    dlg.Tree()->setCurrentItem(dlg.Tree()->topLevelItem(0));
    rec.answers.push_back(QoAnswerYes);
    dlg.DeleteSelected();
    EXPECT_EQ(rec.questions, QStringList{QStringLiteral("真的要删除“%1”这个数据库连接吗？").arg(info.server)});
    QString server = info.server;
    QString user;
    QString catalogue;
    EXPECT_FALSE(ReadAdoLinkSettings(QoDbServer, server, user, catalogue));
    CQodbs probe(kind);
    ASSERT_TRUE(probe.Open(QLatin1String(kQoMaintenanceDb), info));
    EXPECT_TRUE(probe.DatabaseExists(fileName));
}

// The batch upgrade: every data file of the list, each alone and whole; what could not be
// upgraded is named and stays as it was.
TEST_P(BookDirDlgTest, TheBatchUpgradeCountsUpgradedCurrentAndFailedFiles)
{
    struct Case {
        const char* what;
        bool old;         // the second year file is of an older version
        bool noDataFile;  // a file that is no data file lies in the list
        bool held;        // somebody has the older file open
        QString report;   // with "%1" for the name that failed
    };
    const Case cases[] = {
        {"all current", false, false, false, QStringLiteral("升级：无\n不需升级：2个")},
        {"one old, one current, one no data file", true, true, false,
         QStringLiteral("升级：1个\n不需升级：1个\n以下数据文件不能升级：\n%1")},
        {"the old one in use", true, false, true, QStringLiteral("升级：无\n不需升级：1个\n以下数据文件不能升级：\n%1")},
    };
    const QString second = isPg() ? QStringLiteral("vqd00092025") : accountSet + QStringLiteral("/2025.vqd");
    const QString broken = isPg() ? QStringLiteral("vqd00082023") : root + QStringLiteral("/单位B/2023.vqd");
    const auto drop = [&](const QString& name) {
        if (isPg())
            PgTestServer::shared().exec(QStringLiteral("postgres"),
                                        QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        else
            QFile::remove(name);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec.messages.clear();
        drop(second);
        drop(broken);
        if (isPg()) {
            ASSERT_TRUE(PgTestServer::shared().exec(QStringLiteral("postgres"),
                                                    QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(second, fileName)));
        } else {
            ASSERT_TRUE(QFile::copy(fileName, second));
        }
        if (c.old) {
            CQodbs conn(kind);
            ASSERT_TRUE(conn.Open(second, PgOrLocal()));
            ASSERT_TRUE(WriteDataFileVersion(&conn, app->ProductKind(), kind, 15, 6, QStringLiteral("旧版")));
        }
        if (c.noDataFile) {
            if (isPg()) {
                ASSERT_TRUE(PgTestServer::shared().exec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE ") + broken));
            } else {
                ASSERT_TRUE(QDir().mkpath(QFileInfo(broken).path()));
                QFile text(broken);
                ASSERT_TRUE(text.open(QIODevice::WriteOnly));
                text.write("这不是数据文件");
            }
        }
        CQodbs user(kind);
        if (c.held) {
            ASSERT_TRUE(user.Open(second, PgOrLocal()));
        }

        CBookDirDlg dlg(lastLogin(0));
        dlg.show();
        rec.answers.push_back(QoAnswerYes);
        dlg.OnBatchUpgrade();
        ASSERT_EQ(rec.questions.size(), 1);
        rec.questions.clear();
        EXPECT_EQ(rec.messages, QStringList{c.report.contains(QStringLiteral("%1"))
                                                ? c.report.arg(c.noDataFile ? broken : second)
                                                : c.report});
        user.Close();
        if (c.old) {
            CQodbs conn(kind);
            ASSERT_TRUE(conn.Open(second, PgOrLocal()));
            int version = 0;
            int build = 0;
            EXPECT_EQ(app->CheckDataFileVersion(&conn, &version, &build), c.held ? 1 : 0);
        }
    }
    drop(second);
    drop(broken);
}

// 修改账套号 on a server year hands the number and the year to the renumbering dialog and
// shows the year under its new number.
TEST_P(BookDirDlgTest, RenumberingAYearKeepsTheYearInTheNewName)
{
    if (!isPg()) {
        GTEST_SKIP() << "account-set numbers exist on the server only";
    }
    QString seenNumber;
    int seenYear = 0;
    SetRenumberHandler([&](const CQoConnInfo&, const QString& current, int year, QString* next, QWidget*) {
        seenNumber = current;
        seenYear = year;
        *next = QStringLiteral("0002");
        return PgTestServer::shared().exec(QStringLiteral("postgres"),
                                           QStringLiteral("ALTER DATABASE %1 RENAME TO vqd00022024").arg(fileName));
    });
    CBookDirDlg dlg(lastLogin(0));
    dlg.show();
    dlg.Tree()->ModifyItem();
    SetRenumberHandler({});
    EXPECT_EQ(seenNumber, QStringLiteral("0009"));
    EXPECT_EQ(seenYear, 2024);
    QString name;
    QString server;
    EXPECT_TRUE(dlg.GetDataFileChoice(name, server));
    EXPECT_EQ(name, QStringLiteral("vqd00022024"));
    fileName = name;
}

// The list's menu carries the commands on data files that its kind offers.
TEST_P(BookDirDlgTest, TheMenuOffersTheDataFileCommandsOfItsKind)
{
    CBookDirDlg dlg(lastLogin(0));
    dlg.show();
    const auto menu = dlg.Tree()->PrepareContextMenu();
    QStringList texts;
    QList<int> ids;
    for (QAction* a : menu->actions()) {
        if (const int id = CommandIdOf(a)) {
            ids << id;
            texts << a->text();
        }
    }
    EXPECT_EQ(texts.value(ids.indexOf(CBookDirTree::CmdConvert)),
              QStringLiteral("转换成%1数据文件 ...").arg(isPg() ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL")));
    EXPECT_EQ(texts.value(ids.indexOf(CBookDirTree::CmdFromTemplate)), QStringLiteral("以此为模板新建数据文件 ..."));
    EXPECT_EQ(texts.value(ids.indexOf(CBookDirTree::CmdMerge)), QStringLiteral("并账 ..."));
    EXPECT_EQ(texts.value(ids.indexOf(CBookDirTree::CmdBatchUpgrade)), QStringLiteral("成批升级 ..."));
    // Attaching is for local data files only, offered before 打开.
    EXPECT_EQ(ids.contains(CBookDirTree::CmdAttach), !isPg());
    if (!isPg()) {
        EXPECT_EQ(ids.indexOf(CBookDirTree::CmdAttach) + 1, ids.indexOf(QoCmd::Open));
    }
    for (int id : {int(QoCmd::Delete), int(CBookDirTree::CmdFromTemplate), int(CBookDirTree::CmdConvert)})
        EXPECT_EQ(dlg.Tree()->IsCmdEnabled(id), 1) << id;
}

// A conversion hands the chosen account set to the new data file dialog as a source of the
// other kind, and the login goes over to the kind of what was made.
TEST_P(BookDirDlgTest, AConversionGoesOverToTheOtherKind)
{
    if (!isPg()) {
        GTEST_SKIP() << "the local case needs a saved server to convert to";
    }
    const QString made = dir.filePath(QStringLiteral("根/单位A/2024.vqd"));
    ScriptedNewDataFile::install(made, QString());
    CBookDirDlg dlg(lastLogin(0));
    dlg.show();
    dlg.OnConvert();
    ASSERT_EQ(ScriptedNewDataFile::calls, 1);
    const CQoNewDataFileRequest& seen = ScriptedNewDataFile::seen;
    EXPECT_EQ(seen.mode, 1);
    EXPECT_EQ(seen.kind, int(QoDbLocal));
    EXPECT_EQ(seen.sourceKind, int(QoDbServer));
    EXPECT_EQ(seen.sourceFile, fileName);
    EXPECT_EQ(seen.sourceInfo.server, info.server);
    EXPECT_EQ(dlg.Kind(), int(QoDbLocal));
}

// With the root or an account-set folder selected a new data file starts in that folder, and
// the dialog learns the root, under which a bare folder name lies.
TEST_P(BookDirDlgTest, ANewDataFileStartsInTheSelectedFolder)
{
    if (isPg()) {
        GTEST_SKIP() << "folders belong to local data files";
    }
    ScriptedNewDataFile::install(QString(), QString(), 0);
    CBookDirDlg dlg(lastLogin(0));
    dlg.show();
    QTreeWidgetItem* top = dlg.Tree()->topLevelItem(0);
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->childCount(), 1);
    const struct {
        QTreeWidgetItem* item;
        QString fileText;
    } cases[] = {{top, root}, {top->child(0), accountSet}};
    for (const auto& c : cases) {
        dlg.Tree()->clearSelection();
        dlg.Tree()->setCurrentItem(c.item);
        dlg.NewDataFile(0);
        EXPECT_EQ(ScriptedNewDataFile::seen.fileText, c.fileText);
        EXPECT_EQ(ScriptedNewDataFile::seen.rootFolder, root);
    }
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
}

// A conversion of local data files goes to the server the dialog has just shown, even before
// anybody logged in to a database there.
TEST_P(BookDirDlgTest, AConversionToTheServerTakesTheServerTheDialogShowed)
{
    if (!isPg()) {
        GTEST_SKIP() << "the server side needs a server";
    }
    ScriptedNewDataFile::install(QString(), QString(), 0);
    CSysTab r = lastLogin(0);
    r.dbKind = QoDbLocal;
    r.dataFile.clear();
    r.rootDir = dir.path();
    CBookDirDlg dlg(r);
    dlg.show();
    dlg.OnConvert();
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
    ASSERT_EQ(ScriptedNewDataFile::calls, 1);
    EXPECT_EQ(ScriptedNewDataFile::seen.kind, int(QoDbServer));
    EXPECT_EQ(ScriptedNewDataFile::seen.info.server, info.server);
    EXPECT_EQ(ScriptedNewDataFile::seen.sourceKind, int(QoDbLocal));
}

QOLT_ENGINE_SUITE(BookDirDlgTest);

} // namespace
