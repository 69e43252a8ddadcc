/*
 * Drives CQoEdit with key, clipboard and input-method events and checks how a format string with
 * two numeric limits decides what text is kept, how it is grouped and which prompt is shown. Most
 * tests share one edit from the fixture, shown before the test body runs, and build further edits
 * where an earlier text, tip or format would interfere. A refused change brings back the last
 * accepted text, so many checks depend on what the lines before them left in the edit. The F12
 * test routes the calculators through hooks and an application subclass, which log each request
 * and return a preset text.
 */
#include "controls/app/Calculators.h"
#include "controls/app/KelApp.h"
#include "controls/dialogs/CQoEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>

namespace {

// Answers the calculators without a window and remembers how they were asked.
struct CalculatorAnswers {
    // The hooks capture this, so the object has to stay in place until its destructor puts the
    // previous hooks back.
    CalculatorAnswers()
    {
        QoCalculatorHooks hooks;
        hooks.calculator = [this](QWidget*, bool writable, const QString& start, QString* result) {
            // The flag is written as 1 or 0, so a writable edit holding 1234.5 logs "calculator 1
            // 1234.5".
            calls << QStringLiteral("calculator %1 %2").arg(writable).arg(start);
            if (result)
                *result = answer;
            return true;
        };
        hooks.interest = [this](QWidget*, bool writable, QString* result) {
            calls << QStringLiteral("interest %1").arg(writable);
            if (result)
                *result = answer;
            return true;
        };
        old = SetQoCalculatorHooks(hooks);
    }
    ~CalculatorAnswers() { SetQoCalculatorHooks(old); }
    QoCalculatorHooks old;
    QStringList calls;
    QString answer;
};

// Replaces the income tax dialog with a fixed result and logs the writable flag. The test only
// constructs it and never hands it to the edit.
class TaxApp : public CKelApp {
public:
    int ShowIncomeTaxDlg(int writable, QString* text) override
    {
        calls << writable;
        if (text)
            *text = QStringLiteral("350.5");
        return 1;
    }
    QList<int> calls;
};

class QoEditTest : public ::testing::Test {
protected:
    void SetUp() override { edit.show(); }
    CQoEdit edit;
};

} // namespace

TEST_F(QoEditTest, RefusedKeystrokeRestoresTextAndCaret)
{
    // Non-negative, at most five integer digits and no decimals.
    edit.SetInputFormat("NUMBER 0", 5, 0);
    QTest::keyClicks(&edit, "12345");
    ASSERT_EQ(edit.text(), "12345");

    // The caret stands in the middle because QLineEdit::setText moves it to the end; restoring the
    // text alone would leave it at 5, not 2.
    edit.setCursorPosition(2);
    QTest::keyClick(&edit, Qt::Key_9); // a sixth digit
    EXPECT_EQ(edit.text(), "12345");
    EXPECT_EQ(edit.cursorPosition(), 2);

    QTest::keyClick(&edit, Qt::Key_Period); // no decimals allowed
    EXPECT_EQ(edit.text(), "12345");
    EXPECT_EQ(edit.cursorPosition(), 2);

    // A selection replaced by a refused character comes back as it was.
    edit.setSelection(1, 2);
    // The minus would turn "12345" into "1-45"; both the text and the selected "23" have to
    // return.
    QTest::keyClick(&edit, Qt::Key_Minus);
    EXPECT_EQ(edit.text(), "12345");
    EXPECT_EQ(edit.selectedText(), "23");

    // An accepted change is kept: deleting the selection leaves three digits.
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), "145");
}

TEST_F(QoEditTest, LoneMinusIsUndoneInANonNegativeNumber)
{
    edit.SetInputFormat("NUMBER 0", 5, 0);
    // The text before the keystroke was empty, so that is what the refusal restores.
    QTest::keyClick(&edit, Qt::Key_Minus);
    EXPECT_EQ(edit.text(), "");
}

TEST_F(QoEditTest, DoubleGroupsThousandsWithTheCaretAfterTheLastDigit)
{
    edit.SetInputFormat("DOUBLE 0", 10, 2);
    QTest::keyClicks(&edit, "1234567");
    EXPECT_EQ(edit.text(), "1,234,567");
    // Seven digits and two separators put the end of the text at 9.
    EXPECT_EQ(edit.cursorPosition(), 9);

    QTest::keyClicks(&edit, ".25");
    EXPECT_EQ(edit.text(), "1,234,567.25");

    // A digit typed in the middle of the integer part regroups and keeps the caret behind it.
    edit.setCursorPosition(1); // 1|,234,567.25
    // The digits become 18234567, so the first separator now follows the 8 and the caret at 2
    // stands between the two.
    QTest::keyClick(&edit, Qt::Key_8);
    EXPECT_EQ(edit.text(), "18,234,567.25");
    EXPECT_EQ(edit.cursorPosition(), 2);

    // Deleting a separator only brings it back.
    edit.setCursorPosition(2); // 18|,234
    // Without the comma the text is "18234,567.25" for a moment; regrouping gives the same digits
    // and so the same text.
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), "18,234,567.25");
    EXPECT_EQ(edit.cursorPosition(), 2);

    // A negative sign does not count as a digit group.
    edit.clear();
    // Limits of -1 leave the number of digits open, and DOUBLE without the 0 accepts a negative
    // value.
    edit.SetInputFormat("DOUBLE", -1, -1);
    // Six digits are the telling case: counting the sign as a digit would give "-,123,456".
    QTest::keyClicks(&edit, "-123456");
    EXPECT_EQ(edit.text(), "-123,456");
}

