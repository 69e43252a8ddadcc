/*
 * Exercises the message dialog both as a real modal window and through the hooks that replace it.
 * Tests on the MsgDlgWindowed fixture install the windowed dialog; the plain MsgDlg tests
 * construct CQoMsgDlg themselves or let a recorder or handler answer. A modal call returns when
 * its window closes, so the windowed tests queue a zero-delay timer before making the call. The
 * timer fires inside the dialog's event loop, notes what is on screen and closes the window.
 * ShowMsgDlg then returns the index of the chosen button, counted from 0 at the left.
 */
#include "controls/app/CommandIds.h"
#include "controls/dialogs/MsgDlg.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

// What the modal dialog showed when it came up.
struct Seen {
    QString caption;
    QStringList visibleTexts; // left to right
    // Stays false when no message dialog was found, so checking it also catches a dialog that did
    // not come up at all.
    bool closedByKey = false;
};

// Runs ShowMsgDlg with the windowed dialog and presses a key in it once it is up.
int showAndPress(int count, const QString& buttons, int key, Seen* seen)
{
    // The timer has to be queued before ShowMsgDlg blocks. The lambda copies the pointer, not the
    // Seen, so the caller's object must live until the modal call has returned.
    QTimer::singleShot(0, [=] {
        // The cast gives null both when nothing is modal and when some other kind of window is;
        // seen then keeps its initial values.
        auto* dialog = qobject_cast<CQoMsgDlg*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen->caption = dialog->windowTitle();
        QList<QPushButton*> shown;
        // Buttons that are not offered still exist as hidden children, so they are filtered out
        // here. The order of findChildren says nothing about the screen, hence the sort by x
        // below.
        for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
            if (b->isVisible())
                shown << b;
        }
        std::sort(shown.begin(), shown.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
        for (QPushButton* b : shown)
            seen->visibleTexts << b->text();
        // The key goes where a real key press would go, to the focused widget, and to the dialog
        // itself when nothing inside it has the focus.
        QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        QTest::keyClick(target, Qt::Key(key));
        // Must be read before the forced close below, which would otherwise look like a close by
        // the key.
        seen->closedByKey = !dialog->isVisible();
        if (dialog->isVisible())
            dialog->done(0); // never leave a test waiting on a window
    });
    return ShowMsgDlg(count, QStringLiteral("文本"), buttons);
}

// Puts the windowed dialog in place for one test and restores the earlier handlers afterwards, so
// that tests relying on the message hooks do not get a real window.
class MsgDlgWindowed : public ::testing::Test {
protected:
    void SetUp() override { m_old = InstallMessageDialogs(); }
    void TearDown() override { RestoreMessageHandlers(std::move(m_old)); }

private:
    QoMessageHandlers m_old;
};

TEST_F(MsgDlgWindowed, EachButtonCountHasItsDefaultsCaptionAndEnterAndEscapeResults)
{
    struct Case {
        int count;
        QStringList texts;
        const char* caption;
        // Expected results are button indexes: Enter gives the first button, Escape the last one
        // offered, so two buttons give 0 and 1. With no button or a single one both keys give 0.
        int enter;
        int escape;
    };
    const Case cases[] = {
        {0, {}, "澜启星软件：消息", 0, 0},
        {1, {"&S.确定"}, "澜启星软件：消息", 0, 0},
        {2, {"&Y.是", "&N.否"}, "澜启星软件：请选择", 0, 1},
        {3, {"&Y.是", "&N.否", "&X.取消"}, "澜启星软件：请选择", 0, 2},
        {5, {"&Y.是", "&N.否", "&X.取消"}, "澜启星软件：请选择", 0, 2}, // clamped to three
    };
    // Each row opens the dialog twice because one key press already closes it. The empty button
    // string asks for the default texts, and the streamed count names the row that failed.
    for (const Case& c : cases) {
        Seen enter;
        EXPECT_EQ(showAndPress(c.count, QString(), Qt::Key_Return, &enter), c.enter) << c.count;
        EXPECT_TRUE(enter.closedByKey) << c.count;
        EXPECT_EQ(enter.visibleTexts, c.texts) << c.count;
        EXPECT_EQ(enter.caption, QString::fromUtf8(c.caption)) << c.count;

        Seen escape;
        EXPECT_EQ(showAndPress(c.count, QString(), Qt::Key_Escape, &escape), c.escape) << c.count;
        EXPECT_TRUE(escape.closedByKey) << c.count;
    }
}

