#include "CashierFixture.h"
#include "ListedBillsFixture.h"

#include "cashier/BillBookSource.h"
#include "cashier/BillVoucherMaker.h"
#include "cashier/BillSave.h"
#include "cashier/XmZpDoc.h"
#include "cashier/YsBank.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "documents/DocFrame.h"
#include "controls/export/PdfPrinter.h"
#include "views/PrintLoop.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPrinter>
#include <QToolBar>

#include <gtest/gtest.h>

// The bill list of one kind over unit 01's bills of 2023 (ListedBillsFixture.h) on the product's
// data file.
class XmZpListTest : public ListedBillsOf<CashierTest> {
protected:
    void SetUp() override
    {
        ListedBillsOf<CashierTest>::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        filters.unit = QStringLiteral("01");
        filters.year = QStringLiteral("2023");
        list.SetDb(&db);
    }
    void TearDown() override
    {
        SetBillDialogRunner({});
        ListedBillsOf<CashierTest>::TearDown();
    }
    void show(int kind)
    {
        filters.kind = kind;
        list.FillItems();
    }
    void select(const QStringList& texts)
    {
        list.clearSelection();
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            if (texts.contains(list.topLevelItem(i)->text(0)))
                list.topLevelItem(i)->setSelected(true);
        }
    }
    QStringList rowTexts(int column)
    {
        QStringList out;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            out << list.topLevelItem(i)->text(column);
        return out;
    }

    QoBillListFilters filters;
    CXmZpList list{&filters};
};

// One row per bill with its summed amount, a total row below two bills, and the payment
// password masked.
TEST_P(XmZpListTest, RowsShowBillsWithTheirTotalAndAMaskedPassword)
{
    store(QStringLiteral("01"), 5, 0, QStringLiteral("001"), 300);
    show(5);
    EXPECT_EQ(list.topLevelItemCount(), 1);
    store(QStringLiteral("01"), 5, 0, QStringLiteral("002"), 1200.5);
    show(5);
    ASSERT_EQ(list.topLevelItemCount(), 3);
    EXPECT_EQ(GetListColumnHeading(&list, CXmZpList::ColPassword), QStringLiteral("支付密码"));
    EXPECT_EQ(rowTexts(CXmZpList::ColPassword), QStringList({"******", "******", ""}));
    EXPECT_EQ(rowTexts(CXmZpList::ColNumber), QStringList({"001", "002", ""}));
    EXPECT_EQ(rowTexts(CXmZpList::ColOwn).first(), QStringLiteral("账户0001"));
    EXPECT_EQ(rowTexts(CXmZpList::ColSummary).last(), QStringLiteral("    合计(2张)"));
    EXPECT_EQ(rowTexts(CXmZpList::ColAmount), QStringList({"300.00", "1,200.50", "1,500.50"}));
    // The total row names no bill: the commands that need one bill refuse it.
    select({QString()});
    EXPECT_FALSE(list.IsCmdEnabled(QoCmd::Modify));
    EXPECT_FALSE(list.IsCmdEnabled(QoCmd::Delete));
}

// Selecting all (Ctrl+A) takes the bills and leaves the total row: the commands over the
// selected bills stay available.
TEST_P(XmZpListTest, SelectingAllTakesTheBillsWithoutTheTotal)
{
    store(QStringLiteral("01"), 5, 0, QStringLiteral("001"), 300);
    store(QStringLiteral("01"), 5, 0, QStringLiteral("002"), 200);
    show(5);
    ASSERT_EQ(list.topLevelItemCount(), 3);
    ASSERT_TRUE(list.IsCmdEnabled(QoCmd::SelectAll));
    ASSERT_TRUE(list.RunCommand(QoCmd::SelectAll));
    QStringList selected;
    for (const QTreeWidgetItem* item : list.selectedItems())
        selected << item->text(CXmZpList::ColNumber);
    selected.sort();
    EXPECT_EQ(selected, QStringList({"001", "002"}));
    for (int command : {int(QoCmd::Delete), int(CXmZpList::CmdReview), int(CXmZpList::CmdVoucher)})
        EXPECT_TRUE(list.IsCmdEnabled(command)) << command;
}

