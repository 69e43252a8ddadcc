#pragma once

#include "codetables/CQoset.h"
#include "controls/lists/QoTreeCtrl.h"

class CQosetModifyDlg;

// The tree view of a hierarchical code table: one node per record below the root record,
// nested by code. Every record is shown: one whose parent record is missing hangs under its
// nearest existing ancestor, else under the root.
class CQosetTree : public CQoTreeCtrl {
    Q_OBJECT
public:
    explicit CQosetTree(QWidget* parent = nullptr);

    void Setup(CQodbs* db, const CQoset& root, int nTab, const QString& unit = QString());
    CQoset& Record() { return m_record; }
    CQoset& Root() { return m_root; }
    // The unit the rows are shown for: the owner window's (a unit dialog up the parents),
    // else the one given to Setup.
    QString OwnerUnit() const;

    void FillIconIds() override;
    void FillItems() override;
    void Reload() override { FillItems(); }
    int GetCopyTexts(QStringList& texts) override;
    QString GetItemKey(const QString& text) override;
    int IsCmdAllowed(int commandId) override;
    // Adds records under the selected node one after another until the item dialog is
    // cancelled.
    void AddItem() override;
    void ModifyItem() override;
    // Picks the selected node or modifies it, by the dialog's purpose; the tree never enters.
    void OpenItem() override;
    // Deletes the selected node's record with everything under it.
    void OnDelete() override;
    bool RunCommand(int commandId) override;
    void BuildContextMenu(QMenu* menu) override;
    // Pastes copied or cut records under the selected node and selects the first of them.
    void InsertPastedItems(const QStringList& lines, bool cut, int sameDb, CQodbs* sourceDb) override;
    // The public/private command's direction (0 none, 1 make public, 2 make private) and text.
    int GetPublicPrivateText(QString* text = nullptr);
    QString GetRenumberText();
    void OnPublicPrivate();
    void OnRenumber();
    void OnRemoveDuplicates();
    // Rows from a sheet under the position of an added record.
    void OnImportFromExcel();

    int Purpose() const { return m_purpose; }
    int TableType() const { return m_tab; }
    void SetTableType(int nTab) { m_tab = nTab; }
    void SetPurpose(int purpose) { m_purpose = purpose; }
    // The dialog that adds and modifies the records (not owned).
    void SetItemDialog(CQosetModifyDlg* dlg) { m_itemDlg = dlg; }

    // The selected node's full code into the record (its parent code too); nonzero when a
    // node is selected. hasChildren receives whether it has child nodes.
    int StoreSelection(int* hasChildren = nullptr);
    // Selects the node of the record's code; whether the record has a code.
    bool SelectRecordCode();
    // The full code a node stands for.
    static QString NodeCode(const QTreeWidgetItem* item);
    // The top node that stands for the whole table rather than for a record.
    static bool IsTableNode(const QTreeWidgetItem* item);
    int IsFilling() const { return m_filling; }

signals:
    void selectionStored();
    // A command changed the table.
    void commandDone();

protected:
    // Given the rows just loaded, before they are shown; a table may leave some out.
    virtual void OnRowsFetched(QList<CQords>&) {}

    void keyPressEvent(QKeyEvent* e) override;

private:
    bool canWrite() const;
    // After a command changed the table: the tree again, the record's node selected.
    void refill();
    int nodeImage(const CQoset& row, bool first) const;
    void onExpanded(QTreeWidgetItem* item, bool expanded);

    CQoset m_record;
    CQoset m_root;
    int m_tab = 0;
    QString m_unit;
    int m_filling = 0;
    int m_purpose = 0;
    CQosetModifyDlg* m_itemDlg = nullptr;
};
