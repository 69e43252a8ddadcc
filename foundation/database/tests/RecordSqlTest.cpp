#include "foundation/database/RecordSql.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/NumberText.h"

#include "DbTestFixture.h"
#include "RecordTables.h"

#include <gtest/gtest.h>

namespace {

// A table per unit whose rows without unit belong to every unit.
class CSharedCodeTable : public CQoTableClass {
public:
    CSharedCodeTable()
        : CQoTableClass(QStringLiteral("CSharedCode"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        columns << Col::Text("KNO", "代码", 20).Kind(QoKindCode)
                << Col::Text("NA", "名称", 40).Kind(QoKindName);
        return int(columns.size());
    }
    bool HasUnitColumn() const override { return true; }
    bool IsUnitStrict(int) const override { return false; }
};

// One column of every value class.
class CTestAllTypesDbTable : public CQoTableClass {
public:
    CTestAllTypesDbTable()
        : CQoTableClass(QStringLiteral("CTestKinds"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        columns << Col::Int("K", "键").Key() << Col::Bool("F", "是否")
                << Col::Number("MY", "金额", 18, 2) << Col::Money("CY", "货币")
                << Col::Date("T", "时间") << Col::Text("S", "文字", 20)
                << Col::LongText("L", "长文字", 4000) << Col::Bytes("P", "图片");
        return int(columns.size());
    }
};

} // namespace

TEST(RecordConditions, EmptyInsertNeedsNoConnection)
{
    CQodbs closed;
    CTestAcct acct;
    QList<CQords> none;
    EXPECT_EQ(CQordsSql::InsertRecords(acct, &closed, 0, none), 1);
}

class RecordSql : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(CreateTestTable(db, CTestAcct()));
    }

    bool insert(const QString& unit, const QString& code, const QString& name, double amount = 0.0)
    {
        CTestAcct a(unit, code, name, amount);
        return CQordsSql::Insert(a, &db, 0) == 1;
    }

