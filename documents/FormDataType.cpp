/*
 * Keeps a module's list of function-tree items, draws it as tree nodes and carries out the
 * commands on them. FillTree rebuilds the list, from the module's definitions through the stored
 * templates and the rights to the pruning of empty groups, and then makes the nodes. A node
 * carries just key, flag and number, and FindItem leads from it back to its entry. Commands that
 * change templates work in a transaction and then refresh the tree and find the node again by flag
 * and number. A rebuild replaces the entries, so a pointer to one must not be kept across a
 * refresh.
 */
#include "documents/FormDataType.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/lists/QoTreeCtrl.h"
#include "documents/DocTemplate.h"
#include "documents/FormList.h"
#include "documents/PageSet.h"
#include "documents/VrlDoc.h"
#include "foundation/util/CommandRefusal.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/MessageSink.h"
#include "shell/AppAccessors.h"
#include "shell/NoMenu.h"
#include "shell/QoApp.h"
#include "shell/QoDTTree.h"
#include "shell/QoLog.h"

#include <QMenu>
#include <functional>
#include <QSet>
#include <QTreeWidget>

namespace {

constexpr int kLogTemplate = 14;
constexpr int kTreeImageFolder = 0;

// With enabledOnly false, modules that are switched off are included too; the searches for numbers
// in use rely on that.
QList<CFormDataType*> formModules(bool enabledOnly)
{
    QList<CFormDataType*> out;
    if (CQoApp* app = GetQoApp()) {
        for (CQoDataType* type : app->DataTypes()) {
            auto* forms = dynamic_cast<CFormDataType*>(type);
            if (forms && (!enabledOnly || forms->IsEnabled()))
                out << forms;
        }
    }
    return out;
}

CQoDTTree* functionTreeOf(QTreeWidget* tree)
{
    // A null tree, or one of another class, falls back to the application's function tree.
    auto* dt = qobject_cast<CQoDTTree*>(tree);
    return dt ? dt : GetFunctionTree();
}

QTreeWidgetItem* selectedTreeItem()
{
    // Qt can keep a current item while nothing is selected, so the selection is tested first and
    // commands do not act on an unselected node.
    CQoDTTree* tree = GetFunctionTree();
    if (!tree || tree->selectedItems().isEmpty())
        return nullptr;
    return tree->currentItem();
}

// A module node is a child of the tree's root.
bool isModuleNode(const QTreeWidgetItem* item)
{
    return item && item->parent() && !item->parent()->parent();
}

QString copyName(const QString& name)
{
    // The prefix is not doubled, so a copy of a copy bears the same name as the first copy.
    return name.startsWith(QStringLiteral("复件")) ? name : QStringLiteral("复件 ") + name;
}

struct StoredTemplate {
    int flag = 0;
    int number = 0;
    QString title;
};

QList<StoredTemplate> storedTemplates(CQodbs* db)
{
    QList<StoredTemplate> out;
    if (!db || !db->IsOpen())
        return out;
    CQoFormList reader;
    QList<CQords> rows;
    // -1 leaves flag and number open, so the templates of every kind come in one read. When it
    // fails the list is empty, and ExpandTemplates leaves the defined items as they are.
    if (reader.LoadRows(db, rows, -1, -1) < 0)
        return out;
    // The titles read as a table document's would, without a unit: "#co_name" stands for
    // nothing. The variables are made once for all titles.
    CVrlDoc variables;
    variables.SetDb(db);
    DefineSystemVariables(variables);
    variables.SetVariable(QStringLiteral("#co_name"), QString(), QStringLiteral("主体名"));
    for (const CQords& row : rows) {
        CQoFormList t;
        static_cast<CQords&>(t) = row;
        out << StoredTemplate{t.Flag(), t.FormNumber(), variables.ExpandVariables(t.GetName())};
    }
    return out;
}

} // namespace

// ----------------------------------------------------------------------------- module side

int CFormDataType::IsCommandVisible(int)
{
    return 1;
}

void CFormDataType::DefineTreeItems() { }

int CFormDataType::ExecuteTreeCommand(int, int)
{
    return 0;
}

// ApplyRights asks this for items with an icon; groups count as available without being asked.
bool CFormDataType::IsItemAvailable(const CQoOpenRequest&)
{
    return true;
}

