/*
 * Pins the defaults and the copying of the table class and the rules for the parts of a cell text.
 * A cell text is a string of parts joined by a separator: part 0 holds the master text with its
 * format codes, part 1 a formula and part 3 a value. The cell functions are checked on plain
 * strings first, then the array methods, which apply the same rules to the cells of a table.
 */
#include "reports/model/CQobb.h"

#include <gtest/gtest.h>

namespace {

const QChar S = kBbPartSeparator;
// The literals are split because a hex escape takes in the hex digits that follow it, as it would
// with the code letters A to F.
const QString kBold = QStringLiteral("\x1b" "G");
const QString kPlain = QStringLiteral("\x1b" "H");

// The parts joined by the separator.
QString cell(const QStringList& parts)
{
    return parts.join(S);
}

} // namespace

TEST(CQobbTest, NewTableHasTheDefaults)
{
    const CQobb t;
    EXPECT_EQ(t.nRowNum, 0);
    EXPECT_EQ(t.nColNum, 0);
    // A table without cells still has (0 + 1) × (0 + 1) = 1 grid point, hence one entry.
    EXPECT_EQ(t.lineStyles, QList<QoBbPair>({{1, 1}}));
    EXPECT_EQ(t.lineColors, QList<QoBbColorPair>({{0xC0C0C0, 0xC0C0C0}}));
    EXPECT_EQ(t.sNa, "11");
    EXPECT_EQ(t.sCopyRight, "Qobb-> 1.0");
    // In the order left, top, right, bottom; on the paper size below this leaves 2100 − 400 = 1700
    // by 2970 − 450 = 2520.
    EXPECT_EQ(t.rectBound, (QoBbRect{200, 250, 200, 200}));
    EXPECT_EQ(t.rectStatic, (QoBbRect{1, 2, 1, 1}));
    EXPECT_EQ(t.sizePaper, (QoBbSize{2100, 2970}));
    EXPECT_EQ(t.nScrFact, 100);
    EXPECT_EQ(t.nLpFact, 100);
    EXPECT_EQ(t.edit, QoBbEditState());
    EXPECT_TRUE(t.cellTexts.isEmpty());
}

TEST(CQobbTest, CopyLeavesTheTargetsOwnMembers)
{
    CQobb source;
    source.sMasterName = QStringLiteral("资产负债表");
    source.nRowNum = 1;
    source.nColNum = 2;
    source.cellTexts = {"a", "b"};
    source.rowHeights = {50};
    source.edit.moreBlocks = {{0, 0, 1, 0}};
    // A value other than 0 and 1 shows that the copy keeps the number itself.
    source.bIsRowFirst = 3;
    source.numFormats = {{0, 2}, {2, 2}};
    source.DEPTAB = QStringLiteral("Bm");
    source.auditNames = {"x"};
    source.auditFormulas = {"A1=B1"};
    source.subNotes1[0] = QStringLiteral("注");

    CQobb target;
    target.DEPTAB = QStringLiteral("Xm");
    target.auditNames = {"own"};
    target.auditFormulas = {"own"};
    target.subNotes2[1] = QStringLiteral("own");
    target.vars << CQords();
    target.CopyFrom(source);
    EXPECT_EQ(target.sMasterName, source.sMasterName);
    EXPECT_EQ(target.cellTexts, source.cellTexts);
    EXPECT_EQ(target.rowHeights, source.rowHeights);
    EXPECT_EQ(target.edit, source.edit);
    EXPECT_EQ(target.bIsRowFirst, 3);
    EXPECT_EQ(target.numFormats, source.numFormats);
    EXPECT_EQ(target.DEPTAB, "Xm");
    EXPECT_EQ(target.auditNames, QStringList{"own"});
    EXPECT_EQ(target.subNotes2[1], "own");
    EXPECT_TRUE(target.subNotes1[0].isEmpty());
    EXPECT_EQ(target.vars.size(), 1);

    // The copy constructor leaves out the same kind of members, so here they stay empty as in a
    // new table.
    const CQobb copy(source);
    EXPECT_EQ(copy.cellTexts, source.cellTexts);
    EXPECT_EQ(copy.rectBound, source.rectBound);
    EXPECT_TRUE(copy.DEPTAB.isEmpty());
    EXPECT_TRUE(copy.auditNames.isEmpty());
    EXPECT_TRUE(copy.subNotes1[0].isEmpty());
}

