/*
 * Tests two features of the table view against an in-memory document: the command that fills a
 * column from a formula, and the hint shown for the cell under the pointer. The dialog tests swap
 * the global dialog runner for a function that fills in and answers the dialog, so nothing waits
 * for a user, and then compare the document's rows. The tip tests pass pointer positions to the
 * view and call the timer handler by hand. Both fixtures fill the document before a view is opened
 * on it.
 */
#include "views/tests/PrintTestSupport.h"

#include "calculator/FunctionDlg.h"
#include "controls/dialogs/CQoEdit.h"
#include "foundation/util/tests/PrintQString.h"
#include "tests/support/MessageRecorder.h"
#include "views/ColValDlg.h"
#include "views/FormAreas.h"
#include "views/ViewCommandIds.h"
#include "views/ViewTip.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QSet>

namespace {

// A document whose cells give tips, counting how often it was asked.
class CTipDoc : public CFakeTableDoc {
public:
    // Tips are keyed area:row:column, such as "TEXT:0:1". A cell without an entry gives an empty
    // string but still counts as asked.
    QString GetCellTip(int row, int column, const QString& area, int*) override
    {
        ++asked;
        return tips.value(QStringLiteral("%1:%2:%3").arg(area).arg(row).arg(column));
    }
    // Only stores the mode and tells nobody, so a tip window that is already open learns of it
    // through UpdateTimer.
    void SetTipMode(int mode) { m_tipMode = mode; }
    QHash<QString, QString> tips;
    int asked = 0;
};

// The view with some body rows locked.
class CLockView : public CTestFormView {
public:
    using CTestFormView::CTestFormView;
    // The area is not looked at for a locked row: its number is refused in every area. Other rows
    // are left to the base view.
    int IsCellEditable(int row, int column, const QString& area) override
    {
        return lockedRows.contains(row) ? 0 : CTestFormView::IsCellEditable(row, column, area);
    }
    QSet<int> lockedRows;
};

// Formulas count columns from 1 and the tests' indexes from 0, so index 3, the last of the four
// columns, is "#c4".
class ColumnValueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.Form().SetKeys(7301, 1);
        doc.AddColumn(101, 1010, 0, 0, QStringLiteral("摘要"));
        doc.AddColumn(102, 1212, 0, 2, QStringLiteral("收入/NUMBER/RIGHT"));
        doc.AddColumn(103, 1212, 0, 2, QStringLiteral("支出/NUMBER/RIGHT"));
        doc.AddColumn(104, 1212, 0, 2, QStringLiteral("合计/NUMBER/RIGHT"));
    }
    // Runs the command; the dialog is answered by the function given.
    bool run(CLockView& view, const std::function<void(CColValDlg&)>& answer)
    {
        // The runner is global and its lambda refers to this call's arguments, so the old one must
        // be back before run returns. The cast relies on the command opening a CColValDlg and no
        // other dialog.
        const QoDialogRunner old = SetQoDialogRunner([&](QDialog* dialog) {
            auto* dlg = static_cast<CColValDlg*>(dialog);
            answer(*dlg);
            // No event loop runs; the result is whatever the answer left behind through OnOK or
            // reject.
            return dialog->result();
        });
        const bool taken = view.RunCommand(QoViewCmd::ColumnValue);
        SetQoDialogRunner(old);
        return taken;
    }
    // Reads the document's rows, not the view; a row too short for the column gives an empty
    // string.
    QStringList column(int c)
    {
        QStringList texts;
        for (const QStringList& row : doc.Rows())
            texts << row.value(c);
        return texts;
    }

    // Declared before the document, so it is constructed first and destroyed last.
    CRightsApp app;
    CTipDoc doc;
};

