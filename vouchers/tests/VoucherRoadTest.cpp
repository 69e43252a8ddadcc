#include "ledger/tests/VoucherFixture.h"

#include "controls/app/CommandIds.h"
#include "accounts/CCwPrjDlg.h"
#include "codetables/CQosetTree.h"
#include "controls/app/CtrlIds.h"
#include "documents/DocTemplate.h"
#include "documents/FormDataType.h"
#include "foundation/util/QoQuestion.h"
#include "foundation/util/tests/MessageCapture.h"
#include "views/ViewListBox.h"
#include "shell/QoDTTree.h"
#include "shell/QoMainFrm.h"
#include "vouchers/CwPzDlg.h"
#include "vouchers/CwpzDoc.h"
#include "views/ViewDialogs.h"
#include "vouchers/CwpzView.h"
#include "vouchers/tests/VoucherTyping.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QTreeWidgetItemIterator>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>

#include <functional>
#include <memory>

class VoucherRoadTest : public VoucherTest, public MessageCapture {
protected:
    static void SetUpTestSuite() { InstallVouchers(); }
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        SignInToApplication();
        for (const char* code : {"001", "002"}) {
            COpr o;
            o.SetCode(QString::fromLatin1(code));
            o.SetName(QStringLiteral("操作员") + QString::fromLatin1(code));
            ASSERT_EQ(CQordsSql::Insert(o, &db, 0), 1) << db.GetLastError().toStdString();
        }
        frame = std::make_unique<CQoMainFrm>();
        app->SetMainWindow(frame.get());
        captureMessages();
    }
    void TearDown() override
    {
        releaseMessages();
        if (frame) {
            frame->MdiArea()->closeAllSubWindows();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            app->SetMainWindow(nullptr);
            frame.reset();
        }
        VoucherTest::TearDown();
    }
    // Opens " 凭证目录" from the function tree and presses "&N.新增" (after look has seen the
    // dialog); the new voucher's window, shown and dated in the data file's 2023, or null.
    CCwpzChild* openNewVoucher(const std::function<void(CCwPzDlg*)>& look = {})
    {
        CQoDTTree* tree = frame->FunctionTree();
        tree->Build();
        QTreeWidgetItem* item =
            tree->findItems(QStringLiteral("操作及查询"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
        auto* module = dynamic_cast<CFormDataType*>(FindDataType(1));
        if (!item || !module)
            return nullptr;
        const QoDialogRunner previousRunner = SetQoDialogRunner([&](QDialog* dialog) {
            auto* dlg = qobject_cast<CCwPzDlg*>(dialog);
            if (!dlg)
                return int(QDialog::Rejected);
            dialog->show();
            if (look)
                look(dlg);
            if (auto* button = qobject_cast<QAbstractButton*>(FindCtrl(dlg, 1205)))
                button->click();
            if (dialog->isVisible())
                dialog->reject();
            return dialog->result();
        });
        const int opened = module->OnTreeOpen(item);
        SetQoDialogRunner(previousRunner);
        if (opened != 1 || frame->MdiArea()->subWindowList().size() != 1)
            return nullptr;
        auto* child = qobject_cast<CCwpzChild*>(frame->MdiArea()->subWindowList().first());
        if (!child)
            return nullptr;
        frame->resize(1000, 700);
        frame->show();
        child->showMaximized();
        // The view is made when the window first shows.
        if (!child->VoucherView())
            return nullptr;
        // The data file keeps 2023: the voucher is dated in it.
        CCwpzDoc* doc = child->VoucherView()->VoucherDoc();
        doc->Header().GetStr(CCwBill::ColDate) = QStringLiteral("20230415");
        doc->ForEachHeadFootCell(1);
        return child;
    }
    // A balanced voucher of two lines typed into the grid: 提现, 1001 debit 100, 2001 credit 100.
    void typeCashWithdrawal(CCwpzView* view)
    {
        auto* doc = view->VoucherDoc();
        type(view, 0, doc->ColumnOf(CCwDoc::KindSummary, 0), QStringLiteral("提现"));
        type(view, 0, doc->ColumnOf(CCwDoc::KindAccount, 0), QStringLiteral("1001"));
        type(view, 0, doc->ColumnOf(CCwDoc::KindDebit, 0), QStringLiteral("100"));
        doc->InsertRows(1);
        view->LoadLayout();
        type(view, 1, doc->ColumnOf(CCwDoc::KindAccount, 0), QStringLiteral("2001"));
        type(view, 1, doc->ColumnOf(CCwDoc::KindCredit, 0), QStringLiteral("100"));
    }
    // An account code typed into the account cell and Enter: the first Enter takes the code
    // from the completion list when one is open, the next goes on to the debit.
    void typeAccount(CCwpzView* view, const QString& code)
    {
        const int column = view->CursorColumn();
        QTest::keyClicks(view, code);
        for (int i = 0; i < 2 && view->CursorColumn() == column; ++i)
            QTest::keyClick(view, Qt::Key_Return);
        EXPECT_EQ(view->VoucherDoc()->KindOf(view->CursorColumn()), CCwDoc::KindDebit) << code.toStdString();
    }
    void type(CCwpzView* view, int row, int column, const QString& text)
    {
        view->SetCurrentCell(row, column, 0, QStringLiteral("TEXT"));
        view->TypeText(text);
    }

    std::unique_ptr<CQoMainFrm> frame;
};

// From the function tree through "&N.新增" of the voucher directory to a saved voucher, typed
// into the real window. The pictures of the directory and the window are kept beside the test
// program.
TEST_P(VoucherRoadTest, ANewVoucherTypedInTheWindowIsSavedWithItsLogLine)
{
    // Pictures per engine: the two cases may run at the same time.
    const QString pictures = QCoreApplication::applicationDirPath();
    const QString engine = isPg() ? QStringLiteral("pg") : QStringLiteral("sqlite");
    QString dialogTitle;
    CCwpzChild* child = openNewVoucher([&](CCwPzDlg* dlg) {
        dialogTitle = dlg->windowTitle();
        dlg->grab().save(pictures + QStringLiteral("/voucher-directory-%1.png").arg(engine));
    });
    ASSERT_NE(child, nullptr) << told.join(u'|').toStdString();
    EXPECT_EQ(dialogTitle, QStringLiteral(" 凭证目录"));
    CCwpzView* view = child->VoucherView();
    auto* doc = view->VoucherDoc();
    ASSERT_TRUE(view->IsEditMode());

    const int account = doc->ColumnOf(CCwDoc::KindAccount, 0);
    const int debit = doc->ColumnOf(CCwDoc::KindDebit, 0);
    const int credit = doc->ColumnOf(CCwDoc::KindCredit, 0);
    const int summary = doc->ColumnOf(CCwDoc::KindSummary, 0);
    type(view, 0, summary, QStringLiteral("提现"));
    type(view, 0, account, QStringLiteral("1001"));
    type(view, 0, debit, QStringLiteral("100"));
    doc->InsertRows(1);
    view->LoadLayout();
    type(view, 1, account, QStringLiteral("2001"));
    type(view, 1, credit, QStringLiteral("100"));
    view->SetCurrentCell(1, summary, 0, QStringLiteral("TEXT"));
    // Typing into the credit column scrolled the wide voucher to its right end; the cursor on
    // the summary brings the left end back, as the arrow keys do.
    view->ScrollToCurrentCell();
    EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(doc->Hidden(0, 0, CCwDoc::HidName), QStringLiteral("科目1001"));
    child->resize(900, 600);
    QCoreApplication::processEvents();
    EXPECT_TRUE(child->grab().save(pictures + QStringLiteral("/voucher-window-%1.png").arg(engine)));

    // The toolbar steps to the previous and next voucher.
    QStringList buttons;
    for (QToolBar* bar : child->findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            if (!action->isSeparator() && bar->widgetForAction(action) && bar->widgetForAction(action)->isVisible())
                buttons << action->text();
    for (const char* button : {"保存", "上张", "下张"})
        EXPECT_TRUE(buttons.contains(QString::fromUtf8(button))) << button << " in " << buttons.join(u'|').toStdString();

    ASSERT_TRUE(child->OnCommand(57603));
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
    EXPECT_EQ(count("CWDIR1"), 1);
    EXPECT_EQ(column("Select DZ From CWBOOK1 Order By RN"), (QStringList{"3", "3"}));
    EXPECT_EQ(column("Select RN From CWBOOK1 Order By RN"), (QStringList{"0", "1"}));
    EXPECT_EQ(column("Select ye From CWBOOK1 Order By RN"), (QStringList{"1", "1"}));
    EXPECT_EQ(column("Select OPR1 From CWBOOK1 Order By RN"), (QStringList{"", ""}));
    const QString number = column("Select CER From CWDIR1").value(0);
    EXPECT_EQ(column("Select sNote From QoLog Where sNote Like '新增凭证%'"),
              QStringList{QStringLiteral("新增凭证：202304_") + number});
}

// Keys as a person types them: Enter after an account code keeps the code and names the
// account. The shown text of an account cell is its name, and checking that text on Enter wrote
// it over the typed code, so the account vanished.
TEST_P(VoucherRoadTest, EnterAfterATypedAccountKeepsIt)
{
    CCwpzChild* child = openNewVoucher();
    ASSERT_NE(child, nullptr) << told.join(u'|').toStdString();
    CCwpzView* view = child->VoucherView();
    auto* doc = view->VoucherDoc();
    const int account = doc->ColumnOf(CCwDoc::KindAccount, 0);
    const int debit = doc->ColumnOf(CCwDoc::KindDebit, 0);
    view->SetCurrentCell(0, doc->ColumnOf(CCwDoc::KindSummary, 0), 0, QStringLiteral("TEXT"));
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("cash"));
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_EQ(view->CursorColumn(), account);
    QTest::keyClicks(view, QStringLiteral("1001"));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(view->CursorColumn(), debit);
    EXPECT_EQ(doc->Rows().value(0).value(account), QStringLiteral("1001"));
    EXPECT_EQ(doc->Hidden(0, 0, CCwDoc::HidName), QStringLiteral("科目1001"));
    QTest::keyClicks(view, QStringLiteral("100"));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(doc->Rows().value(0).value(debit).toDouble(), 100.0);
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
}

// F11 in the window: the new voucher is saved first, with the carry-forward flag
// chosen on the toolbar, then reviewed; the reviewed voucher can no longer change, nor can its
// flag. Choosing a flag is a change the window knows of.
TEST_P(VoucherRoadTest, F11InTheWindowSavesThenReviewsWithTheChosenFlag)
{
    parameter(QoParamMakerMayReview, 1);
    CCwpzChild* child = openNewVoucher();
    ASSERT_NE(child, nullptr) << told.join(u'|').toStdString();
    CCwpzView* view = child->VoucherView();
    auto* doc = view->VoucherDoc();
    ASSERT_FALSE(view->IsModified());
    QComboBox* flags = child->FlagCombo();
    ASSERT_NE(flags, nullptr);
    ASSERT_TRUE(flags->isEnabled());
    ASSERT_GT(flags->count(), 1);
    const QString chosen = flags->itemText(1).section(u' ', 0, 0);
    flags->setCurrentIndex(1);
    emit flags->activated(1);
    EXPECT_EQ(doc->Header().GetStr(CCwBill::ColFlag), chosen);
    EXPECT_TRUE(view->IsModified());
    typeCashWithdrawal(view);

    // The command F11 gives in the window's key table.
    asked.clear();
    ASSERT_TRUE(child->RouteCommand(CCwpzView::CmdReview));
    EXPECT_EQ(asked.size(), 1) << asked.join(u'|').toStdString();
    EXPECT_TRUE(asked.value(0).startsWith(QStringLiteral("当前凭证已发生了变化"))) << asked.value(0).toStdString();
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
    EXPECT_EQ(column("Select OPR1 From CWDIR1"), QStringList{GetCurrentOperatorCode()});
    EXPECT_EQ(column("Select bz From CWDIR1"), QStringList{chosen});
    EXPECT_FALSE(view->IsEditMode());
    EXPECT_FALSE(flags->isEnabled());
}

// Closing the window with typed entries asks the voucher's save question: Yes saves and closes,
// No closes without saving, Cancel keeps the window and its entries.
TEST_P(VoucherRoadTest, ClosingTheWindowWithTypedEntriesAsksToSave)
{
    const struct {
        int answer;
        int saved;
        bool stays;
    } cases[] = {{QoAnswerYes, 1, false}, {QoAnswerNo, 0, false}, {QoAnswerCancel, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        db.Execute(QStringLiteral("Delete From CWDIR1"));
        db.Execute(QStringLiteral("Delete From CWBOOK1"));
        CCwpzChild* child = openNewVoucher();
        ASSERT_NE(child, nullptr) << told.join(u'|').toStdString();
        CCwpzView* view = child->VoucherView();
        auto* doc = view->VoucherDoc();
        typeCashWithdrawal(view);
        asked.clear();
        answer = c.answer;
        child->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(asked.size(), 1) << asked.join(u'|').toStdString();
        EXPECT_TRUE(asked.value(0).startsWith(QStringLiteral("当前凭证已发生了变化，"))) << asked.value(0).toStdString();
        EXPECT_EQ(count("CWDIR1"), c.saved);
        EXPECT_EQ(frame->MdiArea()->subWindowList().size(), c.stays ? 1 : 0);
        if (c.stays) {
            EXPECT_EQ(doc->Rows().value(1).value(doc->ColumnOf(CCwDoc::KindAccount, 0)), QStringLiteral("2001"));
            answer = QoAnswerNo;
            child->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(frame->MdiArea()->subWindowList().isEmpty());
        }
        answer = QoAnswerYes;
    }
}

// Right after a save the window closes without a question; a change after the save asks again.
TEST_P(VoucherRoadTest, ClosingRightAfterASaveAsksNothing)
{
    for (const bool changeAfterSave : {false, true}) {
        SCOPED_TRACE(changeAfterSave);
        CCwpzChild* child = openNewVoucher();
        ASSERT_NE(child, nullptr) << told.join(u'|').toStdString();
        CCwpzView* view = child->VoucherView();
        auto* doc = view->VoucherDoc();
        typeCashWithdrawal(view);
        ASSERT_TRUE(child->OnCommand(57603));
        ASSERT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
        if (changeAfterSave)
            type(view, 0, doc->ColumnOf(CCwDoc::KindSummary, 0), QStringLiteral("改"));
        asked.clear();
        answer = QoAnswerNo;
        child->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(asked.size(), changeAfterSave ? 1 : 0) << asked.join(u'|').toStdString();
        EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty());
        answer = QoAnswerYes;
    }
}

// A voucher opened by its key, as the voucher makers open what they saved, closes without a
// question while nothing in it changed; a change asks.
TEST_P(VoucherRoadTest, AVoucherOpenedByItsKeyClosesWithoutAQuestion)
{
    CCwpzChild* first = openNewVoucher();
    ASSERT_NE(first, nullptr) << told.join(u'|').toStdString();
    typeCashWithdrawal(first->VoucherView());
    ASSERT_TRUE(first->OnCommand(57603));
    ASSERT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
    const QString key = QStringLiteral("%1_%2_").arg(column("Select TT From CWDIR1").value(0).trimmed(),
                                                    column("Select CER From CWDIR1").value(0).trimmed());
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(frame->MdiArea()->subWindowList().isEmpty());

    for (const bool change : {false, true}) {
        SCOPED_TRACE(change);
        ASSERT_NE(OpenFormDocument(101, {key}), nullptr) << told.join(u'|').toStdString();
        ASSERT_EQ(frame->MdiArea()->subWindowList().size(), 1);
        auto* child = qobject_cast<CCwpzChild*>(frame->MdiArea()->subWindowList().first());
        ASSERT_NE(child, nullptr);
        child->showMaximized();
        CCwpzView* view = child->VoucherView();
        ASSERT_NE(view, nullptr);
        if (change)
            type(view, 0, view->VoucherDoc()->ColumnOf(CCwDoc::KindSummary, 0), QStringLiteral("改"));
        asked.clear();
        answer = QoAnswerNo;
        child->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(asked.size(), change ? 1 : 0) << asked.join(u'|').toStdString();
        EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty());
        answer = QoAnswerYes;
    }
}

