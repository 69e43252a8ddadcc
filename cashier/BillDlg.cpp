/*
 * Runs the form on which one bill is opened, edited, checked, saved and printed. The controls of
 * all kinds are built at once, and OnInitDialog loads or numbers the bill and hides what its kind
 * does not use. m_bill is the working record and m_stored the bill as it was opened, which a save
 * of a changed bill needs beside the new one. Handlers that end in fillControls call readControls
 * first, so that a typed name, summary or amount is carried over. The save commands set m_saveMode
 * and pass through runSave; CheckAndAccept collects the remaining fields, saves, and then prints
 * by that mode.
 */
#include "cashier/BillDlg.h"

#include "accounts/AccountingParameters.h"
#include "accounts/CQoPrj.h"
#include "cashier/BankAccountCombos.h"
#include "cashier/BillKindCombos.h"
#include "cashier/BillKinds.h"
#include "cashier/BillPrint.h"
#include "cashier/BillSave.h"
#include "cashier/DshvList.h"
#include "cashier/JkGrid.h"
#include "cashier/YsBank.h"
#include "cashier/YsBankDlg.h"
#include "accounts/AccountLookup.h"
#include "codetables/CVrlMonth.h"
#include "codetables/PeriodChecks.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/CheckInputFormat.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/TextPieces.h"

#include <QCheckBox>
#include <functional>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int kBillDlgTextLimit = 100;
// Limit of a single line; CheckAndAccept also limits the three lines joined.
constexpr int kBillDlgInfoLimit = 253;

// The characters the bill book refuses in texts.
const QString kBillDlgForbidden = QStringLiteral("中有禁用字符“|[]'”！");

// Strips just these four characters from both ends, so other white space, such as the full-width
// space that QString::trimmed would remove, stays.
QString billDlgTrim(const QString& text)
{
    QString out = text;
    while (!out.isEmpty() && QStringLiteral(" \n\t\r").contains(out.front()))
        out.remove(0, 1);
    while (!out.isEmpty() && QStringLiteral(" \n\t\r").contains(out.back()))
        out.chop(1);
    return out;
}

// An empty text passes here; fields that must be filled are tested for that by the caller.
bool billDlgPasses(const QString& text, int limit)
{
    return text.isEmpty() || CheckInputFormat(0, limit, text, QString(), QStringLiteral("STRING"), -1);
}

// An editable combo that asks its dialog for its list just before it drops down.
class CBillHistoryCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Runs before the base class opens the list, so the new items are in place when it is shown.
    // Left unset, the combo drops down as usual.
    std::function<void()> beforePopup;

    void showPopup() override
    {
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};

QComboBox* billDlgCombo(QWidget* parent, int id, int limit)
{
    auto* combo = new CBillHistoryCombo(parent);
    combo->setEditable(true);
    // Without this, Enter in the edit would add the typed text to the list as an item.
    combo->setInsertPolicy(QComboBox::NoInsert);
    if (limit > 0)
        combo->lineEdit()->setMaxLength(limit);
    SetCtrlId(combo, id);
    return combo;
}

QLabel* billDlgLabel(QWidget* parent, int id, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetCtrlId(l, id);
    return l;
}

void billDlgSetText(QComboBox* combo, const QString& text)
{
    // Selects the item when the list has the exact text; otherwise the text is shown in the edit
    // without becoming an item.
    const int at = combo->findText(text);
    if (at >= 0)
        combo->setCurrentIndex(at);
    else
        combo->setEditText(text);
}

// Cheques, remittance slips and allocation vouchers carry a payment password.
bool billDlgHasPassword(int kind)
{
    // Kind 4 must stay out of this list: it keeps its deposit details in the same ColPassword
    // column, and readControls would overwrite them with the password edit.
    return kind == 0 || kind == 1 || kind == 5;
}

// Selects the item whose first word is the code; none when the code is not offered.
void billDlgSelect(QComboBox* combo, const QString& code)
{
    int at = -1;
    // Stops at the first match. An empty code skips the loop, so the index stays -1 and the combo
    // shows no choice.
    for (int i = 0; i < combo->count() && !code.isEmpty() && at < 0; ++i) {
        if (GetFirstWord(combo->itemText(i)) == code)
            at = i;
    }
    combo->setCurrentIndex(at);
}

// The line of a "\n"-separated text, empty past its end.
QString billDlgLine(const QString& text, int line)
{
    const QStringList lines = text.split(u'\n');
    return line < lines.size() ? lines.at(line) : QString();
}

} // namespace

CXmZpModifyDlg::CXmZpModifyDlg(QString* unitCode, CQodbs* db, QWidget* parent, int mode, int kind, int subKind,
                               const QString& year, const QString& number)
    : CQoVrlDlg(812, unitCode, db, parent)
    , m_mode(mode)
    , m_year(year.left(4))
    , m_stored(kind, subKind, number)
{
    // The month column takes the year argument as passed, while m_year keeps its first four
    // characters for loading and numbering.
    m_stored.GetStr(CYsMoney::ColMonth) = year;
    // A date must be present before opening, as OnInitDialog cuts the period out of it; for an
    // existing bill the load brings the stored one.
    m_stored.GetStr(CYsMoney::ColDate) = CompleteDateText(QString());
    m_bill = m_stored;
    setWindowTitle(QStringLiteral("开支票"));
    buildControls();
}

QWidget* CXmZpModifyDlg::Ctrl(int id) const
{
    return FindCtrl(this, id);
}