TEST_F(ColumnValueTest, AFormulaFillsTheColumnCountingEmptyCellsZeroAndKeepingLockedCells)
{
    // With #c2+#c3 the first row gives 10 + 0 = 10, its empty cell counting as zero, and the third
    // 1.256 + 2 = 3.256, stored as 3.26.
    doc.Finish({{QStringLiteral("甲"), QStringLiteral("10"), QStringLiteral(""), QStringLiteral("old")},
                {QString(), QString(), QString(), QStringLiteral("x")},
                {QStringLiteral("乙"), QStringLiteral("1.256"), QStringLiteral("2"), QStringLiteral("5")},
                {QStringLiteral("丙"), QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("locked")}});
    CLockView view(&doc, 8);
    view.lockedRows = {3};
    view.resize(600, 400);
    view.OnInitialUpdate();
    view.SetEditMode(true);
    // The cursor's column decides which target the dialog preselects, here "#c4".
    view.SetCurrentCell(0, 3, 0, kText);
    ASSERT_TRUE(view.IsCmdAvailable(QoViewCmd::ColumnValue));

    MessageRecorder recorder;
    QStringList offered;
    QString selected;
    EXPECT_TRUE(run(view, [&](CColValDlg& dlg) {
        for (int i = 0; i < dlg.TargetBox()->count(); ++i)
            offered << dlg.TargetBox()->itemText(i);
        selected = dlg.TargetBox()->currentText();
        dlg.FormulaEdit()->setText(QStringLiteral("#c2+#c3"));
        dlg.OnOK();
    }));
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'|').toStdString();
    // Only the number columns are offered, numbered among all shown columns.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("#c2"), QStringLiteral("#c3"), QStringLiteral("#c4")}));
    EXPECT_EQ(selected, QStringLiteral("#c4"));
    // The blank row is emptied, the locked row keeps its text, the sum is rounded to 2 decimals.
    EXPECT_EQ(column(3), (QStringList{QStringLiteral("10"), QString(), QStringLiteral("3.26"), QStringLiteral("locked")}));
    EXPECT_TRUE(view.IsModified());

    // The formula is remembered for the document kind.
    QString kept;
    // The second dialog is only read and then rejected, so the cells are not filled again.
    EXPECT_TRUE(run(view, [&](CColValDlg& dlg) {
        kept = dlg.FormulaEdit()->text();
        dlg.reject();
    }));
    EXPECT_EQ(kept, QStringLiteral("#c2+#c3"));
}

TEST_F(ColumnValueTest, AFailingFormulaOrNoTargetChangesNoCell)
{
    doc.Finish({{QStringLiteral("甲"), QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("7")},
                {QStringLiteral("乙"), QStringLiteral("2"), QStringLiteral("abc"), QStringLiteral("8")}});
    CLockView view(&doc, 8);
    view.resize(600, 400);
    view.OnInitialUpdate();
    view.SetEditMode(true);

    // The first formula is cut short and the second names a ninth column where there are four. The
    // third formula is sound, so its message comes from the target check.
    struct Case {
        const char* target;
        const char* formula;
        const char* message;
    } const cases[] = {
        {"#c4", "(#c2+", "公式错误！"},
        {"#c4", "#c9*2", "公式错误！"},
        {"", "#c2", "没有选择有效操作栏！"},
    };
    for (const Case& c : cases) {
        MessageRecorder recorder;
        // Neither Rejected (0) nor Accepted (1), so a dialog that never opened fails the check
        // below.
        int result = -1;
        run(view, [&](CColValDlg& dlg) {
            // A combo box that is not editable ignores setCurrentText for a text missing from its
            // list.
            dlg.TargetBox()->setEditable(true);
            dlg.TargetBox()->setCurrentText(QString::fromUtf8(c.target));
            dlg.FormulaEdit()->setText(QString::fromUtf8(c.formula));
            dlg.OnOK();
            result = dlg.result();
        });
        EXPECT_EQ(result, int(QDialog::Rejected)) << c.formula;
        EXPECT_EQ(recorder.messages, QStringList{QString::fromUtf8(c.message)}) << c.formula;
        EXPECT_EQ(column(3), (QStringList{QStringLiteral("7"), QStringLiteral("8")})) << c.formula;
    }
}

TEST_F(ColumnValueTest, TheCommandNeedsEditModeOfAWritableDocument)
{
    doc.Finish({{QStringLiteral("甲"), QStringLiteral("1")}});
    CLockView view(&doc, 8);
    view.resize(600, 400);
    view.OnInitialUpdate();
    view.SetEditMode(false);
    EXPECT_FALSE(view.IsCmdAvailable(QoViewCmd::ColumnValue));
    view.SetEditMode(true);
    EXPECT_TRUE(view.IsCmdAvailable(QoViewCmd::ColumnValue));
    // Edit mode stays on, so this shows that the document's own state is asked again on each
    // query.
    doc.readOnly = 1;
    EXPECT_FALSE(view.IsCmdAvailable(QoViewCmd::ColumnValue));
}

