#include "vouchers/tests/VoucherDocFixture.h"

#include "controls/app/CQoChildFrm.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "codetables/CQodw.h"
#include "foundation/database/RecordSql.h"
#include "ledger/CwEditorHooks.h"
#include "views/PaperSizes.h"
#include "views/ViewCommandIds.h"
#include "views/tests/PrintTestSupport.h"
#include "tests/support/CheckListAnswer.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QMenu>
#include <QCoreApplication>
#include <QKeyEvent>

namespace {

// The voucher view that records whose attached tables it was asked to print.
class AttachedPrintRecordingView : public CCwpzView {
public:
    using CCwpzView::CCwpzView;
    int PrintAttachedTables(int formPrint) override
    {
        attached << VoucherDoc()->Header().GetStr(CCwBill::ColNumber) + (formPrint ? QStringLiteral("*") : QString());
        return CCwpzView::PrintAttachedTables(formPrint);
    }
    QStringList attached;
};

// The template hooks the test installs, given back afterwards.
struct TemplateHooksScope {
    explicit TemplateHooksScope(QoVoucherTemplateHooks hooks) : previous(SetVoucherTemplateHooks(std::move(hooks))) {}
    ~TemplateHooksScope() { SetVoucherTemplateHooks(previous); }
    QoVoucherTemplateHooks previous;
};

} // namespace

class VoucherCommandsTest : public VoucherDocTest {
protected:
    // The view of the voucher with the cursor on the first body cell.
    std::unique_ptr<CCwpzView> bodyView(CCwpzDoc* doc)
    {
        auto view = viewOn(doc, QStringLiteral("凭证号"));
        view->SetCurrentCell(0, 0, 0, QStringLiteral("TEXT"));
        return view;
    }
    // F2 pressed on the view with the modifiers, then a plain key: the application keeps the
    // modifiers of the last key pressed, and a Ctrl left held would make later tests' lists
    // select as with Ctrl.
    static void press(CCwpzView& view, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_F2, modifiers);
        QCoreApplication::sendEvent(&view, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_F2, modifiers);
        QCoreApplication::sendEvent(&view, &up);
        QKeyEvent plain(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &plain);
    }
    QString reviewerInBooks(const QString& number)
    {
        return column(QStringLiteral("Select OPR1 From CWDIR1 Where CER='%1'").arg(number)).value(0);
    }
    // The commands the context menu offers, in order.
    static QList<int> menuCommands(CCwpzView& view)
    {
        QMenu menu;
        view.FillContextMenu(&menu);
        QList<int> ids;
        for (QAction* action : menu.actions()) {
            if (const int id = CommandIdOf(action)) {
                ids << id;
                EXPECT_TRUE(action->isEnabled()) << "command " << id << " shown disabled";
            }
        }
        return ids;
    }
};

