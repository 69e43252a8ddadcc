/*
 * Lets the user edit a table of named formula variables and, when asked to, stores it in the data
 * file. The list widget owns the working copy of the rows; adding, changing, deleting, pasting and
 * resetting alter that copy first and then rebuild the visible rows from it, so a visible row's
 * index is also its index in the copy. A smaller dialog edits one variable and checks its name
 * against the same list. The enclosing dialog receives the starting rows, hands the edited ones
 * back on confirmation and writes them only if its save flag is set and they differ from what is
 * stored.
 */
#include "calculator/CusvalDlg.h"

#include "calculator/QoVar.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/KelApp.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/DlgButtons.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Links the menu entry made in BuildContextMenu to its handling in RunCommand, which tests for it
// before the base class sees the command.
constexpr int kCmdDefaults = 43134;

// Every value other than 5 and 4 shows as automatic, including the 100 that CCusval1 stores for
// that choice.
QString typeText(int type)
{
    return type == 5 ? QStringLiteral("字符") : type == 4 ? QStringLiteral("数值") : QStringLiteral("自动");
}

CQords makeVar(const QString& name, const QString& formula, int type, const QString& note)
{
    CQoVar var;
    var.SetFields(name, formula, type, note);
    return var;
}

// Does nothing when the list sits in a window that is not a CQoVrlDlg, since the cast then gives
// null.
void updateOwnerButtons(QWidget* list)
{
    if (auto* dlg = qobject_cast<CQoVrlDlg*>(list->window()))
        dlg->UpdateCmdButtons();
}

} // namespace

// ---- The list ----

CCusValList::CCusValList(QWidget* parent)
    : CQoListCtrl(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setRootIsDecorated(false);
    setAllColumnsShowFocus(true);
}

// Rebuilding drops the selection, so callers select rows again or refresh the owner's buttons
// afterwards. The column order matches the headings set in CCusval::OnInitDialog.
void CCusValList::FillItems()
{
    clear();
    for (const CQords& var : m_vars)
        AddRow({CQoVar::NameOf(var), CQoVar::FormulaOf(var), typeText(CQoVar::TypeOf(var)), CQoVar::NoteOf(var)}, 0);
}

void CCusValList::GetIconIds(QList<unsigned>& ids)
{
    ids << 521;
}

QList<int> CCusValList::SelectedRows() const
{
    QList<int> rows;
    for (QTreeWidgetItem* item : selectedItems())
        rows << indexOfTopLevelItem(item);
    // Qt does not promise selected items in row order. Callers need them ascending: first() must
    // be the topmost row, and OnDelete walks the list backwards.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CCusValList::SelectRows(const QList<int>& rows)
{
    clearSelection();
    for (int row : rows) {
        // A row outside the list gives null and is skipped.
        if (QTreeWidgetItem* item = topLevelItem(row)) {
            item->setSelected(true);
            // The Select flag adds to the selection; the plain setCurrentItem would drop the rows
            // selected earlier in this loop.
            setCurrentItem(item, 0, QItemSelectionModel::Select);
            scrollToItem(item);
        }
    }
    updateOwnerButtons(this);
}

// The empty old name passed to the dialog means that no name is exempt from its duplicate check.
void CCusValList::AddItem()
{
    CCusval1 dlg(QStringLiteral("新增变量"), QString(), this, window());
    // Only the leading sign is filled in, even when a row is selected, because a copied name would
    // be refused as a duplicate.
    dlg.m_name = QStringLiteral("#");
    // A new variable starts from the selected one, the quick way to make a variant.
    const QList<int> rows = SelectedRows();
    if (!rows.isEmpty()) {
        const CQords& var = m_vars[rows.first()];
        dlg.m_formula = CQoVar::FormulaOf(var);
        dlg.m_type = CQoVar::TypeOf(var);
        dlg.m_note = CQoVar::NoteOf(var);
    }
    if (dlg.exec() != QDialog::Accepted)
        return;
    m_vars << makeVar(dlg.m_name, dlg.m_formula, dlg.m_type, dlg.m_note);
    FillItems();
    SelectRows({int(m_vars.size()) - 1});
    setFocus();
}

void CCusValList::ModifyItem()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    const int row = rows.first();
    const CQords& var = m_vars[row];
    CCusval1 dlg(QStringLiteral("修改变量"), CQoVar::NameOf(var), this, window());
    dlg.m_name = CQoVar::NameOf(var);
    dlg.m_formula = CQoVar::FormulaOf(var);
    dlg.m_type = CQoVar::TypeOf(var);
    dlg.m_note = CQoVar::NoteOf(var);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The row is replaced in place, so the variable keeps its position and the same index can be
    // selected again.
    m_vars[row] = makeVar(dlg.m_name, dlg.m_formula, dlg.m_type, dlg.m_note);
    FillItems();
    SelectRows({row});
}

