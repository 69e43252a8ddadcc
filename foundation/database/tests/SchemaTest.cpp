/*
 * Exercises the schema calls of the database layer: asking which tables and columns exist, reading
 * column types back, and adding, retyping, clearing and dropping. The engine-parameterised tests
 * create tables through neutral SQL on the fixture's db, call an operation and read the schema or
 * the rows again to see what it really did. Table names such as T and A recur, so each test needs
 * a database that starts without them. The type-name checks are plain functions and need no
 * connection.
 */
#include "foundation/database/SchemaTypes.h"
#include "foundation/database/tests/DbTestFixture.h"

using Schema = EngineTest;
QOLT_ENGINE_SUITE(Schema);

TEST_P(Schema, ExistenceMasksIgnoreCaseAndOwnOneBitPerItem)
{
    ASSERT_TRUE(db.Execute("Create Table A(Y \aLong\b)"));
    ASSERT_TRUE(db.Execute("Create Table B(Z \aLong\b)"));
    ASSERT_TRUE(db.Execute("Create Table SysTab(PY \aLong\b)"));
    // Item n sets bit n, counting from zero: A gives 1, the lacking column B:X leaves 2 unset and
    // SYSTAB gives 4, so 1+4=5. Once X is added the same list yields 7.
    EXPECT_EQ(db.TableOrColumnExists("A;B:X;SYSTAB"), 5);
    ASSERT_TRUE(db.Execute("Alter Table B Add X \aLong\b"));
    EXPECT_EQ(db.TableOrColumnExists("a;b:x;systab"), 7);
    EXPECT_EQ(db.TableOrColumnExists(" SysTab "), 1);
    // An item with a colon and nothing behind it asks for the table.
    EXPECT_EQ(db.TableOrColumnExists("Nope;B:"), 2);
    // An empty item is never reported.
    EXPECT_EQ(db.TableOrColumnExists("A;"), 1);
    EXPECT_EQ(db.TableOrColumnExists("A:Q;C"), 0);
}

TEST_P(Schema, ColumnsComeBackInOneCanonicalForm)
{
    ASSERT_TRUE(db.Execute("Create Table T(KNO \aChar\b(12), N \aLong\b, AMT \aNumeric(15,2)\b, PIC \aImage\b)"));
    CQoDbColArray cols;
    QStringList types;
    ASSERT_EQ(db.GetTableColumns("t", cols, &types), 4);
    EXPECT_EQ(types, QStringList({"varchar(12)", "integer", "numeric(15,2)", "blob"}));
    EXPECT_EQ(cols[0].type, QoTypeWChar);
    EXPECT_EQ(cols[0].width, 12);
    EXPECT_EQ(cols[2].decimals, 2);
    EXPECT_EQ(cols[3].type, QoTypeLongVarBinary);
    int type = 0, size = 0, scale = 0;
    EXPECT_TRUE(db.GetColumnInfo("T", "amt", &type, &size, &scale));
    EXPECT_EQ(size, 15);
    EXPECT_EQ(scale, 2);
    EXPECT_FALSE(db.GetColumnInfo("T", "missing", &type, nullptr, nullptr));
    QStringList ints, nums, texts, bytes;
    QList<int> sizes;
    // The result counts all four columns, while sizes gets an entry just for the text column; the
    // numeric's 15 is not in it.
    EXPECT_EQ(db.GetColumnNamesByKind("T", ints, nums, texts, bytes, &sizes), 4);
    EXPECT_EQ(sizes, QList<int>({12}));
    QStringList names;
    ASSERT_TRUE(db.Execute("Create Table U(X \aLong\b)"));
    EXPECT_EQ(db.GetTableNames(names), 2);
    // Postgres folds unquoted names to lower case and SQLite keeps them as written, hence the
    // common upper case before comparing.
    EXPECT_EQ(names.join(',').toUpper(), "T,U");
}

TEST_P(Schema, AddColumnFillsEveryRowAndRefusesWhatItCannotDeclare)
{
    ASSERT_TRUE(db.Execute("Create Table T(N \aLong\b)"));
    ASSERT_TRUE(db.Execute("Insert Into T(N) Values(1)"));
    EXPECT_TRUE(db.AddColumn("T", "S", QoTypeWChar, 8, 0, QString()));
    EXPECT_TRUE(db.AddColumn("T", "M", QoTypeInteger, 0, 0, QString()));
    EXPECT_EQ(scalar("Select S From T"), "");
    EXPECT_EQ(scalar("Select M From T"), "0");
    // An existing column is left as it is.
    EXPECT_TRUE(db.AddColumn("T", "s", QoTypeInteger, 0, 0, QString()));
    // A double with width 0 but 2 decimals is turned down with the table unchanged: no column D
    // appears, and the refusal raises no message.
    EXPECT_FALSE(db.AddColumn("T", "D", QoTypeDouble, 0, 2, QString()));
    EXPECT_EQ(db.TableOrColumnExists("T:D"), 0);
    EXPECT_TRUE(rec.messages.isEmpty());
    EXPECT_FALSE(db.AddColumn("Nope", "S", QoTypeInteger, 0, 0, QString()));
    EXPECT_EQ(db.GetLastError(), "没有“Nope”表");
    // A name that is not a plain identifier never reaches SQL.
    EXPECT_FALSE(db.AddColumn("T", "X int; drop table T", QoTypeInteger, 0, 0, QString()));
    EXPECT_EQ(db.TableOrColumnExists("T"), 1);
}

