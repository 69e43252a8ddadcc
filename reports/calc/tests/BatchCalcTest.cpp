#include "ReportCalcFixture.h"

#include "shell/tests/CoreSession.h"

#include <ostream>

inline void PrintTo(const CQoToldMessage& m, std::ostream* os)
{
    *os << (m.kind == QoMsgKind::Info ? "info: " : m.kind == QoMsgKind::Error ? "error: " : "other: ")
        << m.text.toStdString();
}

// The batch runs of 报表计算 and 按核算单位汇总报表 without windows.
class ReportCalcTest : public ReportCalcOf<CTestSession> {};

// The batch: only the filter's periods, a later report reading an earlier one's stored
// results, every question asked outside a transaction, the count in the closing message.
TEST_P(ReportCalcTest, BatchComputesEverySubTableOutsideTransactions)
{
    const QStringList subs = {"N2024", "N2024\\J01", "N2024\\Y03", "N2024\\Y03\\R05", "N2024\\Y04"};
    CQobb first = report(1, 3, {"3.14159", "0", "1/"});
    first.sWritePsd = "ab12";
    putReport(first, 5, subs);
    putReport(report(1, 1, {"get(A1,\"" + path(5, "N2024\\Y03") + "\")"}), 6, {"N2024\\Y03"});

    QStringList asked;
    bool askedInTransaction = false;
    const QoQuestionHandler oldQuestion = SetQoQuestionHandler([&](const QString& text, int) {
        asked << text;
        askedInTransaction = askedInTransaction || db.IsInTransaction() || db.IsEngineInTransaction();
        return int(QoAnswerYes);
    });
    int prompts = 0;
    QString request;
    const QoBbPasswordPrompt oldPrompt = SetReportPasswordPrompt([&](const QString& stored, const QString& requested) {
        ++prompts;
        request = requested;
        askedInTransaction = askedInTransaction || db.IsInTransaction() || db.IsEngineInTransaction();
        return VerifyReportPassword("AB12", stored);
    });
    QoBbBatch batch;
    batch.reports = {5, 6};
    batch.periodFilter = "202403";
    int count = 0;
    QoToldMessages messages;
    EXPECT_EQ(RunReportBatch(&db, batch, count, &messages), QoBbBatchEnd::Finished);
    SetQoQuestionHandler(oldQuestion);
    SetReportPasswordPrompt(oldPrompt);

    EXPECT_EQ(count, 4);
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(request, QStringLiteral("请输入报表“5(表)”的修改权限密码：")) << "the prompt names the report it asks for";
    EXPECT_EQ(asked.size(), 3);
    EXPECT_FALSE(askedInTransaction);
    QStringList computed;
    db.QueryColumns("Select Distinct sSubNo From BbInfo6 Where nNo=5 Order By sSubNo", &computed, 1);
    EXPECT_EQ(computed, QStringList({"N2024\\J01", "N2024\\Y03", "N2024\\Y03\\R05"}));
    EXPECT_EQ(stored(5, "N2024\\Y03", "", 1, 1), "3.14");
    EXPECT_EQ(stored(5, "N2024\\Y03", "", 2, 1), "<none>");
    EXPECT_EQ(stored(6, "N2024\\Y03", "", 1, 1), "3.14");

    EXPECT_EQ(messages, QoToldMessages({{QoMsgKind::Info, QStringLiteral("一共成功计算了4张报表。\n报表计算完毕！")}}));
    EXPECT_EQ(BatchEndMessage(true, QoBbBatchEnd::Unfinished, 0),
              (CQoToldMessage{QoMsgKind::Error, QStringLiteral("一共成功按核算单位汇总了0张报表。\n报表未汇总完！")}));
    EXPECT_EQ(BatchEndMessage(true, QoBbBatchEnd::Finished, 2),
              (CQoToldMessage{QoMsgKind::Info, QStringLiteral("一共成功按核算单位汇总了2张报表。\n报表汇总完毕！")}));
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
}