void CCusValList::OnDelete()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    // Removing from the highest row down keeps the remaining indices valid: for rows 1 and 3 of
    // five, 3 goes first and 1 still names the same variable.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        m_vars.removeAt(*it);
    FillItems();
    // Selects the row that moved into the first deleted place, or the new last row if there is
    // none. Deleting rows 3 and 4 of five leaves three, so min(3, 2) selects row 2.
    if (!m_vars.isEmpty())
        SelectRows({std::min(rows.first(), int(m_vars.size()) - 1)});
    else
        updateOwnerButtons(this);
}

// Writes four texts per selected variable, in the order InsertPastedItems reads them. The type
// goes out as its number, not as the displayed word, so that it can be parsed back. The result
// counts texts, not variables: two rows give 8.
int CCusValList::GetCopyTexts(QStringList& texts)
{
    texts.clear();
    for (int row : SelectedRows()) {
        const CQords& var = m_vars[row];
        texts << CQoVar::NameOf(var) << CQoVar::FormulaOf(var) << QString::number(CQoVar::TypeOf(var))
              << CQoVar::NoteOf(var);
    }
    return int(texts.size());
}

void CCusValList::InsertPastedItems(const QStringList& lines, bool, int, CQodbs*)
{
    // A variable is four texts; anything else is not a copied variable list.
    if (lines.isEmpty() || lines.size() % 4 != 0)
        return;
    QStringList pasted;
    for (qsizetype i = 0; i + 3 < lines.size(); i += 4) {
        const CQords var = makeVar(lines[i], lines[i + 1], StrToInt(lines[i + 2]), lines[i + 3]);
        CQoVar found;
        int index = -1;
        // The search covers variables added earlier in this same paste, so a name repeated in the
        // pasted texts also raises the question.
        if (found.FindVar(lines[i], m_vars, &index)) {
            // No and Cancel both skip just this variable; the loop goes on with the next one.
            if (QoAskQuestion(QStringLiteral("变量“%1”已存在，覆盖它吗？").arg(lines[i]), QoMsgYesNoCancel) != QoAnswerYes)
                continue;
            m_vars[index] = var;
        } else {
            m_vars << var;
        }
        pasted << lines[i];
    }
    FillItems();
    // Rows are looked up by name because an overwritten variable stays at its old index while a
    // new one goes to the end.
    QList<int> rows;
    for (int row = 0; row < m_vars.size(); ++row) {
        if (pasted.contains(CQoVar::NameOf(m_vars[row])))
            rows << row;
    }
    SelectRows(rows);
}

void CCusValList::BuildContextMenu(QMenu* menu)
{
    // "取默认值" takes the place of cut, which a variable list never offers.
    QAction* cut = FindMenuCommand(menu, QoCmd::Cut);
    QAction* reset = MakeCommandAction(menu, kCmdDefaults, QStringLiteral("取默认值"));
    if (cut) {
        // The cut entry marks the insertion place, so it has to stay in the menu until both
        // insertions are done.
        menu->insertAction(cut, reset);
        menu->insertSeparator(cut);
        menu->removeAction(cut);
    } else {
        menu->addSeparator();
        menu->addAction(reset);
    }
}

// Opening and modifying work on a single variable, so they need exactly one selected row; deleting
// and copying accept several. Commands not listed, such as adding or taking the defaults, need no
// selection.
int CCusValList::IsCmdAllowed(int commandId)
{
    const int selected = int(selectedItems().size());
    switch (commandId) {
    case QoCmd::Open:
    case QoCmd::Modify:
        return selected == 1 ? 1 : 0;
    case QoCmd::Delete:
    case QoCmd::Copy:
        return selected >= 1 ? 1 : 0;
    case QoCmd::Cut:
        return 0;
    default:
        return 1;
    }
}