// An account kept by staff, typed as a person types it: the account picked from the list asks
// for the staff code ("\B"); Enter without it stays in the account cell instead of passing on an
// entry that cannot be saved; a digit lists the staff and Enter takes one.
TEST_P(VoucherRoadTest, AnAccountWithStaffTakesItsStaffCodeInTheAccountCell)
{
    CCwpzChild* child = openNewVoucher();
    ASSERT_NE(child, nullptr) << told.join(u'|').toStdString();
    CCwpzView* view = child->VoucherView();
    auto* doc = view->VoucherDoc();
    const int account = doc->ColumnOf(CCwDoc::KindAccount, 0);
    const int debit = doc->ColumnOf(CCwDoc::KindDebit, 0);
    type(view, 0, doc->ColumnOf(CCwDoc::KindSummary, 0), QStringLiteral("借款"));
    view->SetCurrentCell(0, account, 0, QStringLiteral("TEXT"));
    // The list box goes with the focus: the window takes it as a person's click would.
    QApplication::setActiveWindow(frame.get());
    QCoreApplication::processEvents();
    view->setFocus();
    const auto listed = [&] {
        QStringList items;
        if (view->IsValueListVisible())
            for (int i = 0; i < view->ValueListBox()->count(); ++i)
                items << view->ValueListBox()->item(i)->text();
        return items;
    };
    QTest::keyClicks(view, QStringLiteral("1122"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("1122 科目1122")});
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(doc->Rows().value(0).value(account), QStringLiteral("1122\\B"));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(view->CursorColumn(), account);
    QTest::keyClicks(view, QStringLiteral("0"));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("001 职员001"), QStringLiteral("002 职员002")}));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(doc->Rows().value(0).value(account), QStringLiteral("1122\\B001"));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(view->CursorColumn(), debit);
    type(view, 0, debit, QStringLiteral("100"));
    doc->InsertRows(1);
    view->LoadLayout();
    type(view, 1, account, QStringLiteral("2001"));
    type(view, 1, doc->ColumnOf(CCwDoc::KindCredit, 0), QStringLiteral("100"));
    ASSERT_TRUE(child->OnCommand(57603));
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
    EXPECT_EQ(column("Select K1 From CWBOOK1 Order By RN"), (QStringList{"001", ""}));
}

