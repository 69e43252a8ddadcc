/*
 * Shows the fund accounts in a list with tabs by type and an optional period row, edits one
 * account in an item dialog, and offers a plainer list for banks. Two type numbers keep the
 * account dialogs in step: the list dialog's m_type, which the list view reads through a pointer
 * to filter rows, and the item dialog's currentType, which seeds a new account. OnTabSelChange
 * carries a chosen tab into both, and OnViewCommand brings the item dialog's type back. The item
 * dialog keeps most widgets in lists keyed by column, which LoadItem fills and CheckAndAccept
 * reads.
 */
#include "cashier/YsBankDlg.h"

#include "accounts/AccountLookup.h"
#include "accounts/CQoPrj.h"
#include "cashier/BillKindCombos.h"
#include "cashier/BillKinds.h"
#include "codetables/CodeCombos.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/QoWordCB.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabBar>

namespace {

// The saved phrases of the branch name, the branch address and the approval number.
constexpr int kBranchNamePhrases = 7942;
constexpr int kBranchAddressPhrases = 7941;
constexpr int kApprovalPhrases = 7943;

} // namespace

void CYsBankList::OnRowsFetched(QList<CQords>& rows)
{
    // The type is read through the pointer at every fetch, so changing the dialog's m_type and
    // refilling is enough to change the filter. A null pointer or a negative type lets all rows
    // stay.
    if (!m_type || *m_type < 0)
        return;
    const int type = *m_type;
    rows.removeIf([type](const CQords& row) { return row.GetInt(CYsBank::ColType) != type; });
}

QString CYsBankList::CellText(const CQoset& row, int column) const
{
    QString text;
    CYsBank(row).GetCellText(text, 0, column, true);
    return text;
}

// ---- One account ----

CYsBankModifyDlg::CYsBankModifyDlg(CQodbs* db, QWidget* parent)
    : CQosetModifyDlg(794, db, parent)
    , m_db(db)
{
    setWindowTitle(QStringLiteral("设置银行账户"));
    auto* form = new QFormLayout;
    // The three helpers add a form row and register the widget under its column. A field left out
    // of m_edits and m_phrases would show on screen but be skipped by the loops in LoadItem and
    // CheckAndAccept.
    const auto addEdit = [&](int column, int id, const char* label) {
        auto* edit = new CQoEdit(this);
        SetCtrlId(edit, id);
        form->addRow(QString::fromUtf8(label), edit);
        m_edits.append({column, edit});
        return edit;
    };
    const auto addPhrases = [&](int column, int id, const char* label) {
        auto* combo = new CQoWordCB(this);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // These characters would break the phrase store's texts and the printed forms' fields.
        combo->lineEdit()->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^'|\\[\\]\\\\]*")), combo));
        SetCtrlId(combo, id);
        form->addRow(QString::fromUtf8(label), combo);
        m_phrases.append({column, combo});
    };
    // A code field with the name of what it names beside it and a "…" to pick it.
    const auto addCode = [&](int column, int nTab, int id, int pickId, int nameId, const char* label) {
        CQoEdit* edit = new CQoEdit(this);
        SetCtrlId(edit, id);
        m_edits.append({column, edit});
        auto* pick = new QPushButton(QStringLiteral("…"), this);
        pick->setFixedWidth(24);
        SetCtrlId(pick, pickId);
        auto* name = new QLineEdit(this);
        name->setReadOnly(true);
        name->setFocusPolicy(Qt::NoFocus);
        SetCtrlId(name, nameId);
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 2);
        row->addWidget(pick);
        row->addWidget(name, 3);
        form->addRow(QString::fromUtf8(label), row);
        m_codes.append({column, nTab, name, pick});
        // textChanged also fires when code sets or clears the text, so the name follows typing,
        // picking and the clearing in OnTypeCloseUp. The lambdas copy column because they outlive
        // this call.
        connect(edit, &QLineEdit::textChanged, this, [this, column] { LookupName(column); });
        connect(pick, &QPushButton::clicked, this, [this, column] { PickCode(column); });
    };
    m_type = new QComboBox(this);
    SetCtrlId(m_type, 1300);
    form->addRow(QStringLiteral("类型："), m_type);
    m_method = new QComboBox(this);
    SetCtrlId(m_method, 1293);
    form->addRow(QStringLiteral("拨款方式："), m_method);
    m_bank = new QComboBox(this);
    SetCtrlId(m_bank, 1301);
    form->addRow(QStringLiteral("行别："), m_bank);
    addEdit(CYsBank::ColAccountNo, 1018, "银行账号：");
    addEdit(CYsBank::ColHolder, 1019, "银行户名：");
    addPhrases(CYsBank::ColBranch, 1295, "开户行名：");
    addPhrases(CYsBank::ColAddress, 1020, "开户行地址：");
    m_opened = new QDateEdit(this);
    m_opened->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    m_opened->setCalendarPopup(true);
    SetCtrlId(m_opened, 1291);
    form->addRow(QStringLiteral("开户时间："), m_opened);
    // A QDateEdit always holds a date, so the closing date, which may be empty, gets a text field.
    addEdit(CYsBank::ColClosed, 1292, "销户时间：");
    addPhrases(CYsBank::ColApproval, 1294, "批准文号：");
    addCode(CYsBank::ColOwner, QoAccountSubjects + 2, 1296, 1297, 1298, "所属单位：");
    addCode(CYsBank::ColLedgerAccount, QoAccountLedger, 1028, 1029, 1030, "对应复式账科目：");
    addCode(CYsBank::ColCashierAccount, QoAccountCashier, 1031, 1033, 1034, "对应单式账科目：");
    addEdit(CYsBank::ColNote, 1299, "备注：");
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertLayout(1, form);
    // activated reports the user's choice but not changes made by code, which is why LoadItem
    // calls OnTypeCloseUp itself.
    connect(m_type, qOverload<int>(&QComboBox::activated), this, [this] { OnTypeCloseUp(); });
}

