#include "foundation/database/QoRecordSet.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"

#include "DbTestFixture.h"
#include "RecordTables.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>

namespace {

// A message sink that must never be reached: every call is a failure of the test.
class FailingSink {
public:
    FailingSink()
    {
        m_oldMessage = SetQoMessageHandler(
            [](QoMsgKind, const QString& text) { ADD_FAILURE() << "shown: " << text.toStdString(); });
        m_oldQuestion = SetQoQuestionHandler([](const QString& text, int) {
            ADD_FAILURE() << "asked: " << text.toStdString();
            return int(QoAnswerCancel);
        });
    }
    ~FailingSink()
    {
        SetQoMessageHandler(m_oldMessage);
        SetQoQuestionHandler(m_oldQuestion);
    }
    FailingSink(const FailingSink&) = delete;
    FailingSink& operator=(const FailingSink&) = delete;

private:
    QoMessageHandler m_oldMessage;
    QoQuestionHandler m_oldQuestion;
};

} // namespace

using QuietConnection = EngineTest;

// Batch work switches the connection's showing off and then never reaches the operator, on
// every error path that shows by default; each error stays readable, without the statement.
TEST_P(QuietConnection, NoErrorPathReachesTheSink)
{
    ASSERT_TRUE(CreateTestTable(db, CTestAcct()));
    CTestAcct first("01", "1001", "现金");
    ASSERT_EQ(CQordsSql::Insert(first, &db, 0), 1);
    FailingSink sink;
    CQoShowErrors quiet(&db, false);

    const std::function<bool()> failures[] = {
        [&] { return db.Execute("Selec * From Nowhere"); },
        [&] {
            CTestAcct dup("01", "1001", "又一个");
            return CQordsSql::SaveInTrans(dup, &db, 0, true);
        },
        [&] {
            CTestAcct none("01", "", QString());
            return CQordsSql::DeleteRecordsInTrans(none, &db, 0) >= 0;
        },
        [&] {
            CTestAcct proto;
            QList<CQords> rows;
            return db.Query("Select HDO,KNO From TestAcct", rows, &proto) >= 0;
        },
        [&] {
            CQoTransaction trans(&db);
            return db.Execute("Insert Into Nowhere(A) Values(1)");
        },
        [&] {
            CQoRecordSet rs(&db);
            return rs.Open("Select * From Nowhere");
        },
    };
    int at = 0;
    for (const auto& failure : failures) {
        db.SetErrorText(QString());
        EXPECT_FALSE(failure()) << "case " << at;
        EXPECT_FALSE(db.GetLastError().isEmpty()) << "case " << at;
        EXPECT_FALSE(db.GetLastError().contains("Nowhere(A)")) << "case " << at;
        EXPECT_EQ(db.GetTransactionDepth(), 0) << "case " << at;
        ++at;
    }

    CQodbs other(kind);
    CQoShowErrors quietOther(&other, false);
    EXPECT_FALSE(other.Open(isPg() ? QStringLiteral("no_such_books") : dir.filePath("没有.vqd"), info));
    EXPECT_FALSE(other.GetLastError().isEmpty());

    // Notices that a commit shows are held back as well, and stay readable.
    ASSERT_TRUE(db.BeginTrans());
    db.AppendMessage("凭证已保存！");
    EXPECT_TRUE(db.CommitTrans());
    EXPECT_EQ(db.GetCommitMessage(), "凭证已保存！");

    // A whole-file transaction that cannot begin shows its failure through the connection.
    if (!isPg()) {
        QDir().mkpath(catalog + "qoroll");
        EXPECT_FALSE(db.BeginFileTrans());
        EXPECT_EQ(db.GetLastError(), "开启事务失败");
    }
}

QOLT_ENGINE_SUITE(QuietConnection);
