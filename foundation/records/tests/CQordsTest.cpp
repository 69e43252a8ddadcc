/*
 * Checks the record class CQords together with the table classes that declare its columns. A
 * record made from a table class takes its starting values, the positions of its role columns, its
 * table name, order and relations from that class, and carries the class along when it is copied.
 * Small table classes defined here vary one trait at a time, such as units or caching. The tables
 * named for column kinds are set outside any record, so tests that need them hold a KindTables
 * object for as long as they run.
 */
#include "TestTables.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
// The tables the unit and operator columns refer to, as the application names them, for
// the length of a test.
struct KindTables {
    KindTables()
    {
        QoSetKindTable(QoKindUnit, QStringLiteral("QODW"));
        QoSetKindTable(QoKindOperator, QStringLiteral("Opr"));
    }
    // Runs even when an ASSERT leaves the test early, so the names cannot reach a later test that
    // expects role columns to refer to nothing.
    ~KindTables()
    {
        QoSetKindTable(QoKindUnit, QString());
        QoSetKindTable(QoKindOperator, QString());
    }
};
// A class whose name does not begin with "C" still loses its first character.
class XPlainTable : public CQoTableClass {
public:
    XPlainTable()
        : CQoTableClass(QStringLiteral("XPlain"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        // The base call comes first because it adds the unit and level columns of classes that
        // have them. This class has neither, so "V" lands at index 0.
        CQoTableClass::GetColumns(columns);
        columns << Col::Text(QStringLiteral("V"), QStringLiteral("值"), 10);
        return int(columns.size());
    }
};

// Makes a row of the code table with its three role columns set. The setters find the columns by
// kind, so callers need not know the positions; the other values keep their defaults.
CQords CodeRow(const QString& unit, const QString& code, const QString& name)
{
    CQords row(QoTableClassOf<CTestCodeTable>());
    row.SetUnit(unit);
    row.SetCode(code);
    row.SetName(name);
    return row;
}

// Passing a CQoLog or another record as a plain CQords cuts it down to the base type. The name
// still comes out right because the table class is kept in the record and not in its C++ type.
QString TableOf(CQords record)  // by value on purpose
{
    return record.GetTableName();
}
} // namespace

TEST(CQordsShape, ColumnsStartWithTheUnitThenTheLevel)
{
    const CQoDbColArray plain = QoTableClassOf<XPlainTable>().GetColumnArray();
    ASSERT_EQ(plain.size(), 1);
    EXPECT_EQ(plain.at(0).field, QStringLiteral("V"));

    const CQoDbColArray coded = QoTableClassOf<CTestCodeTable>().GetColumnArray();
    ASSERT_EQ(coded.size(), 7);
    EXPECT_EQ(coded.at(0).field, QStringLiteral("HDO"));
    EXPECT_EQ(coded.at(1).field, QStringLiteral("CLS"));
    EXPECT_TRUE(coded.at(1).computed);
    EXPECT_EQ(coded.at(2).field, QStringLiteral("KNO"));

    // Positions count computed columns too, so the code stands at 2, behind the unit and the
    // level.
    const CQords row(QoTableClassOf<CTestCodeTable>());
    EXPECT_EQ(row.GetValueCount(), 7);
    EXPECT_EQ(row.GetUnitPos(), 0);
    EXPECT_EQ(row.GetCodePos(), 2);
    EXPECT_EQ(row.GetParentPos(), 3);
    EXPECT_EQ(row.GetNamePos(), 4);
    EXPECT_EQ(row.GetValue(5).GetType(), QoTypeDouble);
}

namespace {
// Counts how often it is asked for its declaration; with a setting of its own, a class whose
// declaration follows the setting.
class CCountedTable : public CQoTableClass {
public:
    explicit CCountedTable(bool caches)
        : CQoTableClass(QStringLiteral("CCounted"))
        , m_caches(caches)
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        // The counter is mutable because declarations are read through a const method.
        ++asked;
        CQoTableClass::GetColumns(columns);
        columns << Col::Text("KNO", "代码", width).Kind(QoKindCode) << Col::Int("N", "序号").Default(7);
        return int(columns.size());
    }
    bool HasUnitColumn() const override { return units; }
    // False makes the class rebuild its declaration on each use, which is needed when a setting
    // such as units or width can change between two records.
    bool CachesColumns() const override { return m_caches; }
    mutable int asked = 0;
    bool units = false;
    int width = 10;

private:
    bool m_caches;
};
} // namespace

