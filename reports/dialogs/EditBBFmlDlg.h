#pragma once

#include "controls/lists/QoVrlDlg.h"
#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

class CCaculateChild;
class CQobbDocState;
class CQoEdit;
class QLineEdit;

// The calculation key of the open report: data file, report number and sub-table number.
QString ReportCalculationKey(const CQobbDocState& doc);
// Sets the calculator up for the open report as the calculation of one cell does: the unit and
// secondary host of the document, the cells as the sub-table (or, without one, the master
// table) shows them, the variables and the default macros.
void PrepareReportCalculator(CCaculateChild& calc, const CQobbDocState& doc, const QList<CQords>& vars);

// "编辑报表公式": the fetch formula of the current cell, with the function wizard, the
// report's variable table and a test against the open report.
class CEditBBFmlDlg : public CQoAppDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 740;
    static constexpr int kFormulaId = 1045;
    static constexpr int kResultId = 1097;
    static constexpr int kTestId = 1098;
    static constexpr int kWizardId = 1099;
    static constexpr int kVariablesId = 1100;

    explicit CEditBBFmlDlg(CQobbDocState& doc, QWidget* parent = nullptr);

    QString Formula() const;
    void SetFormula(const QString& formula);
    const QList<CQords>& Variables() const { return m_vars; }
    bool VariablesChanged() const { return m_varsChanged; }
    QString TestResult() const;

    // The buttons' actions.
    void RunTest();
    void OnWizard();
    void OnVariables();

protected:
    // The function wizard on the text; false when cancelled.
    virtual bool AskWizard(QString& formula);
    // The variable table on the list; false when cancelled.
    virtual bool AskVariables(QList<CQords>& vars);

private:
    CQobbDocState& m_doc;
    QList<CQords> m_vars;
    bool m_varsChanged = false;
    CQoEdit* m_formula;
    QLineEdit* m_result;
};

// "编辑公式 ...": the editor on the current cell; on OK the formula becomes the cell's fetch
// formula (one undo step) and changed variables are kept with the report.
bool EditCellFormula(CQobbDocState& doc, QWidget* parent);
// Stores what the editor returned.
void ApplyCellFormulaEdit(CQobbDocState& doc, const CEditBBFmlDlg& dialog);
