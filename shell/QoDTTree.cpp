/*
 * Shows the application's modules as a tree, one item per enabled data type below a single root,
 * and hands commands and edits to the data type that owns the selected item. Build clears and
 * refills the tree; after that an item is tied to its module only by the position of its top-level
 * ancestor among the enabled types, so both orders must agree. In rights mode the same tree edits
 * one operator's menu rights, and copy and paste carry those rights. View state and recently used
 * items are identified by joined item texts, not by pointers, because a rebuild destroys the
 * items.
 */
#include "shell/QoDTTree.h"

#include "codetables/PeriodChecks.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/DlgButtons.h"
#include "controls/lists/ClipboardRecord.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoRegKey.h"
#include "shell/AppAccessors.h"
#include "shell/Opr.h"
#include "shell/NoMenu.h"
#include "shell/QoApp.h"
#include "shell/QoDataType.h"
#include "shell/QoLog.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <functional>

namespace {

constexpr auto kUser = QoRegRoot::CurrentUser;
constexpr int kTreeCtrlId = 1302;
constexpr int kFindNext = 57640;
// CopyItems writes this format and GetClipboardFormat reports it in rights mode, so both have to
// use the same number.
constexpr int kRightsFormat = 551;
constexpr int kNoModuleFormat = 512;

// The items an operator opened are his own: another operator who logs in on the same computer
// sees his, not those of the one before him.
QString recentKey()
{
    // With no operator code the counts are kept directly under the common key.
    const QString key = GetAppRegPath() + QStringLiteral("\\RecentlyItem");
    const QString operatorCode = GetCurrentOperatorCode();
    return operatorCode.isEmpty() ? key : key + u'\\' + operatorCode;
}

// GetItemModule and FindModuleItem match positions in this list with positions below the root. It
// therefore keeps the order of DataTypes(), and a change in which types are enabled calls for a
// Build before items are looked up again.
QList<CQoDataType*> enabledTypes()
{
    QList<CQoDataType*> out;
    if (CQoApp* app = GetQoApp()) {
        for (CQoDataType* type : app->DataTypes()) {
            if (type->IsEnabled())
                out << type;
        }
    }
    return out;
}

// Relies on the module command ids lying between New and Delete; an id placed inside that range is
// treated as a module command too.
bool isModuleCommand(int id)
{
    return id >= QoCmd::New && id <= QoCmd::Delete;
}

} // namespace

CQoDTTree::CQoDTTree(QWidget* parent)
    : CQoTreeCtrl(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setObjectName(QStringLiteral("CQoDTTree"));
    SetCtrlId(this, kTreeCtrlId);
    // setExpanded raises these signals as well, so branches opened by RestoreViewState also get
    // the right picture.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { onExpandChanged(item, true); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { onExpandChanged(item, false); });
}

namespace {

// The path of texts of an item below the root; "" for the root.
QString pathBelowRoot(const QTreeWidgetItem* item)
{
    // The loop stops before the root's text is added, because that text differs between rights
    // mode and normal mode. For root, A, B the result is A and B joined by a newline.
    QStringList texts;
    for (; item && item->parent(); item = item->parent())
        texts.prepend(item->text(0));
    return texts.join(u'\n');
}

} // namespace

CQoDTTree::ViewState CQoDTTree::SaveViewState() const
{
    ViewState state;
    for (QTreeWidgetItem* item = RootItem(); item; item = NextTreeItem(item)) {
        // A double click opens a leaf's item and marks it expanded too; only branches count.
        if (item->parent() && item->childCount() > 0 && item->isExpanded())
            state.expanded.insert(pathBelowRoot(item));
    }
    if (QTreeWidgetItem* item = currentItem(); item && item->isSelected()) {
        state.selected = pathBelowRoot(item);
        // A selected root has an empty path, so this flag is what tells it from no selection at
        // all.
        state.hasSelection = true;
    }
    return state;
}

