/*
 * Builds a combo box from a painted text field, a button and a popup tree. A click or the Down key
 * leads to onButton, which saves the selected path and shows the tree. A key, a double click or a
 * click elsewhere closes it, either taking the new selection or going back to the saved path, and
 * focusLost then clears the dropped flag. The tree reaches into the combo's private members for
 * this, and all codes leave through NotifyParent.
 */
#include "controls/dialogs/CTreeCombo.h"

#include "controls/app/CtrlIds.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolButton>

// ---------------------------------------------------------------------------------------
// CTreeDropList

CTreeDropList::CTreeDropList(CTreeCombo* combo) : QTreeWidget(combo), m_combo(combo)
{
    // As a popup the tree is a window of its own, though the combo stays its parent and owner. A
    // click outside makes the platform close it, which arrives in hideEvent.
    setWindowFlags(Qt::Popup);
    // The click that closes the tree is not passed on: it would drop the tree again.
    setAttribute(Qt::WA_NoMouseReplay);
    // A window does not take over its parent's font and palette by itself; this attribute makes it
    // do so.
    setAttribute(Qt::WA_WindowPropagation);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Losing the current item reports nothing. SelectByText sets m_quiet because it sends the code
    // itself.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
        if (current && !m_quiet)
            notify(QoCbnSelChange);
    });
    // One open branch at a time.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        // Top-level items have no parent item, so their siblings are read from the tree.
        // Collapsing does not emit itemExpanded, so this does not call itself again.
        QTreeWidgetItem* parent = item->parent();
        const int count = parent ? parent->childCount() : topLevelItemCount();
        for (int i = 0; i < count; ++i) {
            QTreeWidgetItem* sibling = parent ? parent->child(i) : topLevelItem(i);
            if (sibling != item)
                sibling->setExpanded(false);
        }
    });
}

void CTreeDropList::notify(int code)
{
    // The combo is null while its destructor deletes the tree.
    if (m_combo)
        m_combo->NotifyParent(code);
}

QString CTreeDropList::GetItemPath(const QTreeWidgetItem* item) const
{
    QStringList parts;
    for (; item; item = item->parent())
        parts.prepend(item->text(0));
    return parts.join(m_separator);
}

// Goes down one level per round. For "A", line feed, "B" the first round finds A at the top and
// leaves "B"; the second finds no separator and returns B below A. Among siblings with equal texts
// the first one wins, and an item whose own text contains the separator cannot be found.
QTreeWidgetItem* CTreeDropList::FindItemByPath(const QString& path) const
{
    QTreeWidgetItem* parent = nullptr;
    QString rest = path;
    for (;;) {
        const qsizetype cut = rest.indexOf(m_separator);
        const QString part = cut < 0 ? rest : rest.left(cut);
        const int count = parent ? parent->childCount() : topLevelItemCount();
        QTreeWidgetItem* match = nullptr;
        for (int i = 0; i < count && !match; ++i) {
            QTreeWidgetItem* item = parent ? parent->child(i) : topLevelItem(i);
            if (item->text(0) == part)
                match = item;
        }
        if (!match || cut < 0)
            return match;
        parent = match;
        rest = rest.mid(cut + 1);
    }
}

// Shows only the item's own text, not its path. The close state changes after the notification, so
// a directly connected receiver of QoCbnSelEndOk still reads the old state.
void CTreeDropList::takeSelection()
{
    if (!m_combo)
        return;
    QTreeWidgetItem* item = currentItem();
    m_combo->m_edit->setText(item ? item->text(0) : QString());
    m_combo->update();
    notify(QoCbnSelEndOk);
    m_closeState = 1;
}

void CTreeDropList::acceptAndHide()
{
    takeSelection();
    hideTree();
}

