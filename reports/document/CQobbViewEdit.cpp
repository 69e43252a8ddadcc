#include "reports/document/CQobbView.h"

#include "controls/app/CommandIds.h"
#include "controls/dialogs/ClipboardText.h"

#include <QClipboard>
#include <QGuiApplication>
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
    if (e.selMode == 1 && e.selStart != e.selEnd)
        m_state->DeleteSelection();
    const bool wasBlock = e.selMode == 2;
    prepareNavigation(0, Qt::NoModifier);
    // The first key after a block selection only ends it.
    if (wasBlock) {
        viewport()->update();
        return;
    }
    m_state->TypeText(text);
    EnsureVisible();
    viewport()->update();
}

bool CQobbView::CopySelection()
{
    QString clip;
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
    if (m_state->PasteText(text, ReportCopyText(), m_captured, shift) != 0) {
        EnsureVisible();
        viewport()->update();
    }
}

void CQobbView::UndoRedo(bool undo)
{
    setFocus();
    const bool shift = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    const QoBbUndoOutcome outcome = m_state->UndoRedo(undo, m_captured, shift);
    if (!outcome.applied)
        return;
    if (outcome.layoutChanged)
        RedrawAll(true);
    m_firstChar = 0;
    EnsureVisible();
    viewport()->update();
}

bool CQobbView::IsCmdAvailable(int commandId)
{
    const QoBbEditState& e = Table().edit;
    const bool cells = m_state->HasCells();
    const bool copyable = cells && (e.selMode == 1 || e.selMode == 2) && e.moreBlocks.isEmpty();
    switch (commandId) {
    case QoCmd::Copy: return copyable;
    case QoCmd::Cut: return copyable && canEdit();
    case QoCmd::Paste: {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return canEdit() && data && data->hasText();
    }
    case QoCmd::Undo: return cells && !m_state->undoSteps.isEmpty() && !m_state->readOnly;
    case QoCmd::Redo: return !m_state->redoSteps.isEmpty() && !m_state->readOnly;
    default: return false;
    }
}

bool CQobbView::RunCommand(int commandId)
{
    switch (commandId) {
    case QoCmd::Copy: setFocus(); CopySelection(); return true;
    case QoCmd::Cut: OnEditCut(); return true;
    case QoCmd::Paste: OnEditPaste(); return true;
    case QoCmd::Undo: UndoRedo(true); return true;
    case QoCmd::Redo: UndoRedo(false); return true;
    default: return false;
    }
}