// Returns null for a column without a plain edit, such as the type or the opening date.
// OnTypeCloseUp uses the result untested because the constructor registers the columns it asks
// for.
CQoEdit* CYsBankModifyDlg::Edit(int column) const
{
    for (const auto& [c, edit] : m_edits) {
        if (c == column)
            return edit;
    }
    return nullptr;
}

CQoWordCB* CYsBankModifyDlg::PhraseCombo(int column) const
{
    for (const auto& [c, combo] : m_phrases) {
        if (c == column)
            return combo;
    }
    return nullptr;
}

const CYsBankModifyDlg::CodeField* CYsBankModifyDlg::codeField(int column) const
{
    for (const CodeField& f : m_codes) {
        if (f.column == column)
            return &f;
    }
    return nullptr;
}

QLineEdit* CYsBankModifyDlg::NameField(int column) const
{
    const CodeField* f = codeField(column);
    return f ? f->name : nullptr;
}

QString CYsBankModifyDlg::lookupUnit()
{
    // A public account (no unit) names codes of the unit the dialog works in.
    const QString unit = Record().GetUnit();
    return unit.isEmpty() ? UnitCode() : unit;
}

void CYsBankModifyDlg::LookupName(int column)
{
    const CodeField* f = codeField(column);
    CQoEdit* edit = Edit(column);
    if (!f || !edit || !m_db)
        return;
    // Cleared before the lookup so that the name of the previous code cannot remain beside a new
    // one.
    f->name->clear();
    LookupAccountFromEdit(lookupUnit(), m_db, f->nTab, edit, f->name, nullptr, false);
}

void CYsBankModifyDlg::PickCode(int column)
{
    const CodeField* f = codeField(column);
    CQoEdit* edit = Edit(column);
    if (!f || !edit || !m_db)
        return;
    PickAccountIntoEdit(lookupUnit(), m_db, f->nTab, 1, false, edit, f->name);
}

