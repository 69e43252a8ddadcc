/*
 * Maintains and runs the templates for voucher lines. The main dialog shows the template list
 * above the line list: selecting one template loads its header and hands it to the line list,
 * which rebuilds its columns and rows for the template's kind. Headers and lines are edited in
 * their own dialogs, which copy controls into a record, check it and save it, and the line list
 * reloads from the database afterwards. Confirming the main dialog generates vouchers from the
 * selected template, or, in fill mode, lines that the caller collects. The installer at the end
 * connects these dialogs to the voucher window and a menu command.
 */
#include "vouchers/AutCerDlg.h"
#include "vouchers/CwpzView.h"

#include "accounts/AccountCombos.h"
#include "accounts/AccountLookup.h"
#include "accounts/AccountingParameters.h"
#include "accounts/CCerCls.h"
#include "accounts/CCwBz.h"
#include "accounts/CQoPrj.h"
#include "accounts/CwDataType.h"
#include "calculator/CusvalDlg.h"
#include "calculator/FunctionCatalogue.h"
#include "calculator/FunctionDlg.h"
#include "codetables/CQodw.h"
#include "codetables/CQosetList.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoRegKey.h"
#include "vouchers/AutGenerate.h"
#include "vouchers/AutLineRules.h"
#include "vouchers/AutTemplateWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The digit before the blank of a "%d %s" item.
QString digitOf(const QComboBox* combo)
{
    return combo->currentText().section(u' ', 0, 0);
}

// Selects the item that digitOf would read back as the given digit. A digit without an item
// selects the first one, so a blank or outdated stored value still leaves a usable choice.
void selectDigit(QComboBox* combo, const QString& digit)
{
    // The blank belongs to the search text: "1 " finds "1 xyz" but not "10 xyz", which a search
    // for "1" alone could hit first.
    const int at = combo->findText(digit.trimmed() + u' ', Qt::MatchStartsWith);
    combo->setCurrentIndex(at >= 0 ? at : 0);
}

QString templateRegKey()
{
    return GetAppRegPath() + QStringLiteral("\\AutoCer");
}

// A label and its control in the grid's row; the widgets of the row are returned for hiding.
QList<QWidget*> addRow(QGridLayout* grid, int row, QLabel* label, QWidget* field, QWidget* extra = nullptr)
{
    QList<QWidget*> widgets{label, field};
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    if (extra) {
        grid->addWidget(extra, row, 2);
        widgets << extra;
    }
    // The buddy makes the label's mnemonic work: Alt and the digit after "&" move the focus to the
    // field.
    if (label && field)
        label->setBuddy(field);
    return widgets;
}

