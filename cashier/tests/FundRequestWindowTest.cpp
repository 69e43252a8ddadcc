#include "accounts/CwDataType.h"
#include "cashier/BillPrint.h"
#include "cashier/BkDoc.h"
#include "cashier/BkFrmView.h"
#include "cashier/QBkBill.h"
#include "cashier/QBkBillCard.h"
#include "cashier/QBkBillDoc.h"
#include "cashier/QBkBillSave.h"
#include "cashier/QBkPrint.h"
#include "cashier/YsBank.h"
#include "cashier/YsBankDlg.h"
#include "cashier/tests/CashierFixture.h"
#include "cashier/tests/FundRequestFixture.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/UiPrompts.h"
#include "documents/DocTemplate.h"
#include "foundation/util/QoQuestion.h"
#include "foundation/util/ChineseCapital.h"
#include "foundation/util/NumberText.h"
#include "tests/support/FunctionTree.h"
#include "tests/support/PdfInspect.h"
#include "views/tests/FakePrinter.h"
#include "views/PrintSetDlg.h"
#include "views/ViewDialogs.h"
#include "views/tests/PrintTestSupport.h"
#include "vouchers/CwpzDoc.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QPrinter>

// The fund request bills' dialogs, documents, card and prints, on the product's data file; their
// records and services are in FundRequestTest.cpp.
namespace {

class FundRequestTest : public FundRequestOf<CashierTest> {};
class FundRequestFormTest : public FundRequestFormOf<FundRequestTest> {};

// The applicant picker of the open dialog says where applicant units come from when there
// are none, instead of doing nothing; with units it lists them.
TEST_P(FundRequestTest, TheApplicantPickerTellsWhenThereAreNoApplicants)
{
    QString unit;
    int pickers = 0;
    const QoDialogRunner previous = SetQoDialogRunner([&](QDialog*) {
        ++pickers;
        return int(QDialog::Rejected);
    });
    {
        CQBkBillBillDlg dlg(&unit, &db, QStringLiteral("202304"), QString(), QoRequestMake);
        dlg.show();
        told.clear();
        qobject_cast<QPushButton*>(FindCtrl(&dlg, CQBkBillBillDlg::IdPickApplicant))->click();
        EXPECT_EQ(pickers, 0);
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.first().contains(QStringLiteral("没有可选的收款单位"))) << told.first().toStdString();
    }
    subject(2, QStringLiteral("0101"));
    {
        CQBkBillBillDlg dlg(&unit, &db, QStringLiteral("202304"), QString(), QoRequestMake);
        dlg.show();
        told.clear();
        qobject_cast<QPushButton*>(FindCtrl(&dlg, CQBkBillBillDlg::IdPickApplicant))->click();
        EXPECT_EQ(pickers, 1);
        EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
    }
    SetQoDialogRunner(previous);
}

// The card of a bill: the applicant and the groups the parameters name, the amounts with the
// earlier approved ones, the signers or blanks in the last opinion row.
TEST_P(FundRequestTest, TheCardShowsTheBillAndItsSigners)
{
    CQoPrj applicant(QStringLiteral("0101"), QString(), QStringLiteral("城关小学"), 1, 0, QString(), QString());
    applicant.GetStr(CQoPrj::ColTel) = QStringLiteral("88886666");
    ASSERT_EQ(CQordsSql::Insert(applicant, &db, QoAccountSubjects + 2), 1) << error().toStdString();
    subject(4, QStringLiteral("0301"));
    CQBkBill bill = request(QStringLiteral("0002"), 1234.5);
    bill.GetStr(CQBkBill::ColAux0 + 2) = QStringLiteral("0101");
    bill.GetStr(CQBkBill::ColAux0 + 4) = QStringLiteral("0301");
    bill.GetDouble(CQBkBill::ColApproved) = 1000;

    QList<CVrlCell> cells;
    BuildRequestCard(&db, bill, 20, cells);
    ASSERT_EQ(cells.size(), QoRequestCard::kCellCount);
    EXPECT_EQ(cells.at(1).text, "城关小学");
    // "申请单位：" keeps the width of the caption column below it, so its letters are not
    // squeezed; the applicant follows it.
    EXPECT_EQ(cells.at(0).text, "申请单位：");
    EXPECT_EQ(QStringLiteral("%1-%2 %3-%4").arg(cells.at(0).left).arg(cells.at(0).right).arg(cells.at(1).left).arg(cells.at(1).right),
              QStringLiteral("%1-%2 %2-520").arg(cells.at(5).left).arg(cells.at(5).right));
    EXPECT_EQ(cells.at(74).text, "申请单位电话：88886666");
    EXPECT_EQ(cells.at(5).text, "项目名称");
    EXPECT_EQ(cells.at(6).text, QString()); // no project group chosen: the cell stays, empty
    EXPECT_EQ(cells.at(12).text, "户名0001");
    EXPECT_EQ(cells.at(18).text, "户名0002");
    EXPECT_EQ(cells.at(30).text, FormatNumberPrefixed(0, 2, 2, false, QString(), 1020.0));
    EXPECT_EQ(cells.at(31).text, QStringLiteral("本次核定拨款（大写）：壹仟元整"));
    QStringList signers;
    for (int i = 69; i < 73; ++i)
        signers << cells.at(i).text;
    EXPECT_EQ(signers, (QStringList{"审核：______", "核准：______", "审批：______", "审批：______"}));
    // Captions print on plain paper only; values under the entry controls and drawn values print
    // on the bank's form too.
    EXPECT_EQ(cells.at(3).printFlags, QoRequestCard::kCaption);
    EXPECT_EQ(cells.at(4).printFlags, QoRequestCard::kUnderControl);
    EXPECT_EQ(cells.at(30).printFlags, QoRequestCard::kDrawn);
    const CVrlCell& corner = cells.at(72);
    EXPECT_EQ(QStringLiteral("%1 %2 %3 %4 / %5 %6").arg(corner.left).arg(corner.top).arg(corner.right).arg(corner.bottom)
                  .arg(corner.borderLeft).arg(corner.borderRight),
              "1350 130 1580 140 / 1 2");

    parameter(QoParamRequestItemGroup, 1, 2);
    bill.GetStr(CQBkBill::ColStep1) = QStringLiteral("001");
    BuildRequestCard(&db, bill, 0, cells);
    EXPECT_EQ(cells.at(6).text, "职员0301");
    EXPECT_EQ(cells.at(69).text, QStringLiteral("审核：") + CCwpzDoc::LookupOperatorName(QStringLiteral("001"), &db));
    EXPECT_EQ(cells.at(30).text, FormatNumberPrefixed(0, 2, 2, false, QString(), 1000.0));
}

