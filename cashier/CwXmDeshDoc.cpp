/*
 * Puts one accounting account's month next to its linked cashier accounts in a read-only
 * statement, and supplies the grid view and the opening dialog for it. Stored conditions become
 * the document's fields, the dialog may change them, and QueryRows turns them into text rows. The
 * view reads those rows back to build the conditions for opening a voucher or a cashier register.
 * Rows hold the shown columns first and two hidden cells behind them, so filling and reading must
 * agree on m_shownCount. In the dialog, the list needs its database, period and unit set before it
 * is filled.
 */
#include "cashier/CwXmDeshDoc.h"

#include "accounts/CQoPrj.h"
#include "cashier/AccountComparison.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/KelApp.h"
#include "controls/lists/DefaultPeriod.h"
#include "documents/ConditionFields.h"
#include "documents/DocTemplate.h"
#include "documents/FormColumn.h"
#include "documents/FormHeadNote.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/DateText.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TextPieces.h"
#include "ledger/CCwBill.h"
#include "shell/ModuleIds.h"
#include "shell/QoDataType.h"
#include "views/ViewDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>


namespace {

// The comparison's remembered query as its condition list stores it.
struct ComparisonConditions {
    QString period;
    int differencesOnly = 0;
    QString account;
};

using CC = ComparisonConditions;
// Reading and saving both go through this table, so a slot and its member cannot drift apart.
// Changing the Cond values changes where stored lists are read.
const QoConditionField<CC> kComparisonFields[] = {
    {CCwXmDeshDoc::CondPeriod, &CC::period},
    {CCwXmDeshDoc::CondDifferencesOnly, &CC::differencesOnly},
    {CCwXmDeshDoc::CondAccount, &CC::account},
};

// Returns "" for a null database, an empty code or an account that is not found. In those cases
// *direction is left as it was, so callers preset the value they want as a fallback.
QString lookupAccountName(CQodbs* db, int type, const QString& unit, const QString& code, int* direction = nullptr)
{
    CQoPrj account;
    if (!db || code.isEmpty() || account.FindByUnitCode(db, type, unit, code, 0) <= 0)
        return QString();
    if (direction)
        *direction = int(account.GetLong(CQoPrj::ColDirection));
    return account.GetStr(CQoPrj::ColName).trimmed();
}

} // namespace

// ----------------------------------------------------------------------------- the document

QString CCwXmDeshDoc::Cell(int row, int identifier) const
{
    // A column that is not shown gives a negative index, and a row may be out of range when no row
    // is under the cursor. QStringList::value also yields "" if the row is shorter than expected.
    const int column = ShownColumnIndex(identifier);
    return column < 0 || row < 0 || row >= m_rows.size() ? QString() : m_rows.at(row).value(column);
}

QString CCwXmDeshDoc::Hidden(int row, int cell) const
{
    // Hidden cells follow the shown ones: with eight shown columns HidDate is cell 8 and
    // HidAccount cell 9, so the position moves with the number of shown columns.
    return row < 0 || row >= m_rows.size() ? QString() : m_rows.at(row).value(m_shownCount + cell);
}

QStringList CCwXmDeshDoc::VoucherConditions(int row) const
{
    const QString number = Cell(row, IdNumber);
    if (number.isEmpty())
        return {};
    // Month 202403, voucher 15 and unit 01 give "202403_15_01". The three-argument arg() fills all
    // places in one pass, so a percent sign inside a value is not expanded again.
    return {QStringLiteral("%1_%2_%3").arg(period, number, m_unitCode)};
}

QStringList CCwXmDeshDoc::RegisterConditions(int row) const
{
    // The date comes from the hidden cell because the shown date column was filled from line.day,
    // while this one holds line.cashierDate.
    const QString date = Hidden(row, HidDate);
    if (date.isEmpty())
        return {};
    return {date, date, Hidden(row, HidAccount), m_unitCode};
}

