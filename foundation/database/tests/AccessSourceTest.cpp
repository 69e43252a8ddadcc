/*
 * Checks that an Access file can be queried through CQodbs as a read-only source. For each
 * parameter value the fixture writes the same two tables to a new file in a temporary folder and
 * opens it; the tests then run Access-style statements against it, copy a table out, ask the
 * catalogue, and try changes that must be refused. Many expected numbers rest on sampleTables, so
 * a change there has to be followed through the tests. The tests at the end make their own files
 * or look at statement texts alone.
 */
#include "foundation/database/QoAccessSource.h"
#include "foundation/database/QoDbDriver.h"
#include "foundation/database/Qodbs.h"
#include "tests/support/JetWriter.h"

#include <gtest/gtest.h>

#include <ctime>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// One table with a column of every kind the importers read, two rows and a null in each
// nullable kind of the second row, and a second table that no statement below names first.
QList<JetTable> sampleTables()
{
    JetTable pref{QStringLiteral("GLPref"),
                  {{QStringLiteral("FCompany"), JetType::Text},
                   {QStringLiteral("FCurrYear"), JetType::Long},
                   {QStringLiteral("FRate"), JetType::Double},
                   {QStringLiteral("FAmount"), JetType::Money},
                   {QStringLiteral("FDate"), JetType::Date},
                   {QStringLiteral("FPosted"), JetType::Bool},
                   {QStringLiteral("FNote"), JetType::Memo},
                   {QStringLiteral("FLevel"), JetType::Int}},
                  {{QStringLiteral("单位甲"), 2005, 0.125, 12.34, QDate(2005, 3, 1), true,
                    QStringLiteral("备注：第一行"), 3},
                   {QStringLiteral("B"), 2006, QVariant(), QVariant(), QVariant(), false, QVariant(), QVariant()}}};
    JetTable acct{QStringLiteral("GLAcct"), {{QStringLiteral("FAcctID"), JetType::Text}}, {}};
    // The IDs run from 1000 to 1699 as text, so '10*' matches 1000 to 1099, exactly 100 rows.
    for (int i = 0; i < 700; ++i)
        acct.rows << QVariantList{QStringLiteral("%1").arg(1000 + i)};
    return {pref, acct};
}

class AccessSource : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        // GoogleTest skips the test body after a fatal failure here, so no test runs against a
        // source that did not open.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("帐套.mdb"));
        QString error;
        ASSERT_TRUE(WriteJetFile(path, sampleTables(), GetParam(), &error)) << error.toStdString();
        src.SetEngine(QoSqlEngine::Access);
        ASSERT_TRUE(src.Open(path, CQoConnInfo())) << src.GetLastError().toStdString();
    }

    // Evaluates one expression on the single row of GLPref that the where text must pick; any
    // other row count fails the expectation, but the test goes on. Both placeholders are filled in
    // one arg call, so a percent sign inside the expression is not taken for a placeholder.
    QString text(const QString& expression, const QString& where = QStringLiteral("FCurrYear=2005"))
    {
        QStringList column;
        EXPECT_EQ(src.QueryColumns(QStringLiteral("Select %1 From GLPref Where %2").arg(expression, where), &column, 1), 1)
            << expression.toStdString() << ": " << src.GetLastError().toStdString();
        return column.value(0);
    }

    // Members are destroyed in reverse order, so src is gone before dir removes the folder with
    // its file.
    QTemporaryDir dir;
    QString path;
    CQodbs src;
};

} // namespace

