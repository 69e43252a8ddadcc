/*
 * Shows the bills of one kind as a filtered list and runs the commands on its selected rows. The
 * document takes the kind and unit from its opening request; the view joins them with the stored
 * conditions in one filter structure, which the list reads through a pointer. A changed combo
 * writes its value there and refills the list. A row's first cell holds the bill's number text and
 * its hidden data the unit and year, and from these the commands build the keys for the database.
 * Commands that change bills refill the list afterwards and find their rows again by text.
 */
#include "cashier/XmZpDoc.h"

#include "accounts/CwDataType.h"
#include "cashier/BankAccountCombos.h"
#include "cashier/BillVoucherMaker.h"
#include "cashier/BillKindCombos.h"
#include "cashier/BillKinds.h"
#include "cashier/BillListChanges.h"
#include "cashier/BillPrint.h"
#include "codetables/UnitSelector.h"
#include "views/CardPageSetupDlg.h"
#include "views/VrlCard.h"
#include "cashier/YsBank.h"
#include "cashier/YsMoney.h"
#include "cashier/ZpPrint.h"
#include "codetables/CQodw.h"
#include "codetables/PeriodChecks.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/lists/PeriodCombos.h"
#include "documents/ConditionFields.h"
#include "documents/DocTemplate.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/DateText.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TextPieces.h"
#include "ledger/CCwBill.h"
#include "shell/ModuleIds.h"
#include "shell/QoLog.h"
#include "views/PrintSetDlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>

namespace {

// The register's remembered query as its condition list stores it: the issue date's parts,
// the sub-kind, the account and the flag; an empty number reads 0.
struct RegisterConditions {
    QString year;
    QString month;
    QString day;
    // A negative sub-kind means no restriction to one. The view sets -1 together with the first
    // combo entry, while a first opening without stored conditions starts with sub-kind 0.
    int subKind = 0;
    QString account;
    int flag = 0;
};

using RC = RegisterConditions;
// SaveConditions and FillForm both go through this table, for writing as well as reading, so a
// field's position in the stored list is defined once. A new field needs its index here and room
// within kConditionCount.
const QoConditionField<RC> kRegisterFields[] = {
    {CXmZpDoc::CondYear, &RC::year},       {CXmZpDoc::CondMonth, &RC::month},
    {CXmZpDoc::CondDay, &RC::day},         {CXmZpDoc::CondSubKind, &RC::subKind},
    {CXmZpDoc::CondAccount, &RC::account}, {CXmZpDoc::CondFlag, &RC::flag},
};

// A function-local static is built at first use, so a runner can be installed even while other
// static objects are still being initialised. It is handed out by reference because
// SetBillDialogRunner replaces it in place.
QoBillDialogRunner& billDialogRunner()
{
    static QoBillDialogRunner runner;
    return runner;
}

// Bill rows take the values 0 to 3, from printed (2) plus booked (1), so the total row gets the
// next one.
enum { ImageTotal = 4 };

// Rows that name no bill (the total row) have an empty first column.
QStringList selectedTexts(QTreeWidget* list)
{
    QStringList texts;
    // The texts come in list order, not in the order of clicking. listedBills walks the rows the
    // same way, so the nth text here and the nth key there name the same row.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->isSelected())
            texts << list->topLevelItem(i)->text(0);
    }
    return texts;
}

void showError(const QString& text)
{
    QoShowMessage(text, QoMsgKind::Error);
}

// No and Cancel both count as a refusal, so callers go on only after an explicit yes.
bool askYes(const QString& text)
{
    return QoAskQuestion(text, QoMsgYesNoCancel) == QoAnswerYes;
}

} // namespace

// Hands back the runner installed before, so a caller that replaces it for a while can put it
// back. The moved-from static is assigned at once and is never left in its unspecified state.
QoBillDialogRunner SetBillDialogRunner(QoBillDialogRunner runner)
{
    QoBillDialogRunner previous = std::move(billDialogRunner());
    billDialogRunner() = std::move(runner);
    return previous;
}

// ----------------------------------------------------------------------------- the list

CXmZpList::CXmZpList(QoBillListFilters* filters, QWidget* parent)
    : CQoListCtrl(parent), m_filters(filters)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setRootIsDecorated(false);
}

void CXmZpList::BuildContextMenu(QMenu* menu)
{
    const int kind = m_filters->kind;
    // With fewer than five entries value(4) yields null, and insertAction then appends the command
    // instead of inserting it.
    menu->insertAction(menu->actions().value(4), MakeCommandAction(menu, CmdReview, QStringLiteral("审核")));
    // Cut is the anchor for the bill commands below. It is itself removed at the end, so the
    // insertions must all come before the removal loop.
    QAction* cut = FindMenuCommand(menu, QoCmd::Cut);
    const auto before = [&](int id, const QString& text) { menu->insertAction(cut, MakeCommandAction(menu, id, text)); };
    before(CmdOverlayPrint, kind == 1 ? QStringLiteral("套打支票") : QStringLiteral("套打"));
    before(CmdOverlayPreview, QStringLiteral("套打预览"));
    if (kind == 1 || kind == 2)
        before(CmdPrintSlipOrBills, kind == 1 ? QStringLiteral("套打进账单") : QStringLiteral("打印单据"));
    before(CmdVoucher, QStringLiteral("生成记账凭证"));
    for (int id : {int(QoCmd::Open), int(QoCmd::Cut), int(QoCmd::Copy), int(QoCmd::Paste)}) {
        if (QAction* a = FindMenuCommand(menu, id))
            menu->removeAction(a);
    }
}