TEST_P(XmZpListTest, ReviewNeedsOneStateAndCanBeCancelledByItsReviewer)
{
    store(QStringLiteral("01"), 5, 0, QStringLiteral("001"), 300);
    store(QStringLiteral("01"), 5, 0, QStringLiteral("002"), 200);
    show(5);
    select({"001"});
    list.OnReview();
    EXPECT_EQ(asked, QStringList{QStringLiteral("真的要审核所选择汇款单吗？")});
    EXPECT_EQ(rowTexts(CXmZpList::ColReviewer), QStringList({"001", "", ""}));

    asked.clear();
    select({"001", "002"});
    list.OnReview();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(told.value(0), QStringLiteral("所选择汇款单审核状态或审核员参差不齐！"));

    select({"001"});
    list.OnReview();
    EXPECT_EQ(asked.value(0), QStringLiteral("真的要取消所选择汇款单的审核吗？"));
    EXPECT_EQ(rowTexts(CXmZpList::ColReviewer), QStringList({"", "", ""}));
    EXPECT_EQ(column("Select sNote From QoLog Where sNote Like '%审核%' Order By sNote"),
              QStringList({"取消汇款单审核：001", "审核汇款单：001"}));
}

TEST_P(XmZpListTest, AChequesDepositSlipGoesOnlyWithTheCheque)
{
    store(QStringLiteral("01"), 1, 1, QStringLiteral("00023"), 300);
    show(4);
    ASSERT_EQ(rowTexts(CXmZpList::ColNumber), QStringList{"00001"});
    select({"00001"});
    const QStringList before = billRows();
    list.OnDelete();
    EXPECT_EQ(told.value(0), QStringLiteral("00001是由00023号支票生成的进账单，不能单独删除它！"));
    EXPECT_EQ(billRows(), before);

    show(1);
    select({"转账00023"});
    list.OnDelete();
    EXPECT_EQ(asked.value(1), QStringLiteral("真的要删除所选择支票吗？"));
    EXPECT_TRUE(billRows().isEmpty()) << told.join(u',').toStdString();
    EXPECT_EQ(count("CWBOOK2"), 0);
    EXPECT_EQ(list.topLevelItemCount(), 0);
}

// Unit 0101's bill of the same number is listed under unit 01 too; each row works on its own.
TEST_P(XmZpListTest, ARowChangesOnlyTheBillOfItsOwnUnit)
{
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From YsMoney")));
        for (const QString& unit : {QStringLiteral("01"), QStringLiteral("0101")}) {
            CYsMoney bill = billRow(unit, 5, 0, QStringLiteral("001"), QStringLiteral("202304"), 300);
            ASSERT_EQ(CQordsSql::Insert(bill, &db, 0), 1) << error().toStdString();
        }
        show(5);
        ASSERT_EQ(list.topLevelItemCount(), 3);
        list.clearSelection();
        list.topLevelItem(row)->setSelected(true);
        const QString unit = list.topLevelItem(row)->data(0, Qt::UserRole).toStringList().value(0);
        list.OnReview();
        EXPECT_EQ(billRows(QStringLiteral("Where OPNO1='001'")), QStringList{unit + QStringLiteral(" 5 0 001 300")});
        list.clearSelection();
        list.topLevelItem(row)->setSelected(true);
        list.OnReview();
        list.clearSelection();
        list.topLevelItem(row)->setSelected(true);
        const QString deleted = list.topLevelItem(row)->data(0, Qt::UserRole).toStringList().value(0);
        list.OnDelete();
        EXPECT_EQ(billRows().size(), 1);
        EXPECT_FALSE(billRows().value(0).startsWith(deleted + u' ')) << billRows().join(u',').toStdString();
    }
}

// New bills come through the dialog until it is cancelled; each saved bill is selected.
TEST_P(XmZpListTest, NewBillsRunTheDialogUntilItIsCancelled)
{
    int runs = 0;
    SetBillDialogRunner([&](CQodbs*, const QoBillListFilters& f, int, const QString& number, CYsMoney& bill) {
        EXPECT_TRUE(number.isEmpty());
        EXPECT_EQ(f.kind, 5);
        if (++runs > 2)
            return false;
        store(QStringLiteral("01"), 5, 0, QStringLiteral("00%1").arg(runs), 100);
        bill = billRow(QStringLiteral("01"), 5, 0, QStringLiteral("00%1").arg(runs), QStringLiteral("202304"), 100);
        return true;
    });
    show(5);
    list.AddItem();
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(list.topLevelItemCount(), 3);
    ASSERT_EQ(list.selectedItems().size(), 1);
    EXPECT_EQ(list.selectedItems().first()->text(0), QStringLiteral("002"));
}