// F11 by a reviewer reviews the voucher another operator made and the footer names him; F11
// again cancels it; for a third operator the command is disabled. The key table binds F11 and
// Ctrl+F2.
TEST_P(VoucherCommandsTest, F11ReviewsAndCancelsTheReview)
{
    CCwBill made = header("20230410", "J0001");
    made.GetStr(CCwBill::ColMaker) = QStringLiteral("002");
    ASSERT_EQ(save(made, balancedLines()), 2) << error().toStdString();
    auto doc = open(QStringLiteral("202304_J0001"));
    auto view = bodyView(doc.get());
    ASSERT_FALSE(view->IsEditMode());
    EXPECT_EQ(view->ReviewState(), 1);
    ASSERT_TRUE(view->IsCmdAvailable(CCwpzView::CmdReview));

    view->RunCommand(CCwpzView::CmdReview);
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
    EXPECT_EQ(reviewerInBooks("J0001"), QStringLiteral("001"));
    EXPECT_EQ(doc->Header().GetStr(CCwBill::ColReviewer), QStringLiteral("001"));
    EXPECT_EQ(doc->ExpandVariables(QStringLiteral("记账：#cur_opr_jz")), QStringLiteral("记账：操作员001"));
    EXPECT_EQ(view->ReviewState(), 2);

    view->RunCommand(CCwpzView::CmdReview);
    EXPECT_EQ(reviewerInBooks("J0001"), QString());
    EXPECT_EQ(doc->Header().GetStr(CCwBill::ColReviewer), QString());
    EXPECT_EQ(doc->ExpandVariables(QStringLiteral("记账：#cur_opr_jz")), QStringLiteral("记账："));

    view->RunCommand(CCwpzView::CmdReview);
    rights->opr.SetCode(QStringLiteral("002"));
    EXPECT_EQ(view->ReviewState(), 0);
    EXPECT_FALSE(view->IsCmdAvailable(CCwpzView::CmdReview));
    view->RunCommand(CCwpzView::CmdReview);
    EXPECT_EQ(reviewerInBooks("J0001"), QStringLiteral("001"));
    rights->opr.SetCode(QStringLiteral("001"));

    // Without the review right nobody reviews.
    rights->granted = 0;
    EXPECT_EQ(view->ReviewState(), 0);
    rights->granted = 1;

    InstallVouchers();
    QList<int> bound;
    for (const QoAccelerator& key : LoadAcceleratorTable(CCwpzChild::kResourceId)) {
        if (key.keys == QKeySequence(Qt::Key_F11) || key.keys == QKeySequence(Qt::CTRL | Qt::Key_F2))
            bound << key.commandId;
    }
    EXPECT_EQ(bound, (QList<int>{CCwpzView::CmdReview, CCwpzView::CmdLargestNumber}));
}

// The save question comes first on an editable voucher: Cancel leaves it as it is, Yes saves
// the change and then reviews. A statement that fails in the review leaves the voucher
// unreviewed, with the reason shown.
TEST_P(VoucherCommandsTest, F11AsksToSaveFirstAndAFailedReviewChangesNothing)
{
    parameter(QoParamMakerMayReview, 1);
    ASSERT_EQ(save(header("20230410", "J0001"), balancedLines()), 2) << error().toStdString();
    auto doc = open(QStringLiteral("202304_J0001"));
    auto view = bodyView(doc.get());
    ASSERT_TRUE(view->IsEditMode());

    answer = QoAnswerCancel;
    view->RunCommand(CCwpzView::CmdReview);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(reviewerInBooks("J0001"), QString());

    CQodbs::SetStatementFault([](const QString& sql) {
        return sql.contains(QLatin1String("OPR1"), Qt::CaseInsensitive) && sql.startsWith(QLatin1String("Update"), Qt::CaseInsensitive);
    });
    answer = QoAnswerNo;
    view->RunCommand(CCwpzView::CmdReview);
    CQodbs::SetStatementFault(nullptr);
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(reviewerInBooks("J0001"), QString());
    EXPECT_EQ(doc->Header().GetStr(CCwBill::ColReviewer), QString());
    EXPECT_TRUE(view->IsEditMode());

    const int debit = doc->ColumnOf(CCwDoc::KindDebit, 0);
    const int credit = doc->ColumnOf(CCwDoc::KindCredit, 0);
    doc->Rows()[0][debit] = QStringLiteral("250");
    doc->Rows()[1][credit] = QStringLiteral("250");
    answer = QoAnswerYes;
    asked.clear();
    view->RunCommand(CCwpzView::CmdReview);
    EXPECT_EQ(asked.size(), 1) << asked.join(u'|').toStdString();
    EXPECT_EQ(reviewerInBooks("J0001"), QStringLiteral("001"));
    EXPECT_EQ(column(QStringLiteral("Select MY From CWBOOK1 Order By RN")).value(0).toDouble(), 250.0);
    EXPECT_FALSE(view->IsEditMode());
}

