/*
 * Sends a command number to an object through Qt's event queue.
 */
#include "controls/app/CommandEvent.h"

#include <QCoreApplication>

QoCommandEvent::QoCommandEvent(int commandId) : QEvent(EventType()), m_commandId(commandId) {}

QEvent::Type QoCommandEvent::EventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool PostQoCommand(QObject* target, int commandId)
{
    if (!target)
        return false;
    // The queue owns the event and deletes it after delivery, so it must come from new.
    QCoreApplication::postEvent(target, new QoCommandEvent(commandId));
    return true;
}
