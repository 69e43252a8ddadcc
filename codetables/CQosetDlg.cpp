/*
 * Shows a code table either as a list or as a tree and lets the user browse, edit and pick
 * records. The mode in m_panel decides which view is active: 0 is the single-level list, 1 the
 * multi-level or mnemonic search list, 2 the tree. Each view keeps its own record, so a change of
 * mode stores the selection, carries the record over and refills the new view. The constructor
 * builds the controls; tabs, unit selector and rows follow in InitViews, once the dialog is
 * initialized.
 */
#include "codetables/CQosetDlg.h"

#include "codetables/CQosetList.h"
#include "codetables/CQosetModifyDlg.h"
#include "codetables/CQosetTree.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CtrlTips.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoRegKey.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
struct ButtonDef {
    int id;
    int command;
    const char* text;
};
// The command buttons and the view commands they send.
const ButtonDef kButtons[] = {{1408, 43004, "&N.新增"}, {1409, 43006, "&M.修改"}, {1410, 43007, "&D.删除"},
                              {1415, 57634, "&C.复制"}, {1414, 57635, "&J.剪切"}, {1416, 57637, "&V.粘贴"},
                              {1412, 43012, "←.父目"},  {1413, 43013, "→.子目"}};
} // namespace

CQosetDlg::CQosetDlg(int templateId, const CQoset& record, CQodbs* db, int nTab, int purpose, const QString& filter,
                     QWidget* parent, CQosetList* list, CQosetTree* tree)
    : CQoVrlDlg(templateId, nullptr, db, parent)
    , m_root(record)
{
    // The template id has to be set before loadTabState, which builds the names of the stored
    // values from it.
    m_panel.db = db;
    m_panel.purpose = purpose;
    m_panel.tab = nTab;
    m_panel.dialogId = templateId;
    loadTabState();
    // A mnemonic search only where the table keeps mnemonics and the text is not a code.
    QString digits = filter;
    // Separators do not count, so "1001;1002" is still taken as codes and starts no mnemonic
    // search.
    digits.remove(kCodeListSeparator);
    bool allDigits = !digits.isEmpty();
    for (QChar c : std::as_const(digits))
        allDigits = allDigits && c.isDigit();
    if (record.SetClass().HasMnemonic(0) && !allDigits)
        m_panel.filter = filter;

    auto* layout = new QVBoxLayout(this);
    // The unit selector, in place of a combo box; hidden where no unit is chosen.
    auto* unitRow = new QHBoxLayout;
    auto* unitLabel = new QLabel(QStringLiteral("单位："), this);
    SetCtrlId(unitLabel, 2000);
    auto* unitCombo = new QComboBox(this);
    SetCtrlId(unitCombo, 2001);
    m_balance = new QCheckBox(QStringLiteral("年初余额"), this);
    SetCtrlId(m_balance, 1418);
    unitRow->addWidget(unitLabel);
    unitRow->addWidget(unitCombo, 1);
    unitRow->addWidget(m_balance);
    layout->addLayout(unitRow);
    m_tabs = new QTabBar(this);
    SetCtrlId(m_tabs, 1402);
    layout->addWidget(m_tabs);
    auto* pathRow = new QHBoxLayout;
    m_pathLabel = new QLabel(QStringLiteral("父项："), this);
    SetCtrlId(m_pathLabel, 1405);
    m_path = new QLineEdit(this);
    m_path->setReadOnly(true);
    SetCtrlId(m_path, 1404);
    m_level = new QLabel(this);
    SetCtrlId(m_level, 1403);
    pathRow->addWidget(m_pathLabel);
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(m_level);
    layout->addLayout(pathRow);
    // A list or tree handed in by the caller is used instead of a new one; setParent makes it the
    // dialog's child, which then deletes it.
    m_list = list ? list : new CQosetList(this);
    m_list->setParent(this);
    SetCtrlId(m_list, 1400);
    m_tree = tree ? tree : new CQosetTree(this);
    m_tree->setParent(this);
    SetCtrlId(m_tree, 1401);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_tree, 1);
    auto* buttons = new QGridLayout;
    int i = 0;
    for (const ButtonDef& b : kButtons) {
        auto* button = new QPushButton(QString::fromUtf8(b.text), this);
        SetCtrlId(button, b.id);
        buttons->addWidget(button, 0, i++);
    }
    auto* open = new QPushButton(QStringLiteral("&O.打开"), this);
    SetCtrlId(open, 1411);
    open->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&X.取消"), this);
    SetCtrlId(cancel, 2);
    buttons->addWidget(open, 1, 0);
    buttons->addWidget(cancel, 1, 1);
    layout->addLayout(buttons);

    // The mode passed here is the remembered one; fillTabs may still change it, and RefillViews
    // then tells the list.
    m_list->Setup(db, m_root, nTab, m_panel.mode);
    m_list->SetFilterText(m_panel.filter);
    m_list->SetPurpose(purpose);
    m_list->SetPathControls(m_path, m_level);
    m_tree->Setup(db, m_root, nTab);
    m_tree->SetPurpose(purpose);
    // Only after both views exist, as SetItemDialog passes the dialog on to each of them.
    SetItemDialog(new CQosetModifyDlg(691, db, this));
    connect(m_list, &CQosetList::selectionStored, this, [this] { OnViewSelChanged(); });
    connect(m_tree, &CQosetTree::selectionStored, this, [this] { OnViewSelChanged(); });
    connect(m_list, &CQosetList::commandDone, this, [this] { OnViewCommand(); });
    connect(m_tree, &CQosetTree::commandDone, this, [this] { OnViewCommand(); });
    // The buttons follow the active view's selection; with many rows selected only while at
    // most two are, as the check of each button asks the view.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        // The mode is asked because the hidden view can signal too, for example when RefillViews
        // clears it.
        if (m_panel.mode != 2 && m_list->selectedItems().size() <= 2) {
            UpdateCmdButtons();
            showSelLevel();
        }
    });
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_panel.mode == 2) {
            UpdateCmdButtons();
            showSelLevel();
        }
    });
    connect(m_balance, &QCheckBox::clicked, this, [this] { OnBalanceOption(); });
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_tabs->signalsBlocked())
            OnTabChanged(index);
    });
}