int CYsBankModifyDlg::LoadItem()
{
    if (!CQosetModifyDlg::LoadItem())
        return 0;
    CQoset& record = Record();
    // A new account starts with the type of the current tab. On the tab for all accounts
    // currentType is -1, and the account starts as type 2, an own bank account.
    if (Mode() == ModeAdd)
        record.SetInt(CYsBank::ColType, currentType < 0 ? 2 : currentType);
    for (const auto& [column, edit] : m_edits) {
        edit->SetInputFormat(column == CYsBank::ColClosed ? QStringLiteral("STRING DIGIT") : QStringLiteral("STRING"),
                             record.GetColumnWidth(column));
        edit->setText(record.GetStr(column));
    }
    for (const auto& [column, combo] : m_phrases) {
        // A combo already bound keeps its phrases; the width and the text are set for every
        // record. Approval is the one phrase column left for the last branch.
        if (!combo->IsBound()) {
            const int key = column == CYsBank::ColBranch ? kBranchNamePhrases
                : column == CYsBank::ColAddress          ? kBranchAddressPhrases
                                                         : kApprovalPhrases;
            combo->LoadPhrases(CQoWordCB::kPhraseParam, key, m_db, QStringLiteral("'|[]\\"));
        }
        combo->lineEdit()->setMaxLength(record.GetColumnWidth(column));
        combo->setEditText(record.GetStr(column));
    }
    // setText emits nothing when the text stays the same, yet the record may belong to another
    // unit where the same code has another name, so the names are looked up explicitly.
    for (const CodeField& f : std::as_const(m_codes))
        LookupName(f.column);
    int type = record.GetInt(CYsBank::ColType);
    FillShortListCombo(-1, m_type, &type, 0);
    int method = record.GetInt(CYsBank::ColMethod);
    FillShortListCombo(0, m_method, &method, 0);
    QString bank = record.GetStr(CYsBank::ColBank);
    CXmBank banks;
    FillComboWithEmpty(banks, m_db, QString(), m_bank, &bank);
    const QDate opened = QDate::fromString(record.GetStr(CYsBank::ColOpened), QStringLiteral("yyyyMMdd"));
    // An empty or unreadable opening date shows as today, and CheckAndAccept takes over what is
    // shown. For own cash ValidateRecord empties it again.
    m_opened->setDate(opened.isValid() ? opened : QDate::currentDate());
    // Comes last because it reads the type from the combo filled above and enables the other
    // fields to match.
    OnTypeCloseUp();
    return 1;
}

// Matches the fields to what ValidateRecord keeps for the type. The owner is emptied when the type
// has none. The two accounting codes are merely disabled, so their text is still there if the user
// switches back; ValidateRecord drops them otherwise.
void CYsBankModifyDlg::OnTypeCloseUp()
{
    const int type = FindShortListCode(-1, m_type->currentText());
    Record().SetInt(CYsBank::ColType, type);
    const bool cash = type == 5;
    const bool own = type == 2 || type == 5;
    PhraseCombo(CYsBank::ColApproval)->setEnabled(!cash);
    const bool owner = type == 0 || type == 1;
    Edit(CYsBank::ColOwner)->setEnabled(owner);
    codeField(CYsBank::ColOwner)->pick->setEnabled(owner);
    if (!owner)
        Edit(CYsBank::ColOwner)->clear();
    for (int column : {CYsBank::ColLedgerAccount, CYsBank::ColCashierAccount}) {
        Edit(column)->setEnabled(own);
        codeField(column)->pick->setEnabled(own);
    }
    m_method->setEnabled(!own);
}