// F2 on the number takes the smallest free number of the class, Ctrl+F2 the one after the
// largest; both only on the number field of a voucher that may change.
TEST_P(VoucherCommandsTest, NumberKeysTakeTheSmallestFreeOrTheNextAfterTheLargest)
{
    ASSERT_EQ(save(header("20230410", "J0001"), balancedLines()), 2) << error().toStdString();
    ASSERT_EQ(save(header("20230411", "J0003"), balancedLines()), 2) << error().toStdString();
    auto doc = newVoucher();
    auto view = viewOn(doc.get(), QStringLiteral("凭证号"));
    EXPECT_TRUE(view->IsCmdAvailable(CCwpzView::CmdFreeNumber));
    EXPECT_TRUE(view->IsCmdAvailable(CCwpzView::CmdLargestNumber));

    press(*view, Qt::ControlModifier);
    EXPECT_EQ(doc->Header().GetStr(CCwBill::ColNumber), QStringLiteral("J0004"));
    EXPECT_TRUE(view->IsModified());
    press(*view, Qt::NoModifier);
    EXPECT_EQ(doc->Header().GetStr(CCwBill::ColNumber), QStringLiteral("J0002"));
    view->RunCommand(CCwpzView::CmdLargestNumber);
    EXPECT_EQ(doc->Header().GetStr(CCwBill::ColNumber), QStringLiteral("J0004"));
    view->RunCommand(CCwpzView::CmdFreeNumber);
    EXPECT_EQ(view->GetCellText(fieldRow, fieldPosition, fieldArea), QStringLiteral("0002"));

    view->SetCurrentCell(0, 0, 0, QStringLiteral("TEXT"));
    EXPECT_FALSE(view->IsCmdAvailable(CCwpzView::CmdFreeNumber));
    EXPECT_FALSE(view->IsCmdAvailable(CCwpzView::CmdLargestNumber));

    // Another operator's voucher keeps its number.
    CCwBill made = header("20230412", "J0005");
    made.GetStr(CCwBill::ColMaker) = QStringLiteral("002");
    ASSERT_EQ(save(made, balancedLines()), 2) << error().toStdString();
    auto stored = open(QStringLiteral("202304_J0005"));
    auto foreign = viewOn(stored.get(), QStringLiteral("凭证号"));
    EXPECT_FALSE(foreign->IsCmdAvailable(CCwpzView::CmdLargestNumber));
    press(*foreign, Qt::ControlModifier);
    EXPECT_EQ(stored->Header().GetStr(CCwBill::ColNumber), QStringLiteral("J0005"));
}

// The context menu offers the voucher's commands before "剪切" and only those that can run:
// the number searches on the number field, never the whole-column fill, never a disabled one.
TEST_P(VoucherCommandsTest, TheContextMenuShowsOnlyWhatCanRun)
{
    ASSERT_EQ(save(header("20230410", "J0001"), balancedLines()), 2) << error().toStdString();
    auto doc = open(QStringLiteral("202304_J0001"));
    auto view = viewOn(doc.get(), QStringLiteral("凭证号"));
    QList<int> ids = menuCommands(*view);
    EXPECT_FALSE(ids.contains(QoViewCmd::ColumnValue));
    ASSERT_TRUE(ids.contains(CCwpzView::CmdFreeNumber));
    EXPECT_EQ(ids.indexOf(CCwpzView::CmdLargestNumber), ids.indexOf(CCwpzView::CmdFreeNumber) + 1);
    for (const int id : {CCwpzView::CmdBalanceCheck, CCwpzView::CmdAttachments, CCwpzView::CmdReview})
        EXPECT_TRUE(ids.contains(id)) << id;
    for (const int id : {CCwpzView::CmdCashFlow, CCwpzView::CmdDifferences, CCwpzView::CmdConvert,
                         CCwpzView::CmdTemplate, CCwpzView::CmdSaveAsTemplate})
        EXPECT_FALSE(ids.contains(id)) << id;

    view->SetCurrentCell(0, 0, 0, QStringLiteral("TEXT"));
    ids = menuCommands(*view);
    EXPECT_FALSE(ids.contains(CCwpzView::CmdFreeNumber));
    EXPECT_FALSE(ids.contains(QoViewCmd::ColumnValue));
    rights->granted = 0;
    ids = menuCommands(*view);
    EXPECT_FALSE(ids.contains(CCwpzView::CmdReview));
    rights->granted = 1;
}

