/*
 * Shows a code table as a tree and runs the commands on it. FillItems builds the nodes and keeps
 * each full code under kCodeRole, because the visible text has just the last segment. m_record is
 * the working record: StoreSelection puts the chosen node's code and parent into it, the commands
 * start from it, and after a change the tree is filled again and SelectRecordCode looks up its
 * code. Setup has to come before filling, as database, root and table number are taken from there.
 */
#include "codetables/CQosetTree.h"
#include "codetables/CQoCodeCard.h"

#include "codetables/CQosetCommands.h"
#include "codetables/CQosetCompareDlg.h"
#include "codetables/CQosetImportDlg.h"
#include "codetables/CQosetModifyDlg.h"
#include "codetables/CQosetUpdateCodeLenDlg.h"
#include "codetables/PeriodChecks.h"
#include "foundation/database/QoTransaction.h"
#include "controls/lists/OwnerRecord.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/CommandRefusal.h"
#include "foundation/util/MessageSink.h"

#include <QDialog>
#include <QKeyEvent>
#include <QMenu>

#include <QHash>

namespace {
// The full code of a node, beside its "segment name" text.
constexpr int kCodeRole = Qt::UserRole + 40;
}

CQosetTree::CQosetTree(QWidget* parent)
    : CQoTreeCtrl(parent)
{
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { onExpanded(item, true); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { onExpanded(item, false); });
}

// The unit of the owner window goes before the one given to Setup, and is asked for at each call,
// so a change there takes effect without a new Setup.
QString CQosetTree::OwnerUnit() const
{
    const QoOwnerRecord owner = FindOwnerRecord(this);
    return owner.window ? owner.unitCode : m_unit;
}

void CQosetTree::Setup(CQodbs* db, const CQoset& root, int nTab, const QString& unit)
{
    SetDb(db);
    m_root = root;
    m_record = root;
    m_tab = nTab;
    m_unit = unit;
    // Comes last because FillIconIds reads m_root and m_tab.
    SetupImageList();
}

void CQosetTree::FillIconIds()
{
    const int own = m_root.SetClass().GetRightNo(m_tab, 21);
    // The order matters: nodeImage returns positions 0, 2 and 4, and onExpanded switches to the
    // odd neighbour. The last icon is the table's own if it has one.
    m_iconIds = {500, 501, 508, 547, unsigned(own > 0 ? own : 318)};
}

// Private records get 2, rows of a hierarchy 0, and in a flat table the root gets 0 and its
// records 4. The image is more than decoration: GetPublicPrivateText derives the direction of the
// change from it.
int CQosetTree::nodeImage(const CQoset& row, bool first) const
{
    if (row.HasUnitColumn() && !row.GetUnit().isEmpty())
        return 2;
    if (m_root.UsesHierarchy(m_tab))
        return 0;
    return first ? 0 : 4;
}

void CQosetTree::onExpanded(QTreeWidgetItem* item, bool expanded)
{
    const int image = GetItemImage(item);
    if (image < 0)
        return;
    // Images come in closed/open pairs.
    SetItemImage(item, image / 2 * 2 + (expanded ? 1 : 0));
}

// An empty result can mean no item or the root of a whole table; IsTableNode tells the two apart.
QString CQosetTree::NodeCode(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kCodeRole).toString() : QString();
}

// Gives the part before the first space, so "01 Cash" gives 01: the segment, not the full code.
QString CQosetTree::GetItemKey(const QString& text)
{
    return text.section(u' ', 0, 0);
}

