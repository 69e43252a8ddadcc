/*
 * Follows an allocation bill through its card, its document, the list and form beside each other,
 * the print and the template. In most tests open() joins one document with both views by hand:
 * selecting a row loads the bill and its card, the form edits it, and a save brings the list up to
 * date. Tests of the card alone use a document without views, and two tests go through the
 * template. Messages to the user are collected in told, and prints go into PDF files whose text or
 * existence is checked.
 */
#include "AllocationFixture.h"

#include "cashier/BillVoucherMaker.h"
#include "cashier/BkDoc.h"
#include "cashier/BkFrmView.h"
#include "cashier/BkListView.h"
#include "controls/app/CommandIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "documents/DocTemplate.h"
#include "views/PaperSizes.h"
#include "views/tests/FakePrinter.h"
#include "views/tests/PrintTestSupport.h"
#include "vouchers/YsBkCerDlg.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>

#include <memory>

namespace {

// The card as a print job into a PDF file.
class PdfCardPrint : public CVrlCardPrint {
public:
    explicit PdfCardPrint(QString path) : m_path(std::move(path)) {}

protected:
    void PreparePrinter(QPrinter& printer) override
    {
        // The normal preparation comes first, so that the PDF format and file name set after it
        // are the ones that hold.
        CVrlCardPrint::PreparePrinter(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_path);
    }

private:
    QString m_path;
};

} // namespace

