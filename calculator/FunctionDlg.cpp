/*
 * Lets the user choose a function in a tree, fill in its parameters and get the call back as
 * formula text. ShowFunctionWizard hands over the mode and the formula before exec(), because
 * OnInitDialog builds the catalogue and picks the starting item from them. A change of selection
 * lays out the parameter rows anew, and the rows, the help, the pickers and the final check all
 * ask SelectedFunction which function is meant. m_formula serves both ways: first the starting
 * formula, then just its function name, and after CheckAndAccept the composed call.
 */
#include "calculator/FunctionDlg.h"

#include "calculator/CaculateChild.h"
#include "calculator/FormulaTexts.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/DlgButtons.h"
#include "foundation/util/MessageSink.h"
#include "shell/QoDataType.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The three id tables are indexed by row, so each needs kRows entries in the order of the rows.
constexpr int kLabelIds[] = {1119, 1120, 1123, 1126, 1129, 1132, 1136};
constexpr int kEditIds[] = {1117, 1121, 1124, 1127, 1130, 1133, 1137};
constexpr int kButtonIds[] = {1118, 1122, 1125, 1128, 1131, 1134, 1138};

// Just these four characters count as blank; a full-width space, which QString::trimmed() would
// cut, stays part of the argument.
bool isCutBlank(QChar c)
{
    return c == u' ' || c == u'\n' || c == u'\t' || c == u'\r';
}

QString trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isCutBlank(text[first]))
        ++first;
    while (last > first && isCutBlank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

// The second test takes a whole range and so relies on the numeric order of the ids in QoCmd: an
// id placed between New and Delete is switched off in this tree too.
bool isTreeEditCommand(int commandId)
{
    return commandId == QoCmd::Cut || commandId == QoCmd::Copy || commandId == QoCmd::Paste
        || (commandId >= QoCmd::New && commandId <= QoCmd::Delete);
}

} // namespace

CQoFunctionTree::CQoFunctionTree(QWidget* parent)
    : CQoTreeCtrl(parent)
{
    // Every item shows a folder, open while the item is expanded.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { SetItemImage(item, 1); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { SetItemImage(item, 0); });
}

void CQoFunctionTree::FillIconIds()
{
    m_iconIds = {500, 501};
}

// Walks up the parents to the nearest CQoDlg, since other widgets may lie between the tree and the
// dialog; false when there is none.
bool CQoFunctionTree::RunCommand(int commandId)
{
    if (commandId == QoCmd::Help) {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            if (auto* dialog = qobject_cast<CQoDlg*>(w))
                return dialog->OnCommand(commandId);
        }
        return false;
    }
    return CQoTreeCtrl::RunCommand(commandId);
}

void CQoFunctionTree::keyPressEvent(QKeyEvent* e)
{
    // Only F1 without modifiers is taken; with Shift or Ctrl it goes on to the base class.
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        e->accept();
        RunCommand(QoCmd::Help);
        return;
    }
    CQoTreeCtrl::keyPressEvent(e);
}

QString CQoFunctionTree::GetItemKey(const QString& text)
{
    // An item text "Xmy balance" gives the key "xmy"; a text that begins with a blank gives an
    // empty key.
    qsizetype end = 0;
    while (end < text.size() && text[end] != u' ' && text[end] != u'\t' && text[end] != u'\r' && text[end] != u'\n')
        ++end;
    return text.left(end).toLower();
}

void CQoFunctionTree::BuildContextMenu(QMenu* menu)
{
    // The catalogue is read-only: nothing to cut, copy, paste, add, open, change or delete.
    for (QAction* action : menu->actions()) {
        // actions() returns a copy of the list, so removing entries from the menu does not disturb
        // the loop.
        if (isTreeEditCommand(CommandIdOf(action)))
            menu->removeAction(action);
    }
    // Drops the first two entries that are left, by position and not by id, so the outcome depends
    // on the order in which the menu was filled.
    for (int i = 0; i < 2 && !menu->actions().isEmpty(); ++i)
        menu->removeAction(menu->actions().constFirst());
}

int CQoFunctionTree::IsCmdEnabled(int commandId)
{
    return isTreeEditCommand(commandId) ? 0 : CQoTreeCtrl::IsCmdEnabled(commandId);
}

