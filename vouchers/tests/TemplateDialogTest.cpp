/*
 * Drives the transfer template dialogs without an operator: the template list with its lines, the
 * line and header dialogs, and the making of vouchers from a template. Scripted dialogs take the
 * place of modal loops, so a test hands over lambdas that fill in fields and call OK. Tests store
 * templates with templateRow and lineRow, act through the dialogs, and read the AutDir and AutCer
 * tables back. The fixture gives each test its own settings path and puts the handlers and hooks
 * it replaced back afterwards.
 */
#include "MakerFixture.h"
#include "tests/support/CheckListAnswer.h"
#include "tests/support/ScriptedDialog.h"

#include "accounts/CwDataType.h"
#include "codetables/CQosetList.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"
#include "shell/SysTab.h"
#include "vouchers/AutCerDlg.h"
#include "vouchers/AutGenerate.h"
#include "vouchers/AutTemplateWindows.h"
#include "vouchers/CwpzView.h"

#include <QComboBox>
#include <QPushButton>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// The line list with a scripted operator in its line dialog.
class ScriptedLineList : public CAutCerList {
public:
    using CAutCerList::CAutCerList;
    // Runs at each opening of the line dialog and stays set until replaced; when empty, the dialog
    // is simply cancelled.
    std::function<void(CAutCerModify&)> step;

protected:
    // Shows the dialog without a modal loop, so the step has finished before the result is read. A
    // step that leaves the dialog open, as after a refused OK, ends as a cancel instead of
    // blocking the test.
    int RunLineDialog(CAutCerModify& dlg) override
    {
        dlg.show();
        if (step)
            step(dlg);
        if (dlg.isVisible())
            dlg.reject();
        return dlg.result();
    }
};

class TemplateDialogTest : public MakerTest {
protected:
    void SetUp() override
    {
        // The window's template commands go back to what they were, so later suites see them
        // as their own set-up leaves them.
        previousTemplateHooks = GetVoucherTemplateHooks();
        InstallTransferTemplates();
        MakerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // A random path keeps the template code stored by one test from becoming the starting
        // selection of another; DialogOpensAtTheKeptTemplate counts on finding none at first.
        SetAppRegPath(QStringLiteral("Software\\qolt-test\\") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        // Questions are answered Yes at once, so no action waits for an operator to confirm it.
        previousQuestion = SetQoQuestionHandler([](const QString&, int) { return int(QoAnswerYes); });
    }
    void TearDown() override
    {
        SetQoQuestionHandler(previousQuestion);
        SetAppRegPath(QString());
        MakerTest::TearDown();
        SetVoucherTemplateHooks(previousTemplateHooks);
    }
    QoVoucherTemplateHooks previousTemplateHooks;
    void templateRow(const QString& code, int kind)
    {
        CAutDir dir;
        dir.SetCode(code);
        dir.SetName(QStringLiteral("模板") + code);
        dir.GetStr(CAutDir::ColFlag) = QStringLiteral("1");
        dir.GetStr(CAutDir::ColKind) = QString::number(kind);
        dir.GetStr(CAutDir::ColUseTime) = QStringLiteral("1");
        dir.GetStr(CAutDir::ColBalanceMode) = QStringLiteral("0");
        dir.GetStr(CAutDir::ColClass) = QStringLiteral("J");
        ASSERT_EQ(CQordsSql::Insert(dir, &db, 0), 1) << error().toStdString();
    }
    // The direction is fixed at 1, so a test that needs the other side has to change the row after
    // the insert, as GenerationAsksForTheMonth does. Without an amount the line is stored with an
    // empty one.
    void lineRow(const QString& code, const QString& fn, const QString& account, const QString& amount = QString())
    {
        CAutCer line;
        line.GetStr(CAutCer::ColTemplate) = code;
        line.GetStr(CAutCer::ColLine) = fn;
        line.GetStr(CAutCer::ColSummary) = QStringLiteral("摘要") + fn;
        line.GetStr(CAutCer::ColAccount) = account;
        line.GetLong(CAutCer::ColDirection) = 1;
        line.GetStr(CAutCer::ColAmount) = amount;
        ASSERT_EQ(CQordsSql::Insert(line, &db, 0), 1) << error().toStdString();
    }
    QStringList lineNumbers(const QString& code)
    {
        // The numbers are texts of three digits padded with zeros, so ordering by text is also
        // ordering by number.
        return column(QStringLiteral("Select FN From AutCer Where DN=") + QuoteText(code) + QStringLiteral(" Order By FN"));
    }
    static void select(CQosetList* list, const QString& code)
    {
        list->clearSelection();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setSelected(list->topLevelItem(i)->text(0) == code);
    }
    CAutDir loaded(const QString& code)
    {
        CAutDir tmpl;
        // An ASSERT would not compile here because the function returns a value; on a failed load
        // the test is marked failed and goes on with the template as it stands.
        EXPECT_EQ(tmpl.LoadByCode(&db, code), 1);
        return tmpl;
    }

    QoQuestionHandler previousQuestion;
};

} // namespace