void CQoDTTree::RestoreViewState(const ViewState& state)
{
    QTreeWidgetItem* root = RootItem();
    if (!root)
        return;
    // With a saved selection the root is the fallback, so something is selected even if nothing of
    // the saved path is left. Without one, chosen stays null and only the expansion is restored.
    QTreeWidgetItem* chosen = state.hasSelection ? root : nullptr;
    int chosenDepth = 0;
    // The closing newline makes the prefix test compare whole texts. If the saved path is "Stock",
    // a new item "Sto" yields "Sto" plus newline, which does not begin "Stock" plus newline, so it
    // is not taken for an ancestor.
    const QString wanted = state.selected + u'\n';
    for (QTreeWidgetItem* item = root->childCount() ? root->child(0) : nullptr; item; item = NextTreeItem(item)) {
        const QString path = pathBelowRoot(item);
        if (state.expanded.contains(path))
            item->setExpanded(true);
        // The item itself, else the deepest one whose path begins the wanted one.
        const int depth = int(path.count(u'\n')) + 1;
        // The strict comparison keeps the first of several items that share a path. Depth is the
        // number of texts: a path with one newline has depth 2.
        if (chosen && depth > chosenDepth && wanted.startsWith(path + u'\n')) {
            chosen = item;
            chosenDepth = depth;
        }
    }
    if (!chosen)
        return;
    // The ancestors are unfolded even if they were saved as folded, since the chosen item would
    // otherwise be hidden.
    for (QTreeWidgetItem* up = chosen->parent(); up; up = up->parent())
        up->setExpanded(true);
    clearSelection();
    setCurrentItem(chosen);
    chosen->setSelected(true);
}

int CQoDTTree::PreferredWidth() const
{
    const QFontMetrics metrics(font());
    const int decoration = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) + iconSize().width() + 12;
    int widest = 0;
    // Measures the root and three levels below it, folded branches included; deeper items do not
    // widen the result. With an indentation of 20, an item at depth 2 needs 60 pixels plus
    // decoration and text.
    const std::function<void(const QTreeWidgetItem*, int)> measure = [&](const QTreeWidgetItem* item, int depth) {
        widest = qMax(widest, (depth + 1) * indentation() + decoration + metrics.horizontalAdvance(item->text(0)));
        if (depth < 3) {
            for (int i = 0; i < item->childCount(); ++i)
                measure(item->child(i), depth + 1);
        }
    };
    if (const QTreeWidgetItem* root = RootItem())
        measure(root, 0);
    // Room for the vertical scroll bar is added whether or not it is showing, so its appearance
    // does not cut off the widest text.
    return widest + 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void CQoDTTree::Build()
{
    // Has to come before clear(), which deletes the items whose texts and expansion are read here.
    const ViewState state = SaveViewState();
    // A login rebuilds the tree: nothing typed by the one before stays on screen.
    ClearSearch();
    clear();
    CQoApp* app = GetQoApp();
    SetDb(app ? app->GetDb() : nullptr);
    // Rights belong to an operator, so the tree stays empty until one is chosen.
    if (m_rightsMode && m_oprCode.isEmpty())
        return;
    SetupImageList();
    auto* root = new QTreeWidgetItem(this, QStringList(m_rightsMode ? QStringLiteral("菜单权限")
                                                                     : QStringLiteral("软件功能")));
    SetItemImage(root, GetIconIndex(128));
    SetTreeItemStateImage(root, 3);
    CQoRegKey reg;
    for (CQoDataType* type : enabledTypes()) {
        // A caption stored by RenameModule goes into the type before the item takes its text from
        // Caption(), which is how a renamed module keeps its name through a rebuild.
        QString caption;
        if (reg.ReadString(kUser, GetAppRegPath(), QStringLiteral("VerolanType_%1").arg(type->ModuleId()), caption))
            type->SetCaption(caption);
        auto* item = new QTreeWidgetItem(root, QStringList(type->Caption()));
        SetItemImage(item, GetIconIndex(unsigned(type->ImageId())));
        SetTreeItemStateImage(item, 3);
        SetTreeSubtreeCheck(this, item, 3);
        UpdateTreeParentCheck(this, item, 3);
        type->FillTree(this, item);
    }
    // Restoring comes last because the saved paths can be found only after the modules have filled
    // their subtrees.
    root->setExpanded(true);
    RestoreViewState(state);
}