// Records, selects and lookups all start from the declaration: a class builds it once, and a
// class whose declaration follows a setting builds it again every time.
TEST(CQordsShape, TheDeclarationIsBuiltOncePerClass)
{
    const CCountedTable kept(true);
    // Each pass reaches the declaration by several ways: a new record, InitSchema, a column width,
    // a search by name and the full list. With the order text after the loop, they must together
    // leave the counter at 1.
    for (int i = 0; i < 5; ++i) {
        CQords row(kept);
        row.InitSchema();
        EXPECT_EQ(row.GetStr(0), QString());
        EXPECT_EQ(row.GetLong(1), 7);
        EXPECT_EQ(row.GetColumnWidth(0), 10);
        EXPECT_EQ(row.FindColumnByName(QStringLiteral("序号")), 1);
        CQoDbColArray columns;
        EXPECT_EQ(row.GetColumns(columns), 2);
    }
    EXPECT_EQ(kept.GetOrderBy(0), QStringLiteral(" Order By KNO"));
    EXPECT_EQ(kept.asked, 1);
    // A row written does not change the new rows of its class.
    CQords written(kept);
    // GetLong returns a reference, so this writes into the row. If new rows shared their starting
    // values with it, the next one would begin with 9 instead of the declared 7.
    written.GetLong(1) = 9;
    EXPECT_EQ(CQords(kept).GetLong(1), 7);

    CCountedTable following(false);
    CQords before(following);
    EXPECT_EQ(before.GetCodePos(), 0);
    // The settings change between two records of the same class object. The later record must see
    // the unit at 0 and the code moved from 0 to 1; a kept declaration would still give the old
    // positions.
    following.units = true;
    following.width = 20;
    const CQords after(following);
    EXPECT_EQ(after.GetUnitPos(), 0);
    EXPECT_EQ(after.GetCodePos(), 1);
    EXPECT_EQ(after.GetColumnWidth(1), 20);
    EXPECT_EQ(following.GetColumnArray().size(), 3);
}

TEST(CQordsShape, DefaultsKeepTheDeclaredCodeWithinTheirClass)
{
    CQoDbColArray columns;
    columns << CQoDbCol(QStringLiteral("A"), QString(), QoTypeVarWChar, 10, 0, 0, CQov(QStringLiteral("x")))
            << CQoDbCol(QStringLiteral("B"), QString(), QoTypeSmallInt, 0, 0, 0, CQov(QStringLiteral("5")))
            << CQoDbCol(QStringLiteral("C"), QString(), QoTypeLongVarWChar, 10, 0, 0, CQov(QStringLiteral("y")))
            << CQoDbCol(QStringLiteral("D"), QString(), QoTypeCurrency);
    const CQords row(columns);
    // 202 and a text default are of different classes: the default's type wins.
    EXPECT_EQ(row.GetValue(0).GetType(), QoTypeWChar);
    // The small integer column with the text default "5" starts as a text, not as the number 5.
    // The currency column has no default and so keeps its declared type.
    EXPECT_EQ(row.GetValue(1).GetType(), QoTypeWChar);
    EXPECT_EQ(row.GetValue(2).GetType(), QoTypeWChar);
    EXPECT_EQ(row.GetValue(3).GetType(), QoTypeCurrency);
    EXPECT_EQ(row.GetStr(0), QStringLiteral("x"));

    CQoDbColArray sameClass;
    sameClass << CQoDbCol(QStringLiteral("A"), QString(), QoTypeWChar, 10, 0, 0, CQov(QStringLiteral("x")));
    EXPECT_EQ(CQords(sameClass).GetValue(0).GetType(), QoTypeWChar);
}

TEST(CQordsClass, TheTableNameRule)
{
    EXPECT_EQ(CQoLog().GetTableName(), QStringLiteral("QoLog"));
    EXPECT_EQ(CQords(QoTableClassOf<XPlainTable>()).GetTableName(), QStringLiteral("Plain"));
    EXPECT_EQ(CQords().GetTableName(), QStringLiteral("Qords"));
    // The table number is appended to the name; the calls above pass none and get no suffix.
    EXPECT_EQ(CQords(QoTableClassOf<CTestBookTable>()).GetTableName(2), QStringLiteral("TESTBOOK2"));
}

TEST(CQordsClass, RecordsKeepTheirClassInArraysAndCopies)
{
    QList<CQords> rows;
    // The list holds plain CQords elements, so a CQoLog put into it keeps nothing of its C++ type.
    // Its table name and caption must come from the table class stored in the record.
    rows << CQoLog() << CodeRow(QStringLiteral("01"), QStringLiteral("1"), QStringLiteral("甲")) << CQords();
    QList<CQords> copied = rows;
    CQords assigned;
    // Assignment replaces the class as well as the values: this record began without a table class
    // and ends as a code table record. Copy, further down, differs in just this point.
    assigned = copied.at(1);
    EXPECT_EQ(copied.at(0).GetTableName(), QStringLiteral("QoLog"));
    EXPECT_EQ(copied.at(0).GetCaption(), QStringLiteral("操作日志"));
    EXPECT_EQ(TableOf(copied.at(1)), QStringLiteral("TestCode"));
    EXPECT_TRUE(assigned.IsKindOf(QoTableClassOf<CTestCodeTable>()));
    EXPECT_EQ(assigned.GetOrderBy(), QStringLiteral(" Order By KNO,HDO"));

    // Copy takes the row and keeps the class of the record copied into.
    CQoLog log;
    log.Copy(rows.at(1));
    EXPECT_EQ(log.GetTableName(), QStringLiteral("QoLog"));
    // The role positions come along with the row, so the log record now finds a code, which a new
    // CQoLog does not have.
    EXPECT_EQ(log.GetCode(), QStringLiteral("1"));
}

