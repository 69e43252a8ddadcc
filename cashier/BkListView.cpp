/*
 * Lists the allocation bills, loads the selected one into the document that list and form share,
 * and runs the commands on the selected numbers. OnSelChanged takes the form's controls into the
 * document's bill, replaces that bill and shows the new one, so a selection is what moves data
 * between database, document and form. Commands come in through RunCommand, ask IsCmdAllowed
 * again, and then refill the list and restore the selection by number. While m_filling is set,
 * selection changes are ignored.
 */
#include "cashier/BkListView.h"

#include "cashier/BillPrint.h"
#include "cashier/BillVoucherMaker.h"
#include "cashier/BkBill.h"
#include "cashier/BkDoc.h"
#include "cashier/BkFrmView.h"
#include "codetables/PeriodChecks.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "shell/ModuleIds.h"

#include <QMenu>

namespace {

constexpr int kMakeRight = 50;
constexpr int kReviewRight = 73;

void showListError(const QString& text)
{
    QoShowMessage(text, QoMsgKind::Error);
}

} // namespace

CBkListView::CBkListView(CBkDoc* doc, QWidget* parent) : CQoListView(parent), m_doc(doc)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setRootIsDecorated(false);
    if (doc) {
        SetDb(doc->Db());
        doc->AddView(this);
    }
}

CBkListView::~CBkListView()
{
    // The pointer is null once the document is gone, so a list that outlives its document has
    // nothing to unregister from.
    if (m_doc)
        m_doc->RemoveView(this);
}

// Looked up by class name on each call, so the list keeps no pointer to the form; the result is
// null without a document or an attached form, and callers test it.
CBkFrmView* CBkListView::Form() const
{
    return m_doc ? qobject_cast<CBkFrmView*>(m_doc->FindView("CBkFrmView")) : nullptr;
}

QStringList CBkListView::SelectedNumbers() const
{
    QStringList numbers;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = topLevelItem(i);
        // The new-bill row has no stored bill behind it and is left out, so the result can be
        // shorter than the selection and even empty.
        if (item->isSelected() && item->text(ColNumber) != NewRowText())
            numbers << item->text(ColNumber);
    }
    return numbers;
}

bool CBkListView::mayMakeBills() const
{
    return GetQoListServices().CheckModuleRight(QoModuleCashier, kMakeRight, false) != 0;
}

bool CBkListView::formHasChanges() const
{
    CBkFrmView* form = Form();
    return form && form->HasUnsavedChanges();
}

void CBkListView::OnInitialUpdate()
{
    if (m_doc)
        SetDb(m_doc->Db());
    setAllColumnsShowFocus(true);
    Rebuild();
}

void CBkListView::DefineColumns(QList<int>& widths, QStringList& captions)
{
    widths = {60, 40, 40, 150};
    captions = {QStringLiteral("单号"), QStringLiteral("制作"), QStringLiteral("审核"), QStringLiteral("会计凭证")};
}

void CBkListView::GetIconIds(QList<unsigned>& ids)
{
    ids = {unsigned(CBkDoc::kTemplateKey), 581, 575, 576};
}

void CBkListView::FillItems()
{
    // Clearing the tree can report a selection change; with the flag set OnSelChanged returns at
    // once and the document's bill stays as it is.
    m_filling = true;
    clear();
    CQodbs* db = Db();
    if (m_doc && db) {
        const CBkDoc& doc = *m_doc;
        const QString where = BuildAllocationListFilter(doc.GetUnitCode(), doc.choices.period, doc.choices.subKind,
                                                        doc.choices.notPrinted == QLatin1String("1"), doc.choices.payeeUnit);
        QList<CQords> bills;
        CYsMoney scratch;
        scratch.SumBillsByNumber(where, bills, db);
        for (const CQords& row : std::as_const(bills)) {
            const CYsMoney bill(row);
            const QString month = bill.GetStr(CYsMoney::ColVoucherMonth).trimmed();
            const QString voucher = month.isEmpty()
                ? QString()
                : QStringLiteral("%1_%2").arg(month, bill.GetStr(CYsMoney::ColVoucher).trimmed());
            // Printed adds 2 and a voucher month adds 1, giving 0 to 3 to go with the four icon
            // ids: a printed bill without a voucher gets 2, with one 3.
            const int image = (bill.GetInt(CYsMoney::ColPrinted) > 0 ? 2 : 0) + (month.isEmpty() ? 0 : 1);
            AddRow({bill.GetStr(CYsMoney::ColNumber).trimmed(), bill.GetStr(CYsMoney::ColMaker).trimmed(),
                    bill.GetStr(CYsMoney::ColReviewer).trimmed(), voucher},
                   image);
        }
        if (mayMakeBills())
            AddRow({NewRowText(), QString(), QString(), QString()}, 0);
    }
    m_filling = false;
}