// Climbs to the ancestor directly below the root and uses its index there as the index into the
// enabled types. In root, A, B, C, item C leads to A; if A has index 2, the third enabled type
// answers. The root, a null item and an index beyond the list give -1.
int CQoDTTree::GetItemModule(const QTreeWidgetItem* item) const
{
    if (!item || !item->parent())
        return -1;
    while (item->parent() && item->parent()->parent())
        item = item->parent();
    const int position = item->parent()->indexOfChild(const_cast<QTreeWidgetItem*>(item));
    const QList<CQoDataType*> types = enabledTypes();
    return position >= 0 && position < types.size() ? types[position]->ModuleId() : -1;
}

// The reverse of GetItemModule, using the same match by position; the loop ends with the shorter
// of the two lists.
QTreeWidgetItem* CQoDTTree::FindModuleItem(int moduleId) const
{
    QTreeWidgetItem* root = RootItem();
    if (!root)
        return nullptr;
    const QList<CQoDataType*> types = enabledTypes();
    for (int i = 0; i < types.size() && i < root->childCount(); ++i) {
        if (types[i]->ModuleId() == moduleId)
            return root->child(i);
    }
    return nullptr;
}

// Null for the root or no item, so callers use null as the sign that no module is in charge.
CQoDataType* CQoDTTree::ItemDataType(const QTreeWidgetItem* item) const
{
    const int module = GetItemModule(item);
    return module < 0 ? nullptr : FindDataType(module, true);
}

// Qt keeps a current item even after the selection is cleared, so the selection is tested first;
// otherwise a command could act on an item that is not highlighted.
QTreeWidgetItem* CQoDTTree::selected() const
{
    return selectedItems().isEmpty() ? nullptr : currentItem();
}

// Unlike pathBelowRoot, this includes the root's text. The result also names the registry value of
// the open count, so it finds an item only while no text along the path changes.
QString CQoDTTree::ItemPath(const QTreeWidgetItem* item)
{
    QStringList texts;
    for (; item; item = item->parent())
        texts.prepend(item->text(0));
    return texts.join(u'\n');
}

// Flag 0 stores just the path of the current item; any other flag raises that item's open count
// for this operator by one.
void CQoDTTree::SaveItemState(int flag)
{
    const QTreeWidgetItem* item = currentItem();
    if (!item)
        return;
    const QString path = ItemPath(item);
    CQoRegKey reg;
    if (flag == 0) {
        reg.WriteString(kUser, GetAppRegPath(), QStringLiteral("DTTreeItem"), path);
        return;
    }
    QString text;
    reg.ReadString(kUser, recentKey(), path, text);
    bool ok = false;
    int count = text.trimmed().toInt(&ok);
    // A missing or unreadable count starts from 0, so the first use writes 1, and a stored 4
    // becomes 5.
    if (!ok)
        count = 0;
    reg.WriteString(kUser, recentKey(), path, QString::number(count + 1));
}

int CQoDTTree::GetRecentItems(QStringList& out) const
{
    out.clear();
    QStringList names;
    QStringList values;
    CQoRegKey reg;
    reg.EnumValueNames(kUser, recentKey(), names, values, 0);
    // The counts run parallel to the names, so every swap below has to be made in both lists.
    QList<int> counts;
    for (const QString& value : values)
        counts << value.trimmed().toInt();
    // A selection sort, so that equal counts keep their stored order.
    for (qsizetype i = 0; i < names.size(); ++i) {
        qsizetype best = i;
        for (qsizetype j = i + 1; j < names.size(); ++j) {
            if (counts[j] > counts[best])
                best = j;
        }
        if (best != i) {
            names.swapItemsAt(i, best);
            counts.swapItemsAt(i, best);
        }
    }
    // Only what he may open now: an item hidden from him or one whose right he lacks (or lost
    // since) is not offered.
    names.removeIf([this](const QString& path) {
        const QTreeWidgetItem* item = findItemPath(path.split(u'\n'));
        CQoDataType* type = item ? ItemDataType(item) : nullptr;
        return !type || !type->MayOpenTreeItem(item);
    });
    // The limit is applied after the filter, so items that may not be opened take up no places. A
    // negative setting is raised to 0 because mid() with a length of -1 would return the whole
    // list.
    const int limit = GetKelApp()->RecentMenuItemNum();
    out = names.mid(0, qMax(0, limit));
    return int(out.size());
}

