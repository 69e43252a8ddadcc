/*
 * Fills the open report with sums and opens lists of its cells for the report view. A command id
 * first goes through IsSumCommand for its menu state and then through RunSumCommand to its
 * handler. Both consolidation handlers check the summing right, gather a full set of cell texts
 * (from a dialog or from the sub-units) and pass them to storeSumTexts, which writes one part of
 * each cell and leaves a single undo step. The two list commands change nothing here: they turn
 * the selection into a list of strings and open another document with it.
 */
#include "reports/document/CQobbView.h"

#include "calculator/CaculateChild.h"
#include "codetables/CQodw.h"
#include "controls/app/KelApp.h"
#include "controls/dialogs/WaitWnd.h"
#include "documents/DocTemplate.h"
#include "documents/QobbDwDoc.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/CellNames.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "reports/calc/BbSumDlg.h"
#include "reports/calc/Consolidation.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"

#include <QSet>

namespace {

// The report module's right 05 "报表汇总", with the right check's own message when missing.
bool sumRightGranted(const CQobbDocState& state)
{
    // The document's own check decides. What follows only settles whether a message is still
    // needed.
    if (state.CheckRight(5))
        return true;
    CKelApp* app = GetKelApp();
    // When the application refuses right 5 as well, nothing more is shown here, so the operator
    // doesn't get two messages for one refusal. Without an application object, or when it grants
    // the right that the document refused, this message is the one shown.
    if (!app || app->CheckModuleRight(CQobbDocState::kReportModule, 5, 1))
        QoShowMessage(QStringLiteral("您没有“报表”模块的“报表汇总”权限！"), QoMsgKind::Error);
    return false;
}

// A sub-table is open: the three report actions need one.
bool hasOpenSubTable(const CQobbDocState& state)
{
    // A new report carries a negative number and so fails here even if a sub-table key is set.
    return state.hasSubTable && state.nNo > 0 && !state.sSubNo.isEmpty();
}

// Stores the texts as the part of the mode of every cell and records the change as one
// undo step of cell texts; false when nothing changed.
bool storeSumTexts(CQobbDocState& state, const QStringList& texts, int mode)
{
    CQobb& table = state.Table();
    // The copy must be taken before SetCellPartArray, because the undo text is the difference
    // between the two states.
    const CQobb before(table);
    // The edit mode stays on the summed part afterwards, even when no text changed and false is
    // returned.
    state.editMode = mode;
    table.SetCellPartArray(texts, mode);
    // MakeTextBlockDiff also fills the changed rectangle, whose top left corner goes into the undo
    // step. An empty difference records no step, so repeating a sum that gives the same figures
    // adds nothing to undo.
    QoBbRect changed;
    const QString diff = table.MakeTextBlockDiff(before, changed);
    if (diff.isEmpty())
        return false;
    state.RecordUndoStep(false, true, true, 0, changed.left, changed.top, 2, diff);
    return true;
}

QString unitWithName(const CQords& unit)
{
    return unit.ExpandKeyTemplate(QStringLiteral("KNO(NA)"));
}

} // namespace

// True means that the id belongs to this group. For other ids the flag is left as the caller set
// it, so it may be read only after a true result.
bool CQobbView::IsSumCommand(int commandId, bool& available) const
{
    switch (commandId) {
    case QoBbCmd::Consolidate:
        available = m_state->HasCells() && !m_state->readOnly && m_state->CheckRight(4) && hasOpenSubTable(*m_state);
        return true;
    // These check what they need themselves.
    case QoBbCmd::ConsolidateByUnit:
    case QoBbCmd::ListCellsByUnit:
    case QoBbCmd::ListCellsByPeriod: available = true; return true;
    default: return false;
    }
}

// True means that the id was handled here, even if the handler stopped early for a missing right
// or a cancelled dialog.
bool CQobbView::RunSumCommand(int commandId)
{
    switch (commandId) {
    case QoBbCmd::Consolidate: OnConsolidate(); return true;
    case QoBbCmd::ConsolidateByUnit: OnConsolidateByUnit(); return true;
    case QoBbCmd::ListCellsByUnit: ListCellData(0); return true;
    case QoBbCmd::ListCellsByPeriod: ListCellData(1); return true;
    default: return false;
    }
}

void CQobbView::OnConsolidate()
{
    if (!sumRightGranted(*m_state))
        return;
    // The dialog only reads data files; the sums reach the data file with the report's save.
    CBbSumDlg dialog(m_state, this);
    // The dialog goes through a replaceable runner, so it can be answered without being shown. A
    // false result leaves the table untouched.
    if (!m_runDialog(dialog))
        return;
    // Part 3 holds sub-table values and part 0 the master texts, so the sums land in the part that
    // matches what is open.
    storeSumTexts(*m_state, dialog.Target().cells, hasOpenSubTable(*m_state) ? 3 : 0);
    RedrawAll();
}