void CCwXmDeshDoc::InitDefaults()
{
    // A list of another length cannot be read by slot, so it is replaced by empty slots. The
    // resulting empty period makes the dialog start on GetDefaultPeriod().
    if (m_conditions.size() != kConditionCount)
        m_conditions = QStringList(kConditionCount, QString());
    ComparisonConditions c;
    ReadConditionFields<CC>(m_conditions, kComparisonFields, c);
    period = c.period;
    differencesOnly = c.differencesOnly;
    account = c.account.trimmed();
    // One extra cell each for HidDate and HidAccount; a new Hid value needs this count raised here
    // and in QueryRows.
    m_extraCells = 2;
    CQoDoc::InitDefaults();
}

int CCwXmDeshDoc::AskConditions(int)
{
    // The statement needs the accounting book. Returning 0 here, as on cancel, leaves the unit and
    // all query fields unchanged.
    if (!FindDataType(QoModuleAccounting)) {
        QoShowMessage(QStringLiteral("没有复式账模块！"), QoMsgKind::Error);
        return 0;
    }
    // The dialog writes to this local copy, so a cancelled dialog cannot alter the document's
    // unit. SetUnit takes it over after acceptance.
    QString unit = m_unitCode;
    CCwXmDeshDlg dlg(account, differencesOnly, period, &unit, m_db);
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return 0;
    SetUnit(unit);
    period = dlg.Period();
    differencesOnly = dlg.DifferencesOnly();
    account = dlg.Account();
    return 1;
}

void CCwXmDeshDoc::SaveConditions()
{
    // The braces fill ComparisonConditions by position, so their order must follow its members.
    // The list is refreshed before the base call so that the base sees the current query.
    m_conditions = WriteConditionFields<CC>({period, differencesOnly, account}, kComparisonFields, kConditionCount);
    CQoDoc::SaveConditions();
}

void CCwXmDeshDoc::QueryRows()
{
    // Clearing comes first so that every early return below leaves an empty grid instead of rows
    // from the previous query.
    m_rows.clear();
    m_rowFlags.clear();
    m_extraCells = 2;
    if (!m_db)
        return;
    // The name has to be looked up before DefineVariables, which publishes it as #book_prg_name.
    // Both happen ahead of the comparison, so the heading matches the new query even if that
    // fails.
    accountName = lookupAccountName(m_db, QoAccountLedger, m_unitCode, account);
    DefineVariables();
    const int number = ShownColumnIndex(IdNumber);
    // The first index is the book, 0 for accounting and 1 for cashier, as in line.side. The second
    // is 0 for the number or date column, 1 for text, 2 for direction and 3 for amount.
    const int cells[2][4] = {
        {number, ShownColumnIndex(IdLedgerText), ShownColumnIndex(IdLedgerDirection), ShownColumnIndex(IdLedgerAmount)},
        {ShownColumnIndex(IdDate), ShownColumnIndex(IdCashierText), ShownColumnIndex(IdCashierDirection),
         ShownColumnIndex(IdCashierAmount)},
    };
    // The voucher number and both books' direction and amount columns are required; without one of
    // them no rows are built. The date and the two text columns may be hidden, and put() then
    // skips them.
    if (number < 0 || cells[0][2] < 0 || cells[0][3] < 0 || cells[1][2] < 0 || cells[1][3] < 0)
        return;
    QList<QoComparisonRow> comparison;
    if (!BuildAccountComparison(m_db, period, m_unitCode, account, differencesOnly != 0, comparison)) {
        m_db->ShowLastError();
        return;
    }
    // Ignores columns outside the row, which covers the -1 of a hidden column.
    const auto put = [](QStringList& row, int column, const QString& text) {
        if (column >= 0 && column < row.size())
            row[column] = text;
    };
    for (const QoComparisonRow& line : std::as_const(comparison)) {
        QStringList row;
        QString flags;
        NewBlankRow(row, flags);
        put(row, number, line.number);
        put(row, cells[1][0], line.day);
        // These positions must use the same sum as Hidden(), since RegisterConditions later reads
        // the date and account from here.
        put(row, m_shownCount + HidDate, line.cashierDate);
        put(row, m_shownCount + HidAccount, line.cashierAccount);
        for (int book = 0; book < 2; ++book) {
            put(row, cells[book][1], line.side[book].text);
            put(row, cells[book][2], line.side[book].direction);
            put(row, cells[book][3], line.side[book].amount);
        }
        m_rows << row;
    }
    // Flags run parallel to m_rows, with one '0' for each shown column: eight shown columns give
    // "00000000". The hidden cells get no flag.
    for (int i = 0; i < m_rows.size(); ++i)
        m_rowFlags << QString(m_shownCount, u'0');
}