TEST_P(AccessSource, ReadsEveryKindOfColumnAndNulls)
{
    QSqlQuery rs;
    // The record set comes back standing on its first row, so values are read before any call of
    // next.
    ASSERT_TRUE(src.OpenRecordset(rs, QStringLiteral("Select * From GLPref Order By FCurrYear")));
    EXPECT_EQ(rs.value(0).toString(), QStringLiteral("单位甲"));
    EXPECT_EQ(rs.value(1).toInt(), 2005);
    EXPECT_DOUBLE_EQ(rs.value(2).toDouble(), 0.125);
    EXPECT_DOUBLE_EQ(rs.value(3).toDouble(), 12.34);
    EXPECT_EQ(rs.value(4).toString(), QStringLiteral("2005-03-01 00:00:00"));
    EXPECT_EQ(rs.value(5).toInt(), -1);  // Access's true
    EXPECT_EQ(rs.value(6).toString(), QStringLiteral("备注：第一行"));
    EXPECT_EQ(rs.value(7).toInt(), 3);
    rs.next();
    ASSERT_TRUE(rs.isValid());
    EXPECT_EQ(rs.value(0).toString(), QStringLiteral("B"));
    // Column 6, the memo, is left out because one without a value reads as an empty text, not as
    // null; column 5 holds false, not null.
    for (int column : {2, 3, 4, 7})
        EXPECT_TRUE(rs.value(column).isNull()) << column;
    EXPECT_EQ(rs.value(5).toInt(), 0);
    rs.next();
    EXPECT_FALSE(rs.isValid());
}

TEST_P(AccessSource, ATableOfManyPagesComesWholeOnFirstUse)
{
    EXPECT_EQ(src.GetInt(QStringLiteral("Count(*) From GLAcct")), 700);
    // The IDs all have four digits, so the greatest text is also the last row written, 1000 + 699;
    // a copy that stopped short would miss it.
    EXPECT_EQ(src.GetText(QStringLiteral("max(FAcctID) From GLAcct")), QStringLiteral("1699"));
    // Named in quotes or brackets, the table is found as well.
    EXPECT_EQ(src.GetInt(QStringLiteral("Count(*) From [GLAcct] Where FAcctID Like '10*'")), 100);
}

TEST_P(AccessSource, RowsReadOneByOneComeFromTheCopyInAccessWords)
{
    QStringList names;
    // The second row's amount is null and adds 0, so the sum stays 12.34.
    double amounts = 0;
    EXPECT_EQ(src.ForEachRow(QStringLiteral("Select rtrim(FCompany),FAmount From GLPref Order By FCurrYear"),
                             [&](const CQoRowView& row) {
                                 names << QString::fromUtf8(row.Text(0));
                                 amounts += row.Number(1);
                             }),
              2);
    EXPECT_EQ(names, QStringList({QStringLiteral("单位甲"), QStringLiteral("B")}));
    EXPECT_DOUBLE_EQ(amounts, 12.34);
    // A table first named here is copied in, and Access's wildcards are its own.
    int accounts = 0;
    EXPECT_EQ(src.ForEachRow(QStringLiteral("Select FAcctID From GLAcct Where FAcctID Like '10*'"),
                             [&](const CQoRowView&) { ++accounts; }),
              100);
    EXPECT_EQ(accounts, 100);
    // A refused statement is answered with -1 instead of a row count; the count after it shows
    // that nothing was deleted.
    EXPECT_EQ(src.ForEachRow(QStringLiteral("Delete From GLAcct"), [](const CQoRowView&) {}), -1);
    EXPECT_EQ(src.GetInt(QStringLiteral("Count(*) From GLAcct")), 700);
}

TEST_P(AccessSource, ATableCopiesIntoADataFile)
{
    CQodbs target(QoDbLocal);
    const QString file = dir.filePath(QStringLiteral("copy.vqd"));
    ASSERT_TRUE(target.CreateDatabase(file, CQoConnInfo(QoDbLocal)));
    ASSERT_TRUE(target.Open(file, CQoConnInfo(QoDbLocal)));
    ASSERT_TRUE(target.Execute(QStringLiteral("Create Table GLAcct (FAcctID varchar(10))")));
    EXPECT_EQ(target.CopyTable(&src, QStringLiteral("GLAcct")), 700);
    EXPECT_EQ(target.GetInt(QStringLiteral("Count(*) From GLAcct")), 700);
}

