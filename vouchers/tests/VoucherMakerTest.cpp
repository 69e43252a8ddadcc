/*
 * Drives a voucher-making dialog from code: a test hands ListMaker its source lines, lets
 * prepare() fill in the date and sometimes the number, then calls OnOK() or OnMaxNumber()
 * directly. The outcome is read from three places: the dialog's result and controls, the messages
 * gathered in told, and the rows in the CWBOOK and CWDIR tables. Cases looped inside one test
 * share the same database, so a loop either empties the tables between cases or compares snapshots
 * taken around each run.
 */
#include "MakerFixture.h"

#include "shell/QoDTTree.h"
#include "shell/QoMainFrm.h"
#include "vouchers/CwpzDoc.h"
#include "vouchers/CwpzView.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

class VoucherMakerTest : public MakerTest {
protected:
    // gtest calls this once before the suite's first test, not before each one, so what it
    // installs has to serve the tests that follow.
    static void SetUpTestSuite() { InstallVouchers(); }
};

TEST_P(VoucherMakerTest, LinesAreMergedTrimmedAndSavedAsOneVoucher)
{
    // 1001 twice (100 and 0.01), a line of 0.004 that rounds to nothing, 2001 on the other side.
    const QList<CQords> source{entry(QStringLiteral("1001"), 1, 100), entry(QStringLiteral("1001"), 1, 0.01),
                               entry(QStringLiteral("1122"), 1, 0.004, QString(), QStringLiteral("001")),
                               entry(QStringLiteral("2001"), -1, 100.01)};
    // Merging adds the two 1001 lines, 100 + 0.01 = 100.01, which equals the single line on the
    // other side. Unmerged they stay two rows, so SavedLineCount() is 2 in the first case and 3 in
    // the second; the 0.004 line is dropped in both.
    const struct {
        bool merge;
        QStringList stored;
    } cases[] = {
        {true, {QStringLiteral("1001 1 100.01"), QStringLiteral("2001 -1 100.01")}},
        {false, {QStringLiteral("1001 1 100"), QStringLiteral("1001 1 0.01"), QStringLiteral("2001 -1 100.01")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.merge);
        // Both tables are emptied first, because a J0001 left by the previous case would keep 0001
        // from being proposed again.
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWBOOK1")));
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWDIR1")));
        ListMaker dlg(1, &db, source);
        dlg.mergeLines = c.merge;
        prepare(dlg, QStringLiteral("20230415"));
        // The proposed number is the first of the first class.
        EXPECT_EQ(edit(dlg, CCerMakerDlg::IdSequence)->text(), QStringLiteral("0001"));
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << told.join(u'|').toStdString();
        EXPECT_EQ(dlg.SavedLineCount(), c.stored.size());
        EXPECT_EQ(storedLines(), c.stored);
        // The adjacent literals join into one SQL expression. The date 20230415 is stored as the
        // month 202304, and the typed part 0001 gets its class letter in front, J0001.
        EXPECT_EQ(column(QStringLiteral("Select TT" "||'/'||" "CER" "||'/'||" "OPR0 From CWDIR1")),
                  QStringList(QStringLiteral("202304/J0001/001")));
    }
}

TEST_P(VoucherMakerTest, OkNeedsTheMakingRightAndTheSubclassConsent)
{
    // A deniedModule of -1 denies nothing here, as the first case shows. The second case withholds
    // right 12 in module 1, the number the dialog is built with; the third leaves the right in
    // place and lets the subclass refuse.
    const struct {
        int deniedModule;
        bool okEnabled;
        bool enabled;
    } cases[] = {{-1, true, true}, {1, true, false}, {-1, false, false}};
    for (const auto& c : cases) {
        rights->deniedModule = c.deniedModule;
        rights->deniedRight = 12;
        ListMaker dlg(1, &db, balancedLines());
        dlg.okEnabled = c.okEnabled;
        prepare(dlg, QStringLiteral("20230415"));
        EXPECT_EQ(dlg.Ctrl(1)->isEnabled(), c.enabled) << c.deniedModule << ' ' << c.okEnabled;
        // A disabled OK does nothing.
        dlg.OnOK();
        // OnOK() was called directly, past the greyed button, so an empty CWDIR1 shows that the
        // method itself checks the condition.
        EXPECT_EQ(count(QStringLiteral("CWDIR1")), c.enabled ? 1 : 0);
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWBOOK1")));
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWDIR1")));
    }
}

// Each refusal leaves the data file as it was, keeps the dialog open with the reason shown
// once and puts the focus where the operator has to change something.
TEST_P(VoucherMakerTest, RefusedRunsWriteNothingAndPointAtTheCause)
{
    // Takes J0001 for April 2023. The first case below uses another day of that month and still
    // collides, since numbers are unique within a month, not a day.
    ASSERT_EQ(save(header(QStringLiteral("20230410"), QStringLiteral("J0001")), balancedLines(50)), 2) << error().toStdString();
    const struct {
        const char* name;
        const char* date;
        const char* sequence;
        QList<CQords> lines;
        const char* message; // how the reason begins
        // Control expected to hold the focus afterwards; 0 means the case makes no claim about
        // focus.
        int focus;
    } cases[] = {
        {"taken number", "20230415", "0001", balancedLines(), "凭证号重复！", CCerMakerDlg::IdSequence},
        {"closed month", "20221215", "0001", balancedLines(), "2022年12月已经月结！", CCerMakerDlg::IdYear},
        {"unbalanced", "20230415", "0002", {entry(QStringLiteral("1001"), 1, 100), entry(QStringLiteral("2001"), -1, 90)},
         "凭证2023年04月№J0002，借贷不平", 0},
        // Added last: the class comes first in the combo and wants 1002 in each of its vouchers.
        {"class rule", "20230415", "0001", balancedLines(), "此凭证与A字类凭证的科目限制相违背", CCerMakerDlg::IdYear},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (QLatin1String(c.name) == QLatin1String("class rule"))
            voucherClass(QStringLiteral("A"), CCerCls::ColVoucherMust, QStringLiteral("1002"));
        told.clear();
        // Taken after the class has been added, so that this setup does not count as a change made
        // by the refused run.
        const QStringList before = snapshot();
        ListMaker dlg(1, &db, c.lines);
        prepare(dlg, QString::fromLatin1(c.date), QString::fromLatin1(c.sequence));
        // Qt gives keyboard focus only to widgets of the active window, and the focus is compared
        // below.
        QApplication::setActiveWindow(&dlg);
        dlg.OnOK();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_TRUE(dlg.isVisible());
        // Stops the test before first() could be called on an empty list, and also proves the
        // reason is told only once.
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.first().startsWith(QString::fromUtf8(c.message))) << told.first().toStdString();
        if (c.focus) {
            EXPECT_EQ(dlg.focusWidget(), dlg.Ctrl(c.focus)) << told.first().toStdString();
        }
        EXPECT_EQ(snapshot(), before);
    }
}

