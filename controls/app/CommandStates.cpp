#include "controls/app/CommandStates.h"

#include "foundation/util/CommandRefusal.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {

const char* const kRefusal = "qoRefusal";
const char* const kOwnSaved = "qoOwnTipsSaved";
const char* const kOwnToolTip = "qoOwnToolTip";
const char* const kOwnStatusTip = "qoOwnStatusTip";

QString withReason(const QString& own, const QString& reason)
{
    return own.isEmpty() ? reason : own + u'\n' + reason;
}

// An action's tooltip follows its text until one is set; that tooltip is given back as none.
QString ownToolTip(const QAction* action)
{
    const QString tip = action->toolTip();
    return tip == QAction(action->text()).toolTip() ? QString() : tip;
}

} // namespace

void QoShowCommandState(QAction* action, bool enabled, const QString& reason)
{
    if (!action)
        return;
    action->setEnabled(enabled);
    const QString shown = enabled ? QString() : reason;
    if (action->property(kRefusal).toString() == shown)
        return;
    if (!action->property(kOwnSaved).toBool()) {
        action->setProperty(kOwnSaved, true);
        action->setProperty(kOwnToolTip, ownToolTip(action));
        action->setProperty(kOwnStatusTip, action->statusTip());
    }
    const QString ownTip = action->property(kOwnToolTip).toString();
    const QString ownStatus = action->property(kOwnStatusTip).toString();
    action->setProperty(kRefusal, shown);
    if (shown.isEmpty()) {
        action->setToolTip(ownTip);
        action->setStatusTip(ownStatus);
        return;
    }
    action->setToolTip(withReason(ownTip.isEmpty() ? QAction(action->text()).toolTip() : ownTip, shown));
    action->setStatusTip(shown);
    // A menu shows an item's tooltip only when told to.
    for (QObject* holder : action->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(holder))
            menu->setToolTipsVisible(true);
    }
}

void QoShowCommandState(QWidget* control, bool enabled, const QString& reason)
{
    if (!control)
        return;
    control->setEnabled(enabled);
    const QString shown = enabled ? QString() : reason;
    if (control->property(kRefusal).toString() == shown)
        return;
    if (!control->property(kOwnSaved).toBool()) {
        control->setProperty(kOwnSaved, true);
        control->setProperty(kOwnToolTip, control->toolTip());
        control->setProperty(kOwnStatusTip, control->statusTip());
    }
    const QString ownTip = control->property(kOwnToolTip).toString();
    control->setProperty(kRefusal, shown);
    control->setToolTip(shown.isEmpty() ? ownTip : withReason(ownTip, shown));
    control->setStatusTip(shown.isEmpty() ? control->property(kOwnStatusTip).toString() : shown);
}

bool QoUpdateCommandState(QAction* action, const std::function<bool()>& test)
{
    QoCommandCheck check;
    const bool enabled = test();
    QoShowCommandState(action, enabled, check.Reason());
    return enabled;
}

bool QoUpdateCommandState(QWidget* control, const std::function<bool()>& test)
{
    QoCommandCheck check;
    const bool enabled = test();
    QoShowCommandState(control, enabled, check.Reason());
    return enabled;
}

QString QoCommandRefusalOf(const QObject* item)
{
    return item ? item->property(kRefusal).toString() : QString();
}
