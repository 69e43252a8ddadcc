/*
 * Produces the balance adjustment statement, which sets the own account's reconciling lines beside
 * the other side's for one cashier account and a range of dates. InitDefaults loads or creates the
 * stored query, AskConditions lets the dialog replace it, and QueryRows writes the computed lines
 * into the shown columns. The other side's balance is entered by the user and goes into the
 * calculation as a number, but is stored as text. The dialog hands back values through its
 * members, which change when all its checks have passed.
 */
#include "cashier/CwYeTjDoc.h"

#include "accounts/AccountLookup.h"
#include "accounts/CQoPrj.h"
#include "codetables/CVrlMonth.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/lists/DataFileHooks.h"
#include "documents/ConditionFields.h"
#include "documents/DocTemplate.h"
#include "documents/FormColumn.h"
#include "documents/FormHeadNote.h"
#include "foundation/util/DateRangeCaption.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "ledger/ReconciliationSums.h"
#include "shell/AppAccessors.h"
#include "shell/ModuleIds.h"
#include "views/ForthView.h"
#include "views/ViewDialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// The statement's remembered query as its condition list stores it; the other side's balance
// is kept as the text it was written as.
struct AdjustmentConditions {
    QString from;
    QString to;
    QString account;
    QString peerBalance;
};

using AC = AdjustmentConditions;
// Links a stored slot with its member for reading and writing alike, so renumbering the Cond
// values shifts where existing lists are read.
const QoConditionField<AC> kAdjustmentFields[] = {
    {CCwYeTjDoc::CondFrom, &AC::from},
    {CCwYeTjDoc::CondTo, &AC::to},
    {CCwYeTjDoc::CondAccount, &AC::account},
    {CCwYeTjDoc::CondPeerBalance, &AC::peerBalance},
};

// Rounding to two decimals first keeps binary residue out of the text: a sum of
// 0.30000000000000004 is turned into 0.3 before conversion.
QString statementAmount(double value)
{
    return DoubleToText(RoundDecimal(2, value));
}

// Searches the cashier accounts of the unit. A null database, an empty code or an unknown account
// gives "".
QString accountNameOf(CQodbs* db, const QString& unit, const QString& code)
{
    CQoPrj account;
    if (!db || code.isEmpty() || account.FindByUnitCode(db, QoAccountCashier, unit, code, 0) <= 0)
        return QString();
    return account.GetStr(CQoPrj::ColName).trimmed();
}

} // namespace

// ----------------------------------------------------------------------------- the document

void CCwYeTjDoc::InitDefaults()
{
    m_extraCells = 0;
    // A list of the wrong length counts as no stored query. The fresh one covers the whole closed
    // year, so 2023 gives 20230101 to 20231231, with account 1001 and no balance. It is written in
    // stored form so that readConditions handles both cases alike.
    if (m_conditions.size() != kConditionCount) {
        const int year = GetClosedYear();
        const AdjustmentConditions fresh{QString::number(year) + QStringLiteral("0101"),
                                         QString::number(year) + QStringLiteral("1231"), QStringLiteral("1001"), QString()};
        m_conditions = WriteConditionFields<AC>(fresh, kAdjustmentFields, kConditionCount);
    }
    readConditions();
    CQoDoc::InitDefaults();
}

// Turns the stored texts into the document's fields. The account is trimmed before the name
// lookup, which also depends on m_db and m_unitCode being set already.
void CCwYeTjDoc::readConditions()
{
    AdjustmentConditions c;
    ReadConditionFields<AC>(m_conditions, kAdjustmentFields, c);
    from = c.from;
    to = c.to;
    account = c.account.trimmed();
    peerBalance = StrToDouble(c.peerBalance.trimmed());
    accountName = accountNameOf(m_db, m_unitCode, account);
}

void CCwYeTjDoc::SaveConditions()
{
    // "%lf" writes six decimals, so 1234.5 is stored as "1234.500000", which readConditions
    // converts back to a number. The members are listed in the order of the struct.
    const AdjustmentConditions c{from, to, account, QString::asprintf("%lf", peerBalance)};
    m_conditions = WriteConditionFields<AC>(c, kAdjustmentFields, kConditionCount);
    CQoDoc::SaveConditions();
}

int CCwYeTjDoc::AskConditions(int)
{
    // The dialog works on a copy of the unit, so cancelling leaves the document as it was.
    QString unit = m_unitCode;
    CCwYeTjDlg dlg(&unit, m_db, from, to, account, peerBalance);
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return 0;
    SetUnit(unit);
    from = dlg.From();
    to = dlg.To();
    account = dlg.Account();
    // The dialog has already found the account, so its name is taken over here without a second
    // lookup.
    accountName = dlg.AccountName();
    peerBalance = dlg.Balance();
    return 1;
}

