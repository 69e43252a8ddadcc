#include "foundation/database/QoTransaction.h"
#include "foundation/util/OperatorMessages.h"
#include "foundation/util/QoQuestion.h"
#include "shell/ModuleDataTypes.h"
#include "shell/SessionListServices.h"
#include "shell/SystemTables.h"
#include "shell/tests/CoreSession.h"
#include "shell/tests/ShellTestSupport.h"
#include "shell/tests/UnitDataRows.h"
#include "tests/support/OperatorAnswers.h"

#include <gtest/gtest.h>

#include <deque>
#include <utility>
#include <memory>

namespace {

// The unit data's clearing and import as their commands run them, on a session without
// windows: the questions come back to the case, which answers them in turn, and the messages
// come back in order; nothing goes through the message sink.
class UnitDataCoreTest : public UnitDataCases<EngineTest> {
protected:
    void SetUp() override
    {
        ResetShellSettings();
        // The unit and operator columns refer to their tables, as the program registers them;
        // the tables registered before are put back at the end.
        kindTables = {QoKindTable(QoKindUnit), QoKindTable(QoKindOperator)};
        RegisterSystemTables();
        QoRegisterTableClasses<CQodwTable, CUdCodeTable, CUdBookTable>();
        session = std::make_unique<CTestSession>();
        session->SysTab().dbKind = GetParam();
        (new CQoSysDataType)->Register();
        module = new UnitBooksModule;
        module->Register();
        // The units and their grants are read through the session, as the program's own
        // services read them.
        SetQoListServices(&listServices);
        SetQosetServices(&listServices);
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        enterUnitData(*session);
    }

    QString serverDatabase() override
    {
        return ServerDatabaseWithTables(*session, QStringLiteral("qolt_template_unitdata_core"));
    }

    void TearDown() override
    {
        EXPECT_TRUE(rec.questions.isEmpty()) << rec.questions.join(u'|').toStdString();
        EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
        leaveUnitData(session.get());
        SetQosetServices(nullptr);
        SetQoListServices(nullptr);
        QoSetKindTable(QoKindUnit, kindTables.first);
        QoSetKindTable(QoKindOperator, kindTables.second);
        db.Close();
        session.reset();
    }

    // Runs the operation as its command does, answered by the case.
    bool run(std::deque<int> answers, const std::function<bool(CQoQuestion&, QoToldMessages&)>& operation)
    {
        caller.clear();
        caller.answers = std::move(answers);
        return caller.run([&](CQoQuestion& q, QoToldMessages& t) { return operation(q, t) ? 1 : 0; }) != 0;
    }

    bool clear(const CQodw& unit, std::deque<int> answers)
    {
        return run(std::move(answers), [&](CQoQuestion& q, QoToldMessages& t) { return ClearUnitData(unit, &db, q, t); });
    }

    bool import(const CQodw& target, const CQoUnitImportSource& from, std::deque<int> answers)
    {
        return run(std::move(answers),
                   [&](CQoQuestion& q, QoToldMessages& t) { return ImportUnitDataFrom(target, &db, from, q, t); });
    }

    QStringList logLines() { return rowsOf(&db, "Select sNote From QoLog Order By sNote"); }