// The rows of the form, every kind's controls present; opening hides what the kind does not
// use, and the grid closes up the rows whose controls are all hidden.
void CXmZpModifyDlg::buildControls()
{
    auto* grid = new QGridLayout;
    int row = 0;
    // Puts the caption in column 0 and the widgets side by side in column 1. A null caption leaves
    // column 0 empty, as for the payee line that continues the party row above it.
    const auto addRow = [&](QWidget* caption, std::initializer_list<QWidget*> widgets) {
        if (caption)
            grid->addWidget(caption, row, 0);
        auto* line = new QHBoxLayout;
        for (QWidget* w : widgets) {
            // The small "…" and "增" buttons stay small; the fields take the width.
            if (qobject_cast<QPushButton*>(w))
                w->setFixedWidth(w->fontMetrics().horizontalAdvance(QStringLiteral("增")) + 24);
            line->addWidget(w, qobject_cast<QPushButton*>(w) ? 0 : 1);
        }
        grid->addLayout(line, row++, 1);
    };

    // These three are not kept as members; later code reaches them by id, as the refusals for 2004
    // and 2005 do.
    auto* year = new QComboBox(this);
    SetCtrlId(year, 2004);
    auto* month = new QComboBox(this);
    SetCtrlId(month, 2005);
    auto* day = new QComboBox(this);
    SetCtrlId(day, 2006);
    addRow(billDlgLabel(this, 1006, QStringLiteral("开票时间：")), {year, month, day});

    m_subKind = new QComboBox(this);
    SetCtrlId(m_subKind, 1005);
    m_number = new CQoEdit(this);
    SetCtrlId(m_number, 1313);
    addRow(billDlgLabel(this, 1000, QStringLiteral("单据号：")), {m_subKind, m_number});

    m_password = new CQoEdit(this);
    SetCtrlId(m_password, 1316);
    addRow(billDlgLabel(this, 1011, QStringLiteral("支付密码：")), {m_password});

    m_own = new QComboBox(this);
    SetCtrlId(m_own, 1003);
    // Left empty here, like the party and summary labels: their wording depends on the kind and is
    // set by updateCaptions.
    m_ownLabel = billDlgLabel(this, 1002, QString());
    addRow(m_ownLabel, {m_own});

    m_party = new QComboBox(this);
    SetCtrlId(m_party, 1015);
    auto* pick = new QPushButton(QStringLiteral("…"), this);
    SetCtrlId(pick, 1322);
    auto* add = new QPushButton(QStringLiteral("增"), this);
    SetCtrlId(add, 1323);
    m_partyLabel = billDlgLabel(this, 1001, QString());
    addRow(m_partyLabel, {m_party, pick, add});
    connect(pick, &QPushButton::clicked, this, [this] { OnPickPartyAccount(); });
    connect(add, &QPushButton::clicked, this, [this] { OnAddPartyAccount(); });

    m_payee = billDlgCombo(this, 1007, kBillDlgTextLimit);
    addRow(nullptr, {m_payee});

    m_summary = billDlgCombo(this, 1008, kBillDlgTextLimit);
    m_summaryLabel = billDlgLabel(this, 1004, QString());
    addRow(m_summaryLabel, {m_summary});

    m_amount = new CQoEdit(this);
    SetCtrlId(m_amount, 1314);
    addRow(billDlgLabel(this, 1009, QStringLiteral("金额：")), {m_amount});

    m_countCheck = new QCheckBox(QStringLiteral("在右框中录入现钞张数："), this);
    SetCtrlId(m_countCheck, 1327);
    auto* countHint = new QLabel(QStringLiteral("在下框中，双击或按F2键可录入现钞张数。"), this);
    SetCtrlId(countHint, 1325);
    countHint->setWordWrap(true);
    // The list works on m_bill itself through this pointer. Assigning a new value to m_bill keeps
    // the address, so the pointer holds for the life of the dialog.
    m_notes = new CDshvList(&m_bill, this);
    SetCtrlId(m_notes, 1324);
    grid->addWidget(m_countCheck, row, 0);
    grid->addWidget(countHint, row++, 1);
    grid->addWidget(m_notes, row++, 0, 1, 2);

    m_paymentAccount = billDlgCombo(this, 1023, 30);
    auto* pickAccount = new QPushButton(QStringLiteral("…"), this);
    SetCtrlId(pickAccount, 1328);
    connect(pickAccount, &QPushButton::clicked, this, [this] { OnPickPaymentAccount(); });
    m_paymentName = new CQoEdit(this);
    SetCtrlId(m_paymentName, 1024);
    m_paymentName->setReadOnly(true);
    addRow(billDlgLabel(this, 1022, QStringLiteral("缴款科目：")), {m_paymentAccount, pickAccount, m_paymentName});
    m_grid = new CJkGrid(Db(), this);
    SetCtrlId(m_grid, 1016);
    grid->addWidget(m_grid, row++, 0, 1, 2);

    auto* deposit = new QGroupBox(QStringLiteral("进账票据"), this);
    SetCtrlId(deposit, 1020);
    auto* depositForm = new QGridLayout(deposit);
    m_depositKind = billDlgCombo(deposit, 1018, 200);
    m_depositCount = new CQoEdit(deposit);
    SetCtrlId(m_depositCount, 1315);
    m_depositNumber = new CQoEdit(deposit);
    SetCtrlId(m_depositNumber, 1326);
    depositForm->addWidget(billDlgLabel(deposit, 1017, QStringLiteral("种类：")), 0, 0);
    depositForm->addWidget(m_depositKind, 0, 1);
    depositForm->addWidget(billDlgLabel(deposit, 1021, QStringLiteral("张数：")), 1, 0);
    depositForm->addWidget(m_depositCount, 1, 1);
    depositForm->addWidget(billDlgLabel(deposit, 1019, QStringLiteral("号码：")), 2, 0);
    depositForm->addWidget(m_depositNumber, 2, 1);
    grid->addWidget(deposit, row++, 0, 1, 2);

    auto* info = new QGroupBox(QStringLiteral("附加信息"), this);
    SetCtrlId(info, 1010);
    auto* infoForm = new QGridLayout(info);
    const char* marks[3] = {"①", "②", "③"};
    for (int i = 0; i < 3; ++i) {
        m_info[i] = billDlgCombo(info, 1012 + i, kBillDlgInfoLimit);
        infoForm->addWidget(billDlgLabel(info, 1318 + i, QString::fromUtf8(marks[i])), i, 0);
        infoForm->addWidget(m_info[i], i, 1);
    }
    infoForm->setColumnStretch(1, 1);
    grid->addWidget(info, row++, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The buttons send their ids as commands (OnCommand).
    const auto button = [&](int id, const QString& text) {
        auto* b = new QPushButton(text, this);
        // In a QDialog, push buttons are auto-default, so Enter could press one of them; here
        // Enter is handled by OnEnterKey.
        b->setAutoDefault(false);
        SetCtrlId(b, id);
        buttons->addWidget(b);
    };
    button(1, QStringLiteral("&P.保存并套打"));
    button(1321, QStringLiteral("&A.保存并全打"));
    button(1317, QStringLiteral("&S.保存"));
    button(2, QStringLiteral("&X.取消"));

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);
    // Ties the dialog to its size hint, so it shrinks when opening hides the rows of other kinds.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // activated is sent for a choice by the user and not for setCurrentIndex, so filling these
    // combos from code does not run the handlers.
    connect(m_subKind, qOverload<int>(&QComboBox::activated), this, [this] { onSubKindCloseUp(); });
    connect(m_party, qOverload<int>(&QComboBox::activated), this, [this] { onPartySelChange(); });
    // Another paying account comes out of the payees and the one left goes back in.
    connect(m_own, qOverload<int>(&QComboBox::activated), this, [this] {
        if ((partyFields() & 1) == 0)
            return;
        // The refill selects from m_bill, so the party now on screen must be stored there first or
        // the choice would be lost.
        m_bill.GetStr(CYsMoney::ColPartyAccount) = GetFirstWord(m_party->currentText());
        fillPartyAccountCombo();
    });
    connect(m_countCheck, &QCheckBox::toggled, this, [this] { onCashCountCheck(); });
    connect(m_paymentAccount, qOverload<int>(&QComboBox::activated), this, [this] { onPaymentAccountChanged(); });
    connect(m_paymentAccount->lineEdit(), &QLineEdit::editingFinished, this, [this] { onPaymentAccountChanged(); });
    for (int id : {1007, 1008, 1012, 1013, 1014, 1018, 1023}) {
        // CBillHistoryCombo has no Q_OBJECT macro, so qobject_cast cannot tell it from a plain
        // combo and dynamic_cast is needed.
        if (auto* combo = dynamic_cast<CBillHistoryCombo*>(Ctrl(id)))
            combo->beforePopup = [this, id] { OnDropDown(id); };
    }
    // The payment-in account can change only while no item is entered; the amount follows
    // the items.
    m_grid->onContentChanged = [this](bool accountFree, const QString& total) {
        m_paymentAccount->setEnabled(accountFree);
        if (QWidget* pickButton = Ctrl(1328))
            pickButton->setEnabled(accountFree);
        m_amount->setText(total);
    };
    // The count list changes the amount inside m_bill. Reading the form before and refilling it
    // after keeps a typed summary, which the refill alone would replace with the older text.
    m_notes->beforeAmountChange = [this] { readControls(); };
    m_notes->afterAmountChange = [this] { fillControls(); };
}

