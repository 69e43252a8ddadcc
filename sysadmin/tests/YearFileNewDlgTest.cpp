#include "controls/app/CtrlIds.h"
#include "foundation/util/MessageSink.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"
#include "controls/dialogs/CQoEdit.h"
#include "sysadmin/ComparePswdDlg.h"
#include "sysadmin/GlDataType.h"
#include "sysadmin/NewDataFile.h"
#include "sysadmin/YearFileNewDlg.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

#include "foundation/database/tests/DbTestFixture.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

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

    // The account set "某局" beside the others, with its data file of 2024.
    void makeSetOf2024()
    {
        CNewDataFileInput input;
        input.info = CQoConnInfo(QoDbLocal);
        input.location = dir.filePath(QStringLiteral("某局"));
        input.year = QStringLiteral("2024");
        input.password = input.confirm = QStringLiteral("pw1");
        CNewDataFileResult made;
        ASSERT_EQ(CreateNewDataFile(input, made), 1) << made.refusal.toStdString();
    }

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

// A location typed as a bare folder name lies under the login's root folder, never under the
// folder the program happens to stand in, and the name handed back is the whole path.
TEST_F(YearFileNewDlgTest, ABareLocationLiesUnderTheRootFolder)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString before = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    CYearFileNewDlg dlg(QoDbLocal, dir.path(), CQoConnInfo(QoDbLocal), 0);
    dlg.SetBaseFolder(dir.path());
    dlg.show();
    QCoreApplication::processEvents();
    edit(dlg, 1155)->setText(QStringLiteral("某局"));
    edit(dlg, 1105)->setText(QStringLiteral("2030"));
    edit(dlg, 1301)->setText(QStringLiteral("pw1"));
    edit(dlg, 1302)->setText(QStringLiteral("pw1"));
    rec.answers.push_back(QoAnswerYes);
    const int made = dlg.CheckAndAccept();
    QDir::setCurrent(before);
    EXPECT_EQ(made, 1) << rec.messages.join(u'|').toStdString();
    EXPECT_EQ(dlg.GetFileText(), dir.filePath(QStringLiteral("某局/2030.vqd")));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("某局/2030.vqd"))).isFile());
    EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("某局"))));
    dlg.reject();
}

// The year follows the newest year file of the location; a location holding the previous
// year's file carries it over, so no sample and no new password are offered. The sample list
// comes from the folder of "ExamplePath".
TEST_F(YearFileNewDlgTest, TheYearAndTheSamplesFollowTheLocation)
{
    QTemporaryDir samples;
    ASSERT_TRUE(samples.isValid());
    CNewDataFileInput input;
    input.info = CQoConnInfo(QoDbLocal);
    input.location = samples.path();
    input.year = QStringLiteral("2026");
    input.password = input.confirm = QStringLiteral("pw1");
    CNewDataFileResult made;
    ASSERT_EQ(CreateNewDataFile(input, made), 1) << made.refusal.toStdString();
    CQoRegKey reg;
    reg.WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("ExamplePath"), samples.path());
    input.location = dir.filePath(QStringLiteral("某局"));
    input.year = QStringLiteral("2024");
    ASSERT_EQ(CreateNewDataFile(input, made), 1) << made.refusal.toStdString();

    CYearFileNewDlg dlg(QoDbLocal, dir.path(), CQoConnInfo(QoDbLocal), 0);
    dlg.show();
    QCoreApplication::processEvents();
    auto* group = qobject_cast<QGroupBox*>(FindCtrl(&dlg, 1111));
    auto* list = qobject_cast<QComboBox*>(FindCtrl(&dlg, 1110));
    ASSERT_NE(group, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(edit(dlg, 1156)->text(), samples.path());
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), QStringLiteral("不使用范例作为新建模板"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("××单位(2026)"));
    EXPECT_TRUE(group->isEnabled());

    edit(dlg, 1155)->setText(dir.filePath(QStringLiteral("某局")) + u'/');
    EXPECT_EQ(edit(dlg, 1105)->text(), QStringLiteral("2025"));
    EXPECT_TRUE(dlg.IsCarryOver());
    EXPECT_FALSE(group->isEnabled());
    EXPECT_FALSE(edit(dlg, 1301)->isEnabled());
    dlg.reject();
}