// The selected texts decide what may run. An empty first text or last text means the total row,
// which stands for no bill.
int CXmZpList::IsCmdAllowed(int commandId)
{
    const QStringList texts = selectedTexts(this);
    switch (commandId) {
    case QoCmd::Open:
    case QoCmd::Modify:
    case CmdOverlayPrint:
    case CmdOverlayPreview:
        return texts.size() == 1 && !texts.first().isEmpty();
    case QoCmd::Delete:
    case CmdReview:
    case CmdVoucher:
        // Testing the last text is enough: FillItems adds the total row last, so if it were
        // selected along with bills it would come last here too.
        return !texts.isEmpty() && !texts.last().isEmpty();
    case CmdPrintSlipOrBills: {
        if (texts.isEmpty() || texts.first().isEmpty())
            return 0;
        if (m_filters->kind == 2)
            return 1;
        // For kind 1 this command prints the deposit slip of a single cheque, so several selected
        // rows are refused. For kind 2 it prints any number of bills.
        if (m_filters->kind != 1 || texts.size() != 1)
            return 0;
        // The parser takes the number by reference and may rewrite it, hence the copy. Among the
        // cheques only those of sub-kind 1 have this command.
        QString number = texts.first();
        CYsMoney parser;
        return parser.ParseBillNumberText(1, number) == 1;
    }
    case QoCmd::Copy:
    case QoCmd::Cut:
    case QoCmd::Paste:
        return 0;
    default:
        return 1;
    }
}

void CXmZpList::GetIconIds(QList<unsigned>& ids)
{
    ids = {unsigned(CXmZpDoc::kTemplateKey), 581, 575, 576, 542};
}

int CXmZpList::GetRegName(int& id, QString& title)
{
    title = GetBillKindCaption(m_filters->kind, m_filters->subKind);
    // The id follows the filter, so different choices register under different ids: kind 2 with
    // sub-kind 1 gives 10221, and kind 2 without a chosen sub-kind (-1) gives 10219.
    id = 10200 + 10 * m_filters->kind + m_filters->subKind;
    return 1;
}

void CXmZpList::SetupColumns()
{
    const int kind = m_filters->kind;
    const int subKind = m_filters->subKind;
    QList<int> widths{150, 100, 240, 150, 150, 100, 45, 45, 100};
    QStringList captions{QStringLiteral("票号"),
                         QStringLiteral("日期"),
                         GetBillSummaryCaption(kind),
                         GetBillAccountCaption(kind, subKind),
                         GetBillPartyCaption(kind, subKind),
                         QStringLiteral("金额"),
                         QStringLiteral("操作"),
                         QStringLiteral("审核"),
                         QStringLiteral("记账凭证")};
    // FillItems tests the same three kinds before it adds the password cell. If the two tests
    // differed, the note texts would land under the wrong captions.
    if (kind == 0 || kind == 1 || kind == 5) {
        widths << 150;
        captions << QStringLiteral("支付密码");
    }
    for (int i = 1; i <= 3; ++i) {
        widths << 200;
        captions << QStringLiteral("附加信息%1").arg(i);
    }
    // The formats are made last, when the caption count is final: nine fixed columns, perhaps the
    // password, and three notes, so 12 or 13.
    QList<int> formats;
    for (int i = 0; i < captions.size(); ++i)
        formats << GetColumnFormat(i);
    clear();
    InsertColumns(widths, captions, formats);
}