void CCwXmDeshDoc::SetDefaultTitle(CQoFormList& form)
{
    form.SetName(QStringLiteral("会计与出纳对账单"));
    form.SetPackedFlags(0);
    form.SetTopNum(2);
}

void CCwXmDeshDoc::DefineColumns(CQoFormList& form)
{
    // Starting from an empty list keeps a repeated call from adding the columns twice. Identifiers
    // are registered with 100 added, so IdCashierText (12) goes in as 112. The text carries the
    // caption, the kind of value and the alignment, parted by slashes.
    form.columns.clear();
    QList<CQoFormFormula>& c = form.columns;
    AddFormColumn(c, 100 + IdNumber, 404, 0, 0, QStringLiteral("凭证\\号码/STRING/MID"));
    AddFormColumn(c, 100 + IdLedgerText, 2525, 0, 0, QStringLiteral("会计账摘要/STRING/LEFT"));
    AddFormColumn(c, 100 + IdLedgerDirection, 202, 0, 0, QStringLiteral("方向/STRING/MID"));
    AddFormColumn(c, 100 + IdLedgerAmount, 1010, 2, 2, QStringLiteral("会计账金额/NUMBER/RIGHT"));
    AddFormColumn(c, 100 + IdDate, 404, 0, 0, QStringLiteral("日期/STRING/MID"));
    AddFormColumn(c, 100 + IdCashierText, 2525, 0, 0, QStringLiteral("出纳账摘要/STRING/LEFT"));
    AddFormColumn(c, 100 + IdCashierDirection, 202, 0, 0, QStringLiteral("方向/STRING/MID"));
    AddFormColumn(c, 100 + IdCashierAmount, 1010, 2, 2, QStringLiteral("出纳账金额/NUMBER/RIGHT"));
}

int CCwXmDeshDoc::IsColumnShownByDefault(const CQoFormList& form, int column)
{
    // The remainder test catches IdLedgerText (2) and IdCashierText (12) together. With IdDate
    // they form the group that returns 2, which is exactly the set of columns QueryRows can do
    // without; those it requires return 1.
    const int id = form.columns.value(column).Identifier();
    return id % 10 == 2 || id == IdDate ? 2 : 1;
}

void CCwXmDeshDoc::DefineHeadNotes(CQoFormList& form)
{
    // The #book_ names in these texts must be spelled as DefineVariables sets them. #co_name and
    // #co_manager are not set by this class.
    form.headNotes.clear();
    QList<CQoFormHeadNote>& n = form.headNotes;
    AddFormHeadNote(n, 0, 0, 0, 1, 0, QStringLiteral("主体"), QStringLiteral("单位：#co_name"));
    AddFormHeadNote(n, 0, 0, 70, 11, 0, QStringLiteral("会计科目"), QStringLiteral("会计科目：#book_prg_code #book_prg_name"));
    AddFormHeadNote(n, 0, 0, 45, 1, 0, QStringLiteral("日期"), QStringLiteral("#book_time"));
    AddFormHeadNote(n, 1, 0, 0, 1, 0, QStringLiteral("主管"), QStringLiteral("主管：#co_manager"));
    AddFormHeadNote(n, 1, 0, 48, 1, 0, QStringLiteral("页码"), QString());
    AddFormHeadNote(n, 1, 0, 49, 1, 0, QStringLiteral("套打页码"), QString());
    AddFormHeadNote(n, 1, 0, 70, 1, 0, QStringLiteral("会计"), QStringLiteral("会计：________"));
    AddFormHeadNote(n, 1, 0, 85, 1, 0, QStringLiteral("出纳"), QStringLiteral("出纳：________"));
}

