#include "reports/module/BbDataType.h"

#include "controls/lists/QoTreeCtrl.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "shell/AppAccessors.h"
#include "shell/NoMenu.h"
#include "shell/QoApp.h"
#include "shell/QoDTTree.h"

namespace {

// The module's top item: a child of the tree's root item.
bool isModuleItem(const QTreeWidgetItem* item)
{
    return item && item->parent() && !item->parent()->parent();
}

// The flag of an item's entry: 0 for the module, else its report number; false for an item
// that names no report.
bool entryFlag(QTreeWidgetItem* item, int& flag)
{
    if (isModuleItem(item)) {
        flag = 0;
        return true;
    }
    QStringList key;
    if (ParseReportTreePath(key, item) < 1)
        return false;
    QString sSubNo;
    BuildReportKey(key, flag, sSubNo);
    return flag >= 0;
}

} // namespace

bool CBbDataType::WriteAccessEntry(QTreeWidget* tree, int flag, int enable)
{
    auto* dt = qobject_cast<CQoDTTree*>(tree);
    CQodbs* db = GetAppDb();
    if (!dt || !db)
        return false;
    if (SetOperatorMenuEnabled(db, enable != 0, dt->OperatorCode(), ModuleId(), flag, 0))
        return true;
    // The administrator must know that the operator's access was not changed.
    QoShowMessage(db->GetLastError(), QoMsgKind::Error);
    return false;
}

void CBbDataType::ApplyAccessToSubtree(QTreeWidget* tree, QTreeWidgetItem* item, int enable)
{
    if (!item)
        return;
    int flag = 0;
    if (!entryFlag(item, flag))
        return;
    WriteAccessEntry(tree, flag, enable);
    for (int i = 0; i < item->childCount(); ++i)
        ApplyAccessToSubtree(tree, item->child(i), enable);
}

void CBbDataType::ApplyAccessToAncestors(QTreeWidget* tree, QTreeWidgetItem* item, int)
{
    for (QTreeWidgetItem* parent = item ? item->parent() : nullptr; parent && parent->parent();
         parent = parent->parent()) {
        int flag = 0;
        if (!entryFlag(parent, flag))
            return;
        // Only an unticked item is denied; ticked, partly ticked or without a box it is allowed.
        WriteAccessEntry(tree, flag, GetTreeItemCheck(parent) != 0 ? 1 : 0);
        if (isModuleItem(parent))
            return;
    }
}

void CBbDataType::SetItemMenuRight(QTreeWidget* tree, QTreeWidgetItem* item, int enable)
{
    ApplyAccessToSubtree(tree, item, enable);
    ApplyAccessToAncestors(tree, item, enable);
}
