#include "foundation/database/QoRecordSet.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/QovSearch.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SysCsTab.h"

#include "DbTestFixture.h"
#include "RecordTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

TEST(ValueSearch, FindInArrayByMode)
{
    const QList<CQov> values{CQov("Abc"), CQov("帐户"), CQov("abc")};
    EXPECT_EQ(FindInArray(CQov("abc"), values, 0), 2);
    EXPECT_EQ(FindInArray(CQov("ABC"), values, 1), 0);
    EXPECT_EQ(FindInArray(CQov("账户"), values, 2), 1);
    EXPECT_EQ(FindInArray(CQov("账户"), values, 0), -1);
    EXPECT_EQ(FindInArray(CQov("x"), {}, 1), -1);
}

TEST(TableList, FindEntryByName)
{
    QList<CQoTable> list{{0, CQords()}, {0, CTestAcct()}};
    CQoTable found;
    EXPECT_TRUE(FindTableEntryByName(found, "testacct", list));
    EXPECT_TRUE(found.record.IsKindOf(QoTableClassOf<CTestAcctTable>()));
    EXPECT_EQ(found.record.GetCode(), "");
    EXPECT_FALSE(FindTableEntryByName(found, "Nowhere", list));
}

using Queries = EngineTest;

TEST_P(Queries, UntypedResultsTakeTheirColumnsFromTheResult)
{
    ASSERT_TRUE(CreateTestTable(db, CTestAcct()));
    CTestAcct a("01", "1001", "现金", 12.5);
    ASSERT_EQ(CQordsSql::Insert(a, &db, 0), 1);
    QList<CQords> rows;
    CQoDbColArray columns;
    EXPECT_EQ(db.Query("Select KNO, NA, MY, N From TestAcct", rows, nullptr, &columns), 1);
    ASSERT_EQ(columns.size(), 4);
    // Names as the engine reports them; compared without regard to case.
    EXPECT_EQ(columns.at(1).field.compare("na", Qt::CaseInsensitive), 0);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().GetValue(0).ToText(), "1001");
    EXPECT_EQ(rows.first().GetValue(1).ToText(), "现金");
    EXPECT_DOUBLE_EQ(rows.first().GetValue(2).GetDouble(), 12.5);
    EXPECT_EQ(rows.first().GetValue(3).GetInt(0), 0);
    // A select that leaves out a declared column is refused, not read crooked.
    CTestAcct proto;
    EXPECT_EQ(db.Query("Select HDO,KNO From TestAcct", rows, &proto), -1);
    EXPECT_TRUE(db.GetLastError().startsWith(QStringLiteral("查询结果缺少字段"))) << db.GetLastError().toStdString();
}

// Whole tables are copied field by field, long byte fields included.
TEST_P(Queries, RecordSetCopiesRowsFieldByField)
{
    ASSERT_TRUE(db.Execute("Create Table SRC(KNO \aChar\b(10),MY \aNumeric(18,2)\b,PIC \aImage\b)"));
    ASSERT_TRUE(db.Execute("Create Table DST(KNO \aChar\b(10),MY \aNumeric(18,2)\b,PIC \aImage\b)"));
    const QByteArray bytes0("\x00\x10 bytes", 8);
    QSqlQuery insert;
    ASSERT_TRUE(db.PrepareCommand(insert, "Insert Into SRC(KNO,MY,PIC) Values(?,?,?)"));
    const struct {
        const char* code;
        double amount;
        QByteArray pic;
    } rows[] = {{"a  ", 1.5, QByteArray()}, {"b", 0.0, bytes0}, {"c", -2.25, QByteArray(5000, '\xff')}};
    for (const auto& r : rows) {
        insert.bindValue(0, QString::fromUtf8(r.code));
        insert.bindValue(1, r.amount);
        insert.bindValue(2, r.pic.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(r.pic));
        ASSERT_TRUE(db.RunCommand(insert)) << db.GetLastError().toStdString();
    }
    insert = QSqlQuery();

    CQoRecordSet src(&db);
    ASSERT_TRUE(src.Open("Select KNO,MY,PIC From SRC Order By KNO"));
    CQoRecordSet dst(&db);
    ASSERT_TRUE(dst.Open("Select KNO,MY,PIC From DST"));
    int copied = 0;
    for (; !src.IsEof(); src.MoveNext()) {
        ASSERT_TRUE(dst.AddNew());
        EXPECT_TRUE(dst.SetFieldValue("kno", src.GetFieldText("KNO")));
        EXPECT_TRUE(dst.SetFieldValue("MY", src.GetFieldDouble("MY")));
        QByteArray bytes;
        if (src.GetFieldBinary("PIC", bytes))
            EXPECT_TRUE(dst.SetFieldBinary("PIC", bytes));
        else
            EXPECT_FALSE(dst.SetFieldBinary("PIC", QByteArray()));
        // A name the select does not have never reaches the statement.
        EXPECT_FALSE(dst.SetFieldValue("KNO) Values('x'); Drop Table SRC; --", "x"));
        EXPECT_TRUE(dst.Update()) << db.GetLastError().toStdString();
        ++copied;
    }
    EXPECT_EQ(copied, count("SRC"));
    EXPECT_EQ(count("DST"), copied);
    EXPECT_EQ(scalar("Select KNO From DST Where MY=1.5"), "a");
    CQoRecordSet check(&db);
    ASSERT_TRUE(check.Open("Select KNO,MY,PIC From DST Order By KNO"));
    QByteArray back;
    EXPECT_FALSE(check.GetFieldBinary("PIC", back));
    EXPECT_DOUBLE_EQ(check.GetFieldDouble("MY"), 1.5);
    check.MoveNext();
    EXPECT_TRUE(check.GetFieldBinary("PIC", back));
    EXPECT_EQ(back, bytes0);
    check.MoveNext();
    EXPECT_DOUBLE_EQ(check.GetFieldDouble("my"), -2.25);
    EXPECT_TRUE(check.GetFieldBinary("PIC", back));
    EXPECT_EQ(back.size(), 5000);
    check.MoveNext();
    EXPECT_TRUE(check.IsEof());
    EXPECT_TRUE(src.Close());
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();

    // A failed open is the caller's to show; the statement stays in the detail.
    CQoRecordSet bad(&db);
    EXPECT_FALSE(bad.Open("Select * From Nowhere"));
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
    EXPECT_TRUE(bad.GetLastError().startsWith("执行SQL语句时出错：")) << bad.GetLastError().toStdString();
    EXPECT_EQ(db.GetLastError(), bad.GetLastError());
    EXPECT_TRUE(db.GetErrorDetail().contains("Select * From Nowhere"));
    EXPECT_FALSE(db.GetShowErrors());
    CQodbs closed;
    CQoRecordSet none(&closed);
    EXPECT_FALSE(none.Open("Select * From Nowhere"));
    EXPECT_EQ(none.GetLastError(), "执行下列SQL语句时数据库未打开！");
    EXPECT_TRUE(rec.messages.isEmpty());
}

