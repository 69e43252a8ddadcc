/*
 * Checks how the parts of a form template turn into stored text and back. A column is one text of
 * name, type, alignment, flag digits, scale and formula joined by "/", where missing parts read as
 * defaults; header blocks must tile a grid of cells, and the directory title can carry a number in
 * front. Those tests work on objects in memory, with column() parsing a text and digits() showing
 * its effective flags. The last test saves a whole template to a database and loads it again.
 */
#include "documents/FormList.h"
#include "documents/tests/DocTestFixture.h"
#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

namespace {

CQoFormFormula column(const QString& spec)
{
    CQoFormFormula c;
    c.SetSpecText(spec);
    return c;
}

// Joins the effective digits, defaults included, position 0 first: abbreviate, wrap, total and
// kind. A plain text column reads 1210, a plain number column 0210.
QString digits(const CQoFormFormula& c)
{
    return QStringLiteral("%1%2%3%4").arg(c.GetFlag(0)).arg(c.GetFlag(1)).arg(c.GetFlag(2)).arg(c.GetFlag(3));
}

// What a stored specification text reads as: name, type, alignment, flag digits, scale, formula.
TEST(ColumnSpecText, ReadsEveryPartWithItsDefaults)
{
    // A flag part shorter than four digits counts from the right: "1" on a number column sets
    // position 3 and leaves the defaults 0, 2 and 1 in front, which reads 0211. A fifth digit does
    // not matter, since "00000" reads 0000.
    struct Case {
        const char* spec;
        const char* name;
        const char* type;
        const char* alignment;
        const char* digits;
        const char* scale;
        const char* formula;
    } cases[] = {
        {"", "", "STRING", "LEFT", "1210", "", ""},
        {"年", "年", "STRING", "LEFT", "1210", "", ""},
        {"年/STRING/MID", "年", "STRING", "MID", "1210", "", ""},
        {"外币/NUMBER/RIGHT/", "外币", "NUMBER", "RIGHT", "0210", "", ""},
        {"余额/NUMBER/RIGHT", "余额", "NUMBER", "RIGHT", "0210", "", ""},
        // A name holding "/" before a known type, or before a known alignment, stays whole.
        {"收入/支出/NUMBER/RIGHT", "收入/支出", "NUMBER", "RIGHT", "0210", "", ""},
        {"代码/名称/CLASSNOSTRING/LEFT/00000", "代码/名称", "CLASSNOSTRING", "LEFT", "0000", "", ""},
        {"期初余额/NUMBER/RIGHT/1/0/%syc()", "期初余额", "NUMBER", "RIGHT", "0211", "0", "%syc()"},
        {"账龄(天)/NUMBER/RIGHT/0201/0/%sf()/abs(%sy())", "账龄(天)", "NUMBER", "RIGHT", "0201", "0",
         "%sf()/abs(%sy())"},
        {"名称/STRING/LEFT/0200////代码、名称", "名称", "STRING", "LEFT", "0200", "", "//代码、名称"},
        // The abbreviate digit of a number column reads 0 whatever is stored.
        {"金额/NUMBER/RIGHT/1211", "金额", "NUMBER", "RIGHT", "0211", "", ""},
    };
    for (const Case& c : cases) {
        const CQoFormFormula col = column(QString::fromUtf8(c.spec));
        SCOPED_TRACE(c.spec);
        EXPECT_EQ(col.GetName(), QString::fromUtf8(c.name));
        EXPECT_EQ(col.GetValueType(), QString::fromUtf8(c.type));
        EXPECT_EQ(col.GetPart(2), QString::fromUtf8(c.alignment));
        EXPECT_EQ(digits(col), QString::fromUtf8(c.digits));
        EXPECT_EQ(col.GetPart(4), QString::fromUtf8(c.scale));
        // The formula is everything after the separator that ends the scale, so slashes of its own
        // survive. In "0200////代码、名称" the first slash ends the flags, the second ends the empty
        // scale, and "//代码、名称" is left as the formula.
        EXPECT_EQ(col.GetFormula(), QString::fromUtf8(c.formula));
    }
}

TEST(ColumnSpecText, WritingAPartFillsTheDefaultsAndDropsTrailingEmptyParts)
{
    CQoFormFormula c = column(QStringLiteral("收支"));
    // Writing a late part forces the earlier ones into the text: type and alignment are written
    // out with their defaults, while flags and scale stay empty, hence the three slashes before
    // the formula.
    c.SetFormula(QStringLiteral("#c1*2"));
    EXPECT_EQ(c.Spec(), QStringLiteral("收支/STRING/LEFT///#c1*2"));
    // Clearing the formula drops the empty flag, scale and formula parts from the end, but the
    // type and alignment written before stay.
    c.SetFormula(QString());
    EXPECT_EQ(c.Spec(), QStringLiteral("收支/STRING/LEFT"));

    // A formula with "/" and a comment comes back as written.
    c.SetFormula(QStringLiteral("#c1/#c2//比率"));
    EXPECT_EQ(c.GetFormula(), QStringLiteral("#c1/#c2//比率"));
    // A single "/" is part of the formula; the comment starts at "//", so only "//比率" is cut off.
    EXPECT_EQ(c.GetFormulaNoComment(), QStringLiteral("#c1/#c2"));
}

// A column stores only the flag digits that say something: leading digits equal to their
// defaults are left out, and after the first that differs every digit is written out.
TEST(ColumnSpecText, FlagDigitsDropTheirLeadingDefaults)
{
    // Setting position 1 to 0 on a number column turns 0210 into 0010. Position 0 still equals its
    // default and is dropped, position 1 differs, so "010" is stored. On a text column a 0 at
    // position 0 differs at once from the default 1, and all four digits are written.
    struct Case {
        const char* spec;
        int position;
        int digit;
        const char* stored; // part 3 afterwards
        const char* reads;  // the four digits afterwards
    } cases[] = {
        {"外币/NUMBER/RIGHT", 3, 1, "1", "0211"},
        {"外币/NUMBER/RIGHT", 2, 0, "00", "0200"},
        {"外币/NUMBER/RIGHT/1", 3, 0, "", "0210"},
        {"金额/NUMBER/RIGHT", 3, 2, "2", "0212"},
        {"金额/NUMBER/RIGHT/2", 2, 0, "02", "0202"},
        {"金额/NUMBER/RIGHT", 1, 0, "010", "0010"},
        {"摘要", 0, 0, "0210", "0210"},
        {"摘要/STRING/LEFT/0210", 0, 1, "", "1210"},
    };
    for (const Case& c : cases) {
        CQoFormFormula col = column(QString::fromUtf8(c.spec));
        SCOPED_TRACE(c.spec);
        // A successful write returns -1 just as a refused one does, so the outcome can be seen
        // only in the stored part and the digits read afterwards.
        EXPECT_EQ(col.FlagDigit(c.position, c.digit), -1);
        EXPECT_EQ(col.GetPart(3), QString::fromUtf8(c.stored));
        EXPECT_EQ(digits(col), QString::fromUtf8(c.reads));
    }
    // A kind 0 written back over "1" leaves no flag part at all.
    CQoFormFormula c = column(QStringLiteral("外币/NUMBER/RIGHT/1"));
    c.FlagDigit(3, 0);
    EXPECT_EQ(c.Spec(), QStringLiteral("外币/NUMBER/RIGHT"));
    // Positions outside 0-3 are refused and change nothing.
    EXPECT_EQ(c.FlagDigit(-1, -1), -1);
    EXPECT_EQ(c.FlagDigit(4, 1), -1);
    EXPECT_EQ(c.Spec(), QStringLiteral("外币/NUMBER/RIGHT"));
}

// What the views read of a column: the formula without its comment, the scale and the
// effective total mode.
TEST(ColumnSpecText, PropertiesAsTheViewsReadThem)
{
    // An absent scale and one that is no number, such as "x", both read as 0, while "-4" keeps its
    // sign.
    struct Case {
        const char* spec;
        const char* formulaNoComment;
        int scale;
        int kind;
        int total;
        int wrap;
        int abbreviate;
    } cases[] = {
        {"年", "", 0, 0, 0, 2, 1},
        {"外币/NUMBER/RIGHT/", "", 0, 0, 1, 2, 0},
        {"期初余额/NUMBER/RIGHT/1/0/%syc()", "%syc()", 0, 1, 1, 2, 0},
        {"账龄(天)/NUMBER/RIGHT/0201/0/%sf()/abs(%sy())", "%sf()/abs(%sy())", 0, 1, 0, 2, 0},
        {"会计科目/CLASSNOSTRING/LEFT/00000", "", 0, 0, 0, 0, 0},
        {"名称/STRING/LEFT/0200////代码、名称", "", 0, 0, 0, 2, 0},
        {"万元/NUMBER/RIGHT/0210/-4/#c1", "#c1", -4, 0, 1, 2, 0},
        // A horizontal total digit on a formula column counts as a vertical total.
        {"差额/NUMBER/RIGHT/0221", "", 0, 1, 1, 2, 0},
        {"差额/NUMBER/RIGHT/0222", "", 0, 2, 2, 2, 0},
        {"摘要/STRING/LEFT/1222", "", 0, 2, 0, 2, 1},
        {"比例/NUMBER/RIGHT//x", "", 0, 0, 1, 2, 0},
    };
    for (const Case& c : cases) {
        const CQoFormFormula col = column(QString::fromUtf8(c.spec));
        const QoColumnSpec p = col.GetProperties();
        SCOPED_TRACE(c.spec);
        EXPECT_EQ(col.GetFormulaNoComment(), QString::fromUtf8(c.formulaNoComment));
        EXPECT_EQ(p.scale, c.scale);
        EXPECT_EQ(p.kind, c.kind);
        // The total mode is worked out from type, kind and digit rather than copied: 0221 on a
        // number column has digit 2 but kind 1 and gives 1, whereas 0222 has kind 2 and gives 2.
        EXPECT_EQ(p.totalMode, c.total);
        EXPECT_EQ(p.wrapMode, c.wrap);
        EXPECT_EQ(p.abbreviate, c.abbreviate);
    }
}

TEST(ColumnSpecText, TotalModeFollowsTheKindOfANumberColumn)
{
    struct Case {
        const char* spec;
        int total;
    } cases[] = {
        {"合计/NUMBER/RIGHT/0222", 2},  // computed across the row: the digit itself
        {"合计/NUMBER/RIGHT/0221", 1},  // any other kind: summed when the digit is not 0
        {"合计/NUMBER/RIGHT/0200", 0},
        {"摘要/STRING/LEFT/1222", 0},   // text is never summed
    };
    for (const Case& c : cases)
        EXPECT_EQ(column(QString::fromUtf8(c.spec)).GetProperties().totalMode, c.total) << c.spec;
}

TEST(ColumnSpecText, PropertiesWrittenBackReadTheSame)
{
    for (const char* spec : {"期初余额/NUMBER/RIGHT/1/0/%syc()", "年/STRING/MID", "年", "外币/NUMBER/RIGHT/",
                             "会计科目/CLASSNOSTRING/LEFT/00000", "万元/NUMBER/RIGHT/0210/-4/#c1",
                             "账龄(天)/NUMBER/RIGHT/0201/0/%sf()/abs(%sy())", "名称/STRING/LEFT/0200////代码、名称",
                             "差额/NUMBER/RIGHT/0221", "收入/支出/NUMBER/RIGHT"}) {
        const CQoFormFormula original = column(QString::fromUtf8(spec));
        // The copy starts under another name, so a name that SetProperties failed to carry over
        // would show.
        CQoFormFormula copy = column(QStringLiteral("x"));
        copy.SetProperties(original.GetProperties());
        const QoColumnSpec a = original.GetProperties();
        const QoColumnSpec b = copy.GetProperties();
        // Properties are compared instead of texts because different texts can read alike: on a
        // number column 0221 and 0211 both give kind 1 and total mode 1.
        EXPECT_EQ(std::tie(a.name, a.valueType, a.alignment, a.kind, a.scale, a.formula, a.totalMode, a.wrapMode,
                           a.abbreviate),
                  std::tie(b.name, b.valueType, b.alignment, b.kind, b.scale, b.formula, b.totalMode, b.wrapMode,
                           b.abbreviate))
            << spec << " -> " << copy.Spec().toStdString();
    }
}

TEST(HeaderBlocks, ALongOneRowTextIsWrappedUnderANewHeaderRow)
{
    QList<CQoFormTopWord> blocks;
    CQoFormTopWord b;
    // The four numbers are left column, top row, right column and bottom row, counted from 1 with
    // both ends included.
    b.Set(1, 1, 1, 1, QStringLiteral("固定资产累计折旧"));
    blocks << b;
    b.Set(2, 1, 2, 1, QStringLiteral("七个字的栏头"));
    blocks << b;
    // The 2 returned equals the number of rows the header has afterwards.
    EXPECT_EQ(WrapTopWords(blocks), 2);
    // The eight characters are split four and four, with a single backslash in the text as the
    // line break. The block grows down by one row to hold both lines.
    EXPECT_EQ(blocks[0].Words(), QStringLiteral("固定资产\\累计折旧"));
    EXPECT_EQ(blocks[0].GetRect(), QRect(QPoint(1, 1), QPoint(1, 2)));
    // The other block of that row grows into the new row; its text fits and stays.
    EXPECT_EQ(blocks[1].Words(), QStringLiteral("七个字的栏头"));
    EXPECT_EQ(blocks[1].GetRect(), QRect(QPoint(2, 1), QPoint(2, 2)));
    // Had only the wrapped block grown, the cell at column 2, row 2 would be empty and this check
    // would fail.
    EXPECT_EQ(CheckTopWords(2, 2, blocks), 1);
}

TEST(HeaderBlocks, TheFirstFaultyCellIsNamedRowsBeforeColumns)
{
    const auto blocks = [](std::initializer_list<std::array<int, 4>> rects) {
        QList<CQoFormTopWord> list;
        for (const auto& r : rects) {
            CQoFormTopWord b;
            b.Set(r[0], r[1], r[2], r[3], QStringLiteral("块"));
            list << b;
        }
        return list;
    };
    // An empty message marks a valid layout. In the second case the blocks 1-2 in row 1 and 1-2 in
    // column 2 both cover column 2, row 1; in the third nothing covers column 2, row 2; in the
    // fourth the block reaches column 3 of a grid with two columns, and the message names its
    // rectangle.
    struct Case {
        QList<CQoFormTopWord> list;
        int columns;
        int rows;
        const char* message;
    } cases[] = {
        {blocks({{1, 1, 1, 2}, {2, 1, 3, 1}, {2, 2, 2, 2}, {3, 2, 3, 2}}), 3, 2, ""},
        {blocks({{1, 1, 2, 1}, {2, 1, 2, 2}, {1, 2, 1, 2}}), 2, 2, "栏头：2栏1行处，重复设置！"},
        {blocks({{1, 1, 1, 2}, {2, 1, 2, 1}}), 2, 2, "栏头：2栏2行处，未被设置！"},
        {blocks({{1, 1, 3, 1}}), 2, 1, "栏头“块”所在矩形：1栏1行～3栏1行超界！"},
    };
    for (const Case& c : cases) {
        // The message starts with old text, so a valid layout passes only if the check clears it.
        QString message = QStringLiteral("旧");
        EXPECT_EQ(CheckTopWords(c.columns, c.rows, c.list, &message), *c.message ? 0 : 1) << c.message;
        EXPECT_EQ(message, QString::fromUtf8(c.message));
    }
}

TEST(TemplateDirectory, TheTitleCarriesThePackedFlagsOnlyWhenTheyAreNotZero)
{
    CQoFormList t;
    t.SetName(QStringLiteral("明细账"));
    EXPECT_EQ(t.GetStr(CQoFormList::ColTitle), QStringLiteral("明细账"));
    t.SetPackedFlags(10203);
    EXPECT_EQ(t.GetStr(CQoFormList::ColTitle), QStringLiteral("10203\t明细账"));
    // The name holds a tab itself, the same character that parts the number from the name. Setting
    // it must keep the number, and reading it must give the whole name, not the piece after its
    // last tab.
    t.SetName(QStringLiteral("总账\t附表"));
    EXPECT_EQ(t.GetPackedFlags(), 10203);
    EXPECT_EQ(t.GetName(), QStringLiteral("总账\t附表"));
    t.SetPackedFlags(0);
    EXPECT_EQ(t.GetStr(CQoFormList::ColTitle), QStringLiteral("总账\t附表"));
}

TEST(TemplateDirectory, HeaderAndFooterRowsAndFieldExtents)
{
    CQoFormList t;
    EXPECT_EQ(t.HeadNoteRowCount(0), 0);
    AddFormHeadNote(t.headNotes, 0, 0, 1010, 0, 1, QStringLiteral("单位"), QStringLiteral("单位：#co_name"));
    AddFormHeadNote(t.headNotes, 0, 0, 1060, 0, 1, QStringLiteral("期间"), QString());
    AddFormHeadNote(t.headNotes, 1, 2, 1040, 0, 0, QStringLiteral("页"), QStringLiteral("#pp"));
    // The row count is the highest row index in use plus one, not the number of rows that hold
    // fields: a single field in row 2 of the second area gives 3.
    EXPECT_EQ(t.HeadNoteRowCount(0), 1);
    EXPECT_EQ(t.HeadNoteRowCount(1), 3);
    // A field reaches to where the next one in its row begins, so the first stops at 60, taken
    // from the 1060 of its neighbour. The last field of a row reaches to 100.
    EXPECT_EQ(t.NextFieldPosition(t.headNotes[0]), 60);
    EXPECT_EQ(t.NextFieldPosition(t.headNotes[1]), 100);
}

TEST(TemplateKeys, KeyTextsAndConditions)
{
    EXPECT_EQ(FormatKeyPair(3, 5), QStringLiteral("3\t5"));
    EXPECT_EQ(FirstKeyNumber(QStringLiteral("3\t5")), 3);
    EXPECT_EQ(SecondKeyNumber(QStringLiteral("3\t5")), 5);
    // Without a second number, or with a negative one, the first number answers for both.
    EXPECT_EQ(SecondKeyNumber(QStringLiteral("3")), 3);
    EXPECT_EQ(SecondKeyNumber(QStringLiteral("3\t-1")), 3);
    // An empty text and a text that is no number can be told apart: -1 against 0.
    EXPECT_EQ(FirstKeyNumber(QString()), -1);
    EXPECT_EQ(FirstKeyNumber(QStringLiteral("x")), 0);

    // Negative numbers in both places yield no condition at all, so a statement that relied on
    // this text alone would apply to the whole table.
    EXPECT_EQ(CQoFormFormula().KeyCondition(-1, -1), QString());
}

// Adds nothing to DocDbTest; its own name gives this parameterized suite its own instantiation
// below.
class TemplateStoreTest : public DocDbTest { };

TEST_P(TemplateStoreTest, AWholeTemplateComesBackAsSaved)
{
    CQoFormList t;
    t.SetName(QStringLiteral("日记账"));
    t.SetPackedFlags(10100);
    t.SetTopNum(2);
    AddFormColumn(t.columns, 101, 1010, 0, 0, QStringLiteral("日期/STRING/MID"));
    AddFormColumn(t.columns, 102, 1212, 2, 2, QStringLiteral("金额/NUMBER/RIGHT"));
    CQoFormTopWord b;
    b.Set(1, 1, 2, 1, QStringLiteral("日记"));
    t.topWords << b;
    AddFormHeadNote(t.headNotes, 1, 0, 1010, 0, 1, QStringLiteral("主管"), QStringLiteral("主管：#co_manager"));
    ASSERT_TRUE(t.SaveTemplateAs(&db, 40, 3, true)) << db.GetLastError().toStdString();

    CQoFormList back;
    EXPECT_EQ(back.LoadTemplate(&db, 40, 3), 1);
    EXPECT_EQ(back.GetName(), QStringLiteral("日记账"));
    EXPECT_EQ(back.GetPackedFlags(), 10100);
    EXPECT_EQ(back.TopNum(), 2);
    ASSERT_EQ(back.columns.size(), 2);
    EXPECT_EQ(back.columns[1].Spec(), QStringLiteral("金额/NUMBER/RIGHT"));
    // Columns are numbered from 0, so the second carries 1.
    EXPECT_EQ(back.columns[1].GetLong(CQoFormFormula::ColNumber), 1);
    ASSERT_EQ(back.topWords.size(), 1);
    EXPECT_EQ(back.topWords[0].GetRect(), QRect(QPoint(1, 1), QPoint(2, 1)));
    ASSERT_EQ(back.headNotes.size(), 1);
    EXPECT_EQ(back.headNotes[0].Words(), QStringLiteral("主管：#co_manager"));

    // Two loads are the same template whatever the order of their rows; one changed cell is not.
    CQoFormList again;
    again.LoadTemplate(&db, 40, 3);
    std::swap(again.columns[0], again.columns[1]);
    EXPECT_TRUE(again.SameTemplate(back));
    // After the swap index 0 holds the column "金额", so this rename alters one cell of one row.
    again.columns[0].SetName(QStringLiteral("余额"));
    EXPECT_FALSE(again.SameTemplate(back));

    // A number without a directory row loads none of the other parts.
    CQoFormList none;
    EXPECT_EQ(none.LoadTemplate(&db, 40, 4), 0);
    EXPECT_TRUE(none.columns.isEmpty());
}

QOLT_ENGINE_SUITE(TemplateStoreTest);

} // namespace