QOLT_ENGINE_SUITE(FundRequestTest);

// The document in a role, with its list and form as the frame shows them.
class FundRequestWindowTest : public FundRequestFormTest {
protected:
    void TearDown() override
    {
        form.reset();
        list.reset();
        doc.reset();
        // The windows the commands opened (the allocation bill) close with the test, before its
        // data file goes: a relayout still queued for one must not reach a later test.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->findChild<CBkFrmView*>())
                window->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        FundRequestFormTest::TearDown();
    }
    void open(int role, const QString& date = QStringLiteral("202304"), const QString& applicant = QString())
    {
        form.reset();
        list.reset();
        doc = std::make_unique<CQBkBillDoc>();
        doc->InitDocument();
        doc->SetDb(&db);
        doc->SetUnit(QStringLiteral("01"));
        doc->role = role;
        doc->dateFilter = date;
        doc->applicantFilter = applicant;
        list = std::make_unique<CQBkBillListView>(doc.get());
        form = std::make_unique<CQBkBillFrmView>(doc.get());
        form->resize(1200, 700);
        list->LoadRows();
        form->OnInitialUpdate();
    }
    QStringList headers() const
    {
        QStringList out;
        for (int i = 0; i < list->columnCount(); ++i)
            out << list->headerItem()->text(i);
        return out;
    }
    QStringList listed() const
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0);
        return out;
    }
    void choose(const QString& number)
    {
        list->clearSelection();
        SelectListItemText(list.get(), number, false);
    }
    // Types the text as the operator would, so the form takes it into the bill.
    void type(int id, const QString& text)
    {
        auto* edit = qobject_cast<QLineEdit*>(form->Ctrl(id));
        ASSERT_NE(edit, nullptr) << id;
        edit->setText(text);
        emit edit->textEdited(text);
    }
    void pick(int id, const QString& code)
    {
        auto* combo = qobject_cast<QComboBox*>(form->Ctrl(id));
        ASSERT_NE(combo, nullptr) << id;
        // A code the list does not offer is typed.
        const int index = combo->findText(code, Qt::MatchStartsWith);
        if (index < 0) {
            combo->setEditText(code);
            return;
        }
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    void fillNewBill(const QString& number, const QString& amount)
    {
        choose(QStringLiteral("新单"));
        type(CQBkBillFrmView::IdYear, QStringLiteral("2023"));
        type(CQBkBillFrmView::IdMonth, QStringLiteral("04"));
        type(CQBkBillFrmView::IdDay, QStringLiteral("15"));
        type(CQBkBillFrmView::IdNumber, number);
        type(CQBkBillFrmView::IdRequested, amount);
        pick(CQBkBillFrmView::IdPayer, QStringLiteral("0001"));
        pick(CQBkBillFrmView::IdPayee, QStringLiteral("0002"));
        auto* purpose = qobject_cast<QComboBox*>(form->Ctrl(CQBkBillFrmView::IdPurpose));
        purpose->setEditText(QStringLiteral("办公楼维修"));
    }
    void press() { form->ActionButton()->click(); }

    std::unique_ptr<CQBkBillDoc> doc;
    std::unique_ptr<CQBkBillListView> list;
    std::unique_ptr<CQBkBillFrmView> form;
};