void CXmZpList::FillItems()
{
    // Setting up the columns also clears the rows. It comes before the database is touched, so a
    // missing connection or a failed query leaves an empty list with captions and not the rows of
    // an earlier filter.
    SetupColumns();
    CQodbs* db = Db();
    if (!db)
        return;
    const QoBillListFilters& f = *m_filters;
    QoBillFilter filter;
    filter.kind = f.kind;
    filter.subKind = f.subKind;
    filter.unit = f.unit;
    // The parts are joined in date order and an empty one adds nothing: 2024 and 05 without a day
    // give 202405.
    filter.period = f.year + f.month + f.day;
    filter.ownAccount = f.account;
    QList<CQords> bills;
    CYsMoney scratch;
    if (scratch.SumBillsByNumber(BuildBillFilter(filter, 1), bills, db) < 0)
        return;

    // Account names by unit and code; accounts without a unit serve every unit.
    QStringList cols[3];
    db->QueryColumns(QStringLiteral("Select HDO,KNO,NA From YsBank"), cols, 3);
    QHash<QString, QString> names;
    // The tab between unit and code keeps the pairs apart: unit 1 with code 23 and unit 12 with
    // code 3 would otherwise both read 123. Both parts are trimmed here and again at the lookup,
    // so padding from the database does not spoil a match.
    for (int i = 0; i < cols[0].size(); ++i)
        names.insert(cols[0].at(i).trimmed() + u'\t' + cols[1].at(i).trimmed(), cols[2].at(i).trimmed());
    // The unit's own account goes first. If it has no name there, the entry with an empty unit is
    // tried, and a code unknown to both shows as an empty cell.
    const auto accountName = [&](const QString& unit, const QString& code) {
        if (code.trimmed().isEmpty())
            return QString();
        const QString own = names.value(unit.trimmed() + u'\t' + code.trimmed());
        return own.isEmpty() ? names.value(u'\t' + code.trimmed()) : own;
    };

    const bool hasPassword = f.kind == 0 || f.kind == 1 || f.kind == 5;
    // Bit 2 of the party fields decides where the party column comes from: the name stored in the
    // bill, or the name looked up for the party's account code.
    const bool partyByName = (GetBillPartyFields(f.kind) & 2) != 0;
    double total = 0;
    for (const CQords& row : std::as_const(bills)) {
        const CYsMoney bill(row);
        const QString unit = bill.GetStr(CYsMoney::ColUnit).trimmed();
        const double amount = bill.GetDouble(CYsMoney::ColAmount);
        total += amount;
        // The cell shows month and number, so number 12 of month 05 reads 05_12, and it stays
        // empty without a number. OnReview and OnMakeVoucher read this cell back to tell booked
        // bills from unbooked ones.
        const QString voucher = bill.GetStr(CYsMoney::ColVoucher).trimmed();
        // The cells must follow the order of the captions in SetupColumns, as the two lists are
        // matched by position alone.
        QStringList texts{bill.GetBillNumberText(),
                          FormatDateText(bill.GetStr(CYsMoney::ColDate), QStringLiteral(".")),
                          bill.GetStr(CYsMoney::ColSummary),
                          accountName(unit, bill.GetStr(CYsMoney::ColOwnAccount)),
                          partyByName ? bill.GetStr(CYsMoney::ColPartyName)
                                      : accountName(unit, bill.GetStr(CYsMoney::ColPartyAccount)),
                          FormatNumberPrefixed(0, 2, 2, false, QString(), amount),
                          bill.GetStr(CYsMoney::ColMaker).trimmed(),
                          bill.GetStr(CYsMoney::ColReviewer).trimmed(),
                          voucher.isEmpty() ? QString()
                                            : QStringLiteral("%1_%2").arg(bill.GetStr(CYsMoney::ColVoucherMonth).trimmed(), voucher)};
        // The list never shows the payment password in clear.
        if (hasPassword)
            texts << bill.GetShownPassword(false);
        // The note holds one text per line. Missing lines give empty cells, and a fourth line or
        // later ones are not shown.
        const QStringList notes = bill.GetStr(CYsMoney::ColNote).split(u'\n');
        for (int i = 0; i < 3; ++i)
            texts << notes.value(i);
        const bool booked = !bill.GetStr(CYsMoney::ColVoucherMonth).trimmed().isEmpty();
        const bool printed = bill.GetInt(CYsMoney::ColPrinted) >= 1;
        // The image value is 2 for printed plus 1 for booked: a printed bill without a voucher
        // gets 2, a printed and booked one 3.
        QTreeWidgetItem* item = AddRow(texts, (printed ? 2 : 0) + (booked ? 1 : 0));
        // Units below the list's unit and other years may use the same number: a row names
        // its bill with its own unit and year.
        item->setData(0, Qt::UserRole, QStringList{unit, bill.GetStr(CYsMoney::ColMonth).left(4)});
    }
    // A single bill gets no total row, since its own amount already is the total.
    if (bills.size() >= 2) {
        // The number cell stays empty like the other unused ones; that emptiness is how the
        // commands recognise a row without a bill.
        QStringList texts;
        for (int i = 0; i < columnCount(); ++i)
            texts << QString();
        texts[ColSummary] = QStringLiteral("    合计(%1张)").arg(bills.size());
        texts[ColAmount] = FormatNumberPrefixed(0, 2, 2, false, QString(), total);
        // The total is no bill: selecting all takes the bills alone, so their commands stay.
        QTreeWidgetItem* totalRow = AddRow(texts, ImageTotal);
        totalRow->setFlags(totalRow->flags() & ~Qt::ItemIsSelectable);
    }
}

bool CXmZpList::hasOperationRight(bool show)
{
    // The number of the right depends on the kind: kind 0 asks for 50, kind 2 for 54.
    return GetQoListServices().CheckModuleRight(QoModuleCashier, 2 * m_filters->kind + 50, show) != 0;
}

// The index counts selected rows from the top of the list, as selectedTexts does, and not all
// rows. An index out of range gives false just as a failed load does, so callers need one test.
bool CXmZpList::loadSelected(int nth, CYsMoney& bill)
{
    const QList<QoListedBill> listed = listedBills();
    return nth >= 0 && nth < listed.size() && LoadListedBill(Db(), listed.at(nth), bill);
}

// Builds the database keys of the selected rows. The number text supplies the sub-kind and the
// bare number, while unit and year come from the row's hidden data, because bills of lower units
// are listed too and may share a number.
QList<QoListedBill> CXmZpList::listedBills() const
{
    QList<QoListedBill> bills;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = topLevelItem(i);
        if (!item->isSelected())
            continue;
        QoListedBill listed;
        listed.text = item->text(0);
        QString number = listed.text;
        CYsMoney parser;
        // The parser returns the sub-kind and may change number on the way, so the key is filled
        // from number only after this call.
        const int subKind = parser.ParseBillNumberText(m_filters->kind, number);
        const QStringList key = item->data(0, Qt::UserRole).toStringList();
        listed.key.unit = key.value(0);
        listed.key.period = key.value(1);
        listed.key.exactUnit = true;
        listed.key.kind = m_filters->kind;
        listed.key.subKind = subKind;
        listed.key.number = number;
        bills << listed;
    }
    return bills;
}

// The texts must be collected before this call, because filling the list destroys the items and
// their selection with them.
void CXmZpList::reloadSelecting(const QStringList& texts)
{
    FillItems();
    SelectListItemsByTexts(this, texts);
    setFocus();
}

// False means either that no runner is installed or that the dialog was not saved; callers treat
// both as nothing to refresh.
bool CXmZpList::runBillDialog(int subKind, const QString& number, CYsMoney& bill)
{
    const QoBillDialogRunner& runner = billDialogRunner();
    if (!runner)
        return false;
    const bool saved = runner(Db(), *m_filters, subKind, number, bill);
    // The filters are widened here, before the caller refills the list. Done later, a bill outside
    // the old filters would be missing from the list and could not be selected.
    if (revealBill && saved)
        revealBill(bill);
    return saved;
}

