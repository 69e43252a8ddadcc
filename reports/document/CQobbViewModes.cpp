/*
 * Runs the report view's mode, print order, structure, variables, calculation and audit commands.
 * IsModeCommand tells whether a command belongs here and may run now; RunModeCommand asks it
 * first, then calls the handler and refreshes the frame's toggle buttons. The handlers share the
 * state behind m_state, where editMode picks the part of each cell's text that shows. Dialogs are
 * run through m_runDialog, and variables and calculated cells are written back only after their
 * dialog is accepted.
 */
#include "reports/document/CQobbChildFrm.h"
#include "reports/document/CQobbDoc.h"
#include "reports/document/CQobbView.h"

#include "calculator/CusvalDlg.h"
#include "calculator/ReportPeriods.h"
#include "foundation/util/CommandRefusal.h"
#include "foundation/util/MessageSink.h"
#include "reports/calc/BbCaculateDlg.h"
#include "reports/dialogs/CellFormatDialogs.h"
#include "reports/dialogs/QobbCheck.h"
#include "reports/model/CellFormatCommands.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"

#include <QHash>

#include <utility>

namespace {

// The rights of the report module these commands need: the format and the sub-table data.
constexpr int kModeFormatRight = 3;
constexpr int kModeSubTableRight = 4;
// The data check every module runs before a period's report is computed.
constexpr int kReportPeriodCheckStep = 15;
// The change counter of the report's formula variables.
constexpr int kVariablesCounter = 8;
// Undo kinds: a computed table's cell difference.
constexpr int kCalculationStep = 102;

// Why a report shows no sub-table: it is not saved yet, or its master is open.
QString noSubTableReason(const CQobbDocState& state)
{
    // Tested first, because an unsaved report cannot have a sub-table to open; any positive number
    // falls through to the master table's text.
    if (state.nNo <= 0)
        return QStringLiteral("报表还没有保存：保存时选择年报、月报等报告期，再在报表目录中打开它的子表");
    return QStringLiteral("当前打开的是母表：请在报表目录中打开一个报告期的子表（没有年报、月报等报告期的报表没有子表）");
}

} // namespace

// The runner is built on first use and handed out by reference, which is what lets
// SetDefaultDialogRunner replace it in place.
QoBbDialogRunner& CQobbView::defaultDialogRunner()
{
    static QoBbDialogRunner run = RunDialogModally;
    return run;
}

// Returns the previous runner so that a caller can put it back later. An empty argument restores
// RunDialogModally instead of storing something that cannot be called.
QoBbDialogRunner CQobbView::SetDefaultDialogRunner(QoBbDialogRunner run)
{
    return std::exchange(defaultDialogRunner(), run ? std::move(run) : QoBbDialogRunner(RunDialogModally));
}

// Null when the state is not a CQobbDoc, so callers test the result before using the print order
// flags.
CQobbDoc* CQobbView::Document() const
{
    return dynamic_cast<CQobbDoc*>(m_state);
}

// All three are needed: hasSubTable alone is enough to switch to sub-table mode, but not to
// calculate or audit.
bool CQobbView::HasOpenSubTable() const
{
    return m_state->hasSubTable && m_state->nNo > 0 && !m_state->sSubNo.isEmpty();
}

bool CQobbView::HasOpenSubTableOrNoted() const
{
    return QoAllowedOrNoted(HasOpenSubTable(), noSubTableReason(*m_state));
}

bool CQobbView::IsWritableOrNoted() const
{
    return QoAllowedOrNoted(!m_state->readOnly, QStringLiteral("报表以只读方式打开，不能修改"));
}

void CQobbView::OnInitialUpdate()
{
    m_firstCol = m_firstRow = 0;
    RedrawAll(true);
    InitFormatBoxes();
    UpdateModeButtons();
    // Only a table of 0 rows and 0 columns goes straight on to the insert command; if either count
    // is set, opening ends here.
    if (Table().nRowNum != 0 || Table().nColNum != 0)
        return;
    // Through the frame, so its buttons follow the new shape.
    if (CQobbChildFrm* frame = Frame())
        frame->RouteCommand(QoBbCmd::InsertRowsColumns);
    else
        RunCommand(QoBbCmd::InsertRowsColumns);
}