void CBkListView::BuildContextMenu(QMenu* menu)
{
    // Cut only marks the place where the commands go in and is itself removed by the loop at the
    // end, so the insertions have to come first.
    QAction* cut = FindMenuCommand(menu, QoCmd::Cut);
    const auto before = [&](int id, const QString& text) { menu->insertAction(cut, MakeCommandAction(menu, id, text)); };
    before(CBkDoc::CmdOverlayPrint, QStringLiteral("套打凭证"));
    before(CmdReview, QStringLiteral("审核"));
    before(CmdCancelReview, QStringLiteral("取消审核"));
    before(CBkDoc::CmdMakeVouchers, QStringLiteral("生成记账凭证"));
    menu->insertSeparator(cut);
    // Whether a saved bill is offered for printing onto its bank form at once.
    QAction* printAfterSave = MakeCommandAction(menu, CBkDoc::CmdPrintAfterSave, QStringLiteral("保存后套打"));
    printAfterSave->setCheckable(true);
    printAfterSave->setChecked(m_doc && m_doc->printAfterSave);
    menu->insertAction(cut, printAfterSave);
    for (int id : {int(QoCmd::New), int(QoCmd::Open), int(QoCmd::Modify), int(QoCmd::Cut), int(QoCmd::Copy),
                   int(QoCmd::Paste)}) {
        if (QAction* a = FindMenuCommand(menu, id))
            menu->removeAction(a);
    }
}

int CBkListView::IsCmdAllowed(int commandId)
{
    const QStringList numbers = SelectedNumbers();
    int selected = 0;
    for (int i = 0; i < topLevelItemCount(); ++i)
        selected += topLevelItem(i)->isSelected() ? 1 : 0;
    switch (commandId) {
    // Rows and bill numbers are counted apart: with just the new-bill row selected, selected is 1
    // but numbers is empty, which bars deletion.
    case QoCmd::Delete: return mayMakeBills() && selected == 1 && numbers.size() == 1;
    case CBkDoc::CmdMakeVouchers:
    case CBkDoc::CmdOverlayPrint: return selected >= 1;
    case CmdReview:
    case CmdCancelReview:
        return selected >= 1 && GetQoListServices().CheckModuleRight(QoModuleCashier, kReviewRight, false) != 0;
    default: return 1;
    }
}

void CBkListView::OnSelChanged()
{
    if (m_filling || !m_doc)
        return;
    CBkDoc& doc = *m_doc;
    CBkFrmView* form = Form();
    // This writes the controls into doc.bill, so it must come before the bill is replaced;
    // afterwards it would put the old entries into the new bill.
    if (form)
        form->UpdateForm(1);
    int selected = 0;
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->isSelected()) {
            ++selected;
            item = topLevelItem(i);
        }
    }
    const QString unit = doc.GetUnitCode();
    const QString period = doc.choices.period;
    if (selected != 1) {
        // No bill or several: the form goes empty (nothing to save or review there), unless it
        // is empty already.
        doc.bill = CYsMoney();
        doc.billExists = 0;
        if (doc.loaded.GetStr(CYsMoney::ColDate).isEmpty())
            return;
    } else if (item->text(ColNumber) == NewRowText()) {
        // A new bill: the date of new bills, the next number, the payer and counter account of
        // the last bill.
        CYsMoney fresh;
        fresh.GetStr(CYsMoney::ColDate) = doc.choices.newDate;
        fresh.GetStr(CYsMoney::ColOwnAccount) = doc.choices.payer;
        fresh.SetBillCounterAccount(doc.choices.counterAccount);
        QString number;
        // If no number can be had the field stays blank; billExists is still set to 1 below, for a
        // new bill as for a stored one.
        if (Db() && CYsMoney::NextBillNumber(number, unit, 0, -1, period, Db()))
            fresh.GetStr(CYsMoney::ColNumber) = number;
        fresh.GetStr(CYsMoney::ColMaker) = GetCurrentOperatorCode();
        doc.bill = fresh;
        doc.billExists = 1;
    } else {
        CYsMoney stored;
        doc.billExists = Db() && LoadAllocationBill(Db(), unit, period, item->text(ColNumber), stored) > 0 ? 1 : 0;
        doc.bill = doc.billExists ? stored : CYsMoney();
    }
    const int book = doc.bill.GetInt(CYsMoney::ColAccountBook);
    // The book must be 1 or 2. Another value is replaced by the opposite of the document's counter
    // book: 1 gives 2, everything else gives 1.
    if (book != 1 && book != 2)
        doc.bill.SetInt(CYsMoney::ColAccountBook, doc.counterBook == 1 ? 2 : 1);
    if (form)
        form->UpdateForm(0);
    doc.LoadCounterAccount();
    if (form) {
        form->UpdateForm(0);
        form->Refresh();
    } else {
        doc.QueryRows();
    }
    // The copy is taken last, after the book default and the counter account, so that values set
    // while loading belong to the loaded state and are not a difference from it.
    doc.loaded = doc.bill;
    if (form)
        form->UpdateForm(0);
}

