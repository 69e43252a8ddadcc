#pragma once

#include "controls/grid/MSFlexGrid.h"
#include "exchange/QoDrv.h"

class CQodbs;

// How many rows one showing of the external data grid takes, and how many showings the rows
// need: about 100000 cells per showing.
int DrvRowsPerPart(int columnCount);
int DrvPartCount(int rowCount, int columnCount);

// The field names of a file interface, one per row, as the operator types them.
class CQoDrvdGrid : public CMSFlexGrid {
    Q_OBJECT
public:
    explicit CQoDrvdGrid(QWidget* parent = nullptr);

    CQodbs* m_db = nullptr;
    CQoDrv* m_drv = nullptr; // the interface whose names are shown; not owned

    int GetColumnCount() override { return 2; }
    CQoGridCol GetDefaultColumnDesc(int row, int col) override;
    void FillRows() override;
    // The names of the interface into rows 1 to n.
    void FillNames();
    // Checks the names (no repeats ignoring case, at least one) and stores them tab-separated
    // into the interface; false after the message.
    bool StoreNames();
};

// The rows one interface delivers, shown a part at a time when they are many.
class CQoDrvGrid : public CMSFlexGrid {
    Q_OBJECT
public:
    explicit CQoDrvGrid(QWidget* parent = nullptr);

    CQoDrvData m_data;

    // Fetches the rows, then lays the grid out and fills it.
    void SetupColumns() override;
    void FillRows() override;
    std::pair<int, int> GetFixedCounts() override;
    int GetColumnCount() override { return 1 + int(m_data.m_columns.size()); }
    int AddsBlankRow() override { return 0; }
    CQoGridCol GetDefaultColumnDesc(int row, int col) override;
    // Only lays out and fills what was fetched (SetupColumns fetches first).
    void LayOut();

private:
    bool m_fetching = false;
};