// A line on an account kept by staff, saved without its staff code: the refusal names the
// account and the group, then the staff picker opens on that line. Cancelled, the line stays as
// typed and nothing is saved; the staff chosen completes the line and the next save goes through.
TEST_P(VoucherRoadTest, ARefusedLineWithoutItsStaffOpensTheStaffPicker)
{
    CCwpzChild* child = openNewVoucher();
    ASSERT_NE(child, nullptr) << told.join(u'|').toStdString();
    CCwpzView* view = child->VoucherView();
    auto* doc = view->VoucherDoc();
    const int account = doc->ColumnOf(CCwDoc::KindAccount, 0);
    type(view, 0, doc->ColumnOf(CCwDoc::KindSummary, 0), QStringLiteral("借款"));
    type(view, 0, account, QStringLiteral("1122"));
    type(view, 0, doc->ColumnOf(CCwDoc::KindDebit, 0), QStringLiteral("100"));
    doc->InsertRows(1);
    view->LoadLayout();
    type(view, 1, account, QStringLiteral("2001"));
    type(view, 1, doc->ColumnOf(CCwDoc::KindCredit, 0), QStringLiteral("100"));
    view->SetCurrentCell(1, doc->ColumnOf(CCwDoc::KindCredit, 0), 0, QStringLiteral("TEXT"));
    ASSERT_EQ(doc->Rows().value(0).value(account), QStringLiteral("1122"));

    QList<int> pickerTables;
    QString chosen;
    const QoDialogRunner previousRunner = SetQoDialogRunner([&](QDialog* dialog) {
        auto* picker = qobject_cast<CCwPrjDlg*>(dialog);
        if (!picker)
            return int(QDialog::Rejected);
        dialog->show();
        pickerTables << picker->TableType();
        const bool tree = picker->Panel().mode == 2 && picker->Tree();
        QTreeWidget* list = tree ? static_cast<QTreeWidget*>(picker->Tree()) : static_cast<QTreeWidget*>(picker->List());
        for (QTreeWidgetItemIterator it(list); *it && !chosen.isEmpty(); ++it) {
            const QString code = tree ? CQosetTree::NodeCode(*it) : (*it)->text(0).trimmed();
            if (code == chosen) {
                list->clearSelection();
                list->setCurrentItem(*it);
                (*it)->setSelected(true);
                if (tree)
                    picker->Tree()->OpenItem();
                else
                    picker->List()->OpenItem();
                break;
            }
        }
        if (dialog->isVisible())
            dialog->reject();
        return dialog->result();
    });

    struct Round {
        const char* chosen;
        const char* lineAfter;
        bool completed;
    };
    const Round rounds[] = {
        {"", "1122", false},
        {"002", "1122\\B002", true},
    };
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.chosen);
        chosen = QString::fromLatin1(round.chosen);
        pickerTables.clear();
        told.clear();
        ASSERT_TRUE(child->OnCommand(57603));
        ASSERT_EQ(told.size(), 1) << told.join(u'|').toStdString();
        EXPECT_TRUE(told.first().contains(QStringLiteral("1122"))) << told.first().toStdString();
        EXPECT_TRUE(told.first().contains(QStringLiteral("职员"))) << told.first().toStdString();
        EXPECT_EQ(pickerTables, QList<int>{QoAccountSubjects + 1});
        EXPECT_EQ(doc->Rows().value(0).value(account), QString::fromLatin1(round.lineAfter));
        EXPECT_EQ(view->CursorRow(), 0);
        EXPECT_EQ(view->CursorColumn(), account);
        EXPECT_EQ(count("CWDIR1"), 0);
        if (round.completed) {
            EXPECT_EQ(doc->Hidden(0, 0, CCwDoc::HidName), QStringLiteral("科目1122//002 职员002"));
        }
    }

    told.clear();
    pickerTables.clear();
    ASSERT_TRUE(child->OnCommand(57603));
    SetQoDialogRunner(previousRunner);
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
    EXPECT_TRUE(pickerTables.isEmpty());
    EXPECT_EQ(count("CWDIR1"), 1);
    EXPECT_EQ(column("Select K1 From CWBOOK1 Order By RN"), (QStringList{"002", ""}));
}

