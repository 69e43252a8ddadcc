/*
 * Tests how report passwords are set, confirmed and applied to a document. The setting dialog
 * knows just whether passwords exist; on acceptance it may ask a question and have the typed text
 * confirmed, and then hands out one entry for reading and one for writing. ApplyReportPasswords
 * turns these entries into stored hashes with the hasher it is given. Questions, messages and the
 * confirmation are answered by the test, so no window waits for an operator.
 */
#include "controls/dialogs/CQoEdit.h"
#include "foundation/util/MessageSink.h"
#include "reports/dialogs/QobbPsdSetDlg.h"
#include "reports/model/CQobbDocState.h"

#include <gtest/gtest.h>

namespace {

// The setting dialog with the confirmation answered by the test.
class ScriptedPsdSetDlg : public CQobbPsdSetDlg {
public:
    using CQobbPsdSetDlg::CQobbPsdSetDlg;
    bool confirmAnswer = true;
    QStringList confirmations;

protected:
    bool ConfirmPasswords(const QString& read, const QString& write) override
    {
        // Both texts are joined with a bar, so an empty side shows that this password was not
        // asked for again: "|neu9" confirms the write password alone.
        confirmations << read + "|" + write;
        return confirmAnswer;
    }
};

// Records the messages and answers every question with the given answer while it lives.
struct PsdPrompts {
    explicit PsdPrompts(int answer)
    {
        // Both handlers keep this object's address and are global, so the destructor must put the
        // old ones back before the next test or loop turn installs its own.
        oldMessage = SetQoMessageHandler([this](QoMsgKind, const QString& text) { messages << text; });
        oldQuestion = SetQoQuestionHandler([this, answer](const QString& text, int) {
            questions << text;
            return answer;
        });
    }
    ~PsdPrompts()
    {
        SetQoMessageHandler(oldMessage);
        SetQoQuestionHandler(oldQuestion);
    }
    QStringList messages;
    QStringList questions;
    QoMessageHandler oldMessage;
    QoQuestionHandler oldQuestion;
};

void typeInto(CQoEdit* edit, const QString& text)
{
    // As the operator's typing does: the edit's change signal comes first.
    edit->setText(text);
    // QLineEdit::setText does not emit textEdited, which Qt keeps for changes by the user, so it
    // has to be emitted by hand for the dialog to notice the typing.
    emit edit->textEdited(text);
}

// A readable replacement for the real hash. The upper case makes the expected values easy to
// state: "abc1" becomes "H:ABC1".
QString fakeHash(const QString& typed)
{
    return "H:" + typed.toUpper();
}

} // namespace

TEST(QobbPsdSetDlgTest, AReadOnlyPasswordAloneBecomesBothOnYes)
{
    for (const int answer : {QoAnswerYes, QoAnswerNo, QoAnswerCancel}) {
        PsdPrompts prompts(answer);
        ScriptedPsdSetDlg dlg("12", false, false);
        typeInto(dlg.ReadEdit(), "abc1");
        const int accepted = dlg.CheckAndAccept();
        ASSERT_EQ(prompts.questions.size(), 1);
        // No and Cancel end alike: the dialog stays open and the confirmation is not reached.
        if (answer != QoAnswerYes) {
            EXPECT_EQ(accepted, 0) << answer;
            EXPECT_TRUE(dlg.confirmations.isEmpty()) << answer;
            continue;
        }
        EXPECT_EQ(accepted, 1);
        EXPECT_EQ(dlg.confirmations, QStringList{"abc1|"}) << "only the typed password is confirmed";
        EXPECT_EQ(prompts.messages.size(), 1) << "the reminder to save";

        CQobbDocState doc;
        EXPECT_TRUE(ApplyReportPasswords(doc, dlg.ReadEntry(), dlg.WriteEntry(), fakeHash));
        EXPECT_EQ(doc.Table().sReadPsd, "H:ABC1");
        // After Yes the typed read password serves for writing as well, although the write field
        // was left empty.
        EXPECT_EQ(doc.Table().sWritePsd, "H:ABC1");
        EXPECT_EQ(doc.counters[8], 1);
    }
}

