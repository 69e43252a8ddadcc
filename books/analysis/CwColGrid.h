#pragma once

#include "books/accountbook/BookPeriodRow.h"
#include "books/analysis/CkCaculate.h"
#include "controls/grid/MSFlexGrid.h"
#include "foundation/records/CQords.h"

#include <QList>

#include <array>

class CQodbs;


// The rows of the account-column chooser: one row per row key (its group "%c %s" and the
// number of levels shown, "%d 级"), in the order the table groups its rows by them.
class CCwColGrid : public CMSFlexGrid {
    Q_OBJECT
public:
    explicit CCwColGrid(QWidget* parent = nullptr);

    // What the owner hands over before the rows are laid out, and takes back after OK.
    QList<CQords> groups; // 0-14 the auxiliary groups, 15 科目, 16 单位; in use when coded
    int groupCount = 0;
    std::array<int, kCkRowKeys> rowKeys;
    std::array<int, kCkRowKeys> keyLevels;
    int excludedGroup = -1;

    // The group of a row (-1 the current row): the letter of its group cell, -1 for none.
    int GetRowGroup(int row) const;
    // Reads the rows into the row keys and levels; 0 when no group is chosen.
    int ReadChoices();
    bool IsGroupInUse(int g) const;

    void SetupColumns() override;
    void FillRows() override;
    QString GetCellValue(int row, int col) override;
    CQoGridCol GetDefaultColumnDesc(int row, int col) override;
    std::pair<int, int> GetFixedCounts() override { return {1, 1}; }
    int GetColumnCount() override { return 3; }

private:
    QString groupText(int g) const;

};
