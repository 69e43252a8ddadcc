/*
 * Implements a tree control with three-state check boxes, search by typed characters, keyboard and
 * menu commands, and selection by text or key. Key presses and menu choices meet in RunCommand,
 * while IsCmdEnabled decides what is greyed in the menu and which keys take effect. The typed text
 * lives in m_searchText, which onChar edits and find next reuses until the focus leaves. A check
 * box is the check state of column 0, and a change to it must also be carried to descendants and
 * ancestors to keep the tree consistent.
 */
#include "controls/lists/QoTreeCtrl.h"

#include "controls/app/Calculators.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CommandStates.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/CtrlFonts.h"
#include "controls/app/KelApp.h"
#include "controls/dialogs/QoDlg.h"
#include "controls/lists/ResourceIcons.h"
#include "foundation/util/CharClass.h"
#include "foundation/util/CommandRefusal.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/PinyinInitials.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace {
// Holds the image index beside the icon, since the index cannot be read back from a QIcon.
constexpr int kTreeImageRole = Qt::UserRole + 71;

QTreeWidgetItem* firstTopLevel(QTreeWidget* tree)
{
    return tree->topLevelItemCount() > 0 ? tree->topLevelItem(0) : nullptr;
}

// The siblings of an item, top-level items included.
QList<QTreeWidgetItem*> siblingsOf(QTreeWidgetItem* item)
{
    QList<QTreeWidgetItem*> out;
    QTreeWidgetItem* parent = item->parent();
    QTreeWidget* tree = item->treeWidget();
    const int n = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < n; ++i)
        out << (parent ? parent->child(i) : tree->topLevelItem(i));
    return out;
}

// Does not clear other selected items itself, so callers that need a single selection in a
// multi-selection tree call clearSelection first. The explicit setSelected is needed because
// setCurrentItem selects only as the selection mode allows.
void selectOnly(QTreeWidget* tree, QTreeWidgetItem* item)
{
    tree->setCurrentItem(item);
    if (item) {
        item->setSelected(true);
        tree->scrollToItem(item);
    }
}
} // namespace

// State images are 0 for no box, 1 unchecked, 2 partly checked and 3 checked. An item whose check
// state was never set has an invalid variant and therefore counts as having no box.
int GetTreeItemStateImage(const QTreeWidgetItem* item)
{
    if (!item)
        return 0;
    const QVariant v = item->data(0, Qt::CheckStateRole);
    if (!v.isValid())
        return 0;
    switch (Qt::CheckState(v.toInt())) {
    case Qt::Unchecked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    case Qt::Checked:
        return 3;
    }
    return 0;
}

void SetTreeItemStateImage(QTreeWidgetItem* item, int image)
{
    if (!item)
        return;
    // The tree toggles and propagates its boxes itself; the view must not toggle them again.
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    switch (image) {
    case 1:
        item->setCheckState(0, Qt::Unchecked);
        break;
    case 2:
        item->setCheckState(0, Qt::PartiallyChecked);
        break;
    case 3:
        item->setCheckState(0, Qt::Checked);
        break;
    default:
        // An invalid variant removes the box altogether, so GetTreeItemStateImage reads 0 again.
        item->setData(0, Qt::CheckStateRole, QVariant());
        break;
    }
}

// Translates the state image to the check value used by callers: 0 off, 1 on, 2 partly, -1 no box.
// The two scales differ, for example image 3 is check value 1.
int GetTreeItemCheck(const QTreeWidgetItem* item)
{
    switch (GetTreeItemStateImage(item)) {
    case 1:
        return 0;
    case 2:
        return 2;
    case 3:
        return 1;
    }
    return -1;
}

// Changes the descendants but not the item itself. A child without a box stays without one, yet
// the descent continues below it, so boxes deeper down are still reached.
void SetTreeSubtreeCheck(QTreeWidget* tree, QTreeWidgetItem* item, int image)
{
    if (!item)
        return;
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        if (GetTreeItemStateImage(child) != 0)
            SetTreeItemStateImage(child, image);
        SetTreeSubtreeCheck(tree, child, image);
    }
}