// Enter goes right and, from the last column (credit), to the first column of the next row;
// Tab from the last column moves on to the next row too, so what is typed next never lands
// behind the amount just entered.
TEST_P(VoucherRoadTest, EnterAndTabWrapAfterTheCreditColumn)
{
    CCwpzChild* child = openNewVoucher();
    ASSERT_NE(child, nullptr) << told.join(u'|').toStdString();
    CCwpzView* view = child->VoucherView();
    auto* doc = view->VoucherDoc();
    const int debit = doc->ColumnOf(CCwDoc::KindDebit, 0);
    const int credit = doc->ColumnOf(CCwDoc::KindCredit, 0);
    type(view, 0, doc->ColumnOf(CCwDoc::KindSummary, 0), QStringLiteral("提现"));
    type(view, 0, doc->ColumnOf(CCwDoc::KindAccount, 0), QStringLiteral("1001"));
    view->SetCurrentCell(0, debit, 0, QStringLiteral("TEXT"));
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("100"));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(view->CursorColumn(), credit);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(view->CursorRow(), 1);
    EXPECT_EQ(view->CursorColumn(), 0);
    view->SetCurrentCell(0, credit, 0, QStringLiteral("TEXT"));
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(view->CursorRow(), 1);
    EXPECT_EQ(view->CursorColumn(), 0);
}

