/*
 * Runs one of three calculators and writes its result into the current cell. The selected block is
 * clamped first, because the plain calculator starts from the selection's sum.
 */
#include "reports/model/CalculatorTools.h"

#include "controls/app/Calculators.h"
#include "controls/app/KelApp.h"
#include "reports/model/CQobbDocState.h"

bool RunCalculatorTool(CQobbDocState& doc, QoBbCalcTool tool, QWidget* parent)
{
    doc.ClampBlock();
    const bool writable = doc.CanEditCells();
    QString result;
    bool ok = false;
    switch (tool) {
    case QoBbCalcTool::Calculator: ok = ShowCalculator(parent, writable, doc.BuildSelectionSum(), &result); break;
    case QoBbCalcTool::Interest: ok = ShowInterestCalculator(parent, writable, &result); break;
    case QoBbCalcTool::IncomeTax: ok = GetKelApp()->ShowIncomeTaxDlg(writable, &result) != 0; break;
    }
    if (!ok || !writable)
        return false;
    const QoBbEditState& e = doc.Table().edit;
    // Recorded before the write, since the step has to carry the cell's old text.
    doc.RecordUndoStep(false, true, true, e.caret, e.curCol, e.curRow, 0, doc.CellText(e.curCol, e.curRow));
    doc.SetCellEditText(e.curCol, e.curRow, result);
    return true;
}