bool CCusValList::RunCommand(int commandId)
{
    if (commandId == kCmdDefaults) {
        ResetToDefaults();
        return true;
    }
    const bool done = CQoListCtrl::RunCommand(commandId);
    // The base class has changed the selection by now, and the buttons that depend on it must
    // follow.
    if (commandId == QoCmd::SelectAll)
        updateOwnerButtons(this);
    return done;
}

void CCusValList::ResetToDefaults()
{
    // An empty list has nothing to lose, so the question is skipped.
    if (!m_vars.isEmpty()
        && QoAskQuestion(QStringLiteral("取默认值时将先清除当前变量表，继续吗？"), QoMsgYesNoCancel) != QoAnswerYes)
        return;
    CQoVar::BuildVars(m_module, m_vars);
    FillItems();
    updateOwnerButtons(this);
}

// ---- One variable ----

CCusval1::CCusval1(const QString& title, const QString& oldName, CCusValList* list, QWidget* parent)
    : CQoAppDlg(722, nullptr, nullptr, parent)
    , m_oldName(oldName)
    , m_list(list)
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_nameEdit = new CQoEdit(this);
    SetCtrlId(m_nameEdit, 1045);
    m_formulaEdit = new QLineEdit(this);
    SetCtrlId(m_formulaEdit, 1046);
    m_noteEdit = new QLineEdit(this);
    SetCtrlId(m_noteEdit, 1047);
    grid->addWidget(new QLabel(QStringLiteral("变量名:"), this), 0, 0);
    grid->addWidget(m_nameEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("变量值:"), this), 1, 0);
    grid->addWidget(m_formulaEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("说  明:"), this), 2, 0);
    grid->addWidget(m_noteEdit, 2, 1);
    layout->addLayout(grid);
    auto* types = new QGroupBox(QStringLiteral("类型"), this);
    auto* typeRow = new QHBoxLayout(types);
    m_text = new QRadioButton(QStringLiteral("字符"), types);
    SetCtrlId(m_text, 1059);
    m_number = new QRadioButton(QStringLiteral("数值"), types);
    SetCtrlId(m_number, 1060);
    m_auto = new QRadioButton(QStringLiteral("自动"), types);
    SetCtrlId(m_auto, 1053);
    typeRow->addWidget(m_text);
    typeRow->addWidget(m_number);
    typeRow->addWidget(m_auto);
    layout->addWidget(types);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("&S.确认"), this);
    SetCtrlId(ok, 1062);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    auto* cancel = new QPushButton(QStringLiteral("&X.取消"), this);
    SetCtrlId(cancel, QoCmd::Cancel);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

// Fills the controls from the fields the caller set between construction and exec().
void CCusval1::OnInitDialog()
{
    CQoAppDlg::OnInitDialog();
    m_nameEdit->SetInputFormat(
        QStringLiteral("STRING 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ#abcdefghijklmnopqrstuvwxyz"));
    m_nameEdit->setText(m_name);
    m_formulaEdit->setText(m_formula);
    m_noteEdit->setText(m_note);
    (m_type == 5 ? m_text : m_type == 4 ? m_number : m_auto)->setChecked(true);
}

// Copies the controls into the fields before checking them, so the fields may hold refused input;
// callers read them only after the dialog was accepted.
int CCusval1::CheckAndAccept()
{
    m_name = m_nameEdit->text();
    m_formula = m_formulaEdit->text();
    m_note = m_noteEdit->text();
    m_type = m_text->isChecked() ? 5 : m_number->isChecked() ? 4 : 100;
    // Requires one sign, in first place, with something after it: "#A1" passes, while "#", "A#"
    // and "#A#" are refused. Which other characters may be typed is left to the input format set
    // in OnInitDialog.
    if (!m_name.startsWith(u'#') || m_name.count(u'#') != 1 || m_name.size() < 2) {
        QoShowMessage(QStringLiteral("变量名必须是以“#”开始且由“数字、字母”构\r\r成的非空字符串！“#”必须在第一位。"),
                      QoMsgKind::Error);
        m_nameEdit->setFocus();
        return 0;
    }
    // An unchanged name would find its own entry in the list and be reported as used.
    if (!m_oldName.isEmpty() && m_name == m_oldName)
        return 1;
    CQoVar found;
    if (m_list && found.FindVar(m_name, m_list->m_vars)) {
        QoShowMessage(QStringLiteral("变量名“%1”已被使用！").arg(m_name), QoMsgKind::Error);
        m_nameEdit->setFocus();
        return 0;
    }
    return 1;
}