// Each role lists its step's bills, the columns follow the flow, and an applicant code lists the
// applicants under it.
TEST_P(FundRequestWindowTest, TheListShowsTheRolesBillsInTheFlowsColumns)
{
    storeBillsOfEachStep();
    const QStringList all{"单号", "制作", "审核", "国库", "领导", "拨款单"};
    struct Case {
        int flow, role;
        const char* applicant;
        QStringList headers, rows;
    };
    const Case cases[] = {
        {7, -1, "", all, {"0001", "0002", "0003", "0004", "0005"}},
        {7, 0, "", all, {"0001", "新单"}},
        {7, 1, "", all, {"0001", "0002"}},
        {7, 2, "", all, {"0002", "0003"}},
        {7, 3, "", all, {"0003", "0004"}},
        {7, 4, "", all, {"0004", "0005"}},
        {0, 0, "", {"单号", "制作", "拨款单"}, {"0001", "0002", "0003", "0004", "新单"}},
        {7, -1, "01", all, {"0001", "0002", "0004", "0005"}},
    };
    for (const Case& c : cases) {
        flow(c.flow);
        open(c.role, QStringLiteral("202304"), QString::fromLatin1(c.applicant));
        EXPECT_EQ(headers(), c.headers) << "flow " << c.flow << ", role " << c.role;
        EXPECT_EQ(listed(), c.rows) << "flow " << c.flow << ", role " << c.role << ' ' << c.applicant;
    }
    // A row shows the signers' names and the allocation bill; the last row is the one shown.
    open(QoRequestQuery);
    const QTreeWidgetItem* last = list->topLevelItem(4);
    EXPECT_EQ(last->text(5), "0001");
    EXPECT_EQ(doc->bill.GetStr(CQBkBill::ColNumber), "0005");
    EXPECT_FALSE(form->ActionButton()->isVisibleTo(form.get()));
}

// Typing a new bill and pressing the button saves it padded to the number length, shows the
// refusals without writing, and widens the date filter so the saved bill stays listed.
TEST_P(FundRequestWindowTest, TheFormSavesWhatIsTypedOrSaysWhyNot)
{
    open(QoRequestMake, QStringLiteral("20230416"));
    EXPECT_EQ(listed(), QStringList{"新单"});
    EXPECT_EQ(form->ActionButton()->text(), "&S.保存");
    const QStringList before = everything();
    struct Refusal {
        const char* amount;
        const char* payee;
        const char* applicantKey;
        const char* message;
    };
    const Refusal refusals[] = {
        {"0.0009", "0002", "", "未录入有效的请拨数！"},
        {"100", "0001", "", "收款账户是拨款账户！"},
        {"100", "0002", "2202\\C0101", "不是指定单位的收款账户！"},
    };
    for (const Refusal& r : refusals) {
        told.clear();
        fillNewBill(QStringLiteral("7"), QString::fromLatin1(r.amount));
        pick(CQBkBillFrmView::IdPayee, QString::fromLatin1(r.payee));
        type(CQBkBillFrmView::IdAccount, QString::fromLatin1(r.applicantKey));
        press();
        EXPECT_EQ(told, QStringList{QString::fromUtf8(r.message)});
        EXPECT_EQ(everything(), before) << r.message;
    }
    told.clear();
    fillNewBill(QStringLiteral("7"), QStringLiteral("-5"));
    type(CQBkBillFrmView::IdAccount, QString());
    press();
    EXPECT_EQ(told, QStringList());
    EXPECT_EQ(requestRows(), QStringList{"01 2023 0007 -5"});
    // A day filter other than the bill's becomes its month; the form is ready for the next bill.
    EXPECT_EQ(doc->dateFilter, "202304");
    EXPECT_EQ(listed(), (QStringList{"0007", "新单"}));
    EXPECT_EQ(list->SelectedTexts(), QStringList{"新单"});
    EXPECT_EQ(doc->bill.GetStr(CQBkBill::ColNumber), "0008");
    // The next bill starts from the saved one's date and accounts.
    EXPECT_EQ(doc->bill.GetStr(CQBkBill::ColDate), "20230415");
    EXPECT_EQ(doc->bill.GetStr(CQBkBill::ColPartyAccount), "0002");
}