void CCwXmDeshDoc::DefineVariables()
{
    // QueryRows calls this after refreshing accountName; a call made earlier would publish the
    // previous account's name.
    CQoDoc::DefineVariables();
    SetVariable(QStringLiteral("#book_prg_code"), account, QStringLiteral("会计科目代码"));
    SetVariable(QStringLiteral("#book_prg_name"), accountName, QStringLiteral("会计科目名称"));
    SetVariable(QStringLiteral("#book_time"), FormatDateText(period), QStringLiteral("时间"));
}

void CCwXmDeshDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    // The base runs first so that its answer stands for other commands; for the two commands of
    // this statement the text is then replaced and the hide flag cleared. Callers may pass a null
    // hide.
    CQoDoc::GetCommandTip(commandId, hide, text);
    if (commandId != CmdOpenRegister && commandId != CmdOpenVoucher)
        return;
    text = commandId == CmdOpenRegister ? QStringLiteral("改账") : QStringLiteral("改凭证");
    if (hide)
        *hide = 0;
}

// ----------------------------------------------------------------------------- the view

CCwXmDeshView::CCwXmDeshView(CCwXmDeshDoc* doc, QWidget* parent) : CForthView(doc, parent) { }

CCwXmDeshDoc* CCwXmDeshView::DeshDoc() const
{
    return qobject_cast<CCwXmDeshDoc*>(Document());
}

void CCwXmDeshView::BuildContextMenu(QMenu* menu)
{
    CForthView::BuildContextMenu(menu);
    // New entries go in before Cut and keep the order of the calls. If Cut is not in the menu the
    // pointer is null, and Qt then appends them at the end.
    QAction* cut = FindMenuCommand(menu, QoCmd::Cut);
    menu->insertAction(cut, MakeCommandAction(menu, CCwXmDeshDoc::CmdOpenVoucher, QStringLiteral("查凭证")));
    menu->insertAction(cut, MakeCommandAction(menu, CCwXmDeshDoc::CmdOpenRegister, QStringLiteral("查单式账")));
    menu->insertSeparator(cut);
    menu->insertAction(FindMenuCommand(menu, QoCmd::SelectAll), MakeCommandAction(menu, QoCmd::Refresh, QStringLiteral("刷新")));
}

// Serves as the permission check for the two open commands: 1 means allowed, 0 refused. It needs a
// document, the application, the module right and a cursor row that yields conditions.
// IsCmdAvailable and both open methods ask here, so they apply the same rule.
int CCwXmDeshView::OnCellActivate(int commandId)
{
    CCwXmDeshDoc* doc = DeshDoc();
    CKelApp* app = GetKelApp();
    switch (commandId) {
    case CCwXmDeshDoc::CmdOpenRegister:
        return doc && app && app->CheckModuleRight(QoModuleCashier, 12, 0)
                && !doc->RegisterConditions(CursorRow()).isEmpty()
            ? 1
            : 0;
    case CCwXmDeshDoc::CmdOpenVoucher:
        return doc && app && app->CheckModuleRight(QoModuleAccounting, 10, 0)
                && !doc->VoucherConditions(CursorRow()).isEmpty()
            ? 1
            : 0;
    default:
        return 1;
    }
}