// ---- The variable table ----

CCusval::CCusval(CQodbs* db, int module, const QList<CQords>& vars, QWidget* parent)
    : CQoVrlDlg(720, nullptr, db ? db : (GetKelApp() ? GetKelApp()->GetDb() : nullptr), parent)
{
    setWindowTitle(QStringLiteral("变量表"));
    auto* layout = new QVBoxLayout(this);
    m_list = new CCusValList(this);
    SetCtrlId(m_list, 1057);
    m_list->SetDb(Db());
    m_list->m_module = module;
    m_list->m_table = 0;
    m_list->m_vars = vars;
    layout->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    const struct {
        const char* text;
        int id;
    } kButtons[] = {{"&A.新增", 1059}, {"&M.修改", 1003}, {"&D.删除", 1004}};
    for (const auto& b : kButtons) {
        auto* button = new QPushButton(QString::fromUtf8(b.text), this);
        // Keeps Enter from pressing one of these buttons merely because it has the focus.
        button->setAutoDefault(false);
        SetCtrlId(button, b.id);
        buttons->addWidget(button);
    }
    AddOkCancelButtons(buttons, this, QStringLiteral("&S.确认"));
    layout->addLayout(buttons);
    // Ties each button's control id to the list command it stands for.
    AddCmdButton(1059, QoCmd::New);
    AddCmdButton(1003, QoCmd::Modify);
    AddCmdButton(1004, QoCmd::Delete);
    resize(720, 360);
}

QWidget* CCusval::GetLinkedList()
{
    return m_list;
}

void CCusval::OnInitDialog()
{
    m_list->SetColumns({65, 400, 50, 160},
                       {QStringLiteral("变量名"), QStringLiteral("公式"), QStringLiteral("类型"), QStringLiteral("说明")});
    m_list->SetupImageList();
    m_list->FillItems();
    CQoVrlDlg::OnInitDialog();
}

int CCusval::CheckAndAccept()
{
    // A negative rights code means that no module right is checked.
    if (m_rightsCode >= 0 && GetKelApp() && !GetKelApp()->CheckModuleRight(m_list->m_module, m_rightsCode, 1))
        return 0;
    // Set before the save decision, so a caller that leaves m_saveToFile off can take the edited
    // rows from here.
    m_result = m_list->m_vars;
    if (!m_saveToFile)
        return 1;
    QList<CQords> stored;
    if (CQoVar::LoadVars(Db(), m_list->m_module, 0, stored) < 0) {
        Db()->ShowLastError();
        return 0;
    }
    // Nothing is written when the list is what the data file holds.
    bool same = stored.size() == m_result.size();
    // With equal counts, each stored variable must have an equal one somewhere in the list.
    // Position is not compared, so a mere change of order is not written.
    for (qsizetype i = 0; same && i < stored.size(); ++i)
        same = std::any_of(m_result.cbegin(), m_result.cend(),
                           [&](const CQords& var) { return CQoVar::SameVariable(stored[i], var); });
    if (same)
        return 1;
    if (!CQoVar::SaveVars(Db(), m_list->m_module, m_list->m_table, m_result)) {
        Db()->ShowLastError();
        return 0;
    }
    return 1;
}

// Edits the variables of module 1 with saving turned on. A failed load returns the same value as a
// cancelled dialog.
int ShowAccountingVariablesDialog(CQodbs* db, QWidget* parent)
{
    QList<CQords> vars;
    if (CQoVar::LoadVars(db, 1, 0, vars) < 0)
        return QDialog::Rejected;
    CCusval dlg(db, 1, vars, parent);
    dlg.m_saveToFile = true;
    return dlg.exec();
}