    // The table of every value class with a unique key, and a row of it with a value of each
    // number and date class; the table's name, empty when it cannot be made.
    QString kindsTable(CQords& row)
    {
        if (!CreateTestTable(db, row))
            return QString();
        const QString table = row.GetTableName(0);
        if (!db.Execute(QStringLiteral("Create Unique Index KindsKey On %1(K)").arg(table)))
            return QString();
        row.GetLong(1) = 1;
        row.GetDouble(2) = -12345.675;
        row.GetDouble(3) = 9876.5432;
        row.GetDate(4) = QoDateValue::FromDateTime(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
        return table;
    }

    // The stored row of unit and code, read back through the record's own select.
    CTestAcct stored(const QString& unit, const QString& code)
    {
        CTestAcct a(unit, code, QString());
        EXPECT_EQ(CQordsSql::Select(a, &db, 0, CQordsSql::GetKeyWhere(a, 0, false)), 1);
        return a;
    }
};

// The conditions that find a record's rows, held to the rows they find on each engine.
TEST_P(RecordSql, KeyAndUnitConditionsFindTheirRows)
{
    // Units 01 and 011, a code with a sub-code, and codes with a quote and a wildcard.
    for (const char* unit : {"01", "011"})
        for (const char* code : {"1001", "100101", "1002", "a'b%", "a'b%1", "a'bx"})
            ASSERT_TRUE(insert(unit, code, "科目")) << db.GetLastError().toStdString();
    // Rows that belong to every unit have no unit, empty or NULL.
    CQords sharedRow(QoTableClassOf<CSharedCodeTable>());
    ASSERT_TRUE(CreateTestTable(db, sharedRow));
    for (const char* row : {"'01','1'", "'01','2'", "'0101','1'", "'011','1'", "'02','1'", "'','1'", "NULL,'1'", "NULL,'2'"})
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into SharedCode(HDO,KNO,NA) Values(%1,'名')").arg(QLatin1String(row))));

    CTestAcct acct("01", "1001", "现金");
    CTestAcct odd("01", "a'b%", "现金");
    CQords shared(QoTableClassOf<CSharedCodeTable>());
    shared.SetUnit("01");
    shared.SetCode("1");
    const QString none;
    const QString all = QStringLiteral("01/1 01/2 0101/1 011/1 02/1 /1 -/1 -/2");
    struct Case {
        const char* what;
        const char* table;
        QString where;
        QString rows; // unit/code, "-" for a NULL unit
    } cases[] = {
        {"a key", "TestAcct", CQordsSql::GetKeyWhere(acct, 0, false), "01/1001"},
        // A prefix match of codes keeps the unit exact: unit 01 is not unit 011.
        {"a key and its sub-codes", "TestAcct", CQordsSql::GetKeyWhere(acct, 0, true), "01/1001 01/100101"},
        {"a key with a quote and a wildcard", "TestAcct", CQordsSql::GetKeyWhere(odd, 0, false), "01/a'b%"},
        {"its sub-codes", "TestAcct", CQordsSql::GetKeyWhere(odd, 0, true), "01/a'b% 01/a'b%1"},
        {"codes and their sub-codes", "TestAcct", CQordsSql::GetCodeInWhere(acct, "1001;1002"),
         "01/1001 01/100101 01/1002 011/1001 011/100101 011/1002"},
        {"a key where rows may be shared", "SharedCode", CQordsSql::GetKeyWhere(shared, 0, false), "01/1"},
        {"a unit, its sub-units and the shared rows", "SharedCode", CQordsSql::GetUnitWhereLike(shared, 0, 1),
         "01/1 01/2 0101/1 011/1 /1 -/1 -/2"},
        {"no unit to match", "SharedCode", CQordsSql::GetUnitWhereLike(shared, 0, 1, &none), all},
        {"the empty unit exactly", "SharedCode", QStringLiteral("Where 1=1") + CQordsSql::GetUnitWhereExact(shared, 0, 2, &none),
         "/1"},
        {"codes of a flat table", "SharedCode", CQordsSql::GetCodeInWhere(shared, "1;2;1"), all},
        {"a unit with the shared rows and codes", "SharedCode", CQordsSql::GetUnitWhereAnd(shared, 0, "01", "1"), "01/1 /1 -/1"},
    };
    for (const Case& c : cases) {
        QStringList cols[2];
        ASSERT_GE(db.QueryColumns(QStringLiteral("Select Coalesce(HDO,'-'),KNO From %1 %2").arg(QLatin1String(c.table), c.where),
                                  cols, 2),
                  0)
            << c.what << ": " << db.GetLastError().toStdString();
        QStringList found;
        for (int i = 0; i < cols[0].size(); ++i)
            found << cols[0].at(i).trimmed() + u'/' + cols[1].at(i).trimmed();
        found.sort();
        QStringList expected = c.rows.split(u' ');
        expected.sort();
        EXPECT_EQ(found, expected) << c.what;
    }
    EXPECT_TRUE(rec.messages.isEmpty());
}

TEST_P(RecordSql, InsertWritesStoredColumnsAndRoundsAmounts)
{
    CTestAcct a("01", "1001", "现金", 1.125);
    a.GetStr(CTestAcct::PSD) = "pw";
    a.GetLong(CTestAcct::N) = 7;
    // The table has no column CLS: a computed column in the insert would fail it.
    ASSERT_EQ(CQordsSql::Insert(a, &db, 0), 1) << db.GetLastError().toStdString();
    EXPECT_DOUBLE_EQ(a.GetDouble(CTestAcct::MY), 1.13);
    const CTestAcct b = stored("01", "1001");
    EXPECT_DOUBLE_EQ(b.GetDouble(CTestAcct::MY), 1.13);
    EXPECT_EQ(b.GetName(), "现金");
    EXPECT_EQ(b.GetStr(CTestAcct::PSD), "pw");
    EXPECT_EQ(b.GetLong(CTestAcct::N), 7);
    EXPECT_EQ(scalar("Select MY From TestAcct").toDouble(), 1.13);
    EXPECT_TRUE(rec.messages.isEmpty());
}

// Each way of writing many records leaves in each record what was stored (the name without its
// blanks at the right, the amount rounded), and a copy of a record made before keeps its own
// values.
TEST_P(RecordSql, WrittenRecordsKeepTheStoredValuesAndTheirCopiesTheirOwn)
{
    const struct {
        const char* what;
        int (*write)(const CQords&, CQodbs*, int, QList<CQords>&);
    } ways[] = {{"one by one", &CQordsSql::InsertRecords},
                {"together", &CQordsSql::InsertRecordsTogether},
                {"bulk", &CQordsSql::CopyRecordsIn}};
    int code = 1000;
    for (const auto& way : ways) {
        const CTestAcct original("01", QString::number(++code), QStringLiteral("现金  "), 1.125);
        QList<CQords> records{original};
        ASSERT_EQ(way.write(original, &db, 0, records), 1) << way.what << db.GetLastError().toStdString();
        EXPECT_EQ(records.first().GetName(), QStringLiteral("现金")) << way.what;
        EXPECT_DOUBLE_EQ(records.first().GetDouble(CTestAcct::MY), 1.13) << way.what;
        EXPECT_EQ(original.GetName(), QStringLiteral("现金  ")) << way.what;
        EXPECT_DOUBLE_EQ(original.GetDouble(CTestAcct::MY), 1.125) << way.what;
        const CTestAcct b = stored("01", QString::number(code));
        EXPECT_EQ(b.GetName(), QStringLiteral("现金")) << way.what;
        EXPECT_DOUBLE_EQ(b.GetDouble(CTestAcct::MY), 1.13) << way.what;
    }
}

TEST_P(RecordSql, QuotesAndBytesRoundTrip)
{
    CTestAcct a("0'1", "a'b", "O'Neil的“账”");
    QByteArray bytes("\x00\x01\xff'\\%", 7);
    bytes += QByteArray(70000, 'z');
    a.GetBinary(CTestAcct::PIC).SetBytes(bytes);
    ASSERT_TRUE(CQordsSql::Save(a, &db, 0, true)) << db.GetLastError().toStdString();
    const CTestAcct b = stored("0'1", "a'b");
    EXPECT_EQ(b.GetName(), "O'Neil的“账”");
    EXPECT_EQ(b.GetBinary(CTestAcct::PIC).Bytes(), bytes);
    // An empty picture goes in as NULL and comes back empty.
    CTestAcct c("01", "2", "无图");
    ASSERT_EQ(CQordsSql::Insert(c, &db, 0), 1);
    EXPECT_TRUE(stored("01", "2").GetBinary(CTestAcct::PIC).Bytes().isEmpty());
}

TEST_P(RecordSql, PasswordsAreNeverUpdated)
{
    CTestAcct a("01", "1001", "现金");
    a.GetStr(CTestAcct::PSD) = "old";
    ASSERT_EQ(CQordsSql::Insert(a, &db, 0), 1);
    a.GetStr(CTestAcct::PSD) = "new";
    a.SetName("库存现金");
    ASSERT_EQ(CQordsSql::Update(a, &db, 0, CQordsSql::GetKeyWhere(a, 0, false)), 1);
    EXPECT_EQ(stored("01", "1001").GetName(), "库存现金");
    EXPECT_EQ(stored("01", "1001").GetStr(CTestAcct::PSD), "old");
    // Not even when the list names it.
    a.SetName("现金2");
    ASSERT_EQ(CQordsSql::UpdateColumns(a, &db, 0, CQordsSql::GetKeyWhere(a, 0, false), {CTestAcct::PSD, CTestAcct::NA}), 1);
    EXPECT_EQ(stored("01", "1001").GetName(), "现金2");
    EXPECT_EQ(stored("01", "1001").GetStr(CTestAcct::PSD), "old");
}

TEST_P(RecordSql, ValidationMessagesNameTheirField)
{
    CTestAcct a("01", "1001", "   ");
    EXPECT_EQ(CQordsSql::Insert(a, &db, 0), 0);
    EXPECT_EQ(db.GetLastError(), "“名称”不能为空！");
    EXPECT_EQ(db.GetErrorField(), "NA");

    const QString longName(41, u'账');
    a.SetName(longName);
    EXPECT_EQ(CQordsSql::Insert(a, &db, 0), 0);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("“名称（%1）”不能超过个40字！").arg(longName));
    EXPECT_EQ(db.GetErrorField(), "NA");
    EXPECT_EQ(count("TestAcct"), 0);