// Expects the item to carry the given image already and climbs from there. While all boxed
// siblings share the image, the parent takes it too and the climb goes on. With siblings 3, 3 and
// 1 and image 3, the third differs, so the parent and every boxed ancestor become 2.
void UpdateTreeParentCheck(QTreeWidget* tree, QTreeWidgetItem* item, int image)
{
    for (QTreeWidgetItem* cur = item; cur && cur->parent(); cur = cur->parent()) {
        bool differs = false;
        for (QTreeWidgetItem* sib : siblingsOf(cur)) {
            const int img = GetTreeItemStateImage(sib);
            if (sib != cur && img != 0 && img != image)
                differs = true;
        }
        if (differs) {
            for (QTreeWidgetItem* a = cur->parent(); a; a = a->parent())
                if (GetTreeItemStateImage(a) != 0)
                    SetTreeItemStateImage(a, 2);
            // Nothing above can be uniform once one level is mixed, so no further comparison is
            // needed.
            return;
        }
        if (GetTreeItemStateImage(cur->parent()) != 0)
            SetTreeItemStateImage(cur->parent(), image);
    }
}

void SetTreeItemCheck(QTreeWidget* tree, QTreeWidgetItem* item, int check)
{
    // Check values -1, 0, 1 and 2 become images 0, 1, 3 and 2, so value 1 reads images[2], which
    // is 3.
    static const int images[] = {0, 1, 3, 2}; // by check value + 1
    if (!item || check < -1 || check > 2)
        return;
    const int image = images[check + 1];
    SetTreeItemStateImage(item, image);
    // Removing a box leaves the boxes of descendants and ancestors as they are.
    if (image != 0) {
        SetTreeSubtreeCheck(tree, item, image);
        UpdateTreeParentCheck(tree, item, image);
    }
}

// Walks in display order regardless of expansion: first child, then next sibling, then the next
// sibling of the nearest ancestor that has one. Returns null after the last item of the tree,
// which ends the callers' loops.
QTreeWidgetItem* NextTreeItem(QTreeWidgetItem* item)
{
    if (!item)
        return nullptr;
    if (item->childCount() > 0)
        return item->child(0);
    QTreeWidget* tree = item->treeWidget();
    for (QTreeWidgetItem* cur = item; cur; cur = cur->parent()) {
        QTreeWidgetItem* parent = cur->parent();
        const int index = parent ? parent->indexOfChild(cur) : tree->indexOfTopLevelItem(cur);
        const int count = parent ? parent->childCount() : tree->topLevelItemCount();
        if (index + 1 < count)
            return parent ? parent->child(index + 1) : tree->topLevelItem(index + 1);
    }
    return nullptr;
}

// Goes through the whole tree once and takes the first match after the current item, falling back
// to the first match found up to and including it. With matches at positions 2, 5 and 8, a current
// item at 5 leads to 8, and one at 8 wraps round to 2.
bool FindNextTreeItem(const QString& text, QTreeWidget* tree)
{
    QTreeWidgetItem* first = firstTopLevel(tree);
    if (!first)
        return false;
    QTreeWidgetItem* current = tree->currentItem() && tree->currentItem()->isSelected() ? tree->currentItem() : first;
    // Text made of letters alone is compared with the pinyin initials of the items, other text
    // with the item text itself. Both comparisons are case-sensitive and match anywhere in the
    // string.
    const bool initials = IsAllLetters(text);
    auto matches = [&](QTreeWidgetItem* item) {
        const QString t = item->text(0);
        return (initials ? GetPinyinInitials(t) : t).contains(text);
    };
    QTreeWidgetItem* firstMatch = nullptr;
    bool passedCurrent = false;
    for (QTreeWidgetItem* item = first; item; item = NextTreeItem(item)) {
        if (matches(item)) {
            if (passedCurrent) {
                selectOnly(tree, item);
                return true;
            }
            if (!firstMatch)
                firstMatch = item;
        }
        // Set only after the item was tested, so the current item itself can win only through the
        // wrap-round.
        if (item == current)
            passedCurrent = true;
    }
    if (!firstMatch)
        return false;
    selectOnly(tree, firstMatch);
    return true;
}

