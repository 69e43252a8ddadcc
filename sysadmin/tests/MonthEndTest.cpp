/*
 * Exercises the month-end dialog against a test database and checks the closed period stored in
 * SysTab.JT, the button captions, the questions and the log. The period reads as year and month,
 * and month 00 means that no month of that year is closed yet. A case sets JT where it needs
 * another start, queues the operator's answers in rec.answers and calls the dialog's handlers
 * directly. The fixture's checking module records the periods it is asked about, and can refuse or
 * put a question of its own.
 */
#include "sysadmin/tests/SysAdminFixture.h"

#include "shell/AppAccessors.h"
#include "sysadmin/MonthEnd.h"

#include <gtest/gtest.h>

#include <QPushButton>

namespace {

class MonthEndTest : public SysAdminTest {};

TEST_P(MonthEndTest, AnEmptyMonthIsClosedAfterTheQuestionAndCancelledAgain)
{
    CVrlMonthEndDlg dialog(&db);
    dialog.show();
    EXPECT_EQ(dialog.CloseButton()->text(), QStringLiteral("&E.执行2024年01月月结"));
    EXPECT_FALSE(dialog.CancelButton()->isEnabled());
    if (!isPg()) {
        EXPECT_TRUE(savePicture(dialog, QStringLiteral("month_end_dialog.png")));
    }

    // Both answers are queued beforehand because OnOK asks its questions while it runs: first the
    // empty-month warning, then the final confirmation.
    rec.answers = {QoAnswerYes, QoAnswerYes};
    dialog.OnOK();
    ASSERT_EQ(rec.questions.size(), 2);
    EXPECT_EQ(rec.questions.at(0), QStringLiteral("　　本月没有处理任何账务，建议不做月结；若要坚持\n"
                                                  "执行月结，则月结后将不能在本月处理任何账务。您是\n"
                                                  "否坚持现在就做月结？"));
    EXPECT_EQ(rec.questions.at(1), QStringLiteral("结账后，将不能操纵本月数据。\n立即结账吗？"));
    EXPECT_EQ(closed(), QStringLiteral("202401"));
    EXPECT_EQ(GetClosedPeriodText(), QStringLiteral("202401"));
    // The module is asked once, about the month being closed rather than the last closed one.
    EXPECT_EQ(checking->asked, (QList<int>{202401}));
    EXPECT_EQ(dialog.CloseButton()->text(), QStringLiteral("&E.执行2024年02月月结"));
    EXPECT_EQ(dialog.CancelButton()->text(), QStringLiteral("&C.取消2024年01月月结"));
    EXPECT_TRUE(dialog.CancelButton()->isEnabled());
    EXPECT_TRUE(dialog.isVisible());

    rec.answers = {QoAnswerYes};
    dialog.OnCancelMonthEnd();
    EXPECT_EQ(rec.questions.last(), QStringLiteral("真的要取消2024年01月的月结吗？"));
    // Cancelling January goes back to month 00 of the same year, not to December of the year
    // before.
    EXPECT_EQ(closed(), QStringLiteral("202400"));
    // The cancellation adds a second entry; the note of the closing stays in the log.
    EXPECT_EQ(logNotes(30), (QStringList{QStringLiteral("2024年01月月结"), QStringLiteral("取消2024年01月的月结")}));
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'\n').toStdString();
}

TEST_P(MonthEndTest, NovemberClosesIntoTheNextYearAndNothingIsOfferedAfterDecember)
{
    // With 202411 closed, December is the next month to close.
    exec(QStringLiteral("Update SysTab Set JT='202411'"));
    CVrlMonthEndDlg dialog(&db);
    dialog.show();
    rec.answers = {QoAnswerYes, QoAnswerYes};
    dialog.OnOK();
    // Closing December stores 202500 instead of 202412: the year moves on and the month part
    // starts again at 00.
    EXPECT_EQ(closed(), QStringLiteral("202500"));
    EXPECT_EQ(dialog.CloseButton()->text(), QStringLiteral("2024年12月已月结"));
    EXPECT_FALSE(dialog.CloseButton()->isEnabled());
    EXPECT_EQ(logNotes(30), QStringList{QStringLiteral("2024年12月月结")});

    rec.answers = {QoAnswerYes};
    dialog.OnCancelMonthEnd();
    // The way back crosses the year again: 202500 becomes 202411, so December is open and November
    // is the last closed month.
    EXPECT_EQ(closed(), QStringLiteral("202411"));
}

TEST_P(MonthEndTest, ARefusalOrANoLeavesTheClosedPeriod)
{
    exec(QStringLiteral("Update SysTab Set JT='202403'"));
    CVrlMonthEndDlg dialog(&db);
    dialog.show();

    // The empty month's question answered No.
    rec.answers = {QoAnswerNo};
    // A No to the warning ends the run before any module is asked, hence the empty asked list.
    dialog.OnOK();
    EXPECT_TRUE(checking->asked.isEmpty());
    EXPECT_EQ(closed(), QStringLiteral("202403"));

    // A module refuses.
    checking->refuse = true;
    // One answer is enough here: the modules are checked between the warning and the final
    // confirmation, so a refusal stops the run before the second question.
    rec.answers = {QoAnswerYes};
    dialog.OnOK();
    EXPECT_EQ(checking->asked, (QList<int>{202404}));
    EXPECT_EQ(closed(), QStringLiteral("202403"));
    ASSERT_FALSE(rec.messages.isEmpty());
    EXPECT_TRUE(rec.messages.last().endsWith(QStringLiteral("不能继续执行！"))) << rec.messages.last().toStdString();

    // The cancellation answered No.
    rec.answers = {QoAnswerNo};
    dialog.OnCancelMonthEnd();
    EXPECT_EQ(closed(), QStringLiteral("202403"));
    EXPECT_TRUE(logNotes(30).isEmpty());
    EXPECT_TRUE(dialog.CancelButton()->isEnabled());
}

