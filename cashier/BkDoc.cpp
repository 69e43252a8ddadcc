/*
 * Runs the allocation bill window: a document holding one bill with its payer, payee and counter
 * account, shown as a card on screen and in print. Stored conditions, the open dialog or given
 * values set the unit and the choices; QueryRows then loads the maker and both accounts and
 * rebuilds the card from them. A list view and a form view share the document, and saving, unsaved
 * changes and the read-only state are answered by the form. The condition list that InitDefaults
 * reads is rewritten by SaveConditions.
 */
#include "cashier/BkDoc.h"

#include "accounts/AccountLookup.h"
#include "accounts/CwDataType.h"
#include "cashier/BillKindCombos.h"
#include "cashier/BillKinds.h"
#include "cashier/BkBill.h"
#include "cashier/BkFrmView.h"
#include "cashier/BkListView.h"
#include "cashier/BkPrint.h"
#include "codetables/CQodw.h"
#include "codetables/PeriodChecks.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/DlgLayout.h"
#include "documents/ConditionFields.h"
#include "documents/DocTemplate.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/ChineseCapital.h"
#include "foundation/util/NumberText.h"
#include "shell/ModuleIds.h"
#include "views/PrintSetDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>

namespace {

// How a card cell shows: labels on screen and in ordinary printing (never on the bank's
// form), print cells only when printing (a control of the form covers them on screen), data
// cells everywhere.
enum BkCellShow { BkLabel = 0, BkPrint = 1, BkData = 2 };

// The four positions are edges, not sizes. Borders run left, top, right, bottom: 2 draws the outer
// frame, 1 an inner line, 0 none. The show value is one of BkCellShow.
struct BkCellLayout {
    QString text;
    int left, top, right, bottom;
    int borders[4];
    int alignment;
    int show;
};

using BC = CBkDoc::Choices;
// The same table serves reading and writing the condition list, so a choice goes back to the entry
// it came from. A new choice needs a member, a position and a row here.
const QoConditionField<BC> kAllocationFields[] = {
    {CBkDoc::CondPeriod, &BC::period},
    {CBkDoc::CondSubKind, &BC::subKind},
    {CBkDoc::CondNotPrinted, &BC::notPrinted},
    {CBkDoc::CondPayeeUnit, &BC::payeeUnit},
    {CBkDoc::CondNewDate, &BC::newDate},
    {CBkDoc::CondCounterAccount, &BC::counterAccount},
    {CBkDoc::CondPayer, &BC::payer},
    {CBkDoc::CondPrintAfterSave, &BC::printAfterSave},
    {CBkDoc::CondCounterBook, &BC::counterBook},
    {CBkDoc::CondAuxGroup, &BC::auxGroup},
};

// Turns the edges into the width and height QRect expects: a cell from 100 to 350 across and 0 to
// 10 down becomes 250 by 10.
void appendBkCell(QList<CVrlCell>& cells, const BkCellLayout& c)
{
    CVrlCell().AppendTo(cells, c.text, c.show, c.alignment, 0, 2, 2, 1,
                        QRect(c.left, c.top, c.right - c.left, c.bottom - c.top), c.borders[0], c.borders[1],
                        c.borders[2], c.borders[3]);
}

} // namespace

// ----------------------------------------------------------------------------- the document

CBkDoc::CBkDoc() = default;

QString CBkDoc::CardTitle(int method)
{
    switch (method) {
    case 0: return QStringLiteral("拨款凭证");
    case 1: return QStringLiteral("信汇凭证");
    case 2: return QStringLiteral("电汇凭证");
    // Method 3 and values outside the list share this title.
    default: return QStringLiteral("转账凭证");
    }
}

// The payee account's method decides the form of the whole card, the payer's half included.
bool CBkDoc::IsRemittance() const
{
    const int method = accounts[1].GetInt(CYsBank::ColMethod);
    return method == 1 || method == 2;
}

