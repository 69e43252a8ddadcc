#include "sysadmin/tests/SysAdminFixture.h"

#include "foundation/util/AppRegPath.h"
#include "shell/AutoBackup.h"
#include "shell/QoLog.h"
#include "shell/RegSettings.h"
#include "sysadmin/ExecuteSQLDlg.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace {

const QString kRefused = QStringLiteral("此语句不能在SQL语言数据维护中执行！");

// The application's data file with three log lines; automatic backups go to a folder of the
// test through a writer that a case can make fail.
class ExecuteSQLDlgTest : public SysAdminTest {
protected:
    void SetUp() override
    {
        SysAdminTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(backups.isValid());
        WriteBackupSettings(GetAppRegPath(), 1, 0, backups.path(), nullptr);
        SetQoArchiveWriter([this](CQodbs*, const QString&, int, int, const QString&) {
            ++backupCount;
            return backupWorks;
        });
        threeLogLines();
    }
    void TearDown() override
    {
        SetQoArchiveWriter(nullptr);
        SysAdminTest::TearDown();
    }

    int run(CExecuteSQLDlg& dialog, const QString& sql)
    {
        dialog.SqlEdit()->setPlainText(sql);
        return dialog.CheckAndAccept();
    }
    QString logCount() { return scalar(QStringLiteral("Select Count(*) From QoLog")); }

    QTemporaryDir backups;
    int backupCount = 0;
    bool backupWorks = true;
};

// The statement is tried, counted and undone before the question; only Yes keeps it, with one
// log line in which single quotes became double quotes.
TEST_P(ExecuteSQLDlgTest, TheCountIsAskedOutsideATransactionAndOnlyYesKeepsIt)
{
    CExecuteSQLDlg dialog(&db);
    MessageRecorder rec;
    bool inTransactionWhileAsked = true;
    QString rowsBefore;
    SetQoQuestionHandler([&](const QString& text, int) {
        rec.questions << text;
        inTransactionWhileAsked = db.IsInTransaction() || db.IsEngineInTransaction();
        // While the operator reads the count, the rows are as they were.
        EXPECT_EQ(logCount(), rowsBefore);
        const int answer = rec.answers.empty() ? int(QoAnswerCancel) : rec.answers.front();
        if (!rec.answers.empty())
            rec.answers.pop_front();
        return answer;
    });

    rec.answers = {QoAnswerNo};
    rowsBefore = logCount();
    EXPECT_EQ(run(dialog, QStringLiteral("Delete From QoLog")), 0);
    EXPECT_EQ(rec.questions, QStringList{QStringLiteral("SQL语句处理完毕，处理了3条记录。提交吗？")});
    EXPECT_FALSE(inTransactionWhileAsked);
    EXPECT_EQ(logCount(), QStringLiteral("3"));
    EXPECT_EQ(backupCount, 1);

    rec.questions.clear();
    rec.answers = {QoAnswerYes};
    rowsBefore = logCount();
    EXPECT_EQ(run(dialog, QStringLiteral("Delete From QoLog Where sNote<>'清除'")), 1);
    EXPECT_FALSE(inTransactionWhileAsked);
    EXPECT_EQ(logCount(), QStringLiteral("1"));
    EXPECT_EQ(logNotes(26), QStringList{QStringLiteral("执行SQL语句：Delete From QoLog Where sNote<>\"清除\"")});
    EXPECT_FALSE(db.IsInTransaction());

    // A statement that touches nothing says so.
    rec.questions.clear();
    rec.answers = {QoAnswerNo};
    rowsBefore = logCount();
    EXPECT_EQ(run(dialog, QStringLiteral("Update QoLog Set sNote='y' Where sOp='nobody'")), 0);
    EXPECT_EQ(rec.questions, QStringList{QStringLiteral("SQL语句处理完毕，没有处理任何记录。提交吗？")});
    SetQoQuestionHandler(nullptr);
}