// Shared by the line list's write commands and the variables button, so both follow the same right
// on the template table.
bool mayWriteTemplates()
{
    return CAutDir().SetClass().CheckRight(0, u'W', false) != 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Template header

CAutDirModify::CAutDirModify(CQodbs* db, QWidget* parent)
    : CQosetModifyDlg(784, db, parent)
{
    auto* grid = new QGridLayout;
    const auto combo = [this](int id) {
        auto* c = new QComboBox(this);
        SetCtrlId(c, id);
        return c;
    };
    m_kind = combo(1300);
    m_useTime = combo(1301);
    m_flag = combo(1035);
    m_balance = combo(1036);
    m_class = combo(1302);
    m_balanceLabel = new QLabel(QStringLiteral("&6.结转方向："), this);
    SetCtrlId(m_balanceLabel, 1045);
    m_classLabel = new QLabel(QStringLiteral("&7.凭证分类："), this);
    SetCtrlId(m_classLabel, 1044);
    addRow(grid, 0, new QLabel(QStringLiteral("&3.类    别："), this), m_kind);
    addRow(grid, 1, new QLabel(QStringLiteral("&4.使用时间："), this), m_useTime);
    addRow(grid, 2, new QLabel(QStringLiteral("&5.结转标志："), this), m_flag);
    addRow(grid, 3, m_balanceLabel, m_balance);
    addRow(grid, 4, m_classLabel, m_class);
    // The base constructor has already built the dialog's layout, so the grid is slipped in as its
    // second item instead of being set as a layout of its own.
    if (auto* box = qobject_cast<QVBoxLayout*>(layout()))
        box->insertLayout(1, grid);
    if (auto* ok = qobject_cast<QPushButton*>(FindCtrl(this, QoCmd::Ok)))
        ok->setText(QStringLiteral("确定(&S)"));
    if (auto* cancel = qobject_cast<QPushButton*>(FindCtrl(this, QoCmd::Cancel)))
        cancel->setText(QStringLiteral("取消(&X)"));
    // activated comes only from the user's own choice and not from setCurrentIndex, which is why
    // LoadItem has to call OnKindChanged itself.
    connect(m_kind, qOverload<int>(&QComboBox::activated), this, [this] { OnKindChanged(); });
}

// Fills each combo before selecting in it, as the selection is looked up among the items. The base
// call must come first because it provides the record whose values are shown here.
int CAutDirModify::LoadItem()
{
    if (!CQosetModifyDlg::LoadItem())
        return 0;
    // A preset kind of 0 or more replaces the loaded one, and a negative value means that nothing
    // is preset. It is written to the record first, so the kind combo below picks it up like a
    // stored kind.
    CQoset& record = Record();
    if (presetKind >= 0)
        record.GetStr(CAutDir::ColKind) = QString::number(presetKind);
    FillTemplateKindCombo(m_kind);
    selectDigit(m_kind, record.GetStr(CAutDir::ColKind));
    // The kind can be chosen only for a new template without a preset. Existing lines were entered
    // for their kind, which decides how their columns are read.
    m_kind->setEnabled(Mode() == ModeAdd && presetKind < 0);
    FillUseTimeCombo(m_useTime);
    selectDigit(m_useTime, record.GetStr(CAutDir::ColUseTime));
    int flag = record.GetStr(CAutDir::ColFlag).toInt();
    FillFlagCombo(Db(), m_flag, &flag, false);
    // With the kind locked to fixed, the balance mode has no use and is hidden. While the kind can
    // still be chosen the field stays, since the user may switch to a kind that needs it.
    const bool fixedKept = !m_kind->isEnabled() && digitOf(m_kind).toInt() == QoTemplateFixed;
    m_balance->setVisible(!fixedKept);
    m_balanceLabel->setVisible(!fixedKept);
    FillVoucherClassCombo(Db(), m_class, true);
    const int at = m_class->findText(record.GetStr(CAutDir::ColClass).trimmed(), Qt::MatchStartsWith);
    // Blank letters need their own test, because a search for items starting with an empty text
    // matches the first item it meets. Blank and unknown letters both end at item 0.
    m_class->setCurrentIndex(record.GetStr(CAutDir::ColClass).trimmed().isEmpty() || at < 0 ? 0 : at);
    // A single item leaves nothing to choose, so the field is hidden. CheckAndAccept then takes
    // the class as empty, because it reads the combo only while it is visible.
    const bool anyClass = m_class->count() > 1;
    m_class->setVisible(anyClass);
    m_classLabel->setVisible(anyClass);
    // OnKindChanged fills the mode combo for the kind, so the stored mode can be selected only
    // after it. For the fixed kind its choice of the first item stands.
    const QString ph = record.GetStr(CAutDir::ColBalanceMode);
    OnKindChanged();
    if (digitOf(m_kind).toInt() != QoTemplateFixed)
        selectDigit(m_balance, ph);
    return 1;
}

// Serves both a user's choice and LoadItem. The items of the mode combo and its caption depend on
// the kind: forced balancing for formula templates, the carry-over direction for the others.
void CAutDirModify::OnKindChanged()
{
    const int kind = digitOf(m_kind).toInt();
    Record().GetStr(CAutDir::ColKind) = QString::number(kind);
    FillBalanceModeCombo(m_balance, kind);
    m_balanceLabel->setText(kind == QoTemplateFormula ? QStringLiteral("&6.强制平衡：") : QStringLiteral("&6.结转方向："));
    // The disabled combo is still read when the dialog is accepted, so a fixed template stores the
    // digit of the first item.
    if (kind == QoTemplateFixed)
        m_balance->setCurrentIndex(0);
    m_balance->setEnabled(kind != QoTemplateFixed);
}

// Copies the controls into the record and checks the flag and the class before the base class
// makes its own checks. On a failed check the focus goes to the field concerned, and 0 keeps the
// dialog open.
int CAutDirModify::CheckAndAccept()
{
    CQoset& record = Record();
    record.GetStr(CAutDir::ColKind) = digitOf(m_kind);
    record.GetStr(CAutDir::ColUseTime) = digitOf(m_useTime);
    record.GetStr(CAutDir::ColBalanceMode) = digitOf(m_balance);
    const QString flag = m_flag->currentText().section(u' ', 0, 0).trimmed();
    CCwBz flags;
    // The flag must match exactly one row of the flag table. Any other result, a failed query
    // included, counts as not existing.
    if (flag.isEmpty() || CQordsSql::Select(flags, Db(), 0, QStringLiteral("Where RN=") + QuoteText(flag)) != 1) {
        QoShowMessage(QStringLiteral("取数标志不存在，请重输!"), QoMsgKind::Error);
        m_flag->setFocus();
        return 0;
    }
    record.GetStr(CAutDir::ColFlag) = flag;
    const QString letters = m_class->isVisible() ? m_class->currentText().section(u' ', 0, 0).trimmed() : QString();
    // Empty letters are allowed and mean no class. Fixed templates skip the lookup, but their
    // letters are stored all the same.
    if (record.GetStr(CAutDir::ColKind).toInt() != QoTemplateFixed && !letters.isEmpty()
        && CCerCls::CountByLetters(Db(), letters) <= 0) {
        QoShowMessage(QStringLiteral("凭证分类“%1”字不存在，请重输!").arg(letters), QoMsgKind::Error);
        m_class->setFocus();
        return 0;
    }
    record.GetStr(CAutDir::ColClass) = letters;
    return CQosetModifyDlg::CheckAndAccept();
}

// Header and lines are saved in one call. A new template has no earlier record to compare with and
// passes null, while a changed one passes the record as it was loaded.
int CAutDirModify::SaveItem(CQoQuestion& question)
{
    const int saved = CAutCer::SaveTemplate(Db(), TableType(), Record(), Mode() == ModeAdd ? nullptr : &Unchanged(),
                                            voucherLines, question);
    // The lines are dropped only after a successful save: a failed attempt can be repeated with
    // them, and a later save does not bring them in again.
    if (saved > 0)
        voucherLines.clear();
    return saved;
}

// ---------------------------------------------------------------------------------------------
// Template line

CAutCerModify::CAutCerModify(CQodbs* db, const CAutDir& tmpl, const CAutCer& line, bool adding, const QString& unit,
                             QWidget* parent)
    : CQoAppDlg(783, nullptr, db, parent)
    , m_db(db)
    , m_tmpl(tmpl)
    , m_line(line)
    , m_oldNumber(line.GetStr(CAutCer::ColLine))
    , m_adding(adding)
    , m_unit(unit)
{
    const auto edit = [this](int id) {
        auto* e = new CQoEdit(this);
        SetCtrlId(e, id);
        return e;
    };
    // Without autoDefault off, Enter in a field could press one of these small buttons instead of
    // confirming the dialog.
    const auto dots = [this](int id) {
        auto* b = new QPushButton(QStringLiteral("…"), this);
        SetCtrlId(b, id);
        b->setAutoDefault(false);
        return b;
    };
    m_number = edit(1019);
    m_summary = edit(1020);
    m_account = edit(1021);
    m_target = edit(1025);
    m_debitTarget = edit(1029);
    m_creditTarget = edit(1031);
    m_formula = edit(1024);
    m_accountLabel = new QLabel(QStringLiteral("&3.科    目："), this);
    SetCtrlId(m_accountLabel, 1175);
    m_debit = new QRadioButton(QStringLiteral("借方"), this);
    SetCtrlId(m_debit, 1022);
    m_credit = new QRadioButton(QStringLiteral("贷方"), this);
    SetCtrlId(m_credit, 1023);
    auto* sides = new QWidget(this);
    auto* sideRow = new QHBoxLayout(sides);
    sideRow->setContentsMargins(0, 0, 0, 0);
    sideRow->addWidget(m_debit);
    sideRow->addWidget(m_credit);
    auto* sideLabel = new QLabel(QStringLiteral("方向："), this);
    SetCtrlId(sideLabel, 1172);
    m_formulaChoice = new QComboBox(this);
    SetCtrlId(m_formulaChoice, 1170);
    auto* formulaLabel = new QLabel(QStringLiteral("&5.取数公式："), this);
    SetCtrlId(formulaLabel, 1173);
    auto* wizard = new QPushButton(QStringLiteral("&F.函数向导"), this);
    SetCtrlId(wizard, 1026);
    auto* variables = new QPushButton(QStringLiteral("&V.变量表"), this);
    SetCtrlId(variables, 1018);

    auto* grid = new QGridLayout;
    addRow(grid, 0, new QLabel(QStringLiteral("&1.序    号："), this), m_number);
    addRow(grid, 1, new QLabel(QStringLiteral("&2.摘要："), this), m_summary);
    addRow(grid, 2, m_accountLabel, m_account, dots(1027));
    // The lists of the three rows are joined, so labels, edits and pick buttons can be hidden
    // together for the kinds without target accounts.
    const QList<QWidget*> targets = addRow(grid, 3, new QLabel(QStringLiteral("&4.全部余额转入科目："), this), m_target,
                                           dots(1028))
        + addRow(grid, 4, new QLabel(QStringLiteral("&5.借向余额转入科目："), this), m_debitTarget, dots(1030))
        + addRow(grid, 5, new QLabel(QStringLiteral("&6.贷向余额转入科目："), this), m_creditTarget, dots(1032));
    const QList<QWidget*> direction = addRow(grid, 6, sideLabel, sides);
    auto* formulaPick = new QWidget(this);
    auto* formulaRow = new QHBoxLayout(formulaPick);
    formulaRow->setContentsMargins(0, 0, 0, 0);
    formulaRow->addWidget(m_formulaChoice);
    formulaRow->addWidget(m_formula, 1);
    // The two tool buttons sit in a row of their own below the formula, but join this list so that
    // they disappear along with it.
    const QList<QWidget*> formulas = addRow(grid, 7, formulaLabel, formulaPick) + QList<QWidget*>{wizard, variables};
    auto* tools = new QHBoxLayout;
    tools->addWidget(wizard);
    tools->addWidget(variables);
    tools->addStretch(1);
    grid->addLayout(tools, 8, 1);
    auto* ok = new QPushButton(QStringLiteral("&S.确认"), this);
    SetCtrlId(ok, QoCmd::Ok);
    auto* cancel = new QPushButton(QStringLiteral("&X.取消"), this);
    SetCtrlId(cancel, QoCmd::Cancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addLayout(buttons);

    // Rows the kind has no use for are hidden; the grid closes up over them.
    const int kind = m_tmpl.Kind();
    const auto hide = [](const QList<QWidget*>& widgets) {
        for (QWidget* w : widgets)
            w->setVisible(false);
    };
    if (kind != QoTemplateCarryOver)
        hide(targets);
    if (kind != QoTemplateFormula)
        hide(formulas);
    // A carry-over line has no side to enter, so the direction row goes and the account is
    // captioned as the one transferred out.
    if (kind == QoTemplateCarryOver) {
        m_accountLabel->setText(QStringLiteral("&3.转出科目："));
        hide(direction);
    }

    // textEdited reports typing only. OnTargetsChanged can therefore clear these edits without
    // calling itself again, but text set by code needs an explicit call.
    for (CQoEdit* e : {m_target, m_debitTarget, m_creditTarget})
        connect(e, &QLineEdit::textEdited, this, [this] { OnTargetsChanged(); });
    connect(m_formulaChoice, qOverload<int>(&QComboBox::activated), this, [this] { OnFormulaChoice(); });
}

// Prepares the line record first and then shows it. A new line starts from an empty record on the
// debit side; an existing one is read from the database again, since the caller passes little more
// than its number.
void CAutCerModify::OnInitDialog()
{
    setWindowTitle(QStringLiteral("%1分录行 ...").arg(m_adding ? QStringLiteral("增加") : QStringLiteral("修改")));
    const QString dn = m_tmpl.GetCode();
    if (m_adding) {
        m_line.InitSchema();
        m_line.GetLong(CAutCer::ColDirection) = 1;
        // The next number is the highest one plus 1, padded to three digits: "007" gives "008".
        // With no lines yet, the empty text converts to 0 and the result is "001".
        m_line.GetStr(CAutCer::ColLine) =
            QStringLiteral("%1").arg(m_line.GetMaxLineNumber(m_db, dn).toInt() + 1, 3, 10, QLatin1Char('0'));
    } else {
        m_line.LoadLine(m_db, dn, m_oldNumber);
    }
    m_number->SetInputFormat(QStringLiteral("STRING DIGIT"), 3);
    for (CQoEdit* e : {m_summary, m_account, m_target, m_debitTarget, m_creditTarget, m_formula})
        e->SetInputFormat(QStringLiteral("STRING"));
    m_number->setText(m_line.GetStr(CAutCer::ColLine));
    m_summary->setText(m_line.GetStr(CAutCer::ColSummary));
    m_account->setText(m_line.GetStr(CAutCer::ColAccount));
    // Direction 1 is debit, and whatever else is stored shows as credit. Exactly one button is
    // thus checked, and fromControls writes back 1 or -1.
    m_debit->setChecked(m_line.GetLong(CAutCer::ColDirection) == 1);
    m_credit->setChecked(m_line.GetLong(CAutCer::ColDirection) != 1);
    m_formulaChoice->addItems({QStringLiteral("金额"), QStringLiteral("数量"), QStringLiteral("外币")});
    // Carry-over lines reuse formula columns for accounts: the amount column holds the target for
    // debit balances and the quantity column the one for credit balances. Other kinds show the
    // amount column as a formula.
    if (m_tmpl.Kind() == QoTemplateCarryOver) {
        m_target->setText(m_line.GetStr(CAutCer::ColTarget));
        m_debitTarget->setText(m_line.GetStr(CAutCer::ColAmount));
        m_creditTarget->setText(m_line.GetStr(CAutCer::ColQuantity));
        OnTargetsChanged();
    } else {
        m_formula->setText(m_line.GetStr(CAutCer::ColAmount));
    }
    CQoAppDlg::OnInitDialog();
}

// Keeps the two ways of naming a target apart: one account for the whole balance, or separate
// accounts for debit and credit balances. Whichever is filled disables the other, and emptying it
// enables both again.
void CAutCerModify::OnTargetsChanged()
{
    if (m_tmpl.Kind() != QoTemplateCarryOver)
        return;
    const bool all = !m_target->text().trimmed().isEmpty();
    // The common target wins when both ways are filled, as its test comes first. The side accounts
    // are also removed from the record, where they occupy formula columns.
    if (all) {
        m_debitTarget->clear();
        m_creditTarget->clear();
        m_line.ClearFormulas();
    }
    // Read after the clearing above, so all and sides cannot both be true and one group of fields
    // stays enabled.
    const bool sides = !m_debitTarget->text().trimmed().isEmpty() || !m_creditTarget->text().trimmed().isEmpty();
    if (sides)
        m_target->clear();
    // Each edit is switched together with its pick button, or an account could still be picked
    // into a disabled field.
    for (int id : {1029, 1030, 1031, 1032})
        FindCtrl(this, id)->setEnabled(!all);
    for (int id : {1025, 1028})
        FindCtrl(this, id)->setEnabled(!sides);
}

// One edit serves three formulas. The shown text is put away under the old index before the index
// moves: going from amount to foreign currency stores into columns[0], then shows columns[2].
// Without a change of choice, the call merely stores the current text.
void CAutCerModify::OnFormulaChoice()
{
    static const int columns[] = {CAutCer::ColAmount, CAutCer::ColQuantity, CAutCer::ColForeign};
    m_line.GetStr(columns[m_shownFormula]) = m_formula->text();
    // The bound keeps the index within the three columns, also when the combo has no current item
    // and reports -1.
    m_shownFormula = qBound(0, m_formulaChoice->currentIndex(), 2);
    m_formula->setText(m_line.GetStr(columns[m_shownFormula]));
}

// Finds the control for a column that failed its check. The meaning of the amount and quantity
// columns depends on the kind, so a carry-over line leads to its side targets where a formula line
// leads to the shared formula edit.
CQoEdit* CAutCerModify::editOf(int column) const
{
    switch (column) {
    case CAutCer::ColLine: return m_number;
    case CAutCer::ColAccount: return m_account;
    case CAutCer::ColTarget: return m_target;
    case CAutCer::ColAmount: return m_tmpl.Kind() == QoTemplateCarryOver ? m_debitTarget : m_formula;
    case CAutCer::ColQuantity: return m_tmpl.Kind() == QoTemplateCarryOver ? m_creditTarget : m_formula;
    default: return m_formula;
    }
}

// The record is the dialog's result, and columns the kind has no use for are emptied here so that
// no leftovers are saved with the line.
void CAutCerModify::fromControls()
{
    m_line.GetStr(CAutCer::ColLine) = m_number->text().trimmed();
    m_line.GetStr(CAutCer::ColSummary) = m_summary->text();
    m_line.GetStr(CAutCer::ColAccount) = m_account->text().trimmed();
    m_line.GetLong(CAutCer::ColDirection) = m_debit->isChecked() ? 1 : -1;
    if (m_tmpl.Kind() == QoTemplateCarryOver) {
        m_line.GetStr(CAutCer::ColTarget) = m_target->text().trimmed();
        m_line.GetStr(CAutCer::ColAmount) = m_debitTarget->text().trimmed();
        m_line.GetStr(CAutCer::ColQuantity) = m_creditTarget->text().trimmed();
        m_line.GetStr(CAutCer::ColForeign).clear();
    } else if (m_tmpl.Kind() == QoTemplateFormula) {
        // Only the formula on display is still missing from the record. The other two were stored
        // when the user switched away from them.
        OnFormulaChoice();
        m_line.GetStr(CAutCer::ColTarget).clear();
    } else {
        m_line.GetStr(CAutCer::ColTarget).clear();
        m_line.ClearFormulas();
    }
}

// The record is filled first, as both the check and the save work on it and not on the controls.
// Each failure shows its message, sets the focus and returns 0, which leaves the dialog open for
// correction.
int CAutCerModify::CheckAndAccept()
{
    fromControls();
    QString message;
    int field = -1;
    if (!CheckTemplateLine(m_db, m_tmpl.Kind(), m_line, m_unit, message, field)) {
        QoShowMessage(message, QoMsgKind::Error);
        // The amount, quantity and foreign columns follow each other in the order of the combo, so
        // the distance from ColAmount is the index to show. setCurrentIndex does not raise
        // activated, hence the direct call, which also keeps the text shown so far.
        if (m_tmpl.Kind() == QoTemplateFormula && field >= CAutCer::ColAmount) {
            m_formulaChoice->setCurrentIndex(field - CAutCer::ColAmount);
            OnFormulaChoice();
        }
        editOf(field)->setFocus();
        return 0;
    }
    // The old number goes along because the number field may have been edited, and the stored line
    // has to be found under the number it was opened with.
    if (!m_line.SaveLine(m_db, m_adding, m_tmpl.GetCode(), m_tmpl.GetCode(), m_oldNumber)) {
        QoShowMessage(m_db->GetLastError(), QoMsgKind::Error);
        m_number->setFocus();
        return 0;
    }
    return 1;
}

bool CAutCerModify::OnCommand(int commandId)
{
    switch (commandId) {
    case 1027:
    case 1028:
    case 1030:
    case 1032: {
        CQoEdit* edit = commandId == 1027 ? m_account
            : commandId == 1028          ? m_target
            : commandId == 1030          ? m_debitTarget
                                         : m_creditTarget;
        // The picker puts the account into the edit by code, which raises no textEdited. The call
        // brings the enabled state of the target fields up to date; for other kinds it does
        // nothing.
        if (PickAccountIntoEdit(m_unit, m_db, QoAccountLedger, commandId == 1027 ? 2 : 1, commandId == 1027, edit) != 0)
            OnTargetsChanged();
        return true;
    }
    case 1026: {
        // The wizard works on a copy, so cancelling it leaves the field as it was. The result goes
        // to the formula currently chosen in the combo.
        QString formula = m_formula->text();
        if (ShowFunctionWizard(this, QoWizardVoucherTpl, formula))
            m_formula->setText(formula);
        return true;
    }
    case 1018: ShowAccountingVariablesDialog(m_db, this); return true;
    default: return CQoAppDlg::OnCommand(commandId);
    }
}

// ---------------------------------------------------------------------------------------------
// Line list

CAutCerList::CAutCerList(QWidget* parent)
    : CQoListCtrl(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAllColumnsShowFocus(true);
    setRootIsDecorated(false);
    m_iconIds = {528};
}

// Also takes a template with an empty code, which leaves the captions without rows and turns the
// write commands off.
void CAutCerList::SetTemplate(const CAutDir& tmpl)
{
    m_tmpl = tmpl;
    Reload();
}

// The columns must stay in step with the texts built in FillItems: four for fixed and carry-over
// templates, and seven for formula templates with their three formulas.
void CAutCerList::SetupColumns()
{
    const int kind = m_tmpl.Kind();
    QStringList captions{QStringLiteral("序号"), QStringLiteral("摘   要")};
    QList<int> widths{60, 200};
    if (kind == QoTemplateCarryOver) {
        captions << QStringLiteral("转出科目") << QStringLiteral("转入科目");
        widths << 200 << 200;
    } else {
        captions << QStringLiteral("科目") << QStringLiteral("方向");
        widths << 200 << 40;
    }
    if (kind == QoTemplateFormula) {
        captions << QStringLiteral("金额取数公式") << QStringLiteral("数量取数公式") << QStringLiteral("外币取数公式");
        widths << 200 << 200 << 200;
    }
    SetColumns(widths, captions);
}

void CAutCerList::FillItems()
{
    if (m_tmpl.GetCode().isEmpty() || !Db())
        return;
    QList<CQords> rows;
    if (CAutCer().LoadLines(Db(), rows, m_tmpl.GetCode()) < 0)
        return;
    const int kind = m_tmpl.Kind();
    for (const CQords& row : std::as_const(rows)) {
        const CAutCer l(row);
        QStringList texts{l.GetStr(CAutCer::ColLine), l.GetStr(CAutCer::ColSummary), l.GetStr(CAutCer::ColAccount)};
        if (kind == QoTemplateCarryOver) {
            // Without a common target, both side accounts are shown in one column: 4103 for debit
            // and 4104 for credit balances read "借4103、贷4104".
            const QString all = l.GetStr(CAutCer::ColTarget);
            texts << (all.isEmpty() ? QStringLiteral("借") + l.GetStr(CAutCer::ColAmount) + QStringLiteral("、贷")
                                          + l.GetStr(CAutCer::ColQuantity)
                                    : all);
        } else {
            texts << (l.GetLong(CAutCer::ColDirection) == 1 ? QStringLiteral("借") : QStringLiteral("贷"));
        }
        if (kind == QoTemplateFormula)
            texts << l.GetStr(CAutCer::ColAmount) << l.GetStr(CAutCer::ColQuantity) << l.GetStr(CAutCer::ColForeign);
        AddRow(texts, 0);
    }
}

// Starts from zero columns because the new template may be of a kind with fewer of them. The
// selection is lost, so callers that want to keep it call SelectNumbers afterwards.
void CAutCerList::Reload()
{
    clear();
    setColumnCount(0);
    SetupColumns();
    FillItems();
}

bool CAutCerList::mayWrite() const
{
    return !m_tmpl.GetCode().isEmpty() && mayWriteTemplates();
}

// Walks the rows from top to bottom, so the numbers come in list order however the user selected
// them.
QStringList CAutCerList::SelectedNumbers() const
{
    QStringList numbers;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->isSelected())
            numbers << topLevelItem(i)->text(0);
    }
    return numbers;
}