void CFormDataType::AddTemplateNode(int key, int flag, int parentKey, bool documentItem, int number,
                                    const QString& caption, const QString& title, bool noNew,
                                    const QString& rightCode, int icon, bool captionFromTemplate)
{
    CQoOpenRequest item;
    item.module = ModuleId();
    item.key = key;
    // Passing -1 for the flag makes it equal to the key.
    item.flag = flag == -1 ? key : flag;
    item.parentKey = parentKey;
    item.documentItem = documentItem ? 1 : 0;
    item.number = number;
    item.caption = caption;
    item.title = title.isEmpty() ? caption : title;
    item.noNew = noNew ? 1 : 0;
    // A two-character code belongs to this module and gets its number in front: "03" in module 7
    // becomes "0703", which ApplyRights splits into 7 and 3.
    item.rightCode = rightCode.size() == 2 ? QStringLiteral("%1").arg(ModuleId(), 2, 10, QLatin1Char('0')) + rightCode
                                           : rightCode;
    item.icon = icon;
    item.captionFromTemplate = captionFromTemplate ? 1 : 0;
    // The number of copies comes from the registered template, so RegisterDocTemplate must run
    // before the nodes are defined; without a template the item allows no copies.
    const CQoDocTemplate* docTemplate = documentItem ? FindTemplate(key) : nullptr;
    item.copiesAllowed = docTemplate ? docTemplate->CopiesAllowed() : 0;
    m_items << item;
}

void CFormDataType::RegisterDocTemplate(CQoDocTemplate* docTemplate)
{
    // Ownership passes at once. When the key is registered already, the new template is deleted on
    // return, so the caller must not use the pointer after the call.
    std::unique_ptr<CQoDocTemplate> owned(docTemplate);
    if (!owned || FindTemplate(owned->Key()))
        return;
    owned->SetModuleId(ModuleId());
    AddDocTemplate(std::move(owned));
}

const CQoOpenRequest* CFormDataType::FindItem(const QTreeWidgetItem* item) const
{
    // Null for a module node and for a node without a key. The result points into m_items and
    // lasts until the list next changes.
    if (!item || isModuleNode(item) || !item->data(0, KeyRole).isValid())
        return nullptr;
    const int key = item->data(0, KeyRole).toInt();
    const int flag = item->data(0, FlagRole).toInt();
    const int number = item->data(0, NumberRole).toInt();
    for (const CQoOpenRequest& entry : m_items) {
        if (entry.key == key && entry.flag == flag && entry.number == number)
            return &entry;
    }
    return nullptr;
}

// ----------------------------------------------------------------------------- the item list

void CFormDataType::RebuildTree()
{
    m_items.clear();
    // Folder keys count up from here, from 20700 in module 7. Starting over at each rebuild gives
    // the same folders the same keys while the items stay the same.
    m_nextGroupKey = (ModuleId() + 200) * 100;
    DefineTreeItems();
    // The order matters: copies must be in the list before rights are judged, and groups are
    // pruned last because removing hidden items can empty them.
    ExpandTemplates();
    ApplyRights();
    PruneEmptyGroups(0);
}

void CFormDataType::ExpandTemplates()
{
    CQoApp* app = GetQoApp();
    const QList<StoredTemplate> stored = storedTemplates(app ? app->GetDb() : nullptr);
    for (qsizetype i = 0; i < m_items.size();) {
        if (!m_items[i].documentItem) {
            ++i;
            continue;
        }
        // A copy, since the inserts below move the entries. It also keeps the defined caption for
        // the folder, before stored titles change the items.
        const CQoOpenRequest original = m_items[i];
        // A run is the stretch of neighbouring items with the same flag. Stored templates are
        // matched within it by number, and runEnd moves along with each insert.
        qsizetype runEnd = i;
        while (runEnd + 1 < m_items.size() && m_items[runEnd + 1].flag == original.flag)
            ++runEnd;
        for (const StoredTemplate& t : stored) {
            if (t.flag != original.flag)
                continue;
            qsizetype match = -1;
            for (qsizetype j = i; j <= runEnd && match < 0; ++j) {
                if (m_items[j].number == t.number)
                    match = j;
            }
            if (match >= 0) {
                CQoOpenRequest& entry = m_items[match];
                entry.title = t.title;
                if (entry.captionFromTemplate)
                    entry.caption = t.title;
            } else if (original.copiesAllowed) {
                // A stored number that no definition names becomes a further item, which takes its
                // icon, right code and other settings from the first of the run.
                CQoOpenRequest copy = m_items[i];
                copy.number = t.number;
                copy.caption = t.title;
                copy.title = t.title;
                m_items.insert(++runEnd, copy);
            }
        }
        // A run of more than one goes under a folder put in its place. With an item at 4 and two
        // copies, runEnd is 6; the folder takes 4, the items move to 5 to 7, and the scan goes on
        // at 8.
        if (original.copiesAllowed && runEnd > i) {
            CQoOpenRequest folder = original;
            // Key and flag are both new, so the folder is not mistaken for one of its templates
            // when items are looked up by flag.
            folder.key = folder.flag = m_nextGroupKey++;
            folder.icon = 0;
            folder.documentItem = 0;
            m_items.insert(i, folder);
            ++runEnd;
            int cleared = 0;
            for (qsizetype j = i + 1; j <= runEnd; ++j) {
                m_items[j].parentKey = folder.key;
                if (!m_items[j].captionFromTemplate)
                    ++cleared;
            }
            // Items with captions of their own keep them when there is more than one such item; a
            // single one shows its stored title like the rest.
            for (qsizetype j = i + 1; j <= runEnd; ++j) {
                if ((m_items[j].captionFromTemplate || cleared <= 1) && !m_items[j].title.isEmpty())
                    m_items[j].caption = m_items[j].title;
            }
            // The folder already bears the defined caption, so the first item below it shows its
            // title in any case.
            if (!m_items[i + 1].title.isEmpty())
                m_items[i + 1].caption = m_items[i + 1].title;
        }
        i = runEnd + 1;
    }
}

