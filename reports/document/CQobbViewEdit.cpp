/*
 * Carries out the edit commands of the report view: typing, clipboard, undo, the function wizard
 * and the context menu. A command id comes to RunCommand, which handles the edit ids itself and
 * offers the others to the mode, sum and format handlers in that order; IsCmdAvailable answers for
 * the same groups whether an id may run. The handlers leave the change of cells to m_state and
 * then repaint one cell, the viewport or the whole view, as the change requires. Typing, pasting
 * and undo ask canEdit first, while copying does not.
 */
#include "reports/document/CQobbView.h"

#include "reports/dialogs/BbCheckFmlDlg.h"
#include "reports/dialogs/EditBBFmlDlg.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CommandStates.h"
#include "controls/app/Help.h"
#include "calculator/FunctionCatalogue.h"
#include "calculator/FunctionDlg.h"
#include "codetables/CQodw.h"
#include "foundation/database/QoCurrentDb.h"
#include "controls/dialogs/ClipboardText.h"
#include "controls/lists/QoTreeCtrl.h"
#include "reports/model/RichCellText.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

bool CQobbView::canEdit() const
{
    return m_state->CanEditCells();
}

void CQobbView::resetAsClick()
{
    if (m_state->ResetSelectionAsClick(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier))
        viewport()->update();
}

void CQobbView::TypeText(const QString& typed)
{
    if (!canEdit())
        return;
    QString text = typed;
    // Control characters (Enter, Tab, Esc ...) are keys, not text.
    text.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    if (text.isEmpty())
        return;
    QoBbEditState& e = Table().edit;
    // A non-empty text selection goes first, so that the typed text replaces it. This must happen
    // before prepareNavigation, which collapses the selection to the caret.
    if (e.selMode == 1 && e.selStart != e.selEnd)
        m_state->DeleteSelection();
    // Read now, because prepareNavigation sets selMode back to 0.
    const bool wasBlock = e.selMode == 2;
    prepareNavigation(0, Qt::NoModifier);
    // The first key after a block selection only ends it.
    if (wasBlock) {
        viewport()->update();
        return;
    }
    m_state->TypeText(text);
    m_state->NoteCaretFormat();
    EnsureVisible(-1, -1, false);
    UpdateCell(e.curCol, e.curRow);
}

bool CQobbView::CopySelection()
{
    QString clip;
    // A false result leaves the clipboard as it was, and OnEditCut then deletes nothing.
    if (!m_state->CopySelection(clip, ReportCopyText()))
        return false;
    return CopyTextToClipboard(QString::fromLatin1(kQoTextFormat), clip);
}

void CQobbView::DeleteSelection()
{
    m_state->DeleteSelection();
    viewport()->update();
}

void CQobbView::OnEditCut()
{
    setFocus();
    // The copy comes first, so cells are emptied only once their content is on the clipboard.
    // Without the edit right a cut ends as a plain copy.
    if (!CopySelection() || !canEdit())
        return;
    DeleteSelection();
}

void CQobbView::OnEditPaste()
{
    setFocus();
    if (!canEdit())
        return;
    QString text;
    if (!GetClipboardText(text) || text.isEmpty())
        return;
    const bool shift = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    // A result of 0 means nothing was pasted, so neither the scroll position nor the screen
    // changes.
    if (m_state->PasteText(text, ReportCopyText(), m_captured, shift) != 0) {
        EnsureVisible();
        viewport()->update();
    }
}

void CQobbView::UndoRedo(bool undo)
{
    setFocus();
    // A step changes the report as an edit does: it needs the edit mode's right.
    if (!canEdit())
        return;
    const bool shift = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    const QoBbUndoOutcome outcome = m_state->UndoRedo(undo, m_captured, shift);
    if (!outcome.applied)
        return;
    if (outcome.layoutChanged)
        RedrawAll(true);
    // The horizontal text offset belongs to the cell text shown before the step, which may be
    // different now, so it starts over.
    m_firstChar = 0;
    EnsureVisible();
    viewport()->update();
}

