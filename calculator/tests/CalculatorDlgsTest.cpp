/*
 * Tests the expression calculator and the interest calculator as dialogs, opened directly, with
 * F12 or Ctrl+F12 from an edit field, and from the main frame's toolbar. The fixture installs them
 * behind the shared calculator hooks and restores the earlier hooks afterwards. Dialogs that block
 * their caller are driven through whileModal, which runs a step inside the dialog and then makes
 * sure it closes. The interest calculator's inputs outlive the dialog, so tests set them with
 * SaveInputs before relying on them.
 */
#include "calculator/CalculatorDlgs.h"

#include "controls/app/Calculators.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "shell/QoMainFrm.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <functional>

namespace {

// The dialogs behind the calculator hooks for one test; the hooks before it come back after.
class CalculatorDlgsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetShellSettings();
        // The old hooks must be taken before InstallCalculators runs; afterwards they would be the
        // ones just installed, and TearDown would restore those.
        old = SetQoCalculatorHooks({});
        InstallCalculators();
    }
    void TearDown() override { SetQoCalculatorHooks(old); }

    // Runs the step on the modal dialog that the action opens; the dialog's caption, or
    // empty when none opened.
    QString whileModal(const std::function<void(QWidget*)>& step, const std::function<void()>& action)
    {
        QString caption;
        // The timer has to be set before the action, because the action does not return while its
        // dialog is open. The zero timeout then fires inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            // The caption is read before the step, which may close the dialog.
            caption = modal->windowTitle();
            step(modal);
            // A step that leaves the dialog open, or stops early at a failed assertion, would
            // otherwise block the action and hang the test run.
            if (modal->isVisible())
                static_cast<QDialog*>(modal)->reject();
        });
        action();
        return caption;
    }

    QoCalculatorHooks old;
};

// Pictures go next to the test program, whatever the current directory is.
QString picturePath(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

} // namespace

