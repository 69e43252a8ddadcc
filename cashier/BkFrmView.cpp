/*
 * Edits one allocation bill over the voucher card that its document draws. Input travels in a
 * loop: UpdateForm(1) reads the controls into the document's bill, accounts and card are reloaded
 * from that bill where needed, and UpdateForm(0) writes the bill back to the controls. Two copies
 * of the bill are shared with the document, the edited one and the one as loaded; their difference
 * decides whether there are unsaved changes, and the bill list is disabled while there are.
 * SaveBill stores or reviews the bill, then makes the saved copy the loaded one and refills the
 * list.
 */
#include "cashier/BkFrmView.h"

#include "accounts/AccountCombos.h"
#include "accounts/AccountLookup.h"
#include "accounts/CQoPrj.h"
#include "cashier/BankAccountCombos.h"
#include "cashier/BillPrint.h"
#include "cashier/BkBill.h"
#include "cashier/BkDoc.h"
#include "cashier/BkListView.h"
#include "cashier/YsBankDlg.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/QoWordCB.h"
#include "controls/lists/PeriodCombos.h"
#include "controls/lists/QoListCtrl.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TextPieces.h"
#include "shell/ModuleIds.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>

namespace {

constexpr int kPurposePhrases = 7961;

// Returns the same pointer in its own type, so a control can be created, numbered and assigned in
// one expression. Ctrl later finds the control by this id.
template <typename W>
W* withFormId(int id, W* w)
{
    SetCtrlId(w, id);
    return w;
}

} // namespace

CBkFrmView::CBkFrmView(CBkDoc* doc, QWidget* parent) : CVrlCardFrmView(kFormId, doc, parent), m_doc(doc)
{
    buildControls();
}

// The const_cast is needed because the lookup is handed a widget it may change, while this method
// is const.
QWidget* CBkFrmView::Ctrl(int id) const
{
    return FindCtrl(const_cast<CBkFrmView*>(this), id);
}

