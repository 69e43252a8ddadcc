#pragma once

#include <QDockWidget>
#include <QStringList>
#include <QTreeWidget>

// The function tree: one top-level item per enabled module data type, in registration order,
// which each module fills below its item. Commands on an item go to the item's module.
class CQoDTTree : public QTreeWidget {
    Q_OBJECT
public:
    // The role that holds a top-level item's module id.
    static constexpr int ModuleRole = Qt::UserRole + 1;

    explicit CQoDTTree(QWidget* parent = nullptr);

    // Rebuilds the tree from the registered modules.
    void Build();
    // The top-level item of a module, or null.
    QTreeWidgetItem* TopItemOf(int moduleId) const;
    // The module id of the item's top-level item; -1 for none.
    int GetItemModule(const QTreeWidgetItem* item) const;
    // The recently used items as paths ("\n" between levels), most recent first.
    virtual QStringList GetRecentItems() const;
    virtual bool OpenRecentItem(int index);
    // Opens an item through its module; true when opened.
    bool OpenItem(QTreeWidgetItem* item);
    // Remembers the selected item's path as "DTTreeItem".
    void SaveSelectedPath();
    // The path of an item: its own text and those of its parents, the root first, "\n" between.
    static QString ItemPath(const QTreeWidgetItem* item);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The docking pane that holds the function tree.
class CQoDTBox : public QDockWidget {
    Q_OBJECT
public:
    explicit CQoDTBox(QWidget* parent = nullptr);
    CQoDTTree* Tree() const { return m_tree; }

private:
    CQoDTTree* m_tree;
};