// A template that brings foreign-currency lines into a voucher without currency columns
// rebuilds them and shows every line with its foreign amount, and its carry-forward flag
// becomes the voucher's; a template without lines says so. Saving as a template hands the
// voucher's lines over and shows the new template.
TEST_P(VoucherCommandsTest, TemplatesFillTheVoucherAndTakeItsLines)
{
    materialAccount(true);
    CCwBill foreign = entry(QStringLiteral("1401"), 1, 70);
    foreign.GetDouble(CCwBill::ColForeign) = 10;
    foreign.GetDouble(CCwBill::ColQuantity) = 5;
    QList<CQords> templateLines{foreign, entry(QStringLiteral("2001"), -1, 70)};
    QList<CQords> handedOver;
    QString shownTemplate;
    QoVoucherTemplateHooks hooks;
    hooks.fill = [&](CQodbs*, const QString&, const QString& date, const QString& month, QList<CQords>& lines,
                     int& flag) {
        EXPECT_EQ(date, QStringLiteral("20230415"));
        EXPECT_EQ(month, QStringLiteral("202304"));
        lines = templateLines;
        flag = 2;
        return true;
    };
    hooks.saveAs = [&](CQodbs*, const QList<CQords>& lines) {
        handedOver = lines;
        return QStringLiteral("007");
    };
    hooks.show = [&](CQodbs*, const QString& code) { shownTemplate = code; };
    TemplateHooksScope scope(hooks);

    auto doc = newVoucher();
    doc->LoadRows({entry("1001", 1, 30)});
    ASSERT_LT(doc->ColumnOf(CCwDoc::KindForeign, 0), 0);
    auto view = bodyView(doc.get());
    ASSERT_TRUE(view->IsCmdAvailable(CCwpzView::CmdTemplate));
    view->RunCommand(CCwpzView::CmdTemplate);
    ASSERT_GE(doc->ColumnOf(CCwDoc::KindForeign, 0), 0);
    ASSERT_EQ(doc->RowCount(), 3);
    EXPECT_TRUE(doc->Cell(0, CCwDoc::KindAccount, 0).startsWith(QStringLiteral("1401")));
    EXPECT_EQ(doc->Cell(0, CCwDoc::KindForeign, 0), QStringLiteral("10"));
    EXPECT_EQ(doc->Cell(0, CCwDoc::KindDebit, 0), QStringLiteral("70"));
    EXPECT_EQ(doc->Cell(1, CCwDoc::KindCredit, 0), QStringLiteral("70"));
    EXPECT_TRUE(doc->Cell(2, CCwDoc::KindAccount, 0).startsWith(QStringLiteral("1001")));
    EXPECT_EQ(doc->Cell(2, CCwDoc::KindDebit, 0), QStringLiteral("30"));
    EXPECT_EQ(doc->Header().GetStr(CCwBill::ColFlag), QStringLiteral("2"));
    EXPECT_TRUE(view->IsModified());

    templateLines.clear();
    view->RunCommand(CCwpzView::CmdTemplate);
    EXPECT_EQ(doc->RowCount(), 3);
    EXPECT_TRUE(told.contains(QStringLiteral("没有有效的凭证分录行！"))) << told.join(u'|').toStdString();

    ASSERT_TRUE(view->IsCmdAvailable(CCwpzView::CmdSaveAsTemplate));
    view->RunCommand(CCwpzView::CmdSaveAsTemplate);
    ASSERT_EQ(handedOver.size(), 3);
    EXPECT_EQ(CCwBill(handedOver.at(1)).GetStr(CCwBill::ColAccount), QStringLiteral("2001"));
    EXPECT_EQ(shownTemplate, QStringLiteral("007"));

    // In horizontal double entry a financial and a budget line of the template share a row.
    parameter(QoParamFinancialOnRight, 0);
    templateLines = {entry("1001", 1, 40), entry("8001", 1, 40)};
    auto paired = newVoucherInMode(2);
    ASSERT_EQ(paired->EntryMode(), 2);
    auto pairedView = bodyView(paired.get());
    pairedView->RunCommand(CCwpzView::CmdTemplate);
    ASSERT_GE(paired->RowCount(), 1);
    EXPECT_TRUE(paired->Cell(0, CCwDoc::KindAccount, 0).startsWith(QStringLiteral("1001")));
    EXPECT_TRUE(paired->Cell(0, CCwDoc::KindAccount, 1).startsWith(QStringLiteral("8001")));
    EXPECT_EQ(paired->Cell(0, CCwDoc::KindDebit, 1), QStringLiteral("40"));

    // Without the template right neither command runs.
    rights->granted = 0;
    handedOver.clear();
    EXPECT_FALSE(view->IsCmdAvailable(CCwpzView::CmdTemplate));
    view->RunCommand(CCwpzView::CmdSaveAsTemplate);
    EXPECT_TRUE(handedOver.isEmpty());
    rights->granted = 1;
}

