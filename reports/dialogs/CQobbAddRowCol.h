#pragma once

#include "controls/dialogs/QoDlg.h"

class CQoEdit;
class QLabel;

// "行、栏操作": where and how many rows and columns to insert or delete. A table holds at
// most 900 rows and 60 columns; a start one past the last row or column appends.
class CQobbAddRowCol : public CQoDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 725;
    static constexpr int kStartRowId = 1025;
    static constexpr int kStartRowSpin = 1026;
    static constexpr int kStartColId = 1027;
    static constexpr int kStartColSpin = 1028;
    static constexpr int kRowCountId = 1029;
    static constexpr int kRowCountSpin = 1030;
    static constexpr int kColCountId = 1031;
    static constexpr int kColCountSpin = 1032;

    // insert: true to insert, false to delete; the table's counts and the current cell.
    CQobbAddRowCol(bool insert, int rowCount, int colCount, int curRow, int curCol, QWidget* parent = nullptr);

    int CheckAndAccept() override;
    // One step of a spin; false (with a beep) when refused.
    bool Spin(int spinId, bool up);

    int StartRow() const { return m_startRow; }
    int StartCol() const { return m_startCol; }
    int RowCount() const { return m_rows; }
    int ColCount() const { return m_cols; }
    CQoEdit* Edit(int id) const;

private:
    bool m_insert;
    int m_tableRows;
    int m_tableCols;
    int m_startRow = 0;
    int m_startCol = 0;
    int m_rows = 0;
    int m_cols = 0;
    CQoEdit* m_startRowEdit;
    CQoEdit* m_startColEdit;
    CQoEdit* m_rowCountEdit;
    CQoEdit* m_colCountEdit;
};