// The card saved as a PDF file is the card the preview shows: its page, with the title, the
// accounts and the amounts as the card shows them, in ASCII digits and embedded faces.
TEST_P(FundRequestWindowTest, TheCardSavedAsPdfHoldsWhatThePreviewShows)
{
    CQBkBill bill = request(QStringLiteral("0002"), 1234.5);
    bill.GetDouble(CQBkBill::ColApproved) = 1000;
    store(bill);
    open(QoRequestQuery);
    ASSERT_EQ(doc->bill.GetStr(CQBkBill::ColNumber), "0002");
    QTemporaryDir dir;
    PrintDialogsScope dialogs(dir.filePath(QStringLiteral("printed.pdf")));
    const QString previewed = dir.filePath(QStringLiteral("preview.pdf"));
    dialogs.KeepPreviewPages(previewed);
    EXPECT_TRUE(form->Core().RunCommand(QoCmd::PrintPreview));
    EXPECT_EQ(dialogs.previews, 1);
    const QString previewText = pdfinspect::Text(previewed);
    const QString saved = dir.filePath(QStringLiteral("请拨单.pdf"));
    const QoSaveFileChooser kept = SetQoSaveFileChooser(
        [&](QWidget*, const QString&, const QStringList&, int&, const QString&) { return saved; });
    EXPECT_TRUE(doc->SaveCardAs(form.get())) << told.join(u'|').toStdString();
    SetQoSaveFileChooser(kept);

    ASSERT_EQ(dialogs.previewPages, 1);
    EXPECT_EQ(pdfinspect::Pages(saved), dialogs.previewPages);
    const QString text = pdfinspect::Text(saved);
    const QString title = pdfinspect::Normalised(doc->titleCell.text).remove(u' ');
    EXPECT_TRUE(pdfinspect::Normalised(text).remove(u' ').contains(title))
        << title.toStdString() << " in " << text.toStdString();
    for (const QString& shown : {QStringLiteral("1,234.50"), QStringLiteral("1,000.00"), QStringLiteral("户名0001"),
                                 QStringLiteral("户名0002"), QStringLiteral("办公楼维修")}) {
        EXPECT_TRUE(previewText.contains(shown))
            << shown.toStdString() << " in the preview: " << previewText.toStdString();
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << " in " << text.toStdString();
    }
    EXPECT_EQ(pdfinspect::FontProblems(saved), QString());
}

// An amount below one is typed from its leading zero: each keystroke's text stays as typed.
TEST_P(FundRequestWindowTest, AnAmountBelowOneIsTypedAsItReads)
{
    open(QoRequestMake);
    choose(QStringLiteral("新单"));
    auto* requested = qobject_cast<QLineEdit*>(form->Ctrl(CQBkBillFrmView::IdRequested));
    for (const char* typed : {"0", "0.", "0.5"}) {
        type(CQBkBillFrmView::IdRequested, QString::fromLatin1(typed));
        EXPECT_EQ(requested->text(), QString::fromLatin1(typed));
    }
    EXPECT_DOUBLE_EQ(doc->bill.GetDouble(CQBkBill::ColRequested), 0.5);
}

// The reviewer's button signs, then cancels; another reviewer may not cancel his signature.
TEST_P(FundRequestWindowTest, TheReviewersButtonSignsAndOnlyHeCancels)
{
    flow(3);
    store(request(QStringLiteral("0001"), 100));
    as("002");
    open(QoRequestReview);
    EXPECT_EQ(list->SelectedTexts(), QStringList{"0001"});
    EXPECT_EQ(form->ActionButton()->text(), "&S.审核");
    // The reviewer signs in his own opinion cell, under "业务科室意见：".
    const int header = doc->FindCell(QStringLiteral("业务科室意见："));
    ASSERT_GE(header, 0);
    const QRect cell = doc->card.LayoutCells(nullptr, doc->titleCell, doc->cells, false, Qt::SolidLine, header + 14);
    EXPECT_TRUE(cell.contains(form->ActionButton()->geometry().center()))
        << cell.x() << ',' << cell.y() << ' ' << form->ActionButton()->x() << ',' << form->ActionButton()->y();
    press();
    EXPECT_EQ(told, QStringList());
    EXPECT_EQ(state(QStringLiteral("0001")), "002,,,,0");
    EXPECT_EQ(form->ActionButton()->text(), "&S.取消\n　审核");
    as("003");
    open(QoRequestReview);
    press();
    EXPECT_EQ(told, QStringList{"不是您审核的请拨单，您不能取消对它的审核！"});
    EXPECT_EQ(state(QStringLiteral("0001")), "002,,,,0");
}