    // An update refuses what an insert refuses, rather than cutting the text.
    a.SetName("现金");
    ASSERT_EQ(CQordsSql::Insert(a, &db, 0), 1);
    a.SetName(longName);
    const QString key = CQordsSql::GetKeyWhere(a, 0, false);
    EXPECT_EQ(CQordsSql::Update(a, &db, 0, key), 0);
    EXPECT_EQ(CQordsSql::UpdateColumns(a, &db, 0, key, {CTestAcct::NA}), 0);
    EXPECT_EQ(db.GetErrorField(), "NA");
    EXPECT_EQ(a.GetName(), longName);
    EXPECT_EQ(stored("01", "1001").GetName(), "现金");
    // An update without a condition would write every row.
    EXPECT_EQ(CQordsSql::Update(a, &db, 0, "  "), 0);
    EXPECT_TRUE(rec.messages.isEmpty());
}

TEST_P(RecordSql, RefusedSaveLeavesNothingWritten)
{
    ASSERT_TRUE(insert("01", "1001", "现金"));
    ASSERT_TRUE(insert("01", "1002", "银行存款"));

    CTestAcct dup("01", "1001", "重复");
    EXPECT_FALSE(CQordsSql::Save(dup, &db, 0, true));
    EXPECT_EQ(db.GetLastError(), "记录重复！");
    EXPECT_EQ(count("TestAcct", "Where KNO='1001'"), 1);
    EXPECT_TRUE(rec.messages.isEmpty());

    // Changing a code into one that exists: the row keeps its old code.
    CTestAcct old = stored("01", "1002");
    CTestAcct moved = old;
    moved.SetCode("1001");
    EXPECT_FALSE(CQordsSql::Save(moved, &db, 0, false, &old));
    EXPECT_EQ(db.GetLastError(), "记录重复！");
    EXPECT_EQ(count("TestAcct", "Where KNO='1002'"), 1);

    // Inside a transaction the refused save is undone too, and the rest of the work stays.
    ASSERT_TRUE(db.BeginTrans());
    EXPECT_TRUE(insert("01", "2001", "应收账款"));
    EXPECT_FALSE(CQordsSql::Save(dup, &db, 0, true));
    EXPECT_TRUE(db.CommitTrans());
    EXPECT_EQ(count("TestAcct", "Where KNO='1001'"), 1);
    EXPECT_EQ(count("TestAcct", "Where KNO='2001'"), 1);

    // SaveInTrans leaves the reason to its caller and shows nothing.
    EXPECT_FALSE(CQordsSql::SaveInTrans(dup, &db, 0, true));
    EXPECT_EQ(db.GetLastError(), "记录重复！");
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
    EXPECT_EQ(count("TestAcct"), 3);
}

// A save whose group cannot be kept at its end is no save, though every step went through:
// here a reference that the engine checks only when the group commits.
TEST_P(RecordSql, ASaveThatCannotBeKeptIsNoSave)
{
    CQords shared(QoTableClassOf<CSharedCodeTable>());
    QStringList defs;
    for (const CQoDbCol& c : shared.GetColumns())
        if (c.IsStored())
            defs << c.field + u' ' + TestColumnType(c, db.GetEngine());
    ASSERT_TRUE(db.Execute("Create Table CodeOwner(KNO \aChar\b(20) Primary Key)"));
    ASSERT_TRUE(db.Execute(QStringLiteral("Create Table SharedCode(%1,Foreign Key(KNO) References CodeOwner(KNO) "
                                          "Deferrable Initially Deferred)")
                               .arg(defs.join(u','))));
    if (!isPg()) {
        ASSERT_TRUE(db.Execute("PRAGMA foreign_keys=ON"));
    }
    shared.SetUnit("01");
    shared.SetCode("1");
    shared.SetName("甲");
    EXPECT_FALSE(CQordsSql::Save(shared, &db, 0, true));
    EXPECT_FALSE(db.GetLastError().isEmpty());
    EXPECT_FALSE(db.IsInTransaction());
    EXPECT_FALSE(db.IsEngineInTransaction());
    EXPECT_EQ(count("SharedCode"), 0);
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();

    ASSERT_TRUE(db.Execute("Insert Into CodeOwner(KNO) Values('1')"));
    EXPECT_TRUE(CQordsSql::Save(shared, &db, 0, true)) << db.GetLastError().toStdString();
    EXPECT_EQ(count("SharedCode"), 1);
}