CQosetDlg::~CQosetDlg()
{
    saveTabState();
}

// Takes ownership: the dialog used before is deleted and the new one becomes a child. Null or the
// dialog already in use changes nothing.
void CQosetDlg::SetItemDialog(CQosetModifyDlg* dlg)
{
    if (dlg == m_itemDlg || dlg == nullptr)
        return;
    delete m_itemDlg;
    m_itemDlg = dlg;
    // The window flags are passed along because a plain setParent would reset them and embed the
    // dialog as an ordinary child widget.
    if (m_itemDlg->parent() != this)
        m_itemDlg->setParent(this, m_itemDlg->windowFlags());
    m_itemDlg->SetTable(m_root, m_panel.tab, m_panel.balanceOption, m_panel.itemOption);
    m_list->SetItemDialog(m_itemDlg);
    m_tree->SetItemDialog(m_itemDlg);
}

void CQosetDlg::SetPurpose(int purpose)
{
    m_panel.purpose = purpose;
    m_list->SetPurpose(purpose);
    m_tree->SetPurpose(purpose);
}

// The record of the active view. It is a different object after m_panel.mode changes, so callers
// that switch modes copy it first.
CQoset& CQosetDlg::Record()
{
    return m_panel.mode == 2 ? m_tree->Record() : m_list->Record();
}

// The list can start with several codes selected, the tree with one: "1001;1002" gives the tree
// 1001. ShowStartCode later reads the code from the list's record.
void CQosetDlg::SetStartCode(const QString& codes)
{
    m_list->Record().SetCode(codes);
    m_tree->Record().SetCode(codes.section(kCodeListSeparator, 0, 0));
}

// The tree is the default; a stored mode that is not a number or lies outside 0 to 2 is ignored.
// The template id in the value names gives each dialog template its own settings.
void CQosetDlg::loadTabState()
{
    CQoRegKey reg;
    QString text;
    m_panel.mode = 2;
    if (reg.ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("Tab%1_Index").arg(m_panel.dialogId), text)) {
        bool ok = false;
        const int mode = text.toInt(&ok);
        if (ok && mode >= 0 && mode <= 2)
            m_panel.mode = mode;
    }
    if (reg.ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("Tab%1_YE0").arg(m_panel.dialogId), text))
        m_panel.balanceOption = text.toInt() != 0 ? 1 : 0;
}