// 新建 of the window (its toolbar's, the main menu's) is the bill list's 新增 whichever control of
// the window has the focus: the list, or a filter combo above it (where the focus lands when the
// window opens, and stays after choosing an account). The document, which opens no new bill
// window itself, leaves it to the list; the button is enabled as the command is carried out.
TEST_P(XmZpListTest, TheWindowsNewIsTheListsNewBill)
{
    int runs = 0;
    SetBillDialogRunner([&](CQodbs*, const QoBillListFilters&, int, const QString&, CYsMoney&) {
        ++runs;
        return false;
    });
    CXmZpDoc doc;
    doc.SetDb(&db);
    doc.SetUnit(QStringLiteral("01"));
    doc.kind = 5;
    doc.Request().noNew = 1;
    doc.Conditions() = QStringList{"2023", "", "", "5", "", "0"};
    CQoDocFrame frame;
    frame.setAttribute(Qt::WA_DeleteOnClose, false);
    frame.SetDocument(&doc);
    auto* view = new CXmZpView(&doc);
    frame.SetView(view);
    auto* bar = new QToolBar;
    QAction* newButton = MakeCommandAction(bar, QoCmd::FileNew, QStringLiteral("新建"));
    bar->addAction(newButton);
    frame.AddToolBar(bar);
    view->OnInitialUpdate();
    frame.show();
    QApplication::setActiveWindow(&frame);
    auto* account = qobject_cast<QComboBox*>(FindCtrl(view, CXmZpView::IdAccount));
    ASSERT_NE(account, nullptr);
    const QList<QWidget*> focused{view->List(), account};
    for (QWidget* widget : focused) {
        SCOPED_TRACE(widget->metaObject()->className());
        widget->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(widget->hasFocus());
        newButton->setEnabled(false);
        frame.UpdateToolBarStates();
        EXPECT_TRUE(newButton->isEnabled());
        EXPECT_TRUE(frame.IsCommandAvailable(QoCmd::FileNew));
        const int before = runs;
        EXPECT_TRUE(frame.RouteCommand(QoCmd::FileNew));
        EXPECT_EQ(runs, before + 1);
    }
    frame.SetDocument(nullptr);
}

// Vouchers are made from reviewed bills only; a printed bill asks before printing again.
TEST_P(XmZpListTest, VouchersNeedReviewedBillsAndReprintsAsk)
{
    store(QStringLiteral("01"), 5, 0, QStringLiteral("001"), 300);
    show(5);
    int makers = 0;
    const QoBillMakerRunner previous = SetBillMakerRunner([&](CYsBkCerDlg&) {
        ++makers;
        return 0;
    });
    select({"001"});
    list.OnMakeVoucher();
    EXPECT_EQ(told.value(0), QStringLiteral("所选择汇款单没有全部审核！"));
    EXPECT_EQ(makers, 0);
    ASSERT_TRUE(db.Execute(QStringLiteral("Update YsMoney Set OPNO1='001',PR=2")));
    show(5);
    select({"001"});
    list.OnMakeVoucher();
    EXPECT_EQ(makers, 1);
    SetBillMakerRunner(previous);

    answer = QoAnswerNo;
    list.OverlayPrintBill(false);
    EXPECT_EQ(asked, QStringList{QStringLiteral("该汇款单已经被套打过2次了，还要套打吗？")});
    EXPECT_EQ(column("Select PR From YsMoney"), QStringList{"2"});
}