// The cash-flow and difference editors open over the voucher's lines once their subsystem
// installs them (the differences only where budget accounting is in use); an empty voucher has
// nothing to edit, and an accepted editor is a change of the voucher.
TEST_P(VoucherCommandsTest, FlowEditorsOpenOverTheLinesOnceInstalled)
{
    auto doc = newVoucher();
    auto view = bodyView(doc.get());
    EXPECT_FALSE(view->IsCmdAvailable(CCwpzView::CmdCashFlow));
    EXPECT_FALSE(view->IsCmdAvailable(CCwpzView::CmdDifferences));

    QList<int> kinds;
    int lineCount = -1;
    QoCwEditorHooks hooks = CwEditorHooks();
    hooks.voucherFlowEditor = [&](CCwDoc*, int kind, const QList<CQords>& lines, QWidget*) {
        kinds << kind;
        lineCount = int(lines.size());
        return true;
    };
    const QoCwEditorHooks previous = SetCwEditorHooks(hooks);
    ASSERT_TRUE(view->IsCmdAvailable(CCwpzView::CmdCashFlow));
    ASSERT_TRUE(view->IsCmdAvailable(CCwpzView::CmdDifferences));
    view->RunCommand(CCwpzView::CmdCashFlow);
    EXPECT_EQ(told, QStringList{QStringLiteral("空凭证！")});
    EXPECT_TRUE(kinds.isEmpty());
    EXPECT_FALSE(view->IsModified());

    doc->LoadRows({entry("1001", 1, 100), entry("2001", -1, 100)});
    view->RunCommand(CCwpzView::CmdCashFlow);
    view->RunCommand(CCwpzView::CmdDifferences);
    EXPECT_EQ(kinds, (QList<int>{0, 1}));
    EXPECT_EQ(lineCount, 2);
    EXPECT_TRUE(view->IsModified());
    SetCwEditorHooks(previous);
}