TEST_P(AccessSource, CatalogueKnowsTablesAndColumnsBeforeTheyAreRead)
{
    // Two of the three names exist and the answer is 3, not 2: it fits one bit for each name in
    // order, 1 + 2, with 4 left clear for the missing third.
    EXPECT_EQ(src.TableOrColumnExists(QStringLiteral("GLPref;GLAcct;SysUsers")), 3);
    EXPECT_EQ(src.TableOrColumnExists(QStringLiteral("GLPref:FCompany;GLPref:FCurrYear;GLPref:FNone")), 3);
    QStringList tables;
    ASSERT_EQ(src.GetTableNames(tables), 2);
    EXPECT_TRUE(tables.contains(QStringLiteral("GLAcct")));
    EXPECT_FALSE(tables.contains(QStringLiteral("MSysObjects")));
}

TEST_P(AccessSource, AccessFunctionsAnswerAsAccessDoes)
{
    struct Case {
        const char* expression;
        const char* where;
        const char* expected;
    };
    // 38412 is the number of days from 30 December 1899 to 1 March 2005. A text that is not wholly
    // a valid date comes back from Format unchanged: a one-digit minute, 24 hours, 29 February
    // 2005 or the year 0000 spoil it, while blanks around it or a T before the time do not. 0.125
    // is exact in binary, so 0.13 shows that this half rounds up, and Left counts characters, not
    // bytes.
    const Case cases[] = {
        {"CDbl(FDate)", "FCurrYear=2005", "38412"},
        {"Format(FDate,'yyyymmdd')", "FCurrYear=2005", "20050301"},
        {"Format(FDate,'yyyy-mm-dd')", "FCurrYear=2005", "2005-03-01"},
        // Texts in the shapes of a date, with or without a time, and texts that only look so.
        {"Format('2005-3-1 9:05:07','yyyymmddhhnnss')", "FCurrYear=2005", "20050301090507"},
        {"Format(' 2005-03-01T23:59 ','yyyy-mm-dd hh:nn')", "FCurrYear=2005", "2005-03-01 23:59"},
        {"Format('2005-3-1 9:5','yyyy')", "FCurrYear=2005", "2005-3-1 9:5"},
        {"Format('2005-02-30','yyyy')", "FCurrYear=2005", "2005-02-30"},
        {"Format('20050-03-01','yyyy')", "FCurrYear=2005", "20050-03-01"},
        {"Format('2005-03-01 10:00:00x','yyyy')", "FCurrYear=2005", "2005-03-01 10:00:00x"},
        // The day of a date text, in its plain forms and in those it only takes apart.
        {"Format('2005-03-01 10:00:00','YYYYMMDD')", "FCurrYear=2005", "20050301"},
        {"Format('2005-3-1','yyyymmdd')", "FCurrYear=2005", "20050301"},
        {"Format(' 2005-03-01','yyyymmdd')", "FCurrYear=2005", "20050301"},
        {"Format('2005-02-29','yyyymmdd')", "FCurrYear=2005", "2005-02-29"},
        {"Format('2004-02-29 23:59:59','yyyymmdd')", "FCurrYear=2005", "20040229"},
        {"Format('2005-03-01 24:00:00','yyyymmdd')", "FCurrYear=2005", "2005-03-01 24:00:00"},
        {"Format('2005-03-01x10:00:00','yyyymmdd')", "FCurrYear=2005", "2005-03-01x10:00:00"},
        {"Format('0000-03-01','yyyymmdd')", "FCurrYear=2005", "0000-03-01"},
        {"Str(12)", "FCurrYear=2005", " 12"},
        {"Str(-3.5)", "FCurrYear=2005", "-3.5"},
        {"CStr(12)", "FCurrYear=2005", "12"},
        {"CStr(FAmount)", "FCurrYear=2005", "12.34"},
        {"Trim('  甲 ')", "FCurrYear=2005", "甲"},
        {"Year(FDate)", "FCurrYear=2005", "2005"},
        {"Month(FDate)", "FCurrYear=2005", "3"},
        {"CDbl(FAmount)", "FCurrYear=2005", "12.34"},
        {"Format(FRate,'0.00')", "FCurrYear=2005", "0.13"},
        {"iif(FRate Is NULL,-1,FRate)", "FCurrYear=2006", "-1"},
        // libmdb reads a text it holds none of as an empty one, never as null.
        {"iif(FNote Is NULL,'null',iif(FNote='','empty',FNote))", "FCurrYear=2006", "empty"},
        {"iif(FLevel>0,FLevel,-1)", "FCurrYear=2005", "3"},
        {"rtrim(FCompany)", "FCurrYear=2005", "单位甲"},
        {"Left(FCompany,2)", "FCurrYear=2005", "单位"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(QString::fromUtf8(c.expression), QString::fromUtf8(c.where)), QString::fromUtf8(c.expected))
            << c.expression;
    // Like takes Access's wildcards; "%" and "_" are plain characters there.
    const struct {
        const char* pattern;
        int count;
    } likes[] = {{"'单*'", 1}, {"'?'", 1}, {"'B*'", 1}, {"'%'", 0}, {"'单位_'", 0}, {"'*位*'", 1}, {"'b'", 1}};
    // The rows are 单位甲 and B. '?' finds B alone, the one name of a single character, and 'b' finds
    // it too, as letter case does not matter. As SQL wildcards, '%' would match both rows and
    // '单位_' the first.
    for (const auto& like : likes) {
        EXPECT_EQ(src.GetInt(QStringLiteral("Count(*) From GLPref Where FCompany Like %1").arg(QString::fromUtf8(like.pattern))),
                  like.count)
            << like.pattern;
    }
    // A literal elsewhere keeps its stars.
    EXPECT_EQ(text(QStringLiteral("'a*b'"), QStringLiteral("FCompany Like 'B' And 'x*'='x*'")), QStringLiteral("a*b"));
    // Top n of Access.
    QStringList top;
    // The limit must apply after the sorting: downwards by year the 2006 row comes first, while
    // the row stored first is 单位甲.
    EXPECT_EQ(src.QueryColumns(QStringLiteral("Select Top 1 FCompany From GLPref Order By FCurrYear Desc"), &top, 1), 1);
    EXPECT_EQ(top, QStringList{QStringLiteral("B")});
}

// An Access date holds a clock time of no zone: it reads the same wherever the program runs,
// on the day clocks are put forward too (Berlin, 27 March 2005, 02:00 to 03:00).
TEST_P(AccessSource, ADateKeepsItsClockTimeOnTheDayClocksChange)
{
    // qgetenv gives an empty value both for an unset variable and for one set to nothing, so the
    // flag is needed to put the right state back for later tests in this process.
    const QByteArray zone = qgetenv("TZ");
    const bool zoneSet = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "Europe/Berlin");
    // The C library keeps the zone it has read; tzset makes it take the new one.
    tzset();
    // The clock time 02:30 does not exist in Berlin on that day, so a conversion through local
    // time could shift it. The day is number 38438 and 02:30 is 10 quarter hours: 38438 * 96 + 10
    // = 3690058.
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"Format('2005-03-27 02:30','hh:nn')", "02:30"},
        {"round(CDbl('2005-03-27 02:30')*96)", "3690058"},
        {"Format('2005-03-27','yyyymmdd hh')", "20050327 00"},
        // Two minutes before that day's midnight, not an hour after it.
        {"Day(38438.999)", "27"},
    };
    // A failed expectation does not leave the loop, so the zone is restored below in that case
    // too.
    for (const auto& c : cases)
        EXPECT_EQ(text(QString::fromUtf8(c.expression)), QString::fromUtf8(c.expected)) << c.expression;
    if (zoneSet)
        qputenv("TZ", zone);
    else
        qunsetenv("TZ");
    tzset();
}

