/*
 * Computes a report's formulas on copies, walking the areas cell by cell and pass by pass. Prepare
 * fills the calculator and sets the first cell; then CalculateCell evaluates the current cell and
 * Advance moves to the next cell, pass or area. The calculator's wantedSelector is the pass
 * number, and its defaultReport holds the values, so a stored result is visible to later formulas.
 * RunToEnd joins the two steps and can stop at a failing cell and resume, which
 * CalculateReportForUnit uses before writing the values back.
 */
#include "reports/calc/CalculationRun.h"

#include "codetables/CQodw.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/CellNames.h"
#include "foundation/util/FileHelpers.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/QoQuestion.h"
#include "reports/calc/ReportFunctions.h"
#include "shell/QoDataType.h"

namespace {

// "(code)name" of the unit, "汇总表" for the whole data file of a file with units, else the
// path.
QString unitHead(CQodbs* db, const QString& unit, const QString& path)
{
    if (!unit.isEmpty()) {
        // Without a database or a matching record the name stays empty, so unit "01" gives "(01)".
        CQodw record;
        const QString name = db && record.FindByCode(db, unit, 0) > 0 ? record.GetName() : QString();
        return QStringLiteral("(%1)%2").arg(unit, name);
    }
    const int units = db ? db->QueryCount(QStringLiteral("Select Count(*) From ") + CQodw().GetTableName(0)) : 0;
    return units > 0 ? QStringLiteral("汇总表") : path;
}

} // namespace

bool CQobbCalcRun::Prepare(const CQobb& table, const QString& unit, const QString& host, const QString& path,
                           int valuePart, const QList<QoBbRect>& areas, Uncomputed uncomputed)
{
    // Only the address is kept, so the table must outlive the run; CellIndex and the number
    // formatting read it later.
    m_table = &table;
    m_uncomputed = uncomputed;
    m_waiting = false;
    m_result.clear();
    m_error.clear();
    table.GetCellPartArray(m_formulas, 1);
    m_areas.clear();
    m_areaIndex = 0;
    m_computed.clear();
    // A table without rows or columns gets no area, so the run counts as finished at once.
    if (table.nRowNum > 0 && table.nColNum > 0) {
        m_areas = areas.isEmpty() ? QList<QoBbRect>{{0, 0, table.nColNum - 1, table.nRowNum - 1}} : areas;
        // An area is kept inside the table, so no cell outside it is computed.
        for (QoBbRect& a : m_areas) {
            // The corners are ordered before they are bounded: in a table of 10 columns, left 12
            // and right 3 become columns 3 to 9.
            const int left = qMin(a.left, a.right), right = qMax(a.left, a.right);
            const int top = qMin(a.top, a.bottom), bottom = qMax(a.top, a.bottom);
            a = QoBbRect{qBound(0, left, table.nColNum - 1), qBound(0, top, table.nRowNum - 1),
                         qBound(0, right, table.nColNum - 1), qBound(0, bottom, table.nRowNum - 1)};
        }
        m_col = m_areas.first().left;
        m_row = m_areas.first().top;
    }
    return PrepareReportCalculator(m_calc, table, unit, host, path, valuePart);
}

bool CQobbCalcRun::IsAtStart() const
{
    return !m_areas.isEmpty() && m_areaIndex == 0 && m_col == m_areas.first().left && m_row == m_areas.first().top;
}

void CQobbCalcRun::SetFormula(int cell, const QString& formula)
{
    if (cell >= 0 && cell < m_formulas.size())
        m_formulas[cell] = formula;
}

void CQobbCalcRun::storeValue(const QString& value)
{
    // Later formulas of this calculation read the new value; a loaded copy of the report being
    // computed is let go, so the values are not copied per cell.
    const CCaculateChildData& own = m_calc.defaultReport;
    // QStringList shares its data until written, so a second holder of these cells would force a
    // copy of the whole list on the write below.
    if (m_calc.currentReport.Matches(own.unit, own.host, own.name))
        m_calc.currentReport = CCaculateChildData();
    QStringList& values = m_calc.defaultReport.cells;
    const int index = CellIndex();
    if (index >= 0 && index < values.size())
        values[index] = value;
}