// Descends one level per path element, taking the first sibling that matches. The selection
// changes only when the whole path was found; a missing element or an empty path leaves it alone.
// Keys can be compared only in a CQoTreeCtrl, so another tree is compared by text.
void SelectTreePath(QTreeWidget* tree, const QStringList& path, bool compareKeys)
{
    auto* qoTree = qobject_cast<CQoTreeCtrl*>(tree);
    QTreeWidgetItem* level = firstTopLevel(tree);
    QTreeWidgetItem* found = nullptr;
    for (const QString& element : path) {
        found = nullptr;
        for (QTreeWidgetItem* item = level; item; ) {
            const QString t = compareKeys && qoTree ? qoTree->GetItemKey(item->text(0)) : item->text(0);
            if (t == element) {
                found = item;
                break;
            }
            QTreeWidgetItem* parent = item->parent();
            const int index = parent ? parent->indexOfChild(item) : tree->indexOfTopLevelItem(item);
            // Past the last sibling both calls return null, which ends the search of this level.
            item = parent ? parent->child(index + 1) : tree->topLevelItem(index + 1);
        }
        if (!found)
            return;
        level = found->childCount() > 0 ? found->child(0) : nullptr;
    }
    if (found) {
        tree->clearSelection();
        found->setExpanded(true);
        selectOnly(tree, found);
    }
}

// The children are detached before they are deleted, and the item itself stays in the tree.
void DeleteChildItems(QTreeWidget* tree, QTreeWidgetItem* item)
{
    if (!item)
        return;
    qDeleteAll(item->takeChildren());
}

// Drops separators at the start, at the end and directly after another separator. Each removal
// changes the neighbours, so the scan starts afresh with a new action list until a pass finds
// nothing. Submenus are not looked into.
void RemoveMenuSeparators(QMenu* menu)
{
    for (bool changed = true; changed;) {
        changed = false;
        const QList<QAction*> actions = menu->actions();
        for (int i = 0; i < actions.size(); ++i) {
            if (actions[i]->isSeparator()
                && (i == 0 || actions[i - 1]->isSeparator() || i == actions.size() - 1)) {
                menu->removeAction(actions[i]);
                changed = true;
                break;
            }
        }
    }
}

// Enables or greys every command of the menu and its submenus.
void EnableMenuCommands(QMenu* menu, const std::function<int(int)>& isEnabled)
{
    for (QAction* a : menu->actions()) {
        // A submenu entry is not a command itself, so the work goes on inside it; actions whose
        // command id is 0 are left untouched.
        if (a->menu())
            EnableMenuCommands(a->menu(), isEnabled);
        else if (const int id = CommandIdOf(a))
            QoUpdateCommandState(a, [&isEnabled, id] { return isEnabled(id) != 0; });
    }
}

// Takes screen coordinates and returns only when the menu has closed, so the caller must keep the
// menu alive until then.
void TrackPopupMenuAt(QWidget* window, QMenu* menu, int x, int y)
{
    menu->exec(QPoint(x, y));
}

CQoTreeCtrl::CQoTreeCtrl(QWidget* parent)
    : QTreeWidget(parent)
{
    m_db = GetKelApp()->GetDb();
    setHeaderHidden(true);
    setProperty(kQoCtrlKindProperty, QStringLiteral("TreeCtrl"));
    m_searchBox.CreateBox(this);
}

CQoTreeCtrl::~CQoTreeCtrl() = default;

// Switching the search off also drops the typed text, so that find next is no longer enabled with
// a leftover.
void CQoTreeCtrl::SetSearchOn(int on)
{
    m_searchOn = on;
    if (!on) {
        m_searchText.clear();
        showSearch(true);
    }
}

QString CQoTreeCtrl::SearchBoxText() const
{
    return m_searchBox.Box() && m_searchBox.Box()->isVisible() ? m_searchBox.ShownText() : QString();
}

// Prepares images, font and background colour but fills no items. Without a registry id there is
// nothing to load the font and colour under, and the tree keeps what it has.
void CQoTreeCtrl::Reload()
{
    SetupImageList();
    int id = 0;
    if (GetRegId(&id)) {
        LoadOrChooseCtrlFont(this, id, false);
        LoadOrChooseCtrlBkColor(this, id, false);
    }
}