// 请拨单 of the cashier's tree opens the document in the role chosen in its dialog, the list
// left of the card.
// The open dialog shows the proposed date in its period combos and gives back what they hold: a
// day, a month or a whole year.
TEST_P(FundRequestWindowTest, TheOpenDialogShowsAndReturnsTheDate)
{
    const struct {
        const char* given;
        const char* shown;
    } cases[] = {{"20230415", "2023年|04月|15日"}, {"202304", "2023年|04月|"}, {"2023", "2023年||"}};
    for (const auto& c : cases) {
        QString unit = QStringLiteral("01");
        CQBkBillBillDlg dlg(&unit, &db, QString::fromLatin1(c.given), QString(), QoRequestMake);
        dlg.show();
        QStringList shown;
        for (int id : {int(CQBkBillBillDlg::IdYear), int(CQBkBillBillDlg::IdMonth), int(CQBkBillBillDlg::IdDay)})
            shown << qobject_cast<QComboBox*>(FindCtrl(&dlg, id))->currentText();
        EXPECT_EQ(shown.join(u'|'), QString::fromUtf8(c.shown));
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), int(QDialog::Accepted)) << told.join(u'|').toStdString();
        EXPECT_EQ(dlg.Date(), QString::fromLatin1(c.given));
        EXPECT_EQ(dlg.Role(), QoRequestMake);
    }
}

TEST_P(FundRequestWindowTest, TheTreeItemOpensTheDocumentInItsRole)
{
    struct Restore {
        ~Restore() { ClearDocTemplates(); }
    } restore;
    store(request(QStringLiteral("0001"), 100));
    CXmDataType cashier;
    cashier.RegisterTemplates();
    QTreeWidget tree;
    auto* root = new QTreeWidgetItem(&tree, QStringList(QStringLiteral("财务")));
    auto* top = new QTreeWidgetItem(root, QStringList(cashier.Caption()));
    cashier.FillTree(&tree, top);
    const CQoOpenRequest* request = cashier.FindItem(FindTreeItem(top, QStringLiteral("票据/请拨单")));
    ASSERT_NE(request, nullptr);
    CQoDocTemplate* docTemplate = FindTemplate(request->key);
    ASSERT_NE(docTemplate, nullptr);
    QStringList hidden;
    const QoDialogRunner previous = SetQoDialogRunner([&](QDialog* d) {
        auto* dlg = dynamic_cast<CQBkBillBillDlg*>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->show();
        for (int r = -1; r <= 4; ++r)
            if (!dlg->RoleButton(r)->isVisible())
                hidden << dlg->RoleButton(r)->text();
        // The operator picks April 2023.
        const auto combo = [dlg](int id) { return qobject_cast<QComboBox*>(FindCtrl(dlg, id)); };
        combo(CQBkBillBillDlg::IdDay)->setCurrentIndex(0);
        combo(CQBkBillBillDlg::IdMonth)->setCurrentIndex(combo(CQBkBillBillDlg::IdMonth)->findText(QStringLiteral("04月")));
        combo(CQBkBillBillDlg::IdYear)->setCurrentIndex(combo(CQBkBillBillDlg::IdYear)->findText(QStringLiteral("2023年")));
        dlg->RoleButton(QoRequestMake)->setChecked(true);
        dlg->SetUnitCode(QStringLiteral("01"));
        dlg->OnOK();
        return dlg->result();
    });
    flow(0);
    auto* opened = dynamic_cast<CQBkBillDoc*>(docTemplate->OpenForRequest(*request, 1, true, nullptr));
    SetQoDialogRunner(previous);
    ASSERT_NE(opened, nullptr) << told.join(u'|').toStdString();
    EXPECT_EQ(hidden, (QStringList{"&2.业务审核", "&3.支付核准", "&4.领导审批"}));
    EXPECT_EQ(opened->role, QoRequestMake);
    EXPECT_EQ(opened->dateFilter, "202304");
    CQBkBillListView* bills = opened->ListView();
    ASSERT_NE(bills, nullptr);
    ASSERT_NE(opened->BillForm(), nullptr);
    // The template fills the form's lists through the meta-object.
    EXPECT_GE(opened->BillForm()->metaObject()->indexOfMethod("OnInitialUpdate()"), 0);
    auto* splitter = qobject_cast<QSplitter*>(bills->parentWidget());
    ASSERT_NE(splitter, nullptr);
    EXPECT_TRUE(splitter->widget(1)->isAncestorOf(opened->BillForm()));
    EXPECT_EQ(opened->GetUnitCode(), "01");
    EXPECT_EQ(bills->SelectedTexts(), QStringList{"新单"});
    EXPECT_EQ(opened->bill.GetStr(CQBkBill::ColNumber), "0002");
    QString title;
    EXPECT_EQ(opened->GetCardTitle(title, 0), "拨款申请单");
    EXPECT_EQ(opened->cells.size(), QoRequestCard::kCellCount);
    // The maker's frame offers deletion and the overlay print on its tool bar.
    auto* bar = splitter->window()->findChild<QToolBar*>(QStringLiteral("FormChildFrmToolBar"));
    ASSERT_NE(bar, nullptr);
    QStringList buttons;
    for (QAction* a : bar->actions())
        if (!a->isSeparator())
            buttons << a->text();
    EXPECT_EQ(buttons, (QStringList{"打开", "删除", "打印", "打印预览", "套打", "刷新", "帮助"}));
    opened->OnCloseDocument();
}