// A new voucher opens on its number. The date, the number and the attachment count take
// digits only, so a summary typed before moving to the first line is refused there instead of
// standing as the number; the cashier's name in the footer and the summary take any text.
TEST_P(VoucherRoadTest, HeaderNumbersTakeDigitsOnly)
{
    CCwpzChild* child = openNewVoucher();
    ASSERT_NE(child, nullptr) << told.join(u'|').toStdString();
    CCwpzView* view = child->VoucherView();
    auto* doc = view->VoucherDoc();
    int side = 0, row = 0, position = 0;
    ASSERT_TRUE(doc->FindHeadFootField(QStringLiteral("凭证号"), side, row, position));
    EXPECT_EQ(view->CursorArea(), QStringLiteral("HEAD"));
    EXPECT_EQ(view->CursorRow(), row);
    EXPECT_EQ(view->CursorColumn(), position);

    const struct {
        const char* field;
        const char* typed;
        const char* kept;
    } cases[] = {
        {"凭证号", "收到拨款", ""}, {"凭证号", "12", "12"}, {"附件数", "一张", ""}, {"附件数", "3", "3"},
        {"制证日", "x", ""},         {"制证日", "9", "9"},   {"出纳员", "张三", "张三"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field + std::string(" ") + c.typed);
        ASSERT_NO_FATAL_FAILURE(TypeIntoVoucherHeader(view, QString::fromUtf8(c.field), QString::fromUtf8(c.typed)));
        EXPECT_EQ(view->GetCellText(view->CursorRow(), view->CursorColumn(), view->CursorArea()),
                  QString::fromUtf8(c.kept));
    }
    const int summary = doc->ColumnOf(CCwDoc::KindSummary, 0);
    type(view, 0, summary, QStringLiteral("收到拨款"));
    EXPECT_EQ(doc->Cell(0, CCwDoc::KindSummary, 0), QStringLiteral("收到拨款"));
}