// Rebuilds all nodes from the database. m_record is changed while filling and put back at the end,
// so a caller can select by it afterwards.
void CQosetTree::FillItems()
{
    m_filling = 1;
    const CQoset copy(m_record);
    clear();
    m_record.SetCode(m_root.GetCode());
    QList<CQords> rows;
    CQoset finder(m_root);
    // Without a database or after a failed query the tree still shows its root.
    if (Db() == nullptr || finder.FindByUnitCode(Db(), m_tab, OwnerUnit(), m_root.GetCode(), 1, &rows) < 0)
        rows.clear();
    OnRowsFetched(rows);
    const QString rootCode = m_root.GetCode();
    // The first row must be the root, since the loop treats index 0 as such. If the query did not
    // bring it, one is made from m_root, named after the table when its code is empty.
    if (rows.isEmpty() || CQoset(rows.first()).GetCode() != rootCode) {
        CQoset top(m_root);
        if (top.GetCode().isEmpty())
            top.SetName(top.GetCaptionFor(Db(), m_tab));
        rows.prepend(top);
    }

    // Each row hangs under the node of its parent code; a row whose parent is not shown hangs
    // under its nearest shown ancestor, else under the root, so no record is left out.
    QHash<QString, QTreeWidgetItem*> nodes;
    QTreeWidgetItem* rootItem = nullptr;
    CQoset row(m_root);
    for (int i = 0; i < rows.size(); ++i) {
        row.Copy(rows.at(i));
        const QString code = row.GetCode();
        QTreeWidgetItem* parentItem = nullptr;
        QString parentCode;
        if (i > 0) {
            parentItem = nodes.value(row.GetParent());
            if (parentItem == nullptr) {
                // Tries shorter and shorter prefixes: for 100101 these are 10010, 1001, 100, 10
                // and 1.
                for (int n = int(code.size()) - 1; n > 0 && parentItem == nullptr; --n)
                    parentItem = nodes.value(code.left(n));
            }
            if (parentItem == nullptr)
                parentItem = rootItem;
            parentCode = NodeCode(parentItem);
        }
        // 100101 under 1001 is shown as 01; a code that does not start with its parent node's code
        // is shown in full.
        const QString segment = code.startsWith(parentCode) ? code.mid(parentCode.size()) : code;
        auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(this);
        item->setText(0, QStringLiteral("%1 %2").arg(segment, row.GetName()));
        item->setData(0, kCodeRole, code);
        SetItemImage(item, nodeImage(row, i == 0));
        if (i == 0)
            rootItem = item;
        // The root is entered even with an empty code, so that rows with an empty parent find it.
        // Other rows with an empty code are left out, as they would take the root's place.
        if (!code.isEmpty() || i == 0)
            nodes.insert(code, item);
    }
    if (rootItem)
        rootItem->setExpanded(true);
    m_record.Copy(copy);
    m_filling = 0;
}

// Copies code and parent of the selected node, or else the current one, into m_record. With no
// node it returns 0 and leaves m_record as it was. The other fields are not refreshed, so a caller
// that needs them must read the row.
int CQosetTree::StoreSelection(int* hasChildren)
{
    QTreeWidgetItem* item = currentItem();
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (!selected.isEmpty())
        item = selected.first();
    if (hasChildren)
        *hasChildren = item && item->childCount() > 0;
    if (item == nullptr)
        return 0;
    m_record.SetCode(NodeCode(item));
    m_record.SetParent(item->parent() ? NodeCode(item->parent()) : m_root.GetParent());
    emit selectionStored();
    return 1;
}

// The result says whether m_record has a code, not whether a node was found for it.
bool CQosetTree::SelectRecordCode()
{
    const QString code = m_record.GetCode();
    QTreeWidgetItemIterator it(this);
    for (; *it; ++it) {
        if (NodeCode(*it) == code) {
            setCurrentItem(*it);
            (*it)->setSelected(true);
            // When the root itself is selected, its first child is unfolded as well.
            if ((*it)->parent() == nullptr && (*it)->childCount() > 0)
                (*it)->child(0)->setExpanded(true);
            scrollToItem(*it);
            break;
        }
    }
    return !code.isEmpty();
}

// The texts are the key values followed by owner unit, table number, parent code and last segment,
// so 100101 under 1001 ends with 1001 and 01. In a flat table the parent is empty and the code
// stays whole.
int CQosetTree::GetCopyTexts(QStringList& texts)
{
    texts.clear();
    QTreeWidgetItem* item = currentItem();
    if (item == nullptr || !item->isSelected())
        return 0;
    const QString parent = m_root.UsesHierarchy(m_tab) && item->parent() ? NodeCode(item->parent()) : QString();
    const QString code = NodeCode(item);
    m_record.KeyValuesToTexts(texts);
    texts << OwnerUnit() << QString::number(m_tab) << parent << code.mid(parent.size());
    return int(texts.size());
}