bool CQobbView::IsCmdAvailable(int commandId)
{
    // Each of these helpers returns whether the id is its own and puts the answer into available.
    // The first one that claims the id decides, so the switch below sees only the remaining ids.
    if (bool available = false; IsFormatCommand(commandId, available) || IsModeCommand(commandId, available))
        return available;
    if (bool available = false; IsSumCommand(commandId, available))
        return available;
    const QoBbEditState& e = Table().edit;
    const bool cells = m_state->HasCells();
    // Mode 1 is a text selection inside the current cell, mode 2 a block of cells. Further blocks
    // in moreBlocks rule out copying and cutting.
    const bool copyable = cells && (e.selMode == 1 || e.selMode == 2) && e.moreBlocks.isEmpty();
    switch (commandId) {
    case QoCmd::Copy: return copyable;
    case QoCmd::Cut: return copyable && canEdit();
    case QoCmd::Paste: {
        // Qt may return null here when the clipboard can't be read, hence the test of data before
        // hasText.
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return canEdit() && data && data->hasText();
    }
    // As the context menu offers them: not while the edit mode is locked.
    case QoCmd::Undo: return !m_state->undoSteps.isEmpty() && canEdit();
    case QoCmd::Redo: return !m_state->redoSteps.isEmpty() && canEdit();
    case QoBbCmd::FunctionWizard:
    case QoBbCmd::EditFormula:
    case QoBbCmd::AuditFormulas:
        return cells && !m_state->readOnly && m_state->CheckRight(3) && e.selMode == 0;
    case QoCmd::ContextHelp: return HasContextHelp();
    default: return false;
    }
}

// True means the id was recognised, even if its handler then did nothing. Availability isn't
// tested here, so a caller such as keyPressEvent asks IsCmdAvailable first.
bool CQobbView::RunCommand(int commandId)
{
    switch (commandId) {
    case QoCmd::Copy: setFocus(); CopySelection(); return true;
    case QoCmd::Cut: OnEditCut(); return true;
    case QoCmd::Paste: OnEditPaste(); return true;
    // A step may bring back the edit mode it was made in.
    case QoCmd::Undo: UndoRedo(true); UpdateModeButtons(); return true;
    case QoCmd::Redo: UndoRedo(false); UpdateModeButtons(); return true;
    case QoBbCmd::FunctionWizard: OnFunctionWizard(); return true;
    case QoBbCmd::EditFormula:
        setFocus();
        if (EditCellFormula(*m_state, this))
            viewport()->update();
        return true;
    case QoBbCmd::AuditFormulas: setFocus(); EditAuditFormulas(*m_state, this); return true;
    case QoCmd::ContextHelp: ShowContextHelp(QStringLiteral("报表"), this); return true;
    default:
        if (RunModeCommand(commandId))
            return true;
        if (RunSumCommand(commandId)) {
            // A consolidation leaves the edit mode at the part it wrote.
            UpdateModeButtons();
            return true;
        }
        return RunFormatCommand(commandId);
    }
}

void CQobbView::OnFunctionWizard()
{
    setFocus();
    const QoBbEditState& e = Table().edit;
    QString formula;
    // The wizard starts from the visible text of the current cell, or from just its selected part.
    // Selections made backwards work too: selStart 5 and selEnd 2 give mid(2, 3). A block leaves
    // the start formula empty.
    if (e.selMode != 2) {
        formula = GetVisibleText(m_state->GetCellPartText(e.curCol, e.curRow, m_state->editMode));
        if (e.selMode == 1 && e.selStart != e.selEnd)
            formula = formula.mid(qMin(e.selStart, e.selEnd), qAbs(e.selEnd - e.selStart));
    }
    if (!ShowFunctionWizard(this, QoWizardReport, formula))
        return;
    m_state->ApplyFormulaText(formula);
    viewport()->update();
}