// The shown text needs no restoring, since browsing the tree does not write it. Going back to the
// saved item can itself send QoCbnSelChange, as m_quiet is not set here.
void CTreeDropList::cancelAndHide()
{
    if (m_combo)
        setCurrentItem(FindItemByPath(m_combo->m_savedPath));
    notify(QoCbnSelEndCancel);
    m_closeState = 0;
    hideTree();
}

void CTreeDropList::hideTree()
{
    // Visibility has to be read before hide() changes it. hide() runs hideEvent at once, and
    // m_hiding keeps that from being handled as a click elsewhere.
    const bool wasVisible = isVisible();
    m_hiding = true;
    hide();
    m_hiding = false;
    // The tree had the focus and loses it with the hiding; it was no longer visible then.
    if (wasVisible)
        focusLost(false);
}

void CTreeDropList::closedByFocusLoss()
{
    // State 2 means that neither accepting nor cancelling has settled this drop yet.
    if (m_closeState == 2 && m_combo) {
        // A click on the combo's own parts takes the selection; anywhere else puts back the
        // selection of the moment the tree dropped.
        const QPoint at = QCursor::pos();
        const auto over = [&at](const QWidget* w) { return w->rect().contains(w->mapFromGlobal(at)); };
        if (over(m_combo->m_button) || over(m_combo->m_edit)) {
            takeSelection();
        } else {
            setCurrentItem(FindItemByPath(m_combo->m_savedPath));
        }
    }
    focusLost(true);
}

// The flag is cleared before the codes go out, so a receiver already sees the combo as closed.
// QoCbnCloseUp is sent here only for a close by the platform; Return, Escape and the double click
// send it themselves after hiding.
void CTreeDropList::focusLost(bool wasVisible)
{
    if (!m_combo)
        return;
    m_combo->m_dropped = 0;
    notify(QoCbnKillFocus);
    m_combo->update();
    m_combo->m_edit->update();
    if (wasVisible)
        notify(QoCbnCloseUp);
}

void CTreeDropList::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        acceptAndHide();
        notify(QoCbnCloseUp);
        return;
    case Qt::Key_Escape:
        cancelAndHide();
        notify(QoCbnCloseUp);
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        acceptAndHide();
        if (m_combo) {
            // Shift+Tab can arrive as Backtab or as Tab with the Shift modifier.
            const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
            QWidget* w = m_combo->m_edit;
            // The focus chain is a ring, so the walk ends when it is back at the text field, even
            // if nothing can take the focus.
            for (w = back ? w->previousInFocusChain() : w->nextInFocusChain(); w && w != m_combo->m_edit;
                 w = back ? w->previousInFocusChain() : w->nextInFocusChain()) {
                // Passes over hidden and disabled widgets, other windows and the combo's own
                // parts, so that Tab really leaves the combo.
                if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && !w->isWindow() &&
                    w->window() == m_combo->window() && !m_combo->isAncestorOf(w)) {
                    w->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
                    break;
                }
            }
        }
        return;
    }
    default:
        QTreeWidget::keyPressEvent(event);
    }
}

void CTreeDropList::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class handles the click first. The codes then leave in the order QoCbnDblClk,
    // QoCbnSelEndOk, QoCbnKillFocus, QoCbnCloseUp.
    QTreeWidget::mouseDoubleClickEvent(event);
    notify(QoCbnDblClk);
    acceptAndHide();
    notify(QoCbnCloseUp);
}

void CTreeDropList::focusInEvent(QFocusEvent* event)
{
    QTreeWidget::focusInEvent(event);
    notify(QoCbnSetFocus);
}

// Spontaneous hide events come from the window system, for example on minimizing, and do not end
// the drop.
void CTreeDropList::hideEvent(QHideEvent* event)
{
    QTreeWidget::hideEvent(event);
    // Hidden by anything but our own closing: the platform closed the popup because the
    // operator clicked elsewhere.
    if (!m_hiding && !event->spontaneous())
        closedByFocusLoss();
}

// ---------------------------------------------------------------------------------------
// CComboEdit

