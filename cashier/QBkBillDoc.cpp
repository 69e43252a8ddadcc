/*
 * Runs the fund request window: a list of bills beside a card with entry controls over its cells,
 * used to make, approve and allocate requests. The document holds the state both views share: bill
 * is the one being edited, loaded is its state when it was shown, and templateBill is what the
 * next new bill starts from. A change of selection ends in OnSelChanged, which loads the bill,
 * copies it to loaded and refreshes the form. Edits go from the controls to bill, then to the
 * card, and lock the list until they are saved or cancelled. The role picked in the open dialog
 * decides which rows, fields and action are offered.
 */
#include "cashier/QBkBillDoc.h"

#include "accounts/AccountLookup.h"
#include "accounts/CQoPrj.h"
#include "accounts/CwDataType.h"
#include "cashier/QBkBillCard.h"
#include "cashier/QBkBillSave.h"
#include "cashier/QBkPrint.h"
#include "cashier/YsBank.h"
#include "cashier/YsBankDlg.h"
#include "cashier/YsMoney.h"
#include "codetables/CodePicker.h"
#include "codetables/PeriodChecks.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/QoWordCB.h"
#include "documents/ConditionFields.h"
#include "documents/DocTemplate.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/QoQuestion.h"
#include "foundation/util/TextPieces.h"
#include "shell/ModuleIds.h"
#include "shell/QoLog.h"
#include "views/PrintSetDlg.h"
#include "views/ViewDialogs.h"
#include "vouchers/CwpzDoc.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The request card's remembered query as its condition list stores it: the list's date and
// applicant filters and role, then the last bill's date, account, auxiliary codes and the
// two fund accounts, which a new bill starts from.
struct RequestConditions {
    // The length of the stored list. It has to cover index 21, the last position used in
    // kRequestFields.
    static constexpr int kEntries = CQBkBillDoc::kConditionCount;

    QString dateFilter;
    QString applicantFilter;
    int role = QoRequestQuery;
    QString date;
    QString account;
    // Fifteen empty strings from the start, because SaveConditions assigns the codes by index.
    QStringList auxCodes = QStringList(15);
    QString ownAccount;
    QString partyAccount;
};

using RQ = RequestConditions;
// The numbers are positions in the stored list. The fifteen auxiliary codes fill 5 to 19, so the
// own account follows at 20; moving an entry would make lists remembered earlier read into the
// wrong fields.
const QoConditionField<RQ> kRequestFields[] = {
    {0, &RQ::dateFilter}, {1, &RQ::applicantFilter}, {2, &RQ::role},        {3, &RQ::date},
    {4, &RQ::account},    {5, &RQ::auxCodes, 15},    {20, &RQ::ownAccount}, {21, &RQ::partyAccount},
};

// Uses the same format arguments as the card's amount cells, so an edit and the cell beneath it
// show the same text.
QString requestAmountText(double value)
{
    return FormatNumberPrefixed(0, 2, 2, false, QString(), value);
}

// The fund accounts of the filter (a "Where …" clause) as "code name" items.
void fillRequestFundAccounts(QComboBox* combo, CQodbs* db, const QString& where)
{
    // Filling an empty combo makes its first item current, which would replace what the user sees.
    // The text is therefore kept and put back at the end, even when no item has it any more.
    const QString text = combo->currentText();
    combo->clear();
    if (!db)
        return;
    CYsBank scratch;
    QList<CQords> rows;
    if (CQordsSql::Select(scratch, db, 0, where + QStringLiteral(" Order By KNO"), &rows) > 0) {
        for (const CQords& row : rows) {
            const CYsBank a(row);
            // The code comes first and a blank ends it: GetFirstWord takes the code back out of
            // the item both when showing and when reading the combo.
            combo->addItem(a.GetCode().trimmed() + QStringLiteral(" ") + a.GetName().trimmed());
        }
    }
    combo->setCurrentText(text);
}

// Shows the item beginning with the code, or the code itself.
void showRequestAccount(QComboBox* combo, const QString& code)
{
    // The whole first word is compared, so code "10" does not pick the item of "1001". An empty
    // code matches no item.
    for (int i = 0; i < combo->count(); ++i) {
        if (!code.isEmpty() && GetFirstWord(combo->itemText(i)) == code) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    // The index is cleared before the text is set. An account that is not among the items still
    // shows its code, and UpdateForm reads that same code back, so showing a bill does not lose
    // it.
    combo->setCurrentIndex(-1);
    combo->setEditText(code);
}

// The item dialog of a new payee account, its owning unit preset to the bill's applicant.
class CPayeeAccountDlg : public CYsBankModifyDlg {
public:
    CPayeeAccountDlg(CQodbs* db, const QString& owner, QWidget* parent)
        : CYsBankModifyDlg(db, parent), m_owner(owner)
    {
    }
    int LoadItem() override
    {
        if (!CYsBankModifyDlg::LoadItem())
            return 0;
        // The owner is preset only where the base dialog left the field open for entry.
        if (Edit(CYsBank::ColOwner)->isEnabled())
            Edit(CYsBank::ColOwner)->setText(m_owner);
        return 1;
    }

private:
    QString m_owner;
};

} // namespace

// ============================================================================ the document

CQBkBillDoc::CQBkBillDoc()
{
    m_request.title = QStringLiteral("请拨单");
}

// Restores the filters, the role and the start values of a new bill from the stored conditions. It
// has to run before the dialog and the views, which read these members.
void CQBkBillDoc::InitDefaults()
{
    CVrlCardDoc::InitDefaults();
    card.screenLeft = 10;
    card.screenTop = 20;
    card.screenRight = 10;
    // The bottom margin is much wider than the others: OnUpdate puts the book, the counter account
    // and the buttons below the card.
    card.screenBottom = 120;
    QStringList& stored = Conditions();
    if (stored.size() != kConditionCount) {
        // A fresh list: today's date as the filter, every other entry empty.
        stored = QStringList(kConditionCount, QString());
        stored[0] = CompleteDateText(QString());
    }
    RequestConditions c;
    ReadConditionFields<RQ>(stored, kRequestFields, c);
    dateFilter = c.dateFilter;
    applicantFilter = c.applicantFilter;
    role = c.role;
    bill = CQBkBill();
    bill.GetStr(CQBkBill::ColDate) = c.date;
    bill.GetStr(CQBkBill::ColAccount) = c.account;
    for (int g = 0; g < 15; ++g)
        bill.GetStr(CQBkBill::ColAux0 + g) = c.auxCodes.at(g);
    bill.GetStr(CQBkBill::ColOwnAccount) = c.ownAccount;
    bill.GetStr(CQBkBill::ColPartyAccount) = c.partyAccount;
    bill.GetStr(CQBkBill::ColMaker) = GetCurrentOperatorCode();
    // Without a remembered bill date the list's date filter serves; an applicant filter takes
    // precedence over the remembered applicant code.
    if (bill.GetStr(CQBkBill::ColDate).isEmpty())
        bill.GetStr(CQBkBill::ColDate) = dateFilter;
    if (!applicantFilter.isEmpty())
        bill.GetStr(CQBkBill::ColAux0 + 2) = applicantFilter;
    // All three records start equal. From here on bill follows the form, loaded changes when a
    // bill is shown, and templateBill when a request is saved in the making role.
    templateBill = bill;
    loaded = bill;
    earlierApproved = 0;
}