void CQobbView::OnConsolidateByUnit()
{
    if (!sumRightGranted(*m_state))
        return;
    CQodbs* db = GetQoDb();
    if (!db)
        return;
    const QString unitCode = m_state->HDO;
    // A leaf unit has no sub-units to add up, so it is turned away before the operator is asked
    // anything.
    if (CheckLeafUnit(unitCode, db)) {
        QoShowMessage(QStringLiteral("当前打开的是一个末级单位报表，不能汇总！"), QoMsgKind::Error);
        return;
    }
    if (m_state->nNo < 0 || m_state->sSubNo.isEmpty()) {
        QoShowMessage(QStringLiteral("目标表号有误！"), QoMsgKind::Error);
        return;
    }
    QString unitText;
    // With an empty unit code the text stays empty and the question speaks of all sub-units;
    // otherwise the unit is named in front of them.
    if (!unitCode.isEmpty()) {
        CQodw unit;
        GetUnitByCode(unitCode, unit);
        unitText = unitWithName(unit) + QStringLiteral("的");
    }
    // Asked before anything is read: no transaction is open on any connection meanwhile.
    if (QoAskQuestion(QStringLiteral("真的要将此表按%1所有子单位汇总吗？").arg(unitText), QoMsgYesNoCancel) != QoAnswerYes)
        return;

    const int mode = m_state->hasSubTable ? 3 : 0;
    if (m_state->nNo == 0)
        return;
    QoBbUnitSum sum;
    {
        // The block ends the wait window's life before the result message below is shown.
        CQoWaitWnd wait;
        // A failed run shows the database error and returns before any text is stored or an undo
        // step recorded.
        if (!ConsolidateByUnit(db, m_state->Table(), unitCode, m_state->DEP, m_state->nNo, m_state->sSubNo, mode, sum)) {
            db->ShowLastError();
            return;
        }
        storeSumTexts(*m_state, sum.cells, mode);
        RedrawAll();
    }
    // Only the units whose figures were added are counted; the others are named.
    QString text = QStringLiteral("一共汇总了%1个子单位的报表！").arg(sum.added);
    if (!sum.leftOut.isEmpty())
        text += QStringLiteral("\n\n以下子单位未参与汇总：\n") + sum.leftOut.join(u'\n');
    QoShowMessage(text, sum.leftOut.isEmpty() ? QoMsgKind::Info : QoMsgKind::Warning);
}

// The first four strings are fixed: report number, sub-table key, unit and master name. After them
// comes one string for each listed cell, so a reader must start at index 4 for cells.
QStringList CQobbView::CellListParameters(const CQobbDocState& state)
{
    const CQobb& table = state.Table();
    const QoBbEditState& e = table.edit;
    QList<QoBbRect> blocks;
    // In selection mode 2 the current block is added to the blocks selected earlier. In other
    // modes the cursor cell becomes a block of one cell.
    if (e.selMode == 2) {
        blocks = e.moreBlocks;
        blocks << state.CurrentBlock();
    } else {
        blocks << QoBbRect{e.curCol, e.curRow, e.curCol, e.curRow};
    }
    QStringList out{QString::number(state.nNo), state.sSubNo, state.HDO, table.sMasterName};
    QSet<QString> listed;
    for (const QoBbRect& raw : std::as_const(blocks)) {
        // A block may have been dragged in any direction. Corners (3,4) and (1,2) become left 1,
        // top 2, right 3, bottom 4, which the loops walk as nine cells.
        const QoBbRect b{qMin(raw.left, raw.right), qMin(raw.top, raw.bottom), qMax(raw.left, raw.right),
                         qMax(raw.top, raw.bottom)};
        for (int row = b.top; row <= b.bottom; ++row) {
            for (int col = b.left; col <= b.right; ++col) {
                // A cursor or block outside the grid adds no entry; in an empty table the list
                // keeps its four leading strings.
                if (col < 0 || row < 0 || col >= table.nColNum || row >= table.nRowNum)
                    continue;
                const QString name = CellName(col, row);
                // Blocks can overlap. Two blocks of 2 × 2 cells that share one cell give seven
                // entries, not eight.
                if (listed.contains(name))
                    continue;
                listed.insert(name);
                const int index = table.CellIndex(col, row);
                // QList::value returns a default pair when the list is shorter than the grid,
                // where an index operator would run past the end.
                const QoBbPair format = table.numFormats.value(index);
                out << QStringLiteral("%1,%2,%3,%4")
                           .arg(name)
                           .arg(table.aligns.value(index).first)
                           .arg(format.first)
                           .arg(format.second);
            }
        }
    }
    return out;
}

void CQobbView::ListCellData(int byPeriod)
{
    const QStringList parameters = CellListParameters(*m_state);
    // Zero opens the list by unit, any other value the list by period; both take the same
    // parameters.
    OpenDocumentForKey(byPeriod ? CQobbTimeDoc::kTemplateKey : CQobbDwDoc::kTemplateKey, QStringLiteral("报表数据分布表"),
                       parameters);
}