QOLT_ENGINE_SUITE(TemplateDialogTest);

// The template selected last is selected again, "001" when none was kept; the lines follow
// the selection.
TEST_P(TemplateDialogTest, DialogOpensAtTheKeptTemplate)
{
    templateRow(QStringLiteral("001"), QoTemplateCarryOver);
    templateRow(QStringLiteral("002"), QoTemplateFormula);
    // Only 002 gets a line, so the line count, 0 or 1, tells which template the lower list shows.
    lineRow(QStringLiteral("002"), QStringLiteral("001"), QStringLiteral("1001"), QStringLiteral("10"));
    ASSERT_TRUE(HasAccountingCommandRunner(33));
    {
        // The block ends the dialog's life before the kept code is read back below.
        CAutCerDirDlg dlg(QString(), &db, false);
        dlg.show();
        EXPECT_EQ(dlg.CurrentCode(), QStringLiteral("001"));
        ASSERT_EQ(dlg.List()->selectedItems().size(), 1);
        EXPECT_EQ(dlg.List()->selectedItems().first()->text(0), QStringLiteral("001"));
        EXPECT_EQ(dlg.Lines()->topLevelItemCount(), 0);
        // The column titles follow the kind: the carry-over template has a target account in
        // column 3, the formula template its formula in column 4.
        EXPECT_EQ(dlg.Lines()->headerItem()->text(3), QStringLiteral("转入科目"));
        select(dlg.List(), QStringLiteral("002"));
        EXPECT_EQ(dlg.CurrentCode(), QStringLiteral("002"));
        ASSERT_EQ(dlg.Lines()->topLevelItemCount(), 1);
        EXPECT_EQ(dlg.Lines()->headerItem()->text(4), QStringLiteral("金额取数公式"));
        EXPECT_EQ(dlg.Lines()->topLevelItem(0)->text(3), QStringLiteral("借"));
        // The delete button follows the list that has the focus: a template, then no line.
        QWidget* deleteButton = FindCtrl(&dlg, 1410);
        EXPECT_TRUE(deleteButton->isEnabled());
        dlg.activateWindow();
        dlg.Lines()->setFocus();
        // Focus changes reach the dialog as events, and a widget gets the focus only in an active
        // window. Without the activation and this call the linked list could still be the template
        // list.
        QApplication::processEvents();
        EXPECT_EQ(dlg.GetLinkedList(), dlg.Lines());
        EXPECT_FALSE(deleteButton->isEnabled());
        dlg.Lines()->topLevelItem(0)->setSelected(true);
        EXPECT_TRUE(deleteButton->isEnabled());
        // Two templates selected: no lines to work on.
        dlg.List()->topLevelItem(0)->setSelected(true);
        EXPECT_FALSE(dlg.Lines()->isEnabled());
    }
    QString kept;
    CQoRegKey().ReadString(QoRegRoot::CurrentUser, GetAppRegPath() + QStringLiteral("\\AutoCer"),
                           QStringLiteral("DirIndex"), kept);
    // Adding 001 to the selection at the end did not replace the kept code; 002 was the last
    // template selected on its own.
    EXPECT_EQ(kept, QStringLiteral("002"));
    CAutCerDirDlg again(QString(), &db, false);
    again.show();
    EXPECT_EQ(again.List()->selectedItems().first()->text(0), QStringLiteral("002"));
}