// The voucher card of a bill follows its payee account's allocation method: the remittance
// voucher has four cells more and its own captions.
TEST(AllocationCard, TheCardFollowsThePayeesAllocationMethod)
{
    struct Case {
        int method; // -1 no payee account
        int cells;
        const char* title;
        const char* dateLabel;
        const char* payerSide;
        const char* payeeSide;
        const char* purposeLabel;
    };
    // Method -1 leaves the payee account as a new document has it, which must give the same card
    // as method 0. Methods 1 and 2 share layout and captions and differ in the title alone.
    const Case cases[] = {
        {-1, 27, "拨款凭证", "拨款日期：", "付\\款\\单\\位", "收\\款\\单\\位", "用途"},
        {0, 27, "拨款凭证", "拨款日期：", "付\\款\\单\\位", "收\\款\\单\\位", "用途"},
        {1, 31, "信汇凭证", "委托日期：", "汇\\款\\人", "收\\款\\人", "汇款用途"},
        {2, 31, "电汇凭证", "委托日期：", "汇\\款\\人", "收\\款\\人", "汇款用途"},
        {3, 27, "转账凭证", "拨款日期：", "付\\款\\单\\位", "收\\款\\单\\位", "用途"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        CBkDoc doc;
        if (c.method >= 0)
            doc.accounts[1].SetInt(CYsBank::ColMethod, c.method);
        doc.bill.GetStr(CYsMoney::ColDate) = QStringLiteral("20230415");
        doc.BuildCard();
        ASSERT_EQ(doc.cells.size(), c.cells);
        EXPECT_EQ(doc.titleCell.text, QString::fromUtf8(c.title));
        EXPECT_EQ(doc.cells.at(2).text, QString::fromUtf8(c.dateLabel));
        EXPECT_EQ(doc.cells.at(3).text, "2023年 04月 15日");
        // One side of the card takes 9 cells on a remittance voucher and 7 on the others, which
        // makes up the four cells more. The payee side therefore begins at cell 15 or 13. The tail
        // is counted from the end: the purpose caption is cell 27 of 31 or cell 23 of 27.
        const int block = c.cells == 31 ? 9 : 7;
        EXPECT_EQ(doc.cells.at(6).text, QString::fromUtf8(c.payerSide));
        EXPECT_EQ(doc.cells.at(6 + block).text, QString::fromUtf8(c.payeeSide));
        EXPECT_EQ(doc.cells.at(c.cells - 4).text, QString::fromUtf8(c.purposeLabel));
        // The card is one rectangle: the tail spans the width of the head.
        EXPECT_EQ(CVrlCard::GetCellsBounds(doc.cells), QRect(0, 0, 1580, 60));
        // What the form's controls cover is printed but not drawn on screen; the account
        // holder of the payer is the payer combo's.
        for (int cell : {3, 5, 8, c.cells - 5, c.cells - 3})
            EXPECT_EQ(doc.cells.at(cell).printFlags, 1) << cell;
    }
}

// Keeps document, views and printer of one test together. A test sets up its bills and rights
// first and then calls open(), because the views read them when they are initialised.
class AllocationDocTest : public AllocationTest {
protected:
    void SetUp() override
    {
        AllocationTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        printer = std::make_unique<CFakePrinterDriver>();
        printer->anySize = true;
        InstallPaperChecks();
    }
    // The order matters: the list and the form hold a pointer to the document and go before it,
    // and the document goes before the base takes down the database it uses.
    void TearDown() override
    {
        views.reset();
        doc.reset();
        printer.reset();
        AllocationTest::TearDown();
    }
    // The document of unit 01 for April 2023 with its list and form, as the template opens it.
    void open(const QString& period = QStringLiteral("202304"), const QString& notPrinted = QStringLiteral("0"))
    {
        doc = std::make_unique<CBkDoc>();
        doc->SetDb(&db);
        doc->InitDefaults();
        doc->SetUnit(QStringLiteral("01"));
        // Set after InitDefaults, which fills the conditions, and before the views are
        // initialised, since the rows of the list depend on them.
        doc->choices.period = period;
        doc->choices.newDate = QStringLiteral("20230415");
        doc->choices.notPrinted = notPrinted;
        views = std::make_unique<QWidget>();
        views->resize(1400, 700);
        list = new CBkListView(doc.get(), views.get());
        list->setGeometry(0, 0, 200, 700);
        form = new CBkFrmView(doc.get(), views.get());
        form->setGeometry(200, 0, 1200, 700);
        views->show();
        // No frame runs the first update here, so it is called by hand for both views.
        list->OnInitialUpdate();
        form->OnInitialUpdate();
    }
    // Gives null for a control of another type, such as the combo boxes for payer and purpose,
    // which the tests cast themselves.
    CQoEdit* edit(int id) const { return qobject_cast<CQoEdit*>(form->Ctrl(id)); }
    // The rows as shown, from top to bottom, including the row for a new bill when there is one.
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0);
        return out;
    }
    void select(const QStringList& numbers)
    {
        // Cleared first, so that the rows named are the whole selection and not an addition to the
        // last one.
        list->clearSelection();
        SelectListItemsByTexts(list, numbers);
    }
    // The card document of a bill of the form's layout saved under the number, as printing loads it.
    void loadSavedCard(CBkDoc& card, const QString& number)
    {
        // The argument goes to formBill as the payee account: "0011" gives bill 0007 paid to
        // account 0011, and with it the card of that account's method.
        CYsMoney bill = formBill(number);
        // A failure here ends this function but not the test, which is why the callers ask for
        // HasFatalFailure() before they use the card.
        ASSERT_TRUE(save(bill)) << error().toStdString();
        card.SetDb(&db);
        card.SetUnit(QStringLiteral("01"));
        card.bill = bill;
        card.QueryRows();
    }
    // A bill typed into the form for the payee and saved with the button.
    bool typeAndSave(const QString& payee, const QString& number, bool review = false)
    {
        auto* payer = qobject_cast<QComboBox*>(form->Ctrl(CBkFrmView::IdPayer));
        // Takes the first payer offered. Texts and bill values are set from code, so the form is
        // told of each account through OnAccountChanged, with 0 for the payer and 1 for the payee.
        payer->setEditText(payer->itemText(0));
        form->OnAccountChanged(0);
        doc->bill.GetStr(CYsMoney::ColPartyAccount) = payee;
        form->OnAccountChanged(1);
        edit(CBkFrmView::IdNumber)->setText(number);
        edit(CBkFrmView::IdAmount)->setText(QStringLiteral("1234.5"));
        qobject_cast<QComboBox*>(form->Ctrl(CBkFrmView::IdPurpose))->setEditText(QStringLiteral("办公经费"));
        // Calls the form's save directly, so the caller gets to know whether the bill was stored.
        return form->SaveBill(review);
    }

    std::unique_ptr<CFakePrinterDriver> printer;
    std::unique_ptr<CBkDoc> doc;
    std::unique_ptr<QWidget> views;
    // Both views are children of the widget in views, which deletes them; the pointers are good
    // from open() until TearDown.
    CBkListView* list = nullptr;
    CBkFrmView* form = nullptr;
};