bool CCwXmDeshView::IsCmdAvailable(int commandId)
{
    // The current row decides, so the answer can change whenever the cursor moves.
    if (commandId == CCwXmDeshDoc::CmdOpenRegister || commandId == CCwXmDeshDoc::CmdOpenVoucher)
        return OnCellActivate(commandId) != 0;
    return CForthView::IsCmdAvailable(commandId);
}

bool CCwXmDeshView::RunCommand(int commandId)
{
    // Returns true even if the open method declines, because the command belongs to this view and
    // must not be passed on to the base.
    if (commandId == CCwXmDeshDoc::CmdOpenVoucher) {
        OnOpenVoucher();
        return true;
    }
    if (commandId == CCwXmDeshDoc::CmdOpenRegister) {
        OnOpenRegisterBook();
        return true;
    }
    return CForthView::RunCommand(commandId);
}

void CCwXmDeshView::OnOpenVoucher()
{
    CCwXmDeshDoc* doc = DeshDoc();
    // The check is repeated because this method is public and can be called without
    // IsCmdAvailable. It also ensures that the conditions passed on below are not empty.
    if (!doc || !FindDataType(QoModuleAccounting) || !OnCellActivate(CCwXmDeshDoc::CmdOpenVoucher))
        return;
    OpenFormDocument(101, doc->VoucherConditions(CursorRow()));
}

void CCwXmDeshView::OnOpenRegisterBook()
{
    CCwXmDeshDoc* doc = DeshDoc();
    // A row without a cashier date stops here, since RegisterConditions returns an empty list for
    // it.
    if (!doc || !OnCellActivate(CCwXmDeshDoc::CmdOpenRegister))
        return;
    OpenFormDocument(121, doc->RegisterConditions(CursorRow()));
}

// ----------------------------------------------------------------------------- the list

