/*
 * Checks the rules for codes and names, the look-ups built on them and the texts shown for them.
 * The first tests validate unsaved records and need no open database. The CodeFindTest cases run
 * against real rows: SetUp puts a small chart of public and private rows, and single tests add
 * rows of their own, so an expected count depends on which rows have been put by that point. The
 * last test works on records in memory, passing the whole list along because labels and paths are
 * worked out from the rows above.
 */
#include "CodeTableFixture.h"

#include <gtest/gtest.h>

// ---- Messages without a connection ----

TEST(CodeRule, MessagesInTheClassWords)
{
    // Each case breaks one rule at most. A code equal to its parent's has nothing left for its own
    // level, so 01 under 01 counts as empty; 0201 does not begin with 01 and is incompatible.
    struct Case {
        const char* code;
        const char* parent;
        const char* name;
        const char* message;
    } cases[] = {
        {"01", "01", "甲", "代码不能为空"},
        {"0201", "01", "甲", "代码0201和其上级单位的01不相容！"},
        {"0101", "01", "", "单位名称不能为空！"},
        {"0101", "01", "甲", ""},
    };
    for (const Case& c : cases) {
        // This connection is never opened. Validation uses it to carry the message, and a fresh
        // one per case keeps an old message out.
        CQodbs db;
        CQoset r = TestCode("", c.code, c.parent, c.name);
        const int ok = r.ValidateCodeName(&db, 0);
        EXPECT_EQ(ok != 0, QString(c.message).isEmpty()) << c.code;
        if (!ok) {
            EXPECT_EQ(db.GetLastError(), QString::fromUtf8(c.message)) << c.code;
        }
    }
}

namespace {

// Stands in for a table class whose restriction bits can be chosen per case; the answer is the
// same for every table number.
class CRestrictedClass : public CTestCodeClass {
public:
    explicit CRestrictedClass(int bits)
        : m_bits(bits)
    {
    }
    int GetCodeRestrictions(int) const override { return m_bits; }

private:
    int m_bits;
};

} // namespace

TEST(CodeRule, CharacterRestrictionsFirstBitDecides)
{
    // The bits are a priority list and not a sum of rules: 8 alone refuses "a1" for its digit,
    // while 16 and 8 together accept it, since 16 asks merely for narrow characters. With no bit
    // set "a1" passes as well.
    struct Case {
        int bits;
        const char* code;
        const char* message;
    } cases[] = {
        {32, "甲b", ""},
        {32, "a;b", "代码不能含有“;”"}, // no character rule lets a code be a list
        {16, "甲", "代码不能为宽字符"},
        {16 | 8, "a1", ""}, // bit 4 decides before bit 3
        {8, "a1", "代码应该为字母"},
        {2, "Ab", "代码应该为大写字母"},
        {2, "AB", ""},
        {4, "ab", ""},
        {4, "aB", "代码应该为小写字母"},
        {0, "a1", ""},
    };
    for (const Case& c : cases) {
        // Declared before the record, so it is destroyed after it and outlives any use the record
        // makes of its class.
        CRestrictedClass cls(c.bits);
        CQoset r(cls);
        r.InitSchema();
        r.SetCode(QString::fromUtf8(c.code));
        // A name is needed here, or the rule against empty names could refuse a code that is meant
        // to pass.
        r.SetName("x");
        CQodbs db;
        const int ok = r.ValidateCodeName(&db, 0);
        EXPECT_EQ(ok != 0, QString(c.message).isEmpty()) << c.bits << c.code;
        if (!ok) {
            EXPECT_EQ(db.GetLastError(), QString::fromUtf8(c.message));
        }
    }
}

// ---- In the data file ----

class CodeFindTest : public CodeTableTest {
protected:
    void SetUp() override
    {
        CodeTableTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The tests count on exactly these seven rows. 02 has children that belong to units 0101
        // and 0102, so it looks like a leaf when public rows alone are seen.
        put("", "01", "", "资产");
        put("", "0101", "01", "现金");
        put("", "0102", "01", "银行");
        put("", "010101", "0101", "库存现金");
        put("", "02", "", "负债");
        put("0101", "0201", "02", "应付甲");
        put("0102", "0202", "02", "应付乙");
    }
};