int CXmZpModifyDlg::numberLength() const
{
    // A parameter value of 5 gives numbers of 8 characters. The parameter's index moves with the
    // kind: kind 1 reads index 5. A value that is no number counts as 0 and gives 3.
    return GetAccountingParameter(2, m_bill.Kind() + 4, Db()).toInt() + 3;
}

int CXmZpModifyDlg::partyFields() const
{
    // A bit set: 1 means the bill names a party account (combo 1015 and its buttons), 2 means it
    // has a payee name (1007). Both may be set.
    return GetBillPartyFields(m_bill.Kind());
}

bool CXmZpModifyDlg::mayOperate() const
{
    // Each kind has its own right number in steps of two: kind 0 asks for 50, kind 3 for 56.
    // CheckAndAccept asks for the same number before a save.
    return GetQoListServices().CheckModuleRight(2, 2 * m_bill.Kind() + 50, false) != 0;
}

void CXmZpModifyDlg::OnInitDialog()
{
    const int kind = m_bill.Kind();
    // Mode 0 opens an existing bill and mode 1 a new one; just the first has something to load.
    if (m_mode == 0) {
        CQoShowErrors quiet(Db(), false);
        const int found = m_bill.LoadBillWithTotal(Db(), kind, m_bill.SubKind(), UnitCode(), m_year,
                                                   m_stored.GetStr(CYsMoney::ColNumber));
        if (found <= 0) {
            // The load runs with error display off, so the message is made here: 0 means no such
            // bill, a negative result takes the database's error text.
            const QString error = found == 0 ? QStringLiteral("单据不存在") : Db()->GetLastError();
            QoShowMessage(error.isEmpty() ? QStringLiteral("有错误") : error, QoMsgKind::Error);
            m_openFailed = true;
            CQoVrlDlg::OnInitDialog();
            // Queued so that the dialog is closed from the event loop, after this opening call has
            // returned.
            QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
            return;
        }
    }
    // The date is yyyymmdd text: "20240315" is cut into 2024, 03 and 15. CheckAndAccept joins the
    // parts in the same order.
    const QString date = m_bill.GetStr(CYsMoney::ColDate);
    m_period.year = date.left(4);
    m_period.month = date.mid(4, 2);
    m_period.day = date.mid(6, 2);
    m_period.emptyDayAllowed = 0;
    CQoVrlDlg::OnInitDialog();

    setWindowTitle((m_mode ? QStringLiteral("新开") : QStringLiteral("修改")) + GetBillKindCaption(kind, -1));
    m_number->SetInputFormat(QStringLiteral("STRING DIGIT"), numberLength());

    int subKind = m_bill.SubKind();
    // The list fill can change subKind through the pointer, so the value is written back to the
    // bill before the number is drawn. Kinds without a list hide the combo.
    if (GetShortListCount(kind) > 0) {
        FillShortListCombo(kind, m_subKind, &subKind, 0);
        m_bill.SetInt(CYsMoney::ColSubKind, subKind);
    } else {
        m_subKind->hide();
    }
    // Numbers run by kind and sub-kind, so this must follow the sub-kind's choice. If no number
    // can be drawn, the one given to the constructor stays.
    if (m_mode == 1) {
        QString number;
        CQoShowErrors quiet(Db(), false);
        if (CYsMoney::NextBillNumber(number, QString(), kind, m_bill.SubKind(), m_year, Db()))
            m_bill.GetStr(CYsMoney::ColNumber) = number;
        m_bill.GetDouble(CYsMoney::ColAmount) = 0;
        m_bill.GetStr(CYsMoney::ColNotes).clear();
    }

    const bool password = billDlgHasPassword(kind);
    m_password->SetInputFormat(QStringLiteral("STRING"), 20);
    Ctrl(1011)->setVisible(password);
    m_password->setVisible(password);
    // The password is shown in clear only to an operator who may operate bills of the kind.
    if (password && !mayOperate())
        m_password->setEchoMode(QLineEdit::Password);

    // The own account comes before the party list, because fillPartyAccountCombo drops the own
    // account shown here from the parties.
    fillOwnAccountCombo();
    const int party = partyFields();
    if (party & 1)
        fillPartyAccountCombo();
    for (int id : {1015, 1322, 1323})
        Ctrl(id)->setVisible(party & 1);
    m_payee->setVisible(party & 2);
    updateCaptions();

    // A bill without a counter account takes the lowest code, in text order, among those already
    // used in the bill book; if there is none it stays empty.
    if (m_bill.GetStr(CYsMoney::ColAccount).isEmpty()) {
        QStringList earlier;
        QString typed;
        CQoShowErrors quiet(Db(), false);
        if (Db()->FillColumnValues(earlier, QStringLiteral("YsMoney"), QStringLiteral("KNO"), typed, 0) > 0) {
            earlier.sort();
            m_bill.GetStr(CYsMoney::ColAccount) = earlier.first().trimmed();
        }
    }
    m_amount->SetInputFormat(QStringLiteral("NUMBER 0"), 16, 2);

    for (int id : {1327, 1325, 1324})
        Ctrl(id)->setVisible(kind == 3);
    // The cash count list belongs to kind 3; its columns must be set up before its items are
    // filled.
    if (kind == 3) {
        m_notes->SetupColumns();
        m_notes->FillItems();
    }
    for (int id : {1022, 1023, 1024, 1328, 1016})
        Ctrl(id)->setVisible(kind == 6);
    if (kind == 6) {
        // The text must be set first, since onPaymentAccountChanged takes the code from it to
        // point the grid at the account.
        m_paymentAccount->setEditText(m_bill.GetStr(CYsMoney::ColAccount));
        onPaymentAccountChanged();
    }

    m_depositCount->SetInputFormat(QStringLiteral("NUMBER 0"), 16, 0);
    m_depositNumber->SetInputFormat(QStringLiteral("STRING"), 200);
    const QString psd = m_bill.GetStr(CYsMoney::ColPassword);
    Ctrl(1020)->setVisible(kind == 4);
    Ctrl(1020)->setEnabled(kind == 4);
    if (kind == 4) {
        billDlgSetText(m_depositKind, billDlgLine(psd, 1));
        m_depositCount->setText(billDlgLine(psd, 2));
        m_depositNumber->setText(billDlgLine(psd, 3));
    }
    Ctrl(1321)->setVisible(kind == 2);

    fillControls();
    onCashCountCheck();
    // Taken after the opening defaults are set, so m_stored matches what the form first shows.
    m_stored = m_bill;
}