TEST_F(ColumnValueTest, TheListAndTheFunctionWizardAddToTheFormula)
{
    doc.Finish({{QStringLiteral("甲"), QStringLiteral("1")}});
    CLockView view(&doc, 8);
    view.resize(600, 400);
    view.OnInitialUpdate();
    view.SetEditMode(true);
    CColValDlg dlg(&view);
    dlg.FormulaEdit()->setText(QStringLiteral("1+"));
    // The text column is not listed, so entry 0 is "#c2" and entry 1 is "#c3". Opening it appends
    // to the text already there.
    dlg.List()->setCurrentItem(dlg.List()->topLevelItem(1));
    dlg.List()->OpenItem();
    EXPECT_EQ(dlg.FormulaEdit()->text(), QStringLiteral("1+#c3"));

    int mode = -1;
    const QoDialogRunner old = SetQoDialogRunner([&](QDialog* dialog) {
        auto* wizard = static_cast<CQoFunctionDlg*>(dialog);
        mode = wizard->Mode();
        // Unlike a list entry, the wizard's formula replaces the whole text, "1+#c3" here.
        wizard->SetFormula(QStringLiteral("abs(#c2)"));
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(dlg.WizardButton()->isEnabled());
    dlg.OnFunctionWizard();
    SetQoDialogRunner(old);
    EXPECT_EQ(mode, 5);
    EXPECT_EQ(dlg.FormulaEdit()->text(), QStringLiteral("abs(#c2)"));
}

// ----------------------------------------------------------------------------- tips

class TipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.Form().SetKeys(7302, 1);
        doc.AddColumn(101, 1010, 0, 0, QStringLiteral("摘要"));
        doc.AddColumn(102, 1212, 0, 2, QStringLiteral("金额/NUMBER/RIGHT"));
        doc.AddBlock(1, 1, 1, 1, QStringLiteral("摘要"));
        doc.AddBlock(2, 1, 2, 1, QStringLiteral("金额"));
        doc.Finish({{QStringLiteral("甲"), QStringLiteral("1")}, {QStringLiteral("乙"), QStringLiteral("2")}});
        // Set before the view opens, since the tests expect the timer to run right after
        // OnInitialUpdate.
        doc.SetTipMode(1);
    }
    CRightsApp app;
    CTipDoc doc;
};

TEST_F(TipTest, AMoveInsideOneCellAsksTheDocumentOnce)
{
    CTestFormView view(&doc, 8);
    view.resize(600, 400);
    view.OnInitialUpdate();
    CQoViewTip* tip = view.TipWindow();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->TimerRunning());
    doc.tips[QStringLiteral("TEXT:0:1")] = QStringLiteral("此栏不能修改");

    view.ShowCellTip(Qt::NoButton, 100, 80, 0, 1, QStringLiteral("TEXT"));
    // No event loop runs in this test, so a timer tick happens only where OnTimer is called.
    tip->OnTimer();
    EXPECT_EQ(doc.asked, 1);
    EXPECT_TRUE(tip->isVisible());
    // The pointer moved by 10 and 2 pixels but is still in cell 0,1, so further ticks must not ask
    // again.
    view.ShowCellTip(Qt::NoButton, 110, 82, 0, 1, QStringLiteral("TEXT"));
    tip->OnTimer();
    tip->OnTimer();
    EXPECT_EQ(doc.asked, 1);
    // A held button leaves the pending cell; a cell without a hint hides the tip.
    view.ShowCellTip(Qt::LeftButton, 100, 120, 1, 0, QStringLiteral("TEXT"));
    tip->OnTimer();
    EXPECT_EQ(doc.asked, 1);
    view.ShowCellTip(Qt::NoButton, 100, 120, 1, 0, QStringLiteral("TEXT"));
    tip->OnTimer();
    EXPECT_EQ(doc.asked, 2);
    EXPECT_FALSE(tip->isVisible());
}

TEST_F(TipTest, ATwoLineHintStandsLeftOfAPointerNearTheRightEdge)
{
    CTestFormView view(&doc, 8);
    view.resize(600, 400);
    view.show();
    view.OnInitialUpdate();
    CQoViewTip* tip = view.TipWindow();
    doc.tips[QStringLiteral("TEXT:1:1")] = QStringLiteral("第一行提示\n第二行");
    // Five pixels from the edge leave no room on the right, which forces the tip to the other
    // side.
    const int right = view.viewport()->width() - 5;
    view.ShowCellTip(Qt::NoButton, right, 60, 1, 1, QStringLiteral("TEXT"));
    tip->OnTimer();
    ASSERT_TRUE(tip->isVisible());
    const int h = tip->LineHeight();
    // Two text lines plus one and a half line heights, in whole pixels: a line height of 15 gives
    // 30 + 22 = 52.
    EXPECT_EQ(tip->TipSize().height(), 2 * h + 3 * h / 2);
    const QPoint origin = view.viewport()->mapToGlobal(QPoint(0, 0));
    // The tip's right side ends 10 pixels before the pointer: at 500 with a width of 120 it starts
    // at 370. Taking off the origin turns screen positions into viewport ones.
    EXPECT_EQ(tip->pos().x() - origin.x(), right - tip->width() - 10);
    EXPECT_EQ(tip->pos().y() - origin.y(), 60 + 5);
    QImage picture(tip->size(), QImage::Format_RGB32);
    tip->render(&picture);
    // Written to the working directory for viewing by eye; no check depends on it.
    picture.save(QStringLiteral("view_tip.png"));

    // Another tip mode stops the timer and hides the tip.
    doc.SetTipMode(0);
    tip->UpdateTimer();
    EXPECT_FALSE(tip->TimerRunning());
    EXPECT_FALSE(tip->isVisible());
}

} // namespace
