#include "foundation/util/QoQuestion.h"

#include "foundation/util/OperatorMessages.h"

#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

namespace {

// An operation that needs two consents, asked one at a time, before it succeeds.
struct TwoConsents {
    CQoQuestion& question;
    int runs = 0;
    int operator()()
    {
        ++runs;
        question.Withdraw();
        for (const int consent : {1, 2}) {
            if (!question.IsGranted(consent)) {
                question.Raise(QStringLiteral("问题%1").arg(consent), consent);
                return 0;
            }
        }
        return 1;
    }
};

} // namespace

// The caller asks each waiting question once and runs the operation again after a Yes.
TEST(QoQuestion, AskAndRetryAsksUntilTheOperationGoesThrough)
{
    struct Case {
        std::deque<int> answers;
        int result;
        int runs;
        QStringList asked;
    } cases[] = {
        {{QoAnswerYes, QoAnswerYes}, 1, 3, {"问题1", "问题2"}},
        {{QoAnswerYes, QoAnswerNo}, 0, 2, {"问题1", "问题2"}},
        {{QoAnswerCancel}, 0, 1, {"问题1"}},
    };
    for (const Case& c : cases) {
        MessageRecorder rec;
        rec.answers = c.answers;
        CQoQuestion question;
        TwoConsents attempt{question};
        EXPECT_EQ(AskAndRetry(question, std::ref(attempt)), c.result);
        EXPECT_EQ(attempt.runs, c.runs);
        EXPECT_EQ(rec.questions, c.asked);
        EXPECT_TRUE(rec.messages.isEmpty());
    }
}

// An operation that asks again about what it was granted would never end: the second Yes
// grants nothing and the loop stops.
TEST(QoQuestion, AQuestionAboutAGrantedConsentEndsTheLoop)
{
    MessageRecorder rec;
    rec.answers = {QoAnswerYes, QoAnswerYes, QoAnswerYes};
    CQoQuestion question;
    int runs = 0;
    const int result = AskAndRetry(question, [&] {
        ++runs;
        question.Raise(QStringLiteral("继续吗？"), 1);
        return 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(rec.questions.size(), 2);
    EXPECT_TRUE(question.IsGranted(1));
    EXPECT_FALSE(question.IsPending());

    question.Clear();
    EXPECT_FALSE(question.IsGranted(1));
    EXPECT_FALSE(question.Answer(QoAnswerYes));
}

// A question whose refusal lets the operation go on: any answer but Yes runs it again without
// what it asked for, and the question is not asked a second time.
TEST(QoQuestion, ADeclinedQuestionThatGoesOnRunsAgainWithout)
{
    struct Case {
        int answer;
        bool cleared;
    } cases[] = {{QoAnswerYes, true}, {QoAnswerNo, false}, {QoAnswerCancel, false}};
    for (const Case& c : cases) {
        MessageRecorder rec;
        rec.answers = {c.answer};
        CQoQuestion question;
        int runs = 0;
        bool cleared = false;
        const int result = AskAndRetry(question, [&] {
            ++runs;
            if (question.IsDeclined(1))
                return 1;
            if (!question.IsGranted(1)) {
                question.Raise(QStringLiteral("要处理这些记录吗？"), 1, QoMsgYesNoCancel, CQoQuestion::DeclineGoesOn);
                return 0;
            }
            cleared = true;
            return 1;
        });
        EXPECT_EQ(result, 1) << c.answer;
        EXPECT_EQ(runs, 2) << c.answer;
        EXPECT_EQ(cleared, c.cleared) << c.answer;
        EXPECT_EQ(rec.questions.size(), 1) << c.answer;
    }
}

// The messages an attempt told are shown before the question it left, and each only once:
// the operator reads what happened before he is asked about what comes next.
TEST(QoQuestion, WhatAnAttemptToldIsShownBeforeItsQuestion)
{
    struct Case {
        std::deque<int> answers;
        int result;
        QStringList sequence;
    } cases[] = {
        {{QoAnswerYes, QoAnswerYes}, 1, {"Q:问题1", "M:备份件", "Q:问题2", "M:完毕"}},
        {{QoAnswerYes, QoAnswerNo}, 0, {"Q:问题1", "M:备份件", "Q:问题2"}},
        {{QoAnswerCancel}, 0, {"Q:问题1"}},
    };
    for (const Case& c : cases) {
        QStringList sequence;
        QList<QoMsgKind> kinds;
        const QoMessageHandler oldMessage = SetQoMessageHandler([&](QoMsgKind kind, const QString& text) {
            sequence << QStringLiteral("M:") + text;
            kinds << kind;
        });
        std::deque<int> answers = c.answers;
        const QoQuestionHandler oldQuestion = SetQoQuestionHandler([&](const QString& text, int) {
            sequence << QStringLiteral("Q:") + text;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        CQoQuestion question;
        QoToldMessages told;
        bool backedUp = false;
        const int result = AskShowAndRetry(question, told, [&] {
            question.Withdraw();
            if (!question.IsGranted(1)) {
                question.Raise(QStringLiteral("问题1"), 1);
                return 0;
            }
            // A step done once: a later attempt finds it done and tells nothing again.
            if (!backedUp) {
                backedUp = true;
                told << CQoToldMessage{QoMsgKind::Info, QStringLiteral("备份件")};
            }
            if (!question.IsGranted(2)) {
                question.Raise(QStringLiteral("问题2"), 2);
                return 0;
            }
            told << CQoToldMessage{QoMsgKind::Error, QStringLiteral("完毕")};
            return 1;
        });
        SetQoMessageHandler(oldMessage);
        SetQoQuestionHandler(oldQuestion);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(sequence, c.sequence);
        EXPECT_TRUE(told.isEmpty());
        if (c.result == 1) {
            EXPECT_EQ(kinds, QList<QoMsgKind>({QoMsgKind::Info, QoMsgKind::Error}));
        }
    }
}