TEST_P(Schema, ChangeColumnTypeKeepsValuesAndIndexesOrChangesNothing)
{
    ASSERT_TRUE(db.Execute("Create Table T(K \aLong\b, S \aLong\b)"));
    ASSERT_TRUE(db.Execute("Create Index T1 On T(S)"));
    ASSERT_TRUE(db.Execute("Insert Into T(K,S) Values(1,42)"));
    ASSERT_TRUE(db.ChangeColumnType("T", "S", 10));
    // The integer 42 must come back as the text 42 from the new varchar(10), and the index on S
    // must still cover the column.
    EXPECT_EQ(scalar("Select S From T Where K=1"), "42");
    QStringList indexes;
    EXPECT_EQ(db.GetColumnIndexNames("T", "S", indexes), 1);
    CQoDbColArray cols;
    QStringList types;
    db.GetTableColumns("T", cols, &types);
    EXPECT_EQ(types.join(','), "integer,varchar(10)");
    // A column that is not there: the first steps are undone.
    db.SetErrorText(QString());
    EXPECT_FALSE(db.ChangeColumnType("T", "Missing", 10));
    // The error text was emptied just before, so a text found here comes from the failed change.
    EXPECT_FALSE(db.GetLastError().isEmpty());
    EXPECT_EQ(db.TableOrColumnExists("T:tempField"), 0);
    EXPECT_EQ(db.GetTableColumns("T", cols), 2);
}

TEST_P(Schema, ClearAndDropListsOfTables)
{
    ASSERT_TRUE(db.Execute("Create Table A(N \aLong\b)"));
    ASSERT_TRUE(db.Execute("Create Table B(N \aLong\b)"));
    ASSERT_TRUE(db.Execute("Insert Into A(N) Values(1)"));
    ASSERT_TRUE(db.Execute("Insert Into B(N) Values(1)"));
    // Names are separated by blanks, and the doubled blank must not yield an empty name that fails
    // the call.
    EXPECT_TRUE(db.ClearTables("A  B"));
    EXPECT_EQ(count("A") + count("B"), 0);
    EXPECT_TRUE(db.DropTables("A Missing"));
    // A is gone, so its bit 1 is clear; B was not in the list and keeps bit 2. The unknown name
    // Missing did not make the drop fail.
    EXPECT_EQ(db.TableOrColumnExists("A;B"), 2);
    EXPECT_FALSE(db.ClearTables("B;drop"));
}

TEST_P(Schema, ColumnValuesForAChoiceList)
{
    ASSERT_TRUE(db.Execute("Create Table T(S \aChar\b(20))"));
    for (const char* v : {"x\na", "y\na", "ab", "b"})
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into T(S) Values('%1')").arg(QString::fromUtf8(v))));
    QStringList values;
    QString text = "a";
    EXPECT_EQ(db.FillColumnValues(values, "T", "S", text, -1), 1);
    EXPECT_EQ(values, QStringList({"ab"}));
    // Typed Latin letters match without regard to case on both engines.
    text = "A";
    EXPECT_EQ(db.FillColumnValues(values, "T", "S", text, -1), 1);
    EXPECT_EQ(values, QStringList({"ab"}));
    text = "A";
    // Part 1 is the text after the line break, counted from 0, where -1 took the whole value. Both
    // values with a break give "a", which is listed once, and "ab" has no such part.
    EXPECT_EQ(db.FillColumnValues(values, "T", "S", text, 1), 1);
    EXPECT_EQ(values, QStringList({"a"}));
    text = "q";
    // No value starts with q, so the list falls back to all four values, and the text, passed by
    // reference, is emptied.
    EXPECT_EQ(db.FillColumnValues(values, "T", "S", text, -1), 4);
    EXPECT_TRUE(text.isEmpty());
    text.clear();
    EXPECT_EQ(db.FillColumnValues(values, "T", "S", text, 1), 1);
    EXPECT_EQ(values, QStringList({"a"}));
}

TEST(SchemaTypes, CanonicalFormsAgreeAcrossEngines)
{
    const struct {
        const char* a;
        const char* b;
    } same[] = {
        {"VARCHAR(20)", "character varying(20)"}, {"INTEGER", "integer"}, {"NUMERIC(19,4)", "money"},
        {"BLOB", "bytea"},                        {"DATETIME", "timestamp without time zone"},
        {"SMALLINT", "Bit"},
    };
    for (const auto& s : same)
        EXPECT_EQ(CanonicalSqlType(s.a), CanonicalSqlType(s.b)) << s.a;
    EXPECT_TRUE(IsSqlIdentifier("QoLog_2"));
    for (const char* bad : {"", "1a", "a b", "a;b", "a'b", "名称", "a.b"})
        EXPECT_FALSE(IsSqlIdentifier(bad)) << bad;
}

// A computed column is declared but never stored.
TEST_P(Schema, ATableIsCreatedWithItsStoredColumnsOnly)
{
    // A default-made CQoDbCol already declares the text column HDO, and the last argument true
    // marks X as computed; of the two only HDO may reach the table.
    CQoDbColArray declared{CQoDbCol(), CQoDbCol("X", "x", QoTypeInteger, 0, 0, 0, CQov(), false, true)};
    QString sql;
    BuildCreateTableSql(sql, declared, "T", db.GetDriver());
    ASSERT_TRUE(db.Execute(sql)) << sql.toStdString();
    CQoDbColArray cols;
    ASSERT_EQ(db.GetTableColumns("T", cols), 1);
    EXPECT_EQ(cols[0].field.toUpper(), "HDO");
    EXPECT_EQ(cols[0].type, QoTypeWChar);
    EXPECT_EQ(cols[0].width, declared[0].width);
}