CQoFunctionDlg::CQoFunctionDlg(QWidget* parent)
    : CQoAppDlg(699, nullptr, nullptr, parent)
{
    setWindowTitle(QStringLiteral("函数向导"));
    auto* layout = new QHBoxLayout(this);
    m_tree = new CQoFunctionTree(this);
    m_tree->setHeaderHidden(true);
    SetCtrlId(m_tree, 1115);
    m_tree->setMinimumWidth(260);
    layout->addWidget(m_tree, 1);
    auto* right = new QVBoxLayout;
    auto* caption = new QLabel(QStringLiteral("&C.以下是函数的参数表："), this);
    right->addWidget(caption);
    auto* rows = new QGridLayout;
    for (int i = 0; i < kRows; ++i) {
        m_labels[size_t(i)] = new QLabel(QStringLiteral("参数%1：").arg(i + 1), this);
        SetCtrlId(m_labels[size_t(i)], kLabelIds[i]);
        m_edits[size_t(i)] = new CQoEdit(this);
        SetCtrlId(m_edits[size_t(i)], kEditIds[i]);
        m_edits[size_t(i)]->installEventFilter(this);
        m_buttons[size_t(i)] = new QPushButton(QStringLiteral("…"), this);
        // Otherwise Enter could make a picker button the dialog's default button in place of OK.
        m_buttons[size_t(i)]->setAutoDefault(false);
        m_buttons[size_t(i)]->setFixedWidth(28);
        SetCtrlId(m_buttons[size_t(i)], kButtonIds[i]);
        rows->addWidget(m_labels[size_t(i)], i, 0);
        rows->addWidget(m_edits[size_t(i)], i, 1);
        rows->addWidget(m_buttons[size_t(i)], i, 2);
        connect(m_buttons[size_t(i)], &QPushButton::clicked, this, [this, i] { PickForRow(i); });
    }
    // The caption's shortcut letter moves the focus to the first row, which has to exist by now.
    caption->setBuddy(m_edits[0]);
    right->addLayout(rows);
    m_help = new QPlainTextEdit(this);
    m_help->setReadOnly(true);
    SetCtrlId(m_help, 1135);
    right->addWidget(m_help, 1);
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this, QStringLiteral("&S.确认"));
    right->addLayout(buttons);
    layout->addLayout(right, 1);
    resize(640, 480);
}

void CQoFunctionDlg::OnInitDialog()
{
    CQoAppDlg::OnInitDialog();
    for (CQoEdit* edit : m_edits)
        edit->SetInputFormat(QStringLiteral("STRING"), 200);

    m_catalogue.Build(m_mode);
    m_tree->clear();
    m_tree->SetupImageList();
    QList<QTreeWidgetItem*> items;
    const auto& nodes = m_catalogue.Nodes();
    for (int i = 0; i < nodes.size(); ++i) {
        // Relies on a parent standing before its children in the node list: items grows in step
        // with nodes, so the parent's index already has its item.
        QTreeWidgetItem* item = nodes[i].parent < 0 ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(items[nodes[i].parent]);
        item->setText(0, nodes[i].text);
        m_tree->SetItemImage(item, 0);
        items << item;
    }

    // The wizard opens on the function the formula begins with, in its canonical spelling.
    QString name = FormulaWordAt(m_formula, 0);
    // Parsing works on a copy, so a name that is no ledger function keeps its own spelling. "xmyj"
    // becomes "xmy", because j is the default direction and is not written out.
    QString canonical = name;
    QString direction, amountKind, digits;
    int book = 0;
    int measure = 0;
    if (!name.isEmpty() && ParseLedgerFuncCode(canonical, direction, amountKind, digits, book, measure, true))
        name = canonical;
    // The arguments of the starting formula are dropped here; the rows open empty.
    m_formula = name;
    const bool found = !name.isEmpty() && m_tree->SelectItemByKey(nullptr, name.toLower());
    if (!found && m_tree->topLevelItemCount() > 0)
        m_tree->topLevelItem(0)->setExpanded(true);
    if (found && !m_tree->selectedItems().isEmpty())
        m_tree->setCurrentItem(m_tree->selectedItems().constFirst());

    // Connected after the tree is filled, so filling does not run the handler; the call below sets
    // the first state. One click may raise both signals, which does no harm because the handler
    // works everything out again from the selection.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { onSelectionChanged(); });
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] { onSelectionChanged(); });
    onSelectionChanged();
}

// Finds the function through the first word of the item's text, not through the node's index, so
// the text must begin with the catalogue name. The pointer leads into m_catalogue and is valid
// until the next Build.
const QOFUN* CQoFunctionDlg::SelectedFunction() const
{
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    QTreeWidgetItem* item = selected.isEmpty() ? nullptr : selected.constFirst();
    if (!item || item->childCount() > 0)
        return nullptr;
    const int index = m_catalogue.FindFunction(m_tree->GetItemKey(item->text(0)));
    return index < 0 ? nullptr : &m_catalogue.Functions()[index];
}