int CQBkBillDoc::AskConditions(int)
{
    // The dialog gets a local copy of the unit to write to, so a cancelled dialog leaves the
    // document's unit, filters and role as they were.
    QString unit = m_unitCode;
    CQBkBillBillDlg dlg(&unit, m_db, dateFilter, applicantFilter, role);
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return 0;
    SetUnit(unit);
    dateFilter = dlg.Date();
    applicantFilter = dlg.Applicant();
    role = dlg.Role();
    return 1;
}

// Rebuilds the card from bill. The account records come first, because they set the auxiliary
// codes and the earlier approved total that the card prints.
void CQBkBillDoc::QueryRows()
{
    LoadAccountRecords();
    QString title;
    titleCell.text = GetCardTitle(title, 0);
    // The unit is filled in on a copy. Set in bill itself, it would make bill and loaded differ
    // although the user typed nothing.
    CQBkBill shown = bill;
    if (shown.GetUnit().isEmpty())
        shown.SetUnit(m_unitCode);
    BuildRequestCard(m_db, shown, earlierApproved, cells);
}

void CQBkBillDoc::SaveConditions()
{
    // The template is stored, not the bill on show, so looking through other bills does not change
    // what the next new bill starts from.
    const CQBkBill& b = templateBill;
    RequestConditions c{dateFilter, applicantFilter, role, b.GetStr(CQBkBill::ColDate), b.GetStr(CQBkBill::ColAccount)};
    for (int g = 0; g < 15; ++g)
        c.auxCodes[g] = b.GetStr(CQBkBill::ColAux0 + g);
    c.ownAccount = b.GetStr(CQBkBill::ColOwnAccount);
    c.partyAccount = b.GetStr(CQBkBill::ColPartyAccount);
    Conditions() = WriteConditionFields<RQ>(c, kRequestFields, RQ::kEntries);
    CVrlCardDoc::SaveConditions();
}

QString CQBkBillDoc::GetCardTitle(QString& text, int)
{
    text = QStringLiteral("拨款申请单");
    return text;
}

void CQBkBillDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    // The base runs first and the cases below then overrule its hide flag; hide may be null when
    // just the text is wanted.
    CVrlCardDoc::GetCommandTip(commandId, hide, text);
    // The base hides the shared bill commands; this document offers the overlay print and its
    // layout, and deletion to the maker.
    if (commandId == CmdDelete) {
        text = QStringLiteral("删除\n删除左列表框中选择的单据");
        if (hide)
            *hide = role == QoRequestMake ? 0 : 1;
    } else if ((commandId == CmdOverlayPrint || commandId == CmdPrintLayout) && hide) {
        *hide = 0;
    }
}

bool CQBkBillDoc::OnCommand(int commandId)
{
    if (commandId == CmdPrintLayout) {
        OnPrintLayoutSettings();
        return true;
    }
    // Both commands work on the selected rows, so the list runs them. As long as there is no list
    // they go to the base like the rest.
    if (commandId == CmdDelete || commandId == CmdOverlayPrint) {
        if (CQBkBillListView* list = ListView())
            return list->RunCommand(commandId);
    }
    return CVrlCardDoc::OnCommand(commandId);
}

bool CQBkBillDoc::IsCommandEnabled(int commandId)
{
    switch (commandId) {
    case CmdDelete: return role == QoRequestMake;
    case QoCmd::FileOpen:
    case CmdPrintLayout:
    case CmdOverlayPrint: return true;
    case QoCmd::Copy:
    case QoCmd::Cut:
    case QoCmd::Paste:
    case QoCmd::Undo:
    case QoCmd::Redo: return false;
    default: return CVrlCardDoc::IsCommandEnabled(commandId);
    }
}

// Derives from accountKey and bill what the card and form show beside them: the split account
// codes, the account name and the earlier approved total. Call it after accountKey has been
// updated, since the codes in bill are overwritten from that text.
void CQBkBillDoc::LoadAccountRecords()
{
    SetAccountFromKey(accountKey, bill);
    accountName.clear();
    if (m_db && !accountKey.isEmpty()) {
        CQoPrj account;
        // This also runs while an account is being typed, when a partial code is normal. Errors
        // are kept silent and the name simply stays empty.
        CQoShowErrors quiet(m_db, false);
        const int book = bill.GetInt(CQBkBill::ColAccountBook) == 2 ? QoAccountCashier : QoAccountLedger;
        if (account.CheckAccountEntry(m_db, book, true, false, 0, accountKey, m_unitCode))
            accountName = account.GetName().replace(QStringLiteral("//"), QStringLiteral("\r\n"));
    }
    earlierApproved = 0;
    CQBkBillListView* list = ListView();
    if (!m_db || !list)
        return;
    // The total belongs to one bill, so with no row or several rows selected it stays 0.
    const QStringList selected = list->SelectedTexts();
    if (selected.size() != 1)
        return;
    const bool isNew = selected.first() == QStringLiteral("新单");
    // This record serves as the search key of the sum: its unit, period, number and codes select
    // the earlier bills. The business reviewer gets the bill as loaded, the other roles the bill
    // as it stands in the form, so changed codes change the total.
    CQBkBill sum = role == QoRequestReview && !isNew ? loaded : bill;
    if (sum.GetUnit().isEmpty())
        sum.SetUnit(m_unitCode);
    CQoShowErrors quiet(m_db, false);
    earlierApproved = sum.SumApprovedBefore(m_db);
}

void CQBkBillDoc::OnPrintLayoutSettings()
{
    CQBkPrint print(m_db, -1);
    CQoPrintSetDlg dlg(m_db, &print, 0, FormView());
    QoRunDialog(&dlg);
}

// Searches the document's views for the list. The result is null until the frame has built its
// panes, so callers have to test it.
CQBkBillListView* CQBkBillDoc::ListView() const
{
    for (QWidget* view : Views())
        if (auto* list = qobject_cast<CQBkBillListView*>(view))
            return list;
    return nullptr;
}

CQBkBillFrmView* CQBkBillDoc::BillForm() const
{
    return qobject_cast<CQBkBillFrmView*>(FormView());
}

// ============================================================================ the open dialog