// The statement counter counts what reaches the engine: a statement run once per row counts
// each row, a multi-row insert and a read count once, and nothing counts outside its life.
TEST_P(Queries, StatementCounterCountsWhatReachesTheEngine)
{
    ASSERT_TRUE(CreateTestTable(db, CTestAcct()));
    QList<CQords> rows;
    for (int i = 0; i < 40; ++i)
        rows << CTestAcct("01", QStringLiteral("1%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("科目"), i);
    const qint64 before = [&] {
        CQodbs::StatementCounter outer;
        return outer.Count();
    }();
    EXPECT_EQ(before, 0);
    // Not counted: no counter lives.
    ASSERT_TRUE(db.Execute("Delete From TestAcct"));

    CQodbs::StatementCounter outer;
    const struct {
        const char* what;
        std::function<bool()> work;
        qint64 statements;
    } cases[] = {
        {"one statement", [&] { return db.Execute("Delete From TestAcct"); }, 1},
        {"a command once per row", [&] { return CQordsSql::InsertRecords(CTestAcct(), &db, 0, rows) == 1; }, 40},
        {"a select", [&] { QList<CQords> read; CTestAcct proto; return db.Query("Select * From TestAcct", read, &proto) == 40; }, 1},
        {"a multi-row insert", [&] {
             return db.Execute("Delete From TestAcct") && CQordsSql::InsertRecordsTogether(CTestAcct(), &db, 0, rows) == 1;
         }, 2},
        // Readied with its first read, in the one round trip.
        {"a kept read, first and again", [&] {
             int seen = 0;
             for (const char* code : {"1001", "1002"})
                 seen += db.ForEachKeptRow("Select KNO From TestAcct Where KNO=?", {QString::fromLatin1(code)},
                                           [](const CQoRowView&) {});
             return seen == 2;
         }, 2},
    };
    qint64 total = 0;
    for (const auto& c : cases) {
        CQodbs::StatementCounter inner;
        ASSERT_TRUE(c.work()) << c.what << ": " << db.GetLastError().toStdString();
        EXPECT_EQ(inner.Count(), c.statements) << c.what;
        total += inner.Count();
    }
    EXPECT_EQ(outer.Count(), total);
    EXPECT_EQ(count("TestAcct"), 40);
}

// Texts read by the engine's own means are the texts the common reader gives (which a statement
// a test may make fail always takes): numbers, texts, nulls, empty results and columns past the
// result's, flags and large whole numbers; a failing statement gives -1 and its error, with the
// arrays empty.
TEST_P(Queries, ColumnTextsMatchTheCommonReader)
{
    ASSERT_TRUE(db.Execute("Create Table VT(KNO \aChar\b(10),NA Varchar(20),MY \aNumeric(18,2)\b,N Integer)"));
    ASSERT_TRUE(db.Execute("Insert Into VT (KNO,NA,MY,N) Values ('1001','现金',12.5,3)"));
    ASSERT_TRUE(db.Execute("Insert Into VT (KNO,NA,MY,N) Values ('','',Null,Null)"));
    ASSERT_TRUE(db.Execute("Insert Into VT (KNO,NA,MY,N) Values ('2201','应付 ',0.1,-7)"));
    ASSERT_TRUE(db.Execute("Insert Into VT (KNO,NA,MY,N) Values ('3001',Null,-1234567.89,46340)"));
    const struct {
        const char* sql;
        int columns;
    } cases[] = {
        {"Select KNO,NA,MY,N From VT Order By KNO", 4},
        {"Select rtrim(KNO),rtrim(NA),MY*3,MY/3,N*1.5,N*N From VT Order By KNO", 6},
        {"Select Sum(MY),Count(*),Max(KNO),Min(N),Sum(N) From VT", 5},
        {"Select Sum(MY),KNO From VT Group By KNO Order By KNO", 2},
        {"Select KNO From VT Where 1=0", 2},
        {"Select KNO,MY From VT Order By KNO", 4},
        {"Select N>0,N*3000000000,MY,-MY From VT Order By KNO", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        QStringList direct[6];
        const int rows = db.QueryColumns(QString::fromUtf8(c.sql), direct, c.columns);
        ASSERT_GE(rows, 0) << db.GetLastError().toStdString();
        QStringList common[6];
        const CQodbs::StatementFault kept = CQodbs::SetStatementFault([](const QString&) { return false; });
        const int commonRows = db.QueryColumns(QString::fromUtf8(c.sql), common, c.columns);
        CQodbs::SetStatementFault(kept);
        EXPECT_EQ(rows, commonRows);
        for (int i = 0; i < c.columns; ++i)
            EXPECT_EQ(direct[i], common[i]) << "column " << i;
    }
    // What the rows hold, read either way.
    QStringList sums[3];
    ASSERT_EQ(db.QueryColumns("Select rtrim(NA),N*2,MY*10 From VT Where KNO='1001' Or KNO='2201'"
                              " Order By KNO",
                              sums, 3),
              2);
    EXPECT_EQ(sums[0], (QStringList{QStringLiteral("现金"), QStringLiteral("应付")}));
    EXPECT_EQ(sums[1], (QStringList{QStringLiteral("6"), QStringLiteral("-14")}));
    EXPECT_EQ(sums[2], (QStringList{QStringLiteral("125"), QStringLiteral("1")}));

    QStringList failed[2] = {QStringList{QStringLiteral("stale")}, QStringList()};
    {
        CQoShowErrors quiet(&db, false);
        EXPECT_EQ(db.QueryColumns("Select KNO,MY From Nowhere", failed, 2), -1);
    }
    EXPECT_TRUE(failed[0].isEmpty());
    EXPECT_FALSE(db.GetLastError().isEmpty());
}

namespace {

// A class of texts and numbers only, which the engines read by their own means.
class CVtRowTable : public CQoTableClass {
public:
    CVtRowTable() : CQoTableClass(QStringLiteral("CVtRow")) {}
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        columns << Col::Text("KNO", "代码", 10) << Col::Text("NA", "名称", 20) << Col::Number("MY", "金额", 18, 2)
                << Col::Int("N", "序号");
        return int(columns.size());
    }
};

// Every value of the rows and then of the prototype, each with its type.
QStringList typedValues(const QList<CQords>& rows, const CQords& prototype)
{
    QStringList seen;
    for (const CQords& row : rows + QList<CQords>{prototype}) {
        QStringList values;
        for (const CQov& value : row.GetValues())
            values << QStringLiteral("%1:%2").arg(value.GetType()).arg(value.ToSqlValue().toString());
        seen << values.join(u'|');
    }
    return seen;
}

} // namespace

// A class's rows read by the engine's own means are the rows the common reader gives: texts
// trimmed at the end, numbers, nulls, a number read into a text and a text into a number, a
// whole number into an amount and an amount into a whole number, no rows, a single record of
// several rows, and texts that repeat rows before or come back after others, beyond as many
// texts as a read keeps.
TEST_P(Queries, RecordsReadMatchTheCommonReader)
{
    ASSERT_TRUE(db.Execute("Create Table VtRow(KNO Varchar(10),NA Varchar(20),MY \aNumeric(18,2)\b,N Integer)"));
    ASSERT_TRUE(db.Execute("Insert Into VtRow (KNO,NA,MY,N) Values ('1001','现金',12.5,3)"));
    ASSERT_TRUE(db.Execute("Insert Into VtRow (KNO,NA,MY,N) Values ('',Null,Null,Null)"));
    ASSERT_TRUE(db.Execute("Insert Into VtRow (KNO,NA,MY,N) Values ('2201 ','应付  ',0.1,-7)"));
    ASSERT_TRUE(db.Execute("Insert Into VtRow (KNO,NA,MY,N) Values ('3001','12.75',-1234567.89,46340)"));
    // Texts that repeat the row's before, with a blank at the end, longer by a letter or
    // empty between two equal ones.
    for (const char* values : {"'4001','现金',1,1", "'4002','现金',1,1", "'4003','现金 ',1,1", "'4004','现金a',1,1",
                               "'4005','现金',1,1", "'4006','',1,1", "'4007','现金',1,1"})
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into VtRow (KNO,NA,MY,N) Values (%1)").arg(QString::fromUtf8(values))));
    // Texts met again a few rows later, one of them with blanks at the end, in a column of
    // more different texts than a read keeps to share (the codes) and in one of a few (the
    // names), after which the codes are all new.
    const QStringList names = {QStringLiteral("甲"), QStringLiteral("乙  "), QStringLiteral("甲"), QStringLiteral("丙"),
                               QStringLiteral("乙"), QString()};
    for (int batch = 0; batch < 12; ++batch) {
        QStringList values;
        for (int i = batch * 100; i < batch * 100 + 100; ++i)
            values << QStringLiteral("('5%1','%2',%3,%4)")
                          .arg(i, 4, 10, QLatin1Char('0'))
                          .arg(names.at(i % names.size()))
                          .arg(i % 7 * 0.25)
                          .arg(i % 5);
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into VtRow (KNO,NA,MY,N) Values ") + values.join(u',')));
    }
    // Every value of every row with its type.
    const auto read = [this](const char* sql, bool common, bool single, int* rows) {
        const CQodbs::StatementFault kept =
            common ? CQodbs::SetStatementFault([](const QString&) { return false; }) : CQodbs::StatementFault();
        const CQords proto(QoTableClassOf<CVtRowTable>());
        CQords prototype = proto;
        QList<CQords> out;
        if (single) {
            CQords one = proto;
            *rows = db.Query(QString::fromUtf8(sql), one, &prototype);
            out << one;
        } else {
            *rows = db.Query(QString::fromUtf8(sql), out, &prototype);
        }
        if (common)
            CQodbs::SetStatementFault(kept);
        return typedValues(out, prototype);
    };
    const struct {
        const char* sql;
        bool single;
    } cases[] = {
        {"Select KNO,NA,MY,N From VtRow Order By KNO", false},
        {"Select rtrim(KNO),rtrim(NA),MY*3,N*2 From VtRow Order By KNO", false},
        {"Select MY,N,NA,KNO From VtRow Order By KNO", false},
        {"Select KNO,NA,N,MY From VtRow Order By KNO", false},
        {"Select KNO,NA,MY,N From VtRow Order By NA,KNO", false},
        {"Select NA,NA,KNO,KNO From VtRow Order By KNO Desc", false},
        {"Select KNO,NA,MY,N From VtRow Where 1=0", false},
        {"Select KNO,NA,MY,N From VtRow Order By KNO", true},
        {"Select KNO,NA,MY,N From VtRow Where KNO='3001'", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        int rows = 0;
        int commonRows = 0;
        const QStringList direct = read(c.sql, false, c.single, &rows);
        const QStringList common = read(c.sql, true, c.single, &commonRows);
        EXPECT_EQ(rows, commonRows);
        EXPECT_EQ(direct, common);
    }
    int rows = 0;
    const QStringList values = read("Select KNO,NA,MY,N From VtRow Where KNO Like '2201%'", false, false, &rows);
    ASSERT_EQ(rows, 1);
    EXPECT_TRUE(values.first().contains(QStringLiteral("|130:应付|"))) << values.first().toStdString();
}

TEST_P(Queries, RowsSteppedThroughMatchTheCommonReader)
{
    ASSERT_TRUE(db.Execute("Create Table VT(KNO Varchar(10),NA Varchar(20),MY \aNumeric(18,2)\b,N Integer)"));
    ASSERT_TRUE(db.Execute("Insert Into VT (KNO,NA,MY,N) Values ('1001','现金',12.5,3)"));
    ASSERT_TRUE(db.Execute("Insert Into VT (KNO,NA,MY,N) Values ('',Null,Null,Null)"));
    ASSERT_TRUE(db.Execute("Insert Into VT (KNO,NA,MY,N) Values ('2201','应付 ',0.1,-7)"));
    // Each row as texts and numbers, read the engine's own way and by the common reader.
    const auto read = [this](const char* sql, bool common, int* rows) {
        QStringList seen;
        const CQodbs::StatementFault kept =
            common ? CQodbs::SetStatementFault([](const QString&) { return false; }) : CQodbs::StatementFault();
        *rows = db.ForEachRow(QString::fromUtf8(sql), [&seen](const CQoRowView& row) {
            seen << QStringLiteral("%1|%2|%3|%4")
                        .arg(QString::fromUtf8(row.Text(0)), QString::fromUtf8(row.Text(1)))
                        .arg(row.Number(2))
                        .arg(row.Number(3));
        });
        if (common)
            CQodbs::SetStatementFault(kept);
        return seen;
    };
    const QStringList expected{QStringLiteral("||0|0"), QStringLiteral("1001|现金|12.5|3"),
                               QStringLiteral("2201|应付 |0.1|-7")};
    // Numbers read as texts, null as nothing.
    const auto numberTexts = [this](bool common) {
        QStringList texts;
        const CQodbs::StatementFault kept =
            common ? CQodbs::SetStatementFault([](const QString&) { return false; }) : CQodbs::StatementFault();
        db.ForEachRow(QStringLiteral("Select MY,N,N*1.5,MY*3 From VT Order By KNO"), [&texts](const CQoRowView& row) {
            for (int c = 0; c < 4; ++c)
                texts << QString::fromUtf8(row.Text(c));
        });
        if (common)
            CQodbs::SetStatementFault(kept);
        return texts;
    };
    // (A double that needs more than 15 digits is written in the engine's words.)
    const QStringList exact{QString(), QString(), QString(), QString(), QStringLiteral("12.5"),
                            QStringLiteral("3"), QStringLiteral("4.5"), QStringLiteral("37.5")};
    EXPECT_EQ(numberTexts(false).mid(0, 8), exact);
    EXPECT_EQ(numberTexts(true).mid(0, 8), exact);
    for (const bool common : {false, true}) {
        SCOPED_TRACE(common ? "common reader" : "engine's reader");
        int rows = 0;
        EXPECT_EQ(read("Select KNO,NA,MY,N From VT Order By KNO", common, &rows), expected);
        EXPECT_EQ(rows, 3);
        EXPECT_EQ(read("Select KNO From VT Where 1=0", common, &rows), QStringList());
        EXPECT_EQ(rows, 0);
        CQoShowErrors quiet(&db, false);
        EXPECT_EQ(read("Select KNO From Nowhere", common, &rows), QStringList());
        EXPECT_EQ(rows, -1);
        EXPECT_FALSE(db.GetLastError().isEmpty());
    }
}

// The numbers of the rows stepped through are the doubles the common reader gives, bit for
// bit: sums of cents, decimals up to fifteen digits and beyond, halves of a cent, whole
// numbers of every width, negative zero, doubles that need seventeen digits or an exponent,
// and sums the engine adds up.
TEST_P(Queries, SteppedNumbersAreTheCommonReadersDoubles)
{
    ASSERT_TRUE(db.Execute("Create Table VN(K Integer,MY \aNumeric(18,2)\b,FL Double Precision,BG Bigint)"));
    const char* const rows[] = {
        "1,1234.56,0.1,-1",
        "2,-0.01,2.675,2",
        "3,0,-0.0000001,0",
        "4,-2.68,1e20,2147483647",
        "5,9999999999999.99,123456.789012345,-2",
        "6,1234567890123456.78,0.30000000000000004,123456789012345678",
        "7,-0.00,-1234.5678901234567,999999999999999",
        "8,0.05,1.5e-300,-9007199254740993",
    };
    for (const char* row : rows)
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into VN (K,MY,FL,BG) Values (%1)").arg(QString::fromUtf8(row))))
            << db.GetLastError().toStdString();
    const auto numbers = [this](bool common) {
        std::vector<double> seen;
        const CQodbs::StatementFault kept =
            common ? CQodbs::SetStatementFault([](const QString&) { return false; }) : CQodbs::StatementFault();
        db.ForEachRow(QStringLiteral("Select MY,FL,BG,MY*3,FL*7,K From VN Order By K"), [&seen](const CQoRowView& row) {
            for (int c = 0; c < 6; ++c)
                seen.push_back(row.Number(c));
        });
        db.ForEachRow(QStringLiteral("Select Sum(MY),Sum(FL),Sum(Cast(MY As Double Precision)) From VN Where K<6"),
                      [&seen](const CQoRowView& row) {
                          for (int c = 0; c < 3; ++c)
                              seen.push_back(row.Number(c));
                      });
        if (common)
            CQodbs::SetStatementFault(kept);
        return seen;
    };
    const std::vector<double> direct = numbers(false);
    const std::vector<double> common = numbers(true);
    ASSERT_EQ(direct.size(), size_t(8 * 6 + 3));
    ASSERT_EQ(common.size(), direct.size());
    for (size_t i = 0; i < direct.size(); ++i) {
        EXPECT_EQ(direct[i], common[i]) << i;
        EXPECT_EQ(std::signbit(direct[i]), std::signbit(common[i])) << i;
    }
    EXPECT_EQ(direct[0], 1234.56);
    EXPECT_EQ(direct[6], -0.01);
    EXPECT_EQ(direct[7], 2.675);
}

// A kept read gives what the same select with its values written in gives, read after read of
// the one text with other values: records of texts and numbers (and, through the common reader,
// of a class with bytes), rows stepped through, and the common reader's own answer.
TEST_P(Queries, KeptReadsGiveWhatTheStatementWithItsValuesWrittenInGives)
{
    ASSERT_TRUE(CreateTestTable(db, CSysCsTab()));
    const struct {
        int cs, csn;
        const char* name;
        const char* value;
    } stored[] = {{4010, 1, "0", "1"},     {4010, 2, "it's", "a\\b ?"}, {4010, 3, "现金 ", "  前导"},
                  {4020, 1, "x", "'%_"},   {4020, 2, "", ""},           {-5, 0, "负", "2147483647"}};
    for (const auto& r : stored) {
        CSysCsTab row;
        row.SetValues(r.cs, r.csn, QString::fromUtf8(r.name), QString::fromUtf8(r.value), QString());
        ASSERT_EQ(CQordsSql::Insert(row, &db, 0), 1) << db.GetLastError().toStdString();
    }
    const QString columns = QStringLiteral("Select CS,CSN,CSNA,CSVAL,LPO From SysCsTab ");
    const QString kept = columns + QStringLiteral("Where CS=? And CSN>=? Order By CSN");
    const struct {
        int cs, csn;
        int rows;
    } cases[] = {{4010, 1, 3}, {4020, 0, 2}, {4010, 3, 1}, {-5, -1, 1}, {7, 0, 0}, {4010, 2, 2}};
    const CQodbs::StatementFault none;
    for (const bool common : {false, true}) {
        const CQodbs::StatementFault before =
            CQodbs::SetStatementFault(common ? CQodbs::StatementFault([](const QString&) { return false; }) : none);
        for (const auto& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.cs).arg(c.csn).arg(common ? "common" : "engine").toStdString());
            const QString inlined = QStringLiteral("Where CS=%1 And CSN>=%2 Order By CSN").arg(c.cs).arg(c.csn);
            CSysCsTab proto;
            QList<CQords> read;
            ASSERT_EQ(db.QueryKept(kept, {c.cs, c.csn}, read, proto), c.rows) << db.GetLastError().toStdString();
            CSysCsTab reference;
            QList<CQords> expected;
            ASSERT_EQ(CQordsSql::Select(reference, &db, 0, inlined, &expected), c.rows);
            for (int r = 0; r < c.rows; ++r) {
                for (int i = 0; i < reference.GetValueCount(); ++i)
                    EXPECT_TRUE(read.at(r).IsValueEqual(expected.at(r), i))
                        << r << "/" << i << ": " << read.at(r).GetValue(i).ToText().toStdString();
            }
            if (c.rows > 0) {
                EXPECT_EQ(proto.GetValue(CSysCsTab::ColCsVal).ToText(), expected.first().GetValue(CSysCsTab::ColCsVal).ToText());
            }
            const auto texts = [this](const QString& sql, const QVariantList* values) {
                QStringList seen;
                const auto visit = [&seen](const CQoRowView& row) {
                    seen << QStringLiteral("%1|%2|%3|%4").arg(row.Number(0)).arg(row.Number(1)).arg(
                        QString::fromUtf8(row.Text(2)), QString::fromUtf8(row.Text(3)));
                };
                const int n = values ? db.ForEachKeptRow(sql, *values, visit) : db.ForEachRow(sql, visit);
                return n < 0 ? QStringList{QStringLiteral("<error>")} : seen;
            };
            const QVariantList values{c.cs, c.csn};
            EXPECT_EQ(texts(kept, &values), texts(columns + inlined, nullptr));
        }
        CQodbs::SetStatementFault(before);
    }
    // A class with bytes is read by the common reader, its values bound all the same.
    ASSERT_TRUE(CreateTestTable(db, CTestAcct()));
    CTestAcct account("01", "1001", "现金", 12.5);
    account.GetBinary(CTestAcct::PIC).SetBytes(QByteArray("\0\xff", 2));
    ASSERT_EQ(CQordsSql::Insert(account, &db, 0), 1);
    CTestAcct proto;
    QList<CQords> accounts;
    ASSERT_EQ(db.QueryKept(QStringLiteral("Select HDO,KNO,FNO,NA,MY,PSD,PIC,N From TestAcct Where KNO=?"),
                           {QStringLiteral("1001")}, accounts, proto),
              1)
        << db.GetLastError().toStdString();
    EXPECT_EQ(accounts.first().GetStr(CTestAcct::NA), QStringLiteral("现金"));
    EXPECT_EQ(accounts.first().GetBinary(CTestAcct::PIC).Bytes(), QByteArray("\0\xff", 2));
    // A select that leaves out a declared column is refused, not read crooked.
    CSysCsTab narrow;
    QList<CQords> rows;
    CQoShowErrors quiet(&db, false);
    EXPECT_EQ(db.QueryKept(QStringLiteral("Select CS,CSN From SysCsTab Where CS=?"), {4010}, rows, narrow), -1);
    EXPECT_TRUE(db.GetLastError().startsWith(QStringLiteral("查询结果缺少字段"))) << db.GetLastError().toStdString();
    EXPECT_TRUE(rows.isEmpty());
}

namespace {

// A class of every text and number kind, and one with a date, for the kept reads below.
class CKeptKindsTable : public CQoTableClass {
public:
    CKeptKindsTable() : CQoTableClass(QStringLiteral("CKeptKinds")) {}
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        columns << Col::Int("I", "整数") << Col::Bool("F", "是否") << Col::Number("MY", "金额", 18, 2)
                << Col::Money("CY", "货币") << Col::Text("S", "文字", 20) << Col::LongText("L", "长文字", 4000);
        return int(columns.size());
    }
};

class CKeptDatedTable : public CQoTableClass {
public:
    CKeptDatedTable() : CQoTableClass(QStringLiteral("CKeptDated")) {}
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        columns << Col::Int("I", "整数") << Col::Date("T", "日期") << Col::Text("S", "文字", 20);
        return int(columns.size());
    }
};

} // namespace

