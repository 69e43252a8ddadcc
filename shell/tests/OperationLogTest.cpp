/*
 * Checks how operation log rows are written, listed and filtered, on each database engine the
 * suite is run for. The first tests write through WriteQoLog and WriteQoLogs and read the table
 * back with plain SQL. The later ones insert CQoLog rows directly, because they need chosen times
 * and computers that the writing functions do not take as arguments. BuildWhere gives a complete
 * Where clause as text, which the tests append to their own queries. The tests compare exact row
 * counts, so they rely on the log table being empty when they start.
 */
#include "foundation/database/RecordSql.h"
#include "foundation/util/SystemHelpers.h"
#include "shell/QoLog.h"
#include "shell/tests/ShellDbFixture.h"

namespace {

class OperationLogTest : public ShellDbTest { };

TEST_P(OperationLogTest, WritesOperatorComputerAndTheNoteCut)
{
    // The operator is not an argument of WriteQoLog. It is taken from the shell's SysTab, so it
    // has to be set before the first write.
    app->SysTab().Operator().SetCode(QStringLiteral("001"));
    app->SysTab().Operator().SetName(QStringLiteral("张三"));
    // A module or task of -1 means that nothing is to be logged. The result is then 1 and not 0,
    // so a caller that treats 0 as failure carries on.
    EXPECT_EQ(WriteQoLog(&db, -1, 3, QStringLiteral("不写")), 1);
    EXPECT_EQ(WriteQoLog(&db, 0, -1, QStringLiteral("不写")), 1);
    EXPECT_EQ(count(QStringLiteral("QoLog")), 0);

    // The note has 300 characters and is stored with 255, so an overlong note is shortened instead
    // of making the write fail.
    EXPECT_NE(WriteQoLog(&db, 0, 3, QString(300, u'记')), 0) << db.GetLastError().toStdString();
    EXPECT_NE(WriteQoLog(&db, 0, 3, QStringLiteral("设置密码")), 0);
    // Two entries in the same second with the same module and task are both kept.
    EXPECT_EQ(count(QStringLiteral("QoLog")), 2);
    EXPECT_EQ(scalar(QStringLiteral("Select Min(sOp) From QoLog")), QStringLiteral("张三(001)"));
    EXPECT_EQ(scalar(QStringLiteral("Select Max(Len(sNote)) From QoLog")), QStringLiteral("255"));
    // The shortest time still has 14 characters, the form of 20230105080000: year, month, day,
    // hour, minute and second without separators.
    EXPECT_EQ(scalar(QStringLiteral("Select Min(Len(sT)) From QoLog")), QStringLiteral("14"));
}

// Notes written together are a row each, every row with the operator, the computer, the module
// and the task and its own note (cut as one written alone is).
TEST_P(OperationLogTest, NotesWrittenTogetherAreARowEach)
{
    app->SysTab().Operator().SetCode(QStringLiteral("002"));
    app->SysTab().Operator().SetName(QStringLiteral("李四"));
    EXPECT_EQ(WriteQoLogs(&db, -1, 3, {QStringLiteral("不写")}), 1);
    EXPECT_EQ(count(QStringLiteral("QoLog")), 0);
    const QStringList notes{QStringLiteral("甲"), QString(300, u'乙'), QStringLiteral("丙丙")};
    ASSERT_NE(WriteQoLogs(&db, 4, 7, notes), 0) << db.GetLastError().toStdString();
    QStringList written[5];
    // Each element of written receives one column and each position in it one row. Ordering by
    // note length makes the row order certain, as the notes are stored with 1, 2 and 255
    // characters.
    ASSERT_EQ(db.QueryColumns(QStringLiteral("Select sNote,sOp,sComputer,nType,nTaskID From QoLog Order By Len(sNote)"),
                              written, 5),
              3);
    EXPECT_EQ(written[0], (QStringList{QStringLiteral("甲"), QStringLiteral("丙丙"), QString(255, u'乙')}));
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(written[1].at(r), QStringLiteral("李四(002)")) << r;
        EXPECT_EQ(written[2].at(r), GetComputerNameText()) << r;
        EXPECT_EQ(written[3].at(r), QStringLiteral("4")) << r;
        EXPECT_EQ(written[4].at(r), QStringLiteral("7")) << r;
    }
    // Rows written in one call share a single time, so the time alone cannot tell them apart.
    EXPECT_EQ(scalar(QStringLiteral("Select Count(Distinct sT) From QoLog")), QStringLiteral("1"));
}