// Looks an item up without touching the selection. The first text must match the root; each
// further text picks the first child with that text, and a text without a match ends the search
// with null.
QTreeWidgetItem* CQoDTTree::findItemPath(const QStringList& texts) const
{
    QTreeWidgetItem* item = RootItem();
    if (!item || texts.isEmpty() || item->text(0) != texts.first())
        return nullptr;
    for (qsizetype i = 1; i < texts.size() && item; ++i) {
        QTreeWidgetItem* child = nullptr;
        for (int c = 0; c < item->childCount() && !child; ++c) {
            if (item->child(c)->text(0) == texts.at(i))
                child = item->child(c);
        }
        item = child;
    }
    return item;
}

QStringList CQoDTTree::GetRecentItems() const
{
    QStringList out;
    GetRecentItems(out);
    return out;
}

bool CQoDTTree::OpenRecentItem(int index)
{
    QStringList recent;
    GetRecentItems(recent);
    if (index < 0 || index >= recent.size())
        return false;
    SelectItemPath(recent[index].split(u'\n'));
    // An item that is gone is not opened in place of another.
    if (!currentItem() || ItemPath(currentItem()) != recent[index])
        return false;
    // Outside rights mode this is true even when Open is not allowed for the item, because
    // RunCommand reports a disabled command as dealt with.
    return RunCommand(QoCmd::Open);
}

// Shortens the path from its end until an item can be selected: for A, B, C it tries all three
// texts, then A and B, then A. Success is judged by the current item's own path, so a partial
// match is not mistaken for the full one. Callers that need the exact item must compare paths
// afterwards.
void CQoDTTree::SelectItemPath(const QStringList& texts)
{
    for (qsizetype n = texts.size(); n > 0; --n) {
        const QStringList part = texts.mid(0, n);
        SelectTreePath(this, part, false);
        if (currentItem() && ItemPath(currentItem()) == part.join(u'\n'))
            return;
    }
}

bool CQoDTTree::RenameModule(QTreeWidgetItem* item, const QString& caption)
{
    // Only an item directly below the root stands for a module; the root has no parent, and deeper
    // items have a grandparent.
    if (!item || !item->parent() || item->parent()->parent())
        return false;
    CQoDataType* type = ItemDataType(item);
    if (!type || caption.isEmpty() || caption == type->Caption())
        return false;
    type->SetCaption(caption);
    CQoRegKey reg;
    // Build reads this same value name, so the two must change together.
    reg.WriteString(kUser, GetAppRegPath(), QStringLiteral("VerolanType_%1").arg(type->ModuleId()), caption);
    item->setText(0, caption);
    return true;
}

bool CQoDTTree::RunCommand(int commandId)
{
    if (m_rightsMode)
        return CQoTreeCtrl::RunCommand(commandId);
    // A disabled command ends here as handled instead of going on to the module or the base class.
    if (!IsCmdEnabled(commandId))
        return true;
    if (CQoDataType* type = ItemDataType(selected())) {
        // Here 0 means that the module has handled the command; any other answer passes it to the
        // base class.
        if (type->OnCommand(commandId, 0) == 0)
            return true;
    }
    return CQoTreeCtrl::RunCommand(commandId);
}