void CCwYeTjDoc::QueryRows()
{
    // Emptied before anything can fail, so a failed calculation leaves no rows of an earlier
    // query.
    m_rows.clear();
    m_rowFlags.clear();
    if (!m_db)
        return;
    QList<CCwTj> lines;
    // Module numbers below 2 are raised to 2 for the calculation. The entered balance goes in as
    // an input and the finished lines come back in the list.
    if (!ComputeReconciliationSums(m_db, qMax(2, m_module), from, to, m_unitCode, account, peerBalance, lines))
        return;
    // This array and texts below are paired by position, so a change to the order of one needs the
    // same change in the other.
    const int columns[] = {ShownColumnIndex(IdOwnDate),  ShownColumnIndex(IdOwnText),  ShownColumnIndex(IdOwnAmount),
                           ShownColumnIndex(IdPeerDate), ShownColumnIndex(IdPeerText), ShownColumnIndex(IdPeerAmount)};
    for (const CCwTj& line : std::as_const(lines)) {
        QStringList row;
        QString flags;
        NewBlankRow(row, flags);
        const QString texts[] = {line.sOwnDate,  line.sOwnText,  statementAmount(line.dOwnAmount),
                                 line.sPeerDate, line.sPeerText, statementAmount(line.dPeerAmount)};
        // A hidden column has a negative index and its text is simply left out.
        for (int i = 0; i < 6; ++i)
            if (columns[i] >= 0 && columns[i] < row.size())
                row[columns[i]] = texts[i];
        m_rows << row;
        // Appended together with the row, which keeps the flags parallel to m_rows.
        m_rowFlags << flags;
    }
    DefineVariables();
}

void CCwYeTjDoc::DefineVariables()
{
    // The base sets its variables first, then the three used by the head notes of this statement
    // are added.
    CQoDoc::DefineVariables();
    SetVariable(QStringLiteral("#book_prg_code"), account, QStringLiteral("科目代码"));
    SetVariable(QStringLiteral("#book_prg_name"), accountName, QStringLiteral("科目名称"));
    SetVariable(QStringLiteral("#book_time"), FormatDateRange(true, from, to), QStringLiteral("时间"));
}

void CCwYeTjDoc::SetDefaultTitle(CQoFormList& form)
{
    form.SetName(QStringLiteral("余额调节表"));
    form.SetPackedFlags(0);
    form.SetTopNum(2);
}

void CCwYeTjDoc::DefineColumns(CQoFormList& form)
{
    // Emptied first so that a repeated call does not double the columns. The three columns of a
    // side must stay next to each other, because BuildDefaultTopWords spans them with one caption.
    form.columns.clear();
    QList<CQoFormFormula>& c = form.columns;
    AddFormColumn(c, 100 + IdOwnDate, 808, 0, 0, QStringLiteral("本账日期/CLASSNOSTRING/LEFT"));
    AddFormColumn(c, 100 + IdOwnText, 3030, 0, 0, QStringLiteral("本账摘要/STRING/LEFT"));
    AddFormColumn(c, 100 + IdOwnAmount, 1212, 2, 2, QStringLiteral("本账金额/NUMBER/RIGHT"));
    AddFormColumn(c, 100 + IdPeerDate, 808, 0, 0, QStringLiteral("对方日期/CLASSNOSTRING/LEFT"));
    AddFormColumn(c, 100 + IdPeerText, 3030, 0, 0, QStringLiteral("对方摘要/STRING/LEFT"));
    AddFormColumn(c, 100 + IdPeerAmount, 1212, 2, 2, QStringLiteral("对方金额/NUMBER/RIGHT"));
}

void CCwYeTjDoc::DefineHeadNotes(CQoFormList& form)
{
    // The #book_ placeholders must match the names in DefineVariables, or the heading would not
    // pick up the account and the dates.
    form.headNotes.clear();
    QList<CQoFormHeadNote>& n = form.headNotes;
    AddFormHeadNote(n, 0, 0, 1, 1, 0, QStringLiteral("科目"), QStringLiteral("科目：#book_prg_code #book_prg_name"));
    AddFormHeadNote(n, 0, 0, 45, 1, 0, QStringLiteral("日期"), QStringLiteral("#book_time"));
    AddFormHeadNote(n, 0, 0, 90, 1, 0, QStringLiteral("页码"), QStringLiteral("#normal_print- #pp/#pt -"));
    AddFormHeadNote(n, 0, 0, 91, 1, 0, QStringLiteral("套打页码"), QStringLiteral("#print_without_line#pp/#pt"));
    AddFormHeadNote(n, 1, 0, 0, 1, 0, QStringLiteral("主管"), QStringLiteral("主管：#co_manager"));
    AddFormHeadNote(n, 1, 0, 60, 1, 0, QStringLiteral("会计"), QStringLiteral("会计：________"));
    AddFormHeadNote(n, 1, 0, 80, 1, 0, QStringLiteral("出纳"), QStringLiteral("出纳：________"));
}