void CQoTreeCtrl::SetupImageList()
{
    m_iconIds.clear();
    m_iconIds2.clear();
    FillIconIds();
    // Both lists must run in parallel, because GetIconIndex looks an id up in the first while the
    // pictures come from the second. If the sizes differ, the first list serves for both.
    if (m_iconIds2.size() != m_iconIds.size())
        m_iconIds2 = m_iconIds;
    m_icons.clear();
    // Only the second list is ever shown.
    for (unsigned id : m_iconIds2)
        m_icons << QoResourceIcon(id);
}

int CQoTreeCtrl::GetIconIndex(unsigned iconId) const
{
    return int(m_iconIds.indexOf(iconId));
}

// An index outside the loaded icons shows no picture but is still stored, so GetItemImage returns
// it unchanged.
void CQoTreeCtrl::SetItemImage(QTreeWidgetItem* item, int image)
{
    item->setData(0, kTreeImageRole, image);
    item->setIcon(0, image >= 0 && image < m_icons.size() ? m_icons[image] : QIcon());
}

int CQoTreeCtrl::GetItemImage(QTreeWidgetItem* item) const
{
    const QVariant v = item->data(0, kTreeImageRole);
    return v.isValid() ? v.toInt() : -1;
}

// Tests first what the tree itself can tell, such as selection, clipboard and search text, and
// asks IsCmdAllowed only afterwards. Refusals that a user may wonder about are noted with a
// reason, which OpenOrSayWhyNot can show.
int CQoTreeCtrl::IsCmdEnabled(int id)
{
    using namespace QoCmd;
    switch (id) {
    case Open:
    case Modify:
    case Delete:
    case Copy:
    case Cut:
        // Both tests are needed, since Qt can keep a current item that is not selected.
        if (!currentItem() || selectedItems().isEmpty())
            return QoAllowedOrNoted(false, QStringLiteral("请先在树中选择要操作的项"));
        break;
    case ChooseFont:
    case ChooseBkColor:
        // Font and colour are stored per registry id, so they depend on the id alone and bypass
        // IsCmdAllowed.
        return GetRegId(nullptr) ? 1 : 0;
    case Paste:
        if (!ClipboardHasFormat(GetClipboardFormat()))
            return QoAllowedOrNoted(false, QStringLiteral("剪贴板中没有可粘贴的内容：请先复制或剪切"));
        break;
    case 57640: // find next
        if (topLevelItemCount() == 0 || m_searchText.isEmpty())
            return 0;
        break;
    case SaveAs:
    case PrintSetup:
    case Print:
        return 0;
    default:
        break;
    }
    return IsCmdAllowed(id) ? 1 : 0;
}

// Joins the keys from the top level down to the item without a separator, so keys 1, 02 and 3 give
// 1023. A null item means the selected one.
QString CQoTreeCtrl::GetItemPathText(QTreeWidgetItem* item)
{
    QStringList texts;
    GetSelectedTexts(texts, item);
    QString out;
    for (const QString& t : texts)
        out += GetItemKey(t);
    return out;
}

// Climbs from the item to its root and prepends each text, so the list runs from the top level
// down and fits SelectTreePath. A null item stands for the selected one; with no selection the
// list is empty and the result 0.
int CQoTreeCtrl::GetSelectedTexts(QStringList& texts, QTreeWidgetItem* item)
{
    texts.clear();
    if (!item)
        item = selectedItems().isEmpty() ? nullptr : currentItem();
    for (; item; item = item->parent())
        texts.prepend(item->text(0));
    return int(texts.size());
}

int CQoTreeCtrl::GetSelectedText(QString& text)
{
    QTreeWidgetItem* item = selectedItems().isEmpty() ? nullptr : currentItem();
    text = item ? item->text(0) : QString();
    return item ? 1 : 0;
}

int CQoTreeCtrl::GetCopyTexts(QStringList& texts)
{
    return GetSelectedTexts(texts);
}

void CQoTreeCtrl::OnFindNext()
{
    showSearch(FindNextTreeItem(m_searchText, this));
}