TEST(QobbPsdSetDlgTest, UntouchedFieldsKeepTheirHashesAndClearingRemovesUnconfirmed)
{
    PsdPrompts prompts(QoAnswerYes);
    CQobbDocState doc;
    doc.Table().sReadPsd = "H:OLDR";
    doc.Table().sWritePsd = "H:OLDW";

    {
        ScriptedPsdSetDlg dlg("12", true, true);
        // The constructor receives two flags and no password, so the text shown here cannot reveal
        // anything about the real one.
        EXPECT_NE(dlg.ReadEdit()->text(), QString()) << "a set password shows as set";
        EXPECT_EQ(dlg.CheckAndAccept(), 1);
        EXPECT_TRUE(dlg.Unchanged());
        // Nothing was touched, so applying reports no change, and the change counter checked next
        // stays at 0.
        EXPECT_FALSE(ApplyReportPasswords(doc, dlg.ReadEntry(), dlg.WriteEntry(), fakeHash));
        EXPECT_EQ(doc.counters[8], 0);
    }
    {
        // Only the modify password changes: the read-only one is kept and not asked again.
        ScriptedPsdSetDlg dlg("12", true, true);
        // Imitates one key pressed at the end of the displayed text: what was displayed must
        // vanish and the new "n" must stay.
        typeInto(dlg.WriteEdit(), dlg.WriteEdit()->text() + "n");
        EXPECT_EQ(dlg.WriteEdit()->text(), "n") << "the stand-in goes at the first change";
        typeInto(dlg.WriteEdit(), "neu9");
        EXPECT_EQ(dlg.CheckAndAccept(), 1);
        EXPECT_EQ(dlg.confirmations, QStringList{"|neu9"});
        EXPECT_TRUE(ApplyReportPasswords(doc, dlg.ReadEntry(), dlg.WriteEntry(), fakeHash));
        // The read hash is kept as it was; it could not be made again, because the dialog never
        // had the password.
        EXPECT_EQ(doc.Table().sReadPsd, "H:OLDR");
        EXPECT_EQ(doc.Table().sWritePsd, "H:NEU9");
    }
    {
        ScriptedPsdSetDlg dlg("12", true, true);
        typeInto(dlg.ReadEdit(), QString());
        typeInto(dlg.WriteEdit(), QString());
        EXPECT_EQ(dlg.CheckAndAccept(), 1);
        EXPECT_TRUE(dlg.confirmations.isEmpty());
        EXPECT_TRUE(ApplyReportPasswords(doc, dlg.ReadEntry(), dlg.WriteEntry(), fakeHash));
        EXPECT_EQ(doc.Table().sReadPsd, QString());
        EXPECT_EQ(doc.Table().sWritePsd, QString());
        EXPECT_TRUE(doc.HasChanges());
    }
    // None of the three rounds above left a read password without a write password, so the
    // question was never due.
    EXPECT_TRUE(prompts.questions.isEmpty());

    // Clearing only the modify password of a report that keeps its read-only one: after Yes
    // the modify password is the read-only one again, nothing asked to be retyped.
    doc.Table().sReadPsd = "H:OLDR";
    doc.Table().sWritePsd = "H:OLDW";
    {
        ScriptedPsdSetDlg dlg("12", true, true);
        typeInto(dlg.WriteEdit(), QString());
        EXPECT_EQ(dlg.CheckAndAccept(), 1);
        // The prompts object has lived through the earlier rounds, which asked nothing, so this
        // count belongs to this round alone.
        EXPECT_EQ(prompts.questions.size(), 1);
        EXPECT_TRUE(dlg.confirmations.isEmpty());
        EXPECT_TRUE(ApplyReportPasswords(doc, dlg.ReadEntry(), dlg.WriteEntry(), fakeHash));
        EXPECT_EQ(doc.Table().sReadPsd, "H:OLDR");
        // The read password is not known in plain text here, so its stored hash is copied to the
        // write password.
        EXPECT_EQ(doc.Table().sWritePsd, "H:OLDR");
    }

    // A cancelled confirmation keeps the setting dialog open.
    ScriptedPsdSetDlg dlg("12", false, false);
    dlg.confirmAnswer = false;
    typeInto(dlg.ReadEdit(), "r");
    typeInto(dlg.WriteEdit(), "w");
    EXPECT_EQ(dlg.CheckAndAccept(), 0);

    // A hasher that gives nothing stores nothing in clear.
    CQobbDocState other;
    // An empty hash counts as a failure: the call returns false and the document's password stays
    // empty.
    EXPECT_FALSE(ApplyReportPasswords(other, {false, true, "x"}, {false, true, "x"},
                                      [](const QString&) { return QString(); }));
    EXPECT_EQ(other.Table().sReadPsd, QString());
}

TEST(QobbPsdSetDlgTest, ConfirmationComparesRegardlessOfCase)
{
    struct Case {
        QString expectedRead, expectedWrite, read, write, message;
    };
    const QString writeDiffers = QStringLiteral("确认的修改密码与先前输入的不一致！");
    const QString readDiffers = QStringLiteral("确认的只读密码与先前输入的不一致！");
    // Letter case is ignored, but length is not: "Ab" fails against "Ab1". When both passwords
    // differ, as with "x" and "y", the message is the one for the write password, so that one is
    // checked first.
    const Case cases[] = {
        {"Ab1", "Cd2", "aB1", "CD2", ""},
        {"Ab1", "Cd2", "Ab1", "Cd3", writeDiffers},
        {"Ab1", "Cd2", "Ab", "Cd2", readDiffers},
        {"Ab1", "Cd2", "x", "y", writeDiffers},
        {"", "Cd2", "", "cd2", ""},
    };
    for (const Case& k : cases) {
        PsdPrompts prompts(QoAnswerYes);
        CVrifiyPsd dlg(k.expectedRead, k.expectedWrite);
        // An empty expected password was not typed before, so its field is disabled.
        EXPECT_EQ(dlg.ReadEdit()->isEnabled(), !k.expectedRead.isEmpty());
        dlg.ReadEdit()->setText(k.read);
        dlg.WriteEdit()->setText(k.write);
        EXPECT_EQ(dlg.CheckAndAccept(), k.message.isEmpty() ? 1 : 0) << k.read.toStdString();
        // value(0) gives an empty string when no message came, which is what the matching cases
        // expect.
        EXPECT_EQ(prompts.messages.value(0), k.message) << k.read.toStdString();
    }
}

TEST(QobbPsdSetDlgTest, TheCommandNeedsAnEditableReport)
{
    class Denied : public CQobbDocState {
        int CheckRight(int) const override { return 0; }
    };
    Denied doc;
    // The table gets one cell, so the refusal below is due to the missing right and not to an
    // empty report.
    doc.Table().nColNum = doc.Table().nRowNum = 1;
    EXPECT_FALSE(SetReportPasswords(doc, nullptr, fakeHash));
    EXPECT_EQ(doc.counters[8], 0);
}
