#include "foundation/util/OperatorMessages.h"
#include "foundation/util/AppRegPath.h"
#include "shell/AutoBackup.h"
#include "shell/RegSettings.h"
#include "shell/SessionDataFiles.h"
#include "sysadmin/tests/SysAdminCoreFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The consents an irreversible operation gathers before it changes a data file, as the
// operation's caller gets them: the modules' word on the period and the backup offered first.
// Nothing here is asked or shown through the message sink; the questions and the messages come
// back for the caller.
class ChangeConsentTest : public SysAdminCoreTest {
protected:
    void SetUp() override
    {
        SysAdminCoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(folder.isValid());
        WriteBackupSettings(GetAppRegPath(), 1, 0, folder.path(), nullptr);
        SetQoArchiveWriter([this](CQodbs*, const QString& path, int, int, const QString&) {
            QFile file(path);
            ++archivesWritten;
            return file.open(QIODevice::WriteOnly) && file.write("bak") == 3;
        });
    }

    void TearDown() override
    {
        SetQoArchiveWriter(nullptr);
        EXPECT_TRUE(rec.questions.isEmpty()) << rec.questions.join(u'|').toStdString();
        EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
        SysAdminCoreTest::TearDown();
    }

    QStringList archives() const { return QDir(folder.path()).entryList(QDir::Files); }

    QString lastBackupDate() { return scalar(QStringLiteral("Select Count(*) From SysCsTab Where CS=0 And CSN=1")); }

    QTemporaryDir folder;
    int archivesWritten = 0;
};

// The modules' answers on a period: agreement goes on, a doubt is the question "…继续吗？" whose
// Yes goes on, an objection refuses with every module's words. A module's own question comes
// back first, unless the modules may not ask; then it decides without the operator.
TEST_P(ChangeConsentTest, TheModulesAnswerWithAQuestionOrARefusalForTheCaller)
{
    struct Case {
        const char* what;
        bool doubt;
        bool refuse;
        bool askFirst;
        QoModuleQuestions modules;
        int result;
        const char* question; // the end of the question left, or "" for none
        const char* refusal;
    } cases[] = {
        {"agreement", false, false, false, QoModuleQuestions::Asked, 1, "", ""},
        {"doubt", true, false, false, QoModuleQuestions::Asked, 0, "<核对模块>\n有未记账凭证\n\n继续吗？", ""},
        {"objection", false, true, false, QoModuleQuestions::Asked, 0, "", "<核对模块>\n凭证未审核\n\n不能继续执行！"},
        {"module asks", false, false, true, QoModuleQuestions::Asked, 0, "要清除这些记录吗？", ""},
        {"module may not ask", false, false, true, QoModuleQuestions::NotAsked, 1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        checking->doubt = c.doubt;
        checking->refuse = c.refuse;
        checking->askFirst = c.askFirst;
        checking->asked.clear();
        CQoQuestion question;
        QString refusal = QStringLiteral("stale");
        EXPECT_EQ(session->ConfirmWithModules(&db, 2024, 5, question, &refusal, c.modules), c.result);
        EXPECT_EQ(checking->asked, QList<int>{202405});
        EXPECT_EQ(question.IsPending(), *c.question != 0);
        if (question.IsPending()) {
            EXPECT_TRUE(question.GetText().endsWith(QString::fromUtf8(c.question))) << question.GetText().toStdString();
            EXPECT_EQ(question.GetButtons(), int(QoMsgYesNoCancel));
        }
        EXPECT_EQ(refusal, QString::fromUtf8(c.refusal));
    }

    // The doubt answered: Yes goes on; No stops where it stood.
    checking->askFirst = false;
    checking->refuse = false;
    checking->doubt = true;
    for (const int answer : {int(QoAnswerYes), int(QoAnswerNo), int(QoAnswerCancel)}) {
        CQoQuestion question;
        QString refusal;
        ASSERT_EQ(session->ConfirmWithModules(&db, 2024, 5, question, &refusal), 0);
        EXPECT_EQ(question.Answer(answer), answer == QoAnswerYes) << answer;
        if (answer == QoAnswerYes) {
            EXPECT_EQ(session->ConfirmWithModules(&db, 2024, 5, question, &refusal), 1);
        }
        // Another period's doubt is a question of its own.
        EXPECT_EQ(session->ConfirmWithModules(&db, 2024, 6, question, &refusal, QoModuleQuestions::Asked, 1 << 20), 0);
        EXPECT_TRUE(question.IsPending());
    }
}

// The backup offered before a change: a question that goes on without a backup on any answer but
// Yes; a Yes makes the backup once, says what it made and records the date; an attempt after a
// later question finds it made and makes none again.
TEST_P(ChangeConsentTest, TheBackupOfferedBeforeAChangeIsMadeOnceOnYes)
{
    CSysTab& record = session->SysTab();
    const QString prefix = QStringLiteral("年度结转");
    const QString dateBefore = lastBackupDate();
    for (const int answer : {int(QoAnswerNo), int(QoAnswerCancel)}) {
        CQoQuestion question;
        QoToldMessages told;
        bool made = false;
        EXPECT_EQ(record.OfferBackupBeforeChange(prefix, question, 4, told, made), 0);
        ASSERT_TRUE(question.IsPending());
        EXPECT_EQ(question.GetText(), QStringLiteral("执行此操作前，是否需要做一次数据备份？"));
        EXPECT_EQ(question.GetButtons(), int(QoMsgYesNoCancel));
        EXPECT_TRUE(question.Answer(answer)) << "a declined backup lets the operation go on";
        EXPECT_EQ(record.OfferBackupBeforeChange(prefix, question, 4, told, made), 1);
        EXPECT_FALSE(question.IsPending());
        EXPECT_TRUE(told.isEmpty());
        EXPECT_FALSE(made);
    }
    EXPECT_TRUE(archives().isEmpty());
    EXPECT_EQ(lastBackupDate(), dateBefore);

    CQoQuestion question;
    QoToldMessages told;
    bool made = false;
    EXPECT_EQ(record.OfferBackupBeforeChange(prefix, question, 4, told, made), 0);
    ASSERT_TRUE(question.Answer(QoAnswerYes));
    EXPECT_EQ(record.OfferBackupBeforeChange(prefix, question, 4, told, made), 1) << db.GetLastError().toStdString();
    EXPECT_TRUE(made);
    const QStringList written = archives();
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written.first().contains(u'_' + prefix + u'_')) << written.first().toStdString();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().kind, QoMsgKind::Info);
    EXPECT_TRUE(told.first().text.startsWith(QStringLiteral("备份件：\n"))) << told.first().text.toStdString();
    EXPECT_TRUE(told.first().text.endsWith(QDir(folder.path()).filePath(written.first())));
    EXPECT_EQ(lastBackupDate(), QStringLiteral("1"));

    told.clear();
    EXPECT_EQ(record.OfferBackupBeforeChange(prefix, question, 4, told, made), 1);
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(archivesWritten, 1);
}

QOLT_ENGINE_SUITE(ChangeConsentTest);