// A run that makes no line must not touch the voucher whose number was typed: that one may be
// another run's, or another operator's.
TEST_P(VoucherMakerTest, NoLinesLeaveTheVoucherOfTheTypedNumberAlone)
{
    ASSERT_EQ(save(header(QStringLiteral("20230410"), QStringLiteral("J0001")), balancedLines(50)), 2) << error().toStdString();
    const QStringList before = snapshot();
    const QStringList lines = storedLines();
    // Two ways to end up without lines: no source at all, and a balanced pair whose amounts of
    // 0.004 both round to 0.00.
    const QList<QList<CQords>> sources{{}, {entry(QStringLiteral("1001"), 1, 0.004), entry(QStringLiteral("2001"), -1, 0.004)}};
    for (const QList<CQords>& source : sources) {
        told.clear();
        ListMaker dlg(1, &db, source);
        prepare(dlg, QStringLiteral("20230415"), QStringLiteral("0001"));
        dlg.OnOK();
        EXPECT_EQ(told, QStringList(QStringLiteral("没有生成有效的分录行！")));
        // Unlike a refusal, this run closes the dialog as accepted even though it told a message.
        // Only SavedLineCount() being 0 tells a caller that nothing was written.
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.SavedLineCount(), 0);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(storedLines(), lines);
    }
}