// The number the window gives follows the voucher's date: a new voucher moved to another day
// or month takes a number that day accepts, and the save takes it as offered. A stored voucher
// keeps its number within its month and is numbered anew in another.
TEST_P(VoucherRoadTest, AChangedDateGivesTheVoucherANumberItsSaveAccepts)
{
    for (const char* date : {"20230405", "20230410", "20230420"})
        ASSERT_EQ(save(header(QString::fromLatin1(date), QStringLiteral("J%1").arg(count("CWDIR1") + 1, 4, 10, QChar(u'0'))),
                       balancedLines()),
                  2)
            << error().toStdString();
    CCwpzChild* child = openNewVoucher();
    ASSERT_NE(child, nullptr) << told.join(u'|').toStdString();
    CCwpzView* view = child->VoucherView();
    CCwBill& h = view->VoucherDoc()->Header();
    const auto numbered = [&] { return h.GetStr(CCwBill::ColDate) + u' ' + h.GetStr(CCwBill::ColNumber); };
    ASSERT_NO_FATAL_FAILURE(TypeVoucherHeader(view, QStringLiteral("制证日"), QStringLiteral("25")));
    EXPECT_EQ(numbered(), QStringLiteral("20230425 J0004"));
    // A gap at J0003 between J0002 of the 10th and J0005 of the 20th: the 15th takes it.
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWDIR1 Set CER='J0005' Where CER='J0003'")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK1 Set CER='J0005' Where CER='J0003'")));
    ASSERT_NO_FATAL_FAILURE(TypeVoucherHeader(view, QStringLiteral("制证日"), QStringLiteral("15")));
    EXPECT_EQ(numbered(), QStringLiteral("20230415 J0003"));
    ASSERT_NO_FATAL_FAILURE(TypeVoucherHeader(view, QStringLiteral("制证月"), QStringLiteral("05")));
    EXPECT_EQ(numbered(), QStringLiteral("20230515 J0001"));
    typeCashWithdrawal(view);
    ASSERT_TRUE(child->OnCommand(57603));
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
    EXPECT_EQ(column("Select CER From CWDIR1 Where TT='202305'"), QStringList{"J0001"});

    // The stored voucher: another day of May keeps J0001; June numbers it anew.
    ASSERT_NO_FATAL_FAILURE(TypeVoucherHeader(view, QStringLiteral("制证日"), QStringLiteral("20")));
    EXPECT_EQ(numbered(), QStringLiteral("20230520 J0001"));
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into CWDIR1 (HDO,T,TT,CER,OPR0) Values ('','20230601','202306','J0001','001')")));
    ASSERT_NO_FATAL_FAILURE(TypeVoucherHeader(view, QStringLiteral("制证月"), QStringLiteral("06")));
    EXPECT_EQ(numbered(), QStringLiteral("20230620 J0002"));
}

