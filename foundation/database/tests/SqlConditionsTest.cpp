/*
 * Checks the functions that build SQL conditions and literals from values, first as text and then
 * by running them against rows. The builders write neutral SQL whose control-character markers
 * turn into engine syntax later, so the text tests expect markers in the results while the engine
 * tests count matching rows. The common aim is that a value matches only itself, whatever quotes,
 * wildcards, backslashes or marker characters it holds. The last two tests open Postgres databases
 * of their own, with a locale or a server setting that would change the outcome if the code relied
 * on it.
 */
#include "foundation/database/SqlConditions.h"

#include "DbTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(SqlConditions, CombineConditions)
{
    struct Case {
        // Picks the leading word: 0 none, 1 Where, 2 And with a blank before it, 3 Having. With
        // both parts blank even 1 gives an empty text.
        int prefix;
        const char* a;
        const char* b;
        // 2 joins with And, 3 with Or, 4 with Or inside brackets. The brackets matter once the
        // result is combined further, as And binds tighter than Or.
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
    // The Where at the head of w is stripped before the parts are joined, so the result has one
    // Where and not two.
    EXPECT_EQ(CombineConditions(1, w, "C=3", 2), "Where A=1 And B=2 And C=3");
}

TEST(SqlConditions, FieldConditions)
{
    // An empty value stands for both an empty text and Null, and the brackets keep the Or together
    // when the condition is joined with And.
    EXPECT_EQ(MakeEqualCondition("KNO", "", true), "(KNO='' Or KNO Is NULL)");
    // The 1 marker goes on both sides alike: it vanishes on our engines and puts the same '1'
    // before both operands on some others, which leaves the outcome of the comparison as it was.
    EXPECT_EQ(MakeEqualCondition("KNO", "01", true), "\a1\bKNO=\a1\b'01'");
    EXPECT_EQ(MakeEqualCondition("KNO", "FNO", false), "\a1\bKNO=\a1\bFNO");
    EXPECT_EQ(MakeNotEqualCondition("KNO", "01  ", true), "\a1\bKNO<>\a1\b'01'");
    EXPECT_EQ(MakeLikeCondition("KNO", ""), "");
    EXPECT_EQ(MakeLikeCondition("KNO", "01"), "KNO Like '01\a*\b' ESCAPE '\\'");
    EXPECT_EQ(MakeLikeAnyCondition("KNO", {"01", "", "02"}),
              "(KNO Like '01\a*\b' ESCAPE '\\' Or KNO Like '02\a*\b' ESCAPE '\\')");
    // Empty entries are skipped, and with one prefix left neither Or nor brackets are needed. Were
    // the empty one kept, its pattern would match every text.
    EXPECT_EQ(MakeLikeAnyCondition("KNO", {"", "02"}), "KNO Like '02\a*\b' ESCAPE '\\'");
    EXPECT_EQ(MakeInCondition("KNO", "a;;b;a", false), "KNO In ('a','b')");
    EXPECT_EQ(MakeInCondition("KNO", ";;", false), "");
    EXPECT_EQ(MakeInCondition("KNO", "a;b", true), "(KNO Like 'a\a*\b' ESCAPE '\\' Or KNO Like 'b\a*\b' ESCAPE '\\')");
    // Without a field name the length of the date chooses: eight characters compare T directly, a
    // four-character year compares Left(TT,4). A named field is cut in the same way, as in
    // Left(PD,6) for a month.
    EXPECT_EQ(MakeDateCondition("20240131", ">=", ""), "T>='20240131'");
    EXPECT_EQ(MakeDateCondition("2024", "=", ""), "Left(TT,4)='2024'");
    EXPECT_EQ(MakeDateCondition("202401", "<=", "PD"), "Left(PD,6)<='202401'");
    EXPECT_EQ(MakeDateCondition("", "=", "T"), "");
}

TEST(SqlConditions, LiteralsAreEscaped)
{
    EXPECT_EQ(EscapeLiteral("it's [x]", 0), "it''s [x]");
    EXPECT_EQ(EscapeLiteral("it's [x]", 1), "it''s x]");
    // A bracket alone is still dropped in mode 1, and a text with nothing to escape is kept.
    EXPECT_EQ(EscapeLiteral("[x]", 1), "x]");
    EXPECT_EQ(EscapeLiteral("[x]", 0), "[x]");
    EXPECT_EQ(QuoteText("O'Neil"), "'O''Neil'");
    EXPECT_EQ(QuoteText("1221"), "'1221'");
    EXPECT_EQ(QuoteText(""), "''");
    EXPECT_EQ(JoinQuoted({"a", "b'c"}), "'a','b''c'");
    EXPECT_EQ(JoinQuoted({}), "");
    // Two layers at once: wildcards and the backslash get a backslash for the ESCAPE clause, and
    // the quote is doubled for the literal. The result fits only inside quotes followed by that
    // clause.
    EXPECT_EQ(EscapeLikePrefix("5%_a\\'"), "5\\%\\_a\\\\''");
    EXPECT_EQ(MakeEqualCondition("NA", "x' Or '1'='1", true), "\a1\bNA=\a1\b'x'' Or ''1''=''1'");
    EXPECT_EQ(BracketName("  T1 "), "[T1]");
    EXPECT_EQ(BracketName("[T1]"), "[T1]");
    EXPECT_EQ(ToFullWidthQuotes("a'b\"c"), "a＇b＂c");
}

TEST(SqlConditions, MarkerCharactersLeaveTheLiteral)
{
    const QString value = QStringLiteral("k\a*\b");
    // Characters 7 and 8 are spliced in by function calls, so the translator cannot take the
    // value's own asterisk for a wildcard marker. The empty literal at the end is what remains
    // after the last splice.
    EXPECT_EQ(TranslateSqlDialect("KNO=" + QuoteText(value), QoSqlEngine::Sqlite), "KNO='k'||char(7)||'*'||char(8)||''");
    EXPECT_EQ(TranslateSqlDialect("KNO=" + QuoteText(value), QoSqlEngine::Postgres), "KNO='k'||chr(7)||'*'||chr(8)||''");
    // Here the asterisk from the value stays a character while the builder's own marker becomes %.
    // Since || binds tighter than Like, the pieces form one pattern without brackets.
    EXPECT_EQ(TranslateSqlDialect(MakeLikeCondition("KNO", value), QoSqlEngine::Postgres),
              "KNO Like 'k'||chr(7)||'*'||chr(8)||'%' ESCAPE '\\'");
}

TEST(SqlConditions, ScrambleRoundTrip)
{
    const QString plain = QStringLiteral("DSN=books;UID=kj~ 09azAZ!");
    const QString coded = ScrambleText(true, plain);
    EXPECT_NE(coded, plain);
    // One leading character, then three for each source character: 25 characters give 76.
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
    // No database is opened here; quoting and position formats depend on the engine set on the
    // object.
    other.SetEngine(QoSqlEngine::SqlServer);
    // Our engines count characters; the others bytes of the double-byte code page.
    EXPECT_EQ(sqlite.SqlQuote(QStringLiteral("ab中文'x"), 4), "ab中文");
    // The limit counts source characters before quotes are doubled: three are taken, a'b, and four
    // come out.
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
    // For "a" seven of the nine codes match, all but the two starting with x and 中. A bare "%" or
    // "_" matches none, because no code starts with that character.
    struct Like {
        QString prefix;
        int matches;
    } likes[] = {{"a%", 2}, {"a_", 1}, {"a\\", 1}, {"a'", 1}, {"a", 7}, {"x' Or ", 1}, {"中'", 1}, {"%", 0}, {"_", 0}};
    for (const Like& l : likes)
        EXPECT_EQ(count("C", "Where " + MakeLikeCondition("KNO", l.prefix)), l.matches) << l.prefix.toStdString();

    EXPECT_EQ(count("C", "Where " + MakeInCondition("KNO", "a'b;a%b;zz", false)), 2);
    EXPECT_EQ(count("C", "Where " + MakeInCondition("KNO", "a%;a_", true)), 3);
    EXPECT_EQ(count("C", "Where " + MakeNotEqualCondition("KNO", "a'b", true)), codes.size() - 1);
    // Cut to three characters the text is a'b. Cutting after the quote was doubled would leave a''
    // and find no row.
    EXPECT_EQ(count("C", "Where KNO='" + db.SqlQuote("a'bcdef", 3) + "'"), 1);
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
}

// The dialect's marker characters can come with imported or pasted values; there they are
// characters like any other.
TEST_P(ConditionsOnEngine, MarkerCharactersInValuesAreOnlyCharacters)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("Create Table C(KNO \aChar\b(20),NA \aChar\b(40))")));
    const QStringList codes = {"k1", "k\a*\b", "k\a?\b", "k\a", "\b\aMid\b", "k'\a1\b"};
    for (const QString& c : codes)
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into C(KNO,NA) Values(%1,%2)").arg(QuoteText(c), QuoteText(c + "名"))));
    for (const QString& c : codes) {
        EXPECT_EQ(count("C", "Where " + MakeEqualCondition("KNO", c, true)), 1) << c.toStdString();
        EXPECT_EQ(scalar("Select NA From C Where KNO='" + db.SqlQuote(c) + "'"), c + "名") << c.toStdString();
    }
    EXPECT_EQ(count("C", "Where " + MakeInCondition("KNO", "k\a*\b;k1", false)), 2);
    // The prefix of k and character 7 meets three codes: itself and the two longer ones. The code
    // with a quote behind its k is not among them, and no code starts with character 7.
    struct Like {
        QString prefix;
        int matches;
    } likes[] = {{"k\a*\b", 1}, {"k\a?\b", 1}, {"k\a", 3}, {"k", 5}, {"\b", 1}, {"\a", 0}};
    for (const Like& l : likes)
        EXPECT_EQ(count("C", "Where " + MakeLikeCondition("KNO", l.prefix)), l.matches) << l.prefix.toStdString();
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