void CXmZpModifyDlg::updateCaptions()
{
    const int kind = m_bill.Kind();
    const int subKind = m_bill.SubKind();
    m_ownLabel->setText(GetBillAccountCaption(kind, subKind) + QStringLiteral("："));
    m_partyLabel->setText(GetBillPartyCaption(kind, subKind) + QStringLiteral("："));
    m_summaryLabel->setText(GetBillSummaryCaption(kind) + QStringLiteral("："));
}

void CXmZpModifyDlg::fillOwnAccountCombo()
{
    // Kind 4 lists accounts by type and shows no choice when its code is not offered. The other
    // kinds fall back to the first account; the code written back goes to the local copy, so
    // m_bill changes when the form is accepted.
    if (m_bill.Kind() == 4) {
        FillBankAccountComboByTypes(Db(), m_own, UnitCode(), {0, 1, 2, 3, 4});
        billDlgSelect(m_own, m_bill.GetStr(CYsMoney::ColOwnAccount));
    } else {
        QString selected = m_bill.GetStr(CYsMoney::ColOwnAccount);
        FillOwnBankAccountCombo(m_bill.Kind(), m_own, UnitCode(), Db(), selected, 0);
    }
}

void CXmZpModifyDlg::fillPartyAccountCombo()
{
    // A cheque of sub-kind 0 and a bill of kind 3 deal with accounts of type 5, the others with
    // types 0 to 4. PreparePartyAccountDialog makes the same test, and the two must agree or the
    // picker would offer accounts missing from this list.
    const bool cash = (m_bill.Kind() == 1 && m_bill.SubKind() == 0) || m_bill.Kind() == 3;
    FillBankAccountComboByTypes(Db(), m_party, UnitCode(), cash ? QList<int>{5} : QList<int>{0, 1, 2, 3, 4});
    // The paying account is no payee of its own bill (saving refuses the pair).
    const QString own = GetFirstWord(m_own->currentText());
    // Goes from the end, because removing an item moves the later ones down by one.
    for (int i = m_party->count() - 1; i >= 0 && !own.isEmpty(); --i) {
        if (GetFirstWord(m_party->itemText(i)) == own)
            m_party->removeItem(i);
    }
    // When the bill's party is the own account just removed, nothing is selected and the user has
    // to choose again.
    billDlgSelect(m_party, m_bill.GetStr(CYsMoney::ColPartyAccount));
    // A party of one choice is still chosen here (the code combo greys a single item).
    const bool party = partyFields() & 1;
    for (int id : {1015, 1322, 1323})
        Ctrl(id)->setEnabled(party);
}