// The code conditions, held to the rows they find on each engine: a branch is a code and its
// sub-codes, a unit sees the public rows, and a quote or wildcard in a code is a character.
TEST_P(CodeFindTest, CodeConditionsFindTheirRows)
{
    put("0101", "01", "", "单位资产");
    put("", "0'%_", "", "奇");
    put("", "0'%_1", "0'%_", "奇子");
    // A trap for the branch of 0'%_: if % and _ stayed wildcards in a Like pattern, this row would
    // be found too.
    put("", "0'x_1", "", "奇他");
    putFlat("01", "甲");
    putFlat("0101", "甲一");

    const CQoset r = TestCode();
    const QString c = QStringLiteral("01");
    const QString odd = QStringLiteral("0'%_");
    const QString none;
    // GetCodeCondition returns a bare condition, and an empty one must not leave a dangling Where.
    // GetCodeWhere and GetCodeWhereSubUnits are used unwrapped because their text already holds
    // the keyword.
    const auto where = [](const QString& condition) { return condition.isEmpty() ? condition : "Where " + condition; };
    struct Case {
        // The last argument chooses the reach: 0 the code, 1 the code and all below it, 2 its
        // direct children, 3 all below it without the code. The condition says nothing about
        // units, which is why the private 0101/01 turns up beside the public 01.
        const char* what;
        QString where;
        QString rows; // unit/code
    } cases[] = {
        {"the code", where(r.GetCodeCondition(&c, 0)), "/01 0101/01"},
        {"the branch", where(r.GetCodeCondition(&c, 1)), "/01 /0101 /0102 /010101 0101/01"},
        {"the children", where(r.GetCodeCondition(&c, 2)), "/0101 /0102"},
        {"strictly under", where(r.GetCodeCondition(&c, 3)), "/0101 /0102 /010101"},
        {"no code", where(r.GetCodeCondition(&none, 1)), "/01 /0101 /0102 /010101 /02 0101/0201 0102/0202 0101/01 /0'%_ /0'%_1 /0'x_1"},
        {"a branch with a quote and wildcards", where(r.GetCodeCondition(&odd, 1)), "/0'%_ /0'%_1"},
        {"the code of a unit and the public one", r.GetCodeWhere(0, "0101", &c, 0), "/01 0101/01"},
        {"the code of a unit without rows of its own", r.GetCodeWhere(0, "01", &c, 0), "/01"},
        {"the public code", r.GetCodeWhere(0, QString(), &c, 0), "/01"},
        {"the code in every unit", r.GetCodeWhereSubUnits(0, QString(), &c, 0), "/01 0101/01"},
    };
    for (const Case& k : cases) {
        QStringList cols[2];
        ASSERT_GE(db.QueryColumns("Select HDO,KNO From TestCode " + k.where, cols, 2), 0)
            << k.what << ": " << db.GetLastError().toStdString();
        QStringList found;
        for (int i = 0; i < cols[0].size(); ++i)
            found << cols[0].at(i).trimmed() + u'/' + cols[1].at(i).trimmed();
        // The query has no Order By, so the engine may return rows in any order; both sides are
        // sorted before they are compared.
        found.sort();
        QStringList expected = k.rows.split(u' ');
        expected.sort();
        EXPECT_EQ(found, expected) << k.what;
    }
    // A flat table has no branch: the code itself.
    EXPECT_EQ(column("Select KNO From TestFlat " + where(TestFlat().GetCodeCondition(&c, 1))), QStringList{"01"});
}

TEST_P(CodeFindTest, PublicAndPrivateVisibility)
{
    CQoset r = TestCode();
    QList<CQords> rows;
    // Of the two children of 02, unit 0101 gets its own 0201, while 0202 belongs to unit 0102.
    EXPECT_EQ(r.FindByUnitCode(&db, 0, "0101", "02", 2, &rows), 1);
    EXPECT_EQ(rows.value(0).GetCode(), "0201");
    // No unit: public rows only.
    EXPECT_EQ(r.FindByTypeCode(&db, 0, "02", 2, &rows), 0);
    // By prefix, the parent unit sees its sub-units' rows.
    EXPECT_EQ(r.FindByUnitCodeSubUnits(&db, 0, "01", "02", 2, &rows), 2);
    // Reach 1 counts 01 itself with 0101, 0102 and 010101, which makes 4; reach 3 below leaves 01
    // out and gives 3.
    EXPECT_EQ(r.FindByUnitCode(&db, 0, "0101", "01", 1, &rows), 4);
    EXPECT_EQ(r.FindByUnitCode(&db, 0, "", "01", 3, &rows), 3);
    EXPECT_EQ(r.FindByUnitCode(&db, 0, "", "01", 4, &rows), 2);
    EXPECT_EQ(r.CountByCode(&db, 0, "", "01", 5), 2);
    EXPECT_EQ(r.FindByUnitCode(&db, 0, "0101", "03", 0), 0);
    EXPECT_EQ(db.GetLastError(), "测试科目中，内部单位=<0101>，代码=<03>的单位不存在！");
}

