/*
 * Routes menu commands to the form view. IsEditCommand tells whether an id belongs here,
 * CanEditCommand whether it is available in the present state, and RunEditCommand carries it out.
 * Availability depends on edit mode, the cursor's area, the selection, the clipboard and the
 * document. The id lists in IsEditCommand and RunEditCommand match, so a new command has to be
 * added to both.
 */
#include "views/FormView.h"

#include "controls/app/CommandIds.h"
#include "controls/dialogs/ClipboardText.h"
#include "documents/DocPrompts.h"
#include "documents/VrlDoc.h"
#include "views/FormAreas.h"
#include "views/ViewCommandIds.h"
#include "views/ViewTip.h"

namespace {

// An unreadable clipboard and an empty text both count as having nothing to paste.
bool clipboardHasText()
{
    QString text;
    return GetClipboardText(text) && !text.isEmpty();
}

} // namespace

bool CQoFormView::IsEditCommand(int commandId)
{
    switch (commandId) {
    case QoCmd::Copy:
    case QoCmd::Cut:
    case QoCmd::Paste:
    case QoCmd::SelectAll:
    case QoCmd::Calculator:
    case QoCmd::InterestCalculator:
    case QoCmd::IncomeTaxCalculator:
    case QoViewCmd::Clear:
    case QoViewCmd::InsertRowHere:
    case QoViewCmd::InsertRowAfter:
    case QoViewCmd::PasteToCells:
    case QoViewCmd::FillColumn:
    case QoViewCmd::PrintOddPages:
    case QoViewCmd::PrintEvenPages:
    case QoViewCmd::LoadTextFile:
    case QoViewCmd::ColumnValue:
    case QoViewCmd::TipDisplayMode:
    case QoViewCmd::ShowHiddenColumns:
    case QoViewCmd::Sort:
    case QoViewCmd::Find:
    case QoViewCmd::FindNext:
    case QoViewCmd::Replace:
        return true;
    default:
        return false;
    }
}

// Applies the view's own conditions first, then asks OnCellActivate. Ids without a case, such as
// Find or SelectAll, keep allowed at true, so OnCellActivate alone decides them.
int CQoFormView::CanEditCommand(int commandId)
{
    const QString area = NormalizeAreaName(m_cursorArea);
    const bool oneArea = NormalizeAreaName(m_anchorArea) == area;
    // A differing caret within one cell is enough for a selection, but anchor and cursor in
    // different areas never form one. Area names are normalized first so that variants of the same
    // name compare equal.
    const bool selection = oneArea && (m_anchorRow != m_cursorRow || m_anchorColumn != m_cursorColumn
                                       || m_anchorCaret != m_caretPos);
    bool allowed = true;
    switch (commandId) {
    case QoViewCmd::Clear:
        allowed = m_editMode && oneArea;
        break;
    case QoViewCmd::InsertRowHere:
    case QoViewCmd::InsertRowAfter:
    case QoViewCmd::Replace:
        allowed = m_editMode && area == kText;
        break;
    case QoViewCmd::PasteToCells:
        allowed = m_editMode && oneArea && clipboardHasText();
        break;
    case QoViewCmd::FillColumn:
        // Needs at least two body rows.
        allowed = m_editMode && area == kText && m_layout.bodyRows > 1;
        break;
    case QoCmd::Paste:
        allowed = m_editMode && clipboardHasText();
        break;
    case QoCmd::Copy:
        allowed = selection;
        break;
    case QoCmd::Cut:
        allowed = m_editMode && selection;
        break;
    case QoViewCmd::FindNext:
        allowed = !m_lastFind.isEmpty();
        break;
    case QoViewCmd::Sort: {
        CVrlDoc* doc = m_doc.data();
        // Without a document, sorting is unavailable.
        allowed = doc && doc->ReSortEnabled();
        break;
    }
    case QoViewCmd::ColumnValue:
        // Only the totals view works on whole columns; it allows the command itself.
        allowed = false;
        break;
    default:
        break;
    }
    // The && binds tighter than the conditional, so this reads as (allowed && OnCellActivate) ? 1
    // : 0, and OnCellActivate is not called once allowed is false.
    return allowed && OnCellActivate(commandId) ? 1 : 0;
}

// The result says whether the id was recognised, not whether anything happened: a cancelled dialog
// or a refused Replace still returns true.
bool CQoFormView::RunEditCommand(int commandId)
{
    switch (commandId) {
    case QoCmd::Copy:
        OnEditCopy();
        break;
    case QoCmd::Cut:
        CutSelection();
        break;
    case QoCmd::Paste:
        PasteText();
        break;
    case QoCmd::SelectAll:
        OnEditSelectAll();
        break;
    case QoCmd::Calculator:
        OnCalculator();
        break;
    case QoCmd::InterestCalculator:
        OnInterestCalculator();
        break;
    case QoCmd::IncomeTaxCalculator:
        OnSalaryTaxCalculator();
        break;
    case QoViewCmd::Clear:
        OnEditClear();
        break;
    case QoViewCmd::InsertRowHere:
        InsertBlankRow(false);
        break;
    case QoViewCmd::InsertRowAfter:
        InsertBlankRow(true);
        break;
    case QoViewCmd::PasteToCells:
        OnPasteToCells();
        break;
    case QoViewCmd::FillColumn:
        OnFillColumn();
        break;
    case QoViewCmd::ShowHiddenColumns:
        OnShowHiddenColumns();
        break;
    case QoViewCmd::PrintOddPages:
        // Odd and even share one field, so choosing one switches the other off and choosing the
        // same one again returns to 0. From 0, odd gives 1, even then gives 2, and even again
        // gives 0.
        m_oddEven = m_oddEven == 1 ? 0 : 1;
        break;
    case QoViewCmd::PrintEvenPages:
        m_oddEven = m_oddEven == 2 ? 0 : 2;
        break;
    case QoViewCmd::TipDisplayMode:
        // The conditions run from left to right: no document means no question, and the timer is
        // updated only after AskTipDisplayMode returns true and if a tip object exists.
        if (CVrlDoc* doc = m_doc.data(); doc && AskTipDisplayMode(*doc) && m_tip)
            m_tip->UpdateTimer();
        break;
    case QoViewCmd::LoadTextFile:
        OnLoadTextFile();
        break;
    case QoViewCmd::Find:
        OnFind();
        break;
    case QoViewCmd::FindNext:
        OnFindNext();
        break;
    case QoViewCmd::Replace:
        // Availability is checked again here, so Replace does nothing outside edit mode or the
        // kText area even when the command arrives by another route than an enabled menu entry.
        if (CanEditCommand(QoViewCmd::Replace))
            OnReplace();
        break;
    case QoViewCmd::ColumnValue:
    case QoViewCmd::Sort:
        // The totals view works them.
        break;
    default:
        return false;
    }
    return true;
}