void CFormDataType::ApplyRights()
{
    CKelApp* app = GetKelApp();
    CQoDTTree* tree = GetFunctionTree();
    // In rights mode the tree shows the menu rights of the operator it names; otherwise it shows
    // what the current operator may use himself.
    const bool menuRights = tree && tree->RightsMode();
    m_deniedEntries.clear();
    if (menuRights) {
        CQoApp* qoApp = GetQoApp();
        QList<CQords> rows;
        if (qoApp && qoApp->GetDb() && CNoMenu().LoadRows(qoApp->GetDb(), tree->OperatorCode(), rows) >= 0) {
            for (const CQords& row : rows) {
                CNoMenu entry;
                static_cast<CQords&>(entry) = row;
                m_deniedEntries << entry.EntryText();
            }
        }
    }
    for (CQoOpenRequest& item : m_items) {
        if (item.rightCode.isEmpty())
            item.rightGranted = 1;
        else
            item.rightGranted = app->CheckModuleRight(item.rightCode.left(2).toInt(), item.rightCode.mid(2).toInt(), 0)
                ? 1
                : 0;
        item.visible = IsCommandVisible(item.flag) ? 1 : 0;
        item.available = !item.icon || IsItemAvailable(item) ? 1 : 0;
        // In rights mode denied items stay in the list, because their node is needed to tick them
        // again; FillTree shows them unticked instead.
        if (!menuRights && item.visible && isDenied(item))
            item.visible = 0;
    }
    m_items.removeIf([](const CQoOpenRequest& item) { return !item.visible; });
}

bool CFormDataType::isDenied(const CQoOpenRequest& item) const
{
    CQoDTTree* tree = GetFunctionTree();
    const bool menuRights = tree && tree->RightsMode();
    CQoApp* app = GetQoApp();
    const QString opr = menuRights ? tree->OperatorCode() : (app ? app->SysTab().Operator().GetCode() : QString());
    // The administrator never loses the operators' management to himself.
    if (item.module == 0 && item.flag == 10005 && opr == QStringLiteral("101"))
        return false;
    // The text must be spelt as EntryText spells the stored entries, for instance "7/1203/2" for
    // module 7, flag 1203 and number 2.
    if (menuRights)
        return m_deniedEntries.contains(QStringLiteral("%1/%2/%3").arg(item.module).arg(item.flag).arg(item.number));
    return app && !app->SysTab().Operator().IsMenuAllowed(item.module, item.flag, item.number);
}

void CFormDataType::PruneEmptyGroups(int parentKey)
{
    for (qsizetype i = 0; i < m_items.size();) {
        if (m_items[i].parentKey != parentKey) {
            ++i;
            continue;
        }
        if (m_items[i].icon == 0) {
            const int key = m_items[i].key;
            // Inner groups go first, so a group that held nothing but empty groups is found empty
            // as well and removed.
            PruneEmptyGroups(key);
            const bool hasChild = std::any_of(m_items.begin(), m_items.end(),
                                              [key](const CQoOpenRequest& e) { return e.parentKey == key; });
            if (!hasChild) {
                m_items.removeAt(i);
                // The removal has shifted the entries, so the level is scanned again from its
                // start. Groups that still have children pass the second time unchanged.
                i = 0;
                continue;
            }
        }
        ++i;
    }
}