// A module's question comes back to the dialog, which asks it once and runs the checks again
// with the answer; declining it lets the month close all the same.
TEST_P(MonthEndTest, AModuleQuestionIsAskedByTheDialog)
{
    checking->askFirst = true;
    for (const int answer : {int(QoAnswerYes), int(QoAnswerNo)}) {
        // The previous pass left 202404 closed, so each pass starts again from March with empty
        // records.
        exec(QStringLiteral("Update SysTab Set JT='202403'"));
        checking->asked.clear();
        checking->granted.clear();
        rec.questions.clear();
        CVrlMonthEndDlg dialog(&db);
        dialog.show();
        // The answers follow the order of the questions: the empty-month warning, the module's
        // question, the final confirmation. Only the middle one varies.
        rec.answers = {QoAnswerYes, answer, QoAnswerYes};
        dialog.OnOK();
        ASSERT_EQ(rec.questions.size(), 3) << answer;
        EXPECT_EQ(rec.questions.at(1), QStringLiteral("要清除这些记录吗？"));
        EXPECT_EQ(checking->asked, (QList<int>{202404, 202404})) << answer;
        // The module receives the answer itself, once: true after a Yes, false after a No.
        EXPECT_EQ(checking->granted, QList<bool>{answer == QoAnswerYes}) << answer;
        EXPECT_EQ(closed(), QStringLiteral("202404")) << answer;
    }
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'\n').toStdString();
}

TEST_P(MonthEndTest, WithoutTheRightBothButtonsAreOffAndNothingIsRepaired)
{
    // With the right, this value would be repaired on opening; finding it unchanged below shows
    // that the dialog wrote nothing.
    exec(QStringLiteral("Update SysTab Set JT='1999xx'"));
    app->denied = {14};
    CVrlMonthEndDlg dialog(&db);
    dialog.show();
    EXPECT_FALSE(dialog.CloseButton()->isEnabled());
    EXPECT_FALSE(dialog.CancelButton()->isEnabled());
    EXPECT_EQ(closed(), QStringLiteral("1999xx"));
    EXPECT_TRUE(rec.messages.isEmpty());
    EXPECT_TRUE(logNotes(30).isEmpty());
}

// An operator who may see the month end but lacks its right learns why the button is grey.
TEST_P(MonthEndTest, AGreyedMonthEndNamesTheMissingRight)
{
    // The reference changes the application's own operator, so a copy is taken first and put back
    // at the end.
    COpr& current = app->SysTab().Operator();
    const COpr saved = current;
    current.SetCode(QStringLiteral("102"));
    current.SetRightsText(QStringLiteral("0001"));
    {
        CVrlMonthEndDlg dialog(&db);
        dialog.show();
        EXPECT_FALSE(dialog.CloseButton()->isEnabled());
        EXPECT_TRUE(dialog.CloseButton()->toolTip().startsWith(QStringLiteral("您没有“管理”模块的“月结”权限！")))
            << dialog.CloseButton()->toolTip().toStdString();
        EXPECT_EQ(dialog.CloseButton()->statusTip(), QStringLiteral("您没有“管理”模块的“月结”权限！"));
    }
    current.SetRightsText(QStringLiteral("0014"));
    // A new dialog is built after the rights change, so its buttons are judged by the new rights.
    CVrlMonthEndDlg dialog(&db);
    dialog.show();
    EXPECT_TRUE(dialog.CloseButton()->isEnabled());
    EXPECT_FALSE(dialog.CloseButton()->toolTip().contains(QStringLiteral("权限")));
    current = saved;
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'\n').toStdString();
}

TEST_P(MonthEndTest, AnImplausibleClosedPeriodIsRepairedToTheStartYear)
{
    exec(QStringLiteral("Update SysTab Set MM=2023,JT='1999xx'"));
    // MM was changed behind the application's back, so its record is loaded again before the
    // dialog opens.
    ASSERT_TRUE(app->SysTab().Load(&db, false));
    CVrlMonthEndDlg dialog(&db);
    dialog.show();
    // The repair joins the start year and month 00: MM 2023 gives 202300, which makes January 2023
    // the next month to close.
    EXPECT_EQ(closed(), QStringLiteral("202300"));
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("月结标识异常，系统已为你修复！")});
    EXPECT_EQ(logNotes(30), QStringList{QStringLiteral("月结标识异常，系统已为你修复！")});
    EXPECT_EQ(dialog.CloseButton()->text(), QStringLiteral("&E.执行2023年01月月结"));
}

QOLT_ENGINE_SUITE(MonthEndTest);

} // namespace
