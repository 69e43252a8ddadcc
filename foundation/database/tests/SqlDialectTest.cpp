/*
 * Pins down how neutral SQL becomes the SQL of each engine. Neutral text carries markers, names
 * between control characters 7 and 8, and some ordinary spellings such as Top, Left and iif that
 * may need rewriting. Text tables fix the exact translation per engine, and the run test then
 * sends such statements through the fixture to show that both of our engines also return the same
 * values. A change to a rewrite therefore has to keep both the expected text and the results.
 */
#include "foundation/database/SqlDialect.h"

#include "DbTestFixture.h"

#include <gtest/gtest.h>

namespace {

// Expected texts are compared exactly, blanks included: the As marker leaves two blanks in "From T
// A". Markers without a meaning on our engines, such as N and 1, vanish.
struct Golden {
    // Top n moves to the end of its own Select as LIMIT n, ahead of the closing bracket of a
    // subquery or a final semicolon. That is why the inner Select of a nested query gets its own
    // LIMIT and the outer one none.
    const char* neutral;
    // SQLite has iif itself, so the call stays. Left and Right get quotes only where a bracket
    // follows, which leaves Left Join alone.
    const char* sqlite;
    // Postgres has no iif, so each call becomes a bracketed CASE, and a nested one lands inside
    // the outer ELSE. Folding adds COLLATE "C", which limits upper to ASCII letters.
    const char* postgres;
};

// Every marker and every rewrite, with what each of our engines reads.
const Golden kGolden[] = {
    {"Select \aN\b'x'", "Select 'x'", "Select 'x'"},
    {"KNO Like 'A\a*\b'", "KNO Like 'A%'", "KNO Like 'A%'"},
    {"KNO Like 'A\a?\b'", "KNO Like 'A_'", "KNO Like 'A_'"},
    {"\aMid\b(KNO,2,3)", "substr(KNO,2,3)", "substr(KNO,2,3)"},
    {"N \aLong\b", "N INTEGER", "N integer"},
    {"NA \aChar\b(10)", "NA VARCHAR(10)", "NA varchar(10)"},
    {"\aUpper\b(NA)", "upper(NA)", "upper(NA)"},
    {"\aLower\b(NA)", "lower(NA)", "lower(NA)"},
    {"\aLen\b(NA)", "length(NA)", "length(NA)"},
    {"PIC \aImage\b", "PIC BLOB", "PIC bytea"},
    {"\aChr\b(65)", "char(65)", "chr(65)"},
    {"\aAsc\b('A')", "unicode('A')", "ascii('A')"},
    {"From T \aAs\b A", "From T  A", "From T  A"},
    {"\a1\bKNO<>\a1\b'x'", "KNO<>'x'", "KNO<>'x'"},
    {"\aUID\b", "UID", "UID"},
    {"\a+(\bKNO\a+\bNA\a+)\b", "KNO||NA", "KNO||NA"},
    {"\aMod(\bN\aMod,\b7\aMod)\b", "N%7", "N%7"},
    {"MY \aNumeric(18,2)\b", "MY NUMERIC(18,2)", "MY numeric(18,2)"},
    {"A \aNumeric(19,4)\b,B \aNumeric(9,0)\b", "A NUMERIC(19,4),B NUMERIC(9,0)", "A numeric(19,4),B numeric(9,0)"},
    {"\aFold(\bNA\aFold)\b Like 'A\a*\b'", "upper(NA) Like 'A%'", "upper(NA COLLATE \"C\") Like 'A%'"},
    // LEFT and RIGHT are keywords in SQLite.
    {"Select Left(KNO,2),right (NA, 1) From T", "Select \"Left\"(KNO,2),\"Right\" (NA, 1) From T",
     "Select Left(KNO,2),right (NA, 1) From T"},
    {"Select A.KNO From A Left Join B On A.KNO=B.KNO", "Select A.KNO From A Left Join B On A.KNO=B.KNO",
     "Select A.KNO From A Left Join B On A.KNO=B.KNO"},
    {"Select Top 3 KNO From T Order By KNO", "Select KNO From T Order By KNO LIMIT 3",
     "Select KNO From T Order By KNO LIMIT 3"},
    {"select distinct top 1 KNO From T;", "select distinct KNO From T LIMIT 1;", "select distinct KNO From T LIMIT 1;"},
    {"Select KNO From T Where N=(Select Top 1 N From U Order By N Desc) Order By KNO",
     "Select KNO From T Where N=(Select N From U Order By N Desc LIMIT 1) Order By KNO",
     "Select KNO From T Where N=(Select N From U Order By N Desc LIMIT 1) Order By KNO"},
    {"Select iif(N>0,'+',iif(N<0,'-','0')) From T", "Select iif(N>0,'+',iif(N<0,'-','0')) From T",
     "Select (CASE WHEN N>0 THEN '+' ELSE (CASE WHEN N<0 THEN '-' ELSE '0' END) END) From T"},
    {"Select IIf(Len(NA)>2, Left(NA,2), NA) From T", "Select IIf(Len(NA)>2, \"Left\"(NA,2), NA) From T",
     "Select (CASE WHEN Len(NA)>2 THEN Left(NA,2) ELSE NA END) From T"},
    // The words in capitals, among characters outside ASCII.
    {"SELECT TOP 2 NA From T Where NA<>'年初余额'", "SELECT NA From T Where NA<>'年初余额' LIMIT 2",
     "SELECT NA From T Where NA<>'年初余额' LIMIT 2"},
    {"Select 科目,IIF(N>0,'正','负') From T", "Select 科目,IIF(N>0,'正','负') From T",
     "Select 科目,(CASE WHEN N>0 THEN '正' ELSE '负' END) From T"},
    // Values are never rewritten.
    {"Select KNO From T Where NA='Left(a) iif(a,b,c) Select Top 1 x'",
     "Select KNO From T Where NA='Left(a) iif(a,b,c) Select Top 1 x'",
     "Select KNO From T Where NA='Left(a) iif(a,b,c) Select Top 1 x'"},
    {"Select KNO From T Where NA='it''s Left(x'", "Select KNO From T Where NA='it''s Left(x'",
     "Select KNO From T Where NA='it''s Left(x'"},
    {"Update T Set NA='a\\b'", "Update T Set NA='a\\b'", "Update T Set NA='a\\b'"},
    // Marker characters inside a literal belong to the value; only the wildcards of a Like
    // pattern act there.
    {"Where NA='\aMid\b(x) \aNumeric(1,0)\b \aN\b' And KNO Like 'k\a*\b'",
     "Where NA='\aMid\b(x) \aNumeric(1,0)\b \aN\b' And KNO Like 'k%'",
     "Where NA='\aMid\b(x) \aNumeric(1,0)\b \aN\b' And KNO Like 'k%'"},
    {"Select \"\aLen\b\" From T Where NA='\a' And N \aMod,\b 2=0", "Select \"\aLen\b\" From T Where NA='\a' And N % 2=0",
     "Select \"\aLen\b\" From T Where NA='\a' And N % 2=0"},
};

QString q(const char* s)
{
    // The tables hold Chinese text as UTF-8 bytes; a Latin-1 conversion would break it.
    return QString::fromUtf8(s);
}

} // namespace

