/*
 * Runs in-place editing of a list's first column. startEditing remembers the old text and opens
 * the editor, and commitData stays empty so that Qt writes nothing into the item. closeEditor then
 * hands the typed text to EndLabelEdit, unless m_ending shows that a refill or an edit already
 * ending closed the editor.
 */
#include "controls/lists/LabelEditList.h"

#include <QLineEdit>

CQoLabelEditList::EndingEdit::EndingEdit(CQoLabelEditList& l)
    : list(l), wasEnding(l.m_ending), adding(l.m_adding), oldText(l.m_adding ? QString() : l.m_oldText)
{
    // The initialisers have already copied the adding flag and old text, so clearing m_adding here
    // loses nothing.
    list.m_ending = true;
    list.m_adding = false;
}

CQoLabelEditList::EndingEdit::~EndingEdit()
{
    list.m_ending = wasEnding;
}

void CQoLabelEditList::AddAndEdit(const QStringList& texts)
{
    m_adding = true;
    QTreeWidgetItem* item = AddRow(texts);
    clearSelection();
    startEditing(item);
}

void CQoLabelEditList::EditFirstSelected()
{
    const QList<QTreeWidgetItem*> chosen = selectedItems();
    if (chosen.isEmpty())
        return;
    m_adding = false;
    startEditing(chosen.first());
}

void CQoLabelEditList::startEditing(QTreeWidgetItem* item)
{
    if (!item)
        return;
    m_oldText = item->text(0);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    setFocus();
    setCurrentItem(item);
    editItem(item, 0);
}

void CQoLabelEditList::commitData(QWidget*)
{
    // The item keeps its text until EndLabelEdit stores the change.
}

void CQoLabelEditList::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const auto* line = qobject_cast<QLineEdit*>(editor);
    // Taken before the base class call, because Qt's closing of an editor also releases it.
    const QString text = line ? line->text() : QString();
    CQoListCtrl::closeEditor(editor, hint);
    // Refilling the list closes an editor too; that is no edit of its own.
    if (!m_ending)
        EndLabelEdit(text, hint == QAbstractItemDelegate::RevertModelCache);
}

void CQoLabelEditList::CancelLabelEdit()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    // The open editor: closed ones linger until they are deleted.
    for (QLineEdit* editor : viewport()->findChildren<QLineEdit*>()) {
        if (editor->isVisible()) {
            closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            return;
        }
    }
}