// ----------------------------------------------------------------------------- the tree

void CFormDataType::AddTreeImages(QList<int>& imageIds)
{
    QList<CQoOpenRequest> kept;
    // The definitions are run on an empty list just to collect their icons, and the real list is
    // put back afterwards, so entries behind nodes already shown survive. Copies need no look of
    // their own, as they inherit the icon.
    std::swap(kept, m_items);
    DefineTreeItems();
    for (const CQoOpenRequest& item : std::as_const(m_items)) {
        if (item.icon && !imageIds.contains(item.icon))
            imageIds << item.icon;
    }
    std::swap(kept, m_items);
}

int CFormDataType::GetClipboardFormat()
{
    return 519;
}

int CFormDataType::GetItemText(QStringList& texts, QTreeWidgetItem* item)
{
    const CQoOpenRequest* entry = FindItem(item);
    if (!entry || !entry->documentItem || !entry->rightGranted || !entry->copiesAllowed)
        return 0;
    // Gives flag and number parted by a blank, such as "1203 2"; PasteTemplates takes the text
    // apart again in that form. Folders yield nothing, not being document items.
    texts = QStringList(QStringLiteral("%1 %2").arg(entry->flag).arg(entry->number));
    return int(texts.size());
}

void CFormDataType::FillTree(QTreeWidget* tree, QTreeWidgetItem* top)
{
    if (!tree || !top || !IsEnabled())
        return;
    RebuildTree();
    auto* ctrl = qobject_cast<CQoTreeCtrl*>(tree);
    CQoDTTree* dt = qobject_cast<CQoDTTree*>(tree);
    const bool menuRights = dt && dt->RightsMode();
    tree->setUpdatesEnabled(false);
    // A std::function, so that the lambda can call itself for the level below.
    std::function<void(QTreeWidgetItem*, int)> addChildren = [&](QTreeWidgetItem* parent, int parentKey) {
        for (const CQoOpenRequest& entry : std::as_const(m_items)) {
            if (entry.parentKey != parentKey)
                continue;
            auto* node = new QTreeWidgetItem(parent, QStringList(entry.caption));
            node->setData(0, KeyRole, entry.key);
            node->setData(0, FlagRole, entry.flag);
            node->setData(0, NumberRole, entry.number);
            if (ctrl)
                ctrl->SetItemImage(node, entry.icon ? ctrl->GetIconIndex(unsigned(entry.icon)) : kTreeImageFolder);
            // In rights mode the tick tells whether the menu entry is allowed to the operator
            // shown; otherwise it tells whether the user holds the right to the item.
            const bool on = menuRights ? !isDenied(entry) : entry.rightGranted != 0;
            SetTreeItemStateImage(node, on ? 3 : 1);
            if (!menuRights && !entry.available) {
                node->setFlags(node->flags() & ~Qt::ItemIsEnabled);
                // A greyed item says why it does not open.
                node->setToolTip(0, QStringLiteral("本程序未提供“%1”").arg(entry.caption));
            }
            // An entry that names itself as its parent would otherwise recurse without end.
            if (entry.key != parentKey)
                addChildren(node, entry.key);
        }
    };
    addChildren(top, 0);
    tree->setUpdatesEnabled(true);
}

void CFormDataType::OnContextMenu(QMenu* menu, int restrictAll)
{
    if (!menu)
        return;
    QAction* refresh = FindMenuCommand(menu, QoCmd::Refresh);
    QAction* add = MakeCommandAction(menu, AddTemplateCommand, QStringLiteral("增加文档模板(&A)"));
    // Qt appends when the action to insert before is null, so the command is added even to a menu
    // without a refresh.
    menu->insertAction(refresh, add);
    menu->insertSeparator(refresh);
    if (restrictAll) {
        // actions() returns a copy of the list, so removing in the loop does not disturb it. The
        // command added above goes as well; separators stay.
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator())
                menu->removeAction(action);
        }
    }
}