// Restores a selection after Reload by number, since the old items no longer exist. Numbers that
// are not in the list are passed over.
void CAutCerList::SelectNumbers(const QStringList& numbers)
{
    clearSelection();
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        if (numbers.contains(item->text(0))) {
            item->setSelected(true);
            // NoUpdate moves the current row without touching the selection; a plain
            // setCurrentItem would drop the rows selected before it.
            setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        }
    }
}

// Copying only reads and needs no write right. The other commands of this switch change the
// template and ask for it, apart from cutting, which the list does not offer.
int CAutCerList::IsCmdEnabled(int commandId)
{
    const int selected = int(SelectedNumbers().size());
    switch (commandId) {
    case QoCmd::New:
    case QoCmd::Paste: return mayWrite() ? 1 : 0;
    case QoCmd::Cut: return 0;
    case QoCmd::Modify: return selected == 1 && mayWrite() ? 1 : 0;
    case QoCmd::Delete: return selected > 0 && mayWrite() ? 1 : 0;
    case QoCmd::Copy: return selected > 0 ? 1 : 0;
    default: return CQoListCtrl::IsCmdEnabled(commandId);
    }
}

int CAutCerList::RunLineDialog(CAutCerModify& dlg)
{
    return dlg.exec();
}

void CAutCerList::editLine(bool adding)
{
    if (!CheckUnitAccess(QString(), true))
        return;
    CAutCer line;
    if (!adding) {
        const QStringList numbers = SelectedNumbers();
        if (numbers.size() != 1)
            return;
        // Only the number is handed over; the dialog loads the rest of the line itself.
        line.GetStr(CAutCer::ColLine) = numbers.first();
    }
    CAutCerModify dlg(Db(), m_tmpl, line, adding, m_unit, this);
    if (RunLineDialog(dlg) != QDialog::Accepted)
        return;
    Reload();
    // The number is taken from the dialog and not from the earlier selection, because a new line
    // gets it there and an existing one may have been renumbered.
    SelectNumbers({dlg.Line().GetStr(CAutCer::ColLine)});
}