// The conversion of budget and financial lines inserts the converted lines where their kind
// stands: financial lines first on top, after the voucher's lines when budget lines come first.
// A converted line on another module's account arrives without its amount and says why. The
// command waits for its subsystem, and a carry-forward voucher is not converted.
TEST_P(VoucherCommandsTest, ConversionInsertsTheLinesWhereTheirKindStands)
{
    CQoPrj other(QStringLiteral("1003"), QString(), QStringLiteral("科目1003"), 1, 0, QString(), QString());
    other.SetAttribute(0, 1);
    ASSERT_EQ(CQordsSql::Insert(other, &db, QoAccountLedger), 1) << error().toStdString();
    QoCwEditorHooks hooks = CwEditorHooks();
    hooks.convertBudgetLines = [&](CQodbs*, const QList<CQords>& lines, QList<CQords>& converted, QWidget*) {
        EXPECT_EQ(lines.size(), 2);
        converted = {entry("1001", 1, 80), entry("1003", -1, 80)};
        return true;
    };
    struct Case {
        int budgetFirst;
        QStringList accounts;
    };
    const Case cases[] = {
        {0, {"1001", "1003", "8001", "8101"}},
        {1, {"8001", "8101", "1001", "1003"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budgetFirst);
        parameter(QoParamBudgetLinesFirst, c.budgetFirst);
        auto doc = newVoucher();
        doc->LoadRows({entry("8001", 1, 80), entry("8101", -1, 80)});
        auto view = bodyView(doc.get());
        EXPECT_FALSE(view->IsCmdAvailable(CCwpzView::CmdConvert));
        const QoCwEditorHooks previous = SetCwEditorHooks(hooks);
        ASSERT_TRUE(view->IsCmdAvailable(CCwpzView::CmdConvert));
        view->RunCommand(CCwpzView::CmdConvert);
        SetCwEditorHooks(previous);
        QStringList accounts;
        for (int r = 0; r < doc->RowCount(); ++r)
            if (!doc->Cell(r, CCwDoc::KindAccount, 0).isEmpty())
                accounts << doc->Cell(r, CCwDoc::KindAccount, 0).left(4);
        EXPECT_EQ(accounts, c.accounts);
        const int locked = int(accounts.indexOf(QStringLiteral("1003")));
        ASSERT_GE(locked, 0);
        EXPECT_EQ(doc->Cell(locked, CCwDoc::KindCredit, 0), QString());
        EXPECT_TRUE(doc->Cell(locked, CCwDoc::KindSummary, 0).startsWith(QStringLiteral("不能在这里录入“")))
            << doc->Cell(locked, CCwDoc::KindSummary, 0).toStdString();
        EXPECT_EQ(doc->Cell(int(accounts.indexOf(QStringLiteral("1001"))), CCwDoc::KindDebit, 0), QStringLiteral("80"));

        doc->Header().GetStr(CCwBill::ColFlag) = QStringLiteral("1");
        SetCwEditorHooks(hooks);
        EXPECT_FALSE(view->IsCmdAvailable(CCwpzView::CmdConvert));
        SetCwEditorHooks(previous);
    }
}

// The balance check tells a balanced voucher so and names what is out of balance otherwise.
TEST_P(VoucherCommandsTest, BalanceCheck)
{
    auto doc = newVoucher();
    doc->LoadRows({entry("1001", 1, 100), entry("2001", -1, 100)});
    auto view = bodyView(doc.get());
    ASSERT_TRUE(view->IsCmdAvailable(CCwpzView::CmdBalanceCheck));
    view->RunCommand(CCwpzView::CmdBalanceCheck);
    EXPECT_EQ(told, QStringList{QStringLiteral("当前凭证已经平衡")});

    told.clear();
    doc->LoadRows({entry("1001", 1, 100), entry("2001", -1, 90)});
    view->RunCommand(CCwpzView::CmdBalanceCheck);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(QStringLiteral("借贷不平"))) << told.first().toStdString();
}

// The budget lines' background takes the colour chosen in the colour dialog; cancelling keeps
// the one before. The main and attached mode has no budget colour of its own.
TEST_P(VoucherCommandsTest, BudgetEntryColour)
{
    auto doc = newVoucher();
    auto view = bodyView(doc.get());
    const int before = doc->Colour();
    bool accept = true;
    const QoDialogRunner previous = SetQoDialogRunner([&](QDialog* dialog) {
        auto* colours = qobject_cast<QColorDialog*>(dialog);
        EXPECT_NE(colours, nullptr);
        if (!colours || !accept)
            return int(QDialog::Rejected);
        colours->setCurrentColor(QColor(0x10, 0x20, 0x30));
        colours->accept();
        return colours->result();
    });
    ASSERT_TRUE(view->IsCmdAvailable(CCwpzView::CmdBudgetColour));
    accept = false;
    view->RunCommand(CCwpzView::CmdBudgetColour);
    EXPECT_EQ(doc->Colour(), before);
    accept = true;
    view->RunCommand(CCwpzView::CmdBudgetColour);
    EXPECT_EQ(doc->Colour(), 0x302010);
    SetQoDialogRunner(previous);
    doc->SetEntryMode(1);
    EXPECT_FALSE(view->IsCmdAvailable(CCwpzView::CmdBudgetColour));
}