bool CQosetTree::IsTableNode(const QTreeWidgetItem* item)
{
    return item != nullptr && item->parent() == nullptr && NodeCode(item).isEmpty();
}

// Tells whether a command may run now. It also stores the selection, so merely asking can change
// code and parent in m_record.
int CQosetTree::IsCmdAllowed(int id)
{
    QTreeWidgetItem* item = currentItem();
    const bool selected = item != nullptr && item->isSelected();
    StoreSelection();
    // The right is asked only where a command needs it, so that a greyed command's reason is its own
    // (the tree base says why when nothing is selected).
    const bool hier = m_root.UsesHierarchy(m_tab);
    switch (id) {
    case 43004:
    case 43177:
    // In a hierarchy a new record can go under any node; in a flat table the root must be
    // selected, because records there have no children.
    case 57637: return canWrite() && (hier || (selected && item->parent() == nullptr));
    case 43005:
    case 57634: return selected;
    // The root of a whole table is no record to change or delete.
    case 43006:
        return selected
               && QoAllowedOrNoted(!IsTableNode(item),
                                   QStringLiteral("根节点代表整张代码表，不是可修改的代码：请选择其下的代码"))
               && canWrite();
    case 43007:
        return selected
               && QoAllowedOrNoted(!IsTableNode(item),
                                   QStringLiteral("根节点代表整张代码表，不能删除：请选择要删除的代码"))
               && canWrite();
    case 43176: return GetPublicPrivateText() != 0;
    case 43220: return m_root.SetClass().GetTemplateKind(Db(), m_tab) > 0 && canWrite();
    case 43224:
    // The root is selectable but no record: the cards need one.
    case 43225: return selected && !m_record.GetCode().isEmpty() && GetCodeCardRunner() != nullptr;
    case 43183: return 1;
    case 43222: return canWrite();
    case 43223: return !m_record.GetCode().isEmpty() && AreCodeLengthsChangeable(m_root, m_tab) && canWrite();
    case 57635: return hier && canWrite() && selected;
    default: return 1;
    }
}

// Opens the add dialog again after each saved record, until the user cancels. position is fixed
// before the loop, so each new record starts from the same place although the selection moves to
// the one just added.
void CQosetTree::AddItem()
{
    if (m_itemDlg == nullptr || !IsCmdAllowed(43004))
        return;
    CQoset position(m_record);
    if (m_root.UsesHierarchy(m_tab))
        position.SetParent(m_record.GetCode());
    m_itemDlg->SetUnitCode(OwnerUnit());
    m_itemDlg->SetRecord(CQosetModifyDlg::ModeAdd, position);
    while (m_itemDlg->DoModal() == QDialog::Accepted) {
        m_record.Copy(m_itemDlg->Record());
        emit commandDone();
        FillItems();
        SelectRecordCode();
        m_itemDlg->SetRecord(CQosetModifyDlg::ModeAdd, position);
    }
}

void CQosetTree::ModifyItem()
{
    if (m_itemDlg == nullptr || !IsCmdAllowed(43006) || !StoreSelection())
        return;
    if (!RunModifyItemDialog(m_itemDlg, OwnerUnit(), m_record))
        return;
    emit commandDone();
    const QString code = m_record.GetCode();
    FillItems();
    m_record.SetCode(code);
    SelectRecordCode();
}