TEST_F(QoEditTest, TypingInTheDecimalsDoesNotRegroup)
{
    edit.SetInputFormat("DOUBLE", -1, -1);
    // A paste leaves the caret behind the decimals, so the integer part stays as pasted.
    QApplication::clipboard()->setText("1234.5");
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(edit.text(), "1234.5");
    QTest::keyClick(&edit, Qt::Key_6);
    EXPECT_EQ(edit.text(), "1234.56");
    EXPECT_EQ(edit.cursorPosition(), 7);
}

TEST_F(QoEditTest, TextSetByTheProgramIsCheckedAndGrouped)
{
    edit.SetInputFormat("DOUBLE 0", 10, 2);
    edit.setText("9876543.21");
    EXPECT_EQ(edit.text(), "9,876,543.21");
    // A text that breaks the format falls back to the last accepted one.
    edit.setText("-5");
    EXPECT_EQ(edit.text(), "9,876,543.21");

    // An edit that has not accepted any text yet has only the empty text to fall back to.
    CQoEdit fresh;
    fresh.SetInputFormat("STRING DIGIT", 8);
    fresh.setText("abc");
    EXPECT_EQ(fresh.text(), "");
}

TEST_F(QoEditTest, StringFormatsRefuseCharactersAndLength)
{
    edit.SetInputFormat("STRING DIGIT", 8);
    // The letter is dropped alone while the digits around it are kept, which fills the limit of
    // eight exactly; the 9 typed next is one too many.
    QTest::keyClicks(&edit, "1234a5678");
    EXPECT_EQ(edit.text(), "12345678");
    QTest::keyClick(&edit, Qt::Key_9);
    EXPECT_EQ(edit.text(), "12345678");

    CQoEdit name;
    name.show();
    name.SetInputFormat("MDBSTRING");
    // The quote and the bar are refused one keystroke at a time, so the letters around them stay.
    QTest::keyClicks(&name, "ab'c|d");
    EXPECT_EQ(name.text(), "abcd");
    // Chinese characters arrive from the input method.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("凭证"));
    QApplication::sendEvent(&name, &commit);
    EXPECT_EQ(name.text(), QStringLiteral("abcd凭证"));

    CQoEdit file;
    file.show();
    // The characters after NOT are the forbidden ones. A paste is judged as a whole: the single
    // "<" refuses all of "a<b.txt" instead of being cut out of it.
    file.SetInputFormat("STRING NOT *?\"<>|");
    QApplication::clipboard()->setText("a<b.txt");
    QTest::keyClick(&file, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(file.text(), "");
    QApplication::clipboard()->setText("报表.txt");
    QTest::keyClick(&file, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(file.text(), QStringLiteral("报表.txt"));
}

TEST(QoEditPrompt, PromptsFollowTheFormat)
{
    struct Case {
        const char* spec;
        int first;
        int second;
        bool password;
        const char* prompt;
    };
    // A limit that is not positive drops its part of the prompt: "STRING DIGIT" names a maximum
    // with 8 but none with 0. For numbers a second limit of 0 still matters, as it turns 实数 into
    // 整数. The password prompt needs a positive length as well; with 0 the plain character prompt
    // is used.
    const Case cases[] = {
        {"DOUBLE 0", 10, 2, false, "请输入非负实数（至多10位整数，至多2位小数）。"},
        {"NUMBER 0", 5, 0, false, "请输入非负整数（至多5位整数）。"},
        {"NUMBER", -1, -1, false, "请输入实数。"},
        {"NUMBER -100 +", 0, 3, false, "请输入实数（至多3位小数）。"},
        {"STRING DIGIT", 8, -1, false, "请输入数字（至多8个）。"},
        {"STRING DIGIT", 0, -1, false, "请输入数字。"},
        {"STRING", 40, -1, false, "请输入字符（至多40个，一个汉字算一个字符）。"},
        {"", -1, -1, false, "请输入字符。"},
        {"", 10, -1, true, "请输入密码，最长为10位，可以是数字、字母组合，字母区分大小写。"},
        {"", 0, -1, true, "请输入字符。"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CQoEdit::BuildPrompt(c.spec, c.first, c.second, c.password), QString::fromUtf8(c.prompt)) << c.spec;
}

TEST(QoEditPrompt, EditShowsItsPromptUnlessItHasATipOrIsReadOnly)
{
    CQoEdit amount;
    amount.SetInputFormat("DOUBLE 0", 10, 2);
    EXPECT_EQ(amount.toolTip(), QStringLiteral("请输入非负实数（至多10位整数，至多2位小数）。"));

    CQoEdit password;
    password.setEchoMode(QLineEdit::Password);
    password.SetInputFormat("", 10);
    EXPECT_EQ(password.toolTip(), QStringLiteral("请输入密码，最长为10位，可以是数字、字母组合，字母区分大小写。"));

    CQoEdit hinted;
    // The tip is set before the format, since SetInputFormat has to find it there to leave it
    // alone. The read-only flag below is set first for the same reason.
    hinted.setToolTip("own hint");
    hinted.SetInputFormat("NUMBER", 3, 0);
    EXPECT_EQ(hinted.toolTip(), "own hint");

    CQoEdit readOnly;
    readOnly.setReadOnly(true);
    readOnly.SetInputFormat("NUMBER", 3, 0);
    EXPECT_TRUE(readOnly.toolTip().isEmpty());
}

TEST_F(QoEditTest, F12OpensTheCalculatorsAndTakesTheirResultWhenWritable)
{
    CalculatorAnswers calc;
    calc.answer = "2469";
    edit.SetInputFormat("DOUBLE 0", 10, 2);
    edit.setText("1234.5");
    ASSERT_EQ(edit.text(), "1,234.5");

    // The calculator starts from the number, not from its grouped text.
    QTest::keyClick(&edit, Qt::Key_F12);
    EXPECT_EQ(calc.calls, QStringList{"calculator 1 1234.5"});
    // The result 2469 passes through the same check and grouping as typed text.
    EXPECT_EQ(edit.text(), "2,469");

    calc.answer = "-5"; // a result that breaks the format is not taken
    QTest::keyClick(&edit, Qt::Key_F12, Qt::ControlModifier);
    EXPECT_EQ(calc.calls.last(), "interest 1");
    EXPECT_EQ(edit.text(), "2,469");

    // From here on Shift+F12 reaches this object's ShowIncomeTaxDlg.
    TaxApp app;
    QTest::keyClick(&edit, Qt::Key_F12, Qt::ShiftModifier);
    EXPECT_EQ(app.calls, QList<int>{1});
    EXPECT_EQ(edit.text(), "350.5");

    // Ctrl+Shift+F12 is an ordinary key.
    QTest::keyClick(&edit, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    // Both counts are unchanged: the plain and the Ctrl call from before, and the one Shift call.
    EXPECT_EQ(calc.calls.size(), 2);
    EXPECT_EQ(app.calls.size(), 1);

    // A read-only edit shows the calculators but keeps its text.
    edit.setReadOnly(true);
    // "1" would satisfy the format, so only the read-only state can keep it out.
    calc.answer = "1";
    QTest::keyClick(&edit, Qt::Key_F12);
    EXPECT_EQ(calc.calls.last(), "calculator 0 350.5");
    QTest::keyClick(&edit, Qt::Key_F12, Qt::ShiftModifier);
    EXPECT_EQ(app.calls.last(), 0);
    EXPECT_EQ(edit.text(), "350.5");
}

TEST_F(QoEditTest, InputMethodFollowsTheFormatWhenTheApplicationAsksForIt)
{
    // The focus-in event is sent directly, so the result does not depend on the window being
    // active. Each change of format is followed by a new focus-in before the attribute is read.
    auto focusIn = [](CQoEdit& e) {
        QFocusEvent event(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(&e, &event);
        return e.testAttribute(Qt::WA_InputMethodEnabled);
    };
    edit.SetInputFormat("NUMBER 0", 5, 0);
    EXPECT_TRUE(focusIn(edit)); // the setting is off: the edit keeps its input method

    CKelApp app;
    app.SetImeAutoChange(1);
    EXPECT_FALSE(focusIn(edit));
    edit.SetInputFormat("clAssNoString");
    EXPECT_FALSE(focusIn(edit));
    edit.SetInputFormat("MDBSTRING");
    EXPECT_TRUE(focusIn(edit));
    // DOUBLE keeps the input method although it takes numbers, unlike NUMBER 0 above and STRING
    // DIGIT below.
    edit.SetInputFormat("DOUBLE 0", 10, 2);
    EXPECT_TRUE(focusIn(edit));
    edit.SetInputFormat("STRING DIGIT", 8);
    EXPECT_FALSE(focusIn(edit));
}
