#pragma once

#include "foundation/util/OperatorMessages.h"
#include "foundation/util/QoQuestion.h"

#include <QList>
#include <QStringList>

#include <deque>
#include <functional>

// The caller's side of an operation that leaves its questions and its messages to its caller,
// as a case plays it without the message sink: each question is answered from answers in turn
// (the safe answer, Cancel, once they run out) and its text kept in asked; every message the
// operation told is kept in told and toldKinds, in order.
class OperatorAnswers {
public:
    std::deque<int> answers;
    QStringList asked;
    QStringList told;
    QList<QoMsgKind> toldKinds;
    // The buttons of every question asked.
    QList<int> buttons;

    void clear()
    {
        answers.clear();
        asked.clear();
        told.clear();
        toldKinds.clear();
        buttons.clear();
    }

    // Runs the attempt with one question until it is done, declined or stops without a
    // question; its last result.
    int run(const std::function<int(CQoQuestion& question, QoToldMessages& told)>& attempt)
    {
        CQoQuestion question;
        for (;;) {
            QoToldMessages messages;
            const int done = attempt(question, messages);
            for (const CQoToldMessage& m : std::as_const(messages)) {
                told << m.text;
                toldKinds << m.kind;
            }
            if (done != 0 || !question.IsPending())
                return done;
            asked << question.GetText();
            buttons << question.GetButtons();
            int answer = QoAnswerCancel;
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            if (!question.Answer(answer))
                return done;
        }
    }
};