// The result says whether the command is one of these; available is written only when the result
// is true.
bool CQobbView::IsModeCommand(int commandId, bool& available) const
{
    const CQobb& t = Table();
    const bool cells = m_state->HasCells();
    // Each test runs only for the commands it concerns, so that a greyed command's tip names
    // its own reason.
    const auto format = [this] { return IsWritableOrNoted() && m_state->CheckRight(kModeFormatRight); };
    // The chain stops at the first failed test, so at most one reason is noted, and an empty table
    // is refused before any reason is sought.
    const auto subTable = [this, cells] {
        return cells && IsWritableOrNoted() && HasOpenSubTableOrNoted() && m_state->CheckRight(kModeSubTableRight);
    };
    switch (commandId) {
    case QoBbCmd::MasterMode: available = true; return true;
    case QoBbCmd::SubTableMode: available = cells && QoAllowedOrNoted(m_state->hasSubTable, noSubTableReason(*m_state)); return true;
    case QoBbCmd::FormulaMode: available = cells; return true;
    case QoBbCmd::RowByRowPrint:
    case QoBbCmd::ColumnByColumnPrint: available = Document() != nullptr; return true;
    case QoBbCmd::InsertRowsColumns:
        // Both counts must be below their limits: a table already at kMaxRows is refused even if
        // only columns were wanted. The limits come before format(), so a full table is not blamed
        // on rights.
        available = t.nRowNum < CQobbDocState::kMaxRows && t.nColNum < CQobbDocState::kMaxCols && format();
        return true;
    case QoBbCmd::DeleteRowsColumns:
    case QoBbCmd::Variables: available = cells && format(); return true;
    case QoBbCmd::Calculate: available = subTable(); return true;
    // Auditing has the same needs as calculating and is also refused in formula mode, which is 1.
    case QoBbCmd::Audit: available = subTable() && m_state->editMode != 1; return true;
    default: return false;
    }
}

// True means the command was dealt with here, even when it was unavailable and nothing ran; false
// means it is not a mode command.
bool CQobbView::RunModeCommand(int commandId)
{
    bool available = false;
    if (!IsModeCommand(commandId, available))
        return false;
    // Done before the availability test, so the view takes the focus for a refused command too.
    setFocus();
    if (!available)
        return true;
    switch (commandId) {
    case QoBbCmd::MasterMode: OnMasterMode(); break;
    case QoBbCmd::SubTableMode: OnSubTableMode(); break;
    case QoBbCmd::FormulaMode: OnFormulaMode(); break;
    case QoBbCmd::RowByRowPrint: OnRowByRowPrint(); break;
    case QoBbCmd::ColumnByColumnPrint: OnColumnByColumnPrint(); break;
    case QoBbCmd::InsertRowsColumns: OnInsertRowsColumns(); break;
    case QoBbCmd::DeleteRowsColumns: OnDeleteRowsColumns(); break;
    case QoBbCmd::Variables: OnVariables(); break;
    case QoBbCmd::Calculate: OnCalculate(); break;
    case QoBbCmd::Audit: OnAudit(); break;
    default: break;
    }
    // Needed after every handler, since OnCalculate also changes the edit mode and the print
    // orders switch each other off.
    UpdateModeButtons();
    return true;
}

bool CQobbView::IsCommandPressed(int commandId) const
{
    const CQobbDoc* doc = Document();
    switch (commandId) {
    case QoBbCmd::MasterMode: return m_state->editMode == 0;
    case QoBbCmd::SubTableMode: return m_state->editMode == 3;
    case QoBbCmd::FormulaMode: return m_state->editMode == 1;
    case QoBbCmd::RowByRowPrint: return doc && doc->IsRowByRowPrint();
    case QoBbCmd::ColumnByColumnPrint: return doc && doc->IsColumnByColumnPrint();
    default: return false;
    }
}

void CQobbView::UpdateModeButtons()
{
    CQobbChildFrm* frame = Frame();
    if (!frame)
        return;
    QHash<int, bool> pressed;
    for (int command : QoBbCmd::ModeToggles)
        pressed.insert(command, IsCommandPressed(command));
    frame->ShowPressedButtons(pressed);
}

// ----------------------------------------------------------------------------- modes

void CQobbView::setEditMode(int mode)
{
    // Choosing the current mode again costs no repaint.
    if (m_state->editMode == mode)
        return;
    m_state->editMode = mode;
    // Every cell now shows another part of its text.
    viewport()->repaint();
}

