/*
 * Checks how lists of codes become SQL conditions, first by their text and then by the rows they
 * select. BuildFieldMatchSql tests one column against a list, BuildAuxCodeSql spreads an account
 * text over several columns, and BuildBookFilterSql combines the conditions on unit, openings and
 * data type. The first two rewrite their argument in place and report success by their result. The
 * fixture then runs such conditions on a small table and compares the ids, so a text that looks
 * right but does not run is noticed too.
 */
#include "calculator/LedgerConditions.h"

#include "foundation/database/SqlConditions.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

namespace {

// A Like test as the builders write it.
QString like(const char* column, const char* code)
{
    // The \a and \b are control characters that enclose the wildcard, which keeps it apart from
    // the characters of the code. One arg call fills both places, so a percent sign in the code is
    // not read as a place marker.
    return QStringLiteral("%1 Like '%2\a*\b' ESCAPE '\\'").arg(QLatin1String(column), QString::fromUtf8(code));
}

} // namespace

TEST(LedgerConditions, FieldMatchTexts)
{
    struct Case {
        const char* values;
        bool parents;
        QString expected;
    };
    // Empty pieces are skipped, and brackets come only with more than one test: "01;;02" gives a
    // bracketed pair, "01" stays bare. A list without codes gives no condition and still succeeds.
    // With parents set, a further test finds shorter codes that begin the wanted one: for 5040101
    // and a column holding 504, the first 3 characters are 504 and match.
    const Case cases[] = {
        {"01;;02", false, u'(' + like("HDO", "01") + QStringLiteral(" Or ") + like("HDO", "02") + u')'},
        {"01", false, like("HDO", "01")},
        {"01", true, u'(' + like("HDO", "01") + QStringLiteral(" Or \aMid\b('01',1,\aLen\b(rtrim(HDO)))=rtrim(HDO))")},
        {"", false, QString()},
        {";;", true, QString()},
        // Quotes doubled, wildcards of the code escaped, "?" the one-character wildcard.
        {"5'0", false, like("HDO", "5''0")},
        {"5%_\\", false, like("HDO", "5\\%\\_\\\\")},
        {"504??01", false, like("HDO", "504\a?\b\a?\b01")},
        {"0'1", true, u'(' + like("HDO", "0''1") + QStringLiteral(" Or \aMid\b('0''1',1,\aLen\b(rtrim(HDO)))=rtrim(HDO))")},
    };
    for (const Case& c : cases) {
        QString values = QString::fromUtf8(c.values);
        QString message;
        EXPECT_TRUE(BuildFieldMatchSql(values, QStringLiteral("HDO"), &message, c.parents)) << c.values;
        EXPECT_EQ(values, c.expected) << c.values;
        // The message is filled on success as well, so a caller must go by the result and not by
        // whether there is a text.
        EXPECT_EQ(message, QStringLiteral("未指定字段名"));
    }
    QString values = QStringLiteral("01");
    QString message;
    EXPECT_TRUE(BuildFieldMatchSql(values, &message, QStringLiteral("a.HDO")));
    EXPECT_EQ(values, like("a.HDO", "01"));
    // The assignment yields values itself, so it can be reset and passed by reference in one step.
    // A null message pointer is accepted.
    EXPECT_TRUE(BuildFieldMatchSql(values = QStringLiteral("01"), nullptr, QStringLiteral("HDO")));
}

TEST(LedgerConditions, FieldMatchRefusesAMissingOrStrangeColumn)
{
    // The column goes into the condition unquoted, so these are refused while a qualified name
    // such as a.HDO passes above. A refusal leaves the codes as they came and overwrites the old
    // message.
    for (const char* column : {"", "HDO;Drop Table X", "HDO Or 1=1", "HDO'", "."}) {
        QString values = QStringLiteral("01;02");
        QString message = QStringLiteral("stale");
        EXPECT_FALSE(BuildFieldMatchSql(values, QString::fromUtf8(column), &message, false)) << column;
        EXPECT_EQ(values, QStringLiteral("01;02"));
        EXPECT_EQ(message, QStringLiteral("未指定字段名"));
    }
}