TEST_P(CodeFindTest, CheckCodeResults)
{
    CQoset r = TestCode();
    // The result has three values: 1 for a leaf, 2 for a code with sub-codes, 0 for an unknown or
    // empty one. Callers that need a leaf must compare with 1, because 2 is true as well.
    EXPECT_EQ(r.CheckCode(&db, 0, "", "0102"), 1);
    EXPECT_EQ(r.GetName(), "银行");
    EXPECT_EQ(r.CheckCode(&db, 0, "", "01"), 2);
    EXPECT_EQ(db.GetLastError(), "01：此单位存在下级单位！");
    EXPECT_EQ(r.CheckCode(&db, 0, "", "09"), 0);
    EXPECT_EQ(db.GetLastError(), "09：此单位不存在！");
    EXPECT_EQ(r.CheckCode(&db, 0, "", ""), 0);
    EXPECT_EQ(db.GetLastError(), "此单位为空！");
    // A private row of a sub-unit makes the current unit's leaf a parent.
    put("010101", "010201", "0102", "子单位的");
    EXPECT_EQ(r.CheckCode(&db, 0, "0101", "0102"), 2);
}

TEST_P(CodeFindTest, PathAndNames)
{
    CQoset r = TestCode();
    QString names;
    QList<CQords> path;
    int exists = 0;
    // The names run down to the code itself, three levels, while path receives two rows.
    EXPECT_EQ(r.LoadCodePath(&db, 0, "", "010101", &names, &path, &exists), 1);
    EXPECT_EQ(names, "资产/现金/库存现金");
    EXPECT_EQ(exists, 1);
    EXPECT_EQ(path.size(), 2);
    // No row has the code 0101x, so the deepest row whose code starts it is loaded: 01 and 0101
    // lie on the path, giving 2.
    EXPECT_EQ(r.LoadDeepestOnPath(&db, 0, "", "0101x"), 2);
    EXPECT_EQ(r.GetCode(), "0101");
}

TEST_P(CodeFindTest, SearchTextIsLiteral)
{
    put("", "03", "", "百分之%_'甲");
    put("", "04", "", "百分之乙");
    CQoset r = TestCode();
    QList<CQords> rows;
    EXPECT_EQ(r.Search(&db, 0, "", "之%_'", rows), 1);
    EXPECT_EQ(r.Search(&db, 0, "", "010", rows), 3);
    EXPECT_EQ(r.Search(&db, 0, "", "()", rows), 0);
    // By name initials: 现金 and 库存现金 both hold "XJ".
    EXPECT_EQ(r.Search(&db, 0, "", "xj", rows), 2);
    // A code with wildcards matches only itself.
    put("", "0%", "", "怪");
    // Reach 1 asks for the branch of "0%". With an open wildcard it would count every code that
    // begins with 0.
    EXPECT_EQ(r.CountCode(&db, 0, "0%", 1), 1);
    EXPECT_EQ(r.CheckCode(&db, 0, "", "0_"), 0);
}

// Latin letters in a typed name match without regard to case on both engines; other
// characters, full-width letters among them, only themselves.
TEST_P(CodeFindTest, NameSearchIgnoresTheCaseOfLatinLetters)
{
    put("", "05", "", "中A折");
    put("", "06", "", "中a折");
    put("", "07", "", "中ａ折");
    CQoset r = TestCode();
    struct Case {
        // Case folding stops at plain Latin letters: the full-width capital finds nothing,
        // although row 07 holds the full-width small letter.
        const char* text;
        QStringList codes;
    } cases[] = {
        {"中a", {"05", "06"}},
        {"中A", {"05", "06"}},
        {"a折", {"05", "06"}},
        {"中ａ", {"07"}},
        {"中Ａ", {}},
    };
    for (const Case& c : cases) {
        QList<CQords> rows;
        r.Search(&db, 0, "", QString::fromUtf8(c.text), rows);
        QStringList codes;
        for (const CQords& row : rows)
            codes << row.GetCode();
        codes.sort();
        EXPECT_EQ(codes, c.codes) << c.text;
    }
}

