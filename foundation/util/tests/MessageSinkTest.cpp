#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

// Questions asked while no window is installed must not hang and must take the safe way.
TEST(MessageSink, UnansweredQuestionTakesTheSafeAnswer)
{
    const auto old = SetQoQuestionHandler(nullptr);
    EXPECT_EQ(QoAskQuestion("?", QoMsgYesNo), QoAnswerNo);
    EXPECT_EQ(QoAskQuestion("?", QoMsgYesNoCancel), QoAnswerCancel);
    EXPECT_EQ(QoAskQuestion("?", QoMsgOk), QoAnswerOk);
    SetQoQuestionHandler(old);
}

TEST(MessageSink, RecorderSeesMessagesAndAnswers)
{
    MessageRecorder rec;
    rec.answers.push_back(QoAnswerYes);
    QoShowMessage("记录重复！");
    EXPECT_EQ(QoAskQuestion("真的要删除此表吗？"), QoAnswerYes);
    EXPECT_EQ(rec.messages, QStringList{"记录重复！"});
    EXPECT_EQ(rec.questions, QStringList{"真的要删除此表吗？"});
}