void CQosetDlg::saveTabState()
{
    CQoRegKey reg;
    // The mnemonic search list is never remembered.
    if (!(m_panel.mode == 1 && !m_panel.filter.isEmpty()))
        reg.WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("Tab%1_Index").arg(m_panel.dialogId),
                        QString::number(m_panel.mode));
    reg.WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("Tab%1_YE0").arg(m_panel.dialogId),
                    QString::number(m_panel.balanceOption));
}

void CQosetDlg::fillTabs()
{
    // Removing and adding tabs and setting the current one would otherwise run OnTabChanged in the
    // middle of the rebuild.
    m_tabs->blockSignals(true);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    // Without levels there are no tabs and just the plain list. Otherwise a filter forces mode 1,
    // and the tabs are added so that their index equals the mode.
    if (!IsHierarchical() || !m_panel.treeAllowed) {
        m_panel.mode = 0;
    } else {
        if (!m_panel.filter.isEmpty())
            m_panel.mode = 1;
        m_tabs->addTab(QStringLiteral("单级列表"));
        m_tabs->addTab(m_panel.filter.isEmpty() ? QStringLiteral("多级列表") : QStringLiteral("助记码"));
        m_tabs->addTab(QStringLiteral("树型"));
        m_tabs->setCurrentIndex(m_panel.mode);
    }
    m_tabs->blockSignals(false);
}

void CQosetDlg::arrangeViews()
{
    const bool withTree = IsHierarchical() && m_panel.treeAllowed;
    m_tree->setVisible(m_panel.mode == 2);
    m_list->setVisible(m_panel.mode != 2);
    // The parent path has a meaning only while the list shows one level at a time.
    const bool path = m_panel.mode == 0 && withTree;
    m_path->setVisible(path);
    m_pathLabel->setVisible(path);
    m_tabs->setVisible(withTree);
    m_level->setVisible(withTree);
    if (!withTree)
        m_tree->setVisible(false);
    if (path)
        m_list->ShowParentPath();
}

void CQosetDlg::RefreshLayout()
{
    arrangeViews();
    UpdateCmdButtons();
}

// Fills the active view and empties the other one. For the tree, the list's record is the source:
// it overwrites the tree's record, so a caller that wants to keep the tree's own must copy it
// before and put it back after.
void CQosetDlg::RefillViews()
{
    m_list->SetMode(m_panel.mode);
    if (m_panel.mode == 2) {
        m_list->clear();
        m_tree->Record() = m_list->Record();
        // The list's record may hold several codes, and the tree selects just one.
        m_tree->Record().SetCode(m_list->Record().GetCode().section(kCodeListSeparator, 0, 0));
        m_tree->FillItems();
    } else {
        if (IsHierarchical() && m_panel.treeAllowed)
            m_tree->clear();
        m_list->Reload();
    }
}

QWidget* CQosetDlg::GetLinkedList()
{
    return m_panel.mode == 2 ? static_cast<QWidget*>(m_tree) : static_cast<QWidget*>(m_list);
}

void CQosetDlg::UpdateCmdButtons()
{
    // The base class goes first; what follows only disables or hides on top of its result.
    CQoVrlDlg::UpdateCmdButtons();
    const bool levels = m_panel.mode == 0 && IsHierarchical() && m_panel.treeAllowed;
    for (const ButtonDef& b : kButtons) {
        QWidget* button = FindCtrl(this, b.id);
        if (button == nullptr)
            continue;
        if (!m_panel.commandsActive)
            button->setEnabled(false);
        // The buttons to the parent and to the children work on the single-level list, so the
        // other modes hide them.
        const bool level = b.id == 1412 || b.id == 1413;
        button->setVisible(m_panel.commandsActive && (!level || levels));
    }
}

QString CQosetDlg::GetCtrlTip(int ctrlId)
{
    QWidget* ctrl = FindCtrl(this, ctrlId);
    if (ctrl != nullptr && (ctrl == m_list || ctrl == m_tree)) {
        QString tip = GetDefaultCtrlTip(ctrl);
        if (!tip.isEmpty())
            tip += QStringLiteral("\n　　按下Ctrl+Alt+R键，可消除代码重复的记录行。");
        return tip;
    }
    return CQoVrlDlg::GetCtrlTip(ctrlId);
}