void CAutCerList::AddItem()
{
    editLine(true);
}

void CAutCerList::ModifyItem()
{
    editLine(false);
}

void CAutCerList::OnDelete()
{
    const QStringList numbers = SelectedNumbers();
    if (numbers.isEmpty() || !CheckUnitAccess(QString(), true))
        return;
    if (QoAskQuestion(QStringLiteral("真的要删除吗？"), QoMsgYesNoCancel) != QoAnswerYes)
        return;
    if (!CAutCer::DeleteLines(Db(), m_tmpl.GetCode(), numbers))
        QoShowMessage(Db()->GetLastError(), QoMsgKind::Error);
    // Reloads after a failure too, so the list shows what the database really holds.
    Reload();
}

int CAutCerList::GetCopyTexts(QStringList& texts)
{
    const QStringList numbers = SelectedNumbers();
    if (numbers.isEmpty())
        return 0;
    texts = QStringList{m_tmpl.GetCode()} + numbers;
    return int(texts.size());
}

void CAutCerList::InsertPastedItems(const QStringList& lines, bool, int, CQodbs* sourceDb)
{
    // Fewer than two texts means a template code without lines. The texts carry no line contents,
    // so the database they were copied from is needed to read them.
    if (lines.size() < 2 || !sourceDb || !mayWrite())
        return;
    QStringList pasted;
    if (!PasteTemplateLines(Db(), sourceDb, sourceDb->GetDataFileName(true), lines.first().trimmed(),
                            lines.mid(1), m_tmpl.GetCode(), &pasted)) {
        QoShowMessage(Db()->GetLastError(), QoMsgKind::Error);
        return;
    }
    Reload();
    // The selection uses the numbers reported by the paste, not the copied ones, which belong to
    // the source template.
    SelectNumbers(pasted);
}

