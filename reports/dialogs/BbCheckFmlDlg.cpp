/*
 * Edits a report's audit formulas as rows of name and formula, on copies that reach the report
 * only after OK. EditAuditFormulas copies the report's lists into a grid, runs the dialog around
 * it and writes the lists back if they differ. On OK, CheckAndAccept has the grid read its cells
 * back into those same lists and returns 0 if a row is refused. The lists thus carry the data both
 * ways and count only after an accepted run.
 */
#include "reports/dialogs/BbCheckFmlDlg.h"

#include "calculator/FunctionCatalogue.h"
#include "calculator/FunctionDlg.h"
#include "controls/dialogs/DlgButtons.h"
#include "controls/grid/GridEditors.h"
#include "foundation/util/MessageSink.h"
#include "reports/model/CQobbDocState.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kNameCol = 1;
constexpr int kFormulaCol = 2;

} // namespace

CBbCheckFmlGrid::CBbCheckFmlGrid(QWidget* parent) : CMSFlexGrid(parent) {}

void CBbCheckFmlGrid::ToggleCheck()
{
    // The only cell button is the formula cell's.
    OnFormulaButton();
}

CQoGridCol CBbCheckFmlGrid::GetColumnDesc(int row, int col)
{
    CQoGridCol d;
    d.locked = row == 0 || col == 0;
    d.alignment = 1;
    switch (col) {
    case 0: d.width = 300; break;
    case kNameCol:
        d.width = 3000;
        d.caption = QStringLiteral("审核项目");
        break;
    default:
        d.width = 6600;
        d.caption = QStringLiteral("审核公式");
        d.editorKind = 2;
        break;
    }
    return d;
}

void CBbCheckFmlGrid::FillRows()
{
    // Row 0 holds the captions, so entry i goes to row i + 1. value(i) gives an empty text where
    // there are fewer formulas than names.
    SetRows(int(names.size()) + 1);
    for (int i = 0; i < names.size(); ++i) {
        SetTextMatrix(i + 1, kNameCol, names.at(i));
        SetTextMatrix(i + 1, kFormulaCol, formulas.value(i));
    }
}

bool CBbCheckFmlGrid::AskWizard(QString& formula)
{
    return ShowFunctionWizard(this, QoWizardReport, formula);
}

void CBbCheckFmlGrid::OnFormulaButton()
{
    const int row = Row();
    if (row < 1)
        return;
    QString text = TextMatrix(row, kFormulaCol);
    if (!AskWizard(text))
        return;
    // An open editor gets the new text too, before the edit ends, so that editor and cell agree.
    if (EditEditor())
        EditEditor()->setText(text);
    SetTextMatrix(row, kFormulaCol, text);
    EndCellEdit();
}

bool CBbCheckFmlGrid::Collect()
{
    // The lists are emptied first, so after a false answer they hold just the rows above the
    // refused one. A row with both cells blank is skipped, which drops that entry.
    names.clear();
    formulas.clear();
    for (int row = 1; row < Rows(); ++row) {
        const QString name = TextMatrix(row, kNameCol).trimmed();
        const QString formula = TextMatrix(row, kFormulaCol).trimmed();
        if (name.isEmpty() && formula.isEmpty())
            continue;
        if (name.isEmpty() || formula.isEmpty()) {
            QoShowMessage(QStringLiteral("审核%1不能为空").arg(name.isEmpty() ? QStringLiteral("项目名称")
                                                                              : QStringLiteral("公式")),
                          QoMsgKind::Error);
            const int col = name.isEmpty() ? kNameCol : kFormulaCol;
            SetSelection(col, row, col, row);
            return false;
        }
        names << name;
        formulas << formula;
    }
    return true;
}

CBbCheckFmlDlg::CBbCheckFmlDlg(CBbCheckFmlGrid* grid, QWidget* parent)
    : CQoAppDlg(kDialogId, nullptr, GetQoApp() ? GetQoApp()->GetDb() : nullptr, parent), m_grid(grid)
{
    setWindowTitle(QStringLiteral("报表审核公式"));
    auto* layout = new QVBoxLayout(this);
    // From here the dialog owns the grid and deletes it with itself.
    grid->setParent(this);
    layout->addWidget(grid, 1);
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this).ok->setDefault(false);
    layout->addLayout(buttons);
    resize(720, 360);
    grid->CreateGrid();
    grid->SetupColumns();
}

int CBbCheckFmlDlg::CheckAndAccept()
{
    // Ends the open cell edit before Collect reads the cells.
    m_grid->EndCellEdit();
    return m_grid->Collect() ? 1 : 0;
}

bool EditAuditFormulas(CQobbDocState& doc, QWidget* parent)
{
    if (doc.readOnly || !doc.CheckRight(CQobbDocState::kFormatRight))
        return false;
    CQobb& t = doc.Table();
    auto* grid = new CBbCheckFmlGrid;
    // The lists are set before the dialog is built, because its constructor already creates the
    // grid.
    grid->names = t.auditNames;
    grid->formulas = t.auditFormulas;
    grid->vars = t.vars;
    CBbCheckFmlDlg dialog(grid, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // OK without a difference answers false and does not count as a change.
    if (grid->names == t.auditNames && grid->formulas == t.auditFormulas)
        return false;
    t.auditNames = grid->names;
    t.auditFormulas = grid->formulas;
    doc.CountChange(true, doc.editMode, 7);
    return true;
}