namespace {

// A typed search text against a column: ASCII letters without regard to case, every other
// character only itself.
void expectOneSearchRule(CQodbs& db)
{
    // ASSERT macros leave just this function, not the calling test, and require it to return void.
    // The database must not hold a table S yet.
    ASSERT_TRUE(db.Execute(QStringLiteral("Create Table S(NA \aChar\b(20))")));
    const QStringList names = {"中A折", "中a折", "中b折", "中ａ折", "中Ａ折", "éa", "Éa", "Ab%c", "aB_c"};
    for (const QString& n : names)
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into S(NA) Values(%1)").arg(QuoteText(n))));
    struct Case {
        QString text;
        bool anywhere;
        QStringList found;
    } cases[] = {
        {"中a", true, {"中A折", "中a折"}},
        {"中A", true, {"中A折", "中a折"}},
        {"a折", true, {"中A折", "中a折"}},
        {"中ａ", true, {"中ａ折"}},
        {"中Ａ", true, {"中Ａ折"}},
        {"é", false, {"éa"}},
        {"ÉA", false, {"Éa"}},
        {"ab%", false, {"Ab%c"}},
        {"AB_", false, {"aB_c"}},
        {"b", false, {}},
        {"b", true, {"Ab%c", "aB_c", "中b折"}},
    };
    for (const Case& c : cases) {
        QStringList found;
        ASSERT_GE(db.QueryColumns("Select NA From S Where " + MakeSearchCondition("NA", c.text, c.anywhere), &found, 1), 0)
            << db.GetLastError().toStdString();
        QStringList expected = c.found;
        // The query has no Order By, so both lists are sorted by QString's own order before
        // comparing.
        std::sort(expected.begin(), expected.end());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected) << c.text.toStdString();
    }
}

} // namespace

