#pragma once

#include <QEvent>

class QObject;

// A command delivered to a window that is not reached through its actions, such as the main
// window being told that a child frame has closed. The window handles it in event().
class QoCommandEvent : public QEvent {
public:
    explicit QoCommandEvent(int commandId);
    int CommandId() const { return m_commandId; }
    static QEvent::Type EventType();

private:
    int m_commandId;
};

// Queues the command for the target; false without a target.
bool PostQoCommand(QObject* target, int commandId);