TEST_F(MsgDlgWindowed, CustomTextsReplaceOnlyTheEntriesGiven)
{
    Seen seen;
    // Splits into an empty line, a line of blanks and " 自定 ". The first two count as not given and
    // keep their defaults; the third is trimmed to "自定".
    showAndPress(3, QStringLiteral("\n  \n 自定 "), Qt::Key_Escape, &seen);
    EXPECT_EQ(seen.visibleTexts, (QStringList{"&Y.是", "&N.否", "自定"}));

    Seen shorter;
    // A list shorter than the button count replaces from the left: one line changes button 0,
    // while buttons 1 and 2 keep their defaults.
    showAndPress(3, QStringLiteral("&Y.中止"), Qt::Key_Escape, &shorter);
    EXPECT_EQ(shorter.visibleTexts, (QStringList{"&Y.中止", "&N.否", "&X.取消"}));
}

TEST_F(MsgDlgWindowed, QuestionsAndMessagesOfTheFoundationComeUpInTheDialog)
{
    Seen seen;
    // Capturing by reference works because the modal call below returns before seen goes out of
    // scope.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CQoMsgDlg*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        seen.caption = dialog->windowTitle();
        dialog->Button(QoCmd::No)->click();
    });
    // The dialog's button index is translated into the foundation's own answer codes: the second
    // button comes back as QoAnswerNo.
    EXPECT_EQ(QoAskQuestion(QStringLiteral("真的要删除此表吗？"), QoMsgYesNoCancel), int(QoAnswerNo));
    EXPECT_EQ(seen.caption, QStringLiteral("澜启星软件：请选择"));

    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CQoMsgDlg*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        seen.caption = dialog->windowTitle();
        // Here the list carries the message body from the text field, not button texts as in
        // showAndPress.
        seen.visibleTexts = QStringList{dialog->TextEdit()->toPlainText()};
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
    });
    QoShowMessage(QStringLiteral("记录重复！"), QoMsgKind::Error);
    EXPECT_EQ(seen.caption, QStringLiteral("澜启星软件：消息"));
    EXPECT_EQ(seen.visibleTexts, QStringList{QStringLiteral("记录重复！")});
}

// Closes the message dialog once it is up, with the button given (0 the first).
void answerSoon(int button)
{
    // The button is captured by value because answerSoon returns before the timer fires. A value
    // other than 0 presses No.
    QTimer::singleShot(0, [button] {
        if (auto* dialog = qobject_cast<CQoMsgDlg*>(QApplication::activeModalWidget()))
            dialog->Button(button == 0 ? QoCmd::Ok : QoCmd::No)->click();
    });
}

// After a message or a question the window that had the keyboard has it again, on the field
// that had it, so its shortcuts work without a click; also when the message comes from a dialog
// that has just closed over it.
TEST_F(MsgDlgWindowed, TheKeyboardGoesBackToTheWindowThatHadIt)
{
    struct Case {
        const char* name;
        bool fromClosedDialog;
        std::function<void()> show;
    };
    // The question row checks its own answer inside the lambda: answerSoon(0) clicks the first
    // button, which has to arrive as QoAnswerYes.
    const Case cases[] = {
        {"message", false, [] { QoShowMessage(QStringLiteral("已完成"), QoMsgKind::Info); }},
        {"question", false, [] { EXPECT_EQ(QoAskQuestion(QStringLiteral("继续？"), QoMsgYesNo), int(QoAnswerYes)); }},
        {"after a dialog", true, [] { QoShowMessage(QStringLiteral("任务执行完毕!"), QoMsgKind::Info); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget main;
        auto* layout = new QVBoxLayout(&main);
        auto* first = new QLineEdit(&main);
        auto* second = new QLineEdit(&main);
        layout->addWidget(first);
        layout->addWidget(second);
        main.show();
        main.activateWindow();
        // Window activation is asynchronous, so the test waits for it; setting the focus earlier
        // could leave no focus widget to come back to.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        // The second field is used so that focus merely falling on the first field in the layout
        // would not pass.
        second->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == second; }));

        // Declared after main and therefore destroyed before it, so main does not try to delete a
        // child that lives on the stack.
        QDialog dialog(&main);
        if (c.fromClosedDialog) {
            dialog.show();
            dialog.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            // The message now appears just after the active window has gone, so the keyboard has
            // to return to main, not to the hidden dialog.
            dialog.hide();
        }
        // Queued before c.show(), which blocks until the message is answered.
        answerSoon(0);
        c.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &main; }));
        EXPECT_EQ(QApplication::focusWidget(), second);
    }
}

TEST(MsgDlg, EveryButtonOfAThreeWaySetGivesItsIndex)
{
    // A click closes the dialog, so each button gets a new one. They are shown without exec(),
    // which lets the click return here and Result() be read directly.
    for (int id : {QoCmd::Ok, QoCmd::No, QoCmd::Cancel}) {
        CQoMsgDlg dialog(QStringLiteral("任务正在执行中"), QString(), 3, QStringLiteral("&Y.中止\n&N.等待\n&X.返回"));
        dialog.show();
        dialog.Button(id)->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.Result(), id == QoCmd::Ok ? 0 : id == QoCmd::No ? 1 : 2);
    }
}