CQBkBillBillDlg::CQBkBillBillDlg(QString* unit, CQodbs* db, const QString& date, const QString& applicant, int role,
                                 QWidget* parent)
    : CQoVrlDlg(927, unit, db, parent), m_role(role)
{
    setWindowTitle(QStringLiteral("打开请拨单"));
    auto* grid = new QGridLayout(this);
    auto* unitLabel = new QLabel(QStringLiteral("&W.单    位："), this);
    // These two control numbers are the ones OnInitDialog hands to InitUnitCombo to find the label
    // and the combo.
    SetCtrlId(unitLabel, 1043);
    grid->addWidget(unitLabel, 0, 0);
    auto* unitCombo = new QComboBox(this);
    SetCtrlId(unitCombo, 2001);
    grid->addWidget(unitCombo, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("&Y.时    间："), this), 1, 0);
    auto* dateRow = new QHBoxLayout;
    const auto combo = [&](int id) {
        auto* c = new QComboBox(this);
        SetCtrlId(c, id);
        dateRow->addWidget(c);
        return c;
    };
    m_year = combo(IdYear);
    m_month = combo(IdMonth);
    m_day = combo(IdDay);
    // The period combos are filled from these when the dialog initialises; a year or a month
    // alone lists the whole period.
    m_period.year = date.left(4);
    // The filter may be cut short: "202403" gives year 2024, month 03 and an empty day. Date()
    // joins the parts again, so an empty day lists the whole month.
    m_period.month = date.mid(4, 2);
    m_period.day = date.mid(6, 2);
    m_period.emptyMonthAllowed = 1;
    m_period.emptyDayAllowed = 1;
    grid->addLayout(dateRow, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("&W.收款单位："), this), 2, 0);
    auto* applicantRow = new QHBoxLayout;
    m_applicant = new CQoEdit(this);
    SetCtrlId(m_applicant, IdApplicant);
    m_applicant->setText(applicant);
    applicantRow->addWidget(m_applicant);
    auto* pick = new QPushButton(QStringLiteral("…"), this);
    SetCtrlId(pick, IdPickApplicant);
    applicantRow->addWidget(pick);
    grid->addLayout(applicantRow, 2, 1);
    auto* box = new QGroupBox(QStringLiteral("&L.业务流程"), this);
    auto* radios = new QVBoxLayout(box);
    const char* captions[6] = {"查询", "&1.开单", "&2.业务审核", "&3.支付核准", "&4.领导审批", "&5.开拨款单"};
    for (int k = 0; k < 6; ++k) {
        m_roles[k] = new QRadioButton(QString::fromUtf8(captions[k]), box);
        SetCtrlId(m_roles[k], kRadioIds[k]);
        radios->addWidget(m_roles[k]);
    }
    // Buttons are indexed by role + 1: query (-1) is button 0 and allocation (4) is button 5. A
    // role out of range falls back to query.
    m_roles[role >= QoRequestMake && role <= QoRequestAllocate ? role + 1 : 0]->setChecked(true);
    grid->addWidget(box, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    auto* open = new QPushButton(QStringLiteral("&O.打开"), this);
    SetCtrlId(open, 1);
    open->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("&X.关闭"), this);
    SetCtrlId(close, 2);
    buttons->addStretch();
    buttons->addWidget(open);
    buttons->addWidget(close);
    grid->addLayout(buttons, 4, 0, 1, 2);
    connect(pick, &QPushButton::clicked, this, [this] { onPickApplicant(); });
}

void CQBkBillBillDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    InitUnitCombo(1043, 2001, -1);
    m_applicant->SetInputFormat(QStringLiteral("STRING DIGIT"), 30);
    // Only the steps the flow uses can be chosen; a hidden button leaves no gap in the box.
    const int flow = Db() ? CQBkBill::ApprovalFlow(Db()) : 0;
    // Step n is bit n - 1 and button n + 1. With flow 5, bits 0 and 2 are set, so step 2 is out of
    // use and button 3 disappears. Without a connection the flow counts as 0 and all three step
    // buttons go.
    for (int step = 1; step <= 3; ++step) {
        if (flow & (1 << (step - 1)))
            continue;
        QRadioButton* r = m_roles[step + 1];
        // The role may come from stored conditions while its step is no longer in use. Query is
        // checked instead, otherwise the chosen button would be one nobody can see.
        if (r->isChecked())
            m_roles[0]->setChecked(true);
        r->setEnabled(false);
        r->hide();
    }
}

void CQBkBillBillDlg::onPickApplicant()
{
    // The applicant units (auxiliary group 2) of the unit, in code order.
    CQoPrj subject;
    QStringList items;
    int listed = -1;
    {
        // The errors are silenced just for the read. The message below is shown after this block
        // and takes its reason from the connection.
        CQoShowErrors quiet(Db(), false);
        if (Db())
            listed = ListPickerRows(Db(), subject, QoAccountSubjects + 2, UnitCode(), QString(), QString(), items);
    }
    // A negative result is a failed read and zero an empty list; the two need different messages.
    if (listed < 0) {
        QoShowMessage(Db() && !Db()->GetLastError().isEmpty() ? Db()->GetLastError() : QStringLiteral("无法读取收款单位"),
                      QoMsgKind::Error);
        return;
    }
    if (listed == 0) {
        // The picker stays closed: the operator learns where the units come from.
        QoShowMessage(QStringLiteral("没有可选的收款单位。收款单位是辅助科目组C（单位）的辅助科目，"
                                     "请先在“设置 › 辅助科目”中增加。"),
                      QoMsgKind::Info);
        return;
    }
    QDialog picker(this);
    picker.setWindowTitle(QStringLiteral("收款单位"));
    auto* layout = new QVBoxLayout(&picker);
    auto* list = new QListWidget(&picker);
    list->addItems(items);
    layout->addWidget(list);
    connect(list, &QListWidget::itemActivated, &picker, &QDialog::accept);
    // Just the code, the first word of the item, goes into the field; closing the picker otherwise
    // leaves the field as it was.
    if (QoRunDialog(&picker) == QDialog::Accepted && list->currentItem())
        m_applicant->setText(GetFirstWord(list->currentItem()->text()));
}

QString CQBkBillBillDlg::Date() const
{
    // Read from the combos into the period when the dialog is accepted.
    return m_period.year + m_period.month + m_period.day;
}

QString CQBkBillBillDlg::Applicant() const
{
    return m_applicant->text().trimmed();
}

QRadioButton* CQBkBillBillDlg::RoleButton(int role) const
{
    return role >= -1 && role <= 4 ? m_roles[role + 1] : nullptr;
}

int CQBkBillBillDlg::CheckAndAccept()
{
    // Stays at query if no button is checked; otherwise the role is the button index minus 1.
    m_role = -1;
    for (int k = 0; k < 6; ++k) {
        if (m_roles[k]->isChecked()) {
            m_role = k - 1;
            break;
        }
    }
    return 1;
}

// ============================================================================ the list

CQBkBillListView::CQBkBillListView(CQBkBillDoc* doc, QWidget* parent)
    : CQoListView(parent), m_doc(doc)
{
    // Several rows can be selected for overlay printing. Showing, saving and deleting need exactly
    // one and test for it themselves.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAllColumnsShowFocus(true);
    if (doc) {
        SetDb(doc->Db());
        // Registering with the document is what lets CQBkBillDoc::ListView find this list.
        doc->AddView(this);
    }
}

int CQBkBillListView::GetTitle(int& id, QString& title)
{
    id = CQBkBillDoc::kTemplateKey;
    title = QStringLiteral("请拨单");
    return 1;
}

// One column for each approval step in use, between the maker and the allocation bill. FillItems
// tests the same flow bits in the same order; the two must change together or texts land under the
// wrong caption.
void CQBkBillListView::DefineColumns(QList<int>& widths, QStringList& captions)
{
    const int flow = Db() ? CQBkBill::ApprovalFlow(Db()) : 0;
    widths = {60, 50};
    captions = {QStringLiteral("单号"), QStringLiteral("制作")};
    const char* steps[3] = {"审核", "国库", "领导"};
    for (int s = 0; s < 3; ++s) {
        if (flow & (1 << s)) {
            widths << 50;
            captions << QString::fromUtf8(steps[s]);
        }
    }
    widths << 50;
    captions << QStringLiteral("拨款单");
}

void CQBkBillListView::GetIconIds(QList<unsigned>& ids)
{
    // The order has to fit the icon numbers 0 to 3 that FillItems works out.
    ids = {unsigned(CQBkBillDoc::kTemplateKey), 581, 575, 576};
}

// Rebuilds the columns and the rows. The selection is lost with the old rows, so callers select
// again and then call OnSelChanged themselves.
void CQBkBillListView::LoadRows()
{
    // Signals are held back so that no selection handler runs on a half-filled list; the earlier
    // state is restored at the end, which keeps nested blocking intact.
    const bool blocked = blockSignals(true);
    QList<int> widths;
    QStringList captions;
    DefineColumns(widths, captions);
    QList<int> formats;
    for (int i = 0; i < captions.size(); ++i)
        formats << 0;
    clear();
    InsertColumns(widths, captions, formats);
    FillItems();
    blockSignals(blocked);
}

