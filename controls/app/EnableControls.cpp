/*
 * Changes the enabled, read-only and visible state of dialog controls, singly by id or together by
 * position. The single functions end in EnableCtrl, while the range function applies its own rules
 * so that edits can be made read-only instead of disabled. In both, labels and plain frames are
 * passed over when the enabled state is set.
 */
#include "controls/app/EnableControls.h"

#include "controls/app/CtrlIds.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

bool isStatic(const QWidget* w)
{
    // The exact class is compared for frames, because many working controls, such as scroll areas
    // and views, also derive from QFrame.
    return qobject_cast<const QLabel*>(w) || w->metaObject() == &QFrame::staticMetaObject;
}

// Sets an edit's read-only state; false for a widget that is no edit.
bool setEditWritable(QWidget* w, bool writable)
{
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        line->setReadOnly(!writable);
        return true;
    }
    if (auto* text = qobject_cast<QTextEdit*>(w)) {
        text->setReadOnly(!writable);
        return true;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        plain->setReadOnly(!writable);
        return true;
    }
    return false;
}

// A control's rectangle in the parent's coordinates, also for controls inside containers.
QRect rectIn(const QWidget* parent, const QWidget* w)
{
    return QRect(w->mapTo(parent, QPoint(0, 0)), w->size());
}

QWidget* findDirectChild(QWidget* parent, int id)
{
    if (id < 0)
        return nullptr;
    const auto children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (GetCtrlId(child) == id)
            return child;
    }
    return FindCtrl(parent, id);
}

} // namespace

void EnableCtrl(QWidget* control, int show, bool enable)
{
    if (!control)
        return;
    if (!isStatic(control))
        control->setEnabled(enable);
    if (show >= 0)
        control->setVisible(show != 0);
}

int EnableDlgItem(QWidget* parent, int ctrlId, int show, bool enable)
{
    QWidget* control = parent ? FindCtrl(parent, ctrlId) : nullptr;
    // Read before the change. Visibility is taken relative to the parent, so a control in a dialog
    // not yet on screen still counts as visible unless it was hidden itself.
    const bool wasVisible = control && control->isVisibleTo(control->parentWidget());
    EnableCtrl(control, show, enable);
    return show < 0 ? show : int(wasVisible);
}

void EnableCtrlsInRange(QWidget* parent, int firstId, int lastId, int show, int flags)
{
    if (!parent)
        return;
    QWidget* first = findDirectChild(parent, firstId);
    QWidget* last = findDirectChild(parent, lastId);
    const auto children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (child->isWindow())
            continue;
        if (first || last) {
            const QRect own = child->geometry();
            QRect range;
            if (first && last) {
                // With first at (10,10) and last at (10,70), both 80 by 20, the range is 80 by 80
                // from (10,10). A child at (40,50) is included whatever its id; one starting at y
                // 100 is not.
                range = rectIn(parent, first).united(rectIn(parent, last));
            } else if (first) {
                range = QRect(rectIn(parent, first).topLeft(), own.bottomRight());
            } else {
                range = QRect(own.topLeft(), rectIn(parent, last).bottomRight());
            }
            if (!range.intersects(own))
                continue;
        }
        if (flags >= 0 && !isStatic(child)) {
            const bool on = (flags & 1) != 0;
            // Flags 3 make an edit writable and 2 read-only, without touching its enabled state;
            // other controls are enabled by 3 and disabled by 2, as all are by 1 and 0.
            if (!((flags & 2) && setEditWritable(child, on)))
                child->setEnabled(on);
        }
        if (show >= 0)
            child->setVisible(show != 0);
    }
}