// Asked to, the dialog asks after the creation whether to open the new data file at once.
TEST_F(YearFileNewDlgTest, TheAnswerToOpenTheNewDataFileAtOnceIsKept)
{
    for (const int answer : {int(QoAnswerNo), int(QoAnswerYes)}) {
        // A folder each: the second file beside the first would carry it over.
        CYearFileNewDlg dlg(QoDbLocal, dir.filePath(QStringLiteral("a%1/2040.vqd").arg(answer)), CQoConnInfo(QoDbLocal), 0);
        dlg.SetAskToOpen(true);
        dlg.show();
        QCoreApplication::processEvents();
        edit(dlg, 1301)->setText(QStringLiteral("pw1"));
        edit(dlg, 1302)->setText(QStringLiteral("pw1"));
        rec.questions.clear();
        rec.answers = {QoAnswerYes, answer};
        EXPECT_EQ(dlg.CheckAndAccept(), 1) << rec.messages.join(u'|').toStdString();
        EXPECT_EQ(rec.questions.last(),
                  QStringLiteral("数据文件“%1” 创建成功！要立即打开进行初始设置吗？").arg(dlg.GetFileText()));
        EXPECT_EQ(dlg.GetOpenNow(), answer == QoAnswerYes);
        dlg.reject();
    }
}

// The login's carry-over command confirms itself and refuses a place without a previous year.
TEST_F(YearFileNewDlgTest, TheAutomaticCarryOverNeedsThePreviousYear)
{
    CYearFileNewDlg dlg(QoDbLocal, dir.filePath(QStringLiteral("2031.vqd")), CQoConnInfo(QoDbLocal), 1);
    dlg.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
    EXPECT_EQ(rec.messages, QStringList(QStringLiteral("应该选择一个存在的账套！")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("2031.vqd"))));
}

// After the carry-over succeeded the dialog ends at once: it neither checks again (which found the
// new year file and said it already existed) nor stays open.
TEST_F(YearFileNewDlgTest, TheAutomaticCarryOverRunsOnceAndEndsTheDialog)
{
    CNewDataFileInput input;
    input.kind = QoDbLocal;
    input.info = CQoConnInfo(QoDbLocal);
    input.location = dir.path();
    input.year = QStringLiteral("2030");
    input.password = input.confirm = QStringLiteral("abc123");
    CNewDataFileResult made;
    ASSERT_EQ(CreateNewDataFile(input, made), 1) << made.refusal.toStdString();

    rec.answers = {QoAnswerYes, QoAnswerNo}; // carry over into 2031; no backup first
    std::function<void()> answerPassword = [&answerPassword] {
        auto* ask = qobject_cast<CComparePswdDlg*>(QApplication::activeModalWidget());
        if (!ask) {
            QTimer::singleShot(10, answerPassword);
            return;
        }
        ask->PasswordEdit()->setText(QStringLiteral("abc123"));
        ask->OnOK();
    };
    QTimer::singleShot(0, answerPassword);
    CYearFileNewDlg dlg(QoDbLocal, dir.filePath(QStringLiteral("2031.vqd")), CQoConnInfo(QoDbLocal), 1);
    QTimer::singleShot(30000, &dlg, [&dlg] { dlg.reject(); }); // a dialog left open fails below, not hangs
    EXPECT_EQ(dlg.exec(), int(QDialog::Accepted));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("2031.vqd"))));
    EXPECT_TRUE(dlg.GetOpenNow());
    for (const QString& message : std::as_const(rec.messages))
        EXPECT_FALSE(message.contains(QStringLiteral("已存在"))) << message.toStdString();
    // The dialog asks the carry-over's questions and shows what it tells.
    EXPECT_EQ(rec.questions, QStringList({QStringLiteral("真的要创建新年度文件“%1” ，并执行2030→2031年数据结转吗？")
                                              .arg(dir.filePath(QStringLiteral("2031.vqd"))),
                                          QStringLiteral("执行此操作前，是否需要做一次数据备份？")}));
    EXPECT_EQ(rec.messages, QStringList(QStringLiteral("结转完毕")));
}

