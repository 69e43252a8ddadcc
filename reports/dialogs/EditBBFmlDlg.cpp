/*
 * Edits the fetch formula and the variables of a report from its current cell, and tries the
 * formula out before anything is stored. EditCellFormula checks that the report may be changed,
 * runs the dialog and after OK calls ApplyCellFormulaEdit, the step that writes to the document.
 * Until then the dialog works on its own text field and its own copy of the variables, so Cancel
 * leaves the report as it was. RunTest feeds both, still unsaved, into a calculator that
 * PrepareReportCalculator has set up.
 */
#include "reports/dialogs/EditBBFmlDlg.h"

#include "calculator/CaculateChild.h"
#include "calculator/CusvalDlg.h"
#include "calculator/FunctionCatalogue.h"
#include "calculator/FunctionDlg.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/DlgButtons.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/CellNames.h"
#include "reports/model/CQobbDocState.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kFormulaMaxLength = 250;
constexpr int kReportModule = 3;
// The part of a combined cell text that holds the fetch formula, and the sub-table's part.
constexpr int kFormulaPart = 1;
constexpr int kSubTablePart = 3;

CQodbs* formulaDb()
{
    CQoApp* app = GetQoApp();
    return app ? app->GetDb() : nullptr;
}

} // namespace

// Without an application or database the data file part is empty but the separators stay: report
// 12 with sub-number 3 then gives \12\3.
QString ReportCalculationKey(const CQobbDocState& doc)
{
    CQodbs* db = formulaDb();
    return QStringLiteral("%1\\%2\\%3").arg(db ? db->GetDataFileName(true) : QString()).arg(doc.nNo).arg(doc.sSubNo);
}

// The sum position comes from the table's current cell, so the setup depends on where the cursor
// stands at the call. Taking the variables as a parameter lets the formula editor pass its unsaved
// list instead of the document's.
void PrepareReportCalculator(CCaculateChild& calc, const CQobbDocState& doc, const QList<CQords>& vars)
{
    const CQobb& t = doc.Table();
    calc.unitCode = doc.HDO;
    calc.hostTable = t.DEPTAB;
    calc.hostCode = doc.DEP;
    QStringList cells;
    t.GetCellPartArray(cells, doc.hasSubTable ? kSubTablePart : 0);
    calc.defaultReport.Set(doc.HDO, t.DEPTAB, doc.DEP, ReportCalculationKey(doc), t.nRowNum, t.nColNum, cells);
    calc.variables = vars;
    calc.PrepareDefaults();
    calc.sumColumn = t.edit.curCol;
    calc.sumRow = t.edit.curRow;
}

// The variables are copied into m_vars, but the document is held by reference and must outlive the
// dialog.
CEditBBFmlDlg::CEditBBFmlDlg(CQobbDocState& doc, QWidget* parent)
    : CQoAppDlg(kDialogId, nullptr, formulaDb(), parent), m_doc(doc), m_vars(doc.Table().vars)
{
    const QoBbEditState& e = doc.Table().edit;
    setWindowTitle(QStringLiteral("编辑单元格 %1 的公式：").arg(CellName(e.curCol, e.curRow)));
    auto* layout = new QVBoxLayout(this);
    m_formula = new CQoEdit(this);
    SetCtrlId(m_formula, kFormulaId);
    m_formula->SetInputFormat(QStringLiteral("STRING"), kFormulaMaxLength);
    m_formula->setMaxLength(kFormulaMaxLength);
    // Only the formula part of the combined cell text is shown. ApplyCellFormulaEdit compares
    // against this same expression to detect a change, so the two must stay alike.
    m_formula->setText(GetCellPartVisible(doc.CellText(e.curCol, e.curRow), kFormulaPart));
    layout->addWidget(m_formula);
    auto* resultRow = new QHBoxLayout;
    resultRow->addWidget(new QLabel(QStringLiteral("测试结果："), this));
    m_result = new QLineEdit(this);
    SetCtrlId(m_result, kResultId);
    m_result->setReadOnly(true);
    resultRow->addWidget(m_result, 1);
    layout->addLayout(resultRow);
    auto* buttons = new QHBoxLayout;
    const std::pair<int, const char16_t*> tools[] = {
        {kWizardId, u"&H.函数向导"}, {kVariablesId, u"&V.变量表"}, {kTestId, u"&D.测试"}};
    for (const auto& [id, text] : tools) {
        auto* button = new QPushButton(QString::fromUtf16(text), this);
        SetCtrlId(button, id);
        buttons->addWidget(button);
        // The id is captured by value because the tools array is gone when a click arrives.
        connect(button, &QPushButton::clicked, this, [this, id] {
            if (id == kWizardId)
                OnWizard();
            else if (id == kVariablesId)
                OnVariables();
            else
                RunTest();
        });
    }
    AddOkCancelButtons(buttons, this).ok->setDefault(true);
    layout->addLayout(buttons);
}

