#pragma once

#include "foundation/util/QoQuestion.h"

#include <QStringList>

#include <functional>

// Runs an operation that leaves its questions to the caller as the caller's retry loop does,
// answering each with `answer` as an operator would, without the message hooks: the texts of
// the questions go to asked. The operation's last result.
inline int RunAnswering(int answer, QStringList& asked, const std::function<int(CQoQuestion&)>& operation)
{
    CQoQuestion question;
    int result = operation(question);
    while (result == 0 && question.IsPending()) {
        asked << question.GetText();
        if (!question.Answer(answer))
            break;
        result = operation(question);
    }
    return result;
}