TEST_P(AccessSource, EveryChangeIsRefusedAndNothingChanges)
{
    // Two of these begin with Select and still write: Select Into creates a table, and the text
    // after the semicolon is a second statement. Looking at the first word alone would let them
    // through.
    const char* statements[] = {
        "Update GLPref Set FCompany='x'",
        "Delete From GLPref",
        "Insert Into GLPref (FCurrYear) Values (1)",
        "Select * Into Copy From GLPref",
        "Drop Table GLPref",
        "Select 1; Delete From GLPref",
    };
    for (const char* sql : statements) {
        EXPECT_FALSE(src.Execute(QString::fromUtf8(sql))) << sql;
        EXPECT_FALSE(src.GetLastError().isEmpty()) << sql;
    }
    // The count stays 1 only if neither the Update nor a Delete took effect.
    EXPECT_EQ(src.GetInt(QStringLiteral("Count(*) From GLPref Where FCompany='单位甲'")), 1);
    // A value that reads like a change is only a value.
    EXPECT_EQ(src.GetInt(QStringLiteral("Count(*) From GLPref Where FCompany='Delete From GLPref'")), 0);
    // Bound values are taken too.
    QSqlQuery command;
    ASSERT_TRUE(src.PrepareCommand(command, QStringLiteral("Select FCurrYear From GLPref Where FCompany=?")));
    command.addBindValue(QStringLiteral("单位甲"));
    ASSERT_TRUE(src.RunCommand(command));
    ASSERT_TRUE(command.next());
    EXPECT_EQ(command.value(0).toInt(), 2005);
}