// What opening does depends on m_purpose: 0 edits the record, 1 accepts the surrounding dialog
// just for a leaf, 2 and 3 accept it for any node, and other values do nothing.
void CQosetTree::OpenItem()
{
    if (!IsCmdAllowed(43005) || !StoreSelection())
        return;
    // Opening the root of the table being kept unfolds or folds it, as a double click does.
    if (m_purpose == 0 && IsTableNode(currentItem())) {
        currentItem()->setExpanded(!currentItem()->isExpanded());
        return;
    }
    int found = 0;
    int under = 0;
    if (m_purpose != 0) {
        QList<CQords> rows;
        CQoset finder(m_record);
        found = finder.FindByUnitCode(Db(), m_tab, OwnerUnit(), m_record.GetCode(), 1, &rows);
        if (found > 0) {
            m_record.Copy(rows.first());
            // The query returns the record and everything below it, so 4 rows mean 3 below, and
            // purpose 1 does not accept.
            under = found - 1;
        }
    }
    auto accept = [this] {
        // Outside a dialog this does nothing.
        if (auto* dlg = qobject_cast<QDialog*>(window()))
            dlg->accept();
    };
    switch (m_purpose) {
    case 0: ModifyItem(); break;
    case 1:
        if (found > 0 && under == 0)
            accept();
        break;
    case 2:
    case 3: accept(); break;
    default: break;
    }
}

void CQosetTree::OnDelete()
{
    if (!IsCmdAllowed(43007) || !CheckYearOpen())
        return;
    if (QoAskQuestion(m_record.ReplaceTerms(QStringLiteral("真的要删除所选择##rds@吗？"), m_tab), QoMsgYesNoCancel)
        != QoAnswerYes)
        return;
    // Stored again because the question let events run, and the selection may have changed
    // meanwhile.
    if (!StoreSelection())
        return;
    const QString code = m_record.GetCode();
    CQoset target(m_record);
    // The full row is loaded first, since the selection provides just code and parent; the parent
    // is also needed after the delete. A record that is already gone ends the command here.
    if (target.FindByUnitCode(Db(), m_tab, OwnerUnit(), code, 0) <= 0)
        return;
    CQoTransaction trans(Db(), CQoTransaction::ShowErrors);
    if (!trans || target.DeleteRecord(Db(), m_tab, OwnerUnit(), code, true) <= 0 || !trans.Commit())
        return;
    emit commandDone();
    // The deleted record's place: its parent's node.
    m_record.SetCode(m_record.GetParent());
    FillItems();
    SelectRecordCode();
}

bool CQosetTree::canWrite() const
{
    return m_root.SetClass().CheckRight(m_tab, u'W', false) != 0;
}

// Ends a command that changed the table: listeners are told first, then the tree is read again and
// the node with m_record's code is selected.
void CQosetTree::refill()
{
    emit commandDone();
    FillItems();
    SelectRecordCode();
}

// Returns the direction of the possible change, or 0 if there is none: nothing selected, the root,
// or a change that is not permitted. IsCmdAllowed calls it without text and uses just the result.
int CQosetTree::GetPublicPrivateText(QString* text)
{
    if (text)
        text->clear();
    QTreeWidgetItem* item = currentItem();
    if (item == nullptr || !item->isSelected() || item->parent() == nullptr
        || !CanChangePublicState(m_root, Db(), m_tab, canWrite()))
        return 0;
    const int direction = PublicPrivateDirection(GetItemImage(item));
    if (text)
        *text = PublicPrivateText(m_root, m_tab, direction);
    return direction;
}

// An empty text means that renumbering is not offered: no write right, no children under the node,
// or the lowest restriction bit set, as in 1 or 3 but not 2.
QString CQosetTree::GetRenumberText()
{
    QTreeWidgetItem* item = currentItem();
    if (!canWrite() || (m_root.SetClass().GetCodeRestrictions(m_tab) & 1) || item == nullptr || !item->isSelected()
        || item->childCount() == 0)
        return QString();
    return m_root.ReplaceTerms(m_root.UsesHierarchy(m_tab) ? QStringLiteral("重排下一级##code@")
                                                          : QStringLiteral("重排##code@"),
                               m_tab);
}

void CQosetTree::BuildContextMenu(QMenu* menu)
{
    QString publicPrivate;
    GetPublicPrivateText(&publicPrivate);
    AddCodeTableCommands(menu, publicPrivate, GetRenumberText(), m_root.UsesHierarchy(m_tab),
                         m_root.SetClass().CheckRight(m_tab, u'W', false) != 0);
    AddTemplateCommands(menu, AreCodeLengthsChangeable(m_root, m_tab),
                        m_root.SetClass().GetTemplateKind(Db(), m_tab) > 0);
    AddCodeCardCommands(menu, m_root, Db(), m_tab);
}