TEST_F(CalculatorDlgsTest, CalculatesOrShowsTheEvaluatorsMessageAndSendsOnlyAValue)
{
    struct Case {
        const char* expression;
        const char* shown;
        bool sent;
    };
    // A result of zero is shown as an empty text but still counts as a value and is sent. A
    // failure shows its message in the result field and sends nothing.
    const Case cases[] = {
        {"1+2*3", "7", true},
        {"10/3", "3.333333", true},
        {"1-1", "", true},
        {"1/0", "除数为零！", false},
        {"\"a\"", "数据类型不匹配！", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        // The 1 says there is a field to send to, which enables the Send button; the second
        // argument is the starting expression.
        CQoComputer dlg(1, QString::fromUtf8(c.expression));
        dlg.show();
        EXPECT_TRUE(dlg.SendButton()->isEnabled());
        dlg.SendButton()->click();
        EXPECT_EQ(dlg.ResultEdit()->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(dlg.isVisible(), !c.sent) << "a failed calculation keeps the calculator open";
        if (c.sent) {
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            // Two different methods: result() is QDialog's closing code, Result() the calculated
            // text.
            EXPECT_EQ(dlg.Result(), QString::fromUtf8(c.shown));
        }
    }
}

TEST_F(CalculatorDlgsTest, OpenedByTheSharedCommandItCannotSendAndEnterCalculates)
{
    // With 0 there is no receiver, so Send stays disabled and Enter only calculates, leaving the
    // dialog open.
    CQoComputer dlg(0, QString());
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("澜启星计算器"));
    EXPECT_FALSE(dlg.SendButton()->isEnabled());
    dlg.ExpressionEdit()->setFocus();
    QTest::keyClicks(dlg.ExpressionEdit(), QStringLiteral("(2+3)^2"));
    QTest::keyClick(dlg.ExpressionEdit(), Qt::Key_Return);
    EXPECT_EQ(dlg.ResultEdit()->text(), QStringLiteral("25"));
    EXPECT_EQ(dlg.ExpressionEdit()->toPlainText(), QStringLiteral("(2+3)^2")) << "Enter adds no line";
    EXPECT_TRUE(dlg.isVisible());
    dlg.grab().save(picturePath(QStringLiteral("calculator.png")));

    // The button with id 1002 empties both the expression and the result.
    FindCtrl(&dlg, 1002)->setFocus();
    static_cast<QPushButton*>(FindCtrl(&dlg, 1002))->click();
    EXPECT_TRUE(dlg.ExpressionEdit()->toPlainText().isEmpty());
    EXPECT_TRUE(dlg.ResultEdit()->text().isEmpty());
}

TEST_F(CalculatorDlgsTest, F12InAWritableEditStartsFromItsNumberAndSendsTheResultBack)
{
    QWidget window;
    auto* edit = new CQoEdit(&window);
    edit->SetInputFormat(QStringLiteral("DOUBLE"));
    window.show();
    // The grouping comma must be gone when the text reaches the calculator, where a comma
    // separates function arguments.
    edit->setText(QStringLiteral("1,234.5"));
    QString start;
    whileModal(
        [&](QWidget* modal) {
            auto* dlg = qobject_cast<CQoComputer*>(modal);
            ASSERT_NE(dlg, nullptr);
            start = dlg->ExpressionEdit()->toPlainText();
            dlg->ExpressionEdit()->setPlainText(start + QStringLiteral("*2"));
            QTest::keyClick(dlg->ExpressionEdit(), Qt::Key_Return); // Send is the default here
        },
        [&] { QTest::keyClick(edit, Qt::Key_F12); });
    EXPECT_EQ(start, QStringLiteral("1234.5"));
    // Commas are removed before comparing, so the check does not depend on how the field groups
    // its digits: 1234.5 × 2 = 2469.
    EXPECT_EQ(QString(edit->text()).remove(u','), QStringLiteral("2469"));

    // A read-only field offers its value but keeps its text.
    edit->setReadOnly(true);
    // Starts as true so that the check below can pass only if the step really ran.
    bool couldSend = true;
    whileModal(
        [&](QWidget* modal) {
            auto* dlg = qobject_cast<CQoComputer*>(modal);
            ASSERT_NE(dlg, nullptr);
            couldSend = dlg->SendButton()->isEnabled();
            dlg->ExpressionEdit()->setPlainText(QStringLiteral("5"));
            // OnOK is called directly because the button is disabled; even this way the 5 must not
            // reach the read-only field.
            dlg->OnOK();
        },
        [&] { QTest::keyClick(edit, Qt::Key_F12); });
    EXPECT_FALSE(couldSend);
    EXPECT_EQ(QString(edit->text()).remove(u','), QStringLiteral("2469"));

    // Ctrl+F12 opens the interest calculator, whose interest comes back.
    edit->setReadOnly(false);
    // The 1 after the rate selects months of 30 days, so the full year counts 360 days: 10000 × 3%
    // × 360 / 360 = 300.
    CQoLxDlg::SaveInputs(QStringLiteral("10000"), 0, QStringLiteral("3"), 1, QDateTime(QDate(2025, 1, 1), QTime()),
                         QDateTime(QDate(2025, 12, 31), QTime()));
    const QString caption = whileModal([](QWidget* modal) { static_cast<CQoDlg*>(modal)->OnOK(); },
                                       [&] { QTest::keyClick(edit, Qt::Key_F12, Qt::ControlModifier); });
    EXPECT_EQ(caption, QStringLiteral("计息器"));
    EXPECT_EQ(edit->text(), QStringLiteral("300"));
}

TEST_F(CalculatorDlgsTest, InterestCountsBothEndsAndKeepsItsValueWhenTheRateKindChanges)
{
    // Here the method is 0, the calendar count. With both ends included the year has 365 days, but
    // the yearly rate is still spread over 360: 10000 × 3% × 365 / 360 = 304.17.
    CQoLxDlg::SaveInputs(QStringLiteral("10000"), 0, QStringLiteral("3"), 0, QDateTime(QDate(2025, 1, 1), QTime()),
                         QDateTime(QDate(2025, 12, 31), QTime()));
    {
        // The block destroys this dialog before the second one opens, so the second can take its
        // values only from the saved inputs.
        CQoLxDlg dlg(1);
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("计息器"));
        EXPECT_TRUE(dlg.CalendarRadio()->isChecked());
        EXPECT_EQ(dlg.Days(), QStringLiteral("365"));
        EXPECT_EQ(dlg.Interest(), QStringLiteral("304.17"));

        dlg.EqualMonthRadio()->click();
        EXPECT_EQ(dlg.Days(), QStringLiteral("360"));
        EXPECT_EQ(dlg.Interest(), QStringLiteral("300"));

        // Changing the kind converts the rate instead of reinterpreting it. 3 percent a year is 3
        // / 12 = 0.25 percent a month, or 2.5 per thousand; divided by 30 that is 0.833333 per ten
        // thousand a day. The rounded daily rate gives 299.99988 over 360 days, which still shows
        // as 300.
        dlg.KindCombo()->setCurrentIndex(1);
        EXPECT_EQ(dlg.RateEdit()->text(), QStringLiteral("2.5"));
        EXPECT_EQ(dlg.UnitText(), QStringLiteral("千分之"));
        EXPECT_EQ(dlg.Interest(), QStringLiteral("300"));
        dlg.KindCombo()->setCurrentIndex(2);
        EXPECT_EQ(dlg.RateEdit()->text(), QStringLiteral("0.833333"));
        EXPECT_EQ(dlg.UnitText(), QStringLiteral("万分之"));
        EXPECT_EQ(dlg.Interest(), QStringLiteral("300"));
        dlg.grab().save(picturePath(QStringLiteral("interest_calculator.png")));

        // An end before the start bears nothing.
        dlg.EndEdit()->setDate(QDate(2024, 12, 31));
        EXPECT_EQ(dlg.Days(), QString());
        EXPECT_EQ(dlg.Interest(), QString());
        dlg.EndEdit()->setDate(QDate(2025, 6, 30));
        // Closing without sending keeps the inputs as well, including the end date just changed.
        dlg.reject();
    }
    // The next opening starts from what was left.
    CQoLxDlg again(0);
    again.show();
    EXPECT_EQ(again.KindCombo()->currentIndex(), 2);
    EXPECT_EQ(again.RateEdit()->text(), QStringLiteral("0.833333"));
    EXPECT_TRUE(again.EqualMonthRadio()->isChecked());
    EXPECT_EQ(again.StartEdit()->date(), QDate(2025, 1, 1));
    EXPECT_EQ(again.EndEdit()->date(), QDate(2025, 6, 30));
    EXPECT_EQ(again.PrincipalEdit()->text(), QStringLiteral("10000"));
    // January to June are six months of 30 days, so the saved counting method is in use again; the
    // calendar would give 181.
    EXPECT_EQ(again.Days(), QStringLiteral("180"));
    EXPECT_FALSE(FindCtrl(&again, 1)->isEnabled()) << "nothing to send to";
}

