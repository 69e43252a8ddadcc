/*
 * Describes a grid as a print table, copying widths, alignments and captions now but reading rows
 * later through callbacks, so the grid must outlive the table.
 */
#include "controls/grid/GridPrint.h"

#include "controls/grid/MSFlexGrid.h"

QoPrintTable PrintTableOfGrid(CMSFlexGrid* grid)
{
    QoPrintTable t;
    const int fixed = grid->FixedRows();
    const int first = qMin(fixed, qMax(0, grid->Rows() - 1));
    for (int c = 0; c < grid->Cols(); ++c) {
        t.widths << qMax(0, grid->ColWidth(c));
        const int a = grid->Rows() > 0 ? grid->GetColumnDesc(first, c).alignment : 0;
        // Grid alignments 3 to 5 become 2, 6 to 8 become 1 and the rest 0.
        t.alignments << (a >= 3 && a <= 5 ? 2 : (a >= 6 && a <= 8 ? 1 : 0));
        t.captions << (fixed > 0 ? grid->TextMatrix(0, c).left(255) : QString());
    }
    t.rowCount = [grid] { return qMax(0, grid->Rows() - grid->FixedRows()); };
    t.text = [grid](int row, int column) { return grid->TextMatrix(grid->FixedRows() + row, column); };
    return t;
}