// The dialog's conversion asks its question and shows what the conversion tells; a No makes
// nothing. The conversion's rules are the core program's cases.
TEST_F(YearFileNewDlgTest, TheConversionAsksAndShows)
{
    ASSERT_NO_FATAL_FAILURE(makeSetOf2024());
    CAccountSetTransfer transfer;
    transfer.mode = 1;
    transfer.sourceKind = QoDbLocal;
    transfer.sourceInfo = CQoConnInfo(QoDbLocal);
    transfer.sourceFile = dir.filePath(QStringLiteral("某局.vqd"));
    transfer.target.kind = QoDbLocal;
    transfer.target.info = CQoConnInfo(QoDbLocal);
    transfer.target.location = dir.filePath(QStringLiteral("新局"));
    const QString converted = dir.filePath(QStringLiteral("新局/2024.vqd"));

    rec.answers = {QoAnswerNo};
    QString created;
    EXPECT_EQ(RunAccountSetTransfer(transfer, &created, nullptr), 0);
    EXPECT_EQ(rec.questions, QStringList(QStringLiteral("真的要转换吗？")));
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(converted));

    rec.questions.clear();
    rec.answers = {QoAnswerYes};
    EXPECT_EQ(RunAccountSetTransfer(transfer, &created, nullptr), 1) << rec.messages.join(u'|').toStdString();
    EXPECT_EQ(rec.questions, QStringList(QStringLiteral("真的要转换吗？")));
    EXPECT_EQ(rec.messages, QStringList(QStringLiteral("转换完毕！")));
    EXPECT_TRUE(QFileInfo::exists(converted));
}

// A conversion or a merge of a chosen year file takes that file's year; of a whole folder, the
// folder must hold a year file, else the dialog says so and does not open.
TEST_F(YearFileNewDlgTest, AConversionOrMergeStartsFromTheYearFilesOfTheSource)
{
    ASSERT_NO_FATAL_FAILURE(makeSetOf2024());
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("空局"))));
    const bool server = PgTestServer::shared().isRunning();
    struct Case {
        int mode;
        int kind;
        const char* source;
        bool prepared;
        const char* refusal;
    } cases[] = {
        {3, QoDbLocal, "某局/2024.vqd", true, nullptr},
        {3, QoDbLocal, "某局.vqd", false, nullptr},
        {3, QoDbLocal, "空局.vqd", false, "此位置下没有年度数据文件！"},
        {3, QoDbLocal, "无此局.vqd", false, "此位置下没有年度数据文件！"},
        {1, QoDbServer, "某局.vqd", false, nullptr},
        {1, QoDbServer, "空局.vqd", false, "此位置下没有年度数据文件！"},
        // Back from the server: the target's place holds no year file yet, and need not.
        {1, QoDbLocal, "某局.vqd", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + ' ' + std::to_string(c.mode) + ' ' + std::to_string(c.kind));
        if (c.kind == QoDbServer && !server)
            continue;
        rec.messages.clear();
        const QString source = dir.filePath(QString::fromUtf8(c.source));
        const CQoConnInfo info = c.kind == QoDbServer ? PgTestInfo() : CQoConnInfo(QoDbLocal);
        CYearFileNewDlg dlg(c.kind, c.kind == QoDbServer ? QString() : source, info, 0);
        dlg.SetMode(c.mode);
        dlg.SetSource(QoDbLocal, source, CQoConnInfo(QoDbLocal), c.prepared);
        dlg.show();
        QCoreApplication::processEvents();
        if (c.refusal) {
            EXPECT_EQ(rec.messages, QStringList(QString::fromUtf8(c.refusal)));
            EXPECT_FALSE(dlg.isVisible());
            EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
        } else {
            EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
            EXPECT_TRUE(dlg.isVisible());
            if (c.prepared) {
                EXPECT_EQ(edit(dlg, 1105)->text(), QStringLiteral("2024"));
            }
            dlg.reject();
        }
    }
}