// What the line dialog refuses and what it stores, by kind.
TEST_P(TemplateDialogTest, LineDialogLaysOutAndChecksByKind)
{
    templateRow(QStringLiteral("001"), QoTemplateCarryOver);
    templateRow(QStringLiteral("002"), QoTemplateFormula);
    ScriptedLineList list;
    list.SetDb(&db);

    // Carry-over: the whole-balance target and the side targets exclude each other.
    list.SetTemplate(loaded(QStringLiteral("001")));
    list.step = [&](CAutCerModify& dlg) {
        // The template has no lines yet, so the dialog proposes the first number.
        EXPECT_EQ(dlg.NumberEdit()->text(), QStringLiteral("001"));
        EXPECT_FALSE(dlg.DebitButton()->isVisibleTo(&dlg));
        dlg.DebitTargetEdit()->setText(QStringLiteral("3001"));
        // Qt raises textEdited for typing but not for setText, so the signal is sent by hand. The
        // dialog's enabling of the other target fields hangs on it, both when a text is entered
        // and when it is cleared.
        emit dlg.DebitTargetEdit()->textEdited(QStringLiteral("3001"));
        EXPECT_FALSE(dlg.TargetEdit()->isEnabled());
        dlg.DebitTargetEdit()->clear();
        emit dlg.DebitTargetEdit()->textEdited(QString());
        dlg.TargetEdit()->setText(QStringLiteral("3001"));
        emit dlg.TargetEdit()->textEdited(QStringLiteral("3001"));
        EXPECT_FALSE(dlg.DebitTargetEdit()->isEnabled());
        EXPECT_FALSE(dlg.CreditTargetEdit()->isEnabled());
        dlg.TargetEdit()->clear();
        emit dlg.TargetEdit()->textEdited(QString());
        EXPECT_TRUE(dlg.DebitTargetEdit()->isEnabled());
        EXPECT_TRUE(dlg.CreditTargetEdit()->isEnabled());
        dlg.SummaryEdit()->setText(QStringLiteral("结转"));
        dlg.AccountEdit()->setText(QStringLiteral("1001"));
        dlg.TargetEdit()->setText(QStringLiteral("2001"));
        dlg.OnOK();
    };
    list.AddItem();
    EXPECT_EQ(told, QStringList());
    // Account 1001 and target 2001 come back joined as one text.
    EXPECT_EQ(column(QStringLiteral("Select KNO\a+\bMNO From AutCer Where DN='001'")), QStringList{"10012001"});
    EXPECT_EQ(list.SelectedNumbers(), QStringList{"001"});

    // Formula: each formula of the choice is kept; none at all is refused.
    list.SetTemplate(loaded(QStringLiteral("002")));
    list.step = [&](CAutCerModify& dlg) {
        dlg.SummaryEdit()->setText(QStringLiteral("计提"));
        dlg.AccountEdit()->setText(QStringLiteral("1001"));
        dlg.OnOK();
        // The first OK has no formula at all and is refused with the dialog left open, so the same
        // step can go on and correct the input.
        EXPECT_EQ(told.last(), QStringLiteral("公式不能为空，请重输!"));
        EXPECT_TRUE(dlg.isVisible());
        dlg.FormulaEdit()->setText(QStringLiteral("10"));
        // One edit field serves all formulas of the combo. Changing the choice puts the 10 away
        // under the first and shows the second, still empty; the 2 typed next belongs to that one,
        // and the stored row reads 10/2.
        dlg.FormulaCombo()->setCurrentIndex(1);
        dlg.OnFormulaChoice();
        EXPECT_TRUE(dlg.FormulaEdit()->text().isEmpty());
        dlg.FormulaEdit()->setText(QStringLiteral("2"));
        dlg.OnOK();
    };
    list.AddItem();
    EXPECT_EQ(column(QStringLiteral("Select FML\a+\b'/'\a+\bFMLNU From AutCer Where DN='002'")), QStringList{"10/2"});
}

