#include "reports/model/CQobb.h"
#include "reports/model/CQobbPsdCheck.h"

#include "foundation/util/tests/AnsweredQuestions.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// Answers the password prompts of a check from a queue (then refuses) and records what each
// was given to match.
class PromptScript {
public:
    PromptScript()
    {
        m_old = SetReportPasswordPrompt([this](const QString& stored, const QString& request) {
            asked << stored;
            requests << request;
            if (answers.empty())
                return false;
            const bool ok = answers.front();
            answers.pop_front();
            return ok;
        });
    }
    ~PromptScript() { SetReportPasswordPrompt(m_old); }
    PromptScript(const PromptScript&) = delete;
    PromptScript& operator=(const PromptScript&) = delete;

    QStringList asked;
    QStringList requests;
    std::deque<bool> answers;

private:
    QoBbPasswordPrompt m_old;
};

} // namespace

// Which password the check asks for, and how the read-only offer ends. The offer is a question
// the check leaves for its caller, answered here as the caller's retry loop does; nothing goes
// through the message hooks.
TEST(ReportPasswordCheckTest, CheckPasswordAsksTheRightPassword)
{
    struct Case {
        const char* name;
        int readOnly;
        bool withOut;
        QString write;
        QString read;
        std::deque<bool> prompts;
        int question; // the answer to the read-only offer, 0 when it must not be asked
        bool result;
        int out;
        QStringList asked;
    };
    const QString yes = QStringLiteral("你想以只读方式打开此报表吗？");
    const Case cases[] = {
        {"no passwords", 0, true, "", "", {}, 0, true, 0, {}},
        {"read request, no read password", 1, true, "W", "", {}, 0, true, 1, {}},
        {"read request, read password given", 1, true, "W", "R", {true}, 0, true, 1, {"R"}},
        {"read request, read password refused", 1, false, "W", "R", {false}, 0, false, 0, {"R"}},
        {"write password given, read not asked", 0, true, "W", "R", {true}, 0, true, 0, {"W"}},
        {"write refused without out-argument", 0, false, "W", "", {false}, 0, false, 0, {"W"}},
        {"write refused, Yes, no read password", 0, true, "W", "", {false}, QoAnswerYes, true, 1, {"W"}},
        {"write refused, Yes, read given", 0, true, "W", "R", {false, true}, QoAnswerYes, true, 1, {"W", "R"}},
        {"write refused, Yes, read refused", 0, true, "W", "R", {false, false}, QoAnswerYes, false, 1, {"W", "R"}},
        {"write refused, No", 0, true, "W", "", {false}, QoAnswerNo, false, 0, {"W"}},
        {"write refused, Cancel", 0, true, "W", "", {false}, QoAnswerCancel, false, 0, {"W"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder rec;
        PromptScript prompt;
        prompt.answers = c.prompts;
        CQobb bb;
        bb.sWritePsd = c.write;
        bb.sReadPsd = c.read;
        int out = 7;
        QStringList offered;
        const int checked = RunAnswering(c.question ? c.question : QoAnswerYes, offered, [&](CQoQuestion& question) {
            return bb.CheckPassword(c.readOnly, c.withOut ? &out : nullptr, QStringLiteral("4(资产表)"), &question) ? 1 : 0;
        });
        EXPECT_EQ(checked != 0, c.result);
        if (c.withOut) {
            EXPECT_EQ(out, c.out);
        }
        EXPECT_EQ(prompt.asked, c.asked);
        // Each prompt says which of the two passwords of which report it wants.
        QStringList requests;
        for (const QString& asked : c.asked)
            requests << (asked == u"R" ? QStringLiteral("请输入报表“4(资产表)”的只读权限密码：")
                                       : QStringLiteral("请输入报表“4(资产表)”的修改权限密码："));
        EXPECT_EQ(prompt.requests, requests);
        EXPECT_EQ(offered, c.question ? QStringList{yes} : QStringList());
        EXPECT_TRUE(rec.questions.isEmpty());
        EXPECT_TRUE(rec.messages.isEmpty());
    }
}

// Without a question to leave the check makes no offer: a refused write password refuses.
TEST(ReportPasswordCheckTest, WithoutAQuestionARefusedWritePasswordRefuses)
{
    MessageRecorder rec;
    PromptScript prompt;
    prompt.answers = {false};
    CQobb bb;
    bb.sWritePsd = QStringLiteral("W");
    int out = 7;
    EXPECT_FALSE(bb.CheckPassword(0, &out, QStringLiteral("4(资产表)")));
    EXPECT_EQ(out, 0);
    EXPECT_EQ(prompt.asked, QStringList{QStringLiteral("W")});
    EXPECT_TRUE(rec.questions.isEmpty());
}
