#pragma once

#include "foundation/util/MessageSink.h"

#include <QStringList>

#include <deque>

// Records what the code under test tells the operator and answers its questions from a
// queue (default: the safe answer). Puts the previous handlers back when it goes.
class MessageRecorder {
public:
    MessageRecorder()
    {
        m_oldMessage = SetQoMessageHandler([this](QoMsgKind, const QString& text) { messages << text; });
        m_oldQuestion = SetQoQuestionHandler([this](const QString& text, int buttons) {
            questions << text;
            if (!answers.empty()) {
                const int a = answers.front();
                answers.pop_front();
                return a;
            }
            return buttons == QoMsgYesNo ? int(QoAnswerNo) : buttons == QoMsgOk ? int(QoAnswerOk) : int(QoAnswerCancel);
        });
    }
    ~MessageRecorder()
    {
        SetQoMessageHandler(m_oldMessage);
        SetQoQuestionHandler(m_oldQuestion);
    }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    QStringList messages;
    QStringList questions;
    std::deque<int> answers;

private:
    QoMessageHandler m_oldMessage;
    QoQuestionHandler m_oldQuestion;
};