int CYsBankModifyDlg::CheckAndAccept()
{
    CQoset& record = Record();
    for (const auto& [column, edit] : m_edits)
        record.GetStr(column) = edit->text().trimmed();
    for (const auto& [column, combo] : m_phrases)
        record.GetStr(column) = combo->currentText().trimmed();
    record.GetStr(CYsBank::ColOpened) = m_opened->date().toString(QStringLiteral("yyyyMMdd"));
    // The combo text starts with the code and a space: "03 农行" yields "03". An empty entry yields
    // an empty code.
    record.GetStr(CYsBank::ColBank) = m_bank->currentText().section(u' ', 0, 0);
    const int type = FindShortListCode(-1, m_type->currentText());
    record.SetInt(CYsBank::ColType, type);
    record.SetInt(CYsBank::ColMethod, FindShortListCode(0, m_method->currentText()));
    if (type != 0 && type != 1)
        record.GetStr(CYsBank::ColOwner).clear();
    // Kept for the list dialog: OnViewCommand compares it with the type on show to decide whether
    // to change tabs.
    currentType = type;
    return CQosetModifyDlg::CheckAndAccept();
}

// ---- The list of accounts ----

CYsBankDlg::CYsBankDlg(CQodbs* db, int tableType, const QString& code, int type, QWidget* parent, bool withPeriod)
    : CQosetDlg(795, CYsBank(), db, 0, 0, QString(), parent, new CYsBankList(&m_type))
    , m_type(type)
    , m_withPeriod(withPeriod)
{
    setWindowTitle(QStringLiteral("银行账户"));
    auto* item = new CYsBankModifyDlg(db, this);
    item->currentType = type;
    SetItemDialog(item);
    // The positions of the tree's dialog and of the allocation form's picker are kept apart.
    Panel().dialogId = 795 + 1000 * tableType;
    // The bar stays empty until OnInitDialog, so excludedTypes can still be set after the dialog
    // is constructed.
    m_typeTabs = new QTabBar(this);
    SetCtrlId(m_typeTabs, 1300);
    // The period row: its controls are the dialog's own children, so that they are found by
    // their ids before those of the item dialog.
    auto* period = new QHBoxLayout;
    m_periodBox = new QCheckBox(QStringLiteral("&T.指定时段："), this);
    SetCtrlId(m_periodBox, 1124);
    period->addWidget(m_periodBox);
    const auto addCombo = [&](int id) {
        auto* combo = new QComboBox(this);
        SetCtrlId(combo, id);
        period->addWidget(combo);
    };
    for (int id : {2007, 2008, 2009})
        addCombo(id);
    m_toBox = new QCheckBox(QStringLiteral("至"), this);
    SetCtrlId(m_toBox, QoCtrl::PeriodLast);
    period->addWidget(m_toBox);
    for (int id : {2010, 2011, 2012})
        addCombo(id);
    m_singleEntry = new QCheckBox(QStringLiteral("含单式账"), this);
    SetCtrlId(m_singleEntry, 1301);
    period->addWidget(m_singleEntry);
    period->addStretch(1);
    m_period.emptyDayAllowed = 1;
    m_period.emptyMonthAllowed = 0;
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    m_period.yearFrom = m_period.yearTo = today.left(4);
    m_period.monthFrom = m_period.monthTo = today.mid(4, 2);
    if (auto* box = qobject_cast<QBoxLayout*>(layout())) {
        box->insertWidget(0, m_typeTabs);
        box->insertLayout(1, period);
    }
    connect(m_periodBox, &QCheckBox::toggled, this, &CYsBankDlg::OnPeriodCheck);
    if (!code.isEmpty())
        SetStartCode(code);
}

void CYsBankDlg::OnPeriodCheck()
{
    // The end combos need both boxes ticked, the start combos just the first. Without a period row
    // timed is false, and the combos and the 至 box are disabled.
    const bool timed = m_withPeriod && m_periodBox->isChecked();
    const bool ranged = timed && m_toBox->isChecked();
    for (int id : {2007, 2008, 2009})
        FindCtrl(this, id)->setEnabled(timed);
    m_toBox->setEnabled(timed);
    for (int id : {2010, 2011, 2012})
        FindCtrl(this, id)->setEnabled(ranged);
}

void CYsBankDlg::ShowRangeEndCombos()
{
    // The base handler runs first, so OnPeriodCheck has the last word on which combos are enabled.
    CQosetDlg::ShowRangeEndCombos();
    OnPeriodCheck();
}

bool CYsBankDlg::PeriodChosen() const
{
    return m_withPeriod && m_periodBox->isChecked();
}