TEST(LedgerConditions, AccountTextConditions)
{
    struct Case {
        const char* text;
        bool ok;
        QString expected;
        const char* message;
    };
    // Codes before the first backslash belong to KNO. After a backslash the letter picks the
    // column by its distance from A, so A is K0, B is K1 and E is K4, and a list may follow. The
    // tests come out in column order: K0 stands before K4 although E201 was written first. P would
    // be K15, which is out of range, and the text then stays unchanged.
    const Case cases[] = {
        {"504;501\\E201\\A01", true,
         QStringLiteral("((") + like("KNO", "504") + QStringLiteral(" Or ") + like("KNO", "501") + QStringLiteral(") And ")
             + like("K0", "01") + QStringLiteral(" And ") + like("K4", "201") + u')',
         "未指定字段名"},
        {"1001", true, like("KNO", "1001"), "未指定字段名"},
        {"", true, QString(), "未指定字段名"},
        {"\\B3", true, like("K1", "3"), "未指定字段名"},
        {"\\A1;2", true, u'(' + like("K0", "1") + QStringLiteral(" Or ") + like("K0", "2") + u')', "未指定字段名"},
        {"1001\\P01", false, QStringLiteral("1001\\P01"), "辅助科目字段名序数超界"},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.text);
        QString message;
        EXPECT_EQ(BuildAuxCodeSql(text, &message), c.ok) << c.text;
        EXPECT_EQ(text, c.expected) << c.text;
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.text;
    }
}

TEST(LedgerConditions, BookFilterTexts)
{
    const QString unit02 = like("HB", "02");
    struct Case {
        // A prefix of 1 puts Where in front and 2 puts And, but an empty condition gets neither.
        // With selection 1 and openingForm 0, dataType 0 or 1 is compared with jc, and -1 leaves
        // that test out.
        int prefix, dataType, selection;
        const char* unit;
        int openingForm, sides;
        QString expected;
    };
    // A selection of -1 works in two ways. With openingForm 1 it negates the whole condition of
    // the unit; with openingForm 0 it takes the rows without a unit together with those of the
    // given one, and needs no condition when none is given.
    const Case cases[] = {
        {0, 0, 0, "", 1, 0, QStringLiteral("(ye<>'0' Or HB='')")},
        {0, 0, 1, "02", 1, 0, unit02 + QStringLiteral(" And (Ye<>'0' Or F>0)")},
        {0, 0, -1, "02", 1, 0, QStringLiteral("Not(") + unit02 + QStringLiteral(" And (Ye<>'0' Or F>0))")},
        {0, 0, 1, "02", 1, 1, unit02},
        {0, 0, 1, "", 1, 1, QStringLiteral("HB<>''")},
        {0, 1, 0, "02", 0, 0, QStringLiteral("HB=''")},
        {0, 1, 1, "", 0, 0, QStringLiteral("jc='1' And HB<>''")},
        {0, -1, 1, "02", 0, 0, unit02},
        {0, 1, -1, "", 0, 0, QString()},
        {0, 1, -1, "02", 0, 0, QStringLiteral("(HB='' Or ") + unit02 + u')'},
        {1, 1, 1, "", 0, 0, QStringLiteral("Where jc='1' And HB<>''")},
        {1, 1, -1, "", 0, 0, QString()},
        {2, 0, 0, "", 0, 0, QStringLiteral(" And HB=''")},
        {0, 0, 1, "0'2%", 0, 0, QStringLiteral("jc='0' And ") + like("HB", "0''2\\%")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildBookFilterSql(c.prefix, c.dataType, c.selection, QString::fromUtf8(c.unit), c.openingForm, c.sides),
                  c.expected)
            << c.prefix << ' ' << c.dataType << ' ' << c.selection << ' ' << c.unit << ' ' << c.openingForm << ' ' << c.sides;
    }
}