CCwXmDeshList::CCwXmDeshList(QWidget* parent) : CQoListCtrl(parent)
{
    // Cashier accounts are top-level rows like the accounting accounts, told apart by indented
    // text, so there is no tree to expand.
    setRootIsDecorated(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

QString CCwXmDeshList::AgreementMark(double ledger, double cashier)
{
    return ComparisonAgreementMark(ledger, cashier);
}

void CCwXmDeshList::SetupColumns()
{
    // FillItems relies on this to drop the old rows; it happens before the database check, so a
    // list without a database ends up empty.
    clear();
    InsertColumns({495, 160, 160}, {QStringLiteral("总账/出纳科目"), QStringLiteral("期初余额"), QStringLiteral("期末余额")},
                  {0, 1, 1});
}

void CCwXmDeshList::FillItems()
{
    SetupColumns();
    CQodbs* db = Db();
    if (!db)
        return;
    // The accounts read before a failure are listed all the same.
    QList<QoLinkedAccountBalances> accounts;
    ListLinkedAccountBalances(db, unit, period, accounts);
    // Multiplies by the account's direction so that a balance on its normal side prints as
    // positive: -500 with direction -1 becomes 500. A direction of 0 counts as 1, otherwise the
    // balance would be printed as zero.
    const auto balanceText = [](double balance, int direction) {
        return FormatNumberPrefixed(0, 2, 2, false, QString(), balance * (direction ? direction : 1)).trimmed();
    };
    for (const QoLinkedAccountBalances& linked : std::as_const(accounts)) {
        const QString& t = linked.ledgerAccount;
        // Stays 1 if the account is not found, and the balance is then shown with its own sign.
        int direction = 1;
        const QString name = lookupAccountName(db, QoAccountLedger, unit, t, &direction);
        // The code must stand first, followed by a space, because CheckAndAccept takes the account
        // from the first word of this text.
        QStringList texts{QStringLiteral("%1 %2").arg(t, name)};
        // Side 0 is the opening and side 1 the closing balance, matching the column order. The
        // mark compares the raw balances; the direction affects the printed number alone.
        for (int side = 0; side < 2; ++side)
            texts << balanceText(linked.ledger[side], direction) + AgreementMark(linked.ledger[side], linked.cashierSum[side]);
        AddRow(texts, 0);
        // The cashier list is flat with two balances per account: the third account (i = 2) has
        // its opening balance at 4 and its closing one at 5. It must therefore hold twice as many
        // entries as cashierAccounts.
        for (int i = 0; i < linked.cashierAccounts.size(); ++i) {
            const QString& code = linked.cashierAccounts.at(i);
            int f = 1;
            const QString cashierName = lookupAccountName(db, QoAccountCashier, unit, code, &f);
            // The two leading spaces are more than layout: CheckAndAccept recognises a cashier row
            // by them.
            AddRow({QStringLiteral("  %1 %2").arg(code, cashierName), balanceText(linked.cashier.at(2 * i), f),
                    balanceText(linked.cashier.at(2 * i + 1), f)},
                   1);
        }
    }
}

void CCwXmDeshList::BuildContextMenu(QMenu* menu)
{
    // removeAction detaches an entry from the menu without deleting it. Commands not present are
    // skipped.
    for (int id : {43006, 43004, 43007, int(QoCmd::Copy), int(QoCmd::Cut), int(QoCmd::Paste), int(QoCmd::SelectAll), 43025}) {
        if (QAction* a = FindMenuCommand(menu, id))
            menu->removeAction(a);
    }
}

int CCwXmDeshList::IsCmdAllowed(int commandId)
{
    switch (commandId) {
    case 43004:
    case 43007:
    case QoCmd::Copy:
    case QoCmd::Cut:
    case QoCmd::Paste:
        return 0;
    case 43005:
    case 43006: {
        CKelApp* app = GetKelApp();
        // selectedItems counts a row once, whatever its number of columns, so this asks for
        // exactly one selected row besides the cashier right.
        return selectedItems().size() == 1 && app && app->CheckModuleRight(QoModuleCashier, 16, 0) ? 1 : 0;
    }
    default:
        return 1;
    }
}

void CCwXmDeshList::ModifyItem()
{
    // Modifying a row here means choosing it: the surrounding dialog is confirmed as if by its OK.
    // In a window of another kind the cast gives null and nothing happens.
    if (!IsCmdAllowed(43006))
        return;
    if (auto* dlg = qobject_cast<CCwXmDeshDlg*>(window()))
        dlg->OnOK();
}

// ----------------------------------------------------------------------------- the dialog

CCwXmDeshDlg::CCwXmDeshDlg(const QString& account, int differencesOnly, const QString& period, QString* unit,
                           CQodbs* db, QWidget* parent)
    : CQoVrlDlg(774, unit, db, parent), m_account(account), m_differences(differencesOnly)
{
    setWindowTitle(QStringLiteral("打开会计与出纳对账单"));
    // The statement needs a month: the first time it opens on the books' month.
    const QString start = period.size() >= 6 ? period : GetDefaultPeriod();
    // "202403" splits into "2024" and "03"; Period() joins the two parts again.
    m_period.year = start.left(4);
    m_period.month = start.mid(4);
    // An empty month is allowed while browsing the balances, but CheckAndAccept refuses it when
    // the statement is to be opened.
    m_period.emptyMonthAllowed = 1;
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("&Y.时间："), this), 0, 0);
    auto* when = new QHBoxLayout;
    // The combos are not kept as members; RefillList and CheckAndAccept find them again by these
    // ids.
    for (int id : {int(IdYear), int(IdMonth)}) {
        auto* combo = new QComboBox(this);
        SetCtrlId(combo, id);
        when->addWidget(combo);
    }
    auto* unitCombo = new QComboBox(this);
    SetCtrlId(unitCombo, 2001);
    when->addWidget(unitCombo, 2);
    grid->addLayout(when, 0, 1);
    m_check = new QCheckBox(QStringLiteral("&P.仅列出有差异的内容"), this);
    SetCtrlId(m_check, IdDifferences);
    m_check->setChecked(differencesOnly != 0);
    grid->addWidget(m_check, 1, 0, 1, 2);
    m_list = new CCwXmDeshList(this);
    SetCtrlId(m_list, IdList);
    // FillItems lists nothing without a database, so this must come before the first RefillList.
    m_list->SetDb(db);
    m_list->setMinimumSize(600, 300);
    grid->addWidget(m_list, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (const auto& [id, text] : {std::pair{1, "&O.打开"}, std::pair{2, "&X.关闭"}}) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        SetCtrlId(b, id);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 3, 0, 1, 2);
}