// A kept read of records converts each value as the statement with its values written in
// converts it, and as the common reader does, read after read of the one text: nulls, whole
// numbers of every width (past 32 bits into a whole number and into a text), flags, decimals
// and doubles into every number kind, texts with trailing and leading blanks, texts into
// numbers, a date into a text and into a date, and no rows.
TEST_P(Queries, KeptRecordsConvertAsTheCommonReader)
{
    ASSERT_TRUE(db.Execute("Create Table KK(K Integer,SM Smallint,BG Bigint,MY \aNumeric(18,2)\b,FL Double Precision,"
                           "S Varchar(20),C \aChar\b(8),L Text,T Date)"));
    const char* const inserts[] = {
        "Insert Into KK Values (1,1,3000000000,12.5,0.1,'abc  ','c','长文字 ','2026-01-31')",
        "Insert Into KK (K) Values (2)",
        "Insert Into KK Values (3,-2,12345678901234567,-1234567.89,-2.5,'12.75','','  前导','1999-12-31')",
        "Insert Into KK Values (4,0,-3000000000,0,1e-7,'','x y','-3.9',Null)",
    };
    for (const char* insert : inserts)
        ASSERT_TRUE(db.Execute(QString::fromUtf8(insert))) << db.GetLastError().toStdString();
    const CQords kinds(QoTableClassOf<CKeptKindsTable>());
    const CQords dated(QoTableClassOf<CKeptDatedTable>());
    // Every value of every row with its type, and the prototype after the read.
    const auto read = [this](const CQords& proto, const QString& sql, const QVariantList* values, bool common,
                             int* rows) {
        const CQodbs::StatementFault before =
            common ? CQodbs::SetStatementFault([](const QString&) { return false; }) : CQodbs::StatementFault();
        CQords prototype = proto;
        QList<CQords> out;
        *rows = values ? db.QueryKept(sql, *values, out, prototype) : db.Query(sql, out, &prototype);
        if (common)
            CQodbs::SetStatementFault(before);
        return typedValues(out, prototype);
    };
    const struct {
        const char* sql; // "%1" is the value, bound or written in
        int value;
        bool dated;
        int rows;
    } cases[] = {
        {"Select K,SM,MY,FL,S,L From KK Where K>=%1 Order By K", 1, false, 4},
        {"Select K,SM,MY,FL,S,L From KK Where K>=%1 Order By K", 3, false, 2},
        {"Select BG,K>%1,BG,SM,BG,MY From KK Order By K", 2, false, 4},
        {"Select BG,K>%1,BG,SM,BG,MY From KK Order By K", 0, false, 4},
        {"Select S,L,S,L,C,C From KK Where K<>%1 Order By K", 2, false, 3},
        {"Select FL,FL,BG,BG,FL,FL From KK Where K<>%1 Order By K", 0, false, 4},
        {"Select K,SM,MY,FL,T,L From KK Where K>=%1 Order By K", 0, false, 4},
        {"Select K,T,S From KK Where K<=%1 Order By K", 3, true, 3},
        {"Select K,SM,MY,FL,S,L From KK Where K>%1", 99, false, 0},
        {"Select K,T,S From KK Where K>%1", 99, true, 0},
    };
    for (const auto& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        const QString kept = sql.arg(QStringLiteral("?"));
        const QString inlined = sql.arg(c.value);
        SCOPED_TRACE(inlined.toStdString());
        const CQords& proto = c.dated ? dated : kinds;
        int rows = -1;
        const QStringList expected = read(proto, inlined, nullptr, true, &rows);
        ASSERT_EQ(rows, c.rows) << db.GetLastError().toStdString();
        const QVariantList values{c.value};
        for (const bool common : {false, true}) {
            SCOPED_TRACE(common ? "common reader" : "engine's reader");
            EXPECT_EQ(read(proto, inlined, nullptr, common, &rows), expected);
            EXPECT_EQ(rows, c.rows);
            // Twice: readied on the first read, sent with its values alone on the second.
            for (int round = 0; round < 2; ++round) {
                EXPECT_EQ(read(proto, kept, &values, common, &rows), expected) << "round " << round;
                EXPECT_EQ(rows, c.rows);
            }
        }
    }
    // What the rows hold: a whole number past 32 bits is cut to them as the common reader cuts
    // it, and written whole into a text.
    int rows = 0;
    const QVariantList two{2};
    const QStringList wide = read(kinds, QStringLiteral("Select BG,K>?,BG,SM,BG,MY From KK Order By K"), &two,
                                  false, &rows);
    ASSERT_EQ(rows, 4);
    EXPECT_TRUE(wide.at(0).section(u'|', 0, 0).endsWith(QStringLiteral(":-1294967296"))) << wide.at(0).toStdString();
    EXPECT_TRUE(wide.at(2).section(u'|', 4, 4).endsWith(QStringLiteral(":12345678901234567"))) << wide.at(2).toStdString();
    const QVariantList one{1};
    const QStringList first =
        read(kinds, QStringLiteral("Select K,SM,MY,FL,S,L From KK Where K=?"), &one, false, &rows);
    ASSERT_EQ(rows, 1);
    EXPECT_TRUE(first.at(0).section(u'|', 4, 5).endsWith(QStringLiteral(":abc|%1:长文字").arg(kinds.GetValue(5).GetType())))
        << first.at(0).toStdString();
}