// The conditions run against rows on both engines: codes with quotes and wildcard characters
// match only themselves and break no statement.
class LedgerConditionRows : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so without
        // this check the statements below would still run.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(db.Execute(QStringLiteral("Create Table LCT (ID integer, KNO varchar(20), K0 varchar(20), "
                                              "K4 varchar(20), HB varchar(20), ye varchar(1), F integer, jc varchar(1))")));
        struct Row {
            int id;
            const char *kno, *k0, *k4, *hb, *ye;
            int f;
            const char* jc;
        };
        // Rows 6, 7, 8 and 11 hold a quote or a character with a meaning in Like. Row 9 is the
        // counter-check: 5091 and 0x would answer to "50_" and "0_" if the underscore still acted
        // as a wildcard. Row 10 is a parent code of rows 1 to 3.
        const Row rows[] = {
            {1, "5040101", "01", "201", "", "0", 1, "0"},
            {2, "5040201", "0101", "2019", "02", "0", -1, "0"},
            {3, "50401", "02", "201", "0201", "1", -1, "1"},
            {4, "501", "01", "201", "03", "1", 1, "1"},
            {5, "5010", "01", "202", "", "1", 1, "0"},
            {6, "504'1", "", "", "0'2", "0", 1, "0"},
            {7, "50%1", "", "", "0%", "1", 1, "1"},
            {8, "50_1", "", "", "0_", "1", 1, "1"},
            {9, "5091", "", "", "0x", "1", 1, "1"},
            {10, "504", "", "", "", "1", 1, "0"},
            {11, "50\\1", "", "", "", "1", 1, "0"},
        };
        for (const Row& r : rows) {
            // Joined, not formatted: the codes hold "%" and must reach the row as they are.
            const QString sql = QStringLiteral("Insert Into LCT Values (") + QString::number(r.id) + u','
                + QuoteText(QString::fromUtf8(r.kno)) + u',' + QuoteText(QString::fromUtf8(r.k0)) + u','
                + QuoteText(QString::fromUtf8(r.k4)) + u',' + QuoteText(QString::fromUtf8(r.hb)) + u','
                + QuoteText(QString::fromUtf8(r.ye)) + u',' + QString::number(r.f) + u','
                + QuoteText(QString::fromUtf8(r.jc)) + u')';
            ASSERT_TRUE(db.Execute(sql)) << r.id;
        }
    }

    // The ids the condition selects, in order, or "error".
    QString ids(const QString& condition)
    {
        QStringList col;
        // No condition means no Where. A filter built with prefix 1 brings its own and is known by
        // its first letter, which works because no column here starts with W.
        const QString where = condition.isEmpty() ? QString() : (condition.startsWith(u'W') ? condition : QStringLiteral("Where ") + condition);
        const int n = db.QueryColumns(QStringLiteral("Select ID From LCT ") + where + QStringLiteral(" Order By ID"), &col, 1);
        // A failed statement must differ from one that finds nothing, as an empty text is an
        // expected result below.
        return n < 0 ? QStringLiteral("error") : col.join(u',');
    }

    QString match(const char* values, const char* column = "KNO", bool parents = false)
    {
        QString c = QString::fromUtf8(values);
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns a QString.
        EXPECT_TRUE(BuildFieldMatchSql(c, QString::fromUtf8(column), nullptr, parents));
        return ids(c);
    }

    QString account(const char* text)
    {
        QString c = QString::fromUtf8(text);
        EXPECT_TRUE(BuildAuxCodeSql(c, nullptr));
        return ids(c);
    }
};

