/*
 * Holds two process-wide hooks, one for messages and one for questions, and writes the text to the
 * log when the hook it needs is empty.
 */
#include "foundation/util/MessageSink.h"

#include <QDebug>

namespace {
QoMessageHandler& messageHandler()
{
    // Built on the first call, so even a static initializer in another source file can install a
    // handler.
    static QoMessageHandler handler;
    return handler;
}
QoQuestionHandler& questionHandler()
{
    static QoQuestionHandler handler;
    return handler;
}
} // namespace

QoMessageHandler SetQoMessageHandler(QoMessageHandler handler)
{
    // Passing an empty function removes the hook and brings the log back.
    return std::exchange(messageHandler(), std::move(handler));
}

QoQuestionHandler SetQoQuestionHandler(QoQuestionHandler handler)
{
    return std::exchange(questionHandler(), std::move(handler));
}

void QoShowMessage(const QString& text, QoMsgKind kind)
{
    if (messageHandler()) {
        messageHandler()(kind, text);
        return;
    }
    qWarning().noquote() << text;
}

int QoAskQuestion(const QString& text, int buttons)
{
    if (questionHandler())
        return questionHandler()(text, buttons);
    qWarning().noquote() << text;
    switch (buttons) {
    case QoMsgOkCancel:
    case QoMsgYesNoCancel:
        return QoAnswerCancel;
    case QoMsgYesNo:
        return QoAnswerNo;
    // A button set outside QoMsgButtons ends up here too, along with QoMsgOk.
    default:
        return QoAnswerOk;
    }
}