// Typing into a reviewed voucher changes nothing and the status bar says why, naming the
// reviewer; 新增 is still there to start the next voucher.
TEST_P(VoucherRoadTest, TypingIntoAReviewedVoucherSaysWhyNothingChanges)
{
    parameter(QoParamMakerMayReview, 1);
    CCwpzChild* child = openNewVoucher();
    ASSERT_NE(child, nullptr) << told.join(u'|').toStdString();
    CCwpzView* view = child->VoucherView();
    auto* doc = view->VoucherDoc();
    typeCashWithdrawal(view);
    ASSERT_TRUE(child->RouteCommand(CCwpzView::CmdReview));
    ASSERT_FALSE(view->IsEditMode()) << told.join(u'|').toStdString();
    const int summary = doc->ColumnOf(CCwDoc::KindSummary, 0);
    const QString before = doc->Cell(0, CCwDoc::KindSummary, 0);
    view->SetCurrentCell(0, summary, 0, QStringLiteral("TEXT"));
    QTest::keyClicks(view, QStringLiteral("x"));
    EXPECT_EQ(doc->Cell(0, CCwDoc::KindSummary, 0), before);
    EXPECT_EQ(frame->statusBar()->currentMessage(),
              QStringLiteral("此凭证已由操作员001(001)审核，不能修改；要修改，须先由审核人取消审核。"));
    EXPECT_TRUE(child->IsCommandAvailable(QoCmd::FileNew));
}

