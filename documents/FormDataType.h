#pragma once

#include "documents/OpenRequest.h"
#include "shell/QoDataType.h"

#include <QList>
#include <QString>

class CQoDocTemplate;
class CQoDTTree;

// The module data types whose function-tree branch lists their functions and document kinds,
// merged with the document templates stored in the data file: one item per stored template,
// the user copies of a document kind gathered in a folder. It applies the operator's rights
// and disabled menus and answers the tree's commands on its items (new, open, delete, copy,
// paste, add a copy of a template).
class CFormDataType : public CQoDataType {
public:
    // The roles of a branch item that name its entry.
    static constexpr int KeyRole = Qt::UserRole + 2;
    static constexpr int FlagRole = Qt::UserRole + 3;
    static constexpr int NumberRole = Qt::UserRole + 4;
    // The command that adds a copy of a template.
    static constexpr int AddTemplateCommand = 43407;

    // ---- For the module ----
    // Whether the items of the flag are shown (base: all).
    virtual int IsCommandVisible(int flag);
    // The module adds its items with AddTemplateNode (base: none).
    virtual void DefineTreeItems();
    // The item list again: the module's items, the stored templates, rights, empty folders.
    virtual void RebuildTree();
    // Runs the module function of an item that opens no document (base: nothing).
    virtual int ExecuteTreeCommand(int key, int flag);
    // Whether the item's document or function can be opened; an item that cannot shows
    // disabled (base: every item can).
    virtual bool IsItemAvailable(const CQoOpenRequest& item);
    // The tree built again and the template's item selected in it.
    void RefreshAndSelect(int flag, int number);

    // Appends an item: flag -1 is the key; an empty title is the caption; a right code of two
    // characters gets the module id in front. A document item allows copies when the document
    // template of its key does.
    void AddTemplateNode(int key, int flag, int parentKey, bool documentItem, int number, const QString& caption,
                         const QString& title = QString(), bool noNew = false, const QString& rightCode = QString(),
                         int icon = 0, bool captionFromTemplate = false);
    // Registers the document template under its key unless one is registered with it already
    // (then it is dropped); this module becomes its owner.
    void RegisterDocTemplate(CQoDocTemplate* docTemplate);

    const QList<CQoOpenRequest>& Items() const { return m_items; }
    // The entry of a branch item, or null (module nodes and items of other modules).
    const CQoOpenRequest* FindItem(const QTreeWidgetItem* item) const;

    // ---- The tree's operations ----
    void AddTreeImages(QList<int>& imageIds) override;
    int GetClipboardFormat() override;
    int GetItemText(QStringList& texts, QTreeWidgetItem* item) override;
    void FillTree(QTreeWidget* tree, QTreeWidgetItem* top) override;
    void OnContextMenu(QMenu* menu, int restrictAll) override;
    int IsCommandEnabled(int commandId, int reserved) override;
    int OnCommand(int commandId, int reserved) override;
    // Mode 0 (new) and mode 1 (open).
    int OnTreeNew(QTreeWidgetItem* item) override;
    int OnTreeOpen(QTreeWidgetItem* item) override;
    bool MayOpenTreeItem(const QTreeWidgetItem* item) override;
    int DeleteItem(QTreeWidgetItem* item) override;
    void SetItemMenuRight(QTreeWidget* tree, QTreeWidgetItem* item, int enable) override;

    // Opens the document of a document item, or runs the function of another; 1 when done.
    int OpenTreeItem(QTreeWidgetItem* item, int mode);
    // Command 43407 on the item: a copy of its template under a new number.
    int AddTemplateCopy(QTreeWidgetItem* item);
    // Command 57637: the templates on the function tree's clipboard copied in.
    int PasteTemplates();

protected:
    // Merges the stored templates into the item list.
    void ExpandTemplates();
    void ApplyRights();
    void PruneEmptyGroups(int parentKey);

private:
    bool isDenied(const CQoOpenRequest& item) const;
    // The item an action on a tree item works on: the item itself, or for a folder its first
    // child, when it has every flag asked for.
    const CQoOpenRequest* actionItem(const QTreeWidgetItem* item, bool needsCopies) const;

    QList<CQoOpenRequest> m_items;
    QStringList m_deniedEntries; // "m/f/g" of the operator the tree shows, in menu-rights mode
    int m_nextGroupKey = 0;
};

// ---- Over all template modules ----
// The first item of an enabled template module with the flag and number, or null.
const CQoOpenRequest* FindEntry(int flag, int number);
// The largest template number among the items of the flag; -1 when none.
int MaxTemplateNumber(int flag);
bool HasTemplate(int flag, int number);
// Copies of the items whose parent is the key.
QList<CQoOpenRequest> CollectChildEntries(int key);
// The function-tree item of the template (without exact, the flag's template 0 when the number
// has none), or null.
QTreeWidgetItem* SelectTemplateItem(int flag, int number, bool exact);
// After a template changed its number or title: the module's tree built again with the item of
// the template selected.
void ReselectTemplateItem(int module, int flag, int number);
// A number no item and no stored template of the flag uses: above all of them. -1 when the
// stored templates cannot be read.
int NextTemplateNumber(CQodbs* db, int flag);