// Lines pasted into a template take the next free number where theirs is taken; deleting lines
// is all or none.
TEST_P(TemplateDialogTest, LineListPastesAndDeletes)
{
    templateRow(QStringLiteral("001"), QoTemplateFixed);
    templateRow(QStringLiteral("002"), QoTemplateFixed);
    lineRow(QStringLiteral("001"), QStringLiteral("003"), QStringLiteral("1122\\B001"));
    for (const char* fn : {"001", "002", "003", "004", "005"})
        lineRow(QStringLiteral("002"), QString::fromLatin1(fn), QStringLiteral("1001"));
    ScriptedLineList list;
    list.SetDb(&db);
    list.SetTemplate(loaded(QStringLiteral("001")));
    list.SelectNumbers({QStringLiteral("003")});
    QStringList copied;
    ASSERT_EQ(list.GetCopyTexts(copied), 2);
    // A copied line is named by its template code and its number, not by its contents.
    EXPECT_EQ(copied, (QStringList{"001", "003"}));
    EXPECT_EQ(list.IsCmdEnabled(QoCmd::Cut), 0);

    list.SetTemplate(loaded(QStringLiteral("002")));
    // Number 003 is taken in the target, as are 001 to 005, so the pasted line becomes 006 and is
    // left selected.
    list.InsertPastedItems(copied, false, 1, &db);
    EXPECT_EQ(lineNumbers(QStringLiteral("002")), (QStringList{"001", "002", "003", "004", "005", "006"}));
    EXPECT_EQ(list.SelectedNumbers(), QStringList{"006"});

    // The second delete fails: both lines stay.
    list.SelectNumbers({QStringLiteral("001"), QStringLiteral("002")});
    int deletes = 0;
    // The counter moves only for statements that begin with delete, because the && stops earlier
    // for others. The first delete makes it 1 and passes, the second makes it 2 and fails, at a
    // point where one line is already gone and has to come back.
    CQodbs::SetStatementFault([&](const QString& sql) {
        return sql.trimmed().startsWith(QLatin1String("delete"), Qt::CaseInsensitive) && ++deletes == 2;
    });
    {
        CQoShowErrors quiet(&db, false);
        list.OnDelete();
    }
    CQodbs::SetStatementFault(nullptr);
    // Exactly two attempts: the list did not go on after the failure.
    EXPECT_EQ(deletes, 2);
    EXPECT_EQ(lineNumbers(QStringLiteral("002")).size(), 6);
    list.SelectNumbers({QStringLiteral("001"), QStringLiteral("002")});
    list.OnDelete();
    EXPECT_EQ(lineNumbers(QStringLiteral("002")), (QStringList{"003", "004", "005", "006"}));
}

// A voucher saved as a fixed template: the kind is preset and kept, the balance row hidden, and
// header and lines are stored together.
TEST_P(TemplateDialogTest, HeaderDialogStoresAVoucherAsTemplate)
{
    class ScriptedHeader : public ScriptedDialog<ScriptedHeader, CAutDirModify> {
    public:
        using ScriptedDialog::ScriptedDialog;

    protected:
        // DoModal ends up here, so the queued steps are played in place of a modal loop.
        int RunModal() override { return Play(); }
    };
    CAutCerDirDlg dlg(QString(), &db, false);
    auto* header = new ScriptedHeader(&db, &dlg);
    dlg.SetItemDialog(header);
    dlg.show();
    header->presetKind = QoTemplateFixed;
    // The two balanced lines are what the new template is expected to hold as 001 and 002.
    header->voucherLines = balancedLines(50);
    header->SetRecord(CQosetModifyDlg::ModeAdd, CAutDir());
    header->steps.push_back([](ScriptedHeader& h) {
        EXPECT_FALSE(h.KindCombo()->isEnabled());
        EXPECT_FALSE(h.BalanceCombo()->isVisibleTo(&h));
        h.NameEdit()->setText(QStringLiteral("付款"));
        h.OnOK();
    });
    ASSERT_EQ(header->DoModal(), QDialog::Accepted) << told.join(u'|').toStdString();
    // The test never sets a code, so the one the dialog gave has to be read from the record after
    // OK.
    const QString code = header->Record().GetCode();
    EXPECT_EQ(loaded(code).Kind(), QoTemplateFixed);
    EXPECT_EQ(lineNumbers(code), (QStringList{"001", "002"}));
    // The lines are gone from the dialog once stored, so a template added next does not receive
    // them again.
    EXPECT_TRUE(header->voucherLines.isEmpty());
}

// The voucher window's entry: the new template is stored with the voucher's lines and shown.
TEST_P(TemplateDialogTest, VoucherSavedAsTemplateIsShown)
{
    ScriptedModals script;
    QString shownCode;
    script.steps.push_back([](QDialog& d) {
        // A cast to a reference throws when the dialog is of another type, so the two steps also
        // check the order: first the header dialog, then the template dialog.
        auto& header = dynamic_cast<CAutDirModify&>(d);
        header.NameEdit()->setText(QStringLiteral("付款"));
        header.OnOK();
    });
    script.steps.push_back([&](QDialog& d) {
        auto& dlg = dynamic_cast<CAutCerDirDlg&>(d);
        shownCode = dlg.CurrentCode();
        EXPECT_EQ(dlg.Lines()->topLevelItemCount(), 2);
    });
    const QString code = CAutCerDirDlg::RunSaveAsTemplate(&db, balancedLines(50));
    // The table was empty, so the first code given is 001.
    EXPECT_EQ(code, QStringLiteral("001"));
    EXPECT_EQ(shownCode, code);
    EXPECT_EQ(script.shown.size(), 2);
    EXPECT_EQ(lineNumbers(code), (QStringList{"001", "002"}));

    // Cancelled, nothing is stored.
    script.steps.clear();
    EXPECT_TRUE(CAutCerDirDlg::RunSaveAsTemplate(&db, balancedLines(50)).isEmpty());
    // The one template left is that of the first call; the cancelled call added none.
    EXPECT_EQ(db.QueryCount(QStringLiteral("Select Count(*) From AutDir")), 1);
}