void CBkFrmView::buildControls()
{
    const auto edit = [this](int id, const QString& format, int limit, int width) {
        auto* e = withFormId(id, new CQoEdit(this));
        e->SetInputFormat(format, limit);
        e->resize(width, e->sizeHint().height());
        return e;
    };
    const auto label = [this](int id, const QString& text) { return withFormId(id, new QLabel(text, this)); };
    m_year = edit(IdYear, QStringLiteral("STRING DIGIT"), 4, 56);
    label(IdYearLabel, QStringLiteral("年"));
    m_month = edit(IdMonth, QStringLiteral("STRING DIGIT"), 2, 34);
    label(IdMonthLabel, QStringLiteral("月"));
    m_day = edit(IdDay, QStringLiteral("STRING DIGIT"), 2, 34);
    label(IdDayLabel, QStringLiteral("日"));
    m_number = edit(IdNumber, QStringLiteral("STRING DIGIT"), 5, 90);
    m_amount = edit(IdAmount, QStringLiteral("NUMBER"), 14, 160);
    m_amount->SetInputFormat(QStringLiteral("NUMBER"), 14, 2);
    m_payer = withFormId(IdPayer, new QComboBox(this));
    m_payer->setEditable(true);
    m_payee = withFormId(IdPayee, new QPushButton(QStringLiteral("…"), this));
    m_payee->resize(24, m_payee->sizeHint().height());
    m_purpose = withFormId(IdPurpose, new CQoWordCB(this));
    m_purpose->setEditable(true);
    m_auxGroup = withFormId(IdAuxGroup, new QComboBox(this));
    m_counterBook = withFormId(IdCounterBook, new QComboBox(this));
    m_counterBook->addItems({QStringLiteral("复式账科目"), QStringLiteral("单式账科目")});
    m_counter = edit(IdCounterAccount, QStringLiteral("STRING"), 300, 240);
    m_pickCounter = withFormId(IdPickCounter, new QPushButton(QStringLiteral("…"), this));
    m_pickCounter->resize(24, m_pickCounter->sizeHint().height());
    m_counterName = withFormId(IdCounterName, new QPlainTextEdit(this));
    m_counterName->setReadOnly(true);
    m_counterName->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_counterName->resize(300, 48);
    m_print = withFormId(IdPrint, new QPushButton(QStringLiteral("套打凭证(&P)"), this));
    m_save = withFormId(IdSave, new QPushButton(QStringLiteral("确认(&S)"), this));
    m_review = withFormId(IdReview, new QPushButton(QStringLiteral("审核(&F)"), this));
    m_cancel = withFormId(IdCancel, new QPushButton(QStringLiteral("取消(&X)"), this));
    for (QPushButton* b : {m_print, m_save, m_review, m_cancel})
        b->resize(b->sizeHint());

    // UpdateForm(0) sets m_showing while it fills the controls. The guard matters most for the
    // purpose box: editTextChanged also fires when code sets the text, and without the guard a
    // half-filled form would be read back into the bill.
    const auto changed = [this] {
        if (!m_showing)
            OnFieldChanged();
    };
    for (CQoEdit* e : {m_year, m_month, m_day, m_number, m_amount})
        connect(e, &QLineEdit::textEdited, this, changed);
    connect(m_purpose, &QComboBox::editTextChanged, this, changed);
    // activated reports a choice by the user, not a setCurrentIndex from UpdateForm(0). Text typed
    // into the editable box is not reported key by key; the next UpdateForm(1) picks it up.
    connect(m_payer, QOverload<int>::of(&QComboBox::activated), this, [this] {
        if (!m_showing)
            OnAccountChanged(0);
    });
    connect(m_payee, &QPushButton::clicked, this, [this] { OnChoosePayee(); });
    const auto counterChanged = [this] {
        if (!m_showing)
            OnCounterAccountChanged();
    };
    connect(m_counterBook, QOverload<int>::of(&QComboBox::activated), this, counterChanged);
    connect(m_auxGroup, QOverload<int>::of(&QComboBox::activated), this, counterChanged);
    connect(m_counter, &QLineEdit::textEdited, this, counterChanged);
    connect(m_pickCounter, &QPushButton::clicked, this, [this] { OnPickCounterAccount(); });
    connect(m_print, &QPushButton::clicked, this, [this] {
        if (auto* list = m_doc ? qobject_cast<CBkListView*>(m_doc->FindView("CBkListView")) : nullptr)
            list->RunCommand(CBkDoc::CmdOverlayPrint);
    });
    connect(m_save, &QPushButton::clicked, this, [this] { SaveBill(false); });
    connect(m_review, &QPushButton::clicked, this, [this] { SaveBill(true); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancelCommand(); });
}

// Fills the combo boxes before UpdateForm(0), because that call searches their items for the
// bill's payer and auxiliary group. Selecting a list row comes last, when the form is ready to
// show a bill.
void CBkFrmView::OnInitialUpdate()
{
    CVrlCardFrmView::OnInitialUpdate();
    CBkDoc* doc = m_doc;
    if (!doc)
        return;
    CQodbs* db = doc->Db();
    m_purpose->LoadPhrases(CQoWordCB::kPhraseParam, kPurposePhrases, db);
    m_purpose->lineEdit()->setMaxLength(100);
    // The payer is one of the unit's own bank accounts.
    QString payer = doc->bill.GetStr(CYsMoney::ColOwnAccount);
    m_payer->clear();
    FillOwnBankAccountCombo(1, m_payer, doc->GetUnitCode(), db, payer, 0);
    m_auxGroup->clear();
    // The blank first item stands for no group; UpdateForm(0) falls back to index 0 when the
    // remembered group is not found.
    m_auxGroup->addItem(QString());
    FillAuxiliaryGroupCombo(db, m_auxGroup);
    UpdateForm(0);

    auto* list = qobject_cast<CBkListView*>(doc->FindView("CBkListView"));
    if (!list)
        return;
    const QString number = doc->bill.GetStr(CYsMoney::ColNumber);
    // A bill already in the document keeps its row. Without a number, or when the number is not in
    // the list, the last row is selected instead.
    if (!number.isEmpty() && SelectListItemText(list, number, false) >= 0)
        return;
    if (list->topLevelItemCount() > 0) {
        QTreeWidgetItem* last = list->topLevelItem(list->topLevelItemCount() - 1);
        list->clearSelection();
        last->setSelected(true);
        list->scrollToItem(last);
    } else {
        // An empty list has no row to select, so no selection change would arrive and the handler
        // is called directly.
        list->OnSelChanged();
    }
}