TEST_P(ConditionsOnEngine, TypedSearchTextsFollowOneRule)
{
    expectOneSearchRule(db);
    // Only the ASCII a is raised; é and the full-width letter stay.
    EXPECT_EQ(FoldSearchText("中aZéｂ"), "中AZéｂ");
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
}

// A server database whose locale folds more than ASCII letters keeps the same rule.
TEST(PostgresSearch, TheRuleDoesNotFollowTheDatabaseLocale)
{
    QOLT_REQUIRE_PG();
    MessageRecorder rec;
    const QString catalog = QStringLiteral("qolt_search_cutf8");
    // Postgres lets a new database differ in locale from its template only when that template is
    // template0.
    ASSERT_TRUE(PgTestServer::shared().exec(
        "postgres", "CREATE DATABASE " + catalog + " TEMPLATE template0 LC_CTYPE 'C.UTF-8' LC_COLLATE 'C'"));
    CQodbs db(QoDbServer);
    ASSERT_TRUE(db.Open(catalog, PgTestInfo())) << db.GetLastError().toStdString();
    QStringList folded;
    db.QueryColumns(QStringLiteral("Select upper('ａ')"), &folded, 1);
    // Proves the premise: this locale does raise a full-width letter. Without that the shared
    // check would pass here and show nothing new.
    ASSERT_EQ(folded, QStringList{"Ａ"});
    expectOneSearchRule(db);
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
}

