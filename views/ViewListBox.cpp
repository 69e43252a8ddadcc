/*
 * Shows a value list inside a table view and reports back to it with the cursor's cell: a click or
 * Enter accepts, Escape or lost focus hides, and a resize stores the size. Two flags keep key
 * navigation and the view's own placing from counting as a choice or a resize.
 */
#include "views/ViewListBox.h"

#include "views/FormView.h"

#include "documents/VrlDoc.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSizeGrip>

CViewListBox::CViewListBox(CQoFormView* view) : QListWidget(view->viewport()), m_view(view)
{
    setObjectName(QStringLiteral("CViewListBox"));
    setProperty("ctrlId", 1200);
    setFrameShape(QFrame::Box);
    // A grip in the corner lets the user size the list.
    auto* grip = new QSizeGrip(this);
    grip->setFixedSize(12, 12);
    // Row -1, which Qt reports for an emptied list, and changes while the list is hidden take
    // nothing.
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        // A click takes the entry at once; the arrow and page keys only move through the list.
        if (row >= 0 && !m_navigating && !m_placing && isVisible())
            m_view->AcceptValueListChoice(m_view->CursorRow(), m_view->CursorColumn(), m_view->CursorArea());
    });
    hide();
    setEnabled(false);
}

void CViewListBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_view->AcceptValueListChoice(m_view->CursorRow(), m_view->CursorColumn(), m_view->CursorArea());
        return;
    case Qt::Key_Escape:
        m_view->HideValueList(true);
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The base handler emits currentRowChanged before it returns, so the flag has to surround
        // the call.
        m_navigating = true;
        QListWidget::keyPressEvent(event);
        m_navigating = false;
        return;
    default: {
        // Typing goes on in the cell.
        m_view->setFocus(Qt::OtherFocusReason);
        QKeyEvent again(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                        ushort(event->count()));
        QApplication::sendEvent(m_view, &again);
        return;
    }
    }
}

void CViewListBox::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    QWidget* now = QApplication::focusWidget();
    // Focus moving to the view or to a child such as the grip keeps the list open, as does having
    // no focus widget at all.
    if (now && now != this && now != m_view && !isAncestorOf(now))
        m_view->HideValueList(false);
}

void CViewListBox::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    // In a list of 200 by 120 the 12-pixel grip goes to 188, 108.
    if (auto* grip = findChild<QSizeGrip*>())
        grip->move(width() - grip->width(), height() - grip->height());
    if (!m_placing && isVisible()) {
        QSize size = this->size();
        m_view->LoadOrSaveListSize(m_view->CursorRow(), m_view->CursorColumn(), m_view->CursorArea(), false, size);
    }
}