void CBkFrmView::OnUpdate()
{
    CVrlCardFrmView::OnUpdate();
    placeControls();
}

// Lays the controls over the cells of the current card, so it has to run again after each rebuild:
// another payee can switch the card between 27 and 31 cells. Without cells there is nothing to
// place on.
void CBkFrmView::placeControls()
{
    CBkDoc* doc = m_doc;
    if (!doc || doc->cells.isEmpty())
        return;
    // A remittance card has four more cells before its tail.
    const int e = doc->IsRemittance() ? 4 : 0;
    // Cell numbers up to the payer are the same on both cards; later ones shift by e. The amount,
    // for example, is in cell 22 of a plain card and in cell 26 of a remittance card.
    const struct {
        QWidget* control;
        int cell, left, right;
    } places[] = {
        {m_year, 3, 10, -1},
        {Ctrl(IdYearLabel), 3, 70, -1},
        {m_month, 3, 110, -1},
        {Ctrl(IdMonthLabel), 3, 150, -1},
        {m_day, 3, 190, -1},
        {Ctrl(IdDayLabel), 3, 230, -1},
        {m_number, 5, 10, -1},
        {m_payer, 8, 10, 10},
        {m_amount, e + 22, 10, -1},
        {m_purpose, e + 24, 10, 10},
        {m_auxGroup, e + 25, 2, 2},
    };
    for (const auto& p : places)
        PlaceControl(p.control, p.cell, p.left, p.right);
    // Only the returned rectangles are used here. The second one, cell 23 or 27, supplies the left
    // edge and the bottom for the row of controls below the card.
    const QRect cells[] = {
        // The payee's account holder: the third cell of the payee block.
        doc->card.LayoutCells(nullptr, doc->titleCell, doc->cells, false, Qt::SolidLine, e == 4 ? 17 : 15),
        doc->card.LayoutCells(nullptr, doc->titleCell, doc->cells, false, Qt::SolidLine, e + 23),
    };
    const QRect holder = cells[0];
    m_payee->move(holder.right() - 10 - m_payee->width(), holder.top() + (holder.height() - m_payee->height()) / 2);
    // The counter account row 20 units below the card, the buttons 200 units right of it.
    const QPoint counterAt(cells[1].left(), cells[1].bottom() + 20);
    m_counterBook->move(counterAt);
    m_counter->move(m_counterBook->geometry().right() + 6, counterAt.y());
    m_pickCounter->move(m_counter->geometry().right() + 2, counterAt.y());
    m_counterName->move(m_pickCounter->geometry().right() + 6, counterAt.y());
    int x = m_counterName->geometry().right() + 200;
    for (QPushButton* b : {m_print, m_save, m_review, m_cancel}) {
        b->move(x, counterAt.y());
        x += b->width() + 6;
    }
    FitToControls();
}