// True means that the command belongs to this tree, even if it was refused or changed nothing;
// other ids go to the base class.
bool CQosetTree::RunCommand(int commandId)
{
    switch (commandId) {
    case 43176: OnPublicPrivate(); return true;
    case 43177: OnImportFromExcel(); return true;
    case 43183: OnRenumber(); return true;
    case 43222: OnRemoveDuplicates(); return true;
    case 43220:
    case 43223:
        if (IsCmdAllowed(commandId) && CheckYearOpen()) {
            const bool changed = commandId == 43220
                ? RunTemplateCorrection(this, Db(), m_record, m_tab)
                : RunCodeLengthChange(this, Db(), m_record, m_tab, m_record.GetCode());
            if (changed)
                refill();
        }
        return true;
    case 43224:
    case 43225:
        if (IsCmdAllowed(commandId)) {
            StoreSelection();
            RunCodeCards(m_record, Db(), m_tab, OwnerUnit(), commandId == 43225 ? 1 : 0, this);
        }
        return true;
    default: return CQoTreeCtrl::RunCommand(commandId);
    }
}

void CQosetTree::InsertPastedItems(const QStringList& lines, bool cut, int sameDb, CQodbs* sourceDb)
{
    if (!IsCmdAllowed(57637))
        return;
    CQoset target(m_record);
    // Pasted records go under the selected node in a hierarchy; in a flat table they get no
    // parent.
    target.SetParent(m_root.UsesHierarchy(m_tab) ? m_record.GetCode() : QString());
    if (RunPasteRecords(target, OwnerUnit(), lines, cut, sameDb != 0, Db(), m_tab, sourceDb ? sourceDb : Db()) < 0) {
        Db()->ShowLastError();
        return;
    }
    // After a paste the target's code may be a list; the first entry is the one to select.
    m_record.SetCode(target.GetCode().section(kCodeListSeparator, 0, 0));
    refill();
}

void CQosetTree::OnPublicPrivate()
{
    if (!IsCmdAllowed(43176) || !CheckYearOpen() || !StoreSelection())
        return;
    if (RunPublicPrivate(m_root, Db(), m_tab, OwnerUnit(), m_record.GetCode()))
        refill();
}

void CQosetTree::OnRenumber()
{
    if (!IsCmdAllowed(43183) || !CheckYearOpen())
        return;
    const bool selected = StoreSelection() != 0;
    QString position;
    // A hierarchy renumbers the codes below the selected node and so needs one; a flat table
    // passes an empty position.
    if (m_root.UsesHierarchy(m_tab)) {
        if (!selected)
            return;
        position = m_record.GetCode();
    }
    // Working on a copy keeps the code in m_record for the selection after the refill.
    CQoset work(m_record);
    if (work.OnRenumberCodes(Db(), m_tab, OwnerUnit(), position) > 0)
        refill();
}

void CQosetTree::OnImportFromExcel()
{
    if (!IsCmdAllowed(43177) || !CheckYearOpen())
        return;
    StoreSelection();
    const QString parent = m_root.UsesHierarchy(m_tab) ? m_record.GetCode() : QString();
    if (ImportCodeTableFromExcel(this, Db(), m_record, m_tab, OwnerUnit(), parent, 0))
        refill();
}

void CQosetTree::OnRemoveDuplicates()
{
    if (!IsCmdAllowed(43222) || !CheckYearOpen())
        return;
    CQoset work(m_record);
    if (RunRemoveDuplicates(work, Db(), m_tab) > 0)
        refill();
}

void CQosetTree::keyPressEvent(QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    // Ctrl+Alt+R removes duplicates. Other modifiers, such as the keypad's, are masked out above,
    // and the key is consumed even while the command is disabled.
    if (e->key() == Qt::Key_R && mods == (Qt::ControlModifier | Qt::AltModifier)) {
        if (IsCmdEnabled(43222))
            RunCommand(43222);
        return;
    }
    CQoTreeCtrl::keyPressEvent(e);
}
