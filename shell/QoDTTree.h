#pragma once

#include "controls/dialogs/QoDlg.h"
#include "controls/lists/QoTreeCtrl.h"

#include <QDockWidget>
#include <QSet>
#include <QStringList>

class CQoDataType;
class QLineEdit;

// The function tree: the root 软件功能 with one item per enabled module data type, in
// registration order, which each module fills below its item. Every command on an item goes to
// the module of the item's branch. In rights mode (operator management) the root reads
// 菜单权限 and the check boxes grant or withdraw the menu entries of the operator shown.
class CQoDTTree : public CQoTreeCtrl {
    Q_OBJECT
public:
    explicit CQoDTTree(QWidget* parent = nullptr);

    // 0 normal; 1 while operator management is open.
    int RightsMode() const { return m_rightsMode; }
    void SetRightsMode(int mode) { m_rightsMode = mode; }
    // The current operator in normal mode; in rights mode the operator whose menus are edited.
    QString OperatorCode() const { return m_oprCode; }
    void SetOperatorCode(const QString& code) { m_oprCode = code; }

    // The open branches and the selected item, each by its path of texts below the root, so
    // that they survive the root's other text in rights mode.
    struct ViewState {
        QSet<QString> expanded;
        QString selected;
        bool hasSelection = false;
    };
    ViewState SaveViewState() const;
    // Opens the branches that still exist and selects the item, or the deepest item of its path
    // that still exists.
    void RestoreViewState(const ViewState& state);

    // The width that shows whole the names of the root, the modules, their groups and the items
    // of those, with indentation, check box, picture and a vertical scroll bar.
    int PreferredWidth() const;

    // Rebuilds the tree from the registered, enabled modules; the open branches and the
    // selection stay as they were.
    void Build();
    QTreeWidgetItem* RootItem() const { return topLevelItemCount() > 0 ? topLevelItem(0) : nullptr; }
    // The module id of the item's branch (found by the branch's position among the enabled
    // modules); -1 for the root, no item or no such module.
    int GetItemModule(const QTreeWidgetItem* item) const;
    // The item of an enabled module below the root, or null.
    QTreeWidgetItem* FindModuleItem(int moduleId) const;
    QTreeWidgetItem* TopItemOf(int moduleId) const { return FindModuleItem(moduleId); }
    // The module data type of the item's branch, or null.
    CQoDataType* ItemDataType(const QTreeWidgetItem* item) const;

    // Flag 1 counts the selected item as opened once more; flag 0 saves its path as
    // "DTTreeItem".
    void SaveItemState(int flag);
    void SaveSelectedPath() { SaveItemState(0); }
    // The items the current operator opened, the most often opened first, only those he may
    // open now, at most the application's recent-items count; returns their number.
    int GetRecentItems(QStringList& out) const;
    QStringList GetRecentItems() const;
    // Selects the index-th recent item and opens it; false when there is no such item.
    bool OpenRecentItem(int index);
    // Selects the item at the path of texts (root first), or, when the path no longer exists
    // whole, the deepest item that matches its beginning.
    void SelectItemPath(const QStringList& texts);
    // The path of an item: its own text and those of its parents, the root first, "\n" between.
    static QString ItemPath(const QTreeWidgetItem* item);

    // Gives a module's item a new caption, kept as "VerolanType_<id>"; false when unchanged.
    bool RenameModule(QTreeWidgetItem* item, const QString& caption);

    // CQoTreeCtrl
    bool RunCommand(int commandId) override;
    int IsCmdAllowed(int commandId) override;
    int GetClipboardFormat() override;
    void FillIconIds() override;
    void BuildContextMenu(QMenu* menu) override;
    void CopyItems(bool cut) override;
    int GetCopyTexts(QStringList& texts) override;
    void InsertPastedItems(const QStringList& lines, bool cut, int sameDb, CQodbs* sourceDb) override;
    int CanChangeCheck(QTreeWidgetItem* item, int check) override;
    void OnCheckChanged(QTreeWidgetItem* item, int check) override;
    int GetRegName(int& id) override;
    void FillItems() override { Build(); }
    void OnDelete() override;
    void AddItem() override;
    void ModifyItem() override;
    void OpenItem() override;
    void OnRefresh() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QTreeWidgetItem* selected() const;
    // The item at the path of texts (root first), without selecting it; null when gone.
    QTreeWidgetItem* findItemPath(const QStringList& texts) const;
    void onExpandChanged(QTreeWidgetItem* item, bool expanded);

    int m_rightsMode = 0;
    QString m_oprCode;
};

// The rename dialog of a module's item: "修改软件模块名称".
class CQoDTDlg : public CQoDlg {
    Q_OBJECT
public:
    explicit CQoDTDlg(const QString& name, QWidget* parent = nullptr);
    QString Name() const;

private:
    QLineEdit* m_edit;
};

// The docking pane that holds the function tree ("软件功能框").
class CQoDTBox : public QDockWidget {
    Q_OBJECT
public:
    explicit CQoDTBox(QWidget* parent = nullptr);
    CQoDTTree* Tree() const { return m_tree; }

private:
    CQoDTTree* m_tree;
};