void CQBkBillListView::FillItems()
{
    CQodbs* db = Db();
    if (!db || !m_doc)
        return;
    const CQBkBillDoc& doc = *m_doc;
    const int flow = CQBkBill::ApprovalFlow(db);
    const QString where = CQBkBill::BuildListFilter(flow, doc.role, doc.dateFilter, doc.applicantFilter,
                                                    doc.GetUnitCode());
    CQBkBill scratch;
    QList<CQords> rows;
    {
        CQoShowErrors quiet(db, false);
        // A failed read leaves the list without bills and shows no message.
        if (CQordsSql::Select(scratch, db, 0, where + CQBkBillTable().GetOrderBy(0), &rows) < 0)
            rows.clear();
    }
    // Remembers the names found during this fill, so an operator who appears on many bills is
    // looked up once.
    QHash<QString, QString> names;
    const auto name = [&](const QString& code) {
        if (code.isEmpty())
            return QString();
        if (!names.contains(code))
            names.insert(code, CCwpzDoc::LookupOperatorName(code, db));
        return names.value(code);
    };
    for (const CQords& row : rows) {
        const CQBkBill b(row);
        QStringList texts{b.GetStr(CQBkBill::ColNumber).trimmed(), name(b.GetStr(CQBkBill::ColMaker).trimmed())};
        for (int s = 0; s < 3; ++s)
            if (flow & (1 << s))
                texts << name(b.GetStr(CQBkBill::ColStep1 + s).trimmed());
        texts << b.GetStr(CQBkBill::ColAllocation).trimmed();
        // Bit 0 stands for an allocation bill and bit 1 for a print: allocated but never printed
        // gives 1, printed but not allocated 2, both 3.
        const int icon = (b.GetStr(CQBkBill::ColAllocation).trimmed().isEmpty() ? 0 : 1)
            + (b.GetInt(CQBkBill::ColPrinted) > 0 ? 2 : 0);
        AddRow(texts, icon);
    }
    // The new-bill row comes last, where ShowLastRow selects it. Its text in the first column is
    // what other methods compare with to tell a new bill from a stored one.
    if (doc.role == QoRequestMake)
        AddRow(QStringList{QStringLiteral("新单")}, 0);
}

void CQBkBillListView::BuildContextMenu(QMenu* menu)
{
    const auto find = [menu](int id) { return FindMenuCommand(menu, id); };
    auto* print = new QAction(QStringLiteral("套打单据"), menu);
    print->setData(int(CQBkBillDoc::CmdOverlayPrint));
    // Cut is the anchor for the inserted entries, so the insertion has to come before the loop
    // that removes Cut from the menu.
    QAction* cut = find(QoCmd::Cut);
    menu->insertAction(cut, print);
    menu->insertSeparator(cut);
    QList<int> gone{QoCmd::New, QoCmd::Modify, QoCmd::Open, QoCmd::Cut, QoCmd::Copy, QoCmd::Paste};
    if (!m_doc || m_doc->role != QoRequestMake)
        gone << QoCmd::Delete;
    for (int id : gone)
        if (QAction* a = find(id))
            menu->removeAction(a);
}

// The first column of the selected rows from top to bottom, which is the bill number or "新单".
// These texts serve as keys to find the rows again after a reload.
QStringList CQBkBillListView::SelectedTexts()
{
    QStringList texts;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isSelected())
            texts << topLevelItem(i)->text(0);
    return texts;
}

int CQBkBillListView::IsCmdAllowed(int commandId)
{
    const QStringList texts = SelectedTexts();
    switch (commandId) {
    case CQBkBillDoc::CmdDelete:
        // Deletion needs the making role, the module right and a single stored bill. The right is
        // asked for without a message, and the texts are tested for exactly one before first() is
        // called on them.
        return m_doc && m_doc->role == QoRequestMake
            && GetQoListServices().CheckModuleRight(QoModuleCashier, 26, false) != 0 && texts.size() == 1
            && texts.first() != QStringLiteral("新单");
    case CQBkBillDoc::CmdOverlayPrint: return !texts.isEmpty();
    default: return 1;
    }
}

bool CQBkBillListView::RunCommand(int commandId)
{
    if (commandId == CQBkBillDoc::CmdOverlayPrint) {
        OnOverlayPrint();
        return true;
    }
    if (commandId == CQBkBillDoc::CmdDelete) {
        OnDelete();
        return true;
    }
    return CQoListView::RunCommand(commandId);
}

// Makes the selected row the current bill and resets the state that depends on it. Unsaved input
// is dropped here, which is why UpdateListState locks the list while there is any and why a cancel
// simply calls this method.
void CQBkBillListView::OnSelChanged()
{
    if (!m_doc)
        return;
    CQBkBillDoc& doc = *m_doc;
    CQBkBillFrmView* form = doc.BillForm();
    // bill and accountKey are replaced below, so of what this call writes only bookChoice lives
    // on; it is the default for a bill without an account book.
    if (form)
        form->UpdateForm(1);
    doc.earlierApproved = 0;
    const QStringList texts = SelectedTexts();
    CQodbs* db = Db();
    if (texts.size() == 1 && db) {
        CQoShowErrors quiet(db, false);
        if (texts.first() == QStringLiteral("新单")) {
            // A new bill starts from the last one saved, takes the next number of the unit in the
            // filter's year and belongs to the current operator.
            doc.bill = doc.templateBill;
            QString number;
            CQBkBill::NextBillNumber(number, db, doc.GetUnitCode(), doc.dateFilter);
            doc.bill.GetStr(CQBkBill::ColNumber) = number;
            doc.bill.GetStr(CQBkBill::ColMaker) = GetCurrentOperatorCode();
            // A new bill has nothing signed, allocated or printed yet.
            for (int col : {int(CQBkBill::ColAllocation), int(CQBkBill::ColStep1), int(CQBkBill::ColStep1) + 1,
                            int(CQBkBill::ColStep1) + 2})
                doc.bill.GetStr(col).clear();
            doc.bill.GetDouble(CQBkBill::ColRequested) = 0;
            doc.bill.GetDouble(CQBkBill::ColApproved) = 0;
            doc.bill.GetStr(CQBkBill::ColSummary).clear();
        } else if (doc.bill.SelectBill(db, doc.GetUnitCode(), doc.dateFilter, texts.first()) != 1) {
            // No row, several rows or a failed read: an empty bill is shown rather than the
            // previous one.
            doc.bill = CQBkBill();
        } else if (doc.role == QoRequestPayment && doc.bill.GetStr(CQBkBill::ColStep1 + 1).isEmpty()
                   && std::fabs(doc.bill.GetDouble(CQBkBill::ColApproved)) < 0.001) {
            // The payment approver starts from the requested amount.
            doc.bill.GetDouble(CQBkBill::ColApproved) = doc.bill.GetDouble(CQBkBill::ColRequested);
        }
    } else {
        doc.bill = CQBkBill();
    }
    const int book = doc.bill.GetInt(CQBkBill::ColAccountBook);
    // The column must hold 1 (accounting) or 2 (cashier). Anything else, as on an empty bill,
    // takes the book last chosen in the form.
    if (book != 1 && book != 2)
        doc.bill.SetInt(CQBkBill::ColAccountBook, doc.bookChoice == 1 ? 2 : 1);
    doc.accountKey = doc.bill.AccountKey();
    // Taken after the defaults above are in place. HasUnsavedChanges compares against this copy,
    // so a default set later would lock the list without any input.
    doc.loaded = doc.bill;
    if (form) {
        form->UpdateForm(0);
        form->Requery();
        form->OnUpdate();
        form->UpdateControlStates();
    } else {
        // Without a form the card is still rebuilt, so that the cells belong to the current bill.
        doc.QueryRows();
    }
}