TEST_P(RecordSql, SaveUpdatesTheOldRow)
{
    ASSERT_TRUE(insert("01", "1001", "现金", 5));
    CTestAcct old = stored("01", "1001");
    CTestAcct now = old;
    now.SetCode("1009");
    now.GetDouble(CTestAcct::MY) = 2.005;
    ASSERT_TRUE(CQordsSql::SaveInTrans(now, &db, 0, false, &old)) << db.GetLastError().toStdString();
    EXPECT_EQ(count("TestAcct"), 1);
    EXPECT_DOUBLE_EQ(stored("01", "1009").GetDouble(CTestAcct::MY), now.GetDouble(CTestAcct::MY));
    // An old row that is not there: nothing carries the key afterwards.
    CTestAcct gone("01", "7777", "无");
    CTestAcct other("01", "8888", "新");
    EXPECT_FALSE(CQordsSql::Save(other, &db, 0, false, &gone));
    EXPECT_EQ(db.GetLastError(), "操作记录失败！");
    EXPECT_TRUE(rec.messages.isEmpty());
}

TEST_P(RecordSql, DeletingTakesSubCodesOfExactlyTheUnit)
{
    for (const char* unit : {"01", "011"})
        for (const char* code : {"1001", "100101", "1002"})
            ASSERT_TRUE(insert(unit, code, "科目"));
    ASSERT_TRUE(insert("01", "a_1", "科目"));
    ASSERT_TRUE(insert("01", "ab1", "科目"));

    CTestAcct target("01", "1001", QString());
    EXPECT_EQ(CQordsSql::DeleteRecords(target, &db, 0), 2);
    EXPECT_EQ(count("TestAcct", "Where HDO='011'"), 3);
    CTestAcct underscore("01", "a_", QString());
    EXPECT_EQ(CQordsSql::DeleteRecordsInTrans(underscore, &db, 0), 1);
    EXPECT_EQ(count("TestAcct", "Where KNO='ab1'"), 1);

    // A record without its code, or a delete without condition, would take the whole unit
    // or the whole table.
    CTestAcct blank("01", "", QString());
    EXPECT_EQ(CQordsSql::DeleteRecords(blank, &db, 0), -1);
    EXPECT_EQ(db.GetLastError(), "没有记录条件，不能删除全部记录！");
    db.SetErrorText(QString());
    EXPECT_EQ(CQordsSql::Delete(blank, &db, 0, QString()), -1);
    EXPECT_EQ(db.GetLastError(), "没有记录条件，不能删除全部记录！");
    EXPECT_EQ(count("TestAcct"), 5);

    QList<CQords> several{CTestAcct("011", "1001", ""), CTestAcct("011", "1002", "")};
    EXPECT_EQ(CQordsSql::DeleteRecords(target, &db, 0, &several), 3);
    EXPECT_EQ(count("TestAcct"), 2);
}

TEST_P(RecordSql, SelectingRows)
{
    for (const char* code : {"3", "1", "2"})
        ASSERT_TRUE(insert("01", code, QStringLiteral("科目") + code, 1));
    CTestAcct proto;
    QList<CQords> rows;
    EXPECT_EQ(CQordsSql::Select(proto, &db, 0, "Where HDO='01'", &rows), 3);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).GetCode(), "1");
    EXPECT_EQ(rows.at(2).GetCode(), "3");
    EXPECT_TRUE(rows.at(1).IsKindOf(QoTableClassOf<CTestAcctTable>()));
    EXPECT_EQ(proto.GetCode(), "1");
    // A where text with its own order keeps it.
    EXPECT_EQ(CQordsSql::Select(proto, &db, 0, "Where HDO='01' order by KNO Desc", &rows), 3);
    EXPECT_EQ(rows.at(0).GetCode(), "3");
    EXPECT_EQ(CQordsSql::SelectTop(proto, &db, 0, QString(), &rows, 2, false), 2);
    // Into one record: more than one match says 2; the record holds the first.
    CTestAcct one;
    EXPECT_EQ(CQordsSql::Select(one, &db, 0, "Where MY>0"), 2);
    EXPECT_EQ(one.GetCode(), "1");
    CTestAcct target;
    EXPECT_EQ(db.Query("Select HDO,KNO,FNO,NA,MY,PSD,PIC,N From TestAcct Order By KNO", target, &proto), 2);
    EXPECT_EQ(target.GetCode(), "2");
    EXPECT_EQ(proto.GetCode(), "1");
    // Light reads only the role columns.
    EXPECT_EQ(CQordsSql::SelectTop(proto, &db, 0, QString(), &rows, -1, true), 3);
    EXPECT_EQ(rows.at(0).GetName(), "科目1");
    EXPECT_DOUBLE_EQ(rows.at(0).GetDouble(CTestAcct::MY), 0.0);
    EXPECT_EQ(CQordsSql::GetMaxValueLength(proto, &db, 0, QString()), 1);
    EXPECT_EQ(CQordsSql::GetMaxValueLength(proto, &db, 0, "9"), 0);
    EXPECT_EQ(CQordsSql::GetMaxValueLength(proto, &db, 0, QString(), CTestAcct::NA), 3);
    EXPECT_EQ(CQordsSql::GetMaxValueLength(proto, &db, 0, QString(), CTestAcct::MY), 0);
    EXPECT_TRUE(rec.messages.isEmpty());
}