int CQoDTTree::IsCmdAllowed(int commandId)
{
    if (commandId == QoCmd::Cut)
        return 0;
    CQoDataType* type = ItemDataType(selected());
    // Outside rights mode the module's answer is final. The rules below therefore apply only to
    // the root, to an empty selection and to rights mode.
    if (type && !m_rightsMode)
        return type->IsCommandEnabled(commandId, 0);
    if (isModuleCommand(commandId))
        return 0;
    if (commandId == QoCmd::Copy || commandId == QoCmd::Paste)
        return m_rightsMode && !m_oprCode.isEmpty() ? 1 : 0;
    return 1;
}

int CQoDTTree::GetClipboardFormat()
{
    if (m_rightsMode)
        return kRightsFormat;
    CQoDataType* type = ItemDataType(selected());
    return type ? type->GetClipboardFormat() : kNoModuleFormat;
}

void CQoDTTree::FillIconIds()
{
    // onExpandChanged picks its pictures by the fixed indices 0 and 1, so the pictures for folded
    // and unfolded groups must stay in the first two places.
    m_iconIds = {500, 501, 128};
    CQoApp* app = GetQoApp();
    if (!app)
        return;
    // The full list is used rather than the enabled types, so pictures of disabled modules are
    // included.
    for (CQoDataType* type : app->DataTypes())
        m_iconIds << unsigned(type->ImageId());
    QList<int> extra;
    for (CQoDataType* type : app->DataTypes())
        type->AddTreeImages(extra);
    for (int id : extra)
        m_iconIds << unsigned(id);
}

void CQoDTTree::BuildContextMenu(QMenu* menu)
{
    CQoDataType* type = ItemDataType(selected());
    if (!type || m_rightsMode) {
        // Entries are removed from the top down to the stop command, which itself stays; if the
        // menu lacks that command, all entries go. The loop runs over the list returned by
        // actions(), so removing from the menu does not disturb it.
        const int stop = m_rightsMode ? QoCmd::Copy : kFindNext;
        for (QAction* action : menu->actions()) {
            if (CommandIdOf(action) == stop)
                break;
            menu->removeAction(action);
        }
    }
    for (QAction* action : menu->actions()) {
        if (CommandIdOf(action) == QoCmd::Cut)
            menu->removeAction(action);
    }
    // The module comes last, so it works on the menu as already trimmed.
    if (type && !m_rightsMode)
        type->OnContextMenu(menu, 0);
}

void CQoDTTree::CopyItems(bool cut)
{
    if (!m_rightsMode) {
        CQoTreeCtrl::CopyItems(cut);
        return;
    }
    if (m_oprCode.isEmpty())
        return;
    CQoApp* app = GetQoApp();
    // Only the product kind and the operator code are copied, not the rights. InsertPastedItems
    // reads the rights from the source database, so a paste takes them as they stand at that
    // moment.
    const QStringList lines{QString::number(app ? app->ProductKind() : 0), m_oprCode};
    CopyLinesToClipboard(Db(), kRightsFormat, lines, false);
}

int CQoDTTree::GetCopyTexts(QStringList& texts)
{
    QTreeWidgetItem* item = selected();
    GetSelectedTexts(texts, item);
    if (CQoDataType* type = ItemDataType(item))
        return type->GetItemText(texts, item);
    return int(texts.size());
}

void CQoDTTree::InsertPastedItems(const QStringList& lines, bool, int, CQodbs* sourceDb)
{
    CQodbs* db = Db();
    // Two lines are expected because CopyItems writes the product kind first and the operator code
    // second.
    if (!m_rightsMode || m_oprCode.isEmpty() || !db || !sourceDb || lines.size() != 2 || !CheckYearOpen())
        return;
    CQoApp* app = GetQoApp();
    if (!app || lines[0] != QString::number(app->ProductKind())) {
        QoShowMessage(QStringLiteral("不是同种类型软件，不能粘贴菜单权限！"), QoMsgKind::Error);
        return;
    }
    // The source rows are read before anything is deleted. When an operator's rights are pasted
    // onto himself in the same database, the deletion would otherwise remove the rows to be
    // copied.
    CNoMenu reader;
    QList<CQords> rows;
    if (reader.LoadRows(sourceDb, lines[1], rows) < 0)
        return;
    // Deletion, new rows and log entry share one transaction, and a failure at any of them returns
    // before Commit, so the operator does not end up with half of the rights.
    CQoTransaction trans(db, CQoTransaction::ShowErrors);
    if (!trans || DeleteNoMenuRows(db, -1, m_oprCode, -1, -1) < 0)
        return;
    for (const CQords& row : rows) {
        if (WriteNoMenuRow(db, false, m_oprCode, row.GetInt(CNoMenu::ColModule), row.GetInt(CNoMenu::ColFlag),
                           row.GetInt(CNoMenu::ColForm)) <= 0)
            return;
    }
    const QString text =
        QStringLiteral("从%1中操作员的菜单权限%2给%3").arg(sourceDb->GetDataFileName(true), lines[1], m_oprCode);
    if (WriteQoLog(db, 0, 10, text) > 0 && trans.Commit())
        Build();
}