TEST(SqlDialect, GoldenTablesOfOurEngines)
{
    for (const Golden& g : kGolden) {
        EXPECT_EQ(TranslateSqlDialect(q(g.neutral), QoSqlEngine::Sqlite), q(g.sqlite)) << g.neutral;
        // A connection kind must lead to the same dialect as its engine: QoDbLocal to SQLite,
        // QoDbServer to Postgres.
        EXPECT_EQ(TranslateSqlDialect(q(g.neutral), QoDbLocal), q(g.sqlite)) << g.neutral;
        EXPECT_EQ(TranslateSqlDialect(q(g.neutral), QoSqlEngine::Postgres), q(g.postgres)) << g.neutral;
        EXPECT_EQ(TranslateSqlDialect(q(g.neutral), QoDbServer), q(g.postgres)) << g.neutral;
    }
}

TEST(SqlDialect, OtherEnginesKeepTheirDialects)
{
    struct Case {
        QoSqlEngine engine;
        // For Access a case with Else becomes iif with its three parts, while one without Else
        // stays as it is. Engine None leaves even known markers in place.
        const char* in;
        // For MySql a backslash in a literal is doubled, since that engine by default reads it as
        // an escape; our engines keep it single.
        const char* out;
    } cases[] = {
        {QoSqlEngine::Access, "PIC \aImage\b", "PIC LongBinary"},
        {QoSqlEngine::SqlServer, "PIC \aImage\b", "PIC Image"},
        {QoSqlEngine::Access, "\aNumeric(18,2)\b", "Double"},
        {QoSqlEngine::SqlServer, "\aNumeric(18,2)\b", "Numeric(18,2)"},
        {QoSqlEngine::Oracle, "\aNumeric(18,2)\b", "Number(18,2)"},
        {QoSqlEngine::Excel, "\a1\bA<>\a1\bB", "'1'+A<>'1'+B"},
        {QoSqlEngine::Oracle, "\a1\bA=\a1\bB", "'1'||A='1'||B"},
        {QoSqlEngine::Access, "\a1\bA<>\a1\bB", "A<>B"},
        {QoSqlEngine::MySql, "\a+(\bA\a+\bB\a+)\b", "Concat(A,B)"},
        {QoSqlEngine::Oracle, "\aMod(\bA\aMod,\bB\aMod)\b", "Mod(A,B)"},
        {QoSqlEngine::Access, "\aMod(\bA\aMod,\bB\aMod)\b", "A Mod B"},
        {QoSqlEngine::Oracle, "\aN\b'x'", "N'x'"},
        {QoSqlEngine::Access, "case when A>0 then 1 else 0 end", "iif(A>0,1,0)"},
        {QoSqlEngine::Access, "case when A>0 then 1 end", "case when A>0 then 1 end"},
        {QoSqlEngine::MySql, "Where A='x\\y'", "Where A='x\\\\y'"},
        {QoSqlEngine::None, "A Like 'x\a*\b'", "A Like 'x\a*\b'"},
        {QoSqlEngine::None, "\aNumeric(18,2)\b", "\aNumeric(18,2)\b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranslateSqlDialect(q(c.in), c.engine), q(c.out)) << c.in;
    // A text without markers and rewrites passes unchanged on every engine.
    const QString plain = QStringLiteral("Select KNO,NA From QOKM Where HDO='01' Order By KNO");
    // Guards against a rewrite that fires on ordinary SQL: none of these engines may alter the
    // text, not even in its blanks.
    for (QoSqlEngine e : {QoSqlEngine::Sqlite, QoSqlEngine::Postgres, QoSqlEngine::Access, QoSqlEngine::Excel,
                          QoSqlEngine::SqlServer, QoSqlEngine::Oracle, QoSqlEngine::MySql, QoSqlEngine::None})
        EXPECT_EQ(TranslateSqlDialect(plain, e), plain);
}

TEST(SqlDialect, ReplaceMarkerTellsWhetherMarkersRemain)
{
    QString t = QStringLiteral("\aMid\b(A,1) \aLen\b(B)");
    // The text is changed in place. After Mid is replaced the Len marker is still there, so the
    // result is true; after Len none is left, so it is false.
    EXPECT_TRUE(ReplaceMarker(t, QStringLiteral("Mid"), QStringLiteral("substr")));
    EXPECT_FALSE(ReplaceMarker(t, QStringLiteral("Len"), QStringLiteral("length")));
    EXPECT_EQ(t, "substr(A,1) length(B)");
}

// Each translated text runs on both engines and means the same there.
using TranslatedSqlRuns = EngineTest;

TEST_P(TranslatedSqlRuns, MarkersAndRewritesGiveTheSameResults)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("Create Table DT(KNO \aChar\b(10),NA \aChar\b(20),N \aLong\b,"
                                          "MY \aNumeric(18,2)\b,PIC \aImage\b)")));
    // The codes serve the pattern cases: 01 and 0101 both start with 01, while 0 followed by one
    // wildcard character fits only 01 and 02.
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into DT(KNO,NA,N,MY) Values('01','现金',1,1.25)")));
    // The negative N takes the false branch of iif and leaves two rows for N>0. MY adds 3 to the
    // 1.25 above, which gives the 4.25 of the Top 2 sum.
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into DT(KNO,NA,N,MY) Values('0101','库存现金',-2,3)")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into DT(KNO,NA,N,MY) Values('02','银行存款',7,0)")));
    // The ReadText and EndsInReadBlank rows belong together: both must use one set of blanks, so
    // that a text reported with 1 is one that reading shortens. An ideographic space inside a text
    // stays, and Null gives an empty text and 0.
    struct Case {
        // Mid, Len, Val and ReadText are built into neither engine, and the golden rows leave Len
        // as written, so the connection has to supply such functions with equal behaviour on both.
        const char* sql;
        // Edges worth keeping: Right with a length beyond the text, up to 2147483647, gives the
        // whole text, and with 0 an empty one. Instr counts from 1, returns 0 when nothing is
        // found, and with a start of 4 still reports 6, the place in the whole text. Val skips
        // blanks, so ' 1 2' is 12, and gives 0 for a text without a number.
        const char* result;
    } cases[] = {
        {"Select \aMid\b('abcdef',2,3)", "bcd"},
        {"Select Mid('abcdef',3)", "cdef"},
        {"Select Mid('abcdef',2,2)", "bc"},
        {"Select Left('中文abc',3)", "中文a"},
        {"Select Right('abc',2)", "bc"},
        {"Select Right(NA,2) From DT Where KNO='0101'", "现金"},
        {"Select Right('abc',1)", "c"},
        {"Select Right('中文',1)", "文"},
        {"Select Right('abc',0)", ""},
        {"Select Right('abc',5)", "abc"},
        {"Select Right('abc',2147483647)", "abc"},
        {"Select Right('',1)", ""},
        // One row's result kept while the next rows are read.
        {"Select Max(Right(KNO,1)) From DT", "2"},
        {"Select Max(Right(NA,1)) From DT Where KNO<>'02'", "金"},
        {"Select Left('abc',1)", "a"},
        {"Select Mid('abc',3,1)", "c"},
        {"Select \aUpper\b('abc')", "ABC"},
        {"Select \aLower\b('ABC')", "abc"},
        {"Select UCase('abc')", "ABC"},
        {"Select LCase('ABC')", "abc"},
        {"Select \aLen\b('中文a')", "3"},
        {"Select Len(NA) From DT Where KNO='0101'", "4"},
        {"Select \aChr\b(65)", "A"},
        {"Select \aAsc\b('A')", "65"},
        {"Select \a+(\bKNO\a+\b'-'\a+\bNA\a+)\b From DT Where KNO='01'", "01-现金"},
        {"Select \aMod(\bN\aMod,\b3\aMod)\b From DT Where KNO='02'", "1"},
        {"Select iif(N>0,'正','负') From DT Where KNO='0101'", "负"},
        {"Select Instr('abcabc','c')", "3"},
        {"Select Instr(4,'abcabc','c')", "6"},
        {"Select Instr('abc','x')", "0"},
        // A text as a record's reading gives it: the blanks at its end dropped, a missing one
        // empty, a character of two, three or four bytes whose last bytes are a blank's not
        // taken for one.
        {"Select ReadText('ab ')||'|'", "ab|"},
        {"Select ReadText('ab')||'|'", "ab|"},
        {"Select ReadText(' a b')||'|'", " a b|"},
        {"Select ReadText('')||'|'", "|"},
        {"Select ReadText(Null)||'|'", "|"},
        {"Select ReadText('   ')||'|'", "|"},
        {"Select ReadText('中文\u3000')||'|'", "中文|"},
        {"Select ReadText('a\t \u00a0\u0085\u2028\u3000 ')||'|'", "a|"},
        {"Select ReadText('a\u3000b')||'|'", "a\u3000b|"},
        {"Select ReadText('\u5000')||'|'", "\u5000|"},
        {"Select ReadText('caf\u00e9 \u00a0')||'|'", "caf\u00e9|"},
        {"Select ReadText('a \U0001F600')||'|'", "a \U0001F600|"},
        {"Select ReadText(NA)||'|' From DT Where KNO='01'", "现金|"},
        {"Select Count(*) From DT Where ReadText(NA)<>NA", "0"},
        // And whether it ends in such a blank.
        {"Select EndsInReadBlank('ab ')", "1"},
        {"Select EndsInReadBlank('中文\u3000')", "1"},
        {"Select EndsInReadBlank('ab')", "0"},
        {"Select EndsInReadBlank('a\u3000b')", "0"},
        {"Select EndsInReadBlank('\u5000')", "0"},
        {"Select EndsInReadBlank('a \U0001F600')", "0"},
        {"Select EndsInReadBlank('')", "0"},
        {"Select EndsInReadBlank(Null)", "0"},
        {"Select Sum(EndsInReadBlank(NA)) From DT", "0"},
        {"Select Val('12.5元')", "12.5"},
        {"Select Val(' 1 2')", "12"},
        {"Select Val('abc')", "0"},
        {"Select Top 1 KNO From DT Order By KNO Desc", "02"},
        {"Select Count(*) From DT Where KNO Like '01\a*\b'", "2"},
        {"Select Count(*) From DT Where KNO Like '0\a?\b'", "2"},
        {"Select Count(*) From DT Where \a1\bKNO<>\a1\b'01'", "2"},
        {"Select Sum(MY) From DT Where KNO In (Select Top 2 KNO From DT Order By KNO)", "4.25"},
        {"Select Count(*) From DT \aAs\b D Where D.N>0", "2"},
    };
    for (const Case& c : cases) {
        const QString value = scalar(q(c.sql));
        // Numbers come back as each engine writes them (4.25 or 4.2500).
        bool valueIsNumber = false, expectedIsNumber = false;
        const double v = value.toDouble(&valueIsNumber);
        const double e = q(c.result).toDouble(&expectedIsNumber);
        // An empty result is not a number, so those cases take the text comparison, as does any
        // mix of number and text.
        if (valueIsNumber && expectedIsNumber)
            EXPECT_DOUBLE_EQ(v, e) << c.sql;
        else
            EXPECT_EQ(value, q(c.result)) << c.sql << " -> " << TranslateSqlDialect(q(c.sql), kind).toStdString();
    }
    // The values alone would not show a query that succeeds but also raises a message.
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
}

QOLT_ENGINE_SUITE(TranslatedSqlRuns);