void CXmZpModifyDlg::onSubKindCloseUp()
{
    // Reads the form first, as the refill below would otherwise replace what was typed.
    readControls();
    const int subKind = FindShortListCode(m_bill.Kind(), m_subKind->currentText());
    if (subKind != m_bill.SubKind()) {
        // Another sub-kind has its own run of numbers, so a new number replaces the one in the
        // edit; if none can be drawn, the typed one stays.
        m_bill.SetInt(CYsMoney::ColSubKind, subKind);
        QString number;
        CQoShowErrors quiet(Db(), false);
        if (CYsMoney::NextBillNumber(number, QString(), m_bill.Kind(), subKind, m_year, Db()))
            m_bill.GetStr(CYsMoney::ColNumber) = number;
        fillControls();
        if (partyFields() & 1)
            fillPartyAccountCombo();
    }
    updateCaptions();
}

void CXmZpModifyDlg::onPartySelChange()
{
    // Must come before takePartyName: read afterwards, the old payee text in the edit would
    // replace the name just taken from the account.
    readControls();
    m_bill.GetStr(CYsMoney::ColPartyAccount) = GetFirstWord(m_party->currentText());
    takePartyName();
    fillControls();
}

void CXmZpModifyDlg::takePartyName()
{
    // The bill names its payee by the chosen account: its holder, or the account's own name
    // where no holder is recorded (a fund account of the unit), so the list shows who is paid.
    if ((partyFields() & 2) == 0)
        return;
    CYsBank account;
    CQoShowErrors quiet(Db(), false);
    // An account that is not found or cannot be read leaves the payee name as it is.
    if (account.FindByUnitCode(Db(), 0, UnitCode(), m_bill.GetStr(CYsMoney::ColPartyAccount), 0) <= 0)
        return;
    const QString holder = account.GetStr(CYsBank::ColHolder).trimmed();
    m_bill.GetStr(CYsMoney::ColPartyName) = holder.isEmpty() ? account.GetStr(CYsBank::ColName).trimmed() : holder;
}

void CXmZpModifyDlg::onCashCountCheck()
{
    if (m_bill.Kind() != 3)
        return;
    // The amount has one source at a time: ticked, it comes from the count list and its edit is
    // read-only; unticked, it is typed and the list is disabled.
    const bool counted = m_countCheck->isChecked();
    m_amount->setReadOnly(counted);
    m_notes->setEnabled(counted);
}

void CXmZpModifyDlg::onPaymentAccountChanged()
{
    // The field may hold a code alone or a code with a name; "1001 Cash" gives 1001.
    const QString code = GetFirstWord(m_paymentAccount->currentText());
    m_bill.GetStr(CYsMoney::ColAccount) = code;
    CQoPrj account;
    CQoShowErrors quiet(Db(), false);
    const bool found = !code.isEmpty() && account.FindByUnitCode(Db(), QoAccountLedger, UnitCode(), code, 0) > 0;
    m_paymentName->setText(found ? account.GetName() : QString());
    // The grid takes the code even if the account is unknown, so no rows of the former account
    // stay behind. It can be used when the account gives it an item group of 0 or more.
    m_grid->SetAccount(UnitCode(), code);
    m_grid->FillRows();
    m_grid->setEnabled(m_grid->ItemGroup() >= 0);
}

void CXmZpModifyDlg::OnDropDown(int ctrlId)
{
    auto* combo = qobject_cast<QComboBox*>(Ctrl(ctrlId));
    if (!combo)
        return;
    // The column of the bill book the combo edits, and the line of it (-1: the whole text).
    QString column;
    int line = -1;
    switch (ctrlId) {
    case 1007: column = QStringLiteral("MNA1"); break;
    case 1008: column = QStringLiteral("MRY"); break;
    case 1012:
    case 1013:
    case 1014:
        column = QStringLiteral("NT");
        line = ctrlId - 1012;
        break;
    case 1018:
        column = QStringLiteral("PSD");
        line = 1;
        break;
    case 1023: column = QStringLiteral("KNO"); break;
    default: return;
    }
    readControls();
    const QString typed = combo->currentText();
    // A copy goes into the call, so typed still holds the edit's text whatever the call does with
    // its argument.
    QString text = typed;
    QStringList values;
    CQoShowErrors quiet(Db(), false);
    Db()->FillColumnValues(values, QStringLiteral("YsMoney"), column, text, line);
    // What was typed stays in the edit; the list offers the earlier values.
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(values);
    combo->setEditText(typed);
}