QWidget* CCwXmDeshDlg::GetLinkedList()
{
    return m_list;
}

void CCwXmDeshDlg::OnInitDialog()
{
    // The order matters: the unit combo must be ready before RefillList asks for UnitCode(), and
    // rows must exist before the remembered account can be selected.
    CQoVrlDlg::OnInitDialog();
    InitUnitCombo(-1, -1, -1);
    RefillList();
    SelectListItemText(m_list, m_account, true);
}

// Reads the combos afresh, then hands period and unit to the list before filling it. Rebuilding
// clears the list and so drops the selection made in it.
void CCwXmDeshDlg::RefillList()
{
    if (auto* year = qobject_cast<QComboBox*>(FindCtrl(this, IdYear)))
        m_period.year = year->currentText().trimmed().left(4);
    if (auto* month = qobject_cast<QComboBox*>(FindCtrl(this, IdMonth)))
        ReadMonthCombo(month, m_period.month, true);
    m_list->period = m_period.year + m_period.month;
    m_list->unit = UnitCode();
    m_list->FillItems();
}

void CCwXmDeshDlg::RefreshUnitCombo()
{
    CQoVrlDlg::RefreshUnitCombo();
    RefillList();
}

void CCwXmDeshDlg::OnPeriodComboChanged(int comboId)
{
    // The base handles the change first, so the list is refilled from the combos as it leaves
    // them.
    CQoVrlDlg::OnPeriodComboChanged(comboId);
    RefillList();
}

int CCwXmDeshDlg::CheckAndAccept()
{
    // Reads the month once more, so the check below works on what the combo shows now.
    if (auto* month = qobject_cast<QComboBox*>(FindCtrl(this, IdMonth)))
        ReadMonthCombo(month, m_period.month, true);
    if (m_period.month.trimmed().isEmpty()) {
        QoShowMessage(QStringLiteral("月份不能为空"), QoMsgKind::Error);
        if (QWidget* month = FindCtrl(this, IdMonth))
            month->setFocus();
        return 0;
    }
    m_differences = m_check->isChecked() ? 1 : 0;
    QTreeWidgetItem* item = m_list->currentItem();
    // Qt can keep a current item that is not selected; such a row does not count as a choice.
    if (!item || !item->isSelected())
        return 0;
    // The nearest accounting account at or above the selection (cashier rows are indented).
    for (int i = m_list->indexOfTopLevelItem(item); i >= 0; --i) {
        // With "1001 Cash" in row 0 and "  01 Till" in row 1, choosing row 1 steps up past the
        // indented text and takes "1001".
        const QString text = m_list->topLevelItem(i)->text(0);
        if (!text.startsWith(u' ')) {
            m_account = GetFirstWord(text);
            break;
        }
    }
    return m_account.isEmpty() ? 0 : 1;
}

// ----------------------------------------------------------------------------- the template

CQoDocTemplate* MakeComparisonTemplate()
{
    // The template creates document and view through separate functions. The view's function
    // receives the document as its base type, hence the cast back.
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CCwXmDeshDoc; }, nullptr,
                              [](CVrlDoc* doc) -> QWidget* { return new CCwXmDeshView(qobject_cast<CCwXmDeshDoc*>(doc)); },
                              CCwXmDeshDoc::kFormNumber, 1);
}
