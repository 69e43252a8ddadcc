#pragma once

#include "codetables/CQoset.h"
#include "controls/lists/QoListCtrl.h"

#include <QPointer>
#include <QStringList>

#include <atomic>
#include <memory>

class CQosetModifyDlg;
class QLabel;
class QLineEdit;
class QThread;

// The list view of a code table: one level at a time (mode 0), every level under the root or
// the rows whose mnemonic matches a filter text (mode 1); in tree mode (2) it stays empty.
// Above a thousand rows the row texts are built on a loader thread with a connection of its
// own and handed to the list row by row, so large tables open at once.
class CQosetList : public CQoListCtrl {
    Q_OBJECT
public:
    static constexpr int kAsyncThreshold = 1000;

    explicit CQosetList(QWidget* parent = nullptr);
    ~CQosetList() override;

    // The table's record (its parent code is the level shown) and the root record; the unit
    // whose rows are shown.
    void Setup(CQodbs* db, const CQoset& root, int nTab, int mode, const QString& unit = QString());
    CQoset& Record() { return m_record; }
    CQoset& Root() { return m_root; }
    int Mode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    int TableType() const { return m_tab; }
    void SetTableType(int nTab) { m_tab = nTab; }
    int Purpose() const { return m_purpose; }
    void SetPurpose(int purpose) { m_purpose = purpose; }
    // The unit the rows are shown for: the owner window's (a unit dialog up the parents),
    // else the one given to Setup.
    QString OwnerUnit() const;
    void SetFilterText(const QString& text) { m_filter = text; }
    QString FilterText() const { return m_filter; }
    bool IsHierarchical() const { return m_root.UsesHierarchy(m_tab); }

    void Reload() override;
    void SetupColumns() override;
    void GetIconIds(QList<unsigned>& ids) override;
    int GetCopyTexts(QStringList& texts) override;
    int IsCmdAllowed(int commandId) override;
    void OnDelete() override;
    // Adds records one after another under the shown level (in all levels under the selected
    // record) until the item dialog is cancelled.
    void AddItem() override;
    void ModifyItem() override;
    // By the dialog's purpose: picks the selection, enters a record with sub-items or
    // modifies it.
    void OpenItem() override;
    bool RunCommand(int commandId) override;
    void BuildContextMenu(QMenu* menu) override;
    // Pastes copied or cut records under the shown level (in all levels under the selected
    // record) and selects them.
    void InsertPastedItems(const QStringList& lines, bool cut, int sameDb, CQodbs* sourceDb) override;
    // The public/private command's direction (0 none, 1 make public, 2 make private) and text.
    int GetPublicPrivateText(QString* text = nullptr);
    // The renumber command's text; empty when there is none here.
    QString GetRenumberText();
    void OnPublicPrivate();
    void OnRenumber();
    void OnRemoveDuplicates();
    // Rows from a sheet under the position of an added record.
    void OnImportFromExcel();
    // The dialog that adds and modifies the records (not owned).
    void SetItemDialog(CQosetModifyDlg* dlg) { m_itemDlg = dlg; }
    CQosetModifyDlg* ItemDialog() const { return m_itemDlg; }
    // One level up (the former parent selected) or into the single selected record.
    void GoToParentLevel();
    void GoToChildLevel();
    // Shows the level under the stored record (under: the rows under it).
    void EnterItem(int under);
    // The shown level's parent as "code name" and the level number, in the dialog's controls.
    void SetPathControls(QLineEdit* path, QLabel* level);
    void ShowParentPath();

    // 1 from the start of a load until its last row is in the list.
    int IsLoading() const { return m_loading; }
    bool IsLoaderRunning() const;
    // Stops a running loader between two rows and waits for its end while the list keeps
    // handling events; false when it did not end.
    bool StopLoader();
    bool HasMoreRows() const { return m_rows.size() > kAsyncThreshold; }

    // The selected codes into the record: one loaded whole, several joined with ";", or the
    // shown level's parent code. The number selected; under receives the rows under a single
    // selected record.
    int StoreSelection(int* under = nullptr);
    // Selects the rows the record's code names (the first row when none); the number selected.
    int RestoreSelection();

    // The image a row takes in the list.
    int RowImage(const CQoset& row) const;

signals:
    void selectionStored();
    // A command changed the table.
    void commandDone();
    // Emitted once the last row of a load is in the list.
    void loadFinished();

protected:
    // Called with the connection the rows are built on, on the thread that builds them.
    virtual void OnBuildingRows(CQodbs*) {}
    // Given the rows of the current load; true when it selected them itself.
    virtual bool SelectOwnRows(QList<CQords>&) { return false; }
    // Given the rows just loaded, before they are shown; a table may leave some out.
    virtual void OnRowsFetched(QList<CQords>&) {}
    // The list's columns and the text of a row's cell (the column's tag), for a table whose
    // records say more than the plain code-table row; the cell text may be asked on the
    // thread that builds the rows.
    virtual int ListColumns(CQoDbColArray& columns) const;
    virtual QString CellText(const CQoset& row, int column) const;

    // Several selected records to modify at once; a list that can sets the first and does it
    // in the second (true when the table changed).
    virtual bool ModifiesSeveral() const { return false; }
    // Runs after the selected records were deleted, in a transaction of its own; 0 undoes
    // its work with the reason shown.
    virtual int AfterDelete() { return 1; }
    virtual bool ModifySeveral() { return false; }

    // Whether the operator may change the table (its 'W' right, asked quietly).
    bool CanWrite() const;
    void keyPressEvent(QKeyEvent* e) override;

private:
    struct Load;
    void buildRows(CQodbs* db, const std::shared_ptr<Load>& load);
    void appendRow(quint64 generation, const QStringList& texts, int image);
    void finishLoading(quint64 generation);
    QStringList rowTexts(const CQoset& row, const CQoDbColArray& columns) const;

    CQoset m_record;
    CQoset m_root;
    int m_tab = 0;
    int m_mode = 0;
    int m_purpose = 0;
    QString m_unit;
    QString m_filter;
    int m_loading = 0;
    QList<CQords> m_rows;
    CQoDbColArray m_columns;
    QThread* m_loader = nullptr;
    CQosetModifyDlg* m_itemDlg = nullptr;
    QPointer<QLineEdit> m_pathEdit;
    QPointer<QLabel> m_levelText;
    std::shared_ptr<std::atomic_bool> m_stop;
    // Each load has its number; rows of an earlier load that arrive late are dropped.
    quint64 m_generation = 0;
};