int CQoDTTree::CanChangeCheck(QTreeWidgetItem* item, int)
{
    if (!m_rightsMode || !item)
        return 0;
    if (m_oprCode != kOprAdministrator)
        return 1;
    // The administrator may not withdraw the management module or every menu from himself.
    if (!item->parent())
        return 0;
    const int module = GetItemModule(item);
    if (module < 0)
        return 0;
    // For the administrator only the top item of module 0 is locked; the items below it and the
    // other modules can still be changed.
    return module == 0 && !item->parent()->parent() ? 0 : 1;
}

void CQoDTTree::OnCheckChanged(QTreeWidgetItem* item, int check)
{
    if (!m_rightsMode || !item)
        return;
    const bool allowed = check == 1;
    QString text = allowed ? QStringLiteral("激活") : QStringLiteral("禁止");
    text += QStringLiteral("(操作员%1)：").arg(m_oprCode);
    // The root stands for all modules: each gets the same right in turn, but a single log entry
    // covers them.
    if (!item->parent()) {
        for (int i = 0; i < item->childCount(); ++i) {
            if (CQoDataType* type = ItemDataType(item->child(i)))
                type->SetItemMenuRight(this, item->child(i), allowed ? 1 : 0);
        }
        text += QStringLiteral("全部菜单权限");
    } else if (CQoDataType* type = ItemDataType(item)) {
        type->SetItemMenuRight(this, item, allowed ? 1 : 0);
        text += item->text(0);
    } else {
        // Without a module no right has been set, so nothing is logged either.
        return;
    }
    if (Db())
        WriteQoLog(Db(), 0, 10, text);
}

int CQoDTTree::GetRegName(int& id)
{
    id = kTreeCtrlId;
    return 1;
}

void CQoDTTree::OnDelete()
{
    // The editing commands ask this before they call the module, so its delete, new and modify
    // steps are not reached when the answer is no.
    if (!CheckYearOpen())
        return;
    QTreeWidgetItem* item = selected();
    if (CQoDataType* type = ItemDataType(item))
        type->DeleteItem(item);
}

void CQoDTTree::AddItem()
{
    if (!CheckYearOpen())
        return;
    QTreeWidgetItem* item = selected();
    if (CQoDataType* type = ItemDataType(item))
        type->OnTreeNew(item);
}

void CQoDTTree::ModifyItem()
{
    if (!CheckYearOpen())
        return;
    QTreeWidgetItem* item = selected();
    CQoDataType* type = ItemDataType(item);
    if (!type)
        return;
    // A type was found, so the item lies below the root and its parent exists. A module's own item
    // is renamed through the dialog here; deeper items are left to the module.
    if (!item->parent()->parent()) {
        CQoDTDlg dlg(type->Caption(), this);
        if (dlg.exec() == QDialog::Accepted)
            RenameModule(item, dlg.Name());
        return;
    }
    if (type->OnTreeModify(item))
        SaveItemState(1);
}

void CQoDTTree::OpenItem()
{
    QTreeWidgetItem* item = selected();
    if (CQoDataType* type = ItemDataType(item)) {
        // An opening is counted only if the module reports success, so a refused one does not move
        // the item up the recent list.
        if (type->OnTreeOpen(item))
            SaveItemState(1);
    }
}