int CFormDataType::IsCommandEnabled(int commandId, int)
{
    const QTreeWidgetItem* treeItem = selectedTreeItem();
    const bool top = isModuleNode(treeItem);
    const CQoOpenRequest* item = top ? nullptr : FindItem(treeItem);
    if (!top && !item)
        return 0;
    if (item && !item->available && commandId != QoCmd::Refresh)
        return QoAllowedOrNoted(false, QStringLiteral("“%1”在本程序中还不能使用").arg(item->caption));
    // Why a new or an open is grey, for the tip of the greyed command.
    const auto usable = [&] {
        // The top is tested first because item is null on a module node; the cases below keep to
        // the same order for that reason.
        if (top || !item->icon)
            return QoAllowedOrNoted(false, QStringLiteral("“%1”是功能分组：请展开它，选择其中的一项").arg(treeItem->text(0)));
        return QoAllowedOrNoted(item->rightGranted != 0, QStringLiteral("您没有“%1”的操作权限！").arg(item->caption));
    };
    switch (commandId) {
    case QoCmd::New:
        return usable()
                && QoAllowedOrNoted(item->documentItem && !item->noNew,
                                    QStringLiteral("“%1”不能新建，请用“打开”").arg(item->caption))
            ? 1
            : 0;
    case QoCmd::Open:
        return usable() ? 1 : 0;
    case QoCmd::Modify:
        return top ? 1 : 0;
    case QoCmd::Delete:
        return !top && item->rightGranted && item->icon && item->documentItem ? 1 : 0;
    case AddTemplateCommand:
    case QoCmd::Copy:
        return !top && item->rightGranted && item->documentItem && item->copiesAllowed ? 1 : 0;
    case QoCmd::Cut:
        return 0;
    default:
        return 1;
    }
}

bool CFormDataType::MayOpenTreeItem(const QTreeWidgetItem* treeItem)
{
    const CQoOpenRequest* item = FindItem(treeItem);
    return item && item->icon && item->available && item->rightGranted;
}

int CFormDataType::OnCommand(int commandId, int)
{
    // 0 tells that the command was dealt with here, whether or not anything changed; 1 is given
    // for commands not handled here.
    switch (commandId) {
    case AddTemplateCommand:
        AddTemplateCopy(selectedTreeItem());
        return 0;
    case QoCmd::Paste:
        PasteTemplates();
        return 0;
    default:
        return 1;
    }
}

int CFormDataType::OnTreeNew(QTreeWidgetItem* item)
{
    return OpenTreeItem(item, 0);
}

int CFormDataType::OnTreeOpen(QTreeWidgetItem* item)
{
    return OpenTreeItem(item, 1);
}

int CFormDataType::OpenTreeItem(QTreeWidgetItem* treeItem, int mode)
{
    const CQoOpenRequest* found = FindItem(treeItem);
    if (!found || !found->icon || !found->rightGranted || !found->available)
        return 0;
    // Worked on as a copy, since a refresh while the document opens or the command runs would
    // rebuild the list and leave found dangling.
    const CQoOpenRequest item = *found;
    if (item.documentItem) {
        if (item.noNew && mode == 0)
            return 0;
        CQoDocTemplate* docTemplate = FindTemplate(item.key);
        if (!docTemplate)
            return 0;
        return docTemplate->OpenForRequest(item, mode, true, nullptr) ? 1 : 0;
    }
    // An item that is no document has nothing to create; opening it runs its command, and 1 is
    // returned whatever the command gave.
    if (mode == 0)
        return 0;
    ExecuteTreeCommand(item.key, item.flag);
    if (CQoDTTree* tree = GetFunctionTree())
        tree->OnRefresh();
    return 1;
}

const CQoOpenRequest* CFormDataType::actionItem(const QTreeWidgetItem* treeItem, bool needsCopies) const
{
    if (!treeItem || isModuleNode(treeItem))
        return nullptr;
    const CQoOpenRequest* item = FindItem(treeItem);
    const auto usable = [needsCopies](const CQoOpenRequest* e) {
        return e && e->rightGranted && e->documentItem && (!needsCopies || e->copiesAllowed);
    };
    // A folder stands for its first child, so adding a copy on the folder copies the first
    // template of the run. A group without children gives null.
    if (item && !item->icon && treeItem->childCount() > 0) {
        const CQoOpenRequest* first = FindItem(treeItem->child(0));
        return usable(first) && first->icon ? first : nullptr;
    }
    return usable(item) && item->icon ? item : nullptr;
}

void CFormDataType::RefreshAndSelect(int flag, int number)
{
    RefreshTree();
    // The node is looked up after the refresh by flag and number, and exactly: when that template
    // is gone, the selection is not moved to another one.
    if (QTreeWidgetItem* found = SelectTemplateItem(flag, number, true)) {
        if (QTreeWidget* tree = found->treeWidget()) {
            tree->clearSelection();
            tree->setCurrentItem(found);
            found->setSelected(true);
        }
    }
}

