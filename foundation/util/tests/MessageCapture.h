#pragma once

#include "foundation/util/MessageSink.h"

#include <QStringList>

// What the code under test asks and tells the operator, for a fixture to derive from: between
// captureMessages() and releaseMessages() every question is answered with `answer` and its text
// kept in `asked`, every message's text goes to `told`. The release puts back the handlers the
// capture replaced, and does nothing when there was no capture (a set-up that stopped early).
class MessageCapture {
public:
    MessageCapture() = default;
    ~MessageCapture() { releaseMessages(); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    void captureMessages()
    {
        if (m_capturing)
            return;
        m_capturing = true;
        m_previousQuestion = SetQoQuestionHandler([this](const QString& text, int) {
            asked << text;
            return answer;
        });
        m_previousMessage = SetQoMessageHandler([this](QoMsgKind, const QString& text) { told << text; });
    }
    void releaseMessages()
    {
        if (!m_capturing)
            return;
        m_capturing = false;
        SetQoQuestionHandler(std::move(m_previousQuestion));
        SetQoMessageHandler(std::move(m_previousMessage));
    }

    int answer = QoAnswerYes;
    QStringList asked;
    QStringList told;

private:
    bool m_capturing = false;
    QoQuestionHandler m_previousQuestion;
    QoMessageHandler m_previousMessage;
};