TEST(CQordsClass, ClassesAreFoundByClassOrTableName)
{
    // Registration comes first because the lookups below have nothing but a name to go by.
    QoRegisterTableClasses<CQoLogTable, CTestCodeTable, CTestBookTable, CTestAllTypesTable>();
    CQords record;
    ASSERT_TRUE(CQords::CreateObject(QStringLiteral("CQoLog"), record));
    EXPECT_TRUE(record.IsKindOf(QoTableClassOf<CQoLogTable>()));
    EXPECT_EQ(record.GetValueCount(), 4);

    int nTab = -1;
    // Table names are matched without case, and a name without a number gives table number 0.
    ASSERT_TRUE(CQords::CreateForTable(QStringLiteral("qolog"), record, &nTab));
    EXPECT_EQ(nTab, 0);
    // The name is split into the class's table name and the number: "TestBook2" gives the book
    // table and 2. The number 3 is refused further down, so a number is accepted only if the class
    // has such a table.
    ASSERT_TRUE(CQords::CreateForTable(QStringLiteral("TestBook2"), record, &nTab));
    EXPECT_EQ(nTab, 2);
    EXPECT_TRUE(record.IsKindOf(QoTableClassOf<CTestBookTable>()));

    EXPECT_FALSE(CQords::CreateObject(QStringLiteral("CNoSuchClass"), record));
    EXPECT_FALSE(CQords::CreateForTable(QStringLiteral("TestBook3"), record));
    EXPECT_TRUE(record.IsKindOf(QoTableClassOf<CTestBookTable>()));  // left as it was
}

TEST(CQordsClass, DefaultOrder)
{
    // With a code column the order is the code first and the unit second, the reverse of their
    // places in the declaration.
    EXPECT_EQ(CodeRow(QString(), QString(), QString()).GetOrderBy(), QStringLiteral(" Order By KNO,HDO"));
    // Without code, and for variant 2 without units: the key columns, the unit column among them.
    EXPECT_EQ(CQords(QoTableClassOf<CTestBookTable>()).GetOrderBy(2), QStringLiteral(" Order By HDO,A,B"));
    EXPECT_EQ(CQords(QoTableClassOf<CTestBookTable>()).GetOrderBy(1), QStringLiteral(" Order By HDO"));
    // Without a code or key columns the result is an empty text, which can be appended to a
    // statement as it is.
    EXPECT_EQ(CQords(QoTableClassOf<XPlainTable>()).GetOrderBy(), QString());
    EXPECT_EQ(CQoLog().GetOrderBy(), QStringLiteral(" Order By sT"));
    class CKeysTable : public CQoTableClass {
    public:
        int GetColumns(CQoDbColArray& columns) const override
        {
            // The list is assigned without calling the base, so no unit column is put in front. X
            // is not a key and stays out of the order.
            columns = {Col::Int(QStringLiteral("X"), QString()),
                       Col::Text(QStringLiteral("A"), QString(), 4).Key(),
                       Col::Int(QStringLiteral("B"), QString()).Key()};
            return 3;
        }
    } keys;
    EXPECT_EQ(CQords(keys).GetOrderBy(), QStringLiteral(" Order By A,B"));
}

TEST(CQordsClass, IndexesAndTableDefinition)
{
    const CQoTableDef def = CQords(QoTableClassOf<CTestBookTable>()).BuildTableDef(1);
    EXPECT_EQ(def.name, QStringLiteral("TESTBOOK1"));
    EXPECT_EQ(def.columns.size(), 5);
    ASSERT_EQ(def.indexes.size(), 1);
    // An index name starts with the full table name, number included, so the numbered tables of
    // one class get different index names.
    EXPECT_EQ(def.indexes.at(0).name, QStringLiteral("TESTBOOK1_1"));
    EXPECT_EQ(def.indexes.at(0).columns, QStringList({"HDO", "A", "B"}));
    QList<CQoDbIndex> indexes;
    EXPECT_EQ(CQords(QoTableClassOf<XPlainTable>()).GetIndexes(indexes), 0);

    const CQords book(QoTableClassOf<CTestBookTable>());
    const CQoDbCol unit = book.GetColumnByKind(QoKindUnit);
    // Table 2 of the book class keeps no units, so its unit column is reported as not used; for
    // table 1 the empty text means there is nothing to say.
    EXPECT_EQ(book.GetColumnUseText(nullptr, 2, unit), QStringLiteral("不使用"));
    EXPECT_EQ(book.GetColumnUseText(nullptr, 1, unit), QString());
    const CQords code(QoTableClassOf<CTestCodeTable>());
    EXPECT_EQ(code.GetColumnUseText(nullptr, 0, code.GetColumnByKind(QoKindParent)), QString());
}

