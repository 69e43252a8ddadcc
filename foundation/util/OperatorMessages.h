#pragma once

#include "foundation/util/MessageSink.h"

#include <QList>
#include <QString>

#include <functional>

class CQoQuestion;

// What an operation has to tell the operator, kept in order for its caller to show: an
// operation of a core library tells, the dialog or command that called it shows.
struct CQoToldMessage {
    QoMsgKind kind = QoMsgKind::Info;
    QString text;
    bool operator==(const CQoToldMessage& other) const = default;
};
using QoToldMessages = QList<CQoToldMessage>;

// Shows the messages through the message sink, in order.
void ShowToldMessages(const QoToldMessages& told);

// The caller's loop of an operation that may tell something before it asks: runs the attempt,
// shows what it told and forgets it, and while the attempt failed with a question waiting,
// asks and after a Yes runs it again. So the operator reads every message before the question
// that follows it. The attempt's last result.
int AskShowAndRetry(CQoQuestion& question, QoToldMessages& told, const std::function<int()>& attempt);