void CQBkBillListView::OnDelete()
{
    if (!IsCmdAllowed(CQBkBillDoc::CmdDelete) || !m_doc)
        return;
    CQBkBillDoc& doc = *m_doc;
    // A changed form stops the deletion, because bill then holds typed values and not the stored
    // ones. HasUnsavedChanges reads the form into bill before it compares.
    if (CQBkBillFrmView* form = doc.BillForm(); form && form->HasUnsavedChanges()) {
        QoShowMessage(QStringLiteral("当前单据已被修改，请先“确认”或“取消”修改！"), QoMsgKind::Error);
        return;
    }
    CQBkBill& b = doc.bill;
    QString error;
    // The checks run from the period to the maker and then to the question, so the user is asked
    // only when the deletion can be tried.
    if (!CheckPeriodOpen(b.GetStr(CQBkBill::ColMonth), &error)) {
        QoShowMessage(error, QoMsgKind::Error);
        return;
    }
    if (b.GetStr(CQBkBill::ColMaker) != GetCurrentOperatorCode()) {
        QoShowMessage(QStringLiteral("不是您开具的请拨单，您不能删除它！"), QoMsgKind::Error);
        return;
    }
    const QString number = b.GetStr(CQBkBill::ColNumber);
    if (QoAskQuestion(QStringLiteral("真的要删除%1月份第%2号请拨单吗？").arg(b.GetStr(CQBkBill::ColMonth), number),
                      QoMsgYesNoCancel)
        != QoAnswerYes)
        return;
    bool deleted = false;
    {
        // The list tells its own words of a failure, not the statement's.
        CQoShowErrors quiet(Db(), false);
        deleted = b.DeleteBill(Db());
    }
    if (!deleted) {
        QoShowMessage(QStringLiteral("删除失败！"), QoMsgKind::Error);
        return;
    }
    LoadRows();
    {
        // The selection is made with signals blocked and OnSelChanged is called once afterwards.
        // Otherwise the bill could be loaded twice.
        const QSignalBlocker quiet(this);
        SelectListItemText(this, number, true);
    }
    OnSelChanged();
}

void CQBkBillListView::OnOverlayPrint()
{
    if (!IsCmdAllowed(CQBkBillDoc::CmdOverlayPrint) || !m_doc)
        return;
    const QStringList texts = SelectedTexts();
    // The bills are printed one by one in list order. The reload afterwards brings in the new
    // print state for the icons, and the same rows are then selected again.
    for (const QString& number : texts)
        OverlayPrintFundRequest(Db(), m_doc->GetUnitCode(), m_doc->dateFilter, number);
    LoadRows();
    {
        const QSignalBlocker quiet(this);
        SelectListItemsByTexts(this, texts);
    }
    OnSelChanged();
}

// ============================================================================ the form

CQBkBillFrmView::CQBkBillFrmView(CQBkBillDoc* doc, QWidget* parent)
    : CVrlCardFrmView(kFormId, doc, parent), m_doc(doc)
{
    buildControls();
}

QWidget* CQBkBillFrmView::Ctrl(int id) const
{
    return FindCtrl(this, id);
}