// ---------------------------------------------------------------------------------------------
// Template dialog

CAutCerDirDlg::CAutCerDirDlg(const QString& unit, CQodbs* db, bool fillMode, QWidget* parent)
    : CQosetDlg(782, CAutDir(), db, 0, 0, QString(), parent)
    , m_fillMode(fillMode)
    , m_unit(unit)
    , m_date(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))
{
    SetItemDialog(new CAutDirModify(db, this));
    Panel().unitSetting = 0;
    Panel().treeAllowed = 0;
    CQoRegKey reg;
    // Reopens at the template used last, which the destructor stores per user. A missing or empty
    // entry starts at 001.
    if (!reg.ReadString(QoRegRoot::CurrentUser, templateRegKey(), QStringLiteral("DirIndex"), m_current) || m_current.isEmpty())
        m_current = QStringLiteral("001");
    SetStartCode(m_current);

    m_lines = new CAutCerList(this);
    SetCtrlId(m_lines, 1014);
    m_lines->SetDb(db);
    m_lines->SetUnit(unit);
    m_generate = new QPushButton(QStringLiteral("&O.生成凭证"), this);
    SetCtrlId(m_generate, 1144);
    m_generate->setDefault(true);
    m_variables = new QPushButton(QStringLiteral("&V.变量表"), this);
    SetCtrlId(m_variables, 1018);
    if (auto* box = qobject_cast<QVBoxLayout*>(layout())) {
        // The lines below the templates, the two buttons beside the others.
        box->insertWidget(box->count() - 1, m_lines, 1);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(m_variables);
        row->addWidget(m_generate);
        box->addLayout(row);
    }
    connect(m_lines, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateCmdButtons(); });
    connect(List(), &QTreeWidget::itemSelectionChanged, this, [this] { showLines(); });
    // The command buttons act on the list that had the focus last.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus moving to a button or out of the window changes nothing. Otherwise clicking a
        // command button would itself switch away from the list it is meant for.
        if (now != m_lines && now != List())
            return;
        m_linesActive = now == m_lines;
        UpdateCmdButtons();
    });
    setWindowTitle(QStringLiteral("分录模板"));
}