void CXmZpModifyDlg::PreparePartyAccountDialog(CYsBankDlg& dlg)
{
    const bool cash = (m_bill.Kind() == 1 && m_bill.SubKind() == 0) || m_bill.Kind() == 3;
    // Excludes the types that the party list does not offer, and sets a matching type for a new
    // account: 5 for cash, 0 otherwise.
    dlg.excludedTypes = cash ? QList<int>{0, 1, 2, 3, 4} : QList<int>{5};
    dlg.SetUnitCode(UnitCode());
    dlg.SetPurpose(2);
    if (auto* item = dlg.AccountItemDialog())
        item->currentType = cash ? 5 : 0;
}

void CXmZpModifyDlg::OnPickPartyAccount()
{
    readControls();
    const QString code = m_bill.GetStr(CYsMoney::ColPartyAccount);
    CYsBank found;
    bool known = false;
    {
        // The block limits the silence to this look-up, so it has ended when the dialog opens.
        CQoShowErrors quiet(Db(), false);
        known = !code.isEmpty() && found.FindByUnitCode(Db(), 0, UnitCode(), code, 0) > 0;
    }
    // The picker opens at the present account and its type; -1 stands for no type when the code is
    // empty or not found.
    CYsBankDlg dlg(Db(), 1, code, known ? found.GetInt(CYsBank::ColType) : -1, this);
    PreparePartyAccountDialog(dlg);
    // After Cancel the party stays only where it was a known account.
    m_bill.GetStr(CYsMoney::ColPartyAccount) = dlg.exec() == QDialog::Accepted ? dlg.Record().GetCode()
                                               : known                         ? found.GetCode()
                                                                               : QString();
    afterPartyAccountChosen(code);
}

void CXmZpModifyDlg::OnAddPartyAccount()
{
    readControls();
    // This dialog is set up but not shown: it supplies the item dialog, which is run directly, and
    // must stay alive until the new code has been read from it.
    CYsBankDlg dlg(Db(), 1, QString(), -1, this);
    PreparePartyAccountDialog(dlg);
    CYsBankModifyDlg* item = dlg.AccountItemDialog();
    if (!item)
        return;
    item->SetUnitCode(UnitCode());
    item->SetRecord(CQosetModifyDlg::ModeAdd, CYsBank());
    if (item->DoModal() != QDialog::Accepted)
        return;
    const QString before = m_bill.GetStr(CYsMoney::ColPartyAccount);
    m_bill.GetStr(CYsMoney::ColPartyAccount) = item->Record().GetCode();
    afterPartyAccountChosen(before);
}

void CXmZpModifyDlg::afterPartyAccountChosen(const QString& before)
{
    // Refilled before anything else, so that an account just added is in the list and can be
    // selected.
    fillPartyAccountCombo();
    // A name typed for the payee stays while the account stays (the picker cancelled).
    if (m_bill.GetStr(CYsMoney::ColPartyAccount) != before) {
        takePartyName();
        fillControls();
    }
    // The own accounts of kind 4 come from the same types as its parties, so an account just added
    // belongs in that list too.
    if (m_bill.Kind() == 4)
        fillOwnAccountCombo();
    m_party->setFocus();
}

void CXmZpModifyDlg::OnPickPaymentAccount()
{
    // Text set from code sends neither activated nor editingFinished, so the handler is called
    // here after a pick.
    if (PickAccountIntoEdit(UnitCode(), Db(), QoAccountLedger, 1, false, m_paymentAccount->lineEdit(), m_paymentName) != 0)
        onPaymentAccountChanged();
    m_paymentAccount->setFocus();
}

// Sub-kind, own account and party lie outside this function and readControls: they have their own
// filling code and are collected in CheckAndAccept.
void CXmZpModifyDlg::fillControls()
{
    m_number->setText(m_bill.GetStr(CYsMoney::ColNumber).trimmed());
    if (billDlgHasPassword(m_bill.Kind()))
        m_password->setText(m_bill.GetStr(CYsMoney::ColPassword));
    billDlgSetText(m_payee, m_bill.GetStr(CYsMoney::ColPartyName));
    billDlgSetText(m_summary, m_bill.GetStr(CYsMoney::ColSummary));
    // Two decimals, so 12.5 shows as 12.50; readControls turns the text back into a number.
    m_amount->setText(QString::number(m_bill.GetDouble(CYsMoney::ColAmount), 'f', 2));
    m_paymentAccount->setEditText(m_bill.GetStr(CYsMoney::ColAccount));
    const QString note = m_bill.GetStr(CYsMoney::ColNote);
    for (int i = 0; i < 3; ++i)
        billDlgSetText(m_info[i], billDlgLine(note, i));
}

void CXmZpModifyDlg::readControls()
{
    m_bill.GetStr(CYsMoney::ColNumber) = m_number->text().trimmed();
    if (billDlgHasPassword(m_bill.Kind()))
        m_bill.GetStr(CYsMoney::ColPassword) = m_password->text();
    m_bill.GetStr(CYsMoney::ColPartyName) = m_payee->currentText();
    m_bill.GetStr(CYsMoney::ColSummary) = m_summary->currentText();
    // Text that is no number becomes 0, which CheckAndAccept refuses as a missing amount.
    m_bill.GetDouble(CYsMoney::ColAmount) = m_amount->text().toDouble();
    // fillControls sets this field for kinds that hide it too, so reading it returns the bill's
    // account and not an empty code.
    m_bill.GetStr(CYsMoney::ColAccount) = GetFirstWord(m_paymentAccount->currentText());
}