TEST_P(CodeFindTest, LengthRangeAndNextCode)
{
    CQoset r = TestCode();
    int siblings = 0, smallest = 0, largest = 0;
    // The 16 fits a code limit of 20: two characters go to the parent 01 and two to the level
    // below, as in 010101, which has to fit behind a longer 0101.
    ASSERT_TRUE(r.GetLevelLengthRange(&db, 0, "", "01", "", true, siblings, smallest, largest));
    EXPECT_EQ(siblings, 2);
    EXPECT_EQ(smallest, 1);
    EXPECT_EQ(largest, 16);
    // Behind the parent 01 the code adds 003, three characters, but its siblings 0101 and 0102 add
    // two.
    CQoset n = TestCode("", "01003", "01", "新");
    EXPECT_EQ(n.CheckCodeLength(&db, 0), 0);
    EXPECT_EQ(db.GetLastError(), "本级代码长度应为2！");
    // An empty level under a parent: any length up to 20.
    ASSERT_TRUE(r.GetLevelLengthRange(&db, 0, "", "0102", "", true, siblings, smallest, largest));
    EXPECT_EQ(siblings, 0);
    EXPECT_EQ(largest, 16);

    QString code;
    // With 0109 in place the proposal counts on from the largest sibling to 0110; the gap at 0103
    // is not filled. A parent without children starts at 01, hence 010201.
    put("", "0109", "01", "第九");
    EXPECT_TRUE(r.ProposeNextCode(&db, 0, "", "01", code));
    EXPECT_EQ(code, "0110");
    EXPECT_TRUE(r.ProposeNextCode(&db, 0, "", "0102", code));
    EXPECT_EQ(code, "010201");
}

TEST_P(CodeFindTest, CodeListsAndNormalisedCodes)
{
    CQoset r = TestCode();
    QStringList codes{"01"};
    // The flag true takes in the branch, so 01 brings four codes. With false the listed codes
    // stand for themselves, and 09 drops out because it has no row.
    EXPECT_EQ(r.GetCodeList(&db, 0, true, "", codes), 4);
    codes = QStringList{"0102", "09"};
    EXPECT_EQ(r.GetCodeList(&db, 0, false, "", codes), 1);
    // Put directly, since the length check would refuse it. It widens the first level under 01 to
    // three characters.
    put("", "01003", "01", "长段");
    QStringList normal;
    QList<int> lengths;
    QList<CQords> rows;
    EXPECT_EQ(r.FillLevelColumns(&db, 0, "", "01", &rows, &lengths, &normal), 2);
    EXPECT_EQ(lengths, (QList<int>{3, 2}));
    // Each level is padded with zeros to its widest code: 0101 becomes 01 + 001, and 010101
    // becomes 01 + 001 + 01. The rows and the normalised codes share one index.
    EXPECT_EQ(normal.value(CQoset::FindCodeInArray("0101", rows)), "01001");
    EXPECT_EQ(normal.value(CQoset::FindCodeInArray("010101", rows)), "0100101");
    // Nothing comes before 01. The neighbour after it is 01003, since the order is that of the
    // code text, where 01003 sorts ahead of 0101.
    EXPECT_EQ(r.FindAdjacentCode(&db, 0, "", "01", false), 0);
    EXPECT_GT(r.FindAdjacentCode(&db, 0, "", "01", true), 0);
    EXPECT_EQ(r.GetCode(), "01003");
}

QOLT_ENGINE_SUITE(CodeFindTest);

// ---- Display helpers ----

TEST(CodeDisplay, OutlineLabelsFileNamesAndLists)
{
    QList<CQords> rows{TestCode("", "1", "", "甲"), TestCode("", "101", "1", "乙"), TestCode("", "10101", "101", "丙")};
    CQoset r(rows.at(2));
    // Each level has its own number style and is indented two more spaces than the one above.
    EXPECT_EQ(CQoset(rows.at(0)).GetOutlineLabel(rows), "一、甲");
    EXPECT_EQ(CQoset(rows.at(1)).GetOutlineLabel(rows), "  1、乙");
    EXPECT_EQ(r.GetOutlineLabel(rows), "    (1)丙");
    EXPECT_EQ(r.GetNamePath("10101", rows), "甲/乙/丙");
    CQoset top = TestCode("", "01", "", "a/b");
    // A slash would split the file name into a folder and a file, so it is replaced by its
    // full-width form.
    EXPECT_EQ(top.MakeFileName("01", {top}), "01_a／b");
    QStringList list;
    // With the flag on, 1101 is dropped because 11 already covers it. With it off, the gap in
    // "11;;12" is not counted and both codes remain.
    EXPECT_EQ(SplitCodeList("11;1101;12", true, list), 2);
    EXPECT_EQ(list, (QStringList{"11", "12"}));
    EXPECT_EQ(SplitCodeList("11;;12", true, list), 1);
    EXPECT_EQ(SplitCodeList("11;;12", false, list), 2);
    CQoDbColArray columns;
    EXPECT_EQ(r.GetListColumns(0, columns), 3);
    EXPECT_EQ(columns.value(0).caption, "代码");
    EXPECT_EQ(columns.value(1).caption, "单位名称");
    EXPECT_EQ(CQoset(rows.at(1)).GetIndentedName(rows), 1);
}