void CQobbView::OnMasterMode()
{
    setEditMode(0);
}

void CQobbView::OnSubTableMode()
{
    setEditMode(3);
}

void CQobbView::OnFormulaMode()
{
    setEditMode(1);
}

void CQobbView::OnRowByRowPrint()
{
    CQobbDoc* doc = Document();
    if (!doc)
        return;
    // The flag is flipped first and the other order cleared only if this one is now on. Both can
    // be off, but not both on: pressing a pressed button returns to the ordinary page layout.
    doc->SetRowByRowPrint(!doc->IsRowByRowPrint());
    if (doc->IsRowByRowPrint())
        doc->SetColumnByColumnPrint(false);
}

void CQobbView::OnColumnByColumnPrint()
{
    CQobbDoc* doc = Document();
    if (!doc)
        return;
    doc->SetColumnByColumnPrint(!doc->IsColumnByColumnPrint());
    if (doc->IsColumnByColumnPrint())
        doc->SetRowByRowPrint(false);
}

// ----------------------------------------------------------------------------- structure

void CQobbView::OnInsertRowsColumns()
{
    if (InsertRowsAndColumnsDialog(*m_state, this, m_runDialog)) {
        RedrawAll(true);
        EnsureVisible();
    }
}

void CQobbView::OnDeleteRowsColumns()
{
    if (DeleteRowsAndColumnsDialog(*m_state, this, m_runDialog)) {
        RedrawAll(true);
        EnsureVisible();
    }
}

void CQobbView::OnVariables()
{
    // This refers to the table's own list, so the comparison below has to come before the list is
    // replaced.
    const QList<CQords>& vars = Table().vars;
    CCusval dialog(GetAppDb(), CQobbDocState::kReportModule, vars, this);
    if (!m_runDialog(dialog))
        return;
    const QList<CQords>& edited = dialog.m_result;
    // Lists of different length count as changed without a comparison; accepting the dialog with
    // equal records leaves the counter alone.
    if (edited.size() == vars.size() && MatchRecordSets(vars, edited))
        return;
    Table().vars = edited;
    ++m_state->counters[kVariablesCounter];
}

// ----------------------------------------------------------------------------- report actions

void CQobbView::OnCalculate()
{
    const bool subTable = HasOpenSubTable();
    if (subTable) {
        QStringList period;
        DecodeReportPeriod(period, m_state->sSubNo);
        // value(4) is empty when the decoded list is shorter, and the check is then skipped. An
        // entry of 20240131 would give 202401.
        const QString month = period.value(4).left(6);
        CQoApp* app = GetQoApp();
        QString out;
        // The order matters: the step fills out before the question quotes it, and the question
        // appears only if the step returns false. Any answer but Yes leaves before the dialog
        // opens.
        if (!month.isEmpty() && app
            && !app->CallModulesTableStep(kReportPeriodCheckStep, m_state->HDO, QVariant(),
                                          QStringLiteral("%1\n%2").arg(m_state->HDO, month), out, QString())
            && QoAskQuestion(out + QStringLiteral("\n\n还要执行报表计算吗？"), QoMsgYesNoCancel) != QoAnswerYes)
            return;
    }
    CBBCaculateDlg dialog(*m_state, this);
    if (!m_runDialog(dialog))
        return;
    const QStringList values = dialog.Values();
    const QStringList formulas = dialog.Formulas();
    // A full copy taken before the cells are written; the undo difference is worked out against
    // it.
    const CQobb before(Table());
    // Set directly, as this number also names the cell part that receives the values: 3 for a
    // sub-table, 0 otherwise. The repaint follows once both parts are written.
    m_state->editMode = subTable ? 3 : 0;
    Table().SetCellPartArray(values, m_state->editMode);
    Table().SetCellPartArray(formulas, 1);
    viewport()->update();
    QoBbRect changed;
    const QString diff = Table().MakeTextBlockDiff(before, changed);
    // A calculation that changed no cell leaves no undo step.
    if (!diff.isEmpty())
        m_state->RecordUndoStep(false, true, true, 0, changed.left, changed.top, kCalculationStep, diff);
}

void CQobbView::OnAudit()
{
    CQobbCheck dialog(*m_state, this);
    m_runDialog(dialog);
}