// Returns 0 so that a check in CheckAndAccept can show its message, set the focus and leave in one
// statement; 0 means not accepted.
int CXmZpModifyDlg::refuse(int focusId, const QString& message)
{
    QoShowMessage(message, QoMsgKind::Error);
    if (QWidget* w = Ctrl(focusId))
        w->setFocus();
    return 0;
}

bool CXmZpModifyDlg::OnCommand(int commandId)
{
    switch (commandId) {
    case 1317:
        OnSave();
        return true;
    case 1321:
        OnSaveAndPrintAll();
        return true;
    default:
        // Ids not handled above, such as 1 and 2 of the first and last button, go to the base
        // class.
        return CQoVrlDlg::OnCommand(commandId);
    }
}

void CXmZpModifyDlg::OnSave()
{
    runSave(SaveOnly);
}

void CXmZpModifyDlg::OnOK()
{
    runSave(SaveAndOverlayPrint);
}

void CXmZpModifyDlg::OnSaveAndPrintAll()
{
    runSave(SaveAndFullPrint);
}

void CXmZpModifyDlg::runSave(int saveMode)
{
    // Stored first, because CheckAndAccept looks at it after the save to choose the printing.
    m_saveMode = saveMode;
    readControls();
    // A refused unit ends the save before the period is asked for. The base version is named
    // outright, since this class's own OnOK would lead back here.
    if (OnUnitChanged() && GetPeriod())
        CQoDlg::OnOK();
}

void CXmZpModifyDlg::OnEnterKey()
{
    // In the cash count list, Enter edits the current count. Elsewhere it moves to the next
    // control if that mode is on, until the button with id 1 has the focus; then it saves and
    // prints.
    if (m_notes->isVisible() && m_notes->hasFocus()) {
        m_notes->ModifyItem();
        return;
    }
    QWidget* ok = Ctrl(1);
    if (NextCtrlMode() && focusWidget() != ok) {
        focusNextChild();
        return;
    }
    OnOK();
}