TEST(CQordsValues, RoleColumnsAndTheirAbsence)
{
    CQoLog log;
    // A missing role column is handled in three ways: the getter returns an empty text, the setter
    // returns false, and GetCodeData throws because it has no value to return a reference to.
    EXPECT_EQ(log.GetCode(), QString());
    EXPECT_FALSE(log.SetCode(QStringLiteral("1")));
    EXPECT_THROW(log.GetCodeData(), std::invalid_argument);
    // A failed lookup hands back a default-constructed declaration, and that is the unit column.
    // "HDO" therefore does not show that the log has such a column; only the Find methods tell, by
    // returning -1.
    EXPECT_EQ(log.GetFieldNameByKind(QoKindCode), QStringLiteral("HDO"));
    EXPECT_EQ(log.GetColumnByName(QStringLiteral("none")).field, QStringLiteral("HDO"));
    EXPECT_EQ(log.FindColumnByName(QStringLiteral("说明")), 3);
    EXPECT_EQ(log.FindColumnByKind(QoKindOperator), 2);
    EXPECT_EQ(log.GetColumnWidth(3), 200);

    CQords row = CodeRow(QStringLiteral("01"), QStringLiteral("101"), QStringLiteral("办公室"));
    EXPECT_EQ(row.GetCodeData(), QStringLiteral("101"));
    // This writes through the reference into value 4, so GetName and GetStr see the new text.
    row.GetNameData() = QStringLiteral("财务室");
    EXPECT_EQ(row.GetName(), QStringLiteral("财务室"));
    EXPECT_EQ(row.GetStr(4), QStringLiteral("财务室"));
    // The row has seven values, so 0 to 6 are valid and both neighbours of that range must throw.
    EXPECT_THROW(row.GetValue(7), std::invalid_argument);
    EXPECT_THROW(row.GetValue(-1), std::invalid_argument);
    // Typed access does not convert: value 4 holds a text, so asking for a long throws.
    EXPECT_THROW(row.GetLong(4), std::invalid_argument);
    row.GetDouble(5) = 12.5;
    EXPECT_EQ(row.GetValue(5).ToText(), QStringLiteral("12.500000"));
}

TEST(CQordsValues, NegativeNumbersInTextColumns)
{
    CQords row(QoTableClassOf<CTestAllTypesTable>());
    // Column 8 stores a negative number as an empty text and reads that back as -1. This is a rule
    // of the column, not of texts in general: in column 5 the same -1 is stored as "-1", and an
    // empty text there reads as 0.
    row.SetInt(8, -1);
    EXPECT_EQ(row.GetStr(8), QString());
    EXPECT_EQ(row.GetInt(8), -1);
    row.SetInt(8, 12);
    EXPECT_EQ(row.GetStr(8), QStringLiteral("12"));
    EXPECT_EQ(row.GetInt(8), 12);
    // Another text column says nothing special about negatives.
    row.SetInt(5, -1);
    EXPECT_EQ(row.GetStr(5), QStringLiteral("-1"));
    row.GetStr(5).clear();
    EXPECT_EQ(row.GetInt(5), 0);
    row.SetInt(0, -7);
    EXPECT_EQ(row.GetLong(0), -7);
}

TEST(CQordsValues, KeyTemplateKeepsTheLettersNAOfUnitAndCode)
{
    // The unit and the code both contain the letters "NA", which are also the placeholder for the
    // name. Replacing the placeholders one after another over the whole text would turn "KNO(NA)"
    // into "NA01(NA)" and then into "名称01(名称)", so inserted text must not be searched again.
    const CQords row = CodeRow(QStringLiteral("HNA"), QStringLiteral("NA01"), QStringLiteral("名称"));
    EXPECT_EQ(row.ExpandKeyTemplate(QStringLiteral("KNO(NA)")), QStringLiteral("NA01(名称)"));
    EXPECT_EQ(row.ExpandKeyTemplate(QStringLiteral("HDO/KNO/NA/KNO")), QStringLiteral("HNA/NA01/名称/NA01"));
    // Without a code the whole result is empty; otherwise a text like "(x)" would be left over.
    EXPECT_EQ(CodeRow(QStringLiteral("01"), QString(), QStringLiteral("x")).ExpandKeyTemplate(QStringLiteral("KNO(NA)")),
              QString());
}

TEST(CQordsValues, RangesOfValues)
{
    CQords row(QoTableClassOf<CTestAllTypesTable>());
    row.GetLong(0) = 3;
    row.GetDouble(2) = 4.5;
    row.GetStr(5) = QStringLiteral("x");
    EXPECT_TRUE(row.AreValuesEmpty(0, -1));  // a count of 0 or less holds nothing
    EXPECT_FALSE(row.AreValuesEmpty(0, 3));
    EXPECT_TRUE(row.AreValuesEmpty(3, 1));
    EXPECT_FALSE(row.AreValuesEmpty(3, 2));  // a date is never empty

    CQords other = row;
    // Here a count of -1 means up to the end, while for AreValuesEmpty above it means nothing at
    // all. Numbers are added, 3 + 3 = 6 and 4.5 + 4.5 = 9, and texts are joined, "x" and "x" to
    // "xx".
    row.AddValues(other, 0, -1);
    EXPECT_EQ(row.GetLong(0), 6);
    EXPECT_DOUBLE_EQ(row.GetDouble(2), 9.0);
    EXPECT_EQ(row.GetStr(5), QStringLiteral("xx"));

    row.ClearValues(2, -1);  // up to the end
    EXPECT_EQ(row.GetLong(0), 6);
    EXPECT_TRUE(row.GetValue(2).IsEmpty());
    EXPECT_TRUE(row.GetValue(5).IsEmpty());
    // The count is 1, so only value 0 is cleared; the call before started at 2 and left it at 6.
    row.ClearValues(0, 1);
    EXPECT_EQ(row.GetLong(0), 0);

    // 26 columns are the fewest that make indexes 23 to 25 valid. The shorter record at the end of
    // this test throws for the same call.
    CQoDbColArray wide(26, CQoDbCol(QStringLiteral("N"), QString()));
    CQords many(wide);
    many.FillValues23To25(CQov(QStringLiteral("9")));
    EXPECT_EQ(many.GetLong(22), 0);
    EXPECT_EQ(many.GetValue(23).GetType(), QoTypeWChar);  // a text into an integer value retypes it
    EXPECT_EQ(many.GetStr(23), QStringLiteral("9"));
    EXPECT_EQ(many.GetStr(25), QStringLiteral("9"));
    EXPECT_THROW(row.FillValues23To25(CQov()), std::invalid_argument);
}