// Mode 0 and the mnemonic list are left alone here; the list itself got the label through
// SetPathControls.
void CQosetDlg::showSelLevel()
{
    if (!IsHierarchical())
        return;
    if (m_panel.mode == 2) {
        // The root is level 0 and shows nothing.
        QTreeWidgetItem* item = m_tree->currentItem();
        int depth = 0;
        for (QTreeWidgetItem* p = item ? item->parent() : nullptr; p != nullptr; p = p->parent())
            ++depth;
        m_level->setText(item && item->isSelected() && depth > 0 ? QStringLiteral("当前选项级次：%1").arg(depth)
                                                                  : QString());
    } else if (m_panel.mode == 1 && m_panel.filter.isEmpty()) {
        // The level of the first selected row: the rows above it whose code begins its own.
        QString text;
        for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = m_list->topLevelItem(i);
            if (!item->isSelected())
                continue;
            const QString code = item->text(0);
            // Starts at 1 for the row itself. With rows 1001, 1002 and 100201 and the last one
            // selected, only 1002 begins its code, which makes level 2.
            int level = 1;
            for (int j = 0; j < i; ++j)
                if (code.startsWith(m_list->topLevelItem(j)->text(0)))
                    ++level;
            text = QStringLiteral("当前选项级次：%1").arg(level);
            break;
        }
        m_level->setText(text);
    }
}

// Where the box is not offered the option is cleared, so that a remembered 1 cannot take effect
// with no box to switch it off.
void CQosetDlg::setupBalanceOption()
{
    const bool shown = m_root.SetClass().HasBalances(m_panel.tab) && m_root.SetClass().CheckRight(m_panel.tab, u'Y', false)
                       && m_panel.filter.isEmpty();
    if (!shown)
        m_panel.balanceOption = 0;
    m_balance->setVisible(shown);
    m_balance->setEnabled(shown);
    m_balance->setChecked(m_panel.balanceOption != 0);
    if (m_itemDlg)
        m_itemDlg->SetBalanceOption(m_panel.balanceOption);
}

void CQosetDlg::SetTableVariant(int nTab)
{
    m_panel.tab = nTab;
    m_list->SetTableType(nTab);
    m_tree->SetTableType(nTab);
    if (m_itemDlg)
        m_itemDlg->SetTable(m_root, nTab, m_panel.balanceOption, m_panel.itemOption);
    // After the item dialog got its table: this may clear the option, and then passes the final
    // value on to it.
    setupBalanceOption();
    setWindowTitle(m_root.GetCaptionFor(m_panel.db, nTab));
}

void CQosetDlg::OnBalanceOption()
{
    // Stored before the refill, which replaces the rows the selection is taken from.
    StoreSelection();
    m_panel.balanceOption = m_balance->isChecked() ? 1 : 0;
    if (m_itemDlg)
        m_itemDlg->SetBalanceOption(m_panel.balanceOption);
    // The option changes list columns only.
    if (m_panel.mode != 2) {
        RefillViews();
        m_list->RestoreSelection();
    }
    GetLinkedList()->setFocus();
}

// Refills only if the unit really changed and the rows depend on it, through the table's unit or
// the balance columns.
void CQosetDlg::RefreshUnitCombo()
{
    const QString before = UnitCode();
    StoreSelection();
    CQoVrlDlg::RefreshUnitCombo();
    if (UnitCode() != before && (m_root.UsesUnit(m_panel.tab) || m_panel.balanceOption)) {
        const CQoset copy(Record());
        RefillViews();
        // Put back after the fill, because in tree mode RefillViews has overwritten this record
        // with the list's.
        Record().Copy(copy);
        if (m_panel.mode == 2)
            m_tree->SelectRecordCode();
        else
            m_list->RestoreSelection();
    }
    GetLinkedList()->setFocus();
}

// The name holds table, purpose and template, so that each combination of them has its own value.
int CQosetDlg::GetRectValueName(QString* out)
{
    if (out)
        *out = QStringLiteral("Rect_%1_%2_%3").arg(m_root.GetTableName(m_panel.tab)).arg(m_panel.purpose).arg(TemplateId());
    return 1;
}