TEST_P(LedgerConditionRows, CodesMatchOnlyThemselves)
{
    // The closing wildcard may stand for nothing, so row 10, 504 itself, is found beside its
    // continuations.
    EXPECT_EQ(match("504"), QStringLiteral("1,2,3,6,10"));
    EXPECT_EQ(match("50401;501"), QStringLiteral("1,3,4,5"));
    EXPECT_EQ(match("504??01"), QStringLiteral("1,2"));
    // The ? takes any one character, in row 6 the quote. Row 2 drops out because 5040201 has a 2
    // where the 1 is wanted.
    EXPECT_EQ(match("504?1"), QStringLiteral("1,3,6"));
    EXPECT_EQ(match("504'"), QStringLiteral("6"));
    EXPECT_EQ(match("50%"), QStringLiteral("7"));
    EXPECT_EQ(match("50_"), QStringLiteral("8"));
    EXPECT_EQ(match("50\\"), QStringLiteral("11"));
    EXPECT_EQ(match("0'2", "HB"), QStringLiteral("6"));
    // The quotes stay inside the literal, so the whole text is one code, and no row has it.
    EXPECT_EQ(match("x' Or '1'='1"), QString());
    // The parents of 5040101 (and its own continuations).
    EXPECT_EQ(match("5040101", "KNO", true), QStringLiteral("1,3,10"));
    // The quote is doubled in the parent test too: the first 3 characters of 504'1 are 504, so row
    // 10 joins row 6.
    EXPECT_EQ(match("504'1", "KNO", true), QStringLiteral("6,10"));
}

TEST_P(LedgerConditionRows, AccountTextsSelectTheirRows)
{
    // The account codes give rows 1 to 6 and 10. K0 from 01 removes rows 3, 6 and 10, and K4 from
    // 201 removes row 5 with its 202.
    EXPECT_EQ(account("504;501\\E201\\A01"), QStringLiteral("1,2,4"));
    EXPECT_EQ(account("501\\E201\\A01"), QStringLiteral("4"));
    EXPECT_EQ(account("504\\E201"), QStringLiteral("1,2,3"));
    EXPECT_EQ(account("\\A01;02\\E2019"), QStringLiteral("2"));
    EXPECT_EQ(account("504??01\\A01"), QStringLiteral("1,2"));
    EXPECT_EQ(account(""), QStringLiteral("1,2,3,4,5,6,7,8,9,10,11"));
}

TEST_P(LedgerConditionRows, BookFiltersSelectTheirRows)
{
    // Everything but the openings that carry a related unit.
    EXPECT_EQ(ids(BuildBookFilterSql(1, 0, 0, QString(), 1, 0)), QStringLiteral("1,3,4,5,7,8,9,10,11"));
    // Related unit 02: its rows, of its openings only the debit ones; or all others.
    EXPECT_EQ(ids(BuildBookFilterSql(1, 0, 1, QStringLiteral("02"), 1, 0)), QStringLiteral("3"));
    // Rows 2 and 3 belong to unit 02, since 0201 continues it. Row 2 has ye 0 and F -1 and fails
    // the inner test, so the negation brings it back and leaves out row 3 alone.
    EXPECT_EQ(ids(BuildBookFilterSql(1, 0, -1, QStringLiteral("02"), 1, 0)), QStringLiteral("1,2,4,5,6,7,8,9,10,11"));
    EXPECT_EQ(ids(BuildBookFilterSql(1, 0, 0, QString(), 0, 0)), QStringLiteral("1,5,10,11"));
    EXPECT_EQ(ids(BuildBookFilterSql(1, 1, 1, QString(), 0, 0)), QStringLiteral("3,4,7,8,9"));
    EXPECT_EQ(ids(BuildBookFilterSql(1, 1, 1, QStringLiteral("0%"), 0, 0)), QStringLiteral("7"));
    // With openingForm 0 the -1 adds instead of negating: rows 1, 5, 10 and 11 have no unit, and
    // row 6 has the unit asked for.
    EXPECT_EQ(ids(BuildBookFilterSql(1, 0, -1, QStringLiteral("0'2"), 0, 0)), QStringLiteral("1,5,6,10,11"));
}

QOLT_ENGINE_SUITE(LedgerConditionRows);