CAutCerDirDlg::~CAutCerDirDlg()
{
    // m_current is set in showLines only when a single template was loaded, so an empty or
    // multiple selection at closing does not overwrite the last good code.
    if (!m_current.isEmpty()) {
        CQoRegKey reg;
        reg.WriteString(QoRegRoot::CurrentUser, templateRegKey(), QStringLiteral("DirIndex"), m_current);
    }
}

void CAutCerDirDlg::OnInitDialog()
{
    CQosetDlg::OnInitDialog();
    setWindowTitle(QStringLiteral("分录模板"));
    showLines();
}

QStringList CAutCerDirDlg::selectedCodes() const
{
    QStringList codes;
    for (QTreeWidgetItem* item : List()->selectedItems())
        codes << item->text(0).trimmed();
    return codes;
}

// Brings the line list in step with the selection. With no template or several selected, or when
// loading fails, the list gets an empty template and shows no rows.
void CAutCerDirDlg::showLines()
{
    const QStringList codes = selectedCodes();
    CAutDir tmpl;
    if (codes.size() == 1 && tmpl.LoadByCode(Db(), codes.first()) > 0)
        m_current = codes.first();
    else
        tmpl.InitSchema();
    m_lines->SetTemplate(tmpl);
    m_lines->setEnabled(codes.size() == 1);
    UpdateCmdButtons();
}