// Only the maker deletes, after saying yes; the selection moves on to the next row. While the
// form holds an edit the list is locked, and the cancel button drops the edit.
TEST_P(FundRequestWindowTest, TheMakerDeletesHisBillAndTheListFollowsTheForm)
{
    store(request(QStringLiteral("0001"), 100));
    CQBkBill other = request(QStringLiteral("0002"), 100);
    other.GetStr(CQBkBill::ColMaker) = QStringLiteral("002");
    store(other);
    QStringList asked;
    const QoQuestionHandler previous = SetQoQuestionHandler([&](const QString& text, int) {
        asked << text;
        return int(QoAnswerYes);
    });
    open(QoRequestMake);
    choose(QStringLiteral("0002"));
    EXPECT_TRUE(list->IsCmdAllowed(CQBkBillDoc::CmdDelete));
    list->RunCommand(CQBkBillDoc::CmdDelete);
    EXPECT_EQ(told, QStringList{"不是您开具的请拨单，您不能删除它！"});
    EXPECT_EQ(asked, QStringList());

    choose(QStringLiteral("0001"));
    type(CQBkBillFrmView::IdRequested, QStringLiteral("120"));
    EXPECT_FALSE(list->isEnabled());
    told.clear();
    list->RunCommand(CQBkBillDoc::CmdDelete);
    EXPECT_EQ(told, QStringList{"当前单据已被修改，请先“确认”或“取消”修改！"});
    qobject_cast<QPushButton*>(form->Ctrl(QoCmd::Cancel))->click();
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(doc->bill.GetDouble(CQBkBill::ColRequested), 100);

    list->RunCommand(CQBkBillDoc::CmdDelete);
    SetQoQuestionHandler(previous);
    EXPECT_EQ(asked, QStringList{"真的要删除202304月份第0001号请拨单吗？"});
    EXPECT_EQ(listed(), (QStringList{"0002", "新单"}));
    EXPECT_EQ(list->SelectedTexts(), QStringList{"0002"});
    // "新单" and other roles cannot be deleted.
    choose(QStringLiteral("新单"));
    EXPECT_FALSE(list->IsCmdAllowed(CQBkBillDoc::CmdDelete));
    open(QoRequestQuery);
    EXPECT_FALSE(list->IsCmdAllowed(CQBkBillDoc::CmdDelete));
    EXPECT_TRUE(list->IsCmdAllowed(CQBkBillDoc::CmdOverlayPrint));
}