TEST(CQordsCompare, RecordsAndRecordSets)
{
    const CQords x = CodeRow(QStringLiteral("01"), QStringLiteral("1"), QStringLiteral("甲"));
    const CQords y = CodeRow(QStringLiteral("01"), QStringLiteral("2"), QStringLiteral("乙"));
    CQords xText = x;
    // The records have equal values and differ only in one free text, so the comparison must take
    // in the free texts too.
    xText.Text2() = QStringLiteral("t");
    EXPECT_TRUE(x.IsEqual(CodeRow(QStringLiteral("01"), QStringLiteral("1"), QStringLiteral("甲"))));
    EXPECT_TRUE(x.Differs(y));
    EXPECT_TRUE(x.Differs(xText));
    EXPECT_FALSE(x.IsValueEqual(y, 2));
    EXPECT_TRUE(x.IsValueEqual(y, 0));

    // Each record of the second set needs a partner of its own in the first. One x cannot serve
    // for two, so {x, y} fails against {x, x}, while the extra y in {x, x, y} does no harm.
    EXPECT_FALSE(MatchRecordSets({x, y}, {x, x}));
    EXPECT_TRUE(MatchRecordSets({x, x, y}, {x, x}));
    EXPECT_TRUE(MatchRecordSets({x}, {}));
    EXPECT_FALSE(MatchRecordSets({}, {x}));
}

TEST(CQordsRelations, UnitAndOperatorColumnsReferToTheirTables)
{
    QList<CFieldRalate> relations;
    // Until the application names their tables, the role columns refer to nothing.
    EXPECT_EQ(CodeRow(QString(), QString(), QString()).GetFieldRelations(nullptr, 0, relations), 0);
    EXPECT_EQ(CQoLog().GetFieldRelations(nullptr, 0, relations), 0);

    // From here to the end of the test the unit and operator kinds have tables, so the calls that
    // gave 0 relations above now give some.
    const KindTables named;
    EXPECT_EQ(CodeRow(QString(), QString(), QString()).GetFieldRelations(nullptr, 0, relations), 1);
    EXPECT_EQ(relations.at(0).table, QStringLiteral("QODW"));
    EXPECT_EQ(relations.at(0).field, QStringLiteral("HDO"));
    EXPECT_EQ(relations.at(0).condition, QStringLiteral("HDO<>''"));  // not strict: rows with a unit only
    EXPECT_FALSE(relations.at(0).cascade);
    EXPECT_EQ(relations.at(0).unitField, QStringLiteral("HDO"));

    // Appends to what is there.
    EXPECT_EQ(CQoLog().GetFieldRelations(nullptr, 0, relations), 2);
    EXPECT_EQ(relations.at(1).table, QStringLiteral("Opr"));
    EXPECT_EQ(relations.at(1).field, QStringLiteral("sOp"));
    EXPECT_FALSE(relations.at(1).cascade);

    // GetFieldRelations appends, so the list has to be emptied before the check that nothing is
    // added.
    relations.clear();
    CQords(QoTableClassOf<CTestBookTable>()).GetFieldRelations(nullptr, 2, relations);
    EXPECT_TRUE(relations.isEmpty());  // variant 2 keeps no units
    CQords(QoTableClassOf<CTestBookTable>()).GetFieldRelations(nullptr, 1, relations);
    ASSERT_EQ(relations.size(), 1);
    // Table 1 of the book class takes no condition, in contrast to the code table, whose rows may
    // have an empty unit and are checked only when they have one.
    EXPECT_TRUE(relations.at(0).condition.isEmpty());
}

namespace {
// The rights table's operator rows go with the operator.
class CPwrTable : public CQoTableClass {
public:
    CPwrTable()
        : CQoTableClass(QStringLiteral("CPwr"))
    {
    }
    // This is what turns the operator relation into a cascading one; the log class does not
    // cascade for the same kind of column.
    bool BelongsToOperator(int) const override { return true; }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        columns << Col::Text(QStringLiteral("OPNO"), QString(), 3).Key().Kind(QoKindOperator)
                << Col::Text(QStringLiteral("OPX"), QString(), 3).Kind(QoKindOperator);
        // The flag is set on the element already in the list, because building the declaration
        // with the operator kind would clear it again.
        columns.last().computed = true;  // the constructor makes operator columns stored
        return int(columns.size());
    }
};

// The operators' table, which the others refer to.
class COprTable : public CQoTableClass {
public:
    // The rule for table names makes "Opr" of this, the same name that KindTables gives the
    // operator kind. The referring tables are found through that match.
    COprTable()
        : CQoTableClass(QStringLiteral("COpr"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        columns << Col::Text(QStringLiteral("OPNO"), QStringLiteral("代码"), 3).Kind(QoKindCode);
        return int(columns.size());
    }
};
} // namespace