// The accountant's day: ten vouchers typed one after another in the one window, each through the
// window's own keys as a person types: the lines, Ctrl+S to save, Ctrl+N for the next voucher,
// which comes numbered after the last one saved. The window stays the same all along.
TEST_P(VoucherRoadTest, TenVouchersAreTypedOneAfterAnotherInOneWindow)
{
    CCwpzChild* child = openNewVoucher();
    ASSERT_NE(child, nullptr) << told.join(u'|').toStdString();
    CCwpzView* view = child->VoucherView();
    auto* doc = view->VoucherDoc();
    QApplication::setActiveWindow(frame.get());
    QCoreApplication::processEvents();
    const int summary = doc->ColumnOf(CCwDoc::KindSummary, 0);
    const int account = doc->ColumnOf(CCwDoc::KindAccount, 0);
    QStringList proposed;
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(frame->MdiArea()->subWindowList(), QList<QMdiSubWindow*>{child});
        ASSERT_TRUE(view->IsEditMode());
        proposed << doc->Header().GetStr(CCwBill::ColNumber).trimmed();
        // The busy window of a load takes the activation in a test: no window manager gives it
        // back, so the test does, as the operator's click would.
        QApplication::setActiveWindow(frame.get());
        // Keys from the summary of the first line: 1001 debit, Enter on to the next line, 2001
        // credit.
        const QString amount = QString::number(100 * n);
        view->SetCurrentCell(0, summary, 0, QStringLiteral("TEXT"));
        view->setFocus();
        QTest::keyClicks(view, QStringLiteral("day%1").arg(n));
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_EQ(view->CursorColumn(), account);
        typeAccount(view, QStringLiteral("1001"));
        QTest::keyClicks(view, amount);
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_EQ(view->CursorRow(), 1);
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_EQ(view->CursorColumn(), account);
        typeAccount(view, QStringLiteral("2001"));
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClicks(view, amount);
        QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
        ASSERT_EQ(count("CWDIR1"), n) << asked.join(u'|').toStdString();
        EXPECT_EQ(column(QStringLiteral("Select rtrim(KNO)||' '||F||' '||Cast(MY As Integer)||' '||rtrim(MRY) "
                                        "From CWBOOK1 Where CER='%1' Order By RN")
                             .arg(proposed.last())),
                  (QStringList{QStringLiteral("1001 1 %1 day%2").arg(amount).arg(n),
                               QStringLiteral("2001 -1 %1 day%2").arg(amount).arg(n)}));
        // Saved, nothing is pending: the next voucher starts without a question.
        asked.clear();
        QTest::keyClick(view, Qt::Key_N, Qt::ControlModifier);
        EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
        ASSERT_EQ(doc->OpenMode(), 0);
        ASSERT_TRUE(doc->AllRowsBlank());
    }
    EXPECT_EQ(column("Select rtrim(CER) From CWDIR1 Order By CER"), proposed);
    for (int n = 1; n < proposed.size(); ++n)
        EXPECT_EQ(CCwBill().GetVoucherSequence(proposed.at(n)).toInt(),
                  CCwBill().GetVoucherSequence(proposed.at(n - 1)).toInt() + 1);
    // The eleventh is proposed after the tenth; a blank voucher left alone closes quietly.
    EXPECT_EQ(CCwBill().GetVoucherSequence(doc->Header().GetStr(CCwBill::ColNumber)).toInt(),
              CCwBill().GetVoucherSequence(proposed.last()).toInt() + 1);
    asked.clear();
    child->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
    EXPECT_EQ(column("Select Count(*) From QoLog Where sNote Like '新增凭证%'"), QStringList{"10"});
}

QOLT_ENGINE_SUITE(VoucherRoadTest);