// The view is the menu's parent, but the caller should delete the menu after use; otherwise one
// more stays alive with the view for each right click.
QMenu* CQobbView::BuildContextMenu()
{
    auto* menu = new QMenu(this);
    const QoBbEditState& e = Table().edit;
    const bool cells = m_state->HasCells();
    // Locked: read-only, or the edit mode's right is missing.
    const bool locked = !canEdit();
    const auto add = [&](const QString& text, int command, bool enabled) {
        // The inner lambda copies the command id, since the parameters of add are gone when the
        // item is chosen. The same id is stored as the action's data.
        QAction* action = menu->addAction(text, this, [this, command] { RunCommand(command); });
        action->setData(command);
        action->setEnabled(enabled);
    };
    add(QStringLiteral("撤消(&U)\tCtrl+Z"), QoCmd::Undo, cells && !locked && !m_state->undoSteps.isEmpty());
    add(QStringLiteral("恢复撤消(&R)\tCtrl+Y"), QoCmd::Redo, cells && !locked && !m_state->redoSteps.isEmpty());
    menu->addSeparator();
    const bool selection = cells && (e.selMode == 1 || e.selMode == 2) && e.moreBlocks.isEmpty();
    add(QStringLiteral("剪切(&T)\tCtrl+X"), QoCmd::Cut, selection && !locked);
    add(QStringLiteral("复制(&C)\tCtrl+C"), QoCmd::Copy, selection);
    add(QStringLiteral("粘贴(&P)\tCtrl+V"), QoCmd::Paste, cells && !locked && IsCmdAvailable(QoCmd::Paste));
    menu->addSeparator();
    // The report actions on the open sub-table; the two by-unit items only where the data file
    // has accounting units.
    const bool subTable = cells && HasOpenSubTable();
    // The database pointer is tested first, so without an open data file nothing is counted and
    // both by-unit items are left out.
    const bool units = GetQoDb() && CountRecordsOfClass(QoTableClassOf<CQodwTable>(), GetQoDb(), 0) > 0;
    // A greyed calculation says why.
    QAction* calculate = menu->addAction(QStringLiteral("报表计算...\tF5"), this, [this] { RunCommand(QoBbCmd::Calculate); });
    calculate->setData(QoBbCmd::Calculate);
    QoUpdateCommandState(calculate, [this, cells] {
        // The order matters: evaluation stops at the first condition that fails, so at most one of
        // the two noting checks reports a reason.
        return cells && HasOpenSubTableOrNoted() && IsWritableOrNoted() && m_state->editMode != 2;
    });
    if (units)
        add(QStringLiteral("按核算单位汇总报表"), QoBbCmd::ConsolidateByUnit,
            subTable && !m_state->readOnly && m_state->editMode != 2);
    if (units)
        add(QStringLiteral("按核算单位列示单元格数据"), QoBbCmd::ListCellsByUnit, subTable);
    add(QStringLiteral("按报告期列示单元格数据"), QoBbCmd::ListCellsByPeriod, subTable);
    menu->addSeparator();
    add(QStringLiteral("编辑公式 ...\tCtrl+Enter"), QoBbCmd::EditFormula, IsCmdAvailable(QoBbCmd::EditFormula));
    add(QStringLiteral("字体 ..."), 43301, IsCmdAvailable(43301));
    add(QStringLiteral("表线、背景色 ..."), 43303, IsCmdAvailable(43303));
    add(QStringLiteral("单元格版面 ..."), 43304, IsCmdAvailable(43304));
    add(QStringLiteral("单元格数值格式..."), 43318, IsCmdAvailable(43318));
    add(QStringLiteral("函数向导 ...\tShift+Enter"), QoBbCmd::FunctionWizard, IsCmdAvailable(QoBbCmd::FunctionWizard));
    return menu;
}

void CQobbView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = BuildContextMenu();
    TrackPopupMenuAt(this, menu, event->globalPos().x(), event->globalPos().y());
    // deleteLater waits for the event loop, so an action that is still being handled isn't
    // destroyed under its own handler.
    menu->deleteLater();
}