TEST(MsgDlg, VisibleButtonsStandAtTheRightAndTheSingleOneInTheMiddle)
{
    CQoMsgDlg one(QStringLiteral("x"), QString(), 1, QString());
    one.show();
    // Hidden buttons keep a place in the row. With one button the order is Cancel, Ok, No, which
    // puts the visible Ok in the middle.
    EXPECT_LT(one.Button(QoCmd::Cancel)->x(), one.Button(QoCmd::Ok)->x());
    EXPECT_LT(one.Button(QoCmd::Ok)->x(), one.Button(QoCmd::No)->x());
    EXPECT_TRUE(one.Button(QoCmd::Ok)->isVisible());
    EXPECT_FALSE(one.Button(QoCmd::No)->isVisible());

    CQoMsgDlg two(QStringLiteral("x"), QString(), 2, QString());
    two.show();
    EXPECT_LT(two.Button(QoCmd::Ok)->x(), two.Button(QoCmd::No)->x());
    EXPECT_FALSE(two.Button(QoCmd::Cancel)->isVisible());

    // Without buttons the text reaches down to where the buttons were.
    CQoMsgDlg none(QStringLiteral("x"), QString(), 0, QString());
    none.show();
    EXPECT_GT(none.TextEdit()->geometry().bottom(), two.TextEdit()->geometry().bottom());
}

TEST(MsgDlg, LineBreaksShowAsLinesAndTheWidthFactorWidens)
{
    // "\n" and "\r\n" each count as one break, so the two breaks give three blocks and no empty
    // line between them.
    CQoMsgDlg plain(QStringLiteral("第一行\n第二行\r\n第三行"), QStringLiteral("标题"), 1, QString());
    plain.show();
    EXPECT_EQ(plain.TextEdit()->blockCount(), 3);
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("标题"));

    CQoMsgDlg wide(QStringLiteral("x"), QString(), 1, QString());
    // Set before show(), so the window comes up at the widened size. The factor touches the width
    // alone, and the product is cut to a whole number: a plain width of 301 would give 451.
    wide.SetWidthFactor(1.5);
    wide.show();
    EXPECT_EQ(wide.width(), int(plain.width() * 1.5));
    EXPECT_EQ(wide.height(), plain.height());
}

TEST(MsgDlg, WithoutTheWindowedDialogTheMessageHooksAnswer)
{
    MessageRecorder recorder;
    // A single button makes this a message, not a question, so it lands in recorder.messages and
    // returns 0.
    EXPECT_EQ(ShowMsgDlg(1, QStringLiteral("完成")), 0);
    EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("完成")});

    // Unanswered questions get the last button, the safe one.
    EXPECT_EQ(ShowMsgDlg(2, QStringLiteral("继续？")), 1);
    EXPECT_EQ(ShowMsgDlg(3, QStringLiteral("保存？")), 2);

    // Answers are used up in order, one per question: Yes gives 0, No gives 1, Yes gives 0.
    recorder.answers = {QoAnswerYes, QoAnswerNo, QoAnswerYes};
    EXPECT_EQ(ShowMsgDlg(2, QStringLiteral("继续？")), 0);
    EXPECT_EQ(ShowMsgDlgEx(1.2, 3, QStringLiteral("保存？"), QStringLiteral("标题"), QStringLiteral("a\nb\nc")), 1);
    EXPECT_EQ(ShowMsgDlgWide(2.0, 3, QStringLiteral("保存？")), 0);
    // Two questions without a prepared answer plus three with one; the one-button message is not
    // counted.
    EXPECT_EQ(recorder.questions.size(), 5);

    // A test can also answer the dialog itself and see everything it was given.
    QoMsgDlgRequest seen;
    // The handler replaces the dialog entirely: it gets the whole request, and its return value
    // reaches the caller unchanged.
    const QoMsgDlgHandler old = SetQoMsgDlgHandler([&](const QoMsgDlgRequest& r) {
        seen = r;
        return 2;
    });
    EXPECT_EQ(ShowMsgDlgEx(1.5, 3, QStringLiteral("文本"), QStringLiteral("标题"), QStringLiteral("甲\n乙\n丙")), 2);
    EXPECT_EQ(seen.buttons, QStringLiteral("甲\n乙\n丙"));
    EXPECT_EQ(seen.caption, QStringLiteral("标题"));
    EXPECT_DOUBLE_EQ(seen.widthFactor, 1.5);
    // The handler refers to the local seen, so it must be taken out before this test ends.
    SetQoMsgDlgHandler(old);
}

} // namespace