// Printing the three vouchers of the list prints each with its attached tables, moving on after
// each, the last leading back to the first; cancelling the second print stops there.
TEST_P(VoucherCommandsTest, PrintingTheListedVouchers)
{
    for (const char* number : {"J0001", "J0002", "J0003"})
        ASSERT_EQ(save(header("20230410", QString::fromLatin1(number)), balancedLines()), 2) << error().toStdString();
    QTemporaryDir dir;
    CFakePrinterDriver printer;
    struct PaperChecks {
        PaperChecks() { InstallPaperChecks(); }
        ~PaperChecks() { SetQoPrintHooks({}); }
    } paper;
    PrintDialogsScope dialogs(dir.filePath(QStringLiteral("vouchers.pdf")));
    int printDialogs = 0;
    int cancelAt = 0;
    QoPrintDialogs counting;
    counting.printDialog = [&](QoPrintInfo& info) {
        ++printDialogs;
        info.printer->setOutputFormat(QPrinter::PdfFormat);
        info.printer->setOutputFileName(dir.filePath(QStringLiteral("voucher%1.pdf").arg(printDialogs)));
        return printDialogs != cancelAt;
    };
    const QoPrintDialogs previous = SetQoPrintDialogs(counting);

    struct Case {
        int cancelAt;
        bool form;
        QStringList attached;
        QString shownAfter;
    };
    const Case cases[] = {
        {0, false, {"J0001", "J0002", "J0003"}, "J0001"},
        {0, true, {"J0001*", "J0002*", "J0003*"}, "J0001"},
        {2, false, {"J0001"}, "J0002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cancelAt);
        auto doc = open(QStringLiteral("202304_J0001"));
        doc->SetVoucherList(QStringLiteral("202304_J0001_;202304_J0002_;202304_J0003_"));
        AttachedPrintRecordingView view(doc.get());
        view.resize(900, 600);
        view.OnInitialUpdate();
        printDialogs = 0;
        cancelAt = c.cancelAt;
        view.RunCommand(c.form ? QoViewCmd::OverlayPrint : QoCmd::Print);
        EXPECT_EQ(view.attached, c.attached);
        EXPECT_EQ(doc->Header().GetStr(CCwBill::ColNumber), c.shownAfter);
        EXPECT_FALSE(view.IsOverlayPrint());
    }
    // A voucher on its own prints once and stays.
    auto single = open(QStringLiteral("202304_J0002"));
    AttachedPrintRecordingView view(single.get());
    view.resize(900, 600);
    view.OnInitialUpdate();
    printDialogs = 0;
    cancelAt = 0;
    view.RunCommand(QoCmd::Print);
    EXPECT_EQ(printDialogs, 1);
    EXPECT_EQ(view.attached, QStringList{"J0002"});
    EXPECT_EQ(single->Header().GetStr(CCwBill::ColNumber), QStringLiteral("J0002"));
    SetQoPrintDialogs(previous);
}

// Horizontal double entry on and off keeps every line's account and the debit and credit
// totals; a financial and a budget line share a row while it is on.
TEST_P(VoucherCommandsTest, DoubleEntryOnAndOffKeepsTheLines)
{
    parameter(QoParamFinancialOnRight, 0);
    auto doc = newVoucher();
    doc->LoadRows({entry("1001", 1, 100), entry("2001", -1, 100), entry("8001", 1, 80), entry("8101", -1, 80)});
    const auto accounts = [&] {
        QStringList out;
        for (int r = 0; r < doc->RowCount(); ++r)
            for (int h = 0; h < doc->TotalsHalves(); ++h)
                if (!doc->Cell(r, CCwDoc::KindAccount, h).isEmpty())
                    out << doc->Cell(r, CCwDoc::KindAccount, h).left(4);
        out.sort();
        return out;
    };
    const auto totals = [&] {
        int dn = 0, cn = 0;
        double d = 0, c = 0;
        doc->SumDebitCredit(-1, dn, cn, d, c);
        return QStringLiteral("%1/%2").arg(d).arg(c);
    };
    const QStringList before = accounts();
    ASSERT_EQ(before.size(), 4);
    auto view = bodyView(doc.get());
    ASSERT_TRUE(view->IsCmdAvailable(CCwpzView::CmdDoubleEntry));
    view->RunCommand(CCwpzView::CmdDoubleEntry);
    ASSERT_EQ(doc->EntryMode(), 2);
    EXPECT_EQ(doc->RowCount(), 2);
    EXPECT_EQ(accounts(), before);
    EXPECT_EQ(totals(), QStringLiteral("180/180"));
    EXPECT_GE(doc->ColumnOf(CCwDoc::KindDebit, 1), 0);
    EXPECT_TRUE(view->IsModified());

    view->RunCommand(CCwpzView::CmdDoubleEntry);
    ASSERT_EQ(doc->EntryMode(), 0);
    EXPECT_EQ(doc->RowCount(), 4);
    EXPECT_EQ(accounts(), before);
    EXPECT_EQ(totals(), QStringLiteral("180/180"));
    EXPECT_LT(doc->ColumnOf(CCwDoc::KindDebit, 1), 0);

    // The main and attached mode is left by its own command only.
    doc->SetEntryMode(1);
    EXPECT_FALSE(view->IsCmdAvailable(CCwpzView::CmdDoubleEntry));
}

// 合并报表：内部交易确认 marks the voucher with an external related unit of the group, changes
// the unit (No to the question) or takes the mark away (Yes); the mark is saved with the voucher
// into its directory row and every line. Without such units, or on a voucher that cannot change,
// the command is not offered.
TEST_P(VoucherCommandsTest, TheInternalTransactionMarkIsChosenChangedAndTakenAway)
{
    auto plain = newVoucher();
    EXPECT_EQ(bodyView(plain.get())->IsCommandEnabled(CCwpzView::CmdInternalTransaction), 0);
    for (const char* code : {"01", "02"}) {
        CQodw unit;
        unit.SetCode(QString::fromLatin1(code));
        unit.SetName(QStringLiteral("集团单位") + QString::fromLatin1(code));
        unit.GetStr(CQodw::ColShortName) = QStringLiteral("单位") + QString::fromLatin1(code);
        unit.GetLong(CQodw::ColLevel) = 1;
        ASSERT_EQ(CQordsSql::Insert(unit, &db, 1), 1) << error().toStdString();
    }
    CheckListAnswer choice(0);
    auto doc = newVoucher();
    doc->LoadRows(balancedLines());
    auto view = bodyView(doc.get());
    ASSERT_EQ(view->IsCommandEnabled(CCwpzView::CmdInternalTransaction), 1);
    ASSERT_TRUE(view->RunCommand(CCwpzView::CmdInternalTransaction));
    EXPECT_EQ(choice.offered, (QStringList{QStringLiteral("01 集团单位01"), QStringLiteral("02 集团单位02")}));
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
    EXPECT_EQ(doc->Header().GetStr(CCwBill::ColRelatedUnit), QStringLiteral("01"));
    EXPECT_EQ(doc->RelatedUnitName(), QStringLiteral("单位01"));
    EXPECT_TRUE(view->IsModified());
    ASSERT_EQ(doc->OnFileSave(), 1) << error().toStdString() << told.join(u'|').toStdString();
    EXPECT_EQ(column("Select HB From CWDIR1"), QStringList{"01"});
    EXPECT_EQ(column("Select Distinct HB From CWBOOK1"), QStringList{"01"});

    // Marked: the question first. Cancel keeps the mark, No chooses again, Yes takes it away.
    const struct {
        int answer;
        int pick;
        const char* mark;
    } cases[] = {{QoAnswerCancel, 1, "01"}, {QoAnswerNo, -1, "01"}, {QoAnswerNo, 1, "02"}, {QoAnswerYes, 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mark);
        asked.clear();
        answer = c.answer;
        choice.pick = c.pick;
        view->RunCommand(CCwpzView::CmdInternalTransaction);
        EXPECT_EQ(asked, QStringList{QStringLiteral("合并报表：你要取消对此凭证的“内部交易”确认吗？\n")
                                     + QStringLiteral("选择“否”表示更改内部交易单位。")});
        EXPECT_EQ(doc->Header().GetStr(CCwBill::ColRelatedUnit), QString::fromLatin1(c.mark));
    }
    answer = QoAnswerYes;
    ASSERT_EQ(doc->OnFileSave(), 1) << error().toStdString() << told.join(u'|').toStdString();
    EXPECT_EQ(column("Select Coalesce(HB,'') From CWDIR1"), QStringList{""});

    // Without the consolidation right, or on a reviewed voucher, there is nothing to offer.
    rights->granted = 0;
    EXPECT_EQ(bodyView(newVoucher().get())->IsCommandEnabled(CCwpzView::CmdInternalTransaction), 0);
    rights->granted = 1;
    doc->SetReadOnlyFlag(1);
    EXPECT_EQ(view->IsCommandEnabled(CCwpzView::CmdInternalTransaction), 0);
}

QOLT_ENGINE_SUITE(VoucherCommandsTest);