// The context menu offers the overlay's preview after the overlay print, for one bill and an
// operator of its kind; the preview shows that bill's form and leaves it unprinted.
TEST_P(XmZpListTest, TheOverlayPreviewShowsTheSelectedBillAndPrintsNothing)
{
    store(QStringLiteral("01"), 1, 1, QStringLiteral("00023"), 300);
    store(QStringLiteral("01"), 1, 1, QStringLiteral("00024"), 500);
    show(1);
    QStringList captions;
    const auto menu = list.PrepareContextMenu();
    for (QAction* a : menu->actions())
        captions << a->text();
    const qsizetype print = captions.indexOf(QStringLiteral("套打支票"));
    ASSERT_GE(print, 0) << captions.join(u',').toStdString();
    EXPECT_EQ(captions.value(print + 1), QStringLiteral("套打预览"));

    int previews = 0;
    int pages = 0;
    QoPrintDialogs dialogs;
    dialogs.preview = [&](QPrinter& p, const std::function<void(QPrinter*)>& paint, QWidget*) {
        ++previews;
        CQoPdfPrinter shown;
        shown.setPageLayout(p.pageLayout());
        paint(&shown);
        pages = shown.PageCount();
    };
    const QoPrintDialogs kept = SetQoPrintDialogs(dialogs);
    select({"转账00023", "转账00024"});
    EXPECT_FALSE(list.IsCmdEnabled(CXmZpList::CmdOverlayPreview)) << "one bill at a time";
    EXPECT_TRUE(list.RunCommand(CXmZpList::CmdOverlayPreview));
    EXPECT_EQ(previews, 0);
    select({"转账00023"});
    EXPECT_TRUE(list.IsCmdEnabled(CXmZpList::CmdOverlayPreview));
    // The form shows the payment password: only an operator of cheques sees it.
    rights->deniedModule = QoModuleCashier;
    rights->deniedRight = 52;
    told.clear();
    EXPECT_TRUE(list.RunCommand(CXmZpList::CmdOverlayPreview));
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(told.value(0), QStringLiteral("你没有支票操作权限！")) << told.join(u',').toStdString();
    rights->deniedModule = -1;
    told.clear();
    EXPECT_TRUE(list.RunCommand(CXmZpList::CmdOverlayPreview));
    SetQoPrintDialogs(kept);
    EXPECT_EQ(previews, 1) << told.join(u',').toStdString();
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(asked, QStringList());
    EXPECT_EQ(column("Select Distinct PR From YsMoney"), QStringList{"0"}) << "nothing counts as printed";
}

TEST_P(XmZpListTest, TheWindowDoesNotOpenWithoutAnOwnAccountOfTheKind)
{
    EXPECT_EQ(CXmZpDoc::CheckOwnAccounts(&db, QStringLiteral("01"), 1), QString());
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From YsBank")));
    EXPECT_EQ(CXmZpDoc::CheckOwnAccounts(&db, QStringLiteral("01"), 1), QStringLiteral("请先在“资金账户”处设置自用银行账户"));
    EXPECT_EQ(CXmZpDoc::CheckOwnAccounts(&db, QStringLiteral("01"), 2),
              QStringLiteral("请先在“资金账户”处设置自用银行账户或自用现金账户"));
}

// The window keeps its filters in the document's conditions; a saved bill outside them widens
// them so that it shows.
TEST_P(XmZpListTest, TheViewRestoresItsFiltersAndRevealsASavedBill)
{
    store(QStringLiteral("01"), 1, 1, QStringLiteral("00001"), 300);
    CXmZpDoc doc;
    doc.SetDb(&db);
    doc.SetUnit(QStringLiteral("01"));
    doc.kind = 1;
    doc.Conditions() = QStringList{"2023", "05", "", "1", "0001", "1"};
    CXmZpView view(&doc);
    view.OnInitialUpdate();
    EXPECT_EQ(view.List()->topLevelItemCount(), 0);
    CYsMoney saved = billRow(QStringLiteral("01"), 1, 1, QStringLiteral("00001"), QStringLiteral("202304"), 300);
    saved.GetStr(CYsMoney::ColOwnAccount) = QStringLiteral("0001");
    view.RevealBill(saved);
    view.List()->FillItems();
    EXPECT_EQ(view.List()->topLevelItemCount(), 1);
    EXPECT_EQ(view.Filters().month, QString());
    EXPECT_EQ(view.Filters().year, QStringLiteral("2023"));
    doc.SaveConditions();
    EXPECT_EQ(doc.Conditions(), QStringList({"2023", "", "", "1", "0001", "1"}));
}

// The print set-ups the file menu offers: the overlay layout for every kind, the plain page
// of receipts and payments only for that kind.
TEST_P(XmZpListTest, PrintSetupsOfTheKind)
{
    for (const int kind : {1, 2, 6}) {
        CXmZpDoc doc;
        doc.SetDb(&db);
        doc.kind = kind;
        EXPECT_TRUE(doc.IsCommandEnabled(CXmZpDoc::CmdOverlayPrintSetup)) << kind;
        EXPECT_EQ(doc.IsCommandEnabled(CXmZpDoc::CmdBillPageSetup), kind == 2) << kind;
        int hide = -1;
        QString text;
        doc.GetCommandTip(CXmZpDoc::CmdBillPageSetup, &hide, text);
        EXPECT_EQ(hide, kind == 2 ? 0 : 1) << kind;
        // A kind without the plain page leaves the command to others.
        if (kind != 2) {
            EXPECT_FALSE(doc.OnCommand(CXmZpDoc::CmdBillPageSetup)) << kind;
        }
    }
}

QOLT_ENGINE_SUITE(XmZpListTest);