QString CEditBBFmlDlg::Formula() const
{
    return m_formula->text();
}

void CEditBBFmlDlg::SetFormula(const QString& formula)
{
    m_formula->setText(formula);
}

QString CEditBBFmlDlg::TestResult() const
{
    return m_result->text();
}

bool CEditBBFmlDlg::AskWizard(QString& formula)
{
    return ShowFunctionWizard(this, QoWizardReport, formula);
}

bool CEditBBFmlDlg::AskVariables(QList<CQords>& vars)
{
    CCusval table(formulaDb(), kReportModule, vars, this);
    if (table.exec() != QDialog::Accepted)
        return false;
    vars = table.m_result;
    return true;
}

void CEditBBFmlDlg::OnWizard()
{
    // The wizard works on the selected part of the formula, or on all of it.
    const bool selected = m_formula->hasSelectedText();
    QString text = selected ? m_formula->selectedText() : m_formula->text();
    if (!AskWizard(text))
        return;
    // On a line edit, insert replaces the selection, so the formula around the selected part is
    // kept.
    if (selected)
        m_formula->insert(text);
    else
        m_formula->setText(text);
}

void CEditBBFmlDlg::OnVariables()
{
    // AskVariables gets a copy, so a cancelled edit cannot reach m_vars. An accepted table sets
    // the changed flag even if its contents are the same.
    QList<CQords> vars = m_vars;
    if (!AskVariables(vars))
        return;
    m_vars = vars;
    m_varsChanged = true;
}

void CEditBBFmlDlg::RunTest()
{
    const QString formula = m_formula->text().trimmed();
    // Cleared before the empty check, so that no old result stands beside an emptied formula.
    m_result->clear();
    if (formula.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CCaculateChild calc;
    PrepareReportCalculator(calc, m_doc, m_vars);
    QString value;
    int type = 0;
    bool ok = false;
    {
        // A failing reference is the test's answer, not a database error box.
        CQoShowErrors quiet(formulaDb(), false);
        ok = calc.Evaluate(value, type, formula);
    }
    QApplication::restoreOverrideCursor();
    if (ok) {
        m_result->setText(value);
        return;
    }
    // The calculator's own message explains a failed evaluation; the fixed text covers an error
    // that comes without one.
    int code = 0, position = 0;
    QString message;
    calc.GetError(code, message, position);
    m_result->setText(message.isEmpty() ? QStringLiteral("错误!") : message);
}

void ApplyCellFormulaEdit(CQobbDocState& doc, const CEditBBFmlDlg& dialog)
{
    const QoBbEditState& e = doc.Table().edit;
    // An unchanged formula is not applied again, so OK without an edit leaves the cell alone.
    if (dialog.Formula() != GetCellPartVisible(doc.CellText(e.curCol, e.curRow), kFormulaPart))
        doc.ApplyFormulaText(dialog.Formula());
    if (dialog.VariablesChanged()) {
        // The whole list is replaced first, then the change is reported to the document.
        doc.Table().vars = dialog.Variables();
        doc.CountChange(true, doc.editMode, 7);
    }
}

bool EditCellFormula(CQobbDocState& doc, QWidget* parent)
{
    // Formulas belong to the report's format: a read-only report or an operator without the
    // format right changes none.
    if (!doc.HasCells() || doc.readOnly || !doc.CheckRight(CQobbDocState::kFormatRight))
        return false;
    CEditBBFmlDlg dialog(doc, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ApplyCellFormulaEdit(doc, dialog);
    return true;
}