// Prints one saved remittance card twice, on plain paper and as an overlay for a preprinted form.
// Text is looked for in the PDF, while the rules are checked on an image, because text read from a
// PDF does not show lines.
TEST_P(AllocationDocTest, OverlayPrintingDrawsTheValueCellsOnlyWithoutRules)
{
    CBkDoc card;
    loadSavedCard(card, QStringLiteral("0011"));
    if (HasFatalFailure())
        return;
    // Payee 0011 has method 1, so this is the remittance layout; the captions looked for below
    // belong to it.
    ASSERT_EQ(card.cells.size(), 31);

    // pdftotext reads the full-width colon as ":".
    const QStringList labels{"开单:", "委托日期:", "全称", "或住址", "金额人", "汇款用途"};
    // Values must appear in both prints, captions on plain paper only. The list takes in both
    // sides of the card, the number, the amount in words, the purpose and the date.
    const QStringList values{"户名0001", "62280011", "0007", "壹仟贰佰叁拾肆元伍角", "办公经费", "2023年04月15日"};
    for (bool overlay : {false, true}) {
        SCOPED_TRACE(overlay);
        const QString pdf = dir.filePath(overlay ? QStringLiteral("overlay.pdf") : QStringLiteral("plain.pdf"));
        PdfCardPrint print(pdf);
        print.overlay = overlay;
        print.card = card.card;
        print.titleCell = card.titleCell;
        print.cells = card.cells;
        ASSERT_GT(print.Print(QoCmd::PrintDirect), 0);
        // The radical forms the CJK fonts give some characters made plain.
        const QString text = PdfText(pdf).replace(QChar(0x2EC6), QChar(0x89D2)).replace(QChar(0x6236), QChar(0x6237));
        for (const QString& value : values)
            EXPECT_TRUE(text.contains(value)) << value.toStdString() << " in " << text.toStdString();
        for (const QString& label : labels)
            EXPECT_EQ(text.contains(label), !overlay) << label.toStdString();

        // The card's left rule, beside the centred "金额人民币" caption: drawn on plain paper
        // only.
        CVrlCard page = card.card;
        // Scales a copy of the card, so the second round starts from the unscaled one again.
        page.ScaleToDesignArea(card.titleCell, card.cells);
        page.SetPrinterScales(card.titleCell, 100, 100, 0, 0);
        QImage image(1000, 1400, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            PrintCardPage(painter, page, card.titleCell, card.cells, overlay, Qt::SolidLine);
        }
        const QoCardDevice measure{nullptr, true, 1};
        // The layout is measured with the same cells and scales as the drawing, so the caption's
        // left edge is the column of pixels where the rule must lie.
        const QRect caption = page.LayoutCells(&measure, card.titleCell, card.cells, false, Qt::SolidLine, 24);
        // Two pixels at each end are left out, because the horizontal rules cross there. For a
        // caption 40 pixels high, 35 pixels are examined, and on plain paper more than 18 must be
        // darker than half grey. As an overlay not one may be.
        int dark = 0;
        for (int y = caption.top() + 2; y < caption.bottom() - 2; ++y)
            dark += qGray(image.pixel(caption.left(), y)) < 128 ? 1 : 0;
        if (overlay)
            EXPECT_EQ(dark, 0);
        else
            EXPECT_GT(dark, (caption.height() - 4) / 2);
    }
}