int CFormDataType::AddTemplateCopy(QTreeWidgetItem* treeItem)
{
    const CQoOpenRequest* found = actionItem(treeItem, true);
    if (!found)
        return 0;
    const CQoOpenRequest item = *found;
    CQoApp* app = GetQoApp();
    CQodbs* db = app ? app->GetDb() : nullptr;
    if (!db)
        return 0;
    const int number = NextTemplateNumber(db, item.flag);
    if (number < 0) {
        QoShowMessage(db->GetLastError(), QoMsgKind::Error);
        return 0;
    }
    // Asked before the transaction starts, so none is held open while the user decides.
    if (QoAskQuestion(QStringLiteral("真的要增加“%1”的一个复件吗？").arg(item.caption), QoMsgYesNoCancel) != QoAnswerYes) {
        RefreshTree();
        return 0;
    }
    CQoFormList source;
    CQoPageSet pageSet;
    const int loaded = source.LoadTemplate(db, item.flag, item.number, &pageSet);
    if (loaded < 0) {
        QoShowMessage(db->GetLastError(), QoMsgKind::Error);
        return 1;
    }
    source.SetName(copyName(item.caption));
    CQoTransaction trans(db, CQoTransaction::ShowErrors);
    if (!trans)
        return 1;
    // loaded is 0 when nothing is stored for the item, and SaveTemplateAs is told so. The copy and
    // its log entry are committed together or not at all.
    const bool ok = source.SaveTemplateAs(db, item.flag, number, loaded > 0, &pageSet)
        && WriteQoLog(db, 0, kLogTemplate, QStringLiteral("增加“%1”的复件").arg(item.caption)) > 0;
    if (ok && trans.Commit())
        RefreshAndSelect(item.flag, number);
    return 1;
}

int CFormDataType::PasteTemplates()
{
    CQoDTTree* tree = GetFunctionTree();
    CQoApp* app = GetQoApp();
    CQodbs* db = app ? app->GetDb() : nullptr;
    if (!tree || !db)
        return 0;
    QStringList lines;
    QoClipboardSource source;
    if (tree->PasteItems(lines, source) <= 0)
        return 0;
    // A record of another data file comes with that file opened through the ordinary login;
    // without it nothing is pasted.
    CQodbs* sourceDb = source.sameDb ? db : source.other.get();
    if (!sourceDb)
        return 0;
    // Exactly one line of two numbers is accepted, as GetItemText writes it; anything else pastes
    // nothing.
    const QStringList fields = lines.size() == 1 ? lines[0].split(u' ', Qt::SkipEmptyParts) : QStringList();
    bool okFlag = false;
    bool okNumber = false;
    const int flag = fields.size() == 2 ? fields[0].toInt(&okFlag) : 0;
    const int copied = fields.size() == 2 ? fields[1].toInt(&okNumber) : 0;
    if (!okFlag || !okNumber)
        return 0;

    // The entry with number 0 stands for the kind here: without it in an enabled module, or
    // without the right to it, the operator cannot paste templates of that flag.
    const CQoOpenRequest* item = FindEntry(flag, 0);
    if (!item || !item->rightGranted || !item->documentItem || !item->copiesAllowed)
        return 0;
    bool wholeFlag = false;
    if (!item->icon) {
        const QList<CQoOpenRequest> children = CollectChildEntries(item->key);
        if (children.isEmpty() || !children[0].icon || !children[0].rightGranted || !children[0].documentItem
            || !children[0].copiesAllowed)
            return 0;
        // For a group, every stored template of the flag is pasted instead of the one number
        // copied.
        wholeFlag = true;
    }

    int next = NextTemplateNumber(db, flag);
    if (next < 0) {
        QoShowMessage(db->GetLastError(), QoMsgKind::Error);
        return 0;
    }
    CQoFormList reader;
    QList<CQords> rows;
    if (reader.LoadRows(sourceDb, rows, flag, wholeFlag ? -1 : copied) < 0) {
        QoShowMessage(sourceDb->GetLastError(), QoMsgKind::Error);
        return 0;
    }
    QSet<int> used;
    for (const CFormDataType* module : formModules(false)) {
        for (const CQoOpenRequest& e : module->Items()) {
            if (e.flag == flag)
                used << e.number;
        }
    }
    CQoTransaction trans(db, CQoTransaction::ShowErrors);
    if (!trans)
        return 0;
    int pasted = 0;
    int lastNumber = -1;
    bool ok = true;
    for (const CQords& row : std::as_const(rows)) {
        CQoFormList t;
        static_cast<CQords&>(t) = row;
        CQoPageSet pageSet;
        QStringList conditions;
        const int found = t.LoadTemplate(sourceDb, flag, t.FormNumber(), &pageSet, &conditions);
        if (found < 0) {
            ok = false;
            break;
        }
        // A row whose template cannot be found is passed over; unlike a read error it does not
        // undo the others.
        if (found == 0)
            continue;
        int number = t.FormNumber();
        // A number stored here already (a template this operator cannot see among them) is
        // taken as used, or saving would replace that template.
        const int storedHere = db->QueryCount(QStringLiteral("Select Count(*) From %1 Where nFlag=%2 And nForm=%3")
                                                  .arg(t.GetTableName())
                                                  .arg(flag)
                                                  .arg(number));
        // A free number is kept, a taken one is replaced. With 0 to 3 in use next starts at 4: a
        // pasted 2 becomes 4, and a pasted 4 after it finds its number used and becomes 5. Testing
        // for other than 0 makes a negative count block the number too.
        if (used.contains(number) || storedHere != 0)
            number = next++;
        used << number;
        // Within one data file the name gets the copy prefix to tell the two apart; from another
        // file it stays as it was.
        if (source.sameDb)
            t.SetName(copyName(t.GetName()));
        const QString name = t.GetName();
        if (!t.SaveTemplateAs(db, flag, number, true, &pageSet, &conditions)
            || WriteQoLog(db, 0, kLogTemplate, QStringLiteral("复制“%1”").arg(name)) <= 0) {
            ok = false;
            break;
        }
        ++pasted;
        lastNumber = number;
    }
    // One failed template or log entry gives up the whole paste.
    if (!ok || !trans.Commit())
        return 0;
    if (pasted > 0)
        RefreshAndSelect(flag, lastNumber);
    return pasted;
}