// 43051 shows the layout editor over the bank form of fund request bills.
TEST_P(FundRequestWindowTest, TheLayoutCommandOpensTheEditorOnTheBankForm)
{
    open(QoRequestQuery);
    bool shown = false;
    const QoDialogRunner previous = SetQoDialogRunner([&](QDialog* d) {
        shown = dynamic_cast<CQoPrintSetDlg*>(d) != nullptr;
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(doc->IsCommandEnabled(CQBkBillDoc::CmdPrintLayout));
    EXPECT_TRUE(doc->OnCommand(CQBkBillDoc::CmdPrintLayout));
    SetQoDialogRunner(previous);
    EXPECT_TRUE(shown);
}

// In 开拨款单 the button generates the allocation bill; the row then shows it and the button
// only looks it up.
TEST_P(FundRequestWindowTest, TheLastRoleGeneratesTheAllocationBill)
{
    flow(0);
    store(request(QStringLiteral("0001"), 100));
    open(QoRequestAllocate);
    EXPECT_EQ(form->ActionButton()->text(), "&S.生成\n拨款单");
    press();
    EXPECT_EQ(told, QStringList());
    EXPECT_EQ(state(QStringLiteral("0001")), "001,001,001,0001,100");
    EXPECT_EQ(list->topLevelItem(0)->text(list->columnCount() - 1), "0001");
    EXPECT_EQ(form->ActionButton()->text(), "&S.查询\n拨款单");
    // The new allocation bill opens; pressing again only opens it again.
    const QString opened = QStringLiteral("Select sNote From QoLog Where sNote='打开文档：拨款单'");
    EXPECT_EQ(column(opened).size(), 1);
    const auto bills = [this] {
        return rows(QStringLiteral("Select HDO,DH,BkDH,OPNO1,OPNO2,OPNO3,MY1,PR From QBkBill"), 8) + billRows();
    };
    const QStringList before = bills();
    press();
    EXPECT_EQ(bills(), before);
    EXPECT_EQ(column(opened).size(), 2);
}

// "…" beside the payee adds an account of the applicant, which the bill then pays.
// The payer offers the unit's own bank accounts, the payee its counterpart accounts; an applicant
// narrows the basic and general ones to his own.
TEST_P(FundRequestWindowTest, TheAccountCombosOfferTheUnitsAccounts)
{
    const auto items = [this](int id) {
        auto* combo = qobject_cast<QComboBox*>(form->Ctrl(id));
        QStringList out;
        for (int i = 0; combo && i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    };
    ASSERT_TRUE(db.Execute(QStringLiteral("Update YsBank Set DNO='0101' Where KNO='0003'")));
    open(QoRequestMake);
    EXPECT_EQ(items(CQBkBillFrmView::IdPayer), QStringList{"0001 账户0001"});
    EXPECT_EQ(items(CQBkBillFrmView::IdPayee), (QStringList{"0002 账户0002", "0003 账户0003", "0004 账户0004"}));
    type(CQBkBillFrmView::IdAccount, QStringLiteral("2202\\C0101"));
    EXPECT_EQ(items(CQBkBillFrmView::IdPayee), (QStringList{"0003 账户0003", "0004 账户0004"}));
}

TEST_P(FundRequestWindowTest, ANewPayeeAccountBelongsToTheApplicant)
{
    open(QoRequestMake);
    fillNewBill(QStringLiteral("1"), QStringLiteral("100"));
    type(CQBkBillFrmView::IdAccount, QStringLiteral("2202\\C0101"));
    QString owner;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CYsBankModifyDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        owner = dlg->Edit(CYsBank::ColOwner)->text();
        dlg->NameEdit()->setText(QStringLiteral("城关小学基本户"));
        dlg->OpenedEdit()->setDate(QDate(2023, 1, 1));
        dlg->OnOK();
        if (dlg->isVisible())
            dlg->reject();
    });
    qobject_cast<QPushButton*>(form->Ctrl(CQBkBillFrmView::IdAddPayee))->click();
    EXPECT_EQ(owner, "0101") << told.join(u'|').toStdString();
    const QString code = doc->bill.GetStr(CQBkBill::ColPartyAccount);
    // The new account takes the type of the payee it replaces (0002, a general account).
    EXPECT_EQ(rows(QStringLiteral("Select jb,DNO From YsBank Where KNO='%1'").arg(code), 2), QStringList{"0|0101"});
    press();
    EXPECT_EQ(told, QStringList());
    EXPECT_EQ(rows(QStringLiteral("Select DH,MNO1 From QBkBill"), 2), QStringList{"0001|" + code});
}

QOLT_ENGINE_SUITE(FundRequestWindowTest);

// Overlay prints of fund request bills into a PDF file on the test printer.
class FundRequestPrintTest : public FundRequestTest {
protected:
    void SetUp() override
    {
        FundRequestTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        printer.anySize = true;
        InstallPaperChecks();
        pdf = dir.filePath(QStringLiteral("request.pdf"));
        previousSetup = SetBillPrinterSetup([this](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
        });
        previousMessages = SetQoMessageHandler([this](QoMsgKind, const QString& text) { told << text; });
    }
    void TearDown() override
    {
        SetBillPrinterSetup(previousSetup);
        SetQoMessageHandler(previousMessages);
        SetQoPrintHooks({});
        FundRequestTest::TearDown();
    }
    CFakePrinterDriver printer;
    QString pdf;
    QStringList told;
    QoBillPrinterSetup previousSetup;
    QoMessageHandler previousMessages;
};

TEST_P(FundRequestPrintTest, TheFormHasItsDefaultFields)
{
    CQBkPrint form(&db);
    QStringList lists, names, papers;
    ASSERT_EQ(form.GetDefaultPages(lists, names, papers), 1);
    EXPECT_EQ(lists, QStringList{"9600"});
    EXPECT_EQ(names, QStringList{"拨款申请单"});
    EXPECT_EQ(papers, QStringList{"1900 1016"});
    QString right;
    EXPECT_EQ(form.GetKindCode(right), "50");
    EXPECT_EQ(form.GetLogType(), 2);
    EXPECT_EQ(form.GetLogTask(), 25);

    QStringList contents, positions;
    names.clear();
    ASSERT_EQ(form.GetDefaultFields(12345, names, contents, positions), 37);
    EXPECT_EQ(positions.count(QString()), 15);
    EXPECT_EQ(contents.mid(13, 3), (QStringList{"#nje0", "#nje1", "#nje2"}));
    EXPECT_EQ(names.at(13), QStringLiteral("申请金额(小写不要小数点)\b\b\b600"));
    EXPECT_EQ(contents.mid(25, 4), (QStringList{"#je0", "#JE0", "#AJE0", "#nje0"}));
    EXPECT_EQ(names.last(), QStringLiteral("累计核定金额(小写不要小数点)\b\b\b2"));
    EXPECT_EQ(contents.last(), "#nje2");
    // Installed, the unplaced fields stay out of the layout.
    QList<CQoPrintData> installed;
    EXPECT_EQ(form.LoadFields(&db, 9600, QStringLiteral("A"), installed), 22) << error().toStdString();
}

// A print counts in PR and the log only when the printer took it.
TEST_P(FundRequestPrintTest, OnlyAnAcceptedPrintCounts)
{
    CQBkBill bill = request(QStringLiteral("0002"), 1234.5);
    bill.GetDouble(CQBkBill::ColApproved) = 1000;
    bill.GetStr(CQBkBill::ColStep1) = QStringLiteral("001");
    store(bill);
    CQBkBill earlier = request(QStringLiteral("0001"), 50);
    earlier.GetDouble(CQBkBill::ColApproved) = 20;
    store(earlier);

    printer.present = false;
    EXPECT_FALSE(OverlayPrintFundRequest(&db, QStringLiteral("01"), QStringLiteral("2023"), QStringLiteral("0002")));
    EXPECT_EQ(scalar(QStringLiteral("Select PR From QBkBill Where DH='0002'")), "0");
    EXPECT_EQ(count(QStringLiteral("QoLog")), 0);
    EXPECT_FALSE(QFile::exists(pdf));

    printer.present = true;
    told.clear();
    ASSERT_TRUE(OverlayPrintFundRequest(&db, QStringLiteral("01"), QStringLiteral("2023"), QStringLiteral("0002")))
        << told.join(u'\n').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("Select PR From QBkBill Where DH='0002'")), "1");
    EXPECT_EQ(column(QStringLiteral("Select sNote From QoLog")), QStringList{"套打第0002号单据"});
    // The radical forms of the CJK fonts made plain.
    const QString text = PdfText(pdf).replace(QChar(0x6236), QChar(0x6237));
    for (const char* printedText : {"2023年04月15日", "0002", "户名0001", "62280001", "户名0002", "62280002", "壹仟元整"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(printedText))) << printedText << " in " << text.toStdString();

    // A number that names no bill prints nothing.
    EXPECT_FALSE(OverlayPrintFundRequest(&db, QStringLiteral("01"), QStringLiteral("2023"), QStringLiteral("0099")));
    EXPECT_EQ(count(QStringLiteral("QoLog")), 1);
}