void CCwYeTjDoc::BuildDefaultTopWords(CQoFormList& form)
{
    // The base lays out its default heading first, and the groups below then replace parts of it.
    // With a single heading row there is no room for two levels, so that default stays.
    CQoDoc::BuildDefaultTopWords(form);
    const int rows = form.TopNum();
    if (rows <= 1)
        return;
    const QStringList subHeads{QStringLiteral("日期"), QStringLiteral("摘     要"), QStringLiteral("金  额")};
    const auto group = [&](std::initializer_list<int> ids, const QString& caption) {
        int first = -1;
        QList<int> found;
        // Requires all three columns of a side; if one is missing, that side keeps its default
        // heading.
        if (!MarkColumnsById(form, first, found, ids) || found.size() != 3)
            return;
        // The group's blocks replace the blocks of its three columns.
        const int left = first + 1;
        // MarkColumnsById reports a zero-based position while heading blocks count from 1. First =
        // 0 gives columns 1 to 3, and first = 3 gives 4 to 6.
        const int right = first + 3;
        // Drops the blocks lying wholly within the three columns; a block reaching beyond them is
        // kept.
        form.topWords.erase(std::remove_if(form.topWords.begin(), form.topWords.end(),
                                           [&](const CQoFormTopWord& b) { return b.Col1() >= left && b.Col2() <= right; }),
                            form.topWords.end());
        CQoFormTopWord block;
        // The caption takes the upper half and the sub-headings the rest. Two rows give row 1 and
        // row 2; with three, the caption has row 1 and the sub-headings rows 2 to 3.
        block.Set(left, 1, right, rows / 2, caption);
        form.topWords << block;
        for (int i = 0; i < 3; ++i) {
            CQoFormTopWord sub;
            sub.Set(left + i, rows / 2 + 1, left + i, rows, subHeads.at(i));
            form.topWords << sub;
        }
    };
    group({IdOwnDate, IdOwnText, IdOwnAmount}, QStringLiteral("本 账 账 户"));
    group({IdPeerDate, IdPeerText, IdPeerAmount}, QStringLiteral("对 方 账 户"));
}

// ----------------------------------------------------------------------------- the dialog

CCwYeTjDlg::CCwYeTjDlg(QString* unit, CQodbs* db, const QString& from, const QString& to, const QString& account,
                       double balance, QWidget* parent)
    : CQoVrlDlg(775, unit, db, parent), m_from(from), m_to(to), m_accountCode(account), m_balance(balance)
{
    setWindowTitle(QStringLiteral("余额调节"));
    auto* grid = new QGridLayout(this);
    // Shared by the lambdas below. label() does not advance it; the last control placed on a line
    // does, through row++.
    int row = 0;
    const auto label = [&](const QString& text) { grid->addWidget(new QLabel(text, this), row, 0); };
    const auto edit = [&](int id) {
        auto* e = new CQoEdit(this);
        SetCtrlId(e, id);
        return e;
    };
    label(QStringLiteral("单    位："));
    auto* unitCombo = new QComboBox(this);
    SetCtrlId(unitCombo, 2001);
    grid->addWidget(unitCombo, row++, 1, 1, 3);
    // Creates the three edits before SetDateEditFormat is called, because that call finds them by
    // id through Ctrl(). The day edit is passed first, with the year and month edits as its
    // companions.
    const auto dateRow = [&](const QString& caption, int y, int m, int d, const QString& date) {
        label(caption);
        auto* line = new QHBoxLayout;
        const std::pair<int, const char*> parts[] = {{y, "年"}, {m, "月"}, {d, "日"}};
        for (const auto& [id, word] : parts) {
            line->addWidget(edit(id));
            line->addWidget(new QLabel(QString::fromUtf8(word), this));
        }
        SetDateEditFormat(qobject_cast<CQoEdit*>(Ctrl(d)), date, qobject_cast<CQoEdit*>(Ctrl(y)),
                          qobject_cast<CQoEdit*>(Ctrl(m)));
        grid->addLayout(line, row++, 1, 1, 3);
    };
    dateRow(QStringLiteral("起始时间:"), IdStartYear, IdStartMonth, IdStartDay, from);
    dateRow(QStringLiteral("终止时间:"), IdEndYear, IdEndMonth, IdEndDay, to);
    label(QStringLiteral("科    目:"));
    m_account = edit(IdAccount);
    m_account->setText(account);
    grid->addWidget(m_account, row, 1);
    auto* pick = new QPushButton(QStringLiteral("…"), this);
    SetCtrlId(pick, IdPick);
    grid->addWidget(pick, row, 2);
    m_name = new QLineEdit(this);
    m_name->setReadOnly(true);
    SetCtrlId(m_name, IdAccountName);
    grid->addWidget(m_name, row++, 3);
    label(QStringLiteral("对方余额:"));
    CQoEdit* peer = edit(IdBalance);
    peer->SetInputFormat(QStringLiteral("NUMBER"));
    peer->setText(DoubleToText(balance));
    grid->addWidget(peer, row++, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (const auto& [id, text] : {std::pair{1, "&O.打开"}, std::pair{2, "&X.取消"}}) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        SetCtrlId(b, id);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, row, 0, 1, 4);
    // textEdited is emitted for typing but not for setText, so filling the edit from code starts
    // no lookup. That is why OnInitDialog makes the first one itself.
    connect(m_account, &QLineEdit::textEdited, this, [this] { lookupAccount(nullptr); });
    // Works for the unit chosen at the moment of the click, and passes both the code and the name
    // edit so the picker can fill them.
    connect(pick, &QPushButton::clicked, this,
            [this] { PickAccountIntoEdit(UnitCode(), Db(), QoAccountCashier, 2, false, m_account, m_name); });
}