    std::unique_ptr<CTestSession> session;
    CQoSessionListServices listServices;
    std::pair<QString, QString> kindTables;
    UnitBooksModule* module = nullptr;
    OperatorAnswers caller;
    QStringList& asked = caller.asked;
    QStringList& told = caller.told;
    QList<QoMsgKind>& toldKinds = caller.toldKinds;
};

const QString kClearQuestion = QStringLiteral("真的要清空所选择单位的数据吗？");
const QString kBackupQuestion = QStringLiteral("执行此操作前，是否需要做一次数据备份？");

// A source unit with sub-units comes in under the target's code, its data only for leaves; the
// whole source data file comes in as the target unit named after the source's identity. A
// target with data is replaced only after the question that names its tables.
TEST_P(UnitDataCoreTest, ImportedUnitsComeUnderTheTargetCode)
{
    putGroup();
    putUnit("03", "", "三处");
    // The source: unit 05 with sub-unit 0501, rows of both, and its identity.
    const QString name = dir.filePath(QStringLiteral("源/2026.vqd"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("源"))));
    {
        CQodbs source(QoDbLocal);
        ASSERT_TRUE(source.CreateDatabase(name, CQoConnInfo(QoDbLocal)));
        ASSERT_EQ(session->CheckTables(&source), 1) << source.GetLastError().toStdString();
        ASSERT_TRUE(source.Execute("Insert Into SysTab(NA,T1,KJ,PY) Values('一个名字很长很长很长很长很长很长很长很长的源单位','甲','乙','2026')"));
        putUnit("05", "", "五处", &source);
        putUnit("0501", "05", "五处一科", &source);
        putBook("05", 7, &source);
        putBook("0501", 8, &source);
        putCode("0501", "1005", "五处存款", &source);
    }
    ASSERT_TRUE(import(unit("02"), {name, QStringLiteral("0;5"), QStringLiteral("05")}, {QoAnswerYes}))
        << told.join(u'|').toStdString();
    EXPECT_EQ(units(&db), (QStringList{"01/", "0101/01", "0102/01", "02/", "0201/02", "03/"}));
    EXPECT_EQ(module->carried, QStringList{"0501>0201"}) << "only the leaf carries data";
    EXPECT_EQ(books(&db), (QStringList{"01/1", "0101/2", "0102/3", "0201/8"}));
    // A private code beside public ones of the target becomes public.
    EXPECT_EQ(codes(&db), (QStringList{"/1001", "0101/1002", "/1005"}));
    ASSERT_EQ(asked.size(), 1) << "the target's own data are deleted only when the operator agrees";
    EXPECT_TRUE(asked.first().endsWith(QStringLiteral("\n目标单位的上述表中已有数据，要删除它吗？")))
        << asked.first().toStdString();
    EXPECT_TRUE(asked.first().contains(QStringLiteral("单位账簿"))) << asked.first().toStdString();
    EXPECT_EQ(told, QStringList{QStringLiteral("数据导入完毕！")});
    EXPECT_EQ(toldKinds, QList<QoMsgKind>{QoMsgKind::Info});
    EXPECT_EQ(rowsOf(&db, "Select Count(*) From QoLog Where sNote Like '%导入单位02的数据%'"), (QStringList{"1"}));

    // A target without data of its own is replaced unasked.
    module->carried.clear();
    ASSERT_TRUE(import(unit("03"), {name, QString(), QString()}, {})) << told.join(u'|').toStdString();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(told, QStringList{QStringLiteral("数据导入完毕！")});
    EXPECT_EQ(units(&db), (QStringList{"01/", "0101/01", "0102/01", "02/", "0201/02", "03/", "0305/03", "030501/0305"}));
    EXPECT_EQ(module->carried, QStringList{"0501>030501"});
    EXPECT_EQ(rowsOf(&db, "Select rtrim(JA)\a+\b'/'\a+\bMAR\a+\b'/'\a+\bMGR From Qodw Where KNO='03'"),
              (QStringList{"一个名字很长很长很长很长很长很长很长很长/甲/乙"}));
    // The source was only read.
    CQodbs source;
    ASSERT_TRUE(OpenImportSource(source, name));
    EXPECT_EQ(units(&source), (QStringList{"05/", "0501/05"}));
}