// Creates the controls in no particular position; OnUpdate places them over the card. The handlers
// connected here all end in the cycle of form to bill, card, and bill to form.
void CQBkBillFrmView::buildControls()
{
    const auto edit = [this](int id, const QString& format, int length) {
        auto* e = new CQoEdit(this);
        SetCtrlId(e, id);
        e->SetInputFormat(format, length);
        // textEdited reports typing but not setText, so filling the form from the bill does not
        // come back as a change.
        connect(e, &QLineEdit::textEdited, this, [this] { OnFieldChanged(); });
        return e;
    };
    const auto label = [this](int id, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        SetCtrlId(l, id);
        l->adjustSize();
    };
    m_year = edit(IdYear, QStringLiteral("STRING DIGIT"), 4);
    m_year->setFixedWidth(50);
    label(1007, "年");
    m_month = edit(IdMonth, QStringLiteral("STRING DIGIT"), 2);
    m_month->setFixedWidth(30);
    label(1009, "月");
    m_day = edit(IdDay, QStringLiteral("STRING DIGIT"), 2);
    m_day->setFixedWidth(30);
    label(1011, "日");
    m_number = edit(IdNumber, QStringLiteral("STRING DIGIT"), 5);
    m_number->setFixedWidth(80);
    m_requested = edit(IdRequested, QStringLiteral("DOUBLE"), 14);
    m_approved = edit(IdApproved, QStringLiteral("DOUBLE"), 14);
    m_requested->setAlignment(Qt::AlignRight);
    m_approved->setAlignment(Qt::AlignRight);
    // A typed amount reads as every shown amount does once the cashier leaves it.
    for (CQoEdit* e : {m_requested, m_approved}) {
        // A read-only or empty field is left alone. Commas are taken out before the number is
        // read, and setText does not trigger OnFieldChanged, so only the look changes.
        connect(e, &QLineEdit::editingFinished, this, [e] {
            if (!e->isReadOnly() && !e->text().trimmed().isEmpty())
                e->setText(requestAmountText(StrToDouble(e->text().remove(u','))).trimmed());
        });
    }
    // A field the current step may not change looks it.
    setStyleSheet(QStringLiteral("QLineEdit:read-only { background-color: palette(window); }"));
    m_payer = new QComboBox(this);
    m_payer->setEditable(true);
    SetCtrlId(m_payer, IdPayer);
    m_payee = new QComboBox(this);
    m_payee->setEditable(true);
    SetCtrlId(m_payee, IdPayee);
    connect(m_payer, QOverload<int>::of(&QComboBox::activated), this, [this] { OnFieldChanged(); });
    connect(m_payee, QOverload<int>::of(&QComboBox::activated), this, [this] { OnFieldChanged(); });
    auto* addPayee = new QPushButton(QStringLiteral("…"), this);
    SetCtrlId(addPayee, IdAddPayee);
    addPayee->setFixedWidth(24);
    connect(addPayee, &QPushButton::clicked, this, [this] { OnAddPayeeAccount(); });
    m_purpose = new CQoWordCB(this);
    SetCtrlId(m_purpose, IdPurpose);
    m_purpose->setEditable(true);
    // Unlike textEdited, this signal also fires when the program sets the text. The m_filling flag
    // is what keeps UpdateForm from calling itself through it.
    connect(m_purpose, &QComboBox::editTextChanged, this, [this] { OnFieldChanged(); });
    m_book = new QComboBox(this);
    SetCtrlId(m_book, IdBook);
    m_book->addItems({QStringLiteral("复式账科目"), QStringLiteral("单式账科目")});
    // The book and the account have a handler of their own, since they also change the account
    // name, the auxiliary codes and the choice of payees.
    connect(m_book, QOverload<int>::of(&QComboBox::activated), this, [this] { OnCounterAccountChanged(); });
    m_account = new CQoEdit(this);
    SetCtrlId(m_account, IdAccount);
    m_account->SetInputFormat(QStringLiteral("STRING"), 300);
    connect(m_account, &QLineEdit::textEdited, this, [this] { OnCounterAccountChanged(); });
    auto* pickAccount = new QPushButton(QStringLiteral("…"), this);
    SetCtrlId(pickAccount, IdPickAccount);
    pickAccount->setFixedWidth(24);
    m_accountName = new QPlainTextEdit(this);
    SetCtrlId(m_accountName, IdAccountName);
    m_accountName->setReadOnly(true);
    m_accountName->setFixedSize(260, 48);
    m_action = new QPushButton(QStringLiteral("&S.保存"), this);
    SetCtrlId(m_action, QoCmd::Ok);
    m_action->setMinimumSize(80, 40);
    m_cancel = new QPushButton(QStringLiteral("&X.取消"), this);
    SetCtrlId(m_cancel, QoCmd::Cancel);
    m_print = new QPushButton(QStringLiteral("&P.套打"), this);
    SetCtrlId(m_print, IdPrint);
    connect(m_action, &QPushButton::clicked, this, [this] { OnOkCommand(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancelCommand(); });
    connect(pickAccount, &QPushButton::clicked, this, [this] { OnPickCounterAccount(); });
    connect(m_print, &QPushButton::clicked, this, [this] {
        if (m_doc && m_doc->ListView())
            m_doc->ListView()->OnOverlayPrint();
    });
}

void CQBkBillFrmView::fillAccountCombos()
{
    if (!m_doc)
        return;
    const QString unit = m_doc->GetUnitCode();
    fillRequestFundAccounts(m_payer, m_doc->Db(), BuildBankAccountTypeFilter(0, unit));
    refillPayees();
}

// Depends on the applicant code in bill, which is split out of the account text. Bring bill up to
// date first, or the list belongs to the previous applicant.
void CQBkBillFrmView::refillPayees()
{
    // The payees are the unit's counterpart accounts open to the bill's applicant.
    const QString unit = m_doc->GetUnitCode();
    fillRequestFundAccounts(m_payee, m_doc->Db(),
                            BuildCounterpartAccountFilter(unit, m_doc->bill.GetStr(CQBkBill::ColAux0 + 2)));
}

void CQBkBillFrmView::OnInitialUpdate()
{
    if (m_doc)
        m_purpose->LoadPhrases(CQoWordCB::kPhraseParam, 9281, m_doc->Db());
    m_purpose->lineEdit()->setMaxLength(100);
    // The combos are filled before a bill is shown, so that its codes can be matched with their
    // items.
    fillAccountCombos();
    CVrlCardFrmView::OnInitialUpdate();
    ShowLastRow();
}

// Selects the last row, which is "新单" in the making role, and loads it. An empty list still goes
// through OnSelChanged, so the form shows an empty bill; without a list nothing happens.
void CQBkBillFrmView::ShowLastRow()
{
    CQBkBillListView* list = m_doc ? m_doc->ListView() : nullptr;
    if (list && list->topLevelItemCount() > 0) {
        QTreeWidgetItem* last = list->topLevelItem(list->topLevelItemCount() - 1);
        {
            // Clearing and selecting would each report a change. They are kept quiet so that the
            // bill is loaded once, by the call below.
            const QSignalBlocker quiet(list);
            list->clearSelection();
            list->setCurrentItem(last);
            last->setSelected(true);
        }
        list->scrollToItem(last);
        list->OnSelChanged();
    } else if (list) {
        list->OnSelChanged();
    }
}

// Puts the controls over the card. Cells are found by caption text and a fixed distance, so both
// must follow BuildRequestCard.
void CQBkBillFrmView::OnUpdate()
{
    CVrlCardFrmView::OnUpdate();
    CQBkBillDoc* doc = m_doc;
    if (!doc)
        return;
    const int no = doc->FindCell(QStringLiteral("№"));
    const int payer = doc->FindCell(QStringLiteral("付款单位"));
    const int payee = doc->FindCell(QStringLiteral("收款单位"));
    const int purpose = doc->FindCell(QStringLiteral("项目情况："));
    const int amounts = doc->FindCell(QStringLiteral("本次申请拨款"));
    // If a caption is missing the controls stay where they are. "№" needs at least index 1 because
    // the date cell is the one before it.
    if (no < 1 || payer < 0 || payee < 0 || purpose < 0 || amounts < 0)
        return;
    const std::pair<QWidget*, int> dateParts[] = {{m_year, 10}, {Ctrl(1007), 70}, {m_month, 110},
                                                  {Ctrl(1009), 150}, {m_day, 190}, {Ctrl(1011), 230}};
    for (const auto& [control, x] : dateParts)
        PlaceControl(control, no - 1, x, -1);
    PlaceControl(m_number, no + 1, 10, -1);
    PlaceControl(m_payer, payer + 1, 10, 10);
    QWidget* addPayee = Ctrl(IdAddPayee);
    // The right margin leaves room for the button, which is then moved to 5 beyond the combo's
    // right edge.
    PlaceControl(m_payee, payee + 1, 10, addPayee->width() + 15);
    PlaceControl(addPayee, payee + 1, 0, -1);
    addPayee->move(m_payee->geometry().right() + 5, addPayee->y());
    PlaceControl(m_purpose, purpose + 1, 10, 10);
    // Four captions stand in a row from here, followed by the level and the two amounts. With this
    // caption at index 24, the requested amount is cell 28 and the approved amount cell 29.
    PlaceControl(m_requested, amounts + 4, 10, 10);
    PlaceControl(m_approved, amounts + 5, 10, 10);
    // Below the footnote: the book, the counter account and its name; the buttons to the right.
    const QRect foot = doc->card.LayoutCells(nullptr, doc->titleCell, doc->cells, false, Qt::SolidLine,
                                             doc->cells.size() - 2);
    // The row is laid out from left to right, each step being the control's width plus a gap of 5:
    // 160 + 5 after the account, 24 + 5 after its button.
    int x = foot.left();
    const int y = foot.bottom() + 5;
    m_book->move(x, y);
    x += m_book->sizeHint().width() + 5;
    m_account->setGeometry(x, y, 160, m_account->sizeHint().height());
    x += 165;
    Ctrl(IdPickAccount)->move(x, y);
    x += 29;
    m_accountName->move(x, y);
    x = m_accountName->geometry().right() + 100;
    m_action->move(x, y);
    m_cancel->move(x + m_action->width() + 10, y);
    m_print->move(m_cancel->geometry().right() + 10, y);
    // An approver signs in the opinion cell of his step.
    const int opinion = doc->FindCell(QStringLiteral("业务科室意见："));
    const int role = doc->role;
    // The grid has seven cells a row and the caption is cell 41. Role 1 gives 41 + 13 + 1 = 55,
    // the second open row under that caption; roles 2 and 3 give the next two columns.
    if (role >= QoRequestReview && role <= QoRequestLeader && opinion >= 0 && opinion + 13 + role < doc->cells.size())
        PlaceControl(m_action, opinion + 13 + role, -1, -1);
    FitToControls();
}

// Carries the values between the controls and bill: a nonzero argument reads the form into the
// bill, zero shows the bill. Callers that change bill directly must show it before the next read,
// or the old control texts overwrite the change.
void CQBkBillFrmView::UpdateForm(int toBill)
{
    CQBkBillDoc* doc = m_doc;
    if (!doc)
        return;
    CQBkBill& b = doc->bill;
    if (toBill) {
        // While the form is being filled, some controls still hold the previous bill; reading them
        // now would mix the two.
        if (m_filling)
            return;
        b.GetStr(CQBkBill::ColDate) = m_year->text().trimmed() + m_month->text().trimmed() + m_day->text().trimmed();
        b.GetStr(CQBkBill::ColNumber) = m_number->text().trimmed();
        b.GetDouble(CQBkBill::ColRequested) = StrToDouble(m_requested->text().remove(u','));
        b.GetDouble(CQBkBill::ColApproved) = StrToDouble(m_approved->text().remove(u','));
        // The combo shows "code name" and the bill keeps the code alone, so just the first word is
        // taken.
        b.GetStr(CQBkBill::ColOwnAccount) = GetFirstWord(m_payer->currentText());
        b.GetStr(CQBkBill::ColPartyAccount) = GetFirstWord(m_payee->currentText());
        b.GetStr(CQBkBill::ColSummary) = m_purpose->currentText().trimmed();
        doc->bookChoice = m_book->currentIndex() == 1 ? 1 : 0;
        b.SetInt(CQBkBill::ColAccountBook, doc->bookChoice == 1 ? 2 : 1);
        doc->accountKey = m_account->text().trimmed();
        // Splits the text into the account and its auxiliary codes, the applicant among them, so
        // bill and accountKey stay in step.
        SetAccountFromKey(doc->accountKey, b);
        return;
    }
    m_filling = true;
    // Only a text of another value is rewritten: "0" and "0." are the start of "0.5" and stay.
    const auto amount = [](CQoEdit* e, double value) {
        // Example: with "0." typed, bill holds 0 and the text also reads as 0, so it stays. When
        // another bill with 500 is shown, the difference is above the limit and the text is
        // replaced.
        if (std::fabs(StrToDouble(e->text().remove(u',')) - value) > 0.000001)
            e->setText(requestAmountText(value).trimmed());
    };
    amount(m_requested, b.GetDouble(CQBkBill::ColRequested));
    amount(m_approved, b.GetDouble(CQBkBill::ColApproved));
    const QString date = b.GetStr(CQBkBill::ColDate);
    m_year->setText(date.left(4).trimmed());
    m_month->setText(date.mid(4, 2).trimmed());
    m_day->setText(date.mid(6, 2).trimmed());
    m_number->setText(b.GetStr(CQBkBill::ColNumber).trimmed());
    showRequestAccount(m_payer, b.GetStr(CQBkBill::ColOwnAccount).trimmed());
    showRequestAccount(m_payee, b.GetStr(CQBkBill::ColPartyAccount).trimmed());
    m_purpose->setEditText(b.GetStr(CQBkBill::ColSummary));
    // The choice counts from 0 and the column from 1: column value 2 is choice 1, and any other
    // value shows the first entry.
    doc->bookChoice = b.GetInt(CQBkBill::ColAccountBook) == 2 ? 1 : 0;
    m_book->setCurrentIndex(doc->bookChoice);
    doc->accountKey = b.AccountKey();
    m_account->setText(doc->accountKey);
    m_accountName->setPlainText(doc->accountName);
    m_filling = false;
}

// Sets what the role may do with the selected bill. It depends on the stored signatures and on the
// number of selected rows, so it runs after the bill has been loaded.
void CQBkBillFrmView::UpdateControlStates()
{
    CQBkBillDoc* doc = m_doc;
    if (!doc)
        return;
    const CQBkBill& b = doc->bill;
    const int role = doc->role;
    m_action->setText(GetRequestActionCaption(role, b));
    const bool acts = role >= QoRequestMake && role <= QoRequestAllocate;
    m_action->setVisible(acts);
    m_action->setEnabled(acts);
    const int n = doc->ListView() ? int(doc->ListView()->SelectedTexts().size()) : 0;
    // The approved amount is open to the payment approver alone, for one selected bill that step 2
    // has not signed.
    m_approved->setReadOnly(!(n == 1 && role == QoRequestPayment && b.GetStr(CQBkBill::ColStep1 + 1).isEmpty()));
    // The request itself can be changed in the making role until step 1 has signed it.
    const bool editable = n == 1 && role == QoRequestMake && b.GetStr(CQBkBill::ColStep1).isEmpty();
    // Edits become read-only, so their text can still be selected; the combos and buttons in the
    // next loop are disabled instead.
    for (CQoEdit* e : {m_year, m_month, m_day, m_number, m_requested, m_account})
        e->setReadOnly(!editable);
    for (QWidget* w : {static_cast<QWidget*>(m_purpose), static_cast<QWidget*>(m_payer),
                       static_cast<QWidget*>(m_payee), Ctrl(IdAddPayee), static_cast<QWidget*>(m_book),
                       Ctrl(IdPickAccount)})
        w->setEnabled(editable);
    doc->SetReadOnlyFlag(role == QoRequestQuery ? 1 : 0);
}

bool CQBkBillFrmView::HasUnsavedChanges()
{
    if (!m_doc)
        return false;
    // The answer is about what is in the controls now, so they are read first. This means that
    // asking the question also changes bill.
    UpdateForm(1);
    return m_doc->bill.Differs(m_doc->loaded);
}

// Locks the list as long as the form differs from the loaded bill, because choosing another row
// would discard the input. Call it after edits, saves and cancels, or the list may stay locked.
void CQBkBillFrmView::UpdateListState()
{
    if (m_doc && m_doc->ListView())
        m_doc->ListView()->setEnabled(!HasUnsavedChanges());
}

// Takes the input into bill, rebuilds the card from it and shows the bill again. The step back to
// the form is why UpdateForm leaves a half-typed amount alone.
void CQBkBillFrmView::OnFieldChanged()
{
    if (m_filling || !m_doc)
        return;
    UpdateForm(1);
    Requery();
    UpdateForm(0);
    UpdateListState();
}

void CQBkBillFrmView::OnCounterAccountChanged()
{
    if (m_filling || !m_doc)
        return;
    UpdateForm(1);
    // The order matters: the split codes must be in bill before the payees are chosen by
    // applicant, and the name must be known before the form is shown.
    m_doc->LoadAccountRecords();
    refillPayees();
    UpdateForm(0);
    Requery();
    UpdateListState();
}

void CQBkBillFrmView::OnPickCounterAccount()
{
    if (!m_doc)
        return;
    UpdateForm(1);
    // The picker works on a copy, so closing it without a choice changes nothing.
    QString key = m_doc->accountKey;
    const int book = m_doc->bill.GetInt(CQBkBill::ColAccountBook) == 2 ? QoAccountCashier : QoAccountLedger;
    if (!PickAccount(m_doc->GetUnitCode(), m_doc->Db(), book, 1, true, key, -1, this))
        return;
    m_account->setText(key);
    // setText does not raise textEdited, so the handler is called by hand to load the name, codes
    // and payees.
    OnCounterAccountChanged();
    m_account->setFocus();
}

void CQBkBillFrmView::OnAddPayeeAccount()
{
    CQBkBillDoc* doc = m_doc;
    if (!doc || !doc->Db())
        return;
    UpdateForm(1);
    // Adding a fund account is a change of the account table: the operator needs its right.
    if (!CYsBankTable().CheckRight(0, u'W', true))
        return;
    CQBkBill& b = doc->bill;
    // The new account gets the type of the payee now in the bill; without one, or if it is not
    // found, type 1 is used.
    int type = 1;
    if (!b.GetStr(CQBkBill::ColPartyAccount).isEmpty()) {
        CYsBank current;
        CQoShowErrors quiet(doc->Db(), false);
        if (current.FindByUnitCode(doc->Db(), 0, doc->GetUnitCode(), b.GetStr(CQBkBill::ColPartyAccount), 0) == 1)
            type = current.GetInt(CYsBank::ColType);
    }
    // A payee is never an own account.
    if (type == 2 || type == 5)
        type = 1;
    CPayeeAccountDlg item(doc->Db(), b.GetStr(CQBkBill::ColAux0 + 2), this);
    item.SetTable(CYsBank(), 0);
    item.SetUnitCode(doc->GetUnitCode());
    item.currentType = type;
    CYsBank position;
    position.SetUnit(doc->GetUnitCode());
    // The record passed in has its unit and nothing else set.
    item.SetRecord(CQosetModifyDlg::ModeAdd, position);
    if (item.DoModal() != QDialog::Accepted)
        return;
    // The new code goes into bill first, then into the refilled list, and then into the combo.
    // OnFieldChanged starts by reading the combo, so without the UpdateForm(0) between them it
    // would put the old payee back.
    b.GetStr(CQBkBill::ColPartyAccount) = item.Record().GetCode().trimmed();
    refillPayees();
    UpdateForm(0);
    OnFieldChanged();
}

void CQBkBillFrmView::OnCancelCommand()
{
    // Loading the selected row again drops the input: a stored bill is read afresh, and a new one
    // starts once more from the template with the next number.
    if (CQBkBillListView* list = m_doc ? m_doc->ListView() : nullptr)
        list->OnSelChanged();
    UpdateListState();
}

void CQBkBillFrmView::OpenAllocationBill()
{
    if (!m_doc)
        return;
    const CQBkBill& b = m_doc->bill;
    if (b.GetStr(CQBkBill::ColAllocation).isEmpty())
        return;
    // An allocation bill is found by unit, period and number; the period is the request's own.
    OpenDocumentForKey(201, QStringLiteral("拨款单"),
                       {b.GetUnit(), b.GetStr(CQBkBill::ColMonth), b.GetStr(CQBkBill::ColAllocation)});
}

void CQBkBillFrmView::OnOkCommand()
{
    SaveBill();
}

// Carries out the action of the current role on the selected bill: saving, signing, taking a
// signature back or allocating. Afterwards the list is reloaded and the bill selected again. The
// result is true only when something was saved.
bool CQBkBillFrmView::SaveBill()
{
    CQBkBillDoc* doc = m_doc;
    if (!doc)
        return false;
    UpdateForm(1);
    const int role = doc->role;
    if (role == QoRequestQuery)
        return false;
    CQBkBillListView* list = doc->ListView();
    const QStringList selected = list ? list->SelectedTexts() : QStringList();
    if (selected.size() != 1) {
        QoShowMessage(QStringLiteral("列表框中没有唯一的选择项！"), QoMsgKind::Error);
        return false;
    }
    CQBkBill& b = doc->bill;
    // A request that already has its allocation bill is not processed again. The button opens that
    // bill, and the result is false because nothing was written.
    if (role == QoRequestAllocate && !b.GetStr(CQBkBill::ColAllocation).isEmpty()) {
        OpenAllocationBill();
        return false;
    }
    const bool isNew = selected.first() == QStringLiteral("新单");
    CQodbs* db = doc->Db();
    CYsMoney allocation;
    int focus = QoRequestFocusNone;
    bool saved = false;
    {
        CQoShowErrors quiet(db, false);
        // Clears a message left by an earlier statement, which would otherwise be shown as the
        // reason if this save fails without one of its own.
        db->SetErrorText(QString());
        saved = SaveRequestInRole(db, role, doc->GetUnitCode(), isNew, b, doc->loaded, allocation, focus);
    }
    if (!saved) {
        if (!db->GetLastError().isEmpty())
            QoShowMessage(db->GetLastError(), QoMsgKind::Error);
        if (QWidget* target = focus != QoRequestFocusNone ? Ctrl(focus) : nullptr)
            target->setFocus();
        // The form is filled again from bill, so both agree after the failed attempt, and the user
        // can correct the input and try again.
        UpdateForm(0);
        return false;
    }
    // A copy is needed: b refers to the document's bill, which OnSelChanged replaces below.
    const QString number = b.GetStr(CQBkBill::ColNumber);
    if (role == QoRequestMake) {
        doc->templateBill = b;
        // The filter is dropped unless it equals the saved applicant exactly, so that it cannot
        // hide the saved bill. Even filter "01" is cleared after saving a bill of "0102".
        if (doc->applicantFilter != b.GetStr(CQBkBill::ColAux0 + 2))
            doc->applicantFilter.clear();
        // The date filter is adapted to the saved bill before the list is read again with it.
        doc->dateFilter = WidenRequestDateFilter(doc->dateFilter, b);
    }
    list->LoadRows();
    {
        const QSignalBlocker quiet(list);
        const int row = SelectListItemText(list, number, false);
        if (row >= 0)
            list->scrollToItem(list->topLevelItem(row));
        if (role == QoRequestMake && isNew) {
            // The saved bill stays in sight while "新单" waits for the next one.
            list->clearSelection();
            SelectListItemText(list, QStringLiteral("新单"), false);
        }
    }
    // Reads the bill back from the table and makes it the new loaded state; with no difference
    // left, the next call unlocks the list.
    list->OnSelChanged();
    UpdateListState();
    // Follows the reload, so the allocation number comes from the bill as stored.
    if (role == QoRequestAllocate)
        OpenAllocationBill();
    return true;
}

// ============================================================================ the frame

CQBkBillChildFrm::CQBkBillChildFrm()
    : CFormChildFrm1(kResourceId)
{
    setObjectName(QStringLiteral("CQBkBillChildFrm"));
}

void CQBkBillChildFrm::showEvent(QShowEvent* event)
{
    // The panes are built at the first show, when the form and its document can be reached through
    // View().
    placePanes();
    CFormChildFrm1::showEvent(event);
}

void CQBkBillChildFrm::placePanes()
{
    // The frame can be shown many times. The list made on the first pass marks the work as done.
    if (m_list)
        return;
    auto* form = qobject_cast<CQBkBillFrmView*>(View());
    CQBkBillDoc* doc = form ? form->Doc() : nullptr;
    if (!doc)
        return;
    // The list registers itself with the document in its constructor, so the form can find it from
    // here on.
    auto* list = new CQBkBillListView(doc);
    m_list = list;
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(list);
    splitter->addWidget(MakeScrollingForm(form));
    // A fifth of the width for the list, the rest for the card.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 4);
    // At least 800 is assumed, which gives the list 160 and the card 640 even if the frame is
    // still narrow.
    const int w = qMax(800, width());
    splitter->setSizes({w / 5, 4 * w / 5});
    SetSplitter(splitter);
    SetView(splitter);
    // The rows must be there before the last one can be selected; this selection is what first
    // fills the form with a bill.
    list->LoadRows();
    form->ShowLastRow();
}

CQoCmdTarget* CQBkBillChildFrm::CommandTarget() const
{
    // Commands go to the list, which knows the selected bills. Until it exists, the base chooses
    // the target.
    return m_list ? static_cast<CQoCmdTarget*>(m_list.data()) : CFormChildFrm1::CommandTarget();
}

// Registers the tool bar and returns the template with the factories for the document, the frame
// and the form. The list is not made here but by the frame when it is first shown.
CQoDocTemplate* MakeFundRequestTemplate()
{
    RegisterFrameToolBar(CQBkBillChildFrm::kResourceId,
                         {QoCmd::FileOpen, 0, CQBkBillDoc::CmdDelete, 0, QoCmd::Print, QoCmd::PrintPreview,
                          CQBkBillDoc::CmdOverlayPrint, 0, QoCmd::Refresh, 0, QoCmd::Help});
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CQBkBillDoc; },
                              []() -> CQoChildFrm* { return new CQBkBillChildFrm; },
                              [](CVrlDoc* doc) -> QWidget* {
                                  auto* bills = qobject_cast<CQBkBillDoc*>(doc);
                                  // The form works on this document class alone, so another
                                  // document gets no view.
                                  return bills ? new CQBkBillFrmView(bills) : nullptr;
                              },
                              CQBkBillDoc::kTemplateKey, 1);
}