TEST_P(VoucherMakerTest, TheCashierBookGetsNumberedRowsWithoutAVoucher)
{
    // With 2 as the first argument the rows go to CWBOOK2. The sides differ, 30 against 20, and
    // the run is still accepted, so the balance demanded of a voucher does not apply here.
    ListMaker dlg(2, &db, {entry(QStringLiteral("1001"), 1, 30), entry(QStringLiteral("2001"), -1, 20)});
    prepare(dlg, QStringLiteral("20230415"));
    for (const int id : {CCerMakerDlg::IdSequence, CCerMakerDlg::IdAttachments, CCerMakerDlg::IdCashier})
        EXPECT_FALSE(dlg.Ctrl(id)->isVisible()) << id;
    EXPECT_EQ(qobject_cast<QLabel*>(dlg.Ctrl(CCerMakerDlg::IdDateLabel))->text(), QStringLiteral("&1.记账时间："));
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted) << told.join(u'|').toStdString();
    QStringList cols[5];
    // Ordering by RN ties index 0 to the first source line, so cols[0].at(0) must be account 1001
    // with row number 1.
    db.QueryColumns(QStringLiteral("Select KNO,DZ,RN,T,CER From CWBOOK2 Order By RN"), cols, 5);
    ASSERT_EQ(cols[0].size(), 2);
    EXPECT_EQ(cols[0].at(0).trimmed(), QStringLiteral("1001"));
    EXPECT_EQ(cols[2], (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(cols[1].at(i).trimmed(), QStringLiteral("3"));
        EXPECT_EQ(cols[3].at(i), QStringLiteral("20230415"));
        EXPECT_EQ(cols[4].at(i).trimmed(), QString());
    }
    EXPECT_EQ(count(QStringLiteral("CWDIR1")), 0);
}

TEST_P(VoucherMakerTest, TheNextNumberFollowsTheTypedMonth)
{
    // May gets two vouchers while April stays empty, so the two months must propose different
    // numbers: 0001 for April and 0003 for May.
    for (const char* number : {"J0001", "J0002"})
        ASSERT_EQ(save(header(QStringLiteral("20230510"), QString::fromLatin1(number)), balancedLines()), 2)
            << error().toStdString();
    ListMaker dlg(1, &db, {});
    prepare(dlg, QStringLiteral("20230415"));
    dlg.OnMaxNumber();
    EXPECT_EQ(edit(dlg, CCerMakerDlg::IdSequence)->text(), QStringLiteral("0001"));
    edit(dlg, CCerMakerDlg::IdMonth)->setText(QStringLiteral("05"));
    // Goes through the command dispatch this time, which checks that the button's id reaches the
    // same numbering as the direct call above.
    dlg.OnCommand(CCerMakerDlg::IdMaxNumber);
    EXPECT_EQ(edit(dlg, CCerMakerDlg::IdSequence)->text(), QStringLiteral("0003"));
    // The other class numbers on its own.
    qobject_cast<QComboBox*>(dlg.Ctrl(CCerMakerDlg::IdLetters))->setCurrentText(QStringLiteral("JZ"));
    dlg.OnMaxNumber();
    EXPECT_EQ(edit(dlg, CCerMakerDlg::IdSequence)->text(), QStringLiteral("0001"));
}

TEST_P(VoucherMakerTest, TheSavedVoucherOpensInItsWindow)
{
    CQoMainFrm frame;
    // The frame has to be registered before OnOK() runs, because the saved voucher is expected to
    // open as a subwindow of it.
    app->SetMainWindow(&frame);
    frame.FunctionTree()->Build();
    {
        ListMaker dlg(1, &db, balancedLines(80));
        prepare(dlg, QStringLiteral("20230415"));
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << told.join(u'|').toStdString();
    }
    const QList<QMdiSubWindow*> windows = frame.MdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 1) << told.join(u'|').toStdString();
    auto* view = windows.first()->findChild<CCwpzView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->VoucherDoc()->Header().GetStr(CCwBill::ColNumber), QStringLiteral("J0001"));
    EXPECT_EQ(view->VoucherDoc()->Header().GetStr(CCwBill::ColMonth), QStringLiteral("202304"));
    frame.MdiArea()->closeAllSubWindows();
    // No event loop runs here, so pending deferred deletions are carried out by hand while the
    // frame still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The frame is a local variable; without this reset the application would keep a pointer to it
    // after the test returns.
    app->SetMainWindow(nullptr);
}

QOLT_ENGINE_SUITE(VoucherMakerTest);
