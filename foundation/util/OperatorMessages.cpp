/*
 * Passes told messages on to the message sink and runs an attempt in a loop of showing, asking and
 * retrying.
 */
#include "foundation/util/OperatorMessages.h"

#include "foundation/util/QoQuestion.h"

#include <utility>

void ShowToldMessages(const QoToldMessages& told)
{
    for (const CQoToldMessage& message : told)
        QoShowMessage(message.text, message.kind);
}

int AskShowAndRetry(CQoQuestion& question, QoToldMessages& told, const std::function<int()>& attempt)
{
    for (;;) {
        const int result = attempt();
        // The list is emptied before anything is shown, so the next attempt starts with none and
        // no message appears twice.
        const QoToldMessages shown = std::exchange(told, {});
        ShowToldMessages(shown);
        if (result != 0 || !question.IsPending())
            return result;
        if (!question.Answer(QoAskQuestion(question.GetText(), question.GetButtons())))
            return result;
    }
}