void CXmZpList::AddItem()
{
    if (!IsCmdEnabled(QoCmd::New))
        return;
    // The flag is remembered before the first dialog and put back after each saved bill, so every
    // further dialog starts from the same setting.
    const int flag = m_filters->flag;
    CYsMoney bill;
    // The dialog comes again for the next bill until the cashier cancels it.
    while (runBillDialog(m_filters->subKind, QString(), bill)) {
        FillItems();
        SelectListItemByText(this, bill.GetBillNumberText());
        m_filters->flag = flag;
        // A fresh bill goes into the next round, so nothing of the one just saved is carried over.
        bill = CYsMoney();
    }
    setFocus();
}

void CXmZpList::ModifyItem()
{
    const QStringList texts = selectedTexts(this);
    if (texts.size() != 1)
        return;
    QString number = texts.first();
    CYsMoney bill;
    // The number is parsed in place and the dialog gets the parsed form together with the
    // sub-kind. An empty number names no bill, so nothing opens.
    const int subKind = bill.ParseBillNumberText(m_filters->kind, number);
    if (number.isEmpty())
        return;
    if (runBillDialog(subKind, number, bill)) {
        FillItems();
        SelectListItemByText(this, bill.GetBillNumberText());
    }
    setFocus();
}

void CXmZpList::OnDelete()
{
    const int kind = m_filters->kind;
    if (!hasOperationRight(true))
        return;
    const QString caption = GetBillKindCaption(kind, -1);
    if (!askYes(QStringLiteral("真的要删除所选择%1吗？").arg(caption)))
        return;
    const QStringList texts = selectedTexts(this);
    if (!DeleteListedBills(Db(), kind, listedBills())) {
        showError(Db()->GetLastError());
        return;
    }
    // The position must be taken before the refill, while the deleted row is still in the list.
    const int at = texts.isEmpty() ? -1 : SelectListItemText(this, texts.last(), false);
    FillItems();
    // Selects the row that moved up into the deleted one's place, limited to the last row. With
    // two bills and a total, deleting the bill at position 1 leaves one row, and min(1, 0) selects
    // position 0.
    if (topLevelItemCount() > 0 && at >= 0)
        topLevelItem(qMin(at, topLevelItemCount() - 1))->setSelected(true);
    setFocus();
}

void CXmZpList::OnReview()
{
    if (!hasOperationRight(true))
        return;
    const QString caption = GetBillKindCaption(m_filters->kind, -1);
    QString voucher;
    // A result other than 1 means the selected rows share no common value. Review can be given or
    // withdrawn only while none of the bills has a voucher, so the common value must also be
    // empty.
    if (GetListSelCommonValue(ColVoucher, this, voucher) != 1 || !voucher.isEmpty()) {
        showError(QStringLiteral("所选择%1已做会计凭证！").arg(caption));
        return;
    }
    QString reviewer;
    // The selection must agree on its reviewer, because that one value decides the direction for
    // all of it: empty means review, a name means withdraw the review.
    if (GetListSelCommonValue(ColReviewer, this, reviewer) != 1) {
        showError(QStringLiteral("所选择%1审核状态或审核员参差不齐！").arg(caption));
        return;
    }
    const QString me = GetCurrentOperatorCode();
    const bool cancel = !reviewer.isEmpty();
    // A review can be withdrawn only by the operator who gave it.
    if (cancel && reviewer != me) {
        showError(QStringLiteral("所选择%1不是你审核的,不能由你来取消审核！").arg(caption));
        return;
    }
    if (!askYes(cancel ? QStringLiteral("真的要取消所选择%1的审核吗？").arg(caption)
                       : QStringLiteral("真的要审核所选择%1吗？").arg(caption)))
        return;
    const QStringList texts = selectedTexts(this);
    if (!ReviewListedBills(Db(), m_filters->kind, cancel, listedBills())) {
        showError(Db()->GetLastError());
        return;
    }
    reloadSelecting(texts);
}

void CXmZpList::OnMakeVoucher()
{
    if (!hasOperationRight(true))
        return;
    const QString caption = GetBillKindCaption(m_filters->kind, -1);
    QString reviewer;
    // Vouchers need reviewed bills. Rows with different reviewers are refused as well, since they
    // have no common value.
    if (GetListSelCommonValue(ColReviewer, this, reviewer) != 1 || reviewer.isEmpty()) {
        showError(QStringLiteral("所选择%1没有全部审核！").arg(caption));
        return;
    }
    QString voucher;
    // After this test the selection is either entirely without a voucher, and one is made, or
    // shares a single voucher, which is opened below. A mixture is refused.
    if (GetListSelCommonValue(ColVoucher, this, voucher) != 1) {
        showError(QStringLiteral("所选择%1要么没有全部生成凭证，要么凭证号不一致！").arg(caption));
        return;
    }
    QStringList texts = selectedTexts(this);
    QList<QoBillKey> keys;
    QStringList kept;
    // A transfer cheque and its deposit slip book one movement: once one of them carries the
    // voucher, the other is left out, and the cashier is told why.
    QStringList skipped;
    CQoBillSource* source = GetBillSource();
    for (const QString& text : std::as_const(texts)) {
        QoBillKey key;
        key.kind = m_filters->kind;
        key.number = text;
        CYsMoney parser;
        // The text goes into key.number first and is then parsed in place, so the key keeps the
        // parsed number and its sub-kind.
        key.subKind = parser.ParseBillNumberText(m_filters->kind, key.number);
        if (key.number.isEmpty())
            continue;
        // Twins matter only when a voucher is about to be made; bills that already carry one are
        // merely opened.
        if (voucher.isEmpty() && source) {
            QString twin;
            // A failed lookup ends the whole command. No voucher has been made at this point, so
            // nothing is left half done.
            if (!source->FindBookedTwin(Db(), m_filters->unit, key, twin)) {
                showError(Db()->GetLastError());
                return;
            }
            if (!twin.isEmpty()) {
                skipped << BookedTwinMessage(text, twin);
                continue;
            }
        }
        keys << key;
        kept << text;
    }
    // The bills left out are reported together in one message, and the remaining ones still go on
    // to their voucher.
    if (!skipped.isEmpty())
        showError(skipped.join(u'\n'));
    if (keys.isEmpty())
        return;
    // The selected bills all share this voucher, so the first key is enough to open it.
    if (!voucher.isEmpty()) {
        // A booked bill opens its voucher.
        OpenBillVoucher(Db(), m_filters->unit, keys.first());
        return;
    }
    // The callee gets a pointer to a local copy, so whatever it does with the unit cannot change
    // the list's filter.
    QString unit = m_filters->unit;
    // Only the bills that took part are selected again; those skipped for their twin drop out of
    // the selection.
    if (MakeVouchersFromBills(Db(), &unit, m_filters->kind, keys, this))
        reloadSelecting(kept);
}