int CFormDataType::DeleteItem(QTreeWidgetItem* treeItem)
{
    if (!treeItem || isModuleNode(treeItem))
        return 0;
    const CQoOpenRequest* found = FindItem(treeItem);
    if (!found || !found->icon || !found->rightGranted || !found->documentItem)
        return 0;
    const CQoOpenRequest item = *found;
    if (QoAskQuestion(QStringLiteral("真的要删“%1”吗？").arg(item.caption), QoMsgYesNoCancel) != QoAnswerYes) {
        RefreshTree();
        return 0;
    }
    CQoApp* app = GetQoApp();
    CQodbs* db = app ? app->GetDb() : nullptr;
    if (!db)
        return 0;
    CQoTransaction trans(db, CQoTransaction::ShowErrors);
    if (!trans)
        return 0;
    bool ok = DeleteFormTemplate(item.flag, item.number, db);
    if (ok && item.number == 0) {
        // The next user copy that shows its stored title takes the built-in template's place.
        QTreeWidgetItem* parent = treeItem->parent();
        // Looks at the siblings after the deleted node, in tree order, and stops at the first that
        // is not a permitted document. If 1 has a caption of its own and 3 shows its stored title,
        // 3 is renumbered to 0.
        for (int i = parent ? parent->indexOfChild(treeItem) + 1 : 0; parent && i < parent->childCount(); ++i) {
            const CQoOpenRequest* sibling = FindItem(parent->child(i));
            if (!sibling || !sibling->documentItem || !sibling->icon || !sibling->rightGranted)
                break;
            if (!sibling->captionFromTemplate)
                continue;
            ok = RenumberFormTemplate(item.flag, item.flag, sibling->number, 0, db);
            break;
        }
    }
    ok = ok && WriteQoLog(db, 0, kLogTemplate, QStringLiteral("删除文档模板：%1").arg(item.caption)) > 0;
    if (!ok || !trans.Commit())
        return 0;
    // Where another template has moved to 0, this selects it. A number the module defines itself
    // also comes back as an item, since the definitions are run again.
    RefreshAndSelect(item.flag, item.number);
    return 1;
}