TEST_F(CalculatorDlgsTest, TheMainFramesToolbarOpensBothCalculators)
{
    CQolt app;
    app.RegisterDataTypes();
    CQoMainFrm frame;
    app.SetMainWindow(&frame);
    frame.show();
    QAction* calculator = nullptr;
    QAction* interest = nullptr;
    for (QAction* action : frame.ToolBar()->actions()) {
        // Actions are found by command id, so the test does not depend on their captions or their
        // place on the toolbar.
        if (CommandIdOf(action) == QoCmd::Calculator)
            calculator = action;
        if (CommandIdOf(action) == QoCmd::InterestCalculator)
            interest = action;
    }
    ASSERT_NE(calculator, nullptr);
    ASSERT_NE(interest, nullptr);
    // Set to true so that the check fails if no dialog opens to change it.
    bool canSend = true;
    EXPECT_EQ(whileModal([&](QWidget* modal) { canSend = static_cast<CQoComputer*>(modal)->SendButton()->isEnabled(); },
                         [&] { static_cast<QAbstractButton*>(frame.ToolBar()->widgetForAction(calculator))->click(); }),
              QStringLiteral("澜启星计算器"));
    EXPECT_FALSE(canSend);
    // The step is empty because only the caption matters; whileModal closes the dialog itself.
    EXPECT_EQ(whileModal([](QWidget*) {}, [&] { static_cast<QAbstractButton*>(frame.ToolBar()->widgetForAction(interest))->click(); }), QStringLiteral("计息器"));
}