int CXmZpModifyDlg::CheckAndAccept()
{
    // The checks below also write the collected values into m_bill. A refusal leaves m_stored
    // untouched, so the next attempt still compares with the bill as opened.
    readControls();
    const int kind = m_bill.Kind();
    const QString kindCaption = GetBillKindCaption(kind, -1);
    if (m_mode == 0 && m_stored.Kind() == 4 && billDlgLine(m_stored.GetStr(CYsMoney::ColPassword), 4) == QStringLiteral("1"))
        return refuse(1313, QStringLiteral("这是由%1号支票生成的进账单，不能单独修改它！")
                                .arg(billDlgLine(m_stored.GetStr(CYsMoney::ColPassword), 3)));
    if (!GetQoListServices().CheckModuleRight(2, 2 * kind + 50, true))
        return refuse(1313, QStringLiteral("你没有%1操作权限！").arg(kindCaption));
    // Any answer but Yes leaves the dialog open without a further message.
    if (m_mode == 0 && m_stored.GetInt(CYsMoney::ColPrinted) != 0
        && QoAskQuestion(QStringLiteral("此%1已经打印，还要修改吗？").arg(kindCaption), QoMsgYesNoCancel) != QoAnswerYes)
        return 0;
    const int length = numberLength();
    // The exact length is needed because bill numbers are also compared as text, where equal width
    // keeps them in numeric order.
    if (m_bill.GetStr(CYsMoney::ColNumber).size() != length)
        return refuse(1313, QStringLiteral("号码长度应为%1位！").arg(length));

    const QString summaryCaption = GetBillSummaryCaption(kind);
    QString& summary = m_bill.GetStr(CYsMoney::ColSummary);
    // summary is a reference, so the trimmed text is at once the bill's own.
    summary = billDlgTrim(summary);
    if (summary.isEmpty())
        return refuse(1008, QStringLiteral("未录入%1！").arg(summaryCaption));
    if (!billDlgPasses(summary, kBillDlgTextLimit))
        return refuse(1008, summaryCaption + kBillDlgForbidden);
    // Compares with a small value and not with 0, since the amount is a double; negative amounts
    // are refused as well.
    if (m_bill.GetDouble(CYsMoney::ColAmount) < 0.001)
        return refuse(1314, QStringLiteral("未录入有效的金额！"));

    // Counts are stored just while the box is ticked; otherwise earlier counts are cleared, as the
    // amount was then typed.
    if (kind == 3)
        m_bill.GetStr(CYsMoney::ColNotes) = m_countCheck->isChecked() ? FormatDenominationCounts(m_notes->Counts())
                                                                       : QString();
    if (kind == 4) {
        const QString depositKind = m_depositKind->currentText();
        if (!billDlgPasses(depositKind, 200))
            return refuse(1018, QStringLiteral("进账票据种类") + kBillDlgForbidden);
        m_bill.GetStr(CYsMoney::ColPassword) = QStringLiteral("\n%1\n%2\n%3")
                                                  .arg(depositKind, m_depositCount->text(), m_depositNumber->text());
    }
    if (GetShortListCount(kind) <= 0) {
        // A kind without a list is stored with sub-kind 0; for the others a text missing from the
        // list gives a negative code and is refused.
        m_bill.SetInt(CYsMoney::ColSubKind, 0);
    } else {
        m_bill.SetInt(CYsMoney::ColSubKind, FindShortListCode(kind, m_subKind->currentText()));
        if (m_bill.SubKind() < 0)
            return refuse(1005, QStringLiteral("未选择单据类别！"));
    }
    const int subKind = m_bill.SubKind();
    // Fetched after the sub-kind is settled, because the captions depend on it.
    const QString ownCaption = GetBillAccountCaption(kind, subKind);
    const QString partyCaption = GetBillPartyCaption(kind, subKind);
    m_bill.GetStr(CYsMoney::ColOwnAccount) = GetFirstWord(m_own->currentText());
    if (m_bill.GetStr(CYsMoney::ColOwnAccount).isEmpty())
        return refuse(1003, QStringLiteral("未录入%1！").arg(ownCaption));
    const int party = partyFields();
    // A party field that the kind does not use is emptied, so nothing left in a hidden control is
    // saved.
    m_bill.GetStr(CYsMoney::ColPartyAccount) = (party & 1) ? GetFirstWord(m_party->currentText()) : QString();
    QString& payee = m_bill.GetStr(CYsMoney::ColPartyName);
    payee = (party & 2) ? billDlgTrim(payee) : QString();
    if (!billDlgPasses(payee, kBillDlgTextLimit))
        return refuse(1007, partyCaption + kBillDlgForbidden);
    // One of the two is enough: an account without a name or a name without an account.
    if (m_bill.GetStr(CYsMoney::ColPartyAccount).isEmpty() && payee.isEmpty())
        return refuse(1015, QStringLiteral("未录入%1！").arg(partyCaption));
    // The own account is known to be filled here, so an empty party account cannot count as the
    // same one.
    if (m_bill.GetStr(CYsMoney::ColPartyAccount) == m_bill.GetStr(CYsMoney::ColOwnAccount))
        return refuse(1015, partyCaption + QStringLiteral("、%1不能是同一个账户！").arg(ownCaption));

    QStringList info;
    for (int i = 0; i < 3; ++i) {
        info << m_info[i]->currentText();
        if (!billDlgPasses(info.last(), kBillDlgInfoLimit))
            return refuse(1012 + i, QStringLiteral("附加信息中含有禁用字符“|[]'”！"));
    }
    m_bill.GetStr(CYsMoney::ColNote) = info.join(u'\n');
    // The two line breaks count: one text of 253 with two empty ones makes 255 and passes, while
    // 100, 100 and 54 make 256 and are refused.
    if (m_bill.GetStr(CYsMoney::ColNote).size() >= 256)
        return refuse(1012, QStringLiteral("所有附加信息的字符数不能超过253！"));

    m_bill.GetStr(CYsMoney::ColMaker) = GetCurrentOperatorCode();
    const QString date = m_period.year + m_period.month + m_period.day;
    m_bill.GetStr(CYsMoney::ColDate) = date;
    QString month;
    QString error;
    // The accounting month is the one CheckDate returns for the date; it is not cut out of the
    // date here.
    if (!CVrlMonth(Db(), 2, date.left(4)).CheckDate(date, &month, &error))
        return refuse(2004, error);
    m_bill.GetStr(CYsMoney::ColMonth) = month;
    // A changed bill needs its former month open as well as the new one, or it could be moved out
    // of a closed month.
    if (m_mode == 0 && !CheckPeriodOpen(m_stored.GetStr(CYsMoney::ColMonth), &error))
        return refuse(2005, error);
    if (!CheckPeriodOpen(month, &error)) {
        QoShowMessage(error, QoMsgKind::Error);
        return refuse(2005, QStringLiteral("本月已作月结！"));
    }

    m_bill.SetUnit(UnitCode());
    // Must run before BillRows is read, as it completes m_bill from the grid's items and can
    // refuse them.
    if (kind == 6 && !m_grid->CollectPaymentItems(m_bill))
        return refuse(1016, Db()->GetLastError());
    QList<CQords> items = kind == 6 ? m_grid->BillRows() : QList<CQords>();

    // The save keeps everything it adds (cashier-book rows, a cheque's deposit slip, the log)
    // together or not at all.
    CYsMoney work = m_bill;
    QoBillSaveResult result;
    bool saved = false;
    {
        CQoShowErrors quiet(Db(), false);
        // The stored bill is passed for a change and null for a new bill, which has nothing to
        // replace.
        saved = SaveChequeOrSlip(Db(), UnitCode(), work, m_mode == 0 ? &m_stored : nullptr, items, result);
    }
    if (!saved) {
        // Errors were kept quiet during the save, so the message is shown here; result.focus names
        // the control to return to.
        Db()->ShowLastError();
        if (QWidget* w = Ctrl(result.focus))
            w->setFocus();
        return 0;
    }
    // Printed only now that the save has lasted: a failed save leaves no cheque on paper.
    if (m_saveMode == SaveAndOverlayPrint)
        PrintBillByTemplate(m_bill, Db());
    else if (m_saveMode == SaveAndFullPrint)
        PrintBillPlain(m_bill, Db());
    if (result.depositSlip) {
        // work is the slip by now, so this is the slip's number and not the cheque's.
        const QString number = work.GetStr(CYsMoney::ColNumber).trimmed();
        const QString text = (result.internalTransfer
                                  ? QStringLiteral("这是自己单位内部银行账户之间的转账支票，系统同时为你生成了转账进账单，单号为：")
                                  : QStringLiteral("系统同时为你生成了这张支票的转账进账单，单号为："))
            + number + QStringLiteral("，现在需要立即套打这张转账进账单吗？");
        if (QoAskQuestion(text, QoMsgYesNoCancel) == QoAnswerYes)
            PrintBillByTemplate(work, Db());
    }
    // From here on the saved state counts as the stored one; 1 reports the bill as accepted.
    m_stored = m_bill;
    return 1;
}