bool CXmZpList::mayOverlayPrint()
{
    if (hasOperationRight(true))
        return true;
    showError(QStringLiteral("你没有%1操作权限！").arg(GetBillKindCaption(m_filters->kind, -1)));
    return false;
}

void CXmZpList::OverlayPrintBill(bool depositSlip)
{
    if (!mayOverlayPrint())
        return;
    const QStringList texts = selectedTexts(this);
    if (texts.size() != 1)
        return;
    CYsMoney bill;
    if (!loadSelected(0, bill))
        return;
    // Kept for the selection at the end: when a deposit slip is printed, the row to return to is
    // still the cheque's.
    QString shownText = texts.first();
    if (depositSlip) {
        if (bill.GetStr(CYsMoney::ColPartyAccount).trimmed().isEmpty()) {
            showError(QStringLiteral("没有指定收款账户！"));
            return;
        }
        // From here on the count, the caption and the printing all use bill as this lookup leaves
        // it, which is why the question below asks for bill.Kind() and not the list's kind.
        if (bill.FindDepositSlipOfCheque(Db(), bill.GetUnit()) != 1) {
            showError(QStringLiteral("没有找到此支票对应的进账单！"));
            return;
        }
    }
    // A bill printed before needs a confirmation that states how often. The first print goes ahead
    // without a question.
    const int printed = bill.GetInt(CYsMoney::ColPrinted);
    if (printed != 0
        && !askYes(QStringLiteral("该%1已经被套打过%2次了，还要套打吗？").arg(GetBillKindCaption(bill.Kind(), -1)).arg(printed)))
        return;
    PrintBillByTemplate(bill, Db());
    FillItems();
    SelectListItemByText(this, shownText);
    setFocus();
}

void CXmZpList::OverlayPreviewBill()
{
    // The preview shows what the print puts on the form, the payment password among it.
    CYsMoney bill;
    if (mayOverlayPrint() && selectedTexts(this).size() == 1 && loadSelected(0, bill))
        PreviewBillByTemplate(bill, Db());
}

void CXmZpList::OnPrintDepositSlipOrBills()
{
    if (m_filters->kind == 1) {
        OverlayPrintBill(true);
        return;
    }
    if (!hasOperationRight(true))
        return;
    const QStringList texts = selectedTexts(this);
    // Every selected bill is loaded before the first one is printed, so a bill that cannot be
    // loaded stops the command without a partial printout.
    QList<CYsMoney> bills;
    for (int i = 0; i < texts.size(); ++i) {
        const QString& text = texts.at(i);
        CYsMoney bill;
        if (!loadSelected(i, bill)) {
            showError(text + QStringLiteral("不存在！"));
            return;
        }
        bills << bill;
    }
    for (const CYsMoney& bill : std::as_const(bills))
        PrintBillPlain(bill, Db());
    reloadSelecting(texts);
}

bool CXmZpList::RunCommand(int commandId)
{
    switch (commandId) {
    case CmdReview:
    case CmdVoucher:
    case CmdOverlayPrint:
    case CmdOverlayPreview:
    case CmdPrintSlipOrBills:
        // A disabled command still counts as handled. Returning false would let the caller pass it
        // on to another handler.
        if (!IsCmdEnabled(commandId))
            return true;
        if (commandId == CmdReview)
            OnReview();
        else if (commandId == CmdVoucher)
            OnMakeVoucher();
        else if (commandId == CmdOverlayPrint)
            OverlayPrintBill(false);
        else if (commandId == CmdOverlayPreview)
            OverlayPreviewBill();
        else
            OnPrintDepositSlipOrBills();
        return true;
    default:
        return CQoListCtrl::RunCommand(commandId);
    }
}

// Gives the index that the setup dialogs open with: the sub-kind for kind 2, otherwise the
// position of the bill's bank in the bank list. Without a usable selection, account or bank it is
// 0, the same value as for the first entry.
int CXmZpList::OverlayTemplateIndex()
{
    const QStringList texts = selectedTexts(this);
    if (texts.isEmpty() || texts.first().isEmpty())
        return 0;
    const int kind = m_filters->kind;
    CYsMoney bill;
    if (kind == 2) {
        QString number = texts.first();
        // An unparsed number may give a negative sub-kind, which would not do as an index, so it
        // becomes 0.
        return qMax(bill.ParseBillNumberText(kind, number), 0);
    }
    if (!loadSelected(0, bill))
        return 0;
    // For kind 4 the bank is that of the party's account; the other kinds use the bill's own
    // account.
    const QString account = bill.GetStr(kind == 4 ? CYsMoney::ColPartyAccount : CYsMoney::ColOwnAccount).trimmed();
    QList<CQords> accounts;
    CYsBank scratch;
    if (account.isEmpty()
        || CQordsSql::Select(scratch, Db(), 0, QStringLiteral(" Where KNO=") + QuoteText(account), &accounts) <= 0)
        return 0;
    const QString bank = CYsBank(accounts.first()).GetStr(CYsBank::ColBank).trimmed();
    QList<CQords> banks;
    CXmBank().FindByTypeCode(Db(), 0, QString(), 1, &banks);
    // The position in the list is the result, not the bank's code: a match on the third bank
    // returns 2.
    for (int i = 0; i < banks.size(); ++i) {
        if (banks.at(i).GetCode().trimmed() == bank)
            return i;
    }
    return 0;
}