void CQoTreeCtrl::OnRefresh()
{
    if (!IsCmdEnabled(QoCmd::Refresh))
        return;
    // The path is kept as texts because item pointers may not survive FillItems. If the path no
    // longer exists afterwards, SelectTreePath leaves the selection as the refill made it.
    QStringList path;
    GetSelectedTexts(path);
    FillItems();
    if (!path.isEmpty())
        SelectTreePath(this, path, false);
}

void CQoTreeCtrl::OnCalculator()
{
    ShowCalculator(this);
}

void CQoTreeCtrl::OnInterestCalc()
{
    ShowInterestCalculator(this);
}

void CQoTreeCtrl::OnTaxCalculator()
{
    GetKelApp()->ShowIncomeTaxDlg(0, nullptr);
}

// Searches the start item, its later siblings and everything below them, depth first. The first
// match wins, and the ancestors passed on the way are expanded as the recursion returns. A null
// start means the whole tree.
bool CQoTreeCtrl::SelectItemByKey(QTreeWidgetItem* start, const QString& key)
{
    QTreeWidgetItem* item = start ? start : firstTopLevel(this);
    for (; item; ) {
        if (GetItemKey(item->text(0)) == key) {
            item->setExpanded(true);
            clearSelection();
            selectOnly(this, item);
            return true;
        }
        // The child count must be tested first, because a null start would send the recursion back
        // to the top of the tree.
        if (item->childCount() > 0 && SelectItemByKey(item->child(0), key)) {
            item->setExpanded(true);
            return true;
        }
        QTreeWidgetItem* parent = item->parent();
        const int index = parent ? parent->indexOfChild(item) : indexOfTopLevelItem(item);
        item = parent ? parent->child(index + 1) : topLevelItem(index + 1);
    }
    return false;
}

// Follows a code down the tree by consuming one key per level, and replaces it by the joined keys
// of the item reached. For 10203, key 1 leaves 0203 and key 02 leaves 03; if the next level holds
// 01 and 05, a sorted tree stops at 05 and returns 10205. With unsorted set only true prefixes are
// followed, so the same tree gives 102.
void CQoTreeCtrl::SelectByKeyPrefix(QString& code, bool unsorted)
{
    QString rest = code;
    code.clear();
    QTreeWidgetItem* taken = nullptr;
    QList<QTreeWidgetItem*> level;
    for (int i = 0; i < topLevelItemCount(); ++i)
        level << topLevelItem(i);
    while (!level.isEmpty()) {
        QTreeWidgetItem* next = nullptr;
        bool ends = false;
        for (int i = 0; i < level.size(); ++i) {
            const QString key = GetItemKey(level[i]->text(0));
            // An item with an empty key is entered without consuming any of the code, so its
            // children are compared with the same rest.
            if (key.isEmpty() || rest.startsWith(key)) {
                next = level[i];
                break;
            }
            // In a sorted level the first key not below the rest is the nearest one, and the last
            // item serves when all keys are below it. Either way the descent ends there.
            if (!unsorted && (key >= rest || i == level.size() - 1)) {
                next = level[i];
                ends = true;
                break;
            }
        }
        if (!next)
            break;
        const QString key = GetItemKey(next->text(0));
        next->setExpanded(true);
        code += key;
        taken = next;
        if (ends)
            break;
        rest = rest.mid(key.size());
        level.clear();
        for (int i = 0; i < next->childCount(); ++i)
            level << next->child(i);
    }
    if (taken) {
        clearSelection();
        selectOnly(this, taken);
    }
}

void CQoTreeCtrl::SelectPath(const QStringList& keys)
{
    SelectTreePath(this, keys, true);
}

int CQoTreeCtrl::GetRegName(int& id)
{
    id = 0;
    return 0;
}

// Takes the id a derived tree supplies through GetRegName, otherwise the template id of the dialog
// the tree stands in. Pass null to learn only whether there is an id.
int CQoTreeCtrl::GetRegId(int* id)
{
    int value = 0;
    if (!GetRegName(value)) {
        auto* dlg = qobject_cast<CQoDlg*>(window());
        value = dlg && dlg != static_cast<QWidget*>(this) ? dlg->TemplateId() : 0;
    }
    if (id)
        *id = value;
    return value != 0 ? 1 : 0;
}

void CQoTreeCtrl::SetRootChecks(int check)
{
    if (check != 0 && check != 1)
        return;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (GetTreeItemCheck(topLevelItem(i)) != check)
            SetTreeItemCheck(this, topLevelItem(i), check);
}