void CBkDoc::InitDefaults()
{
    // The room below the card holds the counter account and the buttons.
    card.screenLeft = 10;
    card.screenTop = 20;
    card.screenRight = 10;
    card.screenBottom = 250;
    // A list of the wrong length is replaced as a whole by fresh defaults, so the reading below
    // finds an entry for every field. The month comes from the database server when there is a
    // connection, else from the completed date.
    if (m_conditions.size() != kConditionCount) {
        Choices fresh;
        fresh.period = m_db ? m_db->GetServerTime(QStringLiteral("%Y%m")) : CompleteDateText(QString()).left(6);
        fresh.newDate = CompleteDateText(QString());
        m_conditions = WriteConditionFields<Choices>(fresh, kAllocationFields, kConditionCount);
    }
    // Cleared first, so that no choice of an earlier call survives the reading.
    choices = Choices();
    ReadConditionFields<Choices>(m_conditions, kAllocationFields, choices);
    // The schema is set up before the date, accounts and maker are filled in.
    bill.InitSchema();
    bill.GetStr(CYsMoney::ColDate) = choices.newDate;
    bill.SetBillCounterAccount(choices.counterAccount);
    bill.GetStr(CYsMoney::ColOwnAccount) = choices.payer;
    printAfterSave = 0;
    bill.GetStr(CYsMoney::ColMaker) = GetCurrentOperatorCode();
    billExists = 1;
    counterBook = choices.counterBook;
    if (m_db)
        LoadAuxiliaryGroupList(m_db, QoAccountCashier, auxGroups, 0);
}

// Takes unit, period and bill number, in that order; a missing entry reads as empty. A refused
// unit returns 0 before the document is changed.
int CBkDoc::ApplyConditions(QStringList given)
{
    const QString unit = given.value(0);
    if (!CheckLeafUnit(unit, m_db))
        return 0;
    SetUnit(unit);
    // Only the year is kept, as bill numbers are looked up within a year: "202405" becomes "2024".
    // The other filters are cleared below, so that they cannot keep the wanted bill out of the
    // list.
    choices.period = given.value(1).left(4);
    bill.GetStr(CYsMoney::ColNumber) = given.value(2);
    choices.subKind = QString();
    choices.notPrinted = QStringLiteral("0");
    choices.payeeUnit = QString();
    return 1;
}

int CBkDoc::AskConditions(int)
{
    // The dialog works on a copy of the unit, so cancelling leaves the document as it was.
    QString unit = GetUnitCode();
    CBkBillDlg dlg(&unit, m_db, choices.period, choices.subKind, StrToInt(choices.notPrinted), choices.payeeUnit,
                   QApplication::activeWindow());
    if (dlg.exec() != QDialog::Accepted)
        return 0;
    SetUnit(unit);
    // The parts simply join: "2024", "05" and an empty day give "202405", and a year alone gives
    // "2024".
    choices.period = dlg.m_period.year + dlg.m_period.month + dlg.m_period.day;
    choices.subKind = dlg.SubKind();
    choices.notPrinted = QString::number(dlg.NotPrinted());
    choices.payeeUnit = dlg.PayeeUnit();
    return 1;
}

// Both accounts must be loaded before the card is built, since the payee's method chooses the
// title and the layout.
void CBkDoc::QueryRows()
{
    const QString code = bill.GetStr(CYsMoney::ColMaker).trimmed();
    // A bill without a known maker gets an empty operator, so that the name from the bill shown
    // before does not stay on the card.
    if (code.isEmpty() || !m_db || maker.LoadOperator(m_db, false, false, code) <= 0)
        maker = COpr();
    LoadAccount(0);
    LoadAccount(1);
    BuildCard();
}

void CBkDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    // The base fills in its answer first and the cases below change only what differs for this
    // window.
    CVrlCardDoc::GetCommandTip(commandId, hide, text);
    // An empty tip keeps the base's text and only makes the command visible. hide may be null, so
    // it is tested before it is written.
    const auto show = [&](const QString& tip) {
        if (!tip.isEmpty())
            text = tip;
        if (hide)
            *hide = 0;
    };
    switch (commandId) {
    case CmdDelete: show(QStringLiteral("删除\n删除左列表框中选择的单据")); break;
    case CmdMakeVouchers: show(QStringLiteral("生成凭证\n将左列表框中选择的单据生成记账凭证")); break;
    case CmdOverlaySetup:
    case CmdOverlayPrint: show(QString()); break;
    // The editing commands are hidden here and also refused in IsCommandEnabled; the two lists
    // should stay alike.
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

void CBkDoc::SaveConditions()
{
    // The list written keeps the current bill's accounts; the choices stay as they are, for a
    // document that stays open when its sibling does not.
    Choices stored = choices;
    stored.counterAccount = bill.GetStr(CYsMoney::ColAccount);
    stored.payer = bill.GetStr(CYsMoney::ColOwnAccount);
    stored.printAfterSave = printAfterSave;
    stored.counterBook = counterBook;
    m_conditions = WriteConditionFields<Choices>(stored, kAllocationFields, kConditionCount);
    // Called last, when the new condition list is complete.
    CVrlCardDoc::SaveConditions();
}

QString CBkDoc::GetCardTitle(QString& text, int)
{
    text = CardTitle(accounts[1].GetInt(CYsBank::ColMethod));
    return text;
}

// Without a form the document counts as read-only. With one, the question also makes the form
// update its control states, so this call is more than a plain query.
int CBkDoc::IsReadOnly()
{
    auto* form = qobject_cast<CBkFrmView*>(FindView("CBkFrmView"));
    return form ? form->UpdateControlStates() : 1;
}

// A document whose form cannot be found has nothing unsaved, while SaveData reports failure in the
// same case.
int CBkDoc::HasUnsavedChanges(QString&)
{
    auto* form = qobject_cast<CBkFrmView*>(FindView("CBkFrmView"));
    return form && form->HasUnsavedChanges() ? 1 : 0;
}

int CBkDoc::SaveData(int)
{
    auto* form = qobject_cast<CBkFrmView*>(FindView("CBkFrmView"));
    return form && form->SaveBill(false) ? 1 : 0;
}

// A command is offered to the document's own cases, then to the form's core and last to the base
// card document. IsCommandEnabled asks in the same order, so the one that enables a command is
// also the one that runs it.
bool CBkDoc::OnCommand(int commandId)
{
    switch (commandId) {
    case CmdOverlaySetup: OnOverlaySetup(); return true;
    case CmdPrintAfterSave: printAfterSave = printAfterSave ? 0 : 1; return true;
    default: break;
    }
    if (auto* form = qobject_cast<CBkFrmView*>(FindView("CBkFrmView")); form && form->Core().RunCommand(commandId))
        return true;
    return CVrlCardDoc::OnCommand(commandId);
}

bool CBkDoc::IsCommandEnabled(int commandId)
{
    switch (commandId) {
    case CmdOverlaySetup:
    case CmdPrintAfterSave: return true;
    case QoCmd::Copy:
    case QoCmd::Cut:
    case QoCmd::Paste:
    case QoCmd::Undo:
    case QoCmd::Redo: return false;
    default: break;
    }
    bool enabled = false;
    // The return value tells whether the core knows the command, and enabled carries the answer. A
    // command that is known but disabled therefore stops here and cannot be enabled by the base.
    if (auto* form = qobject_cast<CBkFrmView*>(FindView("CBkFrmView")); form && form->Core().IsCommandEnabled(commandId, &enabled))
        return enabled;
    return CVrlCardDoc::IsCommandEnabled(commandId);
}

// Side 0 is the payer, 1 the payee. Unless exactly one lookup result of 1 comes back, the account
// is emptied: the card then shows blanks, not the previous bill's account. The refusal of a
// missing account is left to the save.
void CBkDoc::LoadAccount(int side)
{
    CYsBank& account = accounts[side];
    const QString code = bill.GetStr(side == 0 ? CYsMoney::ColOwnAccount : CYsMoney::ColPartyAccount).trimmed();
    if (code.isEmpty() || !m_db || account.FindByUnitCode(m_db, 0, GetUnitCode(), code, 0) != 1)
        account = CYsBank();
}

// Refreshes counterAccount and auxText from the bill's account fields. An account that fails the
// check is no error here: the key stays visible, with no name found for it.
void CBkDoc::LoadCounterAccount()
{
    const QString key = AllocationCounterKey(bill);
    const int book = bill.GetInt(CYsMoney::ColAccountBook) == 2 ? QoAccountCashier : QoAccountLedger;
    counterAccount = CQoPrj();
    if (!key.isEmpty() && m_db) {
        // Keeps errors from being shown while the key is looked up; it lasts to the end of this
        // block.
        CQoShowErrors quiet(m_db, false);
        if (!counterAccount.CheckAccountEntry(m_db, book, true, false, 0, key, GetUnitCode()))
            counterAccount = CQoPrj();
    }
    // The form shows the key as typed and the name's "//" pieces on lines of their own.
    counterAccount.SetCode(key);
    QString name = counterAccount.GetName();
    counterAccount.SetName(name.replace(QStringLiteral("//"), QStringLiteral("\r\n")));
    auxText.clear();
    // An empty choice becomes -1 and leaves the text blank, while "0" is the first group. The text
    // was cleared above, so the early return cannot leave an old one behind.
    const int group = choices.auxGroup.isEmpty() ? -1 : StrToInt(choices.auxGroup);
    if (group < 0 || group >= kQoAuxGroups || counterAccount.CountAuxiliaryGroups() == 0 || !m_db)
        return;
    // The bill itself is written here, before the group's code is read back from it.
    bill.SetBillCounterAccount(key);
    const QString code = bill.GetStr(CYsMoney::ColAux0 + group).trimmed();
    CQoPrj subject;
    // Group and chart move together: group 2 reads the code K2 and looks it up in chart
    // QoAccountSubjects + 2, the one the open dialog picks payee units from.
    if (!code.isEmpty() && subject.FindByUnitCode(m_db, QoAccountSubjects + group, GetUnitCode(), code, 0) == 1)
        auxText = subject.ExpandKeyTemplate(QStringLiteral("KNO(NA)"));
}

// Rebuilds the whole cell list on a grid 1580 wide and 60 high: the heading in row 0 to 10, the
// two accounts side by side from 10 to 40, amount and purpose below. It reads only what is already
// loaded, so LoadAccount and LoadCounterAccount have to run before it when their accounts change.
void CBkDoc::BuildCard()
{
    QString title;
    titleCell.text = GetCardTitle(title, variant);
    cells.clear();
    const int method = accounts[1].GetInt(CYsBank::ColMethod);
    // Methods 1 and 2 use the remittance wording, 0 and 3 the plain one.
    const bool remittance = method == 1 || method == 2;
    const bool plain = method == 0 || method == 3;
    // The date is cut by position: "20240507" is printed as 2024年 05月 07日.
    const QString date = bill.GetStr(CYsMoney::ColDate);

    // This row lies above the frame, so its cells have no borders.
    const BkCellLayout head[] = {
        {QStringLiteral("开单："), 0, 0, 100, 10, {0, 0, 0, 0}, 6, BkLabel},
        {maker.GetName(), 100, 0, 350, 10, {0, 0, 0, 0}, 0, BkData},
        {remittance ? QStringLiteral("委托日期：") : QStringLiteral("拨款日期："), 350, 0, 520, 10, {0, 0, 0, 0}, 6, BkLabel},
        {QStringLiteral("%1年 %2月 %3日").arg(date.left(4), date.mid(4, 2), date.mid(6, 2)), 520, 0, 1250, 10,
         {0, 0, 0, 0}, 0, BkPrint},
        {QStringLiteral("№"), 1250, 0, 1310, 10, {0, 0, 0, 0}, 6, BkLabel},
        {bill.GetStr(CYsMoney::ColNumber), 1310, 0, 1580, 10, {0, 0, 0, 0}, 0, BkPrint},
    };
    for (const BkCellLayout& c : head)
        appendBkCell(cells, c);

    // The payer fills 0 to 790 and the payee 790 to 1580 with the same cells shifted by x. Only
    // the payee's right edge is part of the outer frame; the line between the halves stays thin.
    for (int side = 0; side < 2; ++side) {
        const CYsBank& a = accounts[side];
        const int x = side * 790;
        const int right = side == 0 ? 1 : 2;
        const QString word = plain ? (side == 0 ? QStringLiteral("付") : QStringLiteral("收")) + QStringLiteral("\\款\\单\\位")
                                   : (side == 0 ? QStringLiteral("汇") : QStringLiteral("收")) + QStringLiteral("\\款\\人");
        QList<BkCellLayout> block{
            {word, x, 10, x + 90, 40, {side == 0 ? 2 : 1, 2, 1, 1}, 6, BkLabel},
            {QStringLiteral("全  称"), x + 90, 10, x + 205, 20, {1, 2, 1, 1}, 6, BkLabel},
            {a.GetStr(CYsBank::ColHolder), x + 205, 10, x + 790, 20, {1, 2, right, 1}, 0, side == 0 ? BkPrint : BkData},
            {remittance ? QStringLiteral("帐  号\\或住址") : QStringLiteral("帐  号"), x + 90, 20, x + 205, 30, {1, 1, 1, 1},
             6, BkLabel},
            {a.GetStr(CYsBank::ColAccountNo), x + 205, 20, x + 790, 30, {1, 1, right, 1}, 0, BkData},
        };
        // A remittance splits the third row into four cells to fit the address beside the branch;
        // otherwise two cells are enough. Both versions run from x + 90 to x + 790, so the rows
        // below line up either way.
        if (remittance) {
            const QString way = side == 0 ? QStringLiteral("出") : QStringLiteral("入");
            block << BkCellLayout{QStringLiteral("汇  ") + way + QStringLiteral("\\地  点"), x + 90, 30, x + 205, 40,
                              {1, 1, 1, 1}, 6, BkLabel}
                  << BkCellLayout{a.GetStr(CYsBank::ColAddress), x + 205, 30, x + 460, 40, {1, 1, 1, 1}, 0, BkData}
                  << BkCellLayout{QStringLiteral("汇") + way + QStringLiteral("行\\名  称"), x + 460, 30, x + 580, 40,
                              {1, 1, 1, 1}, 6, BkLabel}
                  << BkCellLayout{a.GetStr(CYsBank::ColBranch), x + 580, 30, x + 790, 40, {1, 1, right, 1}, 0, BkData};
        } else {
            block << BkCellLayout{QStringLiteral("开  户\\银  行"), x + 90, 30, x + 205, 40, {1, 1, 1, 1}, 6, BkLabel}
                  << BkCellLayout{a.GetStr(CYsBank::ColBranch), x + 205, 30, x + 790, 40, {1, 1, right, 1}, 0, BkData};
        }
        // as_const keeps the loop from detaching the list.
        for (const BkCellLayout& c : std::as_const(block))
            appendBkCell(cells, c);
    }

    // One amount fills two cells: in Chinese capitals on screen and paper, and in figures with ￥
    // only in print.
    const double amount = bill.GetDouble(CYsMoney::ColAmount);
    // These two rows close the frame: the purpose row carries the thick bottom line. Beside 科目
    // stands auxText, the subject of the chosen auxiliary group, not the name of the counter
    // account.
    const BkCellLayout tail[] = {
        {QStringLiteral("金额人民币\\（大写）"), 0, 40, 205, 50, {2, 1, 1, 1}, 6, BkLabel},
        {AmountToChineseCapital(amount), 205, 40, 1140, 50, {1, 1, 1, 1}, 0, BkData},
        {FormatNumberPrefixed(0, 2, 2, false, QStringLiteral("￥"), amount), 1140, 40, 1580, 50, {1, 1, 2, 1}, 0, BkPrint},
        {plain ? QStringLiteral("用途") : QStringLiteral("汇款用途"), 0, 50, 205, 60, {2, 1, 1, 2}, 6, BkLabel},
        {bill.GetStr(CYsMoney::ColSummary), 205, 50, 790, 60, {1, 1, 1, 2}, 0, BkPrint},
        {QStringLiteral("科目"), 790, 50, 1000, 60, {1, 1, 1, 2}, 6, BkPrint},
        {auxText, 1000, 50, 1580, 60, {1, 1, 2, 2}, 0, BkData},
    };
    for (const BkCellLayout& c : tail)
        appendBkCell(cells, c);
}

void CBkDoc::OnOverlaySetup()
{
    CBkPrint print(m_db, -1);
    // The setup opens on the form of the current payee's method, so method 2 starts on 2. Anything
    // outside 0 to 3 starts on 0.
    const int method = accounts[1].GetInt(CYsBank::ColMethod);
    CQoPrintSetDlg dlg(m_db, &print, method >= 0 && method <= 3 ? method : 0, QApplication::activeWindow());
    dlg.exec();
}

// ----------------------------------------------------------------------------- the frame

CBkChildFrm::CBkChildFrm() : CFormChildFrm1(CQoDocTemplate::kResourceId) { }

CQoCmdTarget* CBkChildFrm::CommandTarget() const
{
    // The list takes the commands on the selected bills; the others reach the document, which
    // hands the card's printing to the form.
    if (auto* doc = qobject_cast<CBkDoc*>(Document()))
        if (auto* list = qobject_cast<CBkListView*>(doc->FindView("CBkListView")))
            return list;
    // Reached when the document or its list view is not found.
    return CFormChildFrm1::CommandTarget();
}

// ----------------------------------------------------------------------------- the open dialog

namespace {

// Gives the control its id and place and returns it with its own type, so creating and placing fit
// in one expression. The parent passed to the constructor owns it.
template <typename W>
W* placeBkCtrl(int id, const QRect& rect, W* w)
{
    SetCtrlId(w, id);
    w->setGeometry(rect);
    return w;
}

} // namespace

// Only creates and places the controls and keeps the starting values; OnInitDialog fills them in.
CBkBillDlg::CBkBillDlg(QString* unitCode, CQodbs* db, const QString& period, const QString& subKind, int notPrinted,
                       const QString& payeeUnit, QWidget* parent)
    : CQoVrlDlg(797, unitCode, db, parent), m_subKind(subKind), m_notPrinted(notPrinted), m_payeeUnit(payeeUnit)
{
    setWindowTitle(QStringLiteral("打开拨款单"));
    const auto label = [this](int id, const QString& text, const QRect& rect) {
        auto* l = placeBkCtrl(id, rect, new QLabel(text, this));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    label(2000, QStringLiteral("单位："), DialogUnitRect(10, 10, 40, 12));
    placeBkCtrl(2001, DialogUnitRect(52, 10, 140, 12), new QComboBox(this));
    label(1043, QStringLiteral("时间："), DialogUnitRect(10, 28, 40, 12));
    placeBkCtrl(2004, DialogUnitRect(52, 28, 46, 12), new QComboBox(this));
    placeBkCtrl(2005, DialogUnitRect(102, 28, 40, 12), new QComboBox(this));
    placeBkCtrl(2006, DialogUnitRect(146, 28, 40, 12), new QComboBox(this));
    label(1235, QStringLiteral("类别："), DialogUnitRect(10, 46, 40, 12));
    m_subKindCombo = placeBkCtrl(IdSubKind, DialogUnitRect(52, 46, 80, 12), new QComboBox(this));
    label(1236, QStringLiteral("收款单位："), DialogUnitRect(10, 64, 40, 12));
    m_payee = placeBkCtrl(IdPayee, DialogUnitRect(52, 64, 120, 12), new CQoEdit(this));
    placeBkCtrl(IdPickPayee, DialogUnitRect(174, 64, 18, 12), new QPushButton(QStringLiteral("…"), this));
    m_notPrintedCheck = placeBkCtrl(IdNotPrinted, DialogUnitRect(52, 82, 80, 12), new QCheckBox(QStringLiteral("&F.未 打 印："), this));
    m_notPrintedCheck->setLayoutDirection(Qt::RightToLeft);
    auto* ok = placeBkCtrl(1, DialogUnitRect(90, 102, 50, 14), new QPushButton(QStringLiteral("&O.打开"), this));
    ok->setDefault(true);
    placeBkCtrl(2, DialogUnitRect(144, 102, 50, 14), new QPushButton(QStringLiteral("&X.关闭"), this));
    resize(DialogUnitRect(0, 0, 204, 124).size());
    // The period is split by position: "20240507" gives 2024, 05 and 07. "2024" leaves month and
    // day empty, which the two flags below permit, so a whole year can be opened.
    m_period.year = period.left(4);
    m_period.month = period.mid(4, 2);
    m_period.day = period.mid(6);
    m_period.emptyMonthAllowed = 1;
    m_period.emptyDayAllowed = 1;
}

// The lookup takes a non-const widget, hence the cast; it changes nothing in the dialog.
QWidget* CBkBillDlg::Ctrl(int id) const
{
    return FindCtrl(const_cast<CBkBillDlg*>(this), id);
}

void CBkBillDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    if (!InitUnitCombo(2000, 2001, -1, 0, QStringLiteral("全部"))) {
        // Without a unit the period moves up beside its label and the dialog shrinks.
        Ctrl(2000)->hide();
        Ctrl(2001)->hide();
        MoveControlRows(this, Ctrl(1043), Ctrl(2000), 0);
        FitWindowToControl(this, Ctrl(1), 30);
    }
    // -1 stands for no sub-kind chosen, so that it is not mistaken for sub-kind 0.
    int code = m_subKind.isEmpty() ? -1 : StrToInt(m_subKind);
    FillShortListCombo(0, m_subKindCombo, &code, 1);
    m_payee->SetInputFormat(QStringLiteral("STRING DIGIT"), 30);
    m_payee->setText(m_payeeUnit);
    m_notPrintedCheck->setChecked(m_notPrinted != 0);
}

bool CBkBillDlg::OnCommand(int commandId)
{
    if (commandId == IdPickPayee) {
        // Picks from the subjects of group 2, matching the K2 field that the list filter compares
        // with the payee unit.
        PickAccountIntoEdit(UnitCode(), Db(), QoAccountSubjects + 2, 0, false, m_payee);
        return true;
    }
    return CQoVrlDlg::OnCommand(commandId);
}

// Copies the controls into the members that AskConditions reads once the dialog has closed. A
// combo text that matches no short-list code gives an empty sub-kind, meaning no restriction. The
// payee unit is taken as typed, without a lookup.
int CBkBillDlg::CheckAndAccept()
{
    const int code = FindShortListCode(0, m_subKindCombo->currentText());
    m_subKind = code >= 0 ? QString::number(code) : QString();
    m_notPrinted = m_notPrintedCheck->isChecked() ? 1 : 0;
    m_payeeUnit = m_payee->text().trimmed();
    return 1;
}

// ----------------------------------------------------------------------------- the template

namespace {

// The list and the form side by side in the frame's splitter, both views of the document.
QWidget* makeAllocationViews(CVrlDoc* base)
{
    // The template passes a general document; one of another type gets no views.
    auto* doc = qobject_cast<CBkDoc*>(base);
    if (!doc)
        return nullptr;
    auto* splitter = new QSplitter(Qt::Horizontal);
    auto* list = new CBkListView(doc);
    auto* form = new CBkFrmView(doc);
    // Adding a widget makes the splitter its parent, so whoever owns the returned splitter owns
    // both views.
    splitter->addWidget(list);
    splitter->addWidget(MakeScrollingForm(form));
    const QScreen* screen = QApplication::primaryScreen();
    const int width = screen ? screen->availableGeometry().width() : 1200;
    // The list gets one sixth and the form the rest: a width of 1200 gives 200 and 1000. The
    // splitter fits these to its real width, so the proportion is what counts.
    splitter->setSizes({width / 6, width * 5 / 6});
    return splitter;
}

} // namespace

// Ties together the three makers the window needs: the document, its frame and the pair of views.
CQoDocTemplate* MakeAllocationBillTemplate()
{
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CBkDoc; },
                              []() -> CQoChildFrm* { return new CBkChildFrm; }, makeAllocationViews, CBkDoc::kTemplateKey, 1);
}

// Registers the maker under the document's key; the template is built only when the maker is
// called. This has to run before an allocation bill window is opened through that key.
void InstallAllocationBillWindow()
{
    SetAccountingTemplateMaker(CBkDoc::kTemplateKey, [](int) -> CQoDocTemplate* { return MakeAllocationBillTemplate(); });
}