TEST(CQobbTest, GetCellPart)
{
    const QString boldMaster = kBold + "abc";
    struct Case {
        QString text;
        int part;
        bool keepCodes;
        QString expected;
    };
    // An empty or absent part falls back to the master text. With the codes kept, a part takes on
    // those of the master text: bold abc with the value 12.5 gives bold 12.5.
    const Case cases[] = {
        {boldMaster, 3, false, "abc"},
        {boldMaster, 3, true, boldMaster},
        {boldMaster, 0, false, "abc"},
        {cell({boldMaster, "", "", "12.5"}), 3, true, kBold + "12.5"},
        {cell({boldMaster, "", "", "12.5"}), 3, false, "12.5"},
        {cell({boldMaster, "A1+B1"}), 1, false, "A1+B1"},
        {cell({boldMaster, "", "third"}), 1, true, boldMaster},
        {cell({"", "", "third"}), 2, false, "third"},
        {"", 3, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetCellPart(c.text, c.part, c.keepCodes), c.expected)
            << c.text.toStdString() << " part " << c.part << " keep " << c.keepCodes;

    EXPECT_EQ(GetCellPartVisible(cell({boldMaster, kBold + "f"}), 1), "f");
    EXPECT_EQ(GetCellPartVisible(boldMaster, 3), "") << "a missing part is empty, no fallback";
    EXPECT_EQ(ReplaceVisibleText(boldMaster, "xyz"), kBold + "xyz");
    EXPECT_EQ(ReplaceVisibleText("abc", "xyz"), "xyz");
}

TEST(CQobbTest, SetCellPart)
{
    struct Case {
        const char* what;
        QString text;
        QString value;
        int part;
        QString expected;
    };
    // Missing separators are added up to the part written. A value is refused when the master text
    // holds more than commas, and replacing a master text that was not empty drops the old value
    // with its separator.
    const Case cases[] = {
        {"value of an empty cell", "", "7", 3, QString(3, S) + "7"},
        {"a master text holds no value", cell({"合计", "", ""}), "7", 3, cell({"合计", "", "", ""})},
        {"commas are no master text", cell({",,", "", ""}), "7", 3, cell({",,", "", "", "7"})},
        {"value keeps only its visible text", cell({"", "", ""}), kBold + "7", 3, cell({"", "", "", "7"})},
        {"new master drops the value", cell({"旧", "f", "", "7"}), "新", 0, cell({"新", "f", ""})},
        {"empty master keeps the value", cell({"", "f", "", "7"}), kBold + "新", 0, cell({kBold + "新", "f", "", "7"})},
        {"formula between", cell({"a", "", "", ""}), "A1", 1, cell({"a", "A1", "", ""})},
        {"formula of a text without parts", "a", "A1", 1, cell({"a", "A1"})},
    };
    for (const Case& c : cases) {
        QString text = c.text;
        SetCellPart(text, c.value, c.part);
        EXPECT_EQ(text, c.expected) << c.what;
    }
}

TEST(CQobbTest, CellPartArrays)
{
    CQobb t;
    t.nRowNum = 1;
    t.nColNum = 2;
    t.cellTexts = {cell({kBold + "项目", "", ""}), cell({"", "A1", ""})};
    QStringList values;
    t.GetCellPartArray(values, 0);
    EXPECT_EQ(values, QStringList({"项目", ""}));

    t.SetCellPartArray({"名称"}, 0);
    EXPECT_EQ(t.cellTexts.at(0), cell({kBold + "项目", "", ""})) << "a wrong size changes nothing";

    // 1,234 is more than commas, so it counts as a master text and blocks the value written to the
    // second cell below.
    t.SetCellPartArray({"名称", "1,234"}, 0);
    EXPECT_EQ(t.cellTexts.at(0), cell({kBold + "名称", "", ""})) << "the format codes stay";
    t.SetCellPartArray({"9", "3"}, 3);
    EXPECT_EQ(GetCellPartVisible(t.cellTexts.at(0), 3), "");
    // The array reader has no fallback, unlike GetCellPart, which would give the master texts
    // here.
    t.GetCellPartArray(values, 3);
    EXPECT_EQ(values, QStringList({"", ""})) << "the second cell now has a master text";
}