// A refused, declined or failing import leaves the open data file and its log as they were,
// and tells why where there is a why.
TEST_P(UnitDataCoreTest, AFailedImportChangesNothing)
{
    putGroup();
    const QString name = dir.filePath(QStringLiteral("源.vqd"));
    {
        CQodbs source(QoDbLocal);
        ASSERT_TRUE(source.CreateDatabase(name, CQoConnInfo(QoDbLocal)));
        ASSERT_EQ(session->CheckTables(&source), 1) << source.GetLastError().toStdString();
        putUnit("05", "", "五处", &source);
        putBook("05", 9, &source);
    }
    const QStringList before = units(&db) + books(&db);
    const QStringList logBefore = logLines();
    const CQoUnitImportSource from{name, QString(), QStringLiteral("05")};
    // Every unit's data would be replaced without a target unit.
    CQodw none;
    none.InitSchema();
    EXPECT_FALSE(import(none, from, {QoAnswerYes}));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(told, QStringList{QStringLiteral("没有选择内部核算单位")});
    EXPECT_EQ(toldKinds, QList<QoMsgKind>{QoMsgKind::Error});
    EXPECT_EQ(units(&db) + books(&db), before);

    for (const int answer : {int(QoAnswerNo), int(QoAnswerCancel)}) {
        EXPECT_FALSE(import(unit("02"), from, {answer}));
        EXPECT_EQ(asked.size(), 1);
        EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
        EXPECT_EQ(units(&db) + books(&db), before);
        EXPECT_EQ(logLines(), logBefore);
    }

    const CQodbs::StatementFault old = CQodbs::SetStatementFault([](const QString& sql) {
        return sql.startsWith(QLatin1String("Update UdBook"));
    });
    EXPECT_FALSE(import(unit("02"), from, {QoAnswerYes}));
    CQodbs::SetStatementFault(old);
    ASSERT_EQ(told.size(), 1);
    EXPECT_FALSE(told.first().isEmpty());
    EXPECT_EQ(toldKinds, QList<QoMsgKind>{QoMsgKind::Error});
    EXPECT_EQ(units(&db) + books(&db), before);
    EXPECT_EQ(logLines(), logBefore);
    EXPECT_FALSE(db.IsInTransaction());
}

// Clearing a list of units clears all of them in one transaction, or none when one fails; the
// units themselves stay. The clearing is asked first and a backup offered; a No to the
// clearing changes nothing, a No to the backup goes on without one.
TEST_P(UnitDataCoreTest, ClearingAListIsAllOrNothing)
{
    putGroup();
    CQodw list;
    list.SetCode(QStringLiteral("01;02"));
    const QStringList before = books(&db) + codes(&db);
    const QStringList logBefore = logLines();
    for (const int answer : {int(QoAnswerNo), int(QoAnswerCancel)}) {
        EXPECT_FALSE(clear(list, {answer}));
        EXPECT_EQ(asked, QStringList{kClearQuestion});
        EXPECT_TRUE(told.isEmpty());
        EXPECT_EQ(books(&db) + codes(&db), before);
        EXPECT_EQ(logLines(), logBefore);
    }

    int deletes = 0;
    const CQodbs::StatementFault old = CQodbs::SetStatementFault([&deletes](const QString& sql) {
        // The second unit's deletion of its codes fails.
        return sql.startsWith(QLatin1String("Delete From UdCode")) && sql.contains(QLatin1String("'02")) && ++deletes;
    });
    EXPECT_FALSE(clear(list, {QoAnswerYes, QoAnswerNo}));
    CQodbs::SetStatementFault(old);
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(asked, (QStringList{kClearQuestion, kBackupQuestion}));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(toldKinds, QList<QoMsgKind>{QoMsgKind::Error});
    EXPECT_EQ(books(&db) + codes(&db), before);
    EXPECT_EQ(logLines(), logBefore);
    EXPECT_FALSE(db.IsInTransaction());

    ASSERT_TRUE(clear(list, {QoAnswerYes, QoAnswerNo})) << told.join(u'|').toStdString();
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(books(&db), QStringList{});
    EXPECT_EQ(codes(&db), QStringList{"/1001"}) << "public codes are no unit's data";
    EXPECT_EQ(units(&db).size(), 4);
    EXPECT_EQ(rowsOf(&db, "Select Count(*) From QoLog Where sNote Like '%清空单位01;02的数据%'"), (QStringList{"1"}));

    // A single unit without data is refused before anything is asked.
    EXPECT_FALSE(clear(unit("0102"), {QoAnswerYes, QoAnswerNo}));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(told, QStringList{QStringLiteral("(0102)分部，此单位没有数据")});
    EXPECT_EQ(toldKinds, QList<QoMsgKind>{QoMsgKind::Error});
}

QOLT_ENGINE_SUITE(UnitDataCoreTest);

} // namespace