// Refilling drops the selection, so it is restored by number. By then m_filling is false again,
// and the restored selection can reach OnSelChanged and load the bill afresh.
void CBkListView::reloadSelecting(const QStringList& numbers)
{
    FillItems();
    SelectListItemsByTexts(this, numbers);
}

void CBkListView::OnReview(bool cancel)
{
    if (!m_doc || !IsCmdAllowed(cancel ? CmdCancelReview : CmdReview))
        return;
    const QStringList numbers = SelectedNumbers();
    CQodbs* db = Db();
    CQoShowErrors quiet(db, false);
    // On failure the list is left as it was, selection included; success refills it to show the
    // changed reviewers.
    if (!ReviewAllocationBills(db, m_doc->GetUnitCode(), m_doc->choices.period, numbers, cancel)) {
        showListError(db->GetLastError());
        return;
    }
    reloadSelecting(numbers);
}

void CBkListView::OnOverlayPrint()
{
    if (!m_doc || !IsCmdAllowed(CBkDoc::CmdOverlayPrint))
        return;
    QString reviewer;
    const int common = GetListSelCommonValue(ColReviewer, this, reviewer);
    const QString refusal = CheckAllocationPrintReviewers(common, reviewer);
    if (!refusal.isEmpty()) {
        showListError(refusal);
        return;
    }
    const QStringList numbers = SelectedNumbers();
    PrintAllocationBills(Db(), m_doc->GetUnitCode(), m_doc->choices.period, numbers);
    // The list is refilled whatever came of the printing, because the printed mark decides the
    // icon.
    reloadSelecting(numbers);
}

void CBkListView::OnMakeVouchers()
{
    if (!m_doc || !IsCmdAllowed(CBkDoc::CmdMakeVouchers))
        return;
    // The keys below carry bill numbers, not the form's entries, so unsaved changes would not be
    // handed over, and the refill afterwards could replace them.
    if (formHasChanges()) {
        showListError(QStringLiteral("当前单据已被修改，请先“确认”或“取消”修改！"));
        return;
    }
    const QStringList numbers = SelectedNumbers();
    QList<QoBillKey> keys;
    for (const QString& number : numbers)
        keys << QoBillKey{0, -1, number};
    // The list is empty when just the new-bill row is selected, which IsCmdAllowed lets through
    // for this command.
    if (keys.isEmpty())
        return;
    QString unit = m_doc->GetUnitCode();
    if (MakeVouchersFromBills(Db(), &unit, 0, keys, this))
        reloadSelecting(numbers);
}

void CBkListView::OnDelete()
{
    if (!m_doc || !IsCmdAllowed(QoCmd::Delete))
        return;
    if (formHasChanges()) {
        showListError(QStringLiteral("当前单据已被修改，请先“确认”或“取消”修改！"));
        return;
    }
    const QString period = m_doc->choices.period;
    QString closed;
    // A period longer than four characters, such as 202403, must be open; otherwise closed holds
    // the text to show.
    if (period.size() > 4 && !CheckPeriodOpen(period, &closed)) {
        showListError(closed);
        return;
    }
    // IsCmdAllowed has made sure that exactly one bill is selected, so value(0) is its number.
    const QString number = SelectedNumbers().value(0);
    if (QoAskQuestion(QStringLiteral("真的要删除%1月份第%2号单据吗？").arg(period, number), QoMsgYesNoCancel) != QoAnswerYes)
        return;
    CQodbs* db = Db();
    CQoShowErrors quiet(db, false);
    if (!DeleteAllocationBill(db, m_doc->GetUnitCode(), period, number)) {
        showListError(db->GetLastError());
        return;
    }
    FillItems();
    SelectListItemText(this, number, true);
}

bool CBkListView::RunCommand(int commandId)
{
    // A command handled here returns true even when its method refuses it, so the base class does
    // not get to run it as well.
    switch (commandId) {
    case CmdReview: OnReview(false); return true;
    case CmdCancelReview: OnReview(true); return true;
    case CBkDoc::CmdOverlayPrint: OnOverlayPrint(); return true;
    case CBkDoc::CmdMakeVouchers: OnMakeVouchers(); return true;
    case QoCmd::Delete: OnDelete(); return true;
    case CBkDoc::CmdPrintAfterSave: return m_doc && m_doc->OnCommand(commandId);
    default: return CQoListView::RunCommand(commandId);
    }
}