// ----------------------------------------------------------------------------- the document

QString CXmZpDoc::CheckOwnAccounts(CQodbs* db, const QString& unit, int kind)
{
    // Kind 2 counts by account filter 2, the other kinds by 1, the same choice FillForm makes for
    // the account combo. Only a positive count passes, so a failed count ends in the message too.
    const int n = db->CountRecords(QStringLiteral("YsBank"), QString(), BuildBankAccountTypeFilter(kind == 2 ? 2 : 1, unit));
    if (n > 0)
        return QString();
    QString text = QStringLiteral("请先在“资金账户”处设置") + GetShortListCaption(-1, 2);
    if (kind == 2)
        text += QStringLiteral("或") + GetShortListCaption(-1, 5);
    return text;
}

int CXmZpDoc::AskConditions(int)
{
    // The kind comes from the opening request and must be set before the account check. The unit
    // likewise has to be set before GetUnitCode is asked for it. Returning 0 means the unit choice
    // was given up or the unit has no suitable account.
    kind = m_request.number;
    CQodw unit;
    if (!PickUnits(unit, m_db, 0, QString(), QString()))
        return 0;
    SetUnit(unit.GetCode());
    const QString missing = CheckOwnAccounts(m_db, GetUnitCode(), kind);
    if (!missing.isEmpty()) {
        showError(missing);
        return 0;
    }
    return 1;
}

// Null while no view is attached, so callers have to fall back to index 0 and no parent window.
CXmZpList* CXmZpDoc::list() const
{
    auto* view = qobject_cast<CXmZpView*>(FindView("CXmZpView"));
    return view ? view->List() : nullptr;
}

void CXmZpDoc::SaveConditions()
{
    // The view's current filters replace the stored conditions before the base class runs. Without
    // a view the conditions stay as they were.
    if (auto* view = qobject_cast<CXmZpView*>(FindView("CXmZpView"))) {
        const QoBillListFilters& f = view->Filters();
        const RegisterConditions c{f.year, f.month, f.day, f.subKind, f.account, f.flag};
        m_conditions = WriteConditionFields<RC>(c, kRegisterFields, kConditionCount);
    }
    CVrlDoc::SaveConditions();
}

void CXmZpDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    CVrlDoc::GetCommandTip(commandId, hide, text);
    // Runs after the base class and overrides its text and visibility. hide may be null when only
    // the text is wanted.
    const auto set = [&](const QString& tip, bool available = true) {
        text = tip;
        if (hide)
            *hide = available ? 0 : 1;
    };
    switch (commandId) {
    case QoCmd::Delete: set(QStringLiteral("删除单据\n删除列表框中所选择的单据")); break;
    case CXmZpList::CmdPrintSlipOrBills:
        set(kind == 1 ? QStringLiteral("套打进账单") : QStringLiteral("打印单据"), kind == 1 || kind == 2);
        break;
    case CmdBillPageSetup: set(QStringLiteral("单据打印页面设置"), kind == 2); break;
    case CXmZpList::CmdReview: set(QStringLiteral("审核\n审核列表框中所选择的单据")); break;
    case CXmZpList::CmdVoucher: set(QStringLiteral("生成凭证\n用所选择单据生成记账凭证")); break;
    case CmdOverlayPrintSetup: set(QStringLiteral("套打单据页面设置\n设置和定位单据套打内容")); break;
    case CXmZpList::CmdOverlayPrint:
        set(QStringLiteral("套打单据\n象手填单一样，将单据动态内容打印在印制好的格式化空单上，")
            + QStringLiteral("单据打印内容如何与格式化空单相匹配，需要通过“套打设置”来定位"));
        break;
    case CXmZpList::CmdOverlayPreview: set(QStringLiteral("套打预览\n模拟显示套打页面输出效果")); break;
    case QoCmd::FileNew: set(QStringLiteral("新开单据\n新开另一张单据")); break;
    case QoCmd::FileOpen: set(QStringLiteral("修改单据\n查询或修改另一张单据")); break;
    case QoCmd::PageSetup: set(QStringLiteral("目录打印页面设置\n单据目录打印页面设置")); break;
    case QoCmd::Print: set(QStringLiteral("目录打印\n打印单据目录")); break;
    case QoCmd::PrintPreview: set(QStringLiteral("目录打印预览\n预览单据目录")); break;
    case 43030:
    case QoCmd::Copy:
    case QoCmd::Cut:
    case QoCmd::Paste:
    case QoCmd::Undo:
    case QoCmd::Redo:
        if (hide)
            *hide = 1;
        break;
    default: break;
    }
}

void CXmZpDoc::OnOverlayPrintSetup()
{
    CXmZpList* bills = list();
    const int first = bills ? bills->OverlayTemplateIndex() : 0;
    CZpPrint print(m_db, kind);
    CQoPrintSetDlg dlg(m_db, &print, first, bills ? bills->window() : nullptr);
    dlg.exec();
}

bool CXmZpDoc::OnCommand(int commandId)
{
    if (commandId == CmdOverlayPrintSetup) {
        OnOverlayPrintSetup();
        return true;
    }
    if (commandId == CmdBillPageSetup && kind == 2) {
        OnBillPageSetup();
        return true;
    }
    // Page setup for kinds other than 2 also ends up here, as the branch above accepts kind 2
    // alone.
    return CVrlDoc::OnCommand(commandId);
}