CComboEdit::CComboEdit(CTreeCombo* combo) : QWidget(combo), m_combo(combo)
{
    SetCtrlId(this, CTreeCombo::kEditId);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void CComboEdit::setText(const QString& text)
{
    m_text = text;
    update();
}

void CComboEdit::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Asks the combo and not this widget, so the focus on the button highlights the text too.
    const bool focused = m_combo->HasFocus();
    const QPalette& pal = palette();
    painter.fillRect(rect(), pal.color(focused ? QPalette::Highlight : QPalette::Base));
    if (focused) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.backgroundColor = pal.color(QPalette::Highlight);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
    painter.setPen(pal.color(focused ? QPalette::HighlightedText : QPalette::Text));
    const int indent = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    painter.drawText(rect().adjusted(indent, 0, -indent, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     m_text);
}

void CComboEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Down) {
        // Queued, so the tree drops only after this key event has been dealt with.
        QMetaObject::invokeMethod(m_combo, &CTreeCombo::onButton, Qt::QueuedConnection);
        return;
    }
    // Other keys go on to the parent, where a dialog can handle Return or Escape.
    event->ignore();
}

void CComboEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        QMetaObject::invokeMethod(m_combo, &CTreeCombo::onButton, Qt::QueuedConnection);
    }
}

// The base version would call mousePressEvent and queue onButton a second time, so this must stay
// empty.
void CComboEdit::mouseDoubleClickEvent(QMouseEvent*) {}

// Left accepted and unhandled, so the request does not travel up to the parent's menu.
void CComboEdit::contextMenuEvent(QContextMenuEvent*) {}

void CComboEdit::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void CComboEdit::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

// ---------------------------------------------------------------------------------------
// CTreeCombo

CTreeCombo::CTreeCombo(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    m_tree = new CTreeDropList(this);
    m_tree->resize(m_dropWidth, m_dropHeight);
    m_edit = new CComboEdit(this);
    m_button = new QToolButton(this);
    SetCtrlId(m_button, kButtonId);
    m_button->setArrowType(Qt::DownArrow);
    // Clicking the button leaves the focus where it is.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setAutoRaise(false);
    connect(m_button, &QToolButton::clicked, this, &CTreeCombo::onButton);
    // The combo itself is no tab stop: the focus goes to its shown part.
    setFocusPolicy(Qt::NoFocus);
    setFocusProxy(m_edit);
    layoutParts();
}

CTreeCombo::~CTreeCombo()
{
    // The tree goes first, so that its closing does not talk to a combo half taken down.
    m_tree->m_combo = nullptr;
    delete m_tree;
}

bool CTreeCombo::CreateFromCombo(int ctrlId, QWidget* dialog)
{
    auto* combo = qobject_cast<QComboBox*>(FindCtrl(dialog, ctrlId));
    if (!combo)
        return false;
    QWidget* host = combo->parentWidget();
    m_dropWidth = combo->width();
    // Ten visible items with a font height of 16 give 10 * (16 + 4) + 4 = 204.
    m_dropHeight = combo->maxVisibleItems() * (combo->fontMetrics().height() + 4) + 4;
    // setParent hides the widget, so the visibility is set again below.
    setParent(host);
    SetCtrlId(this, ctrlId);
    setGeometry(combo->geometry());
    if (host && host->layout()) {
        // replaceWidget hands back the layout item of the old widget, which now belongs to the
        // caller.
        if (QLayoutItem* old = host->layout()->replaceWidget(combo, this))
            delete old;
    }
    // Puts the text field right behind the old combo box in the tab order; this needs the old one
    // alive, so it comes before the delete.
    QWidget::setTabOrder(combo, m_edit);
    // isVisibleTo gives the right answer even while the dialog itself is not shown yet.
    setVisible(combo->isVisibleTo(host));
    delete combo;
    return true;
}