// Runs the active view's open command, and only while the view reports it as available.
void CQosetDlg::OnEnterKey()
{
    if (auto* target = dynamic_cast<CQoCmdTarget*>(GetLinkedList()))
        if (target->IsCmdAvailable(43005))
            target->RunCommand(43005);
}

bool CQosetDlg::OnCommand(int commandId)
{
    if (commandId == 1411) {
        OnEnterKey();
        return true;
    }
    return CQoVrlDlg::OnCommand(commandId);
}

void CQosetDlg::StoreSelection()
{
    if (m_panel.mode == 2)
        m_tree->StoreSelection();
    else
        m_list->StoreSelection();
}

// The selection is stored and copied while m_panel.mode still names the old view; once the mode is
// set, Record and RefillViews work on the new one.
void CQosetDlg::OnTabChanged(int index)
{
    StoreSelection();
    const CQoset copy(Record());
    if (index == m_panel.mode || index < 0)
        return;
    m_panel.mode = index;
    RefreshLayout();
    Record().Copy(copy);
    RefillViews();
    if (m_panel.mode == 2)
        m_tree->SelectRecordCode();
    else
        m_list->RestoreSelection();
    UpdateCmdButtons();
    GetLinkedList()->setFocus();
}

// The order counts: the unit, the balance option and the final mode must be settled before
// ShowStartCode fills the views, and RefreshLayout comes last so that the buttons see the filled
// view.
void CQosetDlg::InitViews()
{
    for (const ButtonDef& b : kButtons)
        AddCmdButton(b.id, b.command);
    // 打开 opens what the view would open on Enter, so it greys, and says why, as the view's 打开 does.
    AddCmdButton(1411, 43005);
    // A setting of 0 keeps the selector hidden (the operators dialog: operators belong to the
    // data file, not to a unit).
    m_panel.unitShown = InitUnitCombo(-1, -1, m_panel.unitSetting, m_panel.unitSetting != 0 ? 1 : 0,
                                      QStringLiteral("全部"));
    setWindowTitle(m_root.GetCaptionFor(m_panel.db, m_panel.tab));
    setupBalanceOption();
    fillTabs();
    ShowStartCode();
    RefreshLayout();
    // Asked only when the table may do without codes and has no rows; a failed count is not taken
    // for 0.
    if (m_panel.purpose == 0 && m_root.SetClass().AllowsEmptyCode(m_panel.tab) && m_panel.db
        && m_panel.db->CountRecords(m_root.GetTableName(m_panel.tab), QString(), QString()) == 0) {
        const int answer = QoAskQuestion(
            m_root.ReplaceTerms(QStringLiteral("如果没有多个##rds@，可以不设置##rds@，设置吗？"), m_panel.tab),
            QoMsgYesNoCancel);
        // Closing waits for the event loop, as the dialog is still being initialized here.
        if (answer != QoAnswerYes)
            QTimer::singleShot(0, this, [this] { reject(); });
    }
}

void CQosetDlg::ShowStartCode()
{
    // The single-level list opens at the root's level, or at the level of the record's first
    // code with that code selected.
    if (IsHierarchical() && m_panel.mode == 0) {
        CQoset& record = m_list->Record();
        const QString first = record.GetCode().section(kCodeListSeparator, 0, 0);
        const QString root = m_root.GetCode();
        // With root 1001, an empty code, 1001 itself or 2001 opens the root's level, while 100102
        // is looked up and opens the level it belongs to.
        if (first.isEmpty() || first == root || (!root.isEmpty() && !first.startsWith(root))) {
            record.SetParent(root);
        } else {
            // Looked up in a copy, so that the list's record takes just the parent. If the code is
            // not found, its parent stays as it was.
            CQoset found(record);
            if (found.FindByUnitCode(m_panel.db, m_panel.tab, m_list->OwnerUnit(), first, 0) > 0)
                record.SetParent(found.GetParent());
            record.SetCode(first);
        }
    }
    RefillViews();
    // A mnemonic search starts on its first hit, whatever code the record holds.
    if (!m_panel.filter.isEmpty() && m_list->topLevelItemCount() > 0)
        m_list->topLevelItem(0)->setSelected(true);
    else if (m_panel.mode == 2)
        m_tree->SelectRecordCode();
    else
        m_list->RestoreSelection();
}

void CQosetDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    InitViews();
}