bool CXmZpDoc::IsCommandEnabled(int commandId)
{
    if (commandId == CmdOverlayPrintSetup)
        return true;
    if (commandId == CmdBillPageSetup)
        return kind == 2;
    return CVrlDoc::IsCommandEnabled(commandId);
}

void CXmZpDoc::OnBillPageSetup()
{
    if (kind != 2)
        return;
    CXmZpList* bills = list();
    // Only kind 2 gets this far, so the template index is the bill's sub-kind and can select the
    // caption and the card.
    const int subKind = bills ? bills->OverlayTemplateIndex() : 0;
    CVrlCard card;
    CVrlCell title;
    PrepareBillPlainCard(m_db, kind, subKind, GetBillKindCaption(kind, subKind), card, title);
    CVrlCardPageSetupDlg dlg(nullptr, bills ? bills->window() : nullptr, m_db);
    dlg.EditCell(title, card);
}

// ----------------------------------------------------------------------------- the view

CXmZpView::CXmZpView(CXmZpDoc* doc, QWidget* parent)
    : CAppFormView(kFormId, doc, parent), m_doc(doc)
{
    m_top = new QWidget(this);
    auto* row = new QHBoxLayout(m_top);
    row->setContentsMargins(8, 6, 8, 0);
    m_subKindLabel = new QLabel(QStringLiteral("类别："), m_top);
    SetCtrlId(m_subKindLabel, IdSubKindLabel);
    m_subKind = new QComboBox(m_top);
    SetCtrlId(m_subKind, IdSubKind);
    m_accountLabel = new QLabel(m_top);
    SetCtrlId(m_accountLabel, IdAccountLabel);
    m_account = new QComboBox(m_top);
    SetCtrlId(m_account, IdAccount);
    m_account->setMinimumWidth(200);
    auto* dateLabel = new QLabel(QStringLiteral("开票时间："), m_top);
    SetCtrlId(dateLabel, IdDateLabel);
    row->addWidget(m_subKindLabel);
    row->addWidget(m_subKind);
    row->addWidget(m_accountLabel);
    row->addWidget(m_account);
    row->addWidget(dateLabel);
    // These are the year, month and day combos in that order; RevealBill finds them again by the
    // same ids.
    for (int id : {2004, 2005, 2006}) {
        auto* combo = new QComboBox(m_top);
        SetCtrlId(combo, id);
        row->addWidget(combo);
    }
    row->addStretch();
    // The list keeps a pointer to the view's own filters, so a change made here takes effect at
    // its next FillItems without being passed on.
    m_list = new CXmZpList(&m_filters, this);
    SetCtrlId(m_list, IdList);
    m_list->revealBill = [this](const CYsMoney& bill) { RevealBill(bill); };
    // activated comes from the user's choice and not from setCurrentIndex, so FillForm and
    // RevealBill can move the combos without causing a refill.
    connect(m_account, QOverload<int>::of(&QComboBox::activated), this, [this] { OnAccountCloseUp(); });
    connect(m_subKind, QOverload<int>::of(&QComboBox::activated), this, [this] { OnSubKindCloseUp(); });
    if (doc)
        doc->AddView(this);
}

CXmZpView::~CXmZpView()
{
    // Matches AddView in the constructor, so the document keeps no pointer to a destroyed view.
    if (m_doc)
        m_doc->RemoveView(this);
}

void CXmZpView::OnInitialUpdate()
{
    CAppFormView::OnInitialUpdate();
    FillForm();
}

void CXmZpView::FillForm()
{
    CXmZpDoc* doc = m_doc;
    if (!doc)
        return;
    QStringList& conditions = doc->Conditions();
    // A list of any other length, such as the empty one of a first opening, is replaced in the
    // document itself. The defaults are today's date, sub-kind 0, no account and flag 1; a date of
    // 20240509 splits into 2024, 05 and 09.
    if (conditions.size() != CXmZpDoc::kConditionCount) {
        const QString today = CompleteDateText(QString());
        conditions = WriteConditionFields<RC>({today.left(4), today.mid(4, 2), today.mid(6, 2), 0, QString(), 1},
                                              kRegisterFields, CXmZpDoc::kConditionCount);
    }
    RegisterConditions c;
    ReadConditionFields<RC>(conditions, kRegisterFields, c);
    QoBillListFilters& f = m_filters;
    f.kind = doc->kind;
    f.unit = doc->GetUnitCode();
    f.year = c.year;
    f.month = c.month;
    f.day = c.day;
    f.subKind = c.subKind;
    f.account = c.account;
    f.flag = c.flag;
    // The period combos work on m_period, so it must hold the stored date before
    // LayoutPeriodCombos runs.
    m_period.year = f.year;
    m_period.month = f.month;
    m_period.day = f.day;
    m_period.emptyYearAllowed = 1;
    m_period.emptyMonthAllowed = 1;
    LayoutPeriodCombos();
    m_accountLabel->setText(GetBillAccountCaption(f.kind, -1) + QStringLiteral("："));
    FillOwnBankAccountCombo(f.kind == 2 ? 2 : 1, m_account, f.unit, doc->Db(), f.account, 1);
    if (GetShortListCount(f.kind) > 0) {
        // Filling the combo may change f.subKind through the pointer. The stored value is kept
        // aside to notice when this kind does not offer it; the filter then falls back to -1 and
        // the first entry instead of silently using another sub-kind.
        const int wanted = f.subKind;
        FillShortListCombo(f.kind, m_subKind, &f.subKind, 1);
        if (wanted >= 0 && f.subKind != wanted) {
            f.subKind = -1;
            m_subKind->setCurrentIndex(0);
        }
    } else {
        m_subKindLabel->hide();
        m_subKind->hide();
        m_subKind->setEnabled(false);
        // A kind without sub-kinds must not keep a stored one, or the list would filter by a value
        // the user can neither see nor change.
        f.subKind = -1;
    }
    // The connection has to be set before FillItems, which otherwise stops after the column
    // captions.
    m_list->SetDb(doc->Db());
    m_list->setAllColumnsShowFocus(true);
    m_list->Reload();
    m_list->FillItems();
    layoutControls();
}