// Returns the value shared by all top-level items, 2 when they differ and 0 for an empty tree.
// Roots that all lack a box give -1.
int CQoTreeCtrl::GetRootChecks()
{
    if (topLevelItemCount() == 0)
        return 0;
    const int first = GetTreeItemCheck(topLevelItem(0));
    for (int i = 1; i < topLevelItemCount(); ++i)
        if (GetTreeItemCheck(topLevelItem(i)) != first)
            return 2;
    return first;
}

// A partly checked item becomes checked, as an unchecked one does; only a fully checked item is
// cleared. The item is set before its ancestors are recomputed, since that step relies on its new
// image.
void CQoTreeCtrl::toggleCheck(QTreeWidgetItem* item)
{
    const int image = GetTreeItemStateImage(item) == 3 ? 1 : 3;
    SetTreeItemStateImage(item, image);
    SetTreeSubtreeCheck(this, item, image);
    UpdateTreeParentCheck(this, item, image);
}

// Asks CanChangeCheck before touching anything and calls OnCheckChanged only once the whole tree
// is up to date, so the handler sees final states. False means that there is no box or the change
// was refused.
bool CQoTreeCtrl::ClickCheckBox(QTreeWidgetItem* item)
{
    if (!item || GetTreeItemStateImage(item) == 0)
        return false;
    const int before = GetTreeItemCheck(item);
    if (!CanChangeCheck(item, before))
        return false;
    toggleCheck(item);
    const int after = GetTreeItemCheck(item);
    if (after != before)
        OnCheckChanged(item, after);
    return true;
}

bool CQoTreeCtrl::hitsCheckBox(const QPoint& pos, QTreeWidgetItem** hit)
{
    const QModelIndex index = indexAt(pos);
    QTreeWidgetItem* item = itemAt(pos);
    if (!index.isValid() || index.column() != 0 || GetTreeItemStateImage(item) == 0)
        return false;
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    opt.rect = visualRect(index);
    opt.index = index;
    // The style reserves room for the indicator only when this feature is set, and without it
    // there would be no rectangle to test.
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, this);
    *hit = item;
    return box.contains(pos);
}

void CQoTreeCtrl::mousePressEvent(QMouseEvent* e)
{
    QTreeWidgetItem* item = nullptr;
    if (e->button() == Qt::LeftButton && hitsCheckBox(e->position().toPoint(), &item)) {
        // A refused change swallows the press; otherwise the press selects as usual.
        if (!ClickCheckBox(item))
            return;
    }
    QTreeWidget::mousePressEvent(e);
}

void CQoTreeCtrl::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTreeWidget::mouseDoubleClickEvent(e);
    QTreeWidgetItem* item = selectedItems().isEmpty() ? nullptr : currentItem();
    // Only leaves are opened, because a double click on an item with children expands or collapses
    // it by default.
    if (item && item->childCount() == 0)
        OpenOrSayWhyNot();
}

bool CQoTreeCtrl::OpenOrSayWhyNot()
{
    bool allowed = false;
    QString why;
    {
        // The check object lives only while IsCmdEnabled is asked, and its reason is copied out
        // before it goes. It is gone by the time OpenItem runs or the message appears.
        QoCommandCheck check;
        allowed = IsCmdEnabled(QoCmd::Open) != 0;
        why = check.Reason();
    }
    if (allowed) {
        OpenItem();
        return true;
    }
    if (!why.isEmpty())
        QoShowMessage(why, QoMsgKind::Warning);
    return false;
}

void CQoTreeCtrl::sendIfEnabled(int id)
{
    if (IsCmdEnabled(id))
        RunCommand(id);
}