void CFormDataType::SetItemMenuRight(QTreeWidget* tree, QTreeWidgetItem* item, int enable)
{
    CQoDTTree* dt = functionTreeOf(tree);
    CQoApp* app = GetQoApp();
    CQodbs* db = app ? app->GetDb() : nullptr;
    if (!dt || !db || !item)
        return;
    const QString opr = dt->OperatorCode();
    const auto keysOf = [this](const QTreeWidgetItem* node, int& flag, int& number) {
        // The module node has no entry in the list; its right is stored under flag 0 and number 0.
        if (isModuleNode(node)) {
            flag = number = 0;
            return true;
        }
        const CQoOpenRequest* entry = FindItem(node);
        if (!entry)
            return false;
        flag = entry->flag;
        number = entry->number;
        return true;
    };
    std::function<void(QTreeWidgetItem*)> setSubtree = [&](QTreeWidgetItem* node) {
        int flag = 0;
        int number = 0;
        if (keysOf(node, flag, number))
            SetOperatorMenuEnabled(db, enable != 0, opr, ModuleId(), flag, number);
        for (int i = 0; i < node->childCount(); ++i)
            setSubtree(node->child(i));
    };
    // The item and all below it take the new setting, whatever their own ticks show.
    setSubtree(item);
    if (isModuleNode(item))
        return;
    // The ancestors are stored as their ticks stand now, so the tree must have settled those
    // before this is called. The walk ends with the module node.
    for (QTreeWidgetItem* node = item->parent(); node; node = node->parent()) {
        int flag = 0;
        int number = 0;
        if (keysOf(node, flag, number))
            SetOperatorMenuEnabled(db, GetTreeItemCheck(node) != 0, opr, ModuleId(), flag, number);
        if (isModuleNode(node))
            break;
    }
}

// ----------------------------------------------------------------------------- free functions

const CQoOpenRequest* FindEntry(int flag, int number)
{
    // Modules switched off are left out here, unlike in the searches below. The result points into
    // a module's list and is lost at its next rebuild.
    for (const CFormDataType* module : formModules(true)) {
        for (const CQoOpenRequest& item : module->Items()) {
            if (item.flag == flag && item.number == number)
                return &item;
        }
    }
    return nullptr;
}

int MaxTemplateNumber(int flag)
{
    // Stays -1 when no item has the flag, so that the next number comes out as 0.
    int largest = -1;
    for (const CFormDataType* module : formModules(false)) {
        for (const CQoOpenRequest& item : module->Items()) {
            if (item.flag == flag)
                largest = qMax(largest, item.number);
        }
    }
    return largest;
}

bool HasTemplate(int flag, int number)
{
    for (const CFormDataType* module : formModules(false)) {
        for (const CQoOpenRequest& item : module->Items()) {
            if (item.flag == flag && item.number == number)
                return true;
        }
    }
    return false;
}

QList<CQoOpenRequest> CollectChildEntries(int key)
{
    // Entries are copied out, so the result outlives a rebuild of the modules' lists.
    QList<CQoOpenRequest> out;
    for (const CFormDataType* module : formModules(false)) {
        for (const CQoOpenRequest& item : module->Items()) {
            if (item.parentKey == key)
                out << item;
        }
    }
    return out;
}

QTreeWidgetItem* SelectTemplateItem(int flag, int number, bool exact)
{
    CQoDTTree* tree = GetFunctionTree();
    if (!tree)
        return nullptr;
    // Finds the node without selecting it. When the number is missing and exact is false, the
    // first node with number 0 of the same flag is returned instead.
    QTreeWidgetItem* fallback = nullptr;
    for (QTreeWidgetItem* item = tree->RootItem(); item; item = NextTreeItem(item)) {
        if (!item->data(0, CFormDataType::KeyRole).isValid() || item->data(0, CFormDataType::FlagRole).toInt() != flag)
            continue;
        const int n = item->data(0, CFormDataType::NumberRole).toInt();
        if (n == number)
            return item;
        if (n == 0 && !fallback)
            fallback = item;
    }
    return exact ? nullptr : fallback;
}

void ReselectTemplateItem(int module, int flag, int number)
{
    CQoApp* app = GetQoApp();
    if (!app)
        return;
    for (CQoDataType* type : app->DataTypes()) {
        // The first module with the id settles it. One that is no form module can merely be
        // refreshed, having no template items to select.
        if (type->ModuleId() != module)
            continue;
        if (auto* form = dynamic_cast<CFormDataType*>(type))
            form->RefreshAndSelect(flag, number);
        else
            type->RefreshTree();
        return;
    }
}

int NextTemplateNumber(CQodbs* db, int flag)
{
    int stored = -1;
    // A template hidden from this operator by his disabled menus has no item but is stored:
    // its number must not be given again, or saving the new one would delete it.
    if (!MaxStoredTemplateNumber(db, flag, stored))
        return -1;
    // With 3 the highest item and 5 the highest stored the result is 6; with neither it is 0. -1
    // above means that the stored numbers could not be read, and callers must then give up.
    return qMax(MaxTemplateNumber(flag), stored) + 1;
}