void CAutCerDirDlg::OnViewSelChanged()
{
    showLines();
}

void CAutCerDirDlg::OnViewCommand()
{
    showLines();
}

QWidget* CAutCerDirDlg::GetLinkedList()
{
    return m_lines && m_linesActive ? m_lines : CQosetDlg::GetLinkedList();
}

void CAutCerDirDlg::UpdateCmdButtons()
{
    CQosetDlg::UpdateCmdButtons();
    // Updates can arrive before the constructor has created the line list, and the buttons used
    // below are made after it.
    if (!m_lines)
        return;
    m_variables->setEnabled(mayWriteTemplates());
    // The copy, cut, paste and open buttons of the code-table dialog are the lists' commands
    // here, on their menus and keys.
    for (int id : {1411, 1414, 1415, 1416})
        if (QWidget* w = FindCtrl(this, id))
            w->hide();
}

bool CAutCerDirDlg::OnCommand(int commandId)
{
    switch (commandId) {
    // The generate button takes the way of OK, so the generation itself runs in CheckAndAccept.
    case 1144: OnOK(); return true;
    case 1018: ShowAccountingVariablesDialog(Db(), this); return true;
    default: return CQosetDlg::OnCommand(commandId);
    }
}

// Needs exactly one selected template and the accounting right before it generates. In fill mode
// the lines stay in m_generated, where RunFillMode fetches them once the dialog has closed.
int CAutCerDirDlg::CheckAndAccept()
{
    const QStringList codes = selectedCodes();
    if (codes.size() != 1)
        return 0;
    if (!GetQoListServices().CheckModuleRight(QoModuleAccounting, 12, true))
        return 0;
    bool ok = false;
    if (m_fillMode)
        ok = GenerateTemplateLines(Db(), codes.first(), m_unit, m_date, m_generated);
    else
        ok = GenerateTemplateVouchers(Db(), codes.first());
    List()->setFocus();
    // The generation keeps the dialog open; filling a voucher ends it.
    return m_fillMode && ok ? 1 : 0;
}