// Nonzero toBill copies the controls into the bill, zero copies the bill into the controls.
// Reading does not reload what hangs on the bill: after a changed account the caller must call
// LoadAccount or LoadCounterAccount itself. Filling also writes to the document, namely
// counterBook and, when no group matches, the remembered auxiliary group.
void CBkFrmView::UpdateForm(int toBill)
{
    CBkDoc* doc = m_doc;
    if (!doc)
        return;
    CYsMoney& bill = doc->bill;
    if (toBill) {
        // Each part is padded with spaces to its full width, so year, month and day keep their
        // positions even while being typed. 2024, 3 and 5 give "2024 3 5", which the fill below
        // cuts into "2024", "3" and "5"; unpadded, "202435" would show month 35. SaveBill replaces
        // this text with the date that ParseDateText returns.
        bill.GetStr(CYsMoney::ColDate) = QStringLiteral("%1%2%3")
                                             .arg(m_year->text().trimmed(), 4)
                                             .arg(m_month->text().trimmed(), 2)
                                             .arg(m_day->text().trimmed(), 2);
        bill.GetDouble(CYsMoney::ColAmount) = StrToDouble(m_amount->text());
        bill.GetStr(CYsMoney::ColNumber) = m_number->text().trimmed();
        bill.GetStr(CYsMoney::ColSummary) = m_purpose->currentText().trimmed();
        bill.GetStr(CYsMoney::ColOwnAccount) = GetFirstWord(m_payer->currentText());
        doc->counterBook = m_counterBook->currentIndex() == 1 ? 1 : 0;
        // The bill stores the book as 2 for the cashier's accounts and 1 for the accounting
        // accounts, while counterBook and the combo index use 1 and 0.
        bill.SetInt(CYsMoney::ColAccountBook, doc->counterBook == 1 ? 2 : 1);
        // The payee unit (group 2) is the bill's own; the counter account brings the others.
        const QString payeeUnit = bill.GetStr(CYsMoney::ColAux0 + 2);
        bill.SetBillCounterAccount(m_counter->text().trimmed());
        // The saved payee unit returns only if setting the counter account left group 2 empty; a
        // unit that came with the counter account wins.
        if (bill.GetStr(CYsMoney::ColAux0 + 2).isEmpty())
            bill.GetStr(CYsMoney::ColAux0 + 2) = payeeUnit;
        const QString chosen = m_auxGroup->currentText();
        const QChar letter = chosen.isEmpty() ? QChar() : chosen.at(0);
        // The group is remembered as a number taken from the item's first letter: "A" gives 0, "C"
        // gives 2, "O" gives 14. The blank item yields a null character, which lies outside the
        // range and becomes "-1".
        doc->choices.auxGroup =
            letter >= u'A' && letter <= u'O' ? QString::number(letter.unicode() - u'A') : QStringLiteral("-1");
        return;
    }
    m_showing = true;
    const double amount = bill.GetDouble(CYsMoney::ColAmount);
    // Only a text of another value is rewritten: "0" and "0." are the start of "0.5" and stay.
    if (std::fabs(StrToDouble(m_amount->text()) - amount) > 0.000001)
        m_amount->setText(amount == 0 ? QString() : DoubleToText(amount));
    const QString date = bill.GetStr(CYsMoney::ColDate);
    m_year->setText(date.mid(0, 4).trimmed());
    m_month->setText(date.mid(4, 2).trimmed());
    m_day->setText(date.mid(6, 2).trimmed());
    m_number->setText(bill.GetStr(CYsMoney::ColNumber));
    m_purpose->setEditText(bill.GetStr(CYsMoney::ColSummary));
    const QString payer = bill.GetStr(CYsMoney::ColOwnAccount).trimmed();
    // Items are compared by their first word, the same part that is read back into the bill. A
    // payer that is not among the items is shown as its bare code, so the next read returns the
    // same code and does not lose it. An empty payer skips the search and clears the text.
    int at = -1;
    for (int i = 0; i < m_payer->count() && at < 0 && !payer.isEmpty(); ++i)
        if (GetFirstWord(m_payer->itemText(i)) == payer)
            at = i;
    if (at >= 0)
        m_payer->setCurrentIndex(at);
    else
        m_payer->setEditText(payer);
    doc->counterBook = bill.GetInt(CYsMoney::ColAccountBook) == 2 ? 1 : 0;
    m_counterBook->setCurrentIndex(doc->counterBook);
    m_counter->setText(AllocationCounterKey(bill));
    m_counterName->setPlainText(doc->counterAccount.GetName());
    const int group = StrToInt(doc->choices.auxGroup);
    int item = -1;
    // The test for an empty text comes first so that a missing choice is not mistaken for group 0,
    // letter A. Group 2, for example, looks for the first item starting with "C".
    if (!doc->choices.auxGroup.isEmpty() && group >= 0 && group < 15)
        for (int i = 0; i < m_auxGroup->count() && item < 0; ++i)
            if (m_auxGroup->itemText(i).startsWith(QChar(u'A' + group)))
                item = i;
    if (item < 0) {
        doc->choices.auxGroup = QStringLiteral("-1");
        item = 0;
    }
    // With no items at all the minimum is -1, which Qt takes as no selection.
    m_auxGroup->setCurrentIndex(qMin(item, m_auxGroup->count() - 1));
    m_showing = false;
}

