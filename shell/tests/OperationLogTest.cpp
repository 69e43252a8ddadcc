#include "foundation/database/RecordSql.h"
#include "shell/QoLog.h"
#include "shell/tests/ShellDbFixture.h"

namespace {

class OperationLogTest : public ShellDbTest { };

TEST_P(OperationLogTest, WritesOperatorComputerAndTheNoteCut)
{
    app->SysTab().Operator().SetCode(QStringLiteral("001"));
    app->SysTab().Operator().SetName(QStringLiteral("张三"));
    EXPECT_EQ(WriteQoLog(&db, -1, 3, QStringLiteral("不写")), 1);
    EXPECT_EQ(WriteQoLog(&db, 0, -1, QStringLiteral("不写")), 1);
    EXPECT_EQ(count(QStringLiteral("QoLog")), 0);

    EXPECT_NE(WriteQoLog(&db, 0, 3, QString(300, u'记')), 0) << db.GetLastError().toStdString();
    EXPECT_NE(WriteQoLog(&db, 0, 3, QStringLiteral("设置密码")), 0);
    // Two entries in the same second with the same module and task are both kept.
    EXPECT_EQ(count(QStringLiteral("QoLog")), 2);
    EXPECT_EQ(scalar(QStringLiteral("Select Min(sOp) From QoLog")), QStringLiteral("张三(001)"));
    EXPECT_EQ(scalar(QStringLiteral("Select Max(Len(sNote)) From QoLog")), QStringLiteral("255"));
    EXPECT_EQ(scalar(QStringLiteral("Select Min(Len(sT)) From QoLog")), QStringLiteral("14"));
}

TEST_P(OperationLogTest, ListsNewestFirstAndByDateParts)
{
    const char* times[] = {"20230105080000", "20231201090000", "20240301100000", "20230520120000"};
    for (const char* t : times) {
        CQoLog row;
        row.GetStr(0) = QString::fromLatin1(t);
        row.GetStr(3) = QStringLiteral("李四(002)");
        ASSERT_EQ(CQordsSql::Insert(row, &db, 0), 1) << db.GetLastError().toStdString();
    }
    CQoLog log;
    QList<CQords> rows;
    ASSERT_EQ(CQordsSql::Select(log, &db, 0, QString(), &rows), 4);
    EXPECT_EQ(rows.first().GetStr(0), QStringLiteral("20240301100000"));
    EXPECT_EQ(rows.last().GetStr(0), QStringLiteral("20230105080000"));

    QStringList parts;
    EXPECT_EQ(CQoLog::ListDateParts(&db, QString(), &parts), 2);
    EXPECT_EQ(parts, (QStringList{QStringLiteral("2023"), QStringLiteral("2024")}));
    EXPECT_EQ(CQoLog::ListDateParts(&db, QStringLiteral("2023"), &parts), 3);
    EXPECT_EQ(parts, (QStringList{QStringLiteral("01"), QStringLiteral("05"), QStringLiteral("12")}));
    parts.clear();
    EXPECT_EQ(CQoLog::ListDateParts(&db, QStringLiteral("20231"), &parts), 0);
    EXPECT_TRUE(parts.isEmpty());

    const QString where = CQoLog::BuildWhere(QStringLiteral("202305"), -1, -1, QStringLiteral("李四"), QString(), QString());
    EXPECT_EQ(count(QStringLiteral("QoLog"), where), 1);
    EXPECT_EQ(CQoLog::ListDistinct(&db, QStringLiteral("sOp"), &parts), 1);
    EXPECT_EQ(parts, QStringList{QStringLiteral("李四(002)")});
    EXPECT_EQ(CQoLog::ListDistinct(&db, QStringLiteral("sOp;Drop Table QoLog"), &parts), -1);
}

QOLT_ENGINE_SUITE(OperationLogTest);

TEST(OperationLogWhere, JoinsTheGivenConditionsBehindOneWhere)
{
    EXPECT_EQ(CQoLog::BuildWhere(QString(), -1, -1, QString(), QString(), QString()), QString());
    EXPECT_EQ(CQoLog::BuildWhere(QStringLiteral("202305"), -1, 5, QString(), QString(), QString()),
              QStringLiteral("Where sT Like '202305\a*\b' ESCAPE '\\' And nTaskID=5"));
    EXPECT_EQ(CQoLog::BuildWhere(QString(), 0, -1, QString(), QStringLiteral("pc'1"), QString()),
              QStringLiteral("Where nType=0 And sComputer Like '\a*\bpc''1\a*\b' ESCAPE '\\'"));
}

TEST(OperationLogTask, UnknownModuleHasNoTaskName)
{
    CQolt app;
    QString name = QStringLiteral("x");
    GetLogTaskName(name, 42, 1);
    EXPECT_TRUE(name.isEmpty());
}

} // namespace