// The variables of the form: the three amounts (requested, approved, with the earlier approved
// ones) in each form, the signers' names, the two accounts and the applicant.
TEST_P(FundRequestPrintTest, TheFormsVariablesComeFromTheBill)
{
    CQoPrj applicant(QStringLiteral("0101"), QString(), QStringLiteral("城关小学"), 1, 0, QString(), QString());
    applicant.GetStr(CQoPrj::ColTel) = QStringLiteral("88886666");
    ASSERT_EQ(CQordsSql::Insert(applicant, &db, QoAccountSubjects + 2), 1) << error().toStdString();
    CQBkBill bill = request(QStringLiteral("0002"), 1234.5);
    bill.GetDouble(CQBkBill::ColApproved) = 1000;
    bill.GetStr(CQBkBill::ColStep1) = QStringLiteral("001");
    bill.GetStr(CQBkBill::ColAux0 + 2) = QStringLiteral("0101");
    CQoPrint print;
    SetRequestPrintVariables(print, bill, 1020, &db);
    QHash<QString, QString> v;
    for (qsizetype i = 0; i < print.variableNames.size(); ++i)
        v.insert(print.variableNames.at(i), print.variableValues.value(i));
    EXPECT_EQ(v.value("#nje0"), AmountToDigitText(1234.5, true, true));
    EXPECT_EQ(v.value("#nje1"), AmountToDigitText(1000, true, true));
    EXPECT_EQ(v.value("#nje2"), AmountToDigitText(1020, true, true));
    EXPECT_EQ(v.value("#JE2"), AmountToChineseCapital(1020));
    EXPECT_EQ(v.value("#AJE0"), AmountToCapitalColumns(1234.5));
    EXPECT_EQ(v.value("#je1"), FormatNumberPrefixed(0, 2, 2, true, QStringLiteral("￥"), 1000.0));
    EXPECT_EQ(v.value("#ywshna"), CCwpzDoc::LookupOperatorName(QStringLiteral("001"), &db));
    EXPECT_EQ(v.value("#zfshna"), QString());
    EXPECT_EQ(v.value("#sdwna"), "城关小学");
    EXPECT_EQ(v.value("#sdwtel"), "88886666");
    EXPECT_EQ(v.value("#fhmna"), "户名0001");
    EXPECT_EQ(v.value("#szhho"), "62280002");
    EXPECT_EQ(v.value("#yy") + v.value("#mm") + v.value("#dd"), "20230415");
    EXPECT_EQ(v.value("#xmna"), QString());
}

QOLT_ENGINE_SUITE(FundRequestPrintTest);

} // namespace