CQobbCalcRun::Cell CQobbCalcRun::CalculateCell()
{
    // Reset before the evaluation, so that a selector left by the previous cell cannot decide this
    // cell's pass.
    m_calc.formulaSelector = 0;
    m_result.clear();
    m_error.clear();
    SetCurrentCell(m_calc, m_col, m_row);
    const int index = CellIndex();
    const QString formula = m_formulas.value(index).trimmed();
    if (formula.isEmpty()) {
        // An empty formula belongs to pass 0.
        if (Pass() == 0) {
            m_computed.insert(index);
            if (m_uncomputed == ClearValue)
                storeValue(QString());
        }
        return Cell::Empty;
    }
    int type = QoFormulaText;
    bool ok = false;
    {
        // A formula that reads a missing table answers with its own error, never with a box.
        CQoShowErrors quiet(GetQoDb(), false);
        ok = m_calc.Evaluate(m_result, type, formula);
    }
    // The selector is known only after evaluating, so a formula is evaluated in other passes too
    // and its result or error dropped there. With selector 2 it ends as OtherPass in passes 0 and
    // 1 and counts in pass 2.
    if (m_calc.formulaSelector != Pass())
        return Cell::OtherPass;
    // A failed cell counts as computed as well, so it does not cause further passes over the area.
    m_computed.insert(index);
    if (!ok) {
        int code = 0;
        int position = 0;
        m_calc.GetError(code, m_error, position);
        return Cell::Failed;
    }
    if (type == QoFormulaNumber)
        m_result = ReportNumberText(*m_table, index, StrToDouble(m_result));
    storeValue(m_result);
    return Cell::Computed;
}

bool CQobbCalcRun::Advance()
{
    if (IsFinished())
        return false;
    const QoBbRect area = m_areas.at(m_areaIndex);
    bool restart = false;
    // In columns 0 to 2, the cell after column 2 is column 0 of the next row.
    if (++m_col > area.right) {
        m_col = area.left;
        ++m_row;
    }
    if (m_row > area.bottom) {
        // Rows 0 to 3 and columns 0 to 2 make 12 cells. With 10 computed the area is walked again
        // in the next pass; with 12 the run moves to the next area.
        const int cells = (area.bottom - area.top + 1) * (area.right - area.left + 1);
        // A formula corrected to another pass during the run may never be met in its pass; the
        // passes end where the selectors do.
        if (m_computed.size() < cells && Pass() + 1 < kMaxPasses) {
            ++m_calc.wantedSelector;
        } else {
            // The next area starts again at pass 0 with an empty set, so cells it shares with this
            // area are computed and counted anew.
            m_calc.wantedSelector = 0;
            ++m_areaIndex;
            m_computed.clear();
        }
        restart = true;
    }
    // After the last area the index equals the list size, so this check must come before the area
    // is read.
    if (IsFinished())
        return false;
    if (restart) {
        m_col = m_areas.at(m_areaIndex).left;
        m_row = m_areas.at(m_areaIndex).top;
    }
    return true;
}

int CQobbCalcRun::RunToEnd(CQoQuestion* question, const std::function<QString()>& tableHead)
{
    // Resumes at the cell that failed. Without consent the run stays where it is; with it, the
    // cell is passed over and not evaluated again.
    if (m_waiting) {
        if (!question || !question->IsGranted(kGoOnConsent))
            return 0;
        // Each failing cell is a question of its own.
        question->Clear();
        m_waiting = false;
        m_result.clear();
        if (m_uncomputed == ClearValue)
            storeValue(QString());
        Advance();
    }
    while (!IsFinished()) {
        if (CalculateCell() == Cell::Failed) {
            m_waiting = true;
            if (question) {
                QString text = tableHead() + QStringLiteral("，") + CellName(m_col, m_row) + QStringLiteral("单元格出错！\n")
                               + QStringLiteral("公式：%1\n").arg(m_formulas.value(CellIndex()).trimmed());
                if (!m_error.isEmpty())
                    text += QStringLiteral("错误：%1\n").arg(m_error);
                text += QStringLiteral("\n继续吗？");
                question->Raise(text, kGoOnConsent, QoMsgYesNoCancel);
            }
            return 0;
        }
        Advance();
    }
    return 1;
}

bool CalculateReportForUnit(CQobb& table, const QString& unit, const QString& host, const QString& path)
{
    QString root;
    QString sSubNo;
    int nNo = 0;
    if (SplitNumberedPath(path, root, nNo, sSubNo) < 0)
        return false;
    const int valuePart = sSubNo.isEmpty() ? 0 : 3;
    CQodbs* db = GetQoDb();
    if (db && db->QueryCount(QStringLiteral("Select Count(*) From ") + CQodw().GetTableName(0)) < 0)
        return false;
    CQobbCalcRun run;
    if (!run.Prepare(table, unit, host, path, valuePart))
        return false;
    CQoQuestion question;
    // The heading is built only when a cell fails, so a run without errors makes no query for it.
    const auto head = [&] { return unitHead(db, unit, path); };
    // The run object keeps its position between calls, so a retry after Yes goes on from the
    // failing cell.
    if (AskAndRetry(question, [&] { return run.RunToEnd(&question, head); }) != 1)
        return false;
    // Reached only by a completed run; when the operator stops, the table keeps its old values.
    table.SetCellPartArray(run.Values(), valuePart);
    return true;
}