// Returns 1 when the bill cannot be edited and 0 when it can. A bill with a voucher month or a
// reviewer, or one that does not exist, can be neither edited nor reviewed. Otherwise review needs
// right 73, and editing needs right 50 and the current operator to be the bill's maker.
int CBkFrmView::UpdateControlStates()
{
    CBkDoc* doc = m_doc;
    if (!doc)
        return 1;
    const CYsMoney& bill = doc->bill;
    bool editable = false, reviewable = false;
    if (bill.GetStr(CYsMoney::ColVoucherMonth).trimmed().isEmpty() && doc->billExists == 1
        && bill.GetStr(CYsMoney::ColReviewer).trimmed().isEmpty()) {
        reviewable = GetQoListServices().CheckModuleRight(QoModuleCashier, 73, false) != 0;
        editable = GetQoListServices().CheckModuleRight(QoModuleCashier, 50, false) != 0
            && bill.GetStr(CYsMoney::ColMaker).trimmed() == GetCurrentOperatorCode();
    }
    for (CQoEdit* e : {m_year, m_month, m_day, m_number, m_amount})
        e->setReadOnly(!editable);
    for (QWidget* w : std::initializer_list<QWidget*>{m_purpose, m_payer, m_payee})
        w->setEnabled(editable);
    // Someone who may only review can still set the counter account, while the date, number,
    // amount, purpose and both parties stay locked.
    const bool counter = editable || reviewable;
    m_counterBook->setEnabled(counter);
    m_counter->setReadOnly(!counter);
    m_pickCounter->setEnabled(counter);
    m_review->setEnabled(reviewable);
    m_save->setEnabled(editable);
    m_print->setEnabled(!bill.GetStr(CYsMoney::ColReviewer).trimmed().isEmpty());
    return editable ? 0 : 1;
}

// Reads the controls first, so asking the question also updates the document's bill. A difference
// counts only while the printed value is the same in both copies.
bool CBkFrmView::HasUnsavedChanges()
{
    CBkDoc* doc = m_doc;
    if (!doc)
        return false;
    UpdateForm(1);
    return doc->bill.Differs(doc->loaded)
        && doc->bill.GetInt(CYsMoney::ColPrinted) == doc->loaded.GetInt(CYsMoney::ColPrinted);
}

// Typed values go into the bill before the query, so that the accounts are looked up by what the
// form shows now. The read-only flag and the placement follow because both depend on the result.
void CBkFrmView::Refresh()
{
    CBkDoc* doc = m_doc;
    if (!doc)
        return;
    UpdateForm(1);
    doc->QueryRows();
    doc->SetReadOnlyFlag(doc->IsReadOnly());
    OnUpdate();
    update();
}

// Redraws from what the document already holds, without loading accounts again; callers load
// whatever changed beforehand. It also places the controls again, since the number of cells may
// differ.
void CBkFrmView::rebuildCard()
{
    CBkDoc* doc = m_doc;
    if (!doc)
        return;
    doc->BuildCard();
    doc->SetReadOnlyFlag(doc->IsReadOnly());
    OnUpdate();
    update();
}

// Disabling the list keeps the user from moving to another bill while this one has unsaved
// changes. Saving or cancelling calls this again to release it.
void CBkFrmView::UpdateListState()
{
    if (QWidget* list = m_doc ? m_doc->FindView("CBkListView") : nullptr)
        list->setEnabled(!HasUnsavedChanges());
}

void CBkFrmView::OnOkCommand()
{
    SaveBill(false);
}

