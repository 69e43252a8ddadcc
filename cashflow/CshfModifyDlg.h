#pragma once

#include "codetables/CQosetModifyDlg.h"
#include "controls/grid/MSFlexGrid.h"
#include "foundation/records/CQords.h"

#include <QList>

class QLabel;
class QRadioButton;

// The entry accounts of one difference item in a grid: one row per pair of a debit account
// (PNO) and a credit account (QNO), either may be empty (any account); codes are stored as
// typed and shown with their account's name when the chart has them.
class CDifferPrgGrid : public CMSFlexGrid {
    Q_OBJECT
public:
    explicit CDifferPrgGrid(QWidget* parent = nullptr);

    CQodbs* m_db = nullptr;
    // The rows (CGovDifferPrg): shown by FillRows, refilled by CollectRows.
    QList<CQords> m_rows;

    // The filled grid rows as entry rows with an empty item; rows whose cells are all empty
    // are left out.
    void CollectRows();

    void FillRows() override;
    QString GetCellValue(int row, int col) override;
    int GetColumnCount() override { return 3; }
    CQoGridCol GetDefaultColumnDesc(int row, int col) override;

private:
    QString accountText(const QString& code) const;
};

// The add and modify dialog of one cash-flow item or difference item: code, name and
// direction (流入/流出, or 调增/调减 for a difference item), and for a difference item that is
// new or has no sub-items its entry accounts, saved with the item in one transaction.
class CCshfModifyDlg : public CQosetModifyDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 790;

    CCshfModifyDlg(QWidget* parent, CQodbs* db);

    CDifferPrgGrid* EntryGrid() const { return m_grid; }
    QRadioButton* InflowRadio() const { return m_inflow; }
    QRadioButton* OutflowRadio() const { return m_outflow; }
    // Whether the entry accounts are edited: a difference item being added or without
    // sub-items.
    bool UsesEntryGrid() const;

    int LoadItem() override;
    int SaveItem(CQoQuestion& question) override;
    int CheckAndAccept() override;

private:
    QRadioButton* m_inflow = nullptr;
    QRadioButton* m_outflow = nullptr;
    QLabel* m_entryLabel = nullptr;
    CDifferPrgGrid* m_grid = nullptr;
};