// OK of the template dialog: generation needs the voucher-making right; in fill mode it hands
// the lines of the chosen template back and closes.
TEST_P(TemplateDialogTest, FillModeHandsTheLinesBack)
{
    templateRow(QStringLiteral("001"), QoTemplateFixed);
    lineRow(QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("1001"));
    lineRow(QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("1122\\B002"));
    const QStringList before = snapshot();

    rights->deniedModule = 1;
    rights->deniedRight = 12;
    CAutCerDirDlg refused(QString(), &db, true);
    refused.show();
    // Right 12 of module 1 is the one denied here, so the check gives 0 and no lines are handed
    // over.
    EXPECT_EQ(refused.CheckAndAccept(), 0);
    EXPECT_TRUE(refused.GeneratedLines().isEmpty());
    // CheckModuleRight refuses only when module and right both match, so -1 is enough to grant the
    // right again.
    rights->deniedRight = -1;

    CAutCerDirDlg dlg(QString(), &db, true);
    dlg.SetVoucherDate(QStringLiteral("20231115"));
    dlg.show();
    dlg.GenerateButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    QStringList got;
    for (const CQords& row : dlg.GeneratedLines())
        got << CCwBill(row).AccountKey();
    EXPECT_EQ(got, (QStringList{"1001", "1122\\B002"}));
    // Fill mode only hands lines to the caller; the books stay as they were.
    EXPECT_EQ(snapshot(), before);

    // Outside fill mode the fixed template is refused and the dialog stays.
    CAutCerDirDlg generate(QString(), &db, false);
    generate.show();
    generate.GenerateButton()->click();
    EXPECT_TRUE(generate.isVisible());
    EXPECT_EQ(told.last(), QStringLiteral("不能在外部用此模板生成凭证！"));
}

// The months offered are those after the closed month up to the end of the following year; the
// vouchers are dated the chosen month's last day, and nothing is written when none is chosen.
TEST_P(TemplateDialogTest, GenerationAsksForTheMonth)
{
    templateRow(QStringLiteral("001"), QoTemplateFormula);
    lineRow(QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("1001"), QStringLiteral("10"));
    lineRow(QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("2001"), QStringLiteral("10"));
    // Both lines were stored with direction 1. Turning the second sets 10 against 10, so the
    // voucher balances.
    db.Execute(QStringLiteral("Update AutCer Set F=-1 Where FN='002'"));
    app->SysTab().GetStr(CSysTab::ColClosed) = QStringLiteral("202309");
    CheckListAnswer month;
    const QStringList before = snapshot();
    int written = -1;
    // No month has been picked yet, which counts as a cancel: the call returns false.
    EXPECT_FALSE(GenerateTemplateVouchers(&db, QStringLiteral("001"), QString(), &written));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(month.caption, QStringLiteral("即将生成的凭证所在的月份"));
    // With 202309 closed, October to December 2023 give 3 months and the whole of 2024 gives 12,
    // together 15.
    ASSERT_EQ(month.offered.size(), 15);
    EXPECT_EQ(month.offered.first(), QStringLiteral("2023年10月"));
    EXPECT_EQ(month.offered.last(), QStringLiteral("2024年12月"));

    // The pick counts from 0: entry 0 is October 2023, entry 1 is November, hence the voucher date
    // 20231130.
    month.pick = 1;
    ASSERT_TRUE(GenerateTemplateVouchers(&db, QStringLiteral("001"), QString(), &written)) << told.join(u'|').toStdString();
    EXPECT_EQ(written, 1);
    EXPECT_EQ(column(QStringLiteral("Select T From CwDir1")), QStringList{"20231130"});
}