// A server that reads backslashes in literals as escapes would let the value "\' Or 1=1 --"
// end its literal early. Each way of turning standard_conforming_strings off before our
// connection starts: our session still reads backslashes as characters, reconnects included.
TEST(PostgresLiterals, BackslashesStayCharactersWhateverTheServerSetting)
{
    QOLT_REQUIRE_PG();
    MessageRecorder rec;
    PgTestServer& server = PgTestServer::shared();
    const QString injected = QStringLiteral("\\' Or 1=1 --");
    const QStringList codes = {"a", "b", "a%b", "a_b", "axb", "a\\b", injected};
    struct Way {
        const char* statement;
        const char* pgOptions;
    } ways[] = {
        {"ALTER DATABASE %1 SET standard_conforming_strings = off", nullptr},
        {"ALTER ROLE %2 IN DATABASE %1 SET standard_conforming_strings = off", nullptr},
        {nullptr, "-c standard_conforming_strings=off"},
    };
    for (const Way& way : ways) {
        // A database per way keeps the settings apart. Database and role settings take effect for
        // sessions started later, so they are made before Open.
        const QString catalog = server.createDatabase();
        ASSERT_FALSE(catalog.isEmpty());
        if (way.statement) {
            ASSERT_TRUE(server.exec("postgres", QString::fromLatin1(way.statement)
                                                     .replace("%1", catalog)
                                                     .replace("%2", server.user())));
        }
        if (way.pgOptions)
            qputenv("PGOPTIONS", way.pgOptions);
        CQodbs db(QoDbServer);
        const bool opened = db.Open(catalog, PgTestInfo());
        // libpq reads PGOPTIONS when it connects. It is removed before the assertion, so that a
        // failed Open does not leave it to later tests.
        qunsetenv("PGOPTIONS");
        ASSERT_TRUE(opened) << db.GetLastError().toStdString();
        // Gives -1 when the query fails, so a failure cannot pass for zero matches.
        const auto count = [&db](const QString& where) {
            QStringList n;
            return db.QueryColumns("Select Count(*) From C Where " + where, &n, 1) == 1 ? n.first().toInt() : -1;
        };
        ASSERT_TRUE(db.Execute(QStringLiteral("Create Table C(KNO \aChar\b(20))")));
        // Rows come in with bound values, as the record layer writes them.
        QSqlQuery insert;
        ASSERT_TRUE(db.PrepareCommand(insert, QStringLiteral("Insert Into C(KNO) Values(?)")));
        for (const QString& c : codes) {
            insert.bindValue(0, c);
            ASSERT_TRUE(db.RunCommand(insert)) << db.GetLastError().toStdString();
        }
        insert = QSqlQuery();

        EXPECT_EQ(count(MakeEqualCondition("KNO", injected, true)), 1);
        EXPECT_EQ(count(MakeEqualCondition("KNO", "a\\b", true)), 1);
        struct Like {
            const char* prefix;
            int matches;
        } likes[] = {{"a%", 1}, {"a_", 1}, {"a\\", 1}, {"a", 5}, {"\\'", 1}};
        for (const Like& l : likes)
            EXPECT_EQ(count(MakeLikeCondition("KNO", l.prefix)), l.matches) << l.prefix;
        // If the literal ended at its inner quote, Or 1=1 would hold for every row; one affected
        // row and six of seven left rule that out.
        ASSERT_TRUE(db.Execute("Delete From C Where " + MakeEqualCondition("KNO", injected, true)));
        EXPECT_EQ(db.GetRowsAffected(), 1);
        EXPECT_EQ(count("KNO<>''"), codes.size() - 1);

        // A new session after a lost connection is pinned as well.
        ASSERT_TRUE(server.exec("postgres",
                                "select pg_terminate_backend(pid) from pg_stat_activity where datname='" + catalog + "'"));
        // The first query after the session was ended has to reconnect by itself and still deliver
        // its result.
        EXPECT_EQ(count(MakeEqualCondition("KNO", "a\\b", true)), 1) << db.GetLastError().toStdString();
        EXPECT_EQ(count(MakeLikeCondition("KNO", "a_")), 1);
        QStringList setting;
        db.QueryColumns("Show standard_conforming_strings", &setting, 1);
        EXPECT_EQ(setting, QStringList{"on"});
    }
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
}