bool CYsBankDlg::IncludesSingleEntry() const
{
    return m_withPeriod && m_singleEntry->isChecked();
}

void CYsBankDlg::OnOK()
{
    // The period is read and checked only when one is asked for.
    m_period.periodInUse = PeriodChosen() ? 1 : 0;
    CQosetDlg::OnOK();
}

CYsBankModifyDlg* CYsBankDlg::AccountItemDialog() const
{
    return qobject_cast<CYsBankModifyDlg*>(ItemDialog());
}

void CYsBankDlg::OnInitDialog()
{
    m_tabTypes.clear();
    // m_tabTypes runs parallel to the tabs and turns an index into a type. The tab for all
    // accounts is offered only when nothing is excluded, as its type -1 filters no rows and would
    // show the excluded ones.
    if (excludedTypes.isEmpty()) {
        m_typeTabs->addTab(QStringLiteral("全部"));
        m_tabTypes << -1;
    }
    QList<int> codes;
    QStringList captions;
    BuildShortList(-1, codes, captions);
    for (int i = 0; i < codes.size(); ++i) {
        if (excludedTypes.contains(codes.at(i)))
            continue;
        m_typeTabs->addTab(QString(captions.at(i)).remove(QStringLiteral("账户")));
        m_tabTypes << codes.at(i);
    }
    // A starting type without a tab is replaced by the first one on offer, so that selectTypeTab
    // finds an index for it.
    if (!m_tabTypes.contains(m_type) && !m_tabTypes.isEmpty())
        m_type = m_tabTypes.first();
    selectTypeTab();
    if (!m_withPeriod) {
        m_periodBox->setChecked(false);
        for (QWidget* w : std::initializer_list<QWidget*>{m_periodBox, m_toBox, m_singleEntry})
            w->hide();
        for (int id = 2007; id <= 2012; ++id)
            FindCtrl(this, id)->hide();
    }
    CQosetDlg::OnInitDialog();
    OnPeriodCheck();
    // Connected last, because QTabBar emits currentChanged when the first tab is added, and the
    // handler should not run while the dialog is still being set up.
    connect(m_typeTabs, &QTabBar::currentChanged, this, &CYsBankDlg::OnTabSelChange);
}

void CYsBankDlg::selectTypeTab()
{
    // m_type is already set when this runs, so the signal is held back and OnTabSelChange is left
    // to answer the user's own tab changes.
    const QSignalBlocker quiet(m_typeTabs);
    m_typeTabs->setCurrentIndex(int(m_tabTypes.indexOf(m_type)));
}

void CYsBankDlg::OnTabSelChange(int index)
{
    const int type = m_tabTypes.value(index, -1);
    if (AccountItemDialog())
        AccountItemDialog()->currentType = type;
    if (type == m_type)
        return;
    // The selection is stored while m_type still names the tab being left and before RefillViews
    // replaces the rows.
    StoreSelection();
    m_type = type;
    RefillViews();
}

void CYsBankDlg::OnViewCommand()
{
    CYsBankModifyDlg* item = AccountItemDialog();
    // Follows an account that was given another type. With type 2 on show and currentType 5, the
    // list moves to the tab of type 5; a type without a tab leaves the list where it is.
    if (!item || item->currentType == m_type || !m_tabTypes.contains(item->currentType))
        return;
    m_type = item->currentType;
    selectTypeTab();
    RefillViews();
}

// ---- Banks ----

CXmBankDlg::CXmBankDlg(QWidget* parent, CQodbs* db, const QString& code)
    : CQosetDlg(760, CXmBank(), db, 0, 0, QString(), parent)
{
    setWindowTitle(QStringLiteral("银行"));
    // A bank is just a code and a name, so the general item dialog serves without a class of its
    // own.
    auto* item = new CQosetModifyDlg(811, db, this);
    item->setWindowTitle(QStringLiteral("银行操作"));
    SetItemDialog(item);
    Panel().unitSetting = 0;
    if (!code.isEmpty())
        SetStartCode(code);
}