void CBkFrmView::OnCancelCommand()
{
    // The selected bill again, as stored.
    if (auto* list = m_doc ? qobject_cast<CBkListView*>(m_doc->FindView("CBkListView")) : nullptr)
        list->OnSelChanged();
    UpdateListState();
}

// The bill has to be read before the card is rebuilt, because the card is drawn from the bill and
// not from the controls.
void CBkFrmView::OnFieldChanged()
{
    if (!m_doc)
        return;
    UpdateForm(1);
    rebuildCard();
    UpdateForm(0);
    UpdateListState();
}

// Side 0 is the payer, 1 the payee. The account code must already be in the bill when LoadAccount
// runs: UpdateForm(1) puts the payer's there, OnChoosePayee the payee's.
void CBkFrmView::OnAccountChanged(int side)
{
    if (!m_doc)
        return;
    UpdateForm(1);
    m_doc->LoadAccount(side);
    rebuildCard();
    UpdateForm(0);
    UpdateListState();
}

void CBkFrmView::OnChoosePayee()
{
    CBkDoc* doc = m_doc;
    if (!doc)
        return;
    UpdateForm(1);
    const QString code = doc->bill.GetStr(CYsMoney::ColPartyAccount);
    // Without a payee the dialog starts on type 1, otherwise on the type of the present payee
    // account.
    const int type = code.isEmpty() ? 1 : doc->accounts[1].GetInt(CYsBank::ColType);
    CYsBankDlg dlg(doc->Db(), 1, code, type, this);
    // Only counterpart accounts are offered.
    dlg.excludedTypes = {5, 2};
    dlg.SetPurpose(2);
    if (dlg.exec() != QDialog::Accepted)
        return;
    doc->accounts[1] = CYsBank(dlg.Record());
    // No control holds the payee code, so it is written to the bill here; the UpdateForm(1) inside
    // OnAccountChanged leaves it alone.
    doc->bill.GetStr(CYsMoney::ColPartyAccount) = doc->accounts[1].GetCode();
    OnAccountChanged(1);
}

// Serves the book, the auxiliary group and the account text alike, since UpdateForm(1) stores all
// three before LoadCounterAccount uses them. The second UpdateForm then shows the name of the
// account just loaded.
void CBkFrmView::OnCounterAccountChanged()
{
    if (!m_doc)
        return;
    UpdateForm(1);
    m_doc->LoadCounterAccount();
    UpdateForm(0);
    rebuildCard();
    UpdateListState();
}

void CBkFrmView::OnPickCounterAccount()
{
    CBkDoc* doc = m_doc;
    if (!doc)
        return;
    UpdateForm(1);
    QString key = AllocationCounterKey(doc->bill);
    const int book = doc->bill.GetInt(CYsMoney::ColAccountBook) == 2 ? QoAccountCashier : QoAccountLedger;
    if (!PickAccount(doc->GetUnitCode(), doc->Db(), book, 1, true, key, -1, this))
        return;
    // setText does not emit textEdited, so OnCounterAccountChanged is not triggered and its steps
    // are carried out here. When the picker returns false, the account text stays as it was.
    m_counter->setText(key);
    UpdateForm(1);
    doc->LoadCounterAccount();
    UpdateForm(0);
    rebuildCard();
    UpdateListState();
    m_counter->setFocus();
}

// A focus of 0 shows the message and leaves the focus where it is.
void CBkFrmView::showError(const QString& text, int focus)
{
    QoShowMessage(text, QoMsgKind::Error);
    if (QWidget* w = focus ? Ctrl(focus) : nullptr)
        w->setFocus();
}

