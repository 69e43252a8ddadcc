#pragma once

#include "calculator/CaculateChild.h"
#include "reports/model/CQobb.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class CQoQuestion;

// One calculation of a report's fetch formulas, shared by the batch run and the interactive
// dialog so that both walk the cells, count the passes and write a result the same way: the
// cells of each area row by row, pass 0, 1, 2 … until every cell of the area has been
// computed in its own pass, a number stored as ReportNumberText gives it. It works on
// copies: the caller takes Values() and Formulas() back into its table.
class CQobbCalcRun {
public:
    // Selectors have at most two digits.
    static constexpr int kMaxPasses = 100;

    // What a cell without a result keeps: the batch stores the empty text for a cell without
    // formula or one whose failure the operator passed over; the dialog leaves its value.
    enum Uncomputed { KeepValue, ClearValue };
    // How the current cell ended.
    enum class Cell { Empty, OtherPass, Computed, Failed };
    // The answer of the question a failing cell raises.
    static constexpr int kGoOnConsent = 1;

    // Sets up the calculator for the table (see PrepareReportCalculator) and the areas (the
    // whole table when none is given; each is kept inside the table). False when the
    // calculator's defaults cannot be prepared.
    bool Prepare(const CQobb& table, const QString& unit, const QString& host, const QString& path, int valuePart,
                 const QList<QoBbRect>& areas = {}, Uncomputed uncomputed = ClearValue);

    // Evaluates the current cell's formula in the current pass; the result becomes the cell's
    // value at once, so later formulas read it. Database errors go into the formula's error,
    // never into a box.
    Cell CalculateCell();
    // The cell after the current one, the next pass or the next area; false once every area
    // is done.
    bool Advance();
    // Runs on to the end. A failing cell raises on the question "…单元格出错！…继续吗？"
    // headed by tableHead() and stops there (0); called again after a Yes, the run passes the
    // cell over and goes on. Without a question a failing cell stops the run. 1 when done.
    int RunToEnd(CQoQuestion* question, const std::function<QString()>& tableHead);

    bool IsFinished() const { return m_areaIndex >= m_areas.size(); }
    bool IsAtStart() const;
    int Col() const { return m_col; }
    int Row() const { return m_row; }
    int AreaIndex() const { return m_areaIndex; }
    int Pass() const { return m_calc.wantedSelector; }
    int CellIndex() const { return m_table->CellIndex(m_col, m_row); }
    const QList<QoBbRect>& Areas() const { return m_areas; }

    // The current cell's last result and error ("" when none).
    QString Result() const { return m_result; }
    QString Error() const { return m_error; }

    // One value and one formula per cell, row-major; a formula may be corrected during the run.
    const QStringList& Values() const { return m_calc.defaultReport.cells; }
    const QStringList& Formulas() const { return m_formulas; }
    void SetFormula(int cell, const QString& formula);

    CCaculateChild& Calculator() { return m_calc; }

private:
    void storeValue(const QString& value);

    const CQobb* m_table = nullptr;
    CCaculateChild m_calc;
    QStringList m_formulas;
    QList<QoBbRect> m_areas;
    Uncomputed m_uncomputed = ClearValue;
    int m_col = 0;
    int m_row = 0;
    int m_areaIndex = 0;
    QString m_result;
    QString m_error;
    // The cells of the current area computed in their own pass; a cell evaluated again after a
    // correction counts once, so no later pass is cut short.
    QSet<int> m_computed;
    // A failing cell whose question waits for the caller's answer.
    bool m_waiting = false;
};

// The calculation of one unit and secondary host code over the whole table into its value
// part (part 3 for a sub-table path, else part 0). A failing cell asks whether to go on; false
// when the operator stops there, the path does not split or the units cannot be counted.
bool CalculateReportForUnit(CQobb& table, const QString& unit, const QString& host, const QString& path);
