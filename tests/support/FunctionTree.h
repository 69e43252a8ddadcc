#pragma once

#include <QString>
#include <QTreeWidgetItem>

// The item of a function tree branch reached from node by a "group/item" path of the texts
// the tree shows; nullptr when a part of the path names no child.
inline QTreeWidgetItem* FindTreeItem(QTreeWidgetItem* node, const QString& path)
{
    QTreeWidgetItem* at = node;
    for (const QString& part : path.split(u'/')) {
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; at && i < at->childCount() && !next; ++i) {
            if (at->child(i)->text(0) == part)
                next = at->child(i);
        }
        at = next;
    }
    return at;
}