// The card saved as a PDF file holds the whole bank form: its cells span 1580 units, not the
// hundred of a card laid out in percent.
TEST_P(AllocationDocTest, TheCardSavedAsPdfHoldsTheWholeForm)
{
    CBkDoc card;
    loadSavedCard(card, QStringLiteral("0012"));
    if (HasFatalFailure())
        return;
    // Unlike the print above, the file comes from the document's own export, with no print object
    // and no printer setup in between.
    const QString pdf = dir.filePath(QStringLiteral("card.pdf"));
    ASSERT_TRUE(card.ExportPdf(pdf));
    const QString text = PdfText(pdf).replace(QChar(0x2EC6), QChar(0x89D2)).replace(QChar(0x6236), QChar(0x6237));
    // The texts come from both sides and from the lower part of the form, so a page showing just a
    // corner of the card would miss some of them.
    for (const char* shown : {"全称", "户名0001", "户名0012", "62280012", "城关支行", "壹仟贰佰叁拾肆元伍角", "办公经费"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << " in " << text.toStdString();
}

TEST_P(AllocationDocTest, TheAuxiliaryCellShowsTheChosenGroupOfTheCounterAccount)
{
    struct Case {
        const char* account;
        const char* group;
        const char* text;
    };
    // The account text carries its auxiliary code after the backslash: 1122 is the account and
    // B001 the code from which group 1 shows 001 with its name. The group itself is a document
    // condition and is therefore held as text.
    const Case cases[] = {
        {"1122\\B001", "1", "001(职员001)"},
        {"1122\\B001", "-1", ""},
        {"1122\\B001", "4", ""},   // a group the bill has no code of
        {"1001", "1", ""},         // an account without groups
    };
    CBkDoc card;
    card.SetDb(&db);
    card.SetUnit(QStringLiteral("01"));
    card.InitDefaults();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        SCOPED_TRACE(c.group);
        card.bill.SetBillCounterAccount(QString::fromUtf8(c.account));
        card.bill.SetInt(CYsMoney::ColAccountBook, 1);
        card.choices.auxGroup = QString::fromLatin1(c.group);
        // Works out the text from the counter account and the chosen group. It reaches the card
        // only with BuildCard, which puts it into the last cell, so both are checked one after the
        // other.
        card.LoadCounterAccount();
        EXPECT_EQ(card.auxText, QString::fromUtf8(c.text));
        card.BuildCard();
        EXPECT_EQ(card.cells.last().text, QString::fromUtf8(c.text));
    }
}

TEST_P(AllocationDocTest, ConditionsAreTenOrTheDefaultsAndAGivenUnitMustBeALeaf)
{
    CBkDoc card;
    card.SetDb(&db);
    // Two values are not a full set of conditions, so InitDefaults must replace them as a whole
    // and not fill up the rest.
    card.Conditions() = QStringList{QStringLiteral("2023"), QStringLiteral("1")};
    card.InitDefaults();
    const QStringList defaults = card.Conditions();
    // Fatal on purpose, as the lines below read single positions and would end the program on a
    // shorter list.
    ASSERT_EQ(defaults.size(), 10);
    EXPECT_EQ(defaults.at(CBkDoc::CondPeriod).size(), 6);
    EXPECT_EQ(defaults.at(CBkDoc::CondNewDate).size(), 8);
    EXPECT_EQ(defaults.at(CBkDoc::CondSubKind), QString());

    CQoShowErrors quiet(&db, false);
    // Refused for its unit: 0 is returned and the conditions, period included, are still the
    // defaults.
    EXPECT_EQ(card.ApplyConditions({QStringLiteral("09"), QStringLiteral("202305"), QStringLiteral("0007")}), 0);
    EXPECT_EQ(card.Conditions(), defaults);
    EXPECT_EQ(card.ApplyConditions({QStringLiteral("01"), QStringLiteral("202305"), QStringLiteral("0007")}), 1);
    EXPECT_EQ(card.GetUnitCode(), "01");
    // The month given, 202305, is widened to its year, so the list opened for a bill covers all
    // months of 2023.
    EXPECT_EQ(card.choices.period, "2023");
    EXPECT_EQ(card.bill.GetStr(CYsMoney::ColNumber), "0007");
    EXPECT_EQ(card.choices.notPrinted, "0");
}

// Goes through two saves in a row, the first by calling the form's save and the second by
// keyboard, and then looks at the card when the selection changes.
TEST_P(AllocationDocTest, AfterASaveTheFormIsReadyForTheNextNumberOfTheSameDate)
{
    open();
    EXPECT_EQ(rows(), QStringList{CBkListView::NewRowText()});
    ASSERT_TRUE(typeAndSave(QStringLiteral("0011"), QStringLiteral("7"))) << told.join(u'|').toStdString();
    // The third value is the sub-kind 1, which comes from the method of payee 0011 and was not
    // entered in the form.
    EXPECT_EQ(billRows(), QStringList{"01 0 1 0007 1234.5"});
    EXPECT_EQ(rows(), QStringList({"0007", CBkListView::NewRowText()}));
    // The selection returns to the row for a new bill, and the form proposes the number after the
    // one just saved, 0008 after 0007, padded in the same way.
    EXPECT_EQ(list->selectedItems().value(0)->text(0), CBkListView::NewRowText());
    EXPECT_EQ(edit(CBkFrmView::IdNumber)->text(), "0008");
    EXPECT_EQ(edit(CBkFrmView::IdYear)->text() + edit(CBkFrmView::IdMonth)->text() + edit(CBkFrmView::IdDay)->text(),
              "20230415");
    EXPECT_TRUE(list->isEnabled());

    // Enter moves on from an edit, and on "确认(&S)" saves.
    doc->bill.GetStr(CYsMoney::ColPartyAccount) = QStringLiteral("0011");
    form->OnAccountChanged(1);
    edit(CBkFrmView::IdAmount)->setText(QStringLiteral("50"));
    qobject_cast<QComboBox*>(form->Ctrl(CBkFrmView::IdPurpose))->setEditText(QStringLiteral("会议经费"));
    edit(CBkFrmView::IdYear)->setFocus();
    // One key event is sent to two controls. On the year edit it must not save, so the count stays
    // at 1; on the save button it stores the second bill.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit(CBkFrmView::IdYear), &enter);
    EXPECT_EQ(count("YsMoney"), 1);
    form->Ctrl(CBkFrmView::IdSave)->setFocus();
    QApplication::sendEvent(form->Ctrl(CBkFrmView::IdSave), &enter);
    EXPECT_EQ(billRows(), QStringList({"01 0 1 0007 1234.5", "01 0 1 0008 50"}));

    // The card of a remittance moved the amount onto its own cell.
    EXPECT_EQ(doc->cells.size(), 27);
    // After the save the form holds a new bill that has no payee yet, and so the card of 27 cells.
    // Selecting 0007, paid to 0011, brings back the remittance card with 31.
    select({QStringLiteral("0007")});
    EXPECT_EQ(doc->cells.size(), 31);
    EXPECT_EQ(doc->titleCell.text, "信汇凭证");

    // Two rows selected: the form goes empty.
    list->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(edit(CBkFrmView::IdNumber)->text(), QString());
}

// An amount below one is typed from its leading zero: each keystroke's text stays as typed.
TEST_P(AllocationDocTest, AnAmountBelowOneIsTypedAsItReads)
{
    open();
    CQoEdit* amount = edit(CBkFrmView::IdAmount);
    // At "0" and "0." the value is still zero; a form that wrote the amount back after each key
    // would wipe out the text before the digit that counts is typed.
    for (const char* typed : {"0", "0.", "0.5"}) {
        amount->setText(QString::fromLatin1(typed));
        // setText does not emit textEdited, which Qt reserves for input by the user, so the signal
        // is sent by hand to reach the form's handler.
        emit amount->textEdited(amount->text());
        EXPECT_EQ(amount->text(), QString::fromLatin1(typed));
    }
    EXPECT_DOUBLE_EQ(doc->bill.GetDouble(CYsMoney::ColAmount), 0.5);
}

// Two bills are stored and only 0007 is reviewed. The refused selections come first, so that the
// missing PDF file shows that nothing was printed for them; then 0007 alone is printed.
TEST_P(AllocationDocTest, TheListPrintsOnlyReviewedBillsAndDropsPrintedOnesFromTheUnprintedList)
{
    for (const char* number : {"7", "8"}) {
        CYsMoney bill = formBill(QStringLiteral("0009"), QString::fromLatin1(number));
        ASSERT_TRUE(save(bill)) << error().toStdString();
    }
    CQoShowErrors quiet(&db, false);
    ASSERT_TRUE(ReviewAllocationBills(&db, QStringLiteral("01"), QStringLiteral("2023"), {QStringLiteral("0007")}, false));
    const QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
    // The path is captured as a copy, because the setup is kept beyond this call and used for
    // later prints.
    SetBillPrinterSetup([pdf](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
    });
    // Opened for the whole year with the unprinted condition on; both bills are still unprinted
    // and therefore listed.
    open(QStringLiteral("2023"), QStringLiteral("1"));
    EXPECT_EQ(rows(), QStringList({"0007", "0008", CBkListView::NewRowText()}));

    const struct {
        QStringList selection;
        QString message;
    } refused[] = {
        {{"0007", "0008"}, "所选择的拨款单还没有审核完"},
        {{"0008"}, "所选择的拨款单还没有审核"},
    };
    for (const auto& c : refused) {
        told.clear();
        select(c.selection);
        list->RunCommand(CBkDoc::CmdOverlayPrint);
        EXPECT_EQ(told, QStringList{c.message});
        EXPECT_FALSE(QFile::exists(pdf));
    }
    told.clear();
    select({QStringLiteral("0007")});
    list->RunCommand(CBkDoc::CmdOverlayPrint);
    EXPECT_EQ(told, QStringList());
    EXPECT_TRUE(QFile::exists(pdf));
    // The list was not opened again: the print command itself refreshed it, and 0007 no longer
    // meets the unprinted condition.
    EXPECT_EQ(rows(), QStringList({"0008", CBkListView::NewRowText()}));
    EXPECT_EQ(column("Select sNote From QoLog Where sNote Like '套打%'"), QStringList{"套打第0007号单据"});
}

TEST_P(AllocationDocTest, WithoutTheRightToMakeBillsThereIsNoNewRowAndNoDeletion)
{
    CYsMoney bill = formBill();
    ASSERT_TRUE(save(bill)) << error().toStdString();
    // The right is taken away after the bill was saved, so there is a row that could be deleted,
    // and before open(), so the views start without it.
    rights->deniedModule = QoModuleCashier;
    rights->deniedRight = 50;
    open();
    EXPECT_EQ(rows(), QStringList{"0007"});
    select({QStringLiteral("0007")});
    EXPECT_EQ(list->IsCmdAllowed(QoCmd::Delete), 0);
    EXPECT_FALSE(form->Ctrl(CBkFrmView::IdSave)->isEnabled());
}

TEST_P(AllocationDocTest, TheVoucherMakerGetsTheSelectedBillsOnceTheFormIsSaved)
{
    for (const char* number : {"7", "8"}) {
        CYsMoney bill = formBill(QStringLiteral("0009"), QString::fromLatin1(number));
        ASSERT_TRUE(save(bill)) << error().toStdString();
    }
    open();
    QStringList handed;
    // Replaces the showing of the voucher dialog: the bills handed over are noted as
    // kind/sub-kind/number and 0 is returned. The earlier runner is kept and put back at the end,
    // as this one refers to the local list handed.
    const QoBillMakerRunner previous = SetBillMakerRunner([&handed](CYsBkCerDlg& dlg) {
        for (const QoBillKey& key : dlg.Bills())
            handed << QStringLiteral("%1/%2/%3").arg(key.kind).arg(key.subKind).arg(key.number);
        return 0;
    });
    select({QStringLiteral("0007"), QStringLiteral("0008")});
    EXPECT_NE(list->IsCmdAllowed(CBkDoc::CmdMakeVouchers), 0);
    list->RunCommand(CBkDoc::CmdMakeVouchers);
    // The sub-kind is passed as -1 for both bills, so kind and number are what tell them apart
    // here.
    EXPECT_EQ(handed, QStringList({"0/-1/0007", "0/-1/0008"}));

    // An edit in the form locks the list, and the maker waits for it to be saved or cancelled.
    handed.clear();
    select({QStringLiteral("0007")});
    // Changing the text is enough to mark the bill as edited; nothing has been saved at this
    // point.
    qobject_cast<QComboBox*>(form->Ctrl(CBkFrmView::IdPurpose))->setEditText(QStringLiteral("会议经费"));
    EXPECT_FALSE(list->isEnabled());
    told.clear();
    // The command is run directly, which works although the list is locked, so the command has to
    // check for the pending edit itself.
    list->RunCommand(CBkDoc::CmdMakeVouchers);
    EXPECT_EQ(told, QStringList{"当前单据已被修改，请先“确认”或“取消”修改！"});
    EXPECT_EQ(handed, QStringList());
    // Cancelling unlocks the list and also restores the stored purpose, so the edit is really
    // dropped.
    qobject_cast<QPushButton*>(form->Ctrl(CBkFrmView::IdCancel))->click();
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(qobject_cast<QComboBox*>(form->Ctrl(CBkFrmView::IdPurpose))->currentText(), "办公经费");
    SetBillMakerRunner(previous);
}

// Who may change, review and print which bill: the maker changes his unreviewed bill, a
// reviewer reviews any unreviewed bill, only a reviewed bill goes onto its bank form, and a
// booked bill stays as it is.
TEST_P(AllocationDocTest, TheFormOffersWhatTheOperatorMayDoWithTheBill)
{
    for (const char* number : {"7", "8", "9", "10"}) {
        CYsMoney bill = formBill(QStringLiteral("0009"), QString::fromLatin1(number));
        ASSERT_TRUE(save(bill)) << error().toStdString();
    }
    // The bills were saved by operator 001 and are altered in the table itself: 0008 gets another
    // maker, 0009 a reviewer and 0010 a voucher number. 0007 stays the operator's own unreviewed
    // bill.
    ASSERT_TRUE(db.Execute(QStringLiteral("Update YsMoney Set OPNO0='002' Where DH='0008'")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update YsMoney Set OPNO1='002' Where DH='0009'")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update YsMoney Set KTT='04',CER='0001' Where DH='0010'")));
    open();
    // A new bill can be saved and reviewed but not yet printed. 0008 is another's, so it may be
    // reviewed but not changed; 0009 is reviewed and may only be printed. 0010 is booked and was
    // not reviewed, so nothing is offered for it.
    const struct {
        QString row;
        bool save, review, print, numberEditable;
    } cases[] = {
        {CBkListView::NewRowText(), true, true, false, true},
        {"0007", true, true, false, true},
        {"0008", false, true, false, false},
        {"0009", false, false, true, false},
        {"0010", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        select({c.row});
        EXPECT_EQ(form->Ctrl(CBkFrmView::IdSave)->isEnabled(), c.save);
        EXPECT_EQ(form->Ctrl(CBkFrmView::IdReview)->isEnabled(), c.review);
        EXPECT_EQ(form->Ctrl(CBkFrmView::IdPrint)->isEnabled(), c.print);
        EXPECT_EQ(!edit(CBkFrmView::IdNumber)->isReadOnly(), c.numberEditable);
        // The document's read-only flag and the number edit must follow the save button, or a bill
        // could be edited that cannot be saved.
        EXPECT_EQ(doc->ReadOnlyFlag(), c.save ? 0 : 1);
    }
}

// On a screen of 1366×768 the window reaches every control of the form: the form scrolls
// where the window is smaller than the bank voucher with its buttons.
TEST_P(AllocationDocTest, TheWindowReachesEveryControlOfTheFormOnASmallScreen)
{
    // The frame is made through the template and not by open(), since the scrolling area around
    // the form is part of what is tested. The document stays owned by the test.
    auto owned = std::make_unique<CBkDoc>();
    owned->SetDb(&db);
    owned->InitDefaults();
    owned->SetUnit(QStringLiteral("01"));
    owned->choices.period = QStringLiteral("202304");
    owned->choices.newDate = QStringLiteral("20230415");
    std::unique_ptr<CQoDocTemplate> tmpl(MakeAllocationBillTemplate());
    std::unique_ptr<QWidget> window(tmpl->CreateNewFrame(owned.get()));
    ASSERT_NE(window, nullptr);
    // The window gets 1166 × 618, less than the form needs, so some controls can be reached by
    // scrolling only.
    window->resize(1366 - 200, 768 - 150);
    window->show();
    auto* shown = window->findChild<CBkFrmView*>();
    ASSERT_NE(shown, nullptr);
    shown->OnInitialUpdate();
    QApplication::processEvents();
    // A widget inside a QScrollArea has the viewport as its parent, and the area is the viewport's
    // parent, hence the two steps up.
    auto* area = qobject_cast<QScrollArea*>(shown->parentWidget() ? shown->parentWidget()->parentWidget() : nullptr);
    ASSERT_NE(area, nullptr) << "the form lies in a scrolling frame";
    for (int id : {int(CBkFrmView::IdPrint), int(CBkFrmView::IdSave), int(CBkFrmView::IdReview),
                   int(CBkFrmView::IdCancel), int(CBkFrmView::IdCounterAccount)}) {
        QWidget* control = shown->Ctrl(id);
        ASSERT_NE(control, nullptr) << id;
        // Scrolls first and lets the events run, then takes the control's place relative to the
        // viewport. The whole rectangle must lie inside, so a control cut off at an edge fails as
        // well.
        area->ensureWidgetVisible(control);
        QApplication::processEvents();
        const QRect inViewport(control->mapTo(area->viewport(), QPoint(0, 0)), control->size());
        EXPECT_TRUE(area->viewport()->rect().contains(inViewport)) << id;
    }
    window.reset();
}

TEST_P(AllocationDocTest, TheOpenDialogGivesTheMethodThePayeeUnitAndTheUnprintedFlag)
{
    QString unitCode = QStringLiteral("01");
    struct Case {
        const char* given;  // the sub-kind the dialog opens with
        const char* chosen; // the caption chosen, "" the empty item
        const char* subKind;
    };
    // A null choice leaves the combo box as it opened, so the given "2" must come back unchanged.
    // Choosing the empty item clears a given method: "1" turns into no sub-kind.
    const Case cases[] = {{"", "信汇", "1"}, {"3", "转账", "3"}, {"1", "", ""}, {"2", nullptr, "2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        CBkBillDlg dlg(&unitCode, &db, QStringLiteral("202304"), QString::fromLatin1(c.given), 1, QStringLiteral("D1"));
        dlg.show();
        auto* methods = qobject_cast<QComboBox*>(dlg.Ctrl(CBkBillDlg::IdSubKind));
        ASSERT_NE(methods, nullptr);
        EXPECT_EQ(methods->itemText(0), QString());
        if (c.chosen)
            methods->setCurrentIndex(methods->findText(QString::fromUtf8(c.chosen)));
        // Payee unit codes are digits; the edit takes nothing else.
        qobject_cast<QLineEdit*>(dlg.Ctrl(CBkBillDlg::IdPayee))->setText(QStringLiteral("12"));
        // Fatal when the input is not accepted, as the values below are read after acceptance. The
        // unit "12" must have replaced the D1 the dialog opened with.
        ASSERT_EQ(dlg.CheckAndAccept(), 1);
        EXPECT_EQ(dlg.SubKind(), QString::fromLatin1(c.subKind));
        EXPECT_EQ(dlg.PayeeUnit(), "12");
        EXPECT_EQ(dlg.NotPrinted(), 1);
        EXPECT_EQ(dlg.m_period.year + dlg.m_period.month, "202304");
    }
}

// A voucher opens its allocation bill through the template: the list beside the form, the bill
// selected and shown on its card.
TEST_P(AllocationDocTest, TheTemplateOpensTheGivenBillBesideItsList)
{
    CYsMoney bill = formBill(QStringLiteral("0011"));
    ASSERT_TRUE(save(bill)) << error().toStdString();
    std::unique_ptr<CQoDocTemplate> docTemplate(MakeAllocationBillTemplate());
    CQoOpenRequest item;
    item.caption = QStringLiteral("拨款单");
    item.key = CBkDoc::kTemplateKey;
    item.module = QoModuleCashier;
    CQoShowErrors quiet(&db, false);
    // A unit that does not exist yields no document at all, so a caller has to expect null.
    EXPECT_EQ(docTemplate->OpenWithConditions(item, {QStringLiteral("09"), QStringLiteral("2023"), QStringLiteral("0007")},
                                              false),
              nullptr);
    auto* opened = qobject_cast<CBkDoc*>(
        docTemplate->OpenWithConditions(item, {QStringLiteral("01"), QStringLiteral("202304"), QStringLiteral("0007")}, false));
    ASSERT_NE(opened, nullptr) << told.join(u'|').toStdString();
    // The document finds its views by class name; both must exist, since one template opens the
    // list and the form together.
    auto* shownList = qobject_cast<CBkListView*>(opened->FindView("CBkListView"));
    auto* shownForm = qobject_cast<CBkFrmView*>(opened->FindView("CBkFrmView"));
    ASSERT_TRUE(shownList && shownForm);
    EXPECT_EQ(shownList->SelectedNumbers(), QStringList{"0007"});
    EXPECT_EQ(qobject_cast<CQoEdit*>(shownForm->Ctrl(CBkFrmView::IdNumber))->text(), "0007");
    // The title shows that the card was built for this bill: payee 0011 has method 1, which makes
    // it a remittance voucher.
    EXPECT_EQ(opened->titleCell.text, "信汇凭证");
    // The opened document is not held by a smart pointer here, so the test closes it itself and
    // does not touch it or its views afterwards.
    opened->OnCloseDocument();
}

QOLT_ENGINE_SUITE(AllocationDocTest);