// Each fixture test runs once for 4 and once for 3, the value SetUp hands to WriteJetFile, and
// carries it in its name as Jet4 or Jet3.
INSTANTIATE_TEST_SUITE_P(Jet, AccessSource, ::testing::Values(4, 3),
                         [](const ::testing::TestParamInfo<int>& p) { return "Jet" + std::to_string(p.param); });

TEST(AccessSourceFiles, WhatIsNoAccessFileDoesNotOpen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fake = dir.filePath(QStringLiteral("text.mdb"));
    QFile f(fake);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 45 bytes repeated 200 times make 9000, so the refusal cannot come from an empty file.
    f.write(QByteArray("This is a text file, not an Access database.\n").repeated(200));
    f.close();
    const QString cases[] = {fake, dir.filePath(QStringLiteral("missing.mdb")), dir.path()};
    for (const QString& path : cases) {
        CQodbs src;
        src.SetEngine(QoSqlEngine::Access);
        EXPECT_FALSE(src.Open(path, CQoConnInfo())) << path.toStdString();
        EXPECT_FALSE(src.IsOpen());
        EXPECT_FALSE(src.GetLastError().isEmpty());
    }
}

TEST(AccessSourceFiles, ClosingLetsTheFileGo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.mdb"));
    ASSERT_TRUE(WriteJetFile(path, sampleTables(), 4));
    // On Linux each entry of this folder is an open descriptor of the process; System adds those
    // that are no regular files, such as sockets.
    auto openFiles = [] { return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size(); };
    const qsizetype before = openFiles();
    // A folder walk opens and closes one source after another.
    for (int i = 0; i < 40; ++i) {
        CQodbs src;
        src.SetEngine(QoSqlEngine::Access);
        ASSERT_TRUE(src.Open(path, CQoConnInfo()));
        EXPECT_EQ(src.GetInt(QStringLiteral("Count(*) From GLPref")), 2);
        src.Close();
    }
    // One descriptor left open per round would add 40; the margin below 10 allows for some that
    // are opened once and kept.
    EXPECT_LT(openFiles() - before, 10);
}

TEST(AccessSourceFiles, ReadingStatements)
{
    // In these cases a statement reads when it is a single Select or With that has no Into. Words
    // inside quotes ('Update x') or brackets ([into]) do not count, a comment before the statement
    // is passed over, and a closing semicolon starts no second statement.
    const struct {
        const char* sql;
        bool reading;
    } cases[] = {
        {"Select a From t", true},
        {"  select a from t where b='Update x'", true},
        {"With x As (Select 1 a) Select a From x", true},
        {"Select [into] From t", true},
        {"Update t Set a=1", false},
        {"Select a Into b From t", false},
        {"Select 1; Drop Table t", false},
        {"Select 1;", true},
        {"Exec sp_who", false},
        {"/* Select */ Delete From t", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsReadingStatement(QString::fromUtf8(c.sql)), c.reading) << c.sql;
}