// A query and a statement that changes no row count none, also right after a statement that
// changed rows; a statement the engine refuses says first that nothing was changed.
TEST_P(ExecuteSQLDlgTest, OnlyChangedRowsAreCountedAndARefusalSaysNothingChanged)
{
    CExecuteSQLDlg dialog(&db);
    MessageRecorder rec;
    exec(QStringLiteral("Update QoLog Set sComputer='pc2'"));
    for (const QString& sql : {QStringLiteral("Select * From QoLog"),
                               QStringLiteral("Create Table ConsoleProbe (A Integer)"),
                               QStringLiteral("Drop Table If Exists NoSuchTable")}) {
        rec.questions.clear();
        rec.answers = {QoAnswerNo};
        EXPECT_EQ(run(dialog, sql), 0) << sql.toStdString();
        EXPECT_EQ(rec.questions, QStringList{QStringLiteral("SQL语句处理完毕，没有处理任何记录。提交吗？")})
            << sql.toStdString();
    }

    rec.messages.clear();
    rec.questions.clear();
    EXPECT_EQ(run(dialog, QStringLiteral("Delete From NoSuchTable")), 0);
    // The backup made before the run is told first, then the refusal.
    ASSERT_EQ(rec.messages.size(), 2) << rec.messages.join(u'|').toStdString();
    EXPECT_TRUE(rec.messages.last().startsWith(QStringLiteral("SQL语句执行出错，数据文件没有任何改动。")))
        << rec.messages.last().toStdString();
    EXPECT_TRUE(rec.questions.isEmpty());
    EXPECT_EQ(logCount(), QStringLiteral("3"));
}

// Between the trial and the run somebody changed the rows: nothing is kept.
TEST_P(ExecuteSQLDlgTest, ADifferentCountOnTheRealRunKeepsNothing)
{
    CExecuteSQLDlg dialog(&db);
    MessageRecorder rec;
    SetQoQuestionHandler([&](const QString&, int) {
        exec(QStringLiteral("Insert Into QoLog (sT,nType,nTaskID,sOp,sComputer,sNote) "
                            "Values ('20240102120000',0,1,'104','pc','z')"));
        return int(QoAnswerYes);
    });
    EXPECT_EQ(run(dialog, QStringLiteral("Delete From QoLog")), 0);
    EXPECT_EQ(rec.messages.last(), QStringLiteral("数据已被他人修改，请重新执行！"));
    EXPECT_EQ(logCount(), QStringLiteral("4"));
    EXPECT_TRUE(logNotes(26).isEmpty());
    EXPECT_FALSE(db.IsInTransaction());
    SetQoQuestionHandler(nullptr);
}

// Refused statements, a failed backup, a failing statement and an empty text change nothing and
// ask nothing.
TEST_P(ExecuteSQLDlgTest, RefusedOrFailedRunsChangeNothing)
{
    CExecuteSQLDlg dialog(&db);
    MessageRecorder rec;
    rec.answers = {QoAnswerYes, QoAnswerYes, QoAnswerYes, QoAnswerYes, QoAnswerYes};
    const QString sysRows = scalar(QStringLiteral("Select Count(*) From SysTab"));
    QStringList refused = {QStringLiteral("Commit"), QStringLiteral("Delete From QoLog;Delete From SysTab")};
    if (!isPg())
        refused << QStringLiteral("Attach Database '%1' As other").arg(backups.filePath(QStringLiteral("x.db")));
    for (const QString& sql : refused) {
        rec.messages.clear();
        EXPECT_EQ(run(dialog, sql), 0) << sql.toStdString();
        EXPECT_EQ(rec.messages, QStringList{kRefused}) << sql.toStdString();
    }
    EXPECT_EQ(backupCount, 0);
    EXPECT_FALSE(QFile::exists(backups.filePath(QStringLiteral("x.db"))));

    rec.messages.clear();
    EXPECT_EQ(run(dialog, QStringLiteral("   \n\t")), 0);
    EXPECT_TRUE(rec.messages.isEmpty());

    backupWorks = false;
    EXPECT_EQ(run(dialog, QStringLiteral("Delete From QoLog")), 0);
    EXPECT_EQ(backupCount, 1);
    EXPECT_EQ(rec.messages.last(), QStringLiteral("执行操作前备份数据失败！"));

    backupWorks = true;
    rec.messages.clear();
    EXPECT_EQ(run(dialog, QStringLiteral("Delete From NoSuchTable")), 0);
    EXPECT_FALSE(rec.messages.isEmpty());

    // Inside somebody's open transaction the console would ask with rows locked.
    {
        CQoTransaction outer(&db);
        ASSERT_TRUE(outer);
        rec.messages.clear();
        EXPECT_EQ(run(dialog, QStringLiteral("Delete From QoLog")), 0);
        EXPECT_EQ(rec.messages, QStringList{QStringLiteral("数据文件上有未完成的事务，现在不能执行SQL语句！")});
    }
    EXPECT_TRUE(rec.questions.isEmpty());
    EXPECT_EQ(logCount(), QStringLiteral("3"));
    EXPECT_EQ(scalar(QStringLiteral("Select Count(*) From SysTab")), sysRows);
}