// Without one data file per year a conversion or a merge needs a chosen data file.
class SingleFileQolt : public CQolt {
public:
    int IsYearlyDataFile() const override { return 0; }
};

TEST(YearFileNewDlgSingleFile, AConversionOrMergeWithoutAChosenDataFileDoesNotOpen)
{
    ResetShellSettings();
    InstallManagementModule();
    SingleFileQolt app;
    app.RegisterDataTypes();
    MessageRecorder rec;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int mode : {1, 3}) {
        SCOPED_TRACE(mode);
        for (bool prepared : {false, true}) {
            rec.messages.clear();
            CYearFileNewDlg dlg(QoDbLocal, dir.path(), CQoConnInfo(QoDbLocal), 0);
            dlg.SetMode(mode);
            dlg.SetSource(QoDbLocal, dir.filePath(QStringLiteral("账套.vqd")), CQoConnInfo(QoDbLocal), prepared);
            dlg.show();
            QCoreApplication::processEvents();
            EXPECT_EQ(dlg.isVisible(), prepared);
            EXPECT_EQ(rec.messages, prepared ? QStringList() : QStringList(QStringLiteral("应该选择一个数据文件！")));
            dlg.reject();
        }
    }
}

// A new server data file takes the number after the newest of the server: 0009 is followed by
// 0010, not by 10.
TEST_F(YearFileNewDlgTest, ANewServerDataFileTakesTheNextNumber)
{
    QOLT_REQUIRE_PG();
    PgTestLock names(kPgDataFileNamesLock);
    const QString newest = QStringLiteral("vqd999900092024");
    ASSERT_TRUE(PgTestServer::shared().exec(QStringLiteral("postgres"), QStringLiteral("create database ") + newest));
    {
        CYearFileNewDlg dlg(QoDbServer, QString(), PgTestInfo(), 0);
        dlg.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(edit(dlg, 1106)->text(), QStringLiteral("99990010"));
        EXPECT_FALSE(edit(dlg, 1155)->isVisible());
        dlg.reject();
    }
    PgTestServer::shared().exec(QStringLiteral("postgres"), QStringLiteral("drop database ") + newest);
}

// Only a data file made here gets an administrator's password; a conversion copies the
// source's operators and a merge writes into files that have them, and a merge says that it
// takes the accounting and the cashier books.
TEST_F(YearFileNewDlgTest, OnlyADataFileMadeHereAsksForAnAdministratorsPassword)
{
    const struct {
        int mode;
        bool password;
        bool note;
    } cases[] = {{0, true, false}, {1, false, false}, {2, true, false}, {3, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        CYearFileNewDlg dlg(QoDbLocal, dir.path(), CQoConnInfo(QoDbLocal), 0);
        dlg.SetMode(c.mode);
        // A conversion or a merge starts from the year file the login list chose.
        if (c.mode == 1 || c.mode == 3)
            dlg.SetSource(QoDbLocal, dir.filePath(QStringLiteral("2024.vqd")), CQoConnInfo(QoDbLocal), true);
        dlg.show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(dlg.isVisible());
        EXPECT_EQ(edit(dlg, 1301)->isVisible(), c.password);
        bool noted = false;
        for (const QLabel* label : dlg.findChildren<QLabel*>())
            noted = noted || (label->isVisible() && label->text().contains(QStringLiteral("会计账务和出纳账务")));
        EXPECT_EQ(noted, c.note);
        dlg.reject();
    }
}

} // namespace