TEST_P(OperationLogTest, ListsNewestFirstAndByDateParts)
{
    // The times are inserted out of order, so the order read back must come from the select and
    // not from the order of insertion.
    const char* times[] = {"20230105080000", "20231201090000", "20240301100000", "20230520120000"};
    for (const char* t : times) {
        CQoLog row;
        row.GetStr(CQoLog::ColTime) = QString::fromLatin1(t);
        row.GetStr(CQoLog::ColOperator) = QStringLiteral("李四(002)");
        ASSERT_EQ(CQordsSql::Insert(row, &db, 0), 1) << db.GetLastError().toStdString();
    }
    CQoLog log;
    QList<CQords> rows;
    // No condition and no order is passed here, so newest first is the default of CQoLog.
    ASSERT_EQ(CQordsSql::Select(log, &db, 0, QString(), &rows), 4);
    EXPECT_EQ(rows.first().GetStr(CQoLog::ColTime), QStringLiteral("20240301100000"));
    EXPECT_EQ(rows.last().GetStr(CQoLog::ColTime), QStringLiteral("20230105080000"));

    QStringList parts;
    // The prefix decides which part is listed: an empty one gives the years, and a year of four
    // digits gives the months found in it. The parts come back distinct and ascending, replacing
    // what the list held.
    EXPECT_EQ(CQoLog::ListDateParts(&db, QString(), &parts), 2);
    EXPECT_EQ(parts, (QStringList{QStringLiteral("2023"), QStringLiteral("2024")}));
    EXPECT_EQ(CQoLog::ListDateParts(&db, QStringLiteral("2023"), &parts), 3);
    EXPECT_EQ(parts, (QStringList{QStringLiteral("01"), QStringLiteral("05"), QStringLiteral("12")}));
    parts.clear();
    // Five digits end in the middle of a month, so there is no next part to list. The result is 0
    // and not an error.
    EXPECT_EQ(CQoLog::ListDateParts(&db, QStringLiteral("20231"), &parts), 0);
    EXPECT_TRUE(parts.isEmpty());

    // The arguments are the start of the time, module, task, operator, computer and note. A -1 or
    // an empty string leaves its condition out. Only 20230520120000 starts with 202305, so one row
    // is counted.
    const QString where = CQoLog::BuildWhere(QStringLiteral("202305"), -1, -1, QStringLiteral("李四"), QString(), QString());
    EXPECT_EQ(count(QStringLiteral("QoLog"), where), 1);
    EXPECT_EQ(CQoLog::ListDistinct(&db, QStringLiteral("sOp"), &parts), 1);
    EXPECT_EQ(parts, QStringList{QStringLiteral("李四(002)")});
    // Text that is not a plain column name is refused with -1.
    EXPECT_EQ(CQoLog::ListDistinct(&db, QStringLiteral("sOp;Drop Table QoLog"), &parts), -1);
}

// The filter of the log keeps the rows that meet every condition given; a quote or wildcard
// typed into it is a character.
TEST_P(OperationLogTest, TheFilterKeepsTheRowsOfEveryGivenCondition)
{
    struct Row {
        const char* time;
        int type;
        int task;
        const char* computer;
        const char* note;
    } rows[] = {
        {"20230501080000", 0, 5, "pc'1", "A"}, {"20230502080000", 1, 5, "pc'1", "B"}, {"20230601080000", 0, 5, "xpc'12", "C"},
        {"20230502090000", 0, 4, "pc%1", "D"}, {"20240501080000", 0, 5, "pc'1", "E"},
        {"20230701080000", 1, 4, "qq", "abc"},
    };
    // The rows differ in one or two values each, so a condition that is dropped or matched too
    // widely shows up as an extra note. For example, a "%" in "c%" taken as a wildcard would
    // return A, B, C and E besides D.
    for (const Row& row : rows) {
        CQoLog log;
        log.GetStr(CQoLog::ColTime) = QString::fromLatin1(row.time);
        log.GetLong(CQoLog::ColModule) = row.type;
        log.GetLong(CQoLog::ColTask) = row.task;
        log.GetStr(CQoLog::ColOperator) = QStringLiteral("李四(002)");
        log.GetStr(CQoLog::ColComputer) = QString::fromLatin1(row.computer);
        log.GetStr(CQoLog::ColNote) = QString::fromLatin1(row.note);
        ASSERT_EQ(CQordsSql::Insert(log, &db, 0), 1) << db.GetLastError().toStdString();
    }
    struct Case {
        QString where;
        QStringList notes;
    } cases[] = {
        {CQoLog::BuildWhere(QString(), -1, -1, QString(), QString(), QString()), {"A", "B", "C", "D", "E", "abc"}},
        {CQoLog::BuildWhere(QStringLiteral("202305"), -1, 5, QString(), QString(), QString()), {"A", "B"}},
        {CQoLog::BuildWhere(QString(), 0, -1, QString(), QStringLiteral("pc'1"), QString()), {"A", "C", "E"}},
        {CQoLog::BuildWhere(QString(), -1, -1, QString(), QStringLiteral("c%"), QString()), {"D"}},
        {CQoLog::BuildWhere(QStringLiteral("2023"), 0, 5, QStringLiteral("李四"), QStringLiteral("pc"), QStringLiteral("C")), {"C"}},
        // Latin letters match in either case on both engines.
        {CQoLog::BuildWhere(QString(), -1, -1, QString(), QString(), QStringLiteral("B")), {"B", "abc"}},
    };
    for (const Case& c : cases) {
        QStringList notes;
        ASSERT_GE(db.QueryColumns(QStringLiteral("Select sNote From QoLog ") + c.where + QStringLiteral(" Order By sNote"), &notes, 1), 0)
            << c.where.toStdString();
        for (QString& n : notes)
            n = n.trimmed();
        // The server's collation may order "abc" before "B".
        notes.sort();
        EXPECT_EQ(notes, c.notes) << c.where.toStdString();
    }
}

// gtest runs TEST_P bodies only for the parameters an instantiation supplies, so the suite has to
// be listed here. The plain TEST below uses no database and needs no such line.
QOLT_ENGINE_SUITE(OperationLogTest);

TEST(OperationLogTask, UnknownModuleHasNoTaskName)
{
    CQolt app;
    // The name starts filled, so the test shows that an unknown module clears it rather than
    // leaving the caller's old text.
    QString name = QStringLiteral("x");
    GetLogTaskName(name, 42, 1);
    EXPECT_TRUE(name.isEmpty());
}

} // namespace