// Sorts keys into commands and search characters. Command keys other than Space and the
// Ctrl+letter ones still reach the base class afterwards, whereas those return at once. X, C, V,
// O, N and M without Ctrl are ordinary search characters.
void CQoTreeCtrl::keyPressEvent(QKeyEvent* e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const int key = e->key();
    bool isCommandKey = true;
    switch (key) {
    case Qt::Key_Space:
        if (!shift) {
            QTreeWidgetItem* item = selectedItems().isEmpty() ? nullptr : currentItem();
            if (item)
                ClickCheckBox(item);
            // A plain space therefore never joins the search text; Shift+Space goes on to the
            // search.
            return; // consumed, even without a box
        }
        isCommandKey = false;
        break;
    case Qt::Key_F5:
        if (!ctrl)
            RunCommand(QoCmd::Refresh);
        break;
    case Qt::Key_F12:
        if (ctrl && shift)
            break;
        RunCommand(ctrl ? QoCmd::InterestCalculator : shift ? QoCmd::IncomeTaxCalculator : QoCmd::Calculator);
        break;
    case Qt::Key_Delete:
        sendIfEnabled(shift ? QoCmd::Cut : QoCmd::Delete);
        break;
    case Qt::Key_Home:
        if (shift)
            sendIfEnabled(QoCmd::Paste);
        else if (ctrl)
            sendIfEnabled(QoCmd::Copy);
        break;
    case Qt::Key_F3:
        sendIfEnabled(57640);
        break;
    case Qt::Key_X:
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_O:
    case Qt::Key_N:
    case Qt::Key_M:
        if (!ctrl) {
            isCommandKey = false;
            break;
        }
        sendIfEnabled(key == Qt::Key_X ? QoCmd::Cut
                      : key == Qt::Key_C ? QoCmd::Copy
                      : key == Qt::Key_V ? QoCmd::Paste
                      : key == Qt::Key_O ? QoCmd::Open
                      : key == Qt::Key_N ? QoCmd::New
                                         : QoCmd::Modify);
        return;
    default:
        isCommandKey = false;
        break;
    }
    if (!isCommandKey && m_searchOn && !e->text().isEmpty() && !(e->modifiers() & Qt::AltModifier)) {
        if (!onChar(e->text().at(0), ctrl))
            return;
    }
    QTreeWidget::keyPressEvent(e);
}

// One typed character of the search; true when the key still gets its default processing.
bool CQoTreeCtrl::onChar(QChar ch, bool ctrl)
{
    bool dflt = false;
    // Typing z and then h gives ZH, and a backspace leaves Z. Any other character, a Ctrl
    // combination or a backspace on empty text clears the search and lets the base class handle
    // the key.
    if (IsTypedSearchChar(ch) && !ctrl) {
        m_searchText = (m_searchText + ch).toUpper();
    } else if (ch == QLatin1Char('\b') && !ctrl && !m_searchText.isEmpty()) {
        m_searchText.chop(1);
    } else {
        m_searchText.clear();
        dflt = true;
    }
    // Empty text counts as found, so the box does not report a failed search when there is nothing
    // to look for.
    showSearch(m_searchText.isEmpty() ? true : FindNextTreeItem(m_searchText, this));
    return dflt;
}

void CQoTreeCtrl::showSearch(bool found)
{
    m_searchBox.Show(m_searchText, found ? 1 : 0);
}

void CQoTreeCtrl::ClearSearch()
{
    m_searchText.clear();
    showSearch(true);
}

void CQoTreeCtrl::focusOutEvent(QFocusEvent* e)
{
    // Opening a popup such as the context menu also takes the focus. Clearing the text then would
    // leave find next greyed in that very menu, since it needs a search text.
    if (e->reason() != Qt::PopupFocusReason)
        ClearSearch();
    QTreeWidget::focusOutEvent(e);
}

void CQoTreeCtrl::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::EnabledChange && !isEnabled() && m_searchBox.Box())
        m_searchBox.Box()->hide();
    QTreeWidget::changeEvent(e);
}