// Widens only those filters that would hide the saved bill. It does not refill the list;
// runBillDialog calls it just before its callers do.
void CXmZpView::RevealBill(const CYsMoney& bill)
{
    QoBillListFilters& f = m_filters;
    const QString date = bill.GetStr(CYsMoney::ColDate);
    const auto reset = [this](int id) {
        if (auto* combo = qobject_cast<QComboBox*>(FindCtrl(this, id)))
            combo->setCurrentIndex(0);
    };
    // The parts are tested from day to year, each against a shorter piece of the date. With a
    // filter of 2024, 05, 09 a bill of 20240512 clears the day alone, and one of 20240612 clears
    // day and month but keeps the year. m_period is cleared along with the filter so that the two
    // stay equal.
    if (!f.day.isEmpty() && f.year + f.month + f.day != date.left(8)) {
        f.day.clear();
        m_period.day.clear();
        reset(2006);
    }
    if (!f.month.isEmpty() && f.year + f.month != date.left(6)) {
        f.month.clear();
        m_period.month.clear();
        reset(2005);
    }
    if (!f.year.isEmpty() && f.year != date.left(4)) {
        f.year.clear();
        m_period.year.clear();
        reset(2004);
    }
    if (!f.account.isEmpty() && f.account != bill.GetStr(CYsMoney::ColOwnAccount).trimmed()) {
        f.account.clear();
        m_account->setCurrentIndex(0);
    }
    if (f.subKind >= 0 && f.subKind != bill.SubKind()) {
        f.subKind = -1;
        m_subKind->setCurrentIndex(0);
    }
}

void CXmZpView::OnPeriodComboChanged(int comboId)
{
    // The base class goes first, because the filters are copied from m_period afterwards.
    CAppFormView::OnPeriodComboChanged(comboId);
    const QString before = m_filters.year + m_filters.month + m_filters.day;
    m_filters.year = m_period.year;
    m_filters.month = m_period.month;
    m_filters.day = m_period.day;
    // The joined date is compared with the one before, so choosing the same entry again does not
    // query the database.
    if (m_filters.year + m_filters.month + m_filters.day != before)
        m_list->FillItems();
    m_list->setFocus();
}

void CXmZpView::OnAccountCloseUp()
{
    // The combo entries begin with the account code, so the first word is the filter value, and an
    // empty entry gives an empty one.
    const QString account = GetFirstWord(m_account->currentText());
    if (account != m_filters.account) {
        m_filters.account = account;
        m_list->FillItems();
    }
    m_list->setFocus();
}

void CXmZpView::OnSubKindCloseUp()
{
    const int subKind = FindShortListCode(m_filters.kind, m_subKind->currentText());
    if (subKind != m_filters.subKind) {
        m_filters.subKind = subKind;
        m_list->FillItems();
    }
}

bool CXmZpView::MapCommand(int commandId, int* mapped)
{
    // The document sets up the page of receipt and payment documents.
    if (commandId == CXmZpDoc::CmdBillPageSetup && m_filters.kind == 2)
        return false;
    return CAppFormView::MapCommand(commandId, mapped);
}

void CXmZpView::layoutControls()
{
    // The height is asked for anew each time, since FillForm may hide the sub-kind controls. The
    // list gets what remains, never less than 0 in a very low window.
    const int top = m_top->sizeHint().height() + 4;
    m_top->setGeometry(0, 0, width(), top);
    m_list->setGeometry(0, top, width(), std::max(0, height() - top));
}

void CXmZpView::resizeEvent(QResizeEvent* event)
{
    CAppFormView::resizeEvent(event);
    layoutControls();
}

bool CXmZpView::OnViewCommand(int commandId)
{
    // Enter opens the selected bill.
    if (commandId == 3)
        return m_list->RunCommand(QoCmd::Modify);
    const int listCommand = windowCommandOfList(commandId);
    // A command that the list has disabled or does not handle goes on to the form view.
    if (m_list->IsCmdEnabled(listCommand) && m_list->RunCommand(listCommand))
        return true;
    return CAppFormView::OnViewCommand(commandId);
}

bool CXmZpView::OnViewCommandEnabled(int commandId, bool* enabled)
{
    if (commandId != QoCmd::FileNew)
        return CAppFormView::OnViewCommandEnabled(commandId, enabled);
    *enabled = m_list->IsCmdAvailable(windowCommandOfList(commandId));
    return true;
}

int CXmZpView::windowCommandOfList(int commandId)
{
    // The window's 新建 is its list's 新增 also while a filter combo above the list has the
    // focus, as one has when the window opens: the document itself opens no new bill window.
    return commandId == QoCmd::FileNew ? QoCmd::New : commandId;
}

// ----------------------------------------------------------------------------- the template

CQoDocTemplate* MakeBillListTemplate()
{
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CXmZpDoc; }, nullptr,
                              [](CVrlDoc* doc) -> QWidget* { return new CXmZpView(qobject_cast<CXmZpDoc*>(doc)); },
                              CXmZpDoc::kTemplateKey, 1);
}

void InstallBillListWindow()
{
    SetAccountingTemplateMaker(CXmZpDoc::kTemplateKey, [](int moduleId) -> CQoDocTemplate* {
        // The maker gives a template to the cashier module alone; for other modules it returns
        // null.
        return moduleId == QoModuleCashier ? MakeBillListTemplate() : nullptr;
    });
}