// A year already carried into the next year's data file runs nothing, not even the backup.
TEST_P(ExecuteSQLDlgTest, AClosedYearRunsNothing)
{
    if (isPg()) {
        GTEST_SKIP() << "a server's next year is a database of its own, not a file beside this one";
    }
    QTemporaryDir folder;
    CSysTab& sys = app->SysTab();
    sys.GetStr(CSysTab::ColClosed) = QStringLiteral("202412");
    sys.dataFolder = folder.path();
    QFile next(folder.filePath(QStringLiteral("2025.") + app->GetDataFileExt()));
    ASSERT_TRUE(next.open(QIODevice::WriteOnly));
    next.close();
    CExecuteSQLDlg dialog(&db);
    MessageRecorder rec;
    rec.answers = {QoAnswerYes};
    EXPECT_EQ(run(dialog, QStringLiteral("Delete From QoLog")), 0);
    EXPECT_TRUE(rec.questions.isEmpty());
    EXPECT_EQ(backupCount, 0);
    EXPECT_EQ(logCount(), QStringLiteral("3"));
}

// The table list offers every declared table; choosing one appends its reference block, in
// which text fields stand quoted among the values.
TEST_P(ExecuteSQLDlgTest, ChoosingATableAppendsItsReference)
{
    CExecuteSQLDlg dialog(&db);
    dialog.show();
    QComboBox* tables = dialog.TableCombo();
    ASSERT_GT(tables->count(), 10);
    EXPECT_EQ(tables->itemText(0), QString());
    const int sys = tables->findText(QStringLiteral("SysTab "), Qt::MatchStartsWith);
    ASSERT_GE(sys, 0);

    dialog.SqlEdit()->setPlainText(QStringLiteral("Select 1"));
    tables->setCurrentIndex(0);
    dialog.OnTableChosen();
    EXPECT_EQ(dialog.SqlEdit()->toPlainText(), QStringLiteral("Select 1"));

    tables->setCurrentIndex(sys);
    dialog.OnTableChosen();
    const QString text = dialog.SqlEdit()->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Select 1\n/*---"))) << text.left(40).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Update SysTab Set ... Where ...")));
    EXPECT_TRUE(text.contains(QStringLiteral("Delete From SysTab Where ...")));
    EXPECT_TRUE(text.contains(QStringLiteral("Insert Into SysTab(NA,T1,KJ,AN,PY,MM,JT,T13)\nValues('单位名称','法定代表人',"
                                             "'主管','标识码',年度,起始年度,'月结月','结转时保留几年以前年度数据')")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nPY ")));
    EXPECT_TRUE(text.contains(QStringLiteral("字段说明")));
    EXPECT_TRUE(text.trimmed().endsWith(QStringLiteral("------------------------------------------*/")));
}

QOLT_ENGINE_SUITE(ExecuteSQLDlgTest);

} // namespace