TEST(CQordsRelations, ReferencingRelationsNameTheReferringTable)
{
    const KindTables named;
    QList<CFieldRalate> relations;
    CQords(QoTableClassOf<CPwrTable>()).GetFieldRelations(nullptr, 0, relations);
    ASSERT_EQ(relations.size(), 1);  // the computed operator column refers to nothing
    EXPECT_TRUE(relations.at(0).cascade);

    // Each entry pairs a table number with a record of the class. The book table refers to units
    // only, so it must not be counted among the tables that refer to an operator.
    const QList<CQoTable> tables = {{0, CQoLog()},
                                    {0, CQords(QoTableClassOf<CPwrTable>())},
                                    {1, CQords(QoTableClassOf<CTestBookTable>())}};
    const CQords opr(QoTableClassOf<COprTable>());
    // The list still holds one relation from the call above and yet ends with two, so this method
    // starts it anew instead of appending. In the results the table is the referring one, where
    // GetFieldRelations names the table referred to.
    EXPECT_EQ(opr.GetReferencingRelations(nullptr, 0, tables, relations), 2);
    EXPECT_EQ(relations.at(0).table, QStringLiteral("QoLog"));
    EXPECT_EQ(relations.at(0).field, QStringLiteral("sOp"));
    EXPECT_FALSE(relations.at(0).cascade);
    EXPECT_EQ(relations.at(1).table, QStringLiteral("Pwr"));
    EXPECT_TRUE(relations.at(1).cascade);

}

namespace {
// A table referring to the code table's codes, kept per unit or not.
class CRefTable : public CQoTableClass {
public:
    CRefTable(const QString& name, bool units)
        : CQoTableClass(name)
        , m_units(units)
    {
    }
    bool HasUnitColumn() const override { return m_units; }
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override
    {
        CQoTableClass::GetFieldRelations(db, nTab, relations);
        // The relation names the table in capitals, while the code table's own name is "TestCode",
        // so the match between them must ignore case.
        relations << CFieldRalate(QStringLiteral("TESTCODE"), QStringLiteral("KM"), QString(), false,
                                  QStringLiteral("DW"), 2);
        return int(relations.size());
    }

private:
    bool m_units;
};
} // namespace

TEST(CQordsRelations, ARowOfOneUnitIsNotReferredToFromTablesWithoutUnits)
{
    const CRefTable perUnit(QStringLiteral("CRefUnit"), true);
    const CRefTable common(QStringLiteral("CRefCommon"), false);
    const QList<CQoTable> tables = {{0, CQords(perUnit)}, {0, CQords(common)}};
    QList<CFieldRalate> relations;
    // A row without a unit can be referred to from both tables. The row of unit "01" further down
    // loses the table that keeps no units, because a reference from there does not say which unit
    // it means.
    EXPECT_EQ(CodeRow(QString(), QStringLiteral("1"), QString()).GetReferencingRelations(nullptr, 0, tables, relations),
              2);
    EXPECT_EQ(relations.at(1).table, QStringLiteral("RefCommon"));
    EXPECT_EQ(relations.at(1).field, QStringLiteral("KM"));
    EXPECT_EQ(relations.at(1).unitField, QStringLiteral("DW"));
    EXPECT_EQ(relations.at(1).kind, 2);
    EXPECT_EQ(CodeRow(QStringLiteral("01"), QStringLiteral("1"), QString())
                  .GetReferencingRelations(nullptr, 0, tables, relations),
              1);
    EXPECT_EQ(relations.at(0).table, QStringLiteral("RefUnit"));
}

TEST(CQordsPeriods, MissingPartsAreDerivedFromTheFinerOnes)
{
    CQoPeriodCols periods;
    // Only the day column exists, so the coarser periods are cut from its front: 20240229 gives
    // 202402 with six characters and 2024 with four. The year is taken from the month expression,
    // hence the nested Left.
    ASSERT_TRUE(CQords(QoTableClassOf<CTestBookTable>()).GetPeriodColumns(nullptr, 1, periods));
    EXPECT_EQ(periods.day, QStringLiteral("D"));
    EXPECT_EQ(periods.month, QStringLiteral("Left(D,6)"));
    EXPECT_EQ(periods.year, QStringLiteral("Left(Left(D,6),4)"));
    EXPECT_TRUE(periods.timeStamp.isEmpty());

    // The failed call also clears what the previous one had filled in, so an old expression cannot
    // be taken for a result.
    EXPECT_FALSE(CQords(QoTableClassOf<XPlainTable>()).GetPeriodColumns(nullptr, 0, periods));
    EXPECT_TRUE(periods.year.isEmpty());

    CQoDbColArray stampOnly;
    stampOnly << Col::Text(QStringLiteral("TS"), QString(), 14).Kind(QoKindTimeStamp);
    class CStampTable : public CQoTableClass {
    public:
        explicit CStampTable(const CQoDbColArray& columns)
            : CQoTableClass(QStringLiteral("CStamp"))
            , m_columns(columns)
        {
        }
        int GetColumns(CQoDbColArray& columns) const override
        {
            // The list is taken over whole, without the base call, so the time stamp is the only
            // column the periods can come from.
            columns = m_columns;
            return int(columns.size());
        }

    private:
        CQoDbColArray m_columns;
    } stamp(stampOnly);
    ASSERT_TRUE(CQords(stamp).GetPeriodColumns(nullptr, 0, periods));
    // From a stamp such as 20240229131415 the first 8 characters are the day, 6 of those the month
    // and 4 of those the year, which gives three nested calls.
    EXPECT_EQ(periods.year, QStringLiteral("Left(Left(Left(TS,8),6),4)"));
    EXPECT_EQ(periods.timeStamp, QStringLiteral("TS"));
}