QWidget* CCwYeTjDlg::Ctrl(int id) const
{
    // Callers use the result without a null check, so the ids they pass must belong to controls
    // the constructor created.
    return FindCtrl(this, id);
}

void CCwYeTjDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    // The unit combo must be ready before the lookup, which asks for UnitCode().
    InitUnitCombo(-1, -1, -1);
    lookupAccount(nullptr);
}

// Looks up the typed code and shows its name in m_name. A null found is fine when the name is all
// that is wanted; CheckAndAccept passes a record to read the account from.
int CCwYeTjDlg::lookupAccount(CQords* found)
{
    // Quiet: the OK says what the code lacks.
    return LookupAccountFromEdit(UnitCode(), Db(), QoAccountCashier, m_account, m_name, found, false);
}

int CCwYeTjDlg::CheckAndAccept()
{
    // The dates are read into locals, and the members are set after the last check. A refused OK
    // therefore leaves the dialog's earlier values in place.
    QString from;
    QString to;
    if (!ReadDateRange(Ctrl(IdStartMonth), Ctrl(IdEndMonth), Ctrl(IdStartYear), Ctrl(IdEndYear), Ctrl(IdStartDay),
                       Ctrl(IdEndDay), from, to))
        return 0;
    const int startYear = GetStartYear();
    // The first day of month 1 is asked of CVrlMonth instead of being assumed to be January 1.
    // Dates are compared as yyyymmdd text, which sorts by time: "20231231" comes before
    // "20240101".
    if (from < CVrlMonth(Db(), QoModuleCashier, QString::number(startYear)).GetMonthDate(startYear, 1, false)) {
        QoShowMessage(QStringLiteral("时间早于账套年初日，请重输!"), QoMsgKind::Error);
        Ctrl(IdStartYear)->setFocus();
        return 0;
    }
    // Dates may run to the end of the year after the current one: in 2024 the limit is the last
    // day of month 12 of 2025.
    const int lastYear = GetCurrentYear() + 1;
    if (to > CVrlMonth(Db(), QoModuleCashier, QString::number(lastYear)).GetMonthDate(lastYear, 12, true)) {
        QoShowMessage(QStringLiteral("时间晚于账套年末日，请重输!"), QoMsgKind::Error);
        Ctrl(IdEndYear)->setFocus();
        return 0;
    }
    CQoPrj found;
    // Any result other than 1 is refused, so found is read below after a successful lookup only.
    if (lookupAccount(&found) != 1) {
        QoShowMessage(QStringLiteral("应录入一个末级科目，请重输!"), QoMsgKind::Error);
        m_account->setFocus();
        return 0;
    }
    m_from = from;
    m_to = to;
    // Code and name come from the record found, not from the text typed into the edits.
    m_accountCode = found.GetStr(CQoPrj::ColCode).trimmed();
    m_accountName = found.GetStr(CQoPrj::ColName).trimmed();
    // Relies on the constructor having created IdBalance as a CQoEdit, which is a QLineEdit.
    m_balance = StrToDouble(qobject_cast<QLineEdit*>(Ctrl(IdBalance))->text().trimmed());
    return 1;
}

// ----------------------------------------------------------------------------- the template

CQoDocTemplate* MakeBalanceAdjustmentTemplate()
{
    // The statement has no commands of its own, so the general CForthView is enough; it receives
    // the document cast back to CQoDoc.
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CCwYeTjDoc; }, nullptr,
                              [](CVrlDoc* doc) -> QWidget* { return new CForthView(qobject_cast<CQoDoc*>(doc)); },
                              CCwYeTjDoc::kTemplateKey, 1);
}