void CQoDTTree::OnRefresh()
{
    // The texts are taken before the refresh because item pointers may not survive it.
    // SelectItemPath then settles for the nearest remaining ancestor if the item has gone.
    QStringList path;
    GetSelectedTexts(path);
    if (CQoDataType* type = ItemDataType(selected()))
        type->RefreshTree();
    else
        Build();
    if (!path.isEmpty())
        SelectItemPath(path);
}

void CQoDTTree::onExpandChanged(QTreeWidgetItem* item, bool expanded)
{
    // The root and the module items keep their own pictures, and so do the leaves, which a
    // double click marks expanded while it opens them.
    if (item && item->parent() && item->parent()->parent() && item->childCount() > 0)
        SetItemImage(item, expanded ? 1 : 0);
}

void CQoDTTree::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape moves the selection up one level. At the root nothing moves, but the key is still
        // consumed and does not reach the base class.
        if (QTreeWidgetItem* item = currentItem(); item && item->parent()) {
            clearSelection();
            setCurrentItem(item->parent());
            item->parent()->setSelected(true);
        }
        return;
    }
    // Enter opens an item as a double click does, and says why when it may not; on a group it
    // folds or unfolds.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !m_rightsMode) {
        if (QTreeWidgetItem* item = selectedItems().isEmpty() ? nullptr : currentItem()) {
            // The type is looked up only for items with children; a leaf is opened without asking
            // OpensOnDoubleClick.
            CQoDataType* type = item->childCount() > 0 ? ItemDataType(item) : nullptr;
            if (item->childCount() == 0 || (type && type->OpensOnDoubleClick(item)))
                OpenOrSayWhyNot();
            else
                item->setExpanded(!item->isExpanded());
            return;
        }
    }
    CQoTreeCtrl::keyPressEvent(event);
}

void CQoDTTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    // An item whose module opens it on a double click, although items lie below it (a report
    // with its sub-tables), opens instead of folding.
    QTreeWidgetItem* item = event->button() == Qt::LeftButton ? itemAt(event->position().toPoint()) : nullptr;
    // A click with another button, on empty space, on a leaf or in rights mode leaves the type
    // null, and the base class handles the event.
    CQoDataType* type = item && item->childCount() > 0 && !m_rightsMode ? ItemDataType(item) : nullptr;
    if (!type || !type->OpensOnDoubleClick(item)) {
        CQoTreeCtrl::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    // OpenOrSayWhyNot takes no item, so the clicked one has to be made current first.
    setCurrentItem(item);
    OpenOrSayWhyNot();
}

// Only collects the text; RenameModule rejects an empty or unchanged name and does the storing.
CQoDTDlg::CQoDTDlg(const QString& name, QWidget* parent)
    : CQoDlg(718, parent)
    , m_edit(new QLineEdit(name, this))
{
    setWindowTitle(QStringLiteral("修改软件模块名称"));
    SetCtrlId(m_edit, 1064);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("软件模块名称："), this));
    row->addWidget(m_edit);
    auto* buttons = new QHBoxLayout;
    const QoOkCancelButtons closing = AddOkCancelButtons(buttons, this, QStringLiteral("&S.确认"));
    connect(closing.ok, &QPushButton::clicked, this, &CQoDlg::OnOK);
    connect(closing.cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
}

QString CQoDTDlg::Name() const
{
    return m_edit->text();
}

CQoDTBox::CQoDTBox(QWidget* parent)
    : QDockWidget(QStringLiteral("软件功能框"), parent)
    , m_tree(new CQoDTTree(this))
{
    // QMainWindow finds docks by object name when it restores a saved layout, so a new name here
    // would no longer match an older layout.
    setObjectName(QStringLiteral("CQoDTBox"));
    SetCtrlId(this, 43175);
    // Starting from the tree's own font keeps its family and style; only the size is changed.
    QFont font = m_tree->font();
    font.setPixelSize(18);
    m_tree->setFont(font);
    m_tree->Reload();
    setWidget(m_tree);
}