TEST(CQordsTerms, PlaceholdersTakeTheTablesWords)
{
    const CQoLog log;
    // A placeholder runs from "##" to the next "@". A word the table does not know is removed
    // along with its marks, so "a##unknown@b" becomes "ab".
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"##code@不能为空", "代码不能为空"},
        {"##name@与##imf@：##numna@", "科目名称与账务资料：个"},
        {"a##unknown@b", "ab"},
        {"mail@x ##code@", "mail@x ##code@"},    // an "@" before the first "##" stops
        {"##code@ mail@x", "代码 mail@x"},        // no further "##": stops
        {"##code", "##code"},
        {"##a##code@", ""},                       // the placeholder runs to the first "@"
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(log.ReplaceTerms(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;

    // The same kind of placeholder takes its word from the record's own class, so another class
    // can give another text for it.
    const CQords code = CodeRow(QString(), QString(), QString());
    EXPECT_EQ(code.ReplaceTerms(QStringLiteral("##rds@的##code@")), QStringLiteral("部门的代码"));
}

TEST(CQordsTerms, ErrorsArePinnedToAColumn)
{
    const CQords code = CodeRow(QString(), QString(), QString());
    // The message goes through the replacement of terms, and the error also carries the field
    // found for the kind.
    const CQoColumnError error = code.MakeKindError(0, QStringLiteral("##rds@已存在"), QoKindCode);
    EXPECT_EQ(error.text, QStringLiteral("部门已存在"));
    EXPECT_EQ(error.field, QStringLiteral("KNO"));
    // The log has no code column, so the error falls back to the field of a default-constructed
    // declaration.
    EXPECT_EQ(CQoLog().MakeKindError(0, QStringLiteral("x"), QoKindCode).field, QStringLiteral("HDO"));
    // The name is matched without case, and the error carries the spelling from the declaration.
    EXPECT_EQ(CQoLog().MakeFieldError(0, QStringLiteral("x"), QStringLiteral("snote")).field, QStringLiteral("sNote"));
}

TEST(CQordsAttachments, NumberedOnlyWhenTheyHaveBytes)
{
    // The last three values: the number, the extension and the bytes.
    CQoDbColArray columns;
    columns << CQoDbCol(QStringLiteral("KNO"), QString(), QoTypeWChar, 10, 0, 0, CQov(), false, false, QoKindCode)
            << CQoDbCol(QStringLiteral("XH"), QString(), QoTypeInteger)
            << CQoDbCol(QStringLiteral("EXT"), QString(), QoTypeWChar, 10)
            << CQoDbCol(QStringLiteral("IMG"), QString(), QoTypeLongVarBinary);
    CQords record(columns);
    record.SetCode(QStringLiteral("P1"));
    // The middle item has no bytes and must leave no gap in the numbers: the pdf is third in the
    // list but gets number 2. Its explicit length of 4 keeps the zero byte inside.
    const QList<CQoBlobItem> items = {{CBlob(QByteArray("AAA")), QStringLiteral("jpg")},
                                      {CBlob(), QStringLiteral("bmp")},
                                      {CBlob(QByteArray("CC\0C", 4)), QStringLiteral("pdf")}};
    QList<CQords> records;
    ASSERT_EQ(record.MakeBlobRecords(records, items), 2);
    EXPECT_EQ(records.at(0).GetLong(1), 1);
    EXPECT_EQ(records.at(0).GetStr(2), QStringLiteral("jpg"));
    EXPECT_EQ(records.at(1).GetLong(1), 2);
    EXPECT_EQ(records.at(1).GetStr(2), QStringLiteral("pdf"));
    EXPECT_EQ(records.at(1).GetBinary(3).GetSize(), 4);
    // The values in front of the last three are repeated from the record the call was made on, so
    // each attachment keeps its owner's code.
    EXPECT_EQ(records.at(1).GetCode(), QStringLiteral("P1"));

    QList<CQoBlobItem> back;
    ASSERT_EQ(ExtractBlobItems(record, records, back), 2);
    EXPECT_EQ(back.at(0).bytes, CBlob(QByteArray("AAA")));
    EXPECT_EQ(back.at(1).extension, QStringLiteral("pdf"));
    // Once its bytes are freed, a stored record counts as no attachment and is passed over when
    // the items are read back.
    records[0].GetBinary(3).Free();
    EXPECT_EQ(ExtractBlobItems(record, records, back), 1);
}

TEST(CQordsSearch, FindRecordByValueOrFreeText)
{
    QList<CQords> records;
    // The middle record has a single value and no table class. A search at index 2 has to pass
    // over it, since asking it for that value would throw.
    records << CodeRow(QStringLiteral("01"), QStringLiteral("1"), QStringLiteral("甲"))
            << CQords(QList<CQov>{CQov(QStringLiteral("2"))})
            << CodeRow(QStringLiteral("01"), QStringLiteral("2"), QStringLiteral("乙"));
    records[2].Text1() = QStringLiteral("first");
    records[2].Text2() = QStringLiteral("second");
    records[2].Text3() = QStringLiteral("third");
    EXPECT_EQ(FindRecord(CQov(QStringLiteral("2")), 2, records), 2);  // the short record is skipped
    EXPECT_EQ(FindRecord(CQov(QStringLiteral("2")), 0, records), 1);
    // Negative positions choose a free text, and not in numeric order: -1 is the first text, -2
    // the third and -3 the second. -4 chooses none and finds nothing.
    EXPECT_EQ(FindRecord(CQov(QStringLiteral("first")), -1, records), 2);
    EXPECT_EQ(FindRecord(CQov(QStringLiteral("third")), -2, records), 2);
    EXPECT_EQ(FindRecord(CQov(QStringLiteral("second")), -3, records), 2);
    EXPECT_EQ(FindRecord(CQov(QStringLiteral("first")), -4, records), -1);
    EXPECT_EQ(FindRecord(CQov(QStringLiteral("3")), 2, records), -1);

    CQords found(QoTableClassOf<CTestCodeTable>());
    EXPECT_EQ(found.FindAndCopy(CQov(QStringLiteral("乙")), 4, records), 2);
    EXPECT_EQ(found.GetCode(), QStringLiteral("2"));
    // A miss empties the record's values but keeps its layout, so the code is blank while the
    // count stays at 7.
    EXPECT_EQ(found.FindAndCopy(CQov(QStringLiteral("丙")), 4, records), -1);
    EXPECT_EQ(found.GetCode(), QString());
    EXPECT_EQ(found.GetValueCount(), 7);

    SetFirstValueAll(CQov(QStringLiteral("09")), records);
    EXPECT_EQ(records.at(0).GetUnit(), QStringLiteral("09"));
    EXPECT_EQ(records.at(1).GetValue(0).ToText(), QStringLiteral("09"));
    // The first record has no values, and that stops the whole call: the log behind it keeps its
    // date in value 0 instead of receiving the text.
    QList<CQords> startsEmpty = {CQords(), CQoLog()};
    SetFirstValueAll(CQov(QStringLiteral("09")), startsEmpty);
    EXPECT_EQ(startsEmpty.at(1).GetValue(0).GetClass(), QoTypeFileTime);  // nothing happens
}

TEST(CQordsTextForm, EveryValueComesBack)
{
    CQords row(QoTableClassOf<CTestAllTypesTable>());
    row.Text1() = QStringLiteral("一");
    row.Text2() = QStringLiteral("二");
    row.Text3() = QStringLiteral("三");
    row.GetLong(0) = -42;
    row.GetLong(1) = 1;
    row.GetDouble(2) = 1234.125;
    row.GetDouble(3) = -0.5;
    row.GetDate(4) = QoDateValue::FromDateTime(QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15, 160)));
    row.GetStr(5) = QStringLiteral("文字 a");
    row.GetStr(6) = QStringLiteral("长\n文字");
    // The explicit length of 6 keeps the zero byte and what follows it, so the text form has to
    // carry bytes that are not text.
    row.GetBinary(7) = CBlob(QByteArray("\x89PNG\0\x01", 6));
    row.GetStr(8) = QStringLiteral("7");

    const QString line = row.ToText(QLatin1Char('\t'));
    // The free texts come ahead of the values, in the order first, third, second. FromText has to
    // read them in that same order or the second and third would change places.
    EXPECT_TRUE(line.startsWith(QStringLiteral("一\t三\t二\t-42\t1\t1234.125000\t-0.500000\t2024-02-29 13:14:15.160\t")))
        << qPrintable(line);

    CQords back(QoTableClassOf<CTestAllTypesTable>());
    // A different date is set beforehand, so the comparison fails if FromText leaves the date as
    // it was.
    back.GetDate(4) = QoDateValue::FromDate(QDate(2000, 1, 1));
    back.FromText(line, QLatin1Char('\t'));
    EXPECT_TRUE(back.IsEqual(row)) << qPrintable(back.ToText(QLatin1Char('|')));
    EXPECT_EQ(back.GetDate(4).ToDateTime(), QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15, 160)));
    EXPECT_EQ(back.Text3(), QStringLiteral("三"));

    // A null date comes back null; missing fields read as empty texts.
    row.GetDate(4) = QoDateValue::Null();
    // The record still holds the date read before, so a null status shows that the null was
    // carried over. Another separator is used, which must be the same on both sides.
    back.FromText(row.ToText(QLatin1Char('|')), QLatin1Char('|'));
    EXPECT_EQ(back.GetDate(4).status, QoDateNull);
    // The line has one field only. The missing ones must reset the values left from the previous
    // call: the number to 0, the bytes to empty and the date to null.
    back.FromText(QStringLiteral("a"), QLatin1Char('\t'));
    EXPECT_EQ(back.Text1(), QStringLiteral("a"));
    EXPECT_EQ(back.GetLong(0), 0);
    EXPECT_TRUE(back.GetBinary(7).IsEmpty());
    EXPECT_EQ(back.GetDate(4).status, QoDateNull);
}