bool CAutCerDirDlg::RunFillMode(CQodbs* db, const QString& unit, const QString& date, QList<CQords>& lines,
                                QWidget* parent, int* flag)
{
    CAutCerDirDlg dlg(unit, db, true, parent);
    dlg.SetVoucherDate(date);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // Reached only after a successful generation, so a cancelled dialog leaves the caller's lines
    // and flag untouched.
    lines = dlg.GeneratedLines();
    if (flag) {
        CAutDir chosen;
        *flag = CQordsSql::Select(chosen, db, 0, QStringLiteral("Where DN=") + QuoteText(dlg.CurrentCode())) == 1
            ? StrToInt(chosen.GetStr(CAutDir::ColFlag))
            : 0;
    }
    return true;
}

QString CAutCerDirDlg::RunSaveAsTemplate(CQodbs* db, const QList<CQords>& voucherLines, QWidget* parent)
{
    CAutCerDirDlg dlg(QString(), db, false, parent);
    auto* header = qobject_cast<CAutDirModify*>(dlg.ItemDialog());
    // The preset must be in place before the header dialog opens, because LoadItem reads it to
    // select and lock the kind. The voucher lines wait in the header dialog until SaveItem writes
    // them with the new header.
    header->presetKind = QoTemplateFixed;
    header->voucherLines = voucherLines;
    header->SetRecord(CQosetModifyDlg::ModeAdd, CAutDir());
    if (header->DoModal() != QDialog::Accepted)
        return QString();
    // The code is known only after the header dialog was accepted, since the user enters it there.
    // It is returned however the template dialog is closed afterwards, as the template is already
    // saved.
    const QString code = header->Record().GetCode();
    dlg.SetStartCode(code);
    dlg.exec();
    return code;
}

void InstallTemplateDialog()
{
    // The voucher window's "分录模板..." and "保存为分录模板..."; saving already shows the new
    // template in the dialog.
    QoVoucherTemplateHooks hooks;
    // The active window is looked up at each call and not at installation, so the dialog opens
    // over the window the user is working in.
    hooks.fill = [](CQodbs* db, const QString& unit, const QString& date, const QString&, QList<CQords>& lines,
                    int& flag) {
        return CAutCerDirDlg::RunFillMode(db, unit, date, lines, QApplication::activeWindow(), &flag);
    };
    hooks.saveAs = [](CQodbs* db, const QList<CQords>& lines) {
        return CAutCerDirDlg::RunSaveAsTemplate(db, lines, QApplication::activeWindow());
    };
    SetVoucherTemplateHooks(std::move(hooks));
    SetAccountingCommandRunner(33, [](CQodbs* db, int) {
        CAutCerDirDlg dlg(QString(), db, false, QApplication::activeWindow());
        dlg.exec();
        return 1;
    });
}