// A kept read that fails leaves nothing behind for the next: a select of a missing table fails
// each time and the next read runs; a value the engine refuses fails that read only, also
// inside a transaction, which then fails as any other; a table made anew with other types
// under a kept read is read as it now stands.
TEST_P(Queries, AFailedKeptReadLeavesTheNextWhole)
{
    ASSERT_TRUE(db.Execute("Create Table VT(KNO Varchar(10),N Integer)"));
    ASSERT_TRUE(db.Execute("Insert Into VT (KNO,N) Values ('1001',3)"));
    ASSERT_TRUE(db.Execute("Insert Into VT (KNO,N) Values ('2201',-7)"));
    const auto read = [this](const QString& sql, const QVariantList& values) {
        QStringList seen;
        const int n = db.ForEachKeptRow(sql, values, [&seen](const CQoRowView& row) {
            seen << QString::fromUtf8(row.Text(0)) + u'|' + QString::fromUtf8(row.Text(1));
        });
        return n < 0 ? QStringList{QStringLiteral("<error>")} : seen;
    };
    const QString byCode = QStringLiteral("Select KNO,N From VT Where KNO=?");
    CQoShowErrors quiet(&db, false);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(read(QStringLiteral("Select KNO From Nowhere Where KNO=?"), {QStringLiteral("1")}),
                  QStringList{QStringLiteral("<error>")});
        EXPECT_FALSE(db.GetLastError().isEmpty());
        EXPECT_EQ(read(byCode, {QStringLiteral("2201")}), QStringList{QStringLiteral("2201|-7")});
    }
    if (isPg()) {
        const QString cast = QStringLiteral("Select KNO,N From VT Where N=Cast(? As Integer)");
        EXPECT_EQ(read(cast, {QStringLiteral("3")}), QStringList{QStringLiteral("1001|3")});
        EXPECT_EQ(read(cast, {QStringLiteral("x")}), QStringList{QStringLiteral("<error>")});
        EXPECT_EQ(read(cast, {QStringLiteral("-7")}), QStringList{QStringLiteral("2201|-7")});
        ASSERT_TRUE(db.BeginTrans());
        EXPECT_EQ(read(cast, {QStringLiteral("x")}), QStringList{QStringLiteral("<error>")});
        db.RollbackTrans();
        ASSERT_TRUE(db.BeginTrans());
        EXPECT_EQ(read(cast, {QStringLiteral("3")}), QStringList{QStringLiteral("1001|3")});
        EXPECT_TRUE(db.CommitTrans());
    }
    ASSERT_TRUE(db.Execute("Drop Table VT"));
    ASSERT_TRUE(db.Execute("Create Table VT(KNO Varchar(10),N Varchar(10))"));
    ASSERT_TRUE(db.Execute("Insert Into VT (KNO,N) Values ('2201','七')"));
    EXPECT_EQ(read(byCode, {QStringLiteral("2201")}), QStringList{QStringLiteral("2201|七")})
        << db.GetLastError().toStdString();
    EXPECT_EQ(read(byCode, {QStringLiteral("2201")}), QStringList{QStringLiteral("2201|七")});
}

QOLT_ENGINE_SUITE(Queries);
