#include "foundation/database/SqlConditions.h"

#include "DbTestFixture.h"

#include <gtest/gtest.h>

TEST(SqlConditions, CombineConditions)
{
    struct Case {
        int prefix;
        const char* a;
        const char* b;
        int join;
        const char* result;
    } cases[] = {
        {1, "", "", 2, ""},
        {1, "  ", "\t", 4, ""},
        {1, "Where A=1", "and B=2", 2, "Where A=1 And B=2"},
        {1, "Where A=1", "and B=2", 4, "Where (A=1 Or B=2)"},
        {1, "A=1", "B=2", 3, "Where A=1 Or B=2"},
        {0, "A=1", "", 2, "A=1"},
        {2, "", " B=2 ", 2, " And B=2"},
        {3, "Having Count(*)>1", "", 2, "Having Count(*)>1"},
        // "Where " is tested before "And ", so only "And " goes.
        {0, "And Where A=1", "", 2, "Where A=1"},
        {0, "where Or A=1", "", 2, "A=1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CombineConditions(c.prefix, c.a, c.b, c.join), QString::fromUtf8(c.result)) << c.a << " | " << c.b;
    // A result feeds a further call.
    const QString w = CombineConditions(1, "A=1", "B=2", 2);
    EXPECT_EQ(CombineConditions(1, w, "C=3", 2), "Where A=1 And B=2 And C=3");
}

TEST(SqlConditions, FieldConditions)
{
    EXPECT_EQ(MakeEqualCondition("KNO", "", true), "(KNO='' Or KNO Is NULL)");
    EXPECT_EQ(MakeEqualCondition("KNO", "01", true), "\a1\bKNO=\a1\b'01'");
    EXPECT_EQ(MakeEqualCondition("KNO", "FNO", false), "\a1\bKNO=\a1\bFNO");
    EXPECT_EQ(MakeNotEqualCondition("KNO", "01  ", true), "\a1\bKNO<>\a1\b'01'");
    EXPECT_EQ(MakeLikeCondition("KNO", ""), "");
    EXPECT_EQ(MakeLikeCondition("KNO", "01"), "KNO Like '01\a*\b' ESCAPE '\\'");
    EXPECT_EQ(MakeLikeAnyCondition("KNO", {"01", "", "02"}),
              "(KNO Like '01\a*\b' ESCAPE '\\' Or KNO Like '02\a*\b' ESCAPE '\\')");
    EXPECT_EQ(MakeLikeAnyCondition("KNO", {"", "02"}), "KNO Like '02\a*\b' ESCAPE '\\'");
    EXPECT_EQ(MakeInCondition("KNO", "a;;b;a", false), "KNO In ('a','b')");
    EXPECT_EQ(MakeInCondition("KNO", ";;", false), "");
    EXPECT_EQ(MakeInCondition("KNO", "a;b", true), "(KNO Like 'a\a*\b' ESCAPE '\\' Or KNO Like 'b\a*\b' ESCAPE '\\')");
    EXPECT_EQ(MakeDateCondition("20240131", ">=", ""), "T>='20240131'");
    EXPECT_EQ(MakeDateCondition("2024", "=", ""), "Left(TT,4)='2024'");
    EXPECT_EQ(MakeDateCondition("202401", "<=", "PD"), "Left(PD,6)<='202401'");
    EXPECT_EQ(MakeDateCondition("", "=", "T"), "");
}

TEST(SqlConditions, LiteralsAreEscaped)
{
    EXPECT_EQ(EscapeLiteral("it's [x]", 0), "it''s [x]");
    EXPECT_EQ(EscapeLiteral("it's [x]", 1), "it''s x]");
    EXPECT_EQ(QuoteText("O'Neil"), "'O''Neil'");
    EXPECT_EQ(JoinQuoted({"a", "b'c"}), "'a','b''c'");
    EXPECT_EQ(JoinQuoted({}), "");
    EXPECT_EQ(EscapeLikePrefix("5%_a\\'"), "5\\%\\_a\\\\''");
    EXPECT_EQ(MakeEqualCondition("NA", "x' Or '1'='1", true), "\a1\bNA=\a1\b'x'' Or ''1''=''1'");
    EXPECT_EQ(BracketName("  T1 "), "[T1]");
    EXPECT_EQ(BracketName("[T1]"), "[T1]");
    EXPECT_EQ(ToFullWidthQuotes("a'b\"c"), "a＇b＂c");
}

TEST(SqlConditions, ScrambleRoundTrip)
{
    const QString plain = QStringLiteral("DSN=books;UID=kj~ 09azAZ!");
    const QString coded = ScrambleText(true, plain);
    EXPECT_NE(coded, plain);
    EXPECT_EQ(coded.size(), 1 + 3 * plain.size());
    EXPECT_EQ(ScrambleText(false, coded), plain);
    EXPECT_EQ(ScrambleText(false, QStringLiteral("plain text")), "plain text");
    EXPECT_EQ(ScrambleText(false, ScrambleText(true, QString())), "");
}

TEST(SqlConditions, QuotingAndPositionDependOnTheEngine)
{
    CQodbs sqlite(QoDbLocal);
    CQodbs pg(QoDbServer);
    CQodbs other(5);
    other.SetEngine(QoSqlEngine::SqlServer);
    // Our engines count characters; the others bytes of the double-byte code page.
    EXPECT_EQ(sqlite.SqlQuote(QStringLiteral("ab中文'x"), 4), "ab中文");
    EXPECT_EQ(pg.SqlQuote(QStringLiteral("a'b|c"), 3), "a''b");
    EXPECT_EQ(pg.SqlQuote(QStringLiteral("a|b"), -1), "a|b");
    EXPECT_EQ(other.SqlQuote(QStringLiteral("ab中文"), 4), "ab中");
    EXPECT_EQ(sqlite.FormatInstr("'('", "MRYCK"), "Instr(MRYCK,'(')");
    EXPECT_EQ(pg.FormatInstr("'('", "MRYCK"), "Instr(MRYCK,'(')");
    EXPECT_EQ(other.FormatInstr("'('", "MRYCK"), "CharIndex('(',MRYCK)");
}

// Quotes, wildcards and the escape character inside codes match only themselves.
using ConditionsOnEngine = EngineTest;

TEST_P(ConditionsOnEngine, LiteralsRoundTripAndMatchOnlyThemselves)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("Create Table C(KNO \aChar\b(20),NA \aChar\b(40))")));
    const QStringList codes = {"a'b", "a%b", "a%bc", "a_b", "axb", "a\\b", "ab", "x' Or '1'='1", "中'文"};
    for (const QString& c : codes)
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into C(KNO,NA) Values(%1,%2)").arg(QuoteText(c), QuoteText(c + "名"))));

    for (const QString& c : codes) {
        EXPECT_EQ(count("C", "Where " + MakeEqualCondition("KNO", c, true)), 1) << c.toStdString();
        EXPECT_EQ(scalar("Select NA From C Where " + MakeEqualCondition("KNO", c, true)), c + "名");
    }
    struct Like {
        QString prefix;
        int matches;
    } likes[] = {{"a%", 2}, {"a_", 1}, {"a\\", 1}, {"a'", 1}, {"a", 7}, {"x' Or ", 1}, {"中'", 1}, {"%", 0}, {"_", 0}};
    for (const Like& l : likes)
        EXPECT_EQ(count("C", "Where " + MakeLikeCondition("KNO", l.prefix)), l.matches) << l.prefix.toStdString();

    EXPECT_EQ(count("C", "Where " + MakeInCondition("KNO", "a'b;a%b;zz", false)), 2);
    EXPECT_EQ(count("C", "Where " + MakeInCondition("KNO", "a%;a_", true)), 3);
    EXPECT_EQ(count("C", "Where " + MakeNotEqualCondition("KNO", "a'b", true)), codes.size() - 1);
    EXPECT_EQ(count("C", "Where KNO='" + db.SqlQuote("a'bcdef", 3) + "'"), 1);
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
}

TEST_P(ConditionsOnEngine, DateConditionsCompareLeadingCharacters)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("Create Table V(T \aChar\b(8),TT \aChar\b(14))")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into V(T,TT) Values('20240131','20240131120000')")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into V(T,TT) Values('20240201','20240201080000')")));
    EXPECT_EQ(count("V", "Where " + MakeDateCondition("20240131", "<=", "")), 1);
    EXPECT_EQ(count("V", "Where " + MakeDateCondition("202402", "=", "")), 1);
    EXPECT_EQ(count("V", "Where " + MakeDateCondition("2024", "=", "")), 2);
}

QOLT_ENGINE_SUITE(ConditionsOnEngine);