TEST_P(RecordSql, AggregatesAndCounts)
{
    // An empty table: the count in front is 0, and so is the value.
    int n = -5;
    EXPECT_EQ(db.QueryInt("Max(N) From TestAcct", n), 0);
    EXPECT_EQ(n, 0);
    ASSERT_TRUE(insert("01", "1", "甲", 2.5));
    ASSERT_TRUE(insert("01", "2", "乙", 4));
    ASSERT_TRUE(insert("02", "1", "甲", 1));
    EXPECT_EQ(db.QueryCount("  select count(*) From TestAcct"), 3);
    EXPECT_EQ(db.QueryCount("\n SELECT Count(*) From TestAcct Where HDO='01'"), 2);
    double sum = 0;
    EXPECT_EQ(db.QueryDouble("Sum(MY) From TestAcct Where HDO='01'", sum), 2);
    EXPECT_DOUBLE_EQ(sum, 6.5);
    EXPECT_EQ(db.GetText("Max(NA) From TestAcct Where KNO='2'"), "乙");
    EXPECT_EQ(db.CountRecords("TestAcct", QString(), "Where HDO='01'"), 2);
    EXPECT_EQ(db.CountRecords("TestAcct", "KNO", QString()), 2);
    EXPECT_EQ(db.CountRecords("TestAcct", "HDO,NA", QString()), 3);
    EXPECT_EQ(db.QueryCount("Select Count(*) From Nowhere"), -1);
    EXPECT_TRUE(db.GetLastError().contains("Nowhere", Qt::CaseInsensitive)) << db.GetLastError().toStdString();
}

// Rows are written one by one: a refused row stops the rest, the rows before it stay, and the
// engine's reason is in the last error without anything shown.
TEST_P(RecordSql, InsertingRowsStopsAtTheFirstRefusedRow)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("Create Unique Index TestAcctKey On TestAcct(HDO,KNO)")));
    QList<CQords> rows{CTestAcct("01", "1001", "现金", 1.125), CTestAcct("01", "1002", "银行存款"),
                       CTestAcct("01", "1003", "其他")};
    ASSERT_EQ(CQordsSql::InsertRecords(CTestAcct(), &db, 0, rows), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(db.GetRowsAffected(), 3);
    // The record keeps the amount as it was stored.
    EXPECT_DOUBLE_EQ(rows.at(0).GetDouble(CTestAcct::MY), 1.13);
    EXPECT_DOUBLE_EQ(stored("01", "1001").GetDouble(CTestAcct::MY), 1.13);

    QList<CQords> more{CTestAcct("01", "2001", "应收账款"), CTestAcct("01", "1002", "重复"),
                       CTestAcct("01", "2002", "未写")};
    EXPECT_EQ(CQordsSql::InsertRecords(CTestAcct(), &db, 0, more), 0);
    // The reason, never the statement: no SQL text reaches the operator.
    EXPECT_TRUE(db.GetLastError().startsWith(QStringLiteral("执行SQL语句时出错："))) << db.GetLastError().toStdString();
    EXPECT_FALSE(db.GetLastError().contains("Insert Into")) << db.GetLastError().toStdString();
    EXPECT_EQ(count("TestAcct", "Where KNO='2001'"), 1);
    EXPECT_EQ(count("TestAcct", "Where KNO='2002'"), 0);
    EXPECT_EQ(stored("01", "1002").GetName(), "银行存款");
    EXPECT_TRUE(rec.messages.isEmpty());

    // A table that is not there fails before any row.
    ASSERT_TRUE(db.Execute(QStringLiteral("Drop Table TestAcct")));
    EXPECT_NE(CQordsSql::InsertRecords(CTestAcct(), &db, 0, rows), 1);
    EXPECT_FALSE(db.GetLastError().isEmpty());
    EXPECT_TRUE(rec.messages.isEmpty());
}

// A "?" inside a quoted literal is a character, not a place for a value; the rows count.
TEST_P(RecordSql, CommandPlaceholdersLeaveQuotedQuestionMarks)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("Create Table Q(A \aChar\b(10),B \aChar\b(10))")));
    const QStringList values{QStringLiteral("1?"), QStringLiteral("'?'")};
    ASSERT_EQ(db.RunCommandRows(QStringLiteral("Insert Into Q(A,B) Values(?,'x?''y')"), 2,
                                [&](int row, QVariantList& out) { out << values.at(row); }),
              1)
        << db.GetLastError().toStdString();
    EXPECT_EQ(db.GetRowsAffected(), 2);
    QStringList cols[2];
    ASSERT_EQ(db.QueryColumns(QStringLiteral("Select A,B From Q Order By A"), cols, 2), 2);
    EXPECT_EQ(cols[0], (QStringList{"'?'", "1?"}));
    EXPECT_EQ(cols[1], (QStringList{"x?'y", "x?'y"}));
    // One value too many is refused before anything is written.
    EXPECT_EQ(db.RunCommandRows(QStringLiteral("Insert Into Q(A) Values(?)"), 1,
                                [](int, QVariantList& out) { out << 1 << 2; }),
              0);
    EXPECT_EQ(count("Q"), 2);
}

