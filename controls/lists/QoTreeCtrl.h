#pragma once

#include "controls/app/CommandTarget.h"
#include "controls/dialogs/CQoSeach.h"
#include "controls/lists/ClipboardRecord.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTreeWidget>

#include <functional>
#include <memory>

class CQodbs;
class QMenu;

// The tree from which every tree of the program derives (code tables, the function tree, the
// help tree and others). It gives them one command vocabulary with per-command enabling, a
// context menu, three-state check boxes that keep parents and children consistent, search by
// typed characters (pinyin initials too), the private clipboard record and selection by a path
// of texts or by a code. Module trees override the virtual operations; the base gives each a
// default.
//
// The check box of an item is its check state in column 0; an item without check-state data
// has no box. Check values: -1 no box, 0 unchecked, 1 checked, 2 partly checked. The "state
// images" of the three-state rules are 0 no box, 1 unchecked, 2 partly checked, 3 checked.
class CQoTreeCtrl : public QTreeWidget, public CQoCmdTarget, public CQoClipboardItems {
    Q_OBJECT
public:
    explicit CQoTreeCtrl(QWidget* parent = nullptr);
    ~CQoTreeCtrl() override;

    CQodbs* Db() const override { return m_db; }
    void SetDb(CQodbs* db) { m_db = db; }
    int IsContextMenuEnabled() const { return m_contextMenuOn; }
    void SetContextMenuOn(int on) { m_contextMenuOn = on; }
    int IsSearchOn() const { return m_searchOn; }
    void SetSearchOn(int on);
    QString SearchText() const { return m_searchText; }
    // Forgets what was typed to search and hides the search box.
    void ClearSearch();
    // The text the search box shows now; empty while it is hidden.
    QString SearchBoxText() const;

    virtual void Reload();
    virtual void SetupImageList();
    virtual void FillIconIds() {}
    virtual void BuildContextMenu(QMenu* menu) {}
    int IsCmdEnabled(int commandId) override;
    virtual int IsCmdAllowed(int commandId) { return 1; }
    virtual QString GetItemPathText(QTreeWidgetItem* item = nullptr);
    // The texts of the item (the selected one when none) and its ancestors, root first.
    virtual int GetSelectedTexts(QStringList& texts, QTreeWidgetItem* item = nullptr);
    virtual int GetSelectedText(QString& text);
    int GetCopyTexts(QStringList& texts) override;
    virtual int CanChangeCheck(QTreeWidgetItem* item, int check) { return 1; }
    virtual void OnCheckChanged(QTreeWidgetItem* item, int check) {}
    virtual QString GetItemKey(const QString& text) { return text; }
    virtual bool SelectItemByKey(QTreeWidgetItem* start, const QString& key);
    virtual void SelectByKeyPrefix(QString& code, bool unsorted);
    virtual void SelectPath(const QStringList& keys);
    virtual int GetRegName(int& id);
    virtual int GetRegId(int* id);
    virtual void FillItems() {}
    virtual void OnDelete() {}
    virtual void AddItem() {}
    virtual void ModifyItem() {}
    virtual void OpenItem() {}
    // Opens the selected item when the open command allows it; otherwise shows why not, when
    // the refusal gave a reason (a right the operator lacks, say). True when it was opened.
    bool OpenOrSayWhyNot();
    virtual void OnFindNext();
    virtual void OnRefresh();
    virtual void OnCalculator();
    virtual void OnInterestCalc();
    virtual void OnTaxCalculator();

    // CQoCmdTarget
    bool IsCmdAvailable(int commandId) override { return IsCmdEnabled(commandId) != 0; }
    bool RunCommand(int commandId) override;
    bool IsContextMenuOn() const override { return m_contextMenuOn != 0; }

    void SetRootChecks(int check);
    int GetRootChecks();
    int GetIconIndex(unsigned iconId) const;
    // Shows the item with the image of its icon-id index.
    void SetItemImage(QTreeWidgetItem* item, int image);
    int GetItemImage(QTreeWidgetItem* item) const;

    // What a left-button press on the item's check box does: asks CanChangeCheck, toggles with
    // propagation and reports the change. False when the change was refused.
    bool ClickCheckBox(QTreeWidgetItem* item);
    // The context menu as it would be shown; the caller owns it.
    std::unique_ptr<QMenu> PrepareContextMenu();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void changeEvent(QEvent* e) override;
    // What was typed to search is not left on screen for whoever comes next (it may have been
    // a password typed while the tree had the focus); a context menu keeps it.
    void focusOutEvent(QFocusEvent* e) override;

    QList<unsigned> m_iconIds;
    QList<unsigned> m_iconIds2;

private:
    void toggleCheck(QTreeWidgetItem* item);
    bool onChar(QChar ch, bool ctrl);
    void showSearch(bool found);
    void sendIfEnabled(int commandId);
    bool hitsCheckBox(const QPoint& pos, QTreeWidgetItem** item);

    CQodbs* m_db = nullptr;
    QList<QIcon> m_icons;
    int m_contextMenuOn = 1;
    int m_searchOn = 1;
    QString m_searchText;
    CQoSeach m_searchBox;
};

// The state image of an item (0 no box, 1 unchecked, 2 partly, 3 checked) and back.
int GetTreeItemStateImage(const QTreeWidgetItem* item);
void SetTreeItemStateImage(QTreeWidgetItem* item, int image);
// The check value of an item: -1 no box, 0, 1 or 2.
int GetTreeItemCheck(const QTreeWidgetItem* item);

void SetTreeSubtreeCheck(QTreeWidget* tree, QTreeWidgetItem* item, int image);
void UpdateTreeParentCheck(QTreeWidget* tree, QTreeWidgetItem* item, int image);
void SetTreeItemCheck(QTreeWidget* tree, QTreeWidgetItem* item, int check);

// Selects the item whose path of texts (or keys, with compareKeys and a CQoTreeCtrl) matches.
void SelectTreePath(QTreeWidget* tree, const QStringList& path, bool compareKeys);
void DeleteChildItems(QTreeWidget* tree, QTreeWidgetItem* item);
// The search step: the next item (wrapping) whose text, or its pinyin initials when the search
// text is all ASCII letters, contains the text.
bool FindNextTreeItem(const QString& text, QTreeWidget* tree);
// The next item in depth-first order, none after the last.
QTreeWidgetItem* NextTreeItem(QTreeWidgetItem* item);

// Deletes separators at the start, the end and after another separator.
void RemoveMenuSeparators(QMenu* menu);
void EnableMenuCommands(QMenu* menu, const std::function<int(int)>& isEnabled);
// Shows the menu at the global position (blocks until it closes).
void TrackPopupMenuAt(QWidget* window, QMenu* menu, int x, int y);
