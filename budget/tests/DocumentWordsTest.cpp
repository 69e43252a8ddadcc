#include "BudgetCoreFixture.h"

#include "budget/DocumentWords.h"

// The register of document-number words and the lines it leaves in the operation log.
class DocumentWordsTest : public BudgetCoreTest {};

// The register kept without its window: each change that is stored leaves its line in the
// operation log, a refused one leaves neither a row nor a line, and a word whose log line
// cannot be written is not stored either.
TEST_P(DocumentWordsTest, WordChangesAreLoggedWithTheirRows)
{
    CQoShowErrors quiet(&db, false);
    ASSERT_TRUE(SaveDocumentWord(&db, QStringLiteral("财预"), QString())) << error().toStdString();
    ASSERT_TRUE(SaveDocumentWord(&db, QStringLiteral("财政"), QStringLiteral("财预"))) << error().toStdString();
    ASSERT_TRUE(SaveDocumentWord(&db, QStringLiteral("会议"), QString())) << error().toStdString();
    ASSERT_TRUE(DeleteDocumentWord(&db, QStringLiteral("会议"))) << error().toStdString();
    EXPECT_EQ(words(), QStringList{"财政"});
    EXPECT_EQ(logLines(), sorted({"10|新增文号字：财预", "10|修改文号字：财预->财政", "10|新增文号字：会议",
                                          "10|删除文号字：会议"}));

    const QStringList before = logLines();
    const struct {
        QString word;
        QString oldWord;
        const char* message;
    } refused[] = {
        {QString(), QString(), "文号字不能为空"},
        {QString(), QStringLiteral("财政"), "文号字不能为空"},
        {QStringLiteral("会议"), QStringLiteral("无此字"), "插入文号字失败！"},
        {QStringLiteral("财政"), QString(), "该文号字与其它文号字重复！"},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(SaveDocumentWord(&db, r.word, r.oldWord)) << r.word.toStdString();
        EXPECT_EQ(error(), QString::fromUtf8(r.message)) << r.word.toStdString();
        EXPECT_EQ(words(), QStringList{"财政"}) << r.word.toStdString();
        EXPECT_FALSE(db.IsInTransaction());
    }
    EXPECT_EQ(logLines(), before);

    const CQodbs::StatementFault oldFault = CQodbs::SetStatementFault(
        [](const QString& sql) { return sql.contains(QStringLiteral("QoLog"), Qt::CaseInsensitive); });
    EXPECT_FALSE(SaveDocumentWord(&db, QStringLiteral("会议"), QString()));
    EXPECT_FALSE(DeleteDocumentWord(&db, QStringLiteral("财政")));
    CQodbs::SetStatementFault(oldFault);
    EXPECT_EQ(words(), QStringList{"财政"});
    EXPECT_EQ(logLines(), before);
}

QOLT_ENGINE_SUITE(DocumentWordsTest);