// Every value comes back as its declared class, whatever the engine keeps it as.
TEST_P(RecordSql, EveryValueClassRoundTrips)
{
    CQords row(QoTableClassOf<CTestAllTypesDbTable>());
    ASSERT_TRUE(CreateTestTable(db, row));
    row.GetLong(0) = 1;
    row.GetLong(1) = 1;
    row.GetDouble(2) = -12345.675;
    row.GetDouble(3) = 9876.5432;
    row.GetDate(4) = QoDateValue::FromDateTime(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    row.GetStr(5) = "  前导空格";
    row.GetStr(6) = QString(3000, u'长');
    row.GetBinary(7).SetBytes(QByteArray("\0\1\2", 3));
    ASSERT_EQ(CQordsSql::Insert(row, &db, 0), 1) << db.GetLastError().toStdString();
    CQords empty(QoTableClassOf<CTestAllTypesDbTable>());
    empty.GetLong(0) = 2;
    ASSERT_EQ(CQordsSql::Insert(empty, &db, 0), 1) << db.GetLastError().toStdString();

    CQords proto(QoTableClassOf<CTestAllTypesDbTable>());
    QList<CQords> back;
    ASSERT_EQ(CQordsSql::Select(proto, &db, 0, QString(), &back), 2);
    for (int i = 0; i < row.GetValueCount(); ++i) {
        EXPECT_EQ(back.at(0).GetValue(i).GetClass(), row.GetValue(i).GetClass()) << i;
        EXPECT_TRUE(back.at(0).IsValueEqual(row, i)) << i << " " << back.at(0).GetValue(i).ToText().left(40).toStdString();
        EXPECT_TRUE(back.at(1).IsValueEqual(empty, i)) << i << " " << back.at(1).GetValue(i).ToText().left(40).toStdString();
    }
    EXPECT_DOUBLE_EQ(back.at(0).GetDouble(2), -12345.68);
}

// An insert written as a part of a larger statement binds what an insert binds, with the
// columns given as expressions taken from the statement; the statement gives back the row it
// returns, and a refused one gives -1 and writes nothing.
TEST_P(RecordSql, InsertPartsWriteWhatAnInsertWritesAndReturnTheirRow)
{
    CQords row(QoTableClassOf<CTestAllTypesDbTable>());
    const QString table = kindsTable(row);
    ASSERT_FALSE(table.isEmpty()) << db.GetLastError().toStdString();
    row.GetLong(0) = 1;
    row.GetStr(5) = QStringLiteral("it's ?");
    row.GetStr(6) = QStringLiteral("行\n二");
    row.GetBinary(7).SetBytes(QByteArray("\0\t\n\\\xff", 5));
    ASSERT_EQ(CQordsSql::Insert(row, &db, 0), 1) << db.GetLastError().toStdString();
    QList<CQords> parts{row};
    QStringList statements;
    QVariantList values;
    ASSERT_TRUE(CQordsSql::InsertSelectTexts(row, &db, 0, parts, {{0, QStringLiteral("N.K")}},
                                             QStringLiteral("From (Select 7 As K) N Returning K"), statements, values));
    ASSERT_EQ(statements.size(), 1);
    QStringList returned;
    ASSERT_EQ(db.RunCommandReturning(statements.first(), values, returned), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(returned, QStringList{"7"});

    CQords proto(QoTableClassOf<CTestAllTypesDbTable>());
    QList<CQords> back;
    ASSERT_EQ(CQordsSql::Select(proto, &db, 0, QStringLiteral("Order By K"), &back), 2);
    EXPECT_EQ(back.at(1).GetLong(0), 7);
    for (int i = 1; i < proto.GetValueCount(); ++i)
        EXPECT_TRUE(back.at(1).IsValueEqual(back.at(0), i)) << i << " " << back.at(1).GetValue(i).ToText().toStdString();

    // The key 7 is taken now.
    CQoShowErrors quiet(&db, false);
    EXPECT_EQ(db.RunCommandReturning(statements.first(), values, returned), -1);
    EXPECT_TRUE(returned.isEmpty());
    EXPECT_FALSE(db.GetLastError().isEmpty());
    EXPECT_EQ(count(table), 2);
}

// Records written as one insert of a larger statement bind what inserts of them bind, each
// row taking the column given as an expression from the statement; without records there is
// no insert, and a refused record makes none.
TEST_P(RecordSql, RecordsAsOneInsertWriteWhatTheirInsertsWrite)
{
    CQords row(QoTableClassOf<CTestAllTypesDbTable>());
    const QString table = kindsTable(row);
    ASSERT_FALSE(table.isEmpty()) << db.GetLastError().toStdString();
    row.GetStr(6) = QStringLiteral("行\n二");
    row.GetBinary(7).SetBytes(QByteArray("\0\t\n\\\xff", 5));
    QList<CQords> records;
    for (int key = 1; key <= 3; ++key) {
        row.GetLong(0) = key;
        row.GetDouble(2) = key * 1.125;
        records << row;
    }
    // Inserted one by one as a reference, under keys 11 to 13.
    for (CQords record : records) {
        record.GetLong(0) += 10;
        record.GetStr(5) = QStringLiteral("from N");
        ASSERT_EQ(CQordsSql::Insert(record, &db, 0), 1) << db.GetLastError().toStdString();
    }
    QString statement;
    QVariantList values{QStringLiteral("from N")};
    ASSERT_TRUE(CQordsSql::InsertValuesText(row, &db, 0, records, {{5, QStringLiteral("(Select S From N)")}}, statement,
                                            values));
    const QString sql = QStringLiteral("With N As (Select Cast(? As Varchar(20)) As S) ") + statement;
    QStringList returned;
    ASSERT_EQ(db.RunCommandReturning(sql, values, returned), 0) << db.GetLastError().toStdString();
    CQords proto(QoTableClassOf<CTestAllTypesDbTable>());
    QList<CQords> back;
    ASSERT_EQ(CQordsSql::Select(proto, &db, 0, QStringLiteral("Order By K"), &back), 6);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(back.at(r).GetLong(0), r + 1);
        for (int i = 1; i < proto.GetValueCount(); ++i)
            EXPECT_TRUE(back.at(r).IsValueEqual(back.at(r + 3), i)) << r << "/" << i;
    }

    QList<CQords> none;
    QVariantList noValues;
    ASSERT_TRUE(CQordsSql::InsertValuesText(row, &db, 0, none, {}, statement, noValues));
    EXPECT_TRUE(statement.isEmpty());
    EXPECT_TRUE(noValues.isEmpty());

    // A text longer than its column is refused before anything is sent.
    CQoShowErrors quiet(&db, false);
    records[1].GetStr(5) = QString(21, u'长');
    EXPECT_FALSE(CQordsSql::InsertValuesText(row, &db, 0, records, {}, statement, noValues));
    EXPECT_FALSE(db.GetLastError().isEmpty());
    EXPECT_EQ(count(table), 6);
}

// A statement readied before it runs (kept on a server's connection) writes and returns what
// the same statement sent with its values does, run after run, also after the transaction that
// readied it was rolled back; a refused run of it gives -1 and writes nothing.
TEST_P(RecordSql, AKeptStatementRunsAsTheStatementItself)
{
    CQords row(QoTableClassOf<CTestAllTypesDbTable>());
    const QString table = kindsTable(row);
    ASSERT_FALSE(table.isEmpty()) << db.GetLastError().toStdString();
    row.GetStr(5) = QStringLiteral("it's ?");
    row.GetBinary(7).SetBytes(QByteArray("\0\t\n\\\xff", 5));
    // The key comes from the statement's own table, its marker first in the text.
    QList<CQords> parts{row};
    QStringList statements;
    QVariantList values{1};
    ASSERT_TRUE(CQordsSql::InsertSelectTexts(row, &db, 0, parts, {{0, QStringLiteral("N.K")}},
                                             QStringLiteral("From N Returning K"), statements, values));
    const QString sql = QStringLiteral("With N As (Select Cast(? As Integer) As K) ") + statements.value(0);
    {
        CQoTransaction trans(&db);
        ASSERT_TRUE(db.KeepCommand(sql, values)) << db.GetLastError().toStdString();
        trans.Rollback(false);
    }
    for (int key = 1; key <= 8; ++key) {
        values[0] = key;
        QStringList returned;
        ASSERT_EQ(db.RunCommandReturning(sql, values, returned, true), 1) << key << db.GetLastError().toStdString();
        EXPECT_EQ(returned, QStringList{QString::number(key)});
    }
    QStringList returned;
    values[0] = 9;
    ASSERT_EQ(db.RunCommandReturning(sql, values, returned), 1) << db.GetLastError().toStdString();
    CQords proto(QoTableClassOf<CTestAllTypesDbTable>());
    QList<CQords> back;
    ASSERT_EQ(CQordsSql::Select(proto, &db, 0, QStringLiteral("Order By K"), &back), 9);
    for (int r = 1; r < 9; ++r) {
        EXPECT_EQ(back.at(r).GetLong(0), r + 1);
        for (int i = 1; i < proto.GetValueCount(); ++i)
            EXPECT_TRUE(back.at(r).IsValueEqual(back.at(8), i)) << r << "/" << i;
    }

    CQoShowErrors quiet(&db, false);
    values[0] = 3;
    EXPECT_EQ(db.RunCommandReturning(sql, values, returned, true), -1);
    EXPECT_TRUE(returned.isEmpty());
    EXPECT_FALSE(db.GetLastError().isEmpty());
    EXPECT_EQ(count(table), 9);
}

// A kept statement whose table was made anew with another type under it fails once on a
// server, which no longer runs it as kept, and is readied afresh for the next run rather than
// failing every run on the connection.
TEST_P(RecordSql, AKeptStatementIsReadiedAgainAfterItsTableIsMadeAnew)
{
    ASSERT_TRUE(db.Execute("Create Table KT(K Integer)"));
    const QString sql = QStringLiteral("Insert Into KT(K) Values(Cast(? As Integer)) Returning K");
    QStringList returned;
    ASSERT_TRUE(db.KeepCommand(sql, {1})) << db.GetLastError().toStdString();
    ASSERT_EQ(db.RunCommandReturning(sql, {1}, returned, true), 1) << db.GetLastError().toStdString();
    ASSERT_TRUE(db.Execute("Drop Table KT"));
    ASSERT_TRUE(db.Execute("Create Table KT(K Varchar(10))"));
    CQoShowErrors quiet(&db, false);
    EXPECT_EQ(db.RunCommandReturning(sql, {2}, returned, true), isPg() ? -1 : 1);
    for (const int key : {3, 4}) {
        ASSERT_EQ(db.RunCommandReturning(sql, {key}, returned, true), 1) << key << db.GetLastError().toStdString();
        EXPECT_EQ(returned, QStringList{QString::number(key)});
    }
    EXPECT_EQ(count("KT"), isPg() ? 2 : 3);
}

// The bulk path writes what the inserts write, value for value, whatever characters a text or
// bytes hold; a copy the engine refuses writes none of its rows and gives the reason alone.
TEST_P(RecordSql, CopiedRecordsAreTheInsertedOnesAndARefusedCopyWritesNothing)
{
    CQords row(QoTableClassOf<CTestAllTypesDbTable>());
    const QString table = kindsTable(row);
    ASSERT_FALSE(table.isEmpty()) << db.GetLastError().toStdString();
    const QString texts[] = {QStringLiteral("a\tb\\N"), QStringLiteral("行\n二\r\\"), QStringLiteral("\\N"),
                             QStringLiteral("  前导空格")};
    QList<CQords> inserted, copied;
    for (int i = 0; i < 4; ++i) {
        row.GetLong(0) = i + 1;
        row.GetStr(5) = texts[i].left(20);
        row.GetStr(6) = texts[i].repeated(i + 1);
        row.GetBinary(7).SetBytes(QByteArray("\0\t\n\\\xff", 5).repeated(i + 1));
        inserted << row;
        row.GetLong(0) = i + 11;
        copied << row;
    }
    CQords empty(QoTableClassOf<CTestAllTypesDbTable>());
    empty.GetLong(0) = 5;
    inserted << empty;
    empty.GetLong(0) = 15;
    copied << empty;
    ASSERT_EQ(CQordsSql::InsertRecordsTogether(row, &db, 0, inserted), 1) << db.GetLastError().toStdString();
    ASSERT_EQ(CQordsSql::CopyRecordsIn(row, &db, 0, copied), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(db.GetRowsAffected(), 5);

    CQords proto(QoTableClassOf<CTestAllTypesDbTable>());
    QList<CQords> back;
    ASSERT_EQ(CQordsSql::Select(proto, &db, 0, QStringLiteral("Order By K"), &back), 10);
    for (int r = 0; r < 5; ++r) {
        for (int i = 1; i < proto.GetValueCount(); ++i)
            EXPECT_TRUE(back.at(r + 5).IsValueEqual(back.at(r), i))
                << r << "/" << i << " " << back.at(r + 5).GetValue(i).ToText().left(40).toStdString() << " | "
                << back.at(r).GetValue(i).ToText().left(40).toStdString();
    }

    // The third row's key is taken: none of the three is written.
    QList<CQords> refused{copied.at(0), copied.at(1), copied.at(2)};
    refused[0].GetLong(0) = 21;
    refused[1].GetLong(0) = 22;
    refused[2].GetLong(0) = 1;
    CQoShowErrors quiet(&db, false);
    EXPECT_EQ(CQordsSql::CopyRecordsIn(row, &db, 0, refused), 0);
    EXPECT_TRUE(db.GetLastError().startsWith(QStringLiteral("执行SQL语句时出错："))) << db.GetLastError().toStdString();
    EXPECT_FALSE(db.GetLastError().contains(QStringLiteral("Copy"))) << db.GetLastError().toStdString();
    EXPECT_EQ(count(table), 10);
    // The connection takes the next statement.
    EXPECT_EQ(count(table, "Where K>20"), 0);

    // Outside a transaction too, and with more rows than one insert statement takes: the last
    // row's key is taken, and none of the rows before it stays.
    QList<CQords> many;
    for (int i = 0; i < 400; ++i) {
        CQords r = copied.at(0);
        r.GetLong(0) = 100 + i;
        many << r;
    }
    many.last().GetLong(0) = 1;
    EXPECT_EQ(CQordsSql::CopyRecordsIn(row, &db, 0, many), 0);
    EXPECT_EQ(count(table), 10);
}

// Amounts reach the engine as the numbers they are through the bulk path as through the
// inserts, the large and the small ones a short text writes with an exponent among them: each
// reads back as the value rounded to its column's decimals.
TEST_P(RecordSql, CopiedAmountsReadBackAsTheNumbersWritten)
{
    CQords row(QoTableClassOf<CTestAllTypesDbTable>());
    const QString table = kindsTable(row);
    ASSERT_FALSE(table.isEmpty()) << db.GetLastError().toStdString();
    // The amount column is rounded to two decimals before it is written; the currencies have no
    // more decimals than a server's currency column keeps.
    const struct {
        double amount, currency;
        double amountRead;
    } cases[] = {
        {1e14, 1e14, 1e14},
        {0.1, 0.1, 0.1},
        {-12345.675, 9876.5432, RoundDecimal(2, -12345.675)},
        {1234567890123456.0, 123456789012345.6, 1234567890123456.0},
        {1e-7, 1e-4, 0.0},
        {-2.5e-3, -2.5e-3, 0.0},
    };
    QList<CQords> inserted, copied;
    int key = 0;
    for (const auto& c : cases) {
        row.GetLong(0) = ++key;
        row.GetDouble(2) = c.amount;
        row.GetDouble(3) = c.currency;
        inserted << row;
        row.GetLong(0) = key + 100;
        copied << row;
    }
    ASSERT_EQ(CQordsSql::InsertRecordsTogether(row, &db, 0, inserted), 1) << db.GetLastError().toStdString();
    ASSERT_EQ(CQordsSql::CopyRecordsIn(row, &db, 0, copied), 1) << db.GetLastError().toStdString();
    CQords proto(QoTableClassOf<CTestAllTypesDbTable>());
    QList<CQords> back;
    ASSERT_EQ(CQordsSql::Select(proto, &db, 0, QStringLiteral("Order By K"), &back), 2 * int(std::size(cases)));
    for (qsizetype r = 0; r < back.size(); ++r) {
        const auto& c = cases[r % qsizetype(std::size(cases))];
        EXPECT_DOUBLE_EQ(back.at(r).GetDouble(2), c.amountRead) << back.at(r).GetLong(0);
        EXPECT_DOUBLE_EQ(back.at(r).GetDouble(3), c.currency) << back.at(r).GetLong(0);
    }
}

QOLT_ENGINE_SUITE(RecordSql);