// A refused password or a failed store ends the run unfinished, keeping what was stored; a
// failed read ends it with its error alone.
TEST_P(ReportCalcTest, AnUnfinishedRunKeepsTheTablesBefore)
{
    const QStringList subs = {"N2024\\Y01", "N2024\\Y02", "N2024\\Y03"};
    putReport(report(1, 1, {"1"}), 5, subs);
    CQobb locked = report(1, 1, {"2"});
    locked.sWritePsd = "ab12";
    putReport(locked, 6, subs);

    // The second table's old values cannot be removed.
    const CQodbs::StatementFault oldFault = CQodbs::SetStatementFault([](const QString& sql) {
        return sql.contains("BbInfo6", Qt::CaseInsensitive) && sql.trimmed().startsWith("Delete", Qt::CaseInsensitive)
               && sql.contains("Y02");
    });
    const QoBbPasswordPrompt oldPrompt = SetReportPasswordPrompt([](const QString&, const QString&) { return false; });
    QoBbBatch batch;
    batch.reports = {5};
    int count = 0;
    QoToldMessages messages;
    EXPECT_EQ(RunReportBatch(&db, batch, count, &messages), QoBbBatchEnd::Unfinished);
    CQodbs::SetStatementFault(oldFault);
    EXPECT_EQ(count, 1);
    // The store's error, then the closing message.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.at(0).kind, QoMsgKind::Error);
    EXPECT_FALSE(messages.at(0).text.isEmpty());
    EXPECT_EQ(messages.at(1), (CQoToldMessage{QoMsgKind::Error, QStringLiteral("一共成功计算了1张报表。\n报表未计算完！")}));
    EXPECT_EQ(stored(5, "N2024\\Y01", "", 1, 1), "1");
    EXPECT_EQ(scalar("Select Count(*) From BbInfo6 Where nNo=5"), "1");

    // A refused password has nothing to tell but the closing message.
    batch.reports = {6};
    EXPECT_EQ(RunReportBatch(&db, batch, count, &messages), QoBbBatchEnd::Unfinished);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(messages, QoToldMessages({{QoMsgKind::Error, QStringLiteral("一共成功计算了0张报表。\n报表未计算完！")}}));
    EXPECT_EQ(scalar("Select Count(*) From BbInfo6 Where nNo=6"), "0");
    SetReportPasswordPrompt(oldPrompt);

    // A read that fails ends the run with its error alone, before anything is stored.
    CQodbs::SetStatementFault([](const QString& sql) {
        return sql.contains("BbInfo7", Qt::CaseInsensitive) && sql.trimmed().startsWith("Select", Qt::CaseInsensitive);
    });
    batch.reports = {5, 6};
    EXPECT_EQ(RunReportBatch(&db, batch, count, &messages), QoBbBatchEnd::Failed);
    CQodbs::SetStatementFault(oldFault);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(db.GetLastError().isEmpty());
    EXPECT_EQ(messages, QoToldMessages({{QoMsgKind::Error, db.GetLastError()}}));
    EXPECT_EQ(scalar("Select Count(*) From BbInfo6"), "1");
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
}

// Parents and the whole data file take the sums of their leaf units' stored numbers; a leaf
// keeps its own numbers; text cells keep the computed text.
TEST_P(ReportCalcTest, SummaryByUnitAddsTheLeafUnits)
{
    for (const char* code : {"01", "0101", "0102"})
        putUnit(code);
    putReport(report(1, 2, {"1", "\"文\""}), 7, {"N2024"});
    CQobb leaf = report(1, 2, {}, {"10", ""});
    ASSERT_EQ(SaveReportSubTable(leaf, "0101", "", 7, "N2024", false, &db), 1);
    QoBbBatch batch;
    batch.sumByUnit = true;
    batch.reports = {7};
    int count = 0;
    EXPECT_EQ(RunReportBatch(&db, batch, count), QoBbBatchEnd::Finished);
    EXPECT_EQ(count, 4);
    const struct {
        QString unit;
        QString number;
    } cases[] = {{"", "10"}, {"01", "10"}, {"0101", "10"}, {"0102", "<none>"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit.toStdString());
        EXPECT_EQ(stored(7, "N2024", c.unit, 1, 1), c.number);
        EXPECT_EQ(stored(7, "N2024", c.unit, 2, 1), QStringLiteral("文"));
    }
}

QOLT_ENGINE_SUITE(ReportCalcTest);
