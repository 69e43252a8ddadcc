/*
 * Links the format commands of the report window to their dialogs. Each function first asks
 * whether the document allows the change, reads the state of the selection into a dialog, hands
 * that to the runner and turns the accepted result into one step on the document. False covers a
 * barred command, a cancelled dialog and a choice that leaves nothing to apply. Inserting and
 * deleting share rowColDialog.
 */
#include "reports/dialogs/CellFormatDialogs.h"

#include "reports/dialogs/CQobbAddRowCol.h"
#include "reports/dialogs/CQobbRowHtColWh.h"
#include "reports/dialogs/DanYunFat.h"
#include "reports/dialogs/LineColor.h"
#include "reports/dialogs/VHDuiQi.h"
#include "reports/model/CellFormatCommands.h"

bool RunDialogModally(QDialog& dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

bool EditLinesDialog(CQobbDocState& doc, QWidget* parent, const QoBbDialogRunner& run)
{
    QoBbLineState state;
    // Several blocks have no one frame to show.
    if (!CanFormatCells(doc) || !doc.GetLineState(state))
        return false;
    CLineColor dialog(state, parent);
    // The result is read only after acceptance; a cancelled dialog ends the expression before any
    // step is made.
    return run(dialog) && ApplyLineStep(doc, dialog.Result());
}

bool EditAlignmentDialog(CQobbDocState& doc, QWidget* parent, const QoBbDialogRunner& run)
{
    if (!CanFormatCells(doc))
        return false;
    QoBbPair codes;
    bool uniformH = false, uniformV = false, several = false;
    doc.GetAlignmentState(codes, uniformH, uniformV, several);
    CQobbVHDuiQi dialog(codes.first, codes.second, uniformH, uniformV, several, parent);
    // An accepted dialog with neither direction to apply counts as no change, so no empty step
    // reaches the document.
    if (!run(dialog) || (!dialog.ApplyHorizontal() && !dialog.ApplyVertical()))
        return false;
    return ApplyAlignmentStep(doc, dialog.Horizontal(), dialog.Vertical(), dialog.ApplyHorizontal(),
                              dialog.ApplyVertical());
}

bool EditSizesDialog(CQobbDocState& doc, QWidget* parent, const QoBbDialogRunner& run)
{
    if (!CanFormatCells(doc))
        return false;
    QoBbRect block;
    int width = 0, height = 0;
    bool widthsUniform = false, heightsUniform = false;
    doc.GetSizeSelection(block, width, height, widthsUniform, heightsUniform);
    const CQobb& t = doc.Table();
    CQobbRowHtColWh dialog(block, width, height, widthsUniform, heightsUniform, t.rowHeights, t.colWidths, t.nRowNum,
                           t.nColNum, parent);
    if (!run(dialog))
        return false;
    return ApplySizeStep(doc, dialog.Block(), dialog.Width(), dialog.Height(), dialog.ApplyWidths(),
                         dialog.ApplyHeights());
}

bool EditNumberFormatDialog(CQobbDocState& doc, QWidget* parent, const QoBbDialogRunner& run)
{
    if (!CanFormatCells(doc))
        return false;
    QoBbPair format;
    int allSame = 0;
    doc.GetCommonNumberFormat(format, allSame);
    // When the cells differ (allSame is 0) the dialog starts in its keep state, so a plain OK
    // leaves them alone.
    CDanYunFat dialog(format.first, format.second, allSame != 0, parent);
    // Keep is set by the dialog's CheckAndAccept, so it is asked only once the runner has returned
    // true.
    if (!run(dialog) || dialog.Keep())
        return false;
    // For text cells the pair is (-1, 0) and is passed on unchanged.
    return ApplyNumberFormatStep(doc, dialog.Minimum(), dialog.Maximum());
}

namespace {

// Tests CanChangeFormat, not the CanFormatCells of the other dialogs, and offers the current cell
// as the starting point instead of a selected block.
bool rowColDialog(CQobbDocState& doc, QWidget* parent, const QoBbDialogRunner& run, bool insert)
{
    if (!CanChangeFormat(doc))
        return false;
    const CQobb& t = doc.Table();
    CQobbAddRowCol dialog(insert, t.nRowNum, t.nColNum, t.edit.curRow, t.edit.curCol, parent);
    if (!run(dialog))
        return false;
    // Both steps take the column before the row, while the dialog's constructor takes rows first;
    // swapped arguments would still compile.
    return insert ? InsertRowsAndColumnsStep(doc, dialog.StartCol(), dialog.StartRow(), dialog.ColCount(),
                                             dialog.RowCount())
                  : DeleteRowsAndColumnsStep(doc, dialog.StartCol(), dialog.StartRow(), dialog.ColCount(),
                                             dialog.RowCount());
}

} // namespace

bool InsertRowsAndColumnsDialog(CQobbDocState& doc, QWidget* parent, const QoBbDialogRunner& run)
{
    return rowColDialog(doc, parent, run, true);
}

bool DeleteRowsAndColumnsDialog(CQobbDocState& doc, QWidget* parent, const QoBbDialogRunner& run)
{
    return rowColDialog(doc, parent, run, false);
}