QTreeWidgetItem* CTreeCombo::SelectByText(const QString& path)
{
    QTreeWidgetItem* item = m_tree->FindItemByPath(path);
    // Muting the tree leaves exactly one QoCbnSelChange, sent below even when the item is
    // unchanged or missing.
    m_tree->m_quiet = true;
    m_tree->setCurrentItem(item);
    if (!item)
        m_tree->clearSelection();
    m_tree->m_quiet = false;
    m_edit->setText(item ? item->text(0) : QString());
    update();
    NotifyParent(QoCbnSelChange);
    return item;
}

void CTreeCombo::GetSelectedPath(QString& out) const
{
    out = m_tree->GetItemPath(m_tree->currentItem());
}

QString CTreeCombo::SelectedPath() const
{
    return m_tree->GetItemPath(m_tree->currentItem());
}

// Only the width follows the rectangle; the drop height stays. An open tree moves along.
void CTreeCombo::MoveTo(const QRect& rect)
{
    m_dropWidth = rect.width();
    setGeometry(rect);
    if (m_tree->isVisible())
        placeTree();
    layoutParts();
}

void CTreeCombo::NotifyParent(int code)
{
    emit notified(GetCtrlId(this), code);
}

// The focus on the tree does not count.
bool CTreeCombo::HasFocus() const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == this || focus == m_edit || focus == m_button);
}

QString CTreeCombo::Text() const
{
    return m_edit->text();
}

void CTreeCombo::SetDropSize(const QSize& size)
{
    m_dropWidth = size.width();
    m_dropHeight = size.height();
}

// A combo at top 900, 24 high, with a 200 high drop on a 1080 high screen: 924 + 200 passes 1080,
// so the tree goes to 900 - 200 = 700. Sums of top and height are compared because QRect::bottom()
// is one less than that.
QRect CTreeCombo::ComputeDropRect(const QRect& comboGlobal, const QSize& drop, const QRect& screen)
{
    QRect r(QPoint(comboGlobal.left(), comboGlobal.top() + comboGlobal.height()), drop);
    if (r.top() + r.height() > screen.top() + screen.height())
        r.moveTop(comboGlobal.top() - drop.height());
    if (r.left() + r.width() > screen.left() + screen.width())
        r.moveLeft(comboGlobal.left() + comboGlobal.width() - drop.width());
    return r;
}

void CTreeCombo::placeTree()
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    // Without a screen the huge rectangle keeps the tree below the combo and left-aligned for
    // ordinary positions.
    const QRect screenRect = s ? s->geometry() : QRect(0, 0, 1 << 16, 1 << 16);
    m_tree->setGeometry(
        ComputeDropRect(QRect(mapToGlobal(QPoint(0, 0)), size()), QSize(m_dropWidth, m_dropHeight), screenRect));
}

void CTreeCombo::onButton()
{
    if (m_dropped) {
        // The click that closed the tree does not open it again.
        m_dropped = 0;
        m_edit->update();
        return;
    }
    // State and path are set before showing, because closing the tree reads both.
    m_tree->m_closeState = 2;
    m_savedPath = SelectedPath();
    m_dropped = 1;
    placeTree();
    m_tree->show();
    m_tree->raise();
    // A hidden widget cannot take the focus, so this follows show().
    m_tree->setFocus(Qt::PopupFocusReason);
    NotifyParent(QoCbnDropDown);
    m_edit->update();
}

void CTreeCombo::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    layoutParts();
}

void CTreeCombo::layoutParts()
{
    const QRect inner = contentsRect();
    // The limit keeps the text field's width from going negative in a very narrow combo.
    const int buttonWidth = qMin(inner.width(), style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 2);
    // right() is left + width - 1, hence the + 1. With left 1, width 120 and an 18 wide button,
    // the button starts at 103 and the text field fills 1 to 102.
    m_button->setGeometry(inner.right() - buttonWidth + 1, inner.top(), buttonWidth, inner.height());
    m_edit->setGeometry(inner.left(), inner.top(), inner.width() - buttonWidth, inner.height());
}
