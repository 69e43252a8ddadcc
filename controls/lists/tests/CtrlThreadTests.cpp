#include "controls/lists/CtrlThread.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/tests/DbTestFixture.h"

#include <QLabel>
#include <QProgressBar>
#include <QSemaphore>
#include <QTest>

namespace {

// The progress dialog on a data file of each engine, whose task writes rows of its own.
class CtrlThreadTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db.Execute(QStringLiteral("Create Table TaskRows(N integer)"))) << db.GetLastError().toStdString();
    }

    // Writes rows in one transaction, reporting after each; after the first report it waits
    // for the gate when one is given, so that a case can put its stop question at a known step.
    static CCtrlThread::Routine writer(int rows, QSemaphore* gate = nullptr)
    {
        return [rows, gate](CCtrlThread& task, CQodbs* conn) {
            CQoTransaction trans(conn);
            if (!trans) {
                task.SetResult(0);
                return;
            }
            for (int i = 0; i < rows; ++i) {
                if (!conn->Execute(QStringLiteral("Insert Into TaskRows(N) Values(%1)").arg(i))) {
                    task.SetResult(0);
                    task.SetFinalMessage(conn->GetLastError());
                    return;
                }
                if (!task.ShowProgress(QStringLiteral("第%1行").arg(i + 1), rows, i + 1))
                    return;
                if (i == 0 && gate)
                    gate->acquire();
            }
            if (!trans.Commit())
                task.SetResult(0);
        };
    }
};

TEST_P(CtrlThreadTest, ATaskOnItsOwnConnectionEndsWithTaskDone)
{
    CCtrlThread dlg(&db);
    dlg.m_title = QStringLiteral("数据备份 ");
    dlg.m_routine = writer(3);
    QString shownTitle;
    QObject::connect(&dlg, &CCtrlThread::progressShown, &dlg, [&] { shownTitle = dlg.windowTitle(); });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(shownTitle, QStringLiteral("数据备份 "));
    EXPECT_EQ(dlg.ProgressBar()->maximum(), 3);
    EXPECT_EQ(dlg.StatusLabel()->text(), QStringLiteral("第3行"));
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("任务执行完毕！")});
    EXPECT_EQ(count(QStringLiteral("TaskRows")), 3);
}

// The stop question holds the task at its next report: No lets it go on to the end, Yes makes
// it return there, and its uncommitted rows go with it.
TEST_P(CtrlThreadTest, TheStopQuestionHoldsTheTaskAndYesLeavesNoneOfItsRows)
{
    for (const int answer : {int(QoAnswerNo), int(QoAnswerYes)}) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From TaskRows")));
        rec.messages.clear();
        rec.questions.clear();
        rec.answers = {answer};
        QSemaphore gate;
        CCtrlThread dlg(&db);
        dlg.m_routine = writer(5, &gate);
        bool asked = false;
        QObject::connect(&dlg, &CCtrlThread::progressShown, &dlg, [&] {
            if (asked)
                return;
            asked = true;
            dlg.OnStopTask();
            gate.release();
        });
        const int result = dlg.exec();
        EXPECT_EQ(rec.questions, QStringList{QStringLiteral("任务正在执行中，真的要强行中止吗？")});
        if (answer == QoAnswerNo) {
            EXPECT_EQ(result, QDialog::Accepted);
            EXPECT_EQ(count(QStringLiteral("TaskRows")), 5);
            EXPECT_EQ(rec.messages, QStringList{QStringLiteral("任务执行完毕！")});
        } else {
            EXPECT_EQ(result, QDialog::Rejected);
            EXPECT_EQ(count(QStringLiteral("TaskRows")), 0);
            EXPECT_TRUE(rec.messages.isEmpty());
        }
    }
}

// Escape and the close box never take the window away from a running task.
TEST_P(CtrlThreadTest, EscapeDoesNothingWhileTheTaskRuns)
{
    QSemaphore gate;
    CCtrlThread dlg(&db);
    dlg.m_routine = writer(2, &gate);
    bool stillShown = false;
    bool tried = false;
    QObject::connect(&dlg, &CCtrlThread::progressShown, &dlg, [&] {
        if (tried)
            return;
        tried = true;
        QTest::keyClick(&dlg, Qt::Key_Escape);
        dlg.reject();
        dlg.close();
        stillShown = dlg.isVisible();
        gate.release();
    });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_TRUE(stillShown);
    EXPECT_EQ(count(QStringLiteral("TaskRows")), 2);
}

QOLT_ENGINE_SUITE(CtrlThreadTest);

// How a task's end reads to the operator, whatever it worked on.
TEST(CtrlThreadEndTest, TheResultDecidesTheEndAndTheMessage)
{
    struct Case {
        bool routine;
        int result;
        QString message;
        int dialogResult;
        QStringList shown;
    };
    const Case cases[] = {
        {false, 1, QString(), QDialog::Rejected, {}},
        {true, 1, QString(), QDialog::Accepted, {QStringLiteral("任务执行完毕！")}},
        {true, 1, QStringLiteral("共导入5行"), QDialog::Accepted, {QStringLiteral("共导入5行")}},
        {true, 0, QString(), QDialog::Rejected, {}},
        {true, 0, QStringLiteral("导入失败"), QDialog::Rejected, {QStringLiteral("导入失败")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString() + " " + std::to_string(c.result));
        MessageRecorder rec;
        CCtrlThread dlg(nullptr);
        CQodbs* seen = reinterpret_cast<CQodbs*>(1);
        if (c.routine) {
            dlg.m_routine = [&, c](CCtrlThread& task, CQodbs* conn) {
                seen = conn;
                task.SetResult(c.result);
                if (!c.message.isEmpty())
                    task.SetFinalMessage(c.message);
            };
        }
        EXPECT_EQ(dlg.exec(), c.dialogResult);
        EXPECT_EQ(rec.messages, c.shown);
        if (c.routine) {
            EXPECT_EQ(seen, nullptr);
        }
    }
}

} // namespace