QString CQoFunctionDlg::HelpText() const
{
    return m_help->toPlainText();
}

void CQoFunctionDlg::setHelp(const QString& text)
{
    // The help pieces end their lines with "\r\n"; the help box shows plain lines.
    m_help->setPlainText(QString(text).remove(u'\r'));
}

void CQoFunctionDlg::onSelectionChanged()
{
    const QOFUN* function = SelectedFunction();
    const int count = function ? function->ParamCount() : 0;
    setHelp(QString());
    // Rows beyond the parameter count are hidden but keep their text, so what was typed carries
    // over to the next function chosen. Row numbers below ParamCount() index the edits in
    // CheckAndAccept, so a catalogue function may have at most kRows parameters.
    for (int row = 0; row < kRows; ++row) {
        const bool shown = row < count;
        m_labels[size_t(row)]->setVisible(shown);
        m_labels[size_t(row)]->setEnabled(shown);
        m_edits[size_t(row)]->setVisible(shown);
        m_edits[size_t(row)]->setEnabled(shown);
        const QOFUNCS* param = shown ? m_catalogue.ParamOf(*function, row) : nullptr;
        const bool picker = param && param->pickerType >= 0;
        m_buttons[size_t(row)]->setVisible(picker);
        m_buttons[size_t(row)]->setEnabled(picker);
        if (param)
            m_labels[size_t(row)]->setText(param->caption + QStringLiteral("："));
    }
    // Stands until a row gets the focus and eventFilter shows that row's help instead.
    if (const QOFUNCS* first = function ? m_catalogue.ParamOf(*function, 0) : nullptr)
        setHelp(first->help);
}

// Only watches: the event always goes on to the base class, so the edit still receives its focus.
bool CQoFunctionDlg::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        for (int row = 0; row < kRows; ++row) {
            if (watched != m_edits[size_t(row)])
                continue;
            const QOFUN* function = SelectedFunction();
            const QOFUNCS* param = function ? m_catalogue.ParamOf(*function, row) : nullptr;
            setHelp(param ? param->help : QString());
        }
    }
    return CQoAppDlg::eventFilter(watched, e);
}

void CQoFunctionDlg::PickForRow(int row)
{
    const QOFUN* function = SelectedFunction();
    const QOFUNCS* param = function ? m_catalogue.ParamOf(*function, row) : nullptr;
    if (!param || param->pickerType < 0)
        return;
    CQoDataType* module = FindDataType(param->pickerType);
    if (!module)
        return;
    CQoEdit* edit = m_edits[size_t(row)];
    // The row's present text goes to the picker as its starting code, and whatever comes back
    // replaces it. Setting the focus then brings up the row's help through eventFilter.
    edit->setText(module->FormatCode(edit->text(), param->pickerKind));
    edit->setFocus();
}

int CQoFunctionDlg::CheckAndAccept()
{
    const QOFUN* function = SelectedFunction();
    if (!function) {
        QoShowMessage(QStringLiteral("未选择函数"), QoMsgKind::Error);
        m_tree->setFocus();
        return 0;
    }
    const int count = function->ParamCount();
    int filled = 0;
    // filled is the position of the last row with text, not the number of such rows: with rows 1
    // and 3 filled it is 3, and the blank row 2 counts as given.
    for (int row = 0; row < count; ++row) {
        if (!trimBlanks(m_edits[size_t(row)]->text()).isEmpty())
            filled = row + 1;
    }
    if (filled < function->required) {
        QoShowMessage(QStringLiteral("应至少指定前%1个参数！").arg(function->required), QoMsgKind::Error);
        // Goes to the first row after the last filled one: with 2 required and only row 1 filled,
        // that is index 1, the second row.
        m_edits[size_t(filled)]->setFocus();
        return 0;
    }
    QStringList args;
    // A blank row in between is kept as an empty argument, so later ones hold their places: "504",
    // "" and "#y" give name(504,,#y).
    for (int row = 0; row < filled; ++row)
        args << trimBlanks(m_edits[size_t(row)]->text());
    m_formula = function->name + u'(' + args.join(u',') + u')';
    return 1;
}

QString CQoFunctionDlg::GetCtrlTip(int)
{
    return QStringLiteral("请在左边树型列表框选择函数，在右边编辑框填写参数。");
}

bool ShowFunctionWizard(QWidget* parent, int mode, QString& formula)
{
    CQoFunctionDlg dlg(parent);
    dlg.SetMode(mode);
    dlg.SetFormula(formula);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    formula = dlg.Formula();
    return true;
}
