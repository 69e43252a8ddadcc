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

QString withReason(const QString& first, const QString& second)
{
    return first.isEmpty() ? second : first + u'\n' + second;
}

// An action's tooltip follows its text until one is set; that tooltip is given back as none.
QString derivedToolTip(const QAction* action)
{
    return QAction(action->text()).toolTip();
}

// Enables or greys an action or a widget; the first time it is greyed its own texts are kept
// to be given back. ownTip is asked only then; compose joins the own tooltip and the reason.
template <typename Item>
void showState(Item* item, bool enabled, const QString& reason, const std::function<QString()>& ownTip,
               const std::function<QString(const QString& own, const QString& why)>& compose)
{
    item->setEnabled(enabled);
    const QString shown = enabled ? QString() : reason;
    if (item->property(kRefusal).toString() == shown)
        return;
    if (!item->property(kOwnSaved).toBool()) {
        item->setProperty(kOwnSaved, true);
        item->setProperty(kOwnToolTip, ownTip());
        item->setProperty(kOwnStatusTip, item->statusTip());
    }
    const QString own = item->property(kOwnToolTip).toString();
    item->setProperty(kRefusal, shown);
    item->setToolTip(shown.isEmpty() ? own : compose(own, shown));
    item->setStatusTip(shown.isEmpty() ? item->property(kOwnStatusTip).toString() : shown);
}

} // namespace

void QoShowCommandState(QAction* action, bool enabled, const QString& reason)
{
    if (!action)
        return;
    showState(
        action, enabled, reason,
        [action] { return action->toolTip() == derivedToolTip(action) ? QString() : action->toolTip(); },
        [action](const QString& own, const QString& why) {
            return withReason(own.isEmpty() ? derivedToolTip(action) : own, why);
        });
    if (enabled || reason.isEmpty())
        return;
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
    // A button's own hint says what it does in general; why it is grey comes first.
    showState(
        control, enabled, reason, [control] { return control->toolTip(); },
        [](const QString& own, const QString& why) { return withReason(why, own); });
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

void QoSetCommandStatusTip(QAction* action, const QString& tip)
{
    if (!action)
        return;
    if (action->property(kOwnSaved).toBool())
        action->setProperty(kOwnStatusTip, tip);
    if (action->property(kRefusal).toString().isEmpty())
        action->setStatusTip(tip);
}

QString QoCommandRefusalOf(const QObject* item)
{
    return item ? item->property(kRefusal).toString() : QString();
}