// Saves the bill, or reviews it when review is true, and returns whether that succeeded. On
// failure the loaded copy and the remembered choices stay as they were, so the form still counts
// its changes as unsaved.
bool CBkFrmView::SaveBill(bool review)
{
    CBkDoc* doc = m_doc;
    if (!doc)
        return false;
    UpdateForm(1);
    auto* list = qobject_cast<CBkListView*>(doc->FindView("CBkListView"));
    const QList<QTreeWidgetItem*> rows = list ? list->selectedItems() : QList<QTreeWidgetItem*>();
    // The selected row decides between a new and an existing bill, so there must be exactly one. A
    // missing list gives no rows and ends here too, which is why the list is used without a check
    // further down.
    if (rows.size() != 1) {
        showError(QStringLiteral("列表 框中没有唯一的选择项！"), 0);
        return false;
    }
    const bool isNew = rows.first()->text(CBkListView::ColNumber) == CBkListView::NewRowText();
    QString date;
    QString why;
    if (!ParseDateText(m_month, m_year, m_day, date, &why)) {
        showError(why, IdYear);
        return false;
    }
    // Works on a copy, so a failed save leaves nothing it altered in the document's bill.
    CYsMoney bill = doc->bill;
    bill.GetStr(CYsMoney::ColDate) = date;
    CQodbs* db = doc->Db();
    CQoShowErrors quiet(db, false);
    QoBkSaveResult result;
    // A new bill passes no earlier state; an existing one passes the bill as loaded. On failure
    // result.focus names the control to return to.
    if (!SaveAllocationBill(db, doc->GetUnitCode(), bill, isNew ? nullptr : &doc->loaded, review, result)) {
        showError(db->GetLastError(), result.focus);
        return false;
    }
    doc->bill = bill;
    if (isNew)
        doc->choices.newDate = bill.GetStr(CYsMoney::ColDate);
    // The list shows every allocation bill of the saved bill's month.
    doc->choices.period = bill.GetStr(CYsMoney::ColMonth);
    // The filters are cleared along with the period so that none of them can hide the bill just
    // saved when the list is filled again.
    doc->choices.subKind = QString();
    doc->choices.notPrinted = QStringLiteral("0");
    doc->choices.payeeUnit = QString();
    doc->choices.payer = bill.GetStr(CYsMoney::ColOwnAccount);
    doc->choices.counterAccount = bill.GetStr(CYsMoney::ColAccount);
    // The number is kept apart because refilling the list and changing the selection may put
    // another bill into the document, while printing and scrolling below still need this one.
    const QString number = bill.GetStr(CYsMoney::ColNumber);
    doc->loaded = bill;
    list->FillItems();
    SelectListItemText(list, number, false);
    // The question appears only when printing after saving is switched on. No and Cancel both just
    // skip the print; the bill is already stored.
    if (doc->printAfterSave
        && QoAskQuestion(QStringLiteral("要套打银行凭证吗？"), QoMsgYesNoCancel) == QoAnswerYes)
        PrintAllocationBill(doc->GetUnitCode(), doc->choices.period, number, db);
    if (isNew) {
        // Ready for the next bill: its number follows, its date stays.
        list->clearSelection();
        const int last = list->topLevelItemCount() - 1;
        if (last >= 0 && list->topLevelItem(last)->text(CBkListView::ColNumber) == CBkListView::NewRowText())
            list->topLevelItem(last)->setSelected(true);
        // value(0) gives a null pointer when no row matches, so the scroll is simply skipped.
        if (QTreeWidgetItem* saved = list->findItems(number, Qt::MatchExactly).value(0))
            list->scrollToItem(saved);
    }
    UpdateListState();
    m_payee->setFocus();
    return true;
}

// Return and the keypad's Enter first store the typed values, so that OnEnterKey works on the
// current bill; accepting the event keeps it from going on to parent widgets.
void CBkFrmView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        UpdateForm(1);
        OnEnterKey();
        event->accept();
        return;
    }
    CVrlCardFrmView::keyPressEvent(event);
}

bool CBkFrmView::OnViewCommand(int commandId)
{
    switch (commandId) {
    case QoCmd::Refresh:
        if (auto* list = m_doc ? qobject_cast<CBkListView*>(m_doc->FindView("CBkListView")) : nullptr)
            list->RunCommand(QoCmd::Refresh);
        return true;
    case CBkDoc::CmdOverlayPrint:
        // click() does nothing on a disabled button, so the command obeys the same rule as the
        // button: only a bill with a reviewer can be printed.
        m_print->click();
        return true;
    default: return CVrlCardFrmView::OnViewCommand(commandId);
    }
}
