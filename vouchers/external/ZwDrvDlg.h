#pragma once

#include "codetables/CQosetDlg.h"
#include "codetables/CQosetModifyDlg.h"
#include "controls/grid/MSFlexGrid.h"
#include "vouchers/external/ZwDrv.h"

#include <functional>

class CQodw;
class CQoEdit;
class CZwDrvModifyDlg;
class QCheckBox;
class QComboBox;
class QPushButton;

// How the rule dialog learns the fields of an interface: 1 with the column definitions when
// the interface of the code exists, 0 when it does not, -1 on failure (the reason in the
// connection). The data exchange installs it; without one no interface is found.
using ZwDrvFieldLoader =
    std::function<int(CQodbs* db, const CQodw* unit, const QString& code, CQoDbColArray& columns)>;
ZwDrvFieldLoader SetZwDrvFieldLoader(ZwDrvFieldLoader loader);
// The interfaces offered, "code name" each in code order; -1 on failure. Installed with the
// loader; without one none is offered.
using ZwDrvInterfaceLister = std::function<int(CQodbs* db, QStringList& items)>;
ZwDrvInterfaceLister SetZwDrvInterfaceLister(ZwDrvInterfaceLister lister);

// "项目 / 字段": the fields a collector takes directly (account, debit and credit account, one
// row per auxiliary group, amount, debit and credit amount).
class CZwDrvCkGrid : public CMSFlexGrid {
    Q_OBJECT
public:
    explicit CZwDrvCkGrid(CZwDrvModifyDlg* owner, QWidget* parent = nullptr);

    CQoGridCol GetDefaultColumnDesc(int row, int col) override;
    std::pair<int, int> GetFixedCounts() override { return {1, 1}; }
    int GetColumnCount() override { return 2; }
    int AddsBlankRow() override { return 0; }
    void FillRows() override;
    QString GetCellValue(int row, int col) override;
    void OnEditorComboChanged() override;
    // Reads the rows back into the collector with the checks; false (shown when the
    // connection shows errors) with the failing row current.
    bool CollectFields();
    // The collector column each data row feeds.
    const QList<int>& RowColumns() const { return m_rowColumns; }

protected:
    CZwDrvModifyDlg* m_owner;
    QList<int> m_rowColumns;
};

// The link fields V0 … V9, one row each; rows may be inserted and moved.
class CZwDrvNeedGrid : public CZwDrvCkGrid {
    Q_OBJECT
public:
    explicit CZwDrvNeedGrid(CZwDrvModifyDlg* owner, QWidget* parent = nullptr);

    CQoGridCol GetDefaultColumnDesc(int row, int col) override;
    int AddsBlankRow() override { return 1; }
    void FillRows() override;
    bool CollectFields();
};

// The account links of the collector: direction, account and the link values, the columns
// following the fields chosen.
class CZwsDrvGrid : public CMSFlexGrid {
    Q_OBJECT
public:
    explicit CZwsDrvGrid(CZwDrvModifyDlg* owner, QWidget* parent = nullptr);

    CQoGridCol GetDefaultColumnDesc(int row, int col) override;
    std::pair<int, int> GetFixedCounts() override { return {1, 1}; }
    int GetColumnCount() override { return int(m_shown.size()) + 1; }
    int AddsBlankRow() override { return UsesLinks() ? 1 : 0; }
    void SetupColumns() override;
    void FillRows() override;
    QString GetCellValue(int row, int col) override;
    // The account cell's button: the chart of the unit.
    void ToggleCheck() override;
    bool CanInsertRows() const { return UsesLinks(); }
    bool UsesLinks() const { return m_shown.contains(int(CZwsDrv::ColDirection)); }
    const QList<int>& ShownColumns() const { return m_shown; }
    bool CollectLinks();

    // Tests replace the account picker: true with the composite text chosen.
    using AccountPicker = std::function<bool(QString& composite)>;
    static AccountPicker SetAccountPicker(AccountPicker picker);

private:
    CZwDrvModifyDlg* m_owner;
    QList<int> m_shown;
};

// One collector: code, name, interface, summary template, merge switch and the three grids.
class CZwDrvModifyDlg : public CQosetModifyDlg {
    Q_OBJECT
public:
    enum {
        IdInterface = 1173,
        IdSummary = 1408,
        IdSummaryHelp = 1178,
        IdFieldGrid = 1175,
        IdLinkFieldGrid = 1177,
        IdLinkGrid = 1176,
        IdMerge = 1165,
    };

    CZwDrvModifyDlg(CQodbs* db, const CQodw* unit, QWidget* parent = nullptr);

    int LoadItem() override;
    int CheckAndAccept() override;
    int SaveItem(CQoQuestion& question) override;
    void OnCloseUpInterface();
    void OnSummaryHelp();
    // Reads the link grid back silently and lays it out again (the fields changed).
    void RefreshLinkGrid();

    CZwDrv& Collector() { return m_collector; }
    QList<CQords>& Links() { return m_links; }
    const CQoDbColArray& InterfaceColumns() const { return m_columns; }
    CQodbs* Conn() const { return m_db; }
    QString LinkUnit() const;
    bool IsInitialising() const { return m_initialising; }

    QComboBox* InterfaceCombo() const { return m_drv; }
    CQoEdit* SummaryEdit() const { return m_summary; }
    QCheckBox* MergeCheck() const { return m_merge; }
    CZwDrvCkGrid* FieldGrid() const { return m_fields; }
    CZwDrvNeedGrid* LinkFieldGrid() const { return m_linkFields; }
    CZwsDrvGrid* LinkGrid() const { return m_linkGrid; }

private:
    void fromControls();
    void restartEditors();

    CQodbs* m_db;
    const CQodw* m_unit;
    CZwDrv m_collector;
    QList<CQords> m_links;
    CQoDbColArray m_columns;
    QString m_drvCode;
    bool m_initialising = false;
    bool m_drvFound = false;

    QComboBox* m_drv = nullptr;
    CQoEdit* m_summary = nullptr;
    QPushButton* m_help = nullptr;
    CZwDrvCkGrid* m_fields = nullptr;
    CZwDrvNeedGrid* m_linkFields = nullptr;
    CZwsDrvGrid* m_linkGrid = nullptr;
    QCheckBox* m_merge = nullptr;
};

// The collectors; ended with "&O.打开" it chooses the collector a document applies.
class CZwDrvDlg : public CQosetDlg {
    Q_OBJECT
public:
    CZwDrvDlg(const CQodw* unit, CQodbs* db, const QString& code, QWidget* parent = nullptr);

    CZwDrvModifyDlg* CollectorItemDialog() const { return m_item; }

private:
    CZwDrvModifyDlg* m_item = nullptr;
};