// Returns true for each id the tree handles, even if nothing came of it, and false for ids left to
// others. Apart from font, colour and refresh, enablement is not tested here, so callers test it
// beforehand where it matters.
bool CQoTreeCtrl::RunCommand(int id)
{
    using namespace QoCmd;
    switch (id) {
    case Delete:
        OnDelete();
        return true;
    case New:
        AddItem();
        return true;
    case Modify:
        ModifyItem();
        return true;
    case Open:
        OpenItem();
        return true;
    case Copy:
        OnEditCopy();
        return true;
    case Cut:
        OnEditCut();
        return true;
    case Paste:
        OnEditPaste();
        return true;
    case 57640:
        OnFindNext();
        return true;
    case Refresh:
        OnRefresh();
        return true;
    case Calculator:
        OnCalculator();
        return true;
    case InterestCalculator:
        OnInterestCalc();
        return true;
    case IncomeTaxCalculator:
        OnTaxCalculator();
        return true;
    case ChooseFont:
    case ChooseBkColor:
        if (int regId = 0; IsCmdEnabled(id) && GetRegId(&regId)) {
            if (id == ChooseFont)
                LoadOrChooseCtrlFont(this, regId, true);
            else
                LoadOrChooseCtrlBkColor(this, regId, true);
        }
        return true;
    default:
        return false;
    }
}

std::unique_ptr<QMenu> CQoTreeCtrl::PrepareContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    AddMenuCommand(menu.get(), QoCmd::New, QStringLiteral("新增(&N)...\tCtrl+N"));
    AddMenuCommand(menu.get(), QoCmd::Open, QStringLiteral("打开(&O)...\tCtrl+O"));
    AddMenuCommand(menu.get(), QoCmd::Modify, QStringLiteral("修改(&S)...\tCtrl+M"));
    AddMenuCommand(menu.get(), QoCmd::Delete, QStringLiteral("删除(&R)\tDelete"));
    menu->addSeparator();
    AddMenuCommand(menu.get(), QoCmd::Cut, QStringLiteral("剪切(&T)\tCtrl+X"));
    AddMenuCommand(menu.get(), QoCmd::Copy, QStringLiteral("复制(&C)\tCtrl+C"));
    AddMenuCommand(menu.get(), QoCmd::Paste, QStringLiteral("粘贴(&P)\tCtrl+V"));
    menu->addSeparator();
    AddMenuCommand(menu.get(), 57640, QStringLiteral("查找下一个(&E)\tF3"));
    AddMenuCommand(menu.get(), QoCmd::Refresh, QStringLiteral("刷新\tF5"));
    menu->addSeparator();
    AddMenuCommand(menu.get(), QoCmd::ChooseFont, QStringLiteral("字体 ..."));
    AddMenuCommand(menu.get(), QoCmd::ChooseBkColor, QStringLiteral("背景色 ..."));
    QMenu* tools = menu->addMenu(QStringLiteral("工具(&T)"));
    AddMenuCommand(tools, QoCmd::Calculator, QStringLiteral("计算器(&B)\tF12"));
    AddMenuCommand(tools, QoCmd::InterestCalculator, QStringLiteral("计息器\tCtrl+F12"));
    AddMenuCommand(tools, QoCmd::IncomeTaxCalculator, QStringLiteral("薪酬计税器\tShift+F12"));
    // Derived trees change the menu before separators are tidied and states are set, so that their
    // entries are covered by both steps.
    BuildContextMenu(menu.get());
    RemoveMenuSeparators(menu.get());
    EnableMenuCommands(menu.get(), [this](int id) { return IsCmdEnabled(id); });
    // A menu also emits triggered for actions of its submenus, so this one connection serves the
    // tools commands too.
    connect(menu.get(), &QMenu::triggered, this, [this](QAction* a) {
        if (const int id = CommandIdOf(a))
            RunCommand(id);
    });
    return menu;
}

void CQoTreeCtrl::contextMenuEvent(QContextMenuEvent* e)
{
    if (!m_contextMenuOn)
        return;
    // Only a mouse click moves the selection to the item under the pointer; the menu key keeps it.
    // This happens before the menu is prepared, because the enabled states depend on the
    // selection.
    if (e->reason() == QContextMenuEvent::Mouse)
        if (QTreeWidgetItem* item = itemAt(e->pos())) {
            // Reselecting the item already chosen would tell the owner of a change that is
            // none, and the owner may reset what it shows for that item (a typed password).
            const QList<QTreeWidgetItem*> selected = selectedItems();
            if (selected.size() != 1 || selected.first() != item || currentItem() != item) {
                clearSelection();
                selectOnly(this, item);
            }
        }
    auto menu = PrepareContextMenu();
    TrackPopupMenuAt(this, menu.get(), e->globalPos().x(), e->globalPos().y());
}
