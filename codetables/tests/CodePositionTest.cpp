/*
 * Checks who may own a new row at a given place in the code tree: everybody (public) or one unit
 * (private). SetUp builds a chart whose positions hold different mixes of public and private
 * children. Three tests hand a parent to CheckPublicPrivatePosition on an unsaved record, then
 * read back its unit, the ask flag and the error text. The last test goes through
 * PlaceImportedRow, which finds the parent itself, decides the unit and proposes a code. The range
 * of the operator comes from the services and qoset members of the fixture, so it has to be set
 * before the call.
 */
#include "CodeTableFixture.h"

#include <gtest/gtest.h>

// Positions of every kind: under 01 only public rows, under 03 only private ones, under 02
// both, under 0102 and under the private 0301 nothing.
class CodePositionTest : public CodeTableTest {
protected:
    void SetUp() override
    {
        CodeTableTest::SetUp();
        // A failed assertion or a skip in the base SetUp leaves that method alone, so control
        // still arrives here and must stop before rows are put.
        if (HasFatalFailure() || IsSkipped())
            return;
        useUnitTable();
        putChart();
        put("0101", "0201", "02", "私甲");
        put("", "0202", "02", "公乙");
        put("", "03", "", "权益");
        put("0101", "0301", "03", "私丙");
        put("0102", "0302", "03", "私丁");
    }
};

TEST_P(CodePositionTest, PublicOrPrivateByPositionUnitAndRange)
{
    // Where both kinds are open, ask comes back as 1 and prefer picks the proposal: under 0102 for
    // unit 0101 with full range, -1 gives unit 0101 and 0 gives a public row. Without the range
    // the same position leaves just the private row, so ask is 0.
    struct Case {
        const char* parentUnit;
        const char* parent;
        const char* unit; // the current unit
        bool range;       // every unit, or the whole unit tree, is the operator's
        int prefer;
        int result;
        const char* decided;
        int ask;
        const char* message;
    } cases[] = {
        {"", "01", "0101", true, 1, 1, "", 0, ""},
        {"", "01", "0101", false, 1, 0, "", 0,
         "此位置只能增加公有单位，你没有全部子单位的，数据操作权，不能在此增加公有单位！"},
        {"", "03", "0102", false, 0, 1, "0102", 0, ""},
        {"", "03", "01", true, 1, 0, "", 0, "此位置只能增加私有单位，但当前单位不是一个末级单位！"},
        {"", "02", "0101", true, 1, 0, "", 0, "此位置公、私有单位混杂，不能再在此位置增加科目。"},
        {"", "0102", "0101", true, -1, 1, "0101", 1, ""},
        {"", "0102", "0101", true, 0, 1, "", 1, ""},
        {"", "0102", "0101", false, 0, 1, "0101", 0, ""},
        {"", "0102", "01", true, 1, 1, "", 0, ""},
        {"", "0102", "01", false, 1, 0, "", 0,
         "当前单位不是一个末级单位，故此处只能增加公用单位。但您却没有全部单位的数据操作权！"},
        {"", "0102", "09", true, 1, 0, "", 0, "09：此内部单位不存在！"},
        // Under a private parent the record keeps the parent's or the current unit.
        {"0101", "0301", "0101", true, 1, 1, "0101", 0, ""},
        {"0101", "0301", "0101", true, 0, 0, "", 0, "此单位父子单位异常！"},
        {"0101", "0301", "0102", true, 0, 0, "", 0, "此单位父子单位异常！"},
        {"0101", "0301", "0102", false, 0, 1, "0102", 0, ""},
    };
    for (const Case& c : cases) {
        services.allUnits = c.range;
        CQoset parent = TestCode();
        ASSERT_EQ(parent.FindByUnitCode(&db, 0, c.parentUnit, c.parent, 0), 1) << c.parent;
        // The record starts with unit "x", which no case expects, so a check that accepted the row
        // without writing the unit would be noticed.
        CQoset r = TestCode("x", "", c.parent, "新");
        int ask = -1;
        // The error text lives on the shared connection; a refusal from the case before would
        // otherwise show up in a case that expects no message.
        db.SetErrorText(QString());
        const QString where = QStringLiteral("%1 %2 %3 %4").arg(c.parent, c.unit).arg(c.range).arg(c.prefer);
        EXPECT_EQ(r.CheckPublicPrivatePosition(&db, 0, parent, c.unit, "002", ask, c.prefer), c.result)
            << where.toStdString();
        EXPECT_EQ(db.GetLastError(), QString::fromUtf8(c.message)) << where.toStdString();
        // A refusal promises neither a unit nor an ask value, so both are compared after an
        // acceptance only.
        if (c.result) {
            EXPECT_EQ(r.GetUnit(), QString::fromUtf8(c.decided)) << where.toStdString();
            EXPECT_EQ(ask, c.ask) << where.toStdString();
        }
    }
}

TEST_P(CodePositionTest, TheOperatorsGrantOnTheUnitTreeIsARange)
{
    // Position, unit and preference are those of the second case above, refused there with
    // allUnits off. Here the entry in grantedUnits makes the difference.
    services.allUnits = false;
    qoset.grantedUnits = QStringList{""};
    CQoset parent = TestCode();
    ASSERT_EQ(parent.FindByUnitCode(&db, 0, "", "01", 0), 1);
    CQoset r = TestCode("0101", "", "01", "新");
    int ask = 0;
    EXPECT_EQ(r.CheckPublicPrivatePosition(&db, 0, parent, "0101", "002", ask, 1), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(r.GetUnit(), "");
}

TEST_P(CodePositionTest, TablesNotKeptPerUnitStayPublic)
{
    CQoset parent = TestFlat();
    CQoset r = TestFlat("A1", "甲");
    // Starting at 1 shows that the check resets ask itself. Unit 09, refused as unknown in the
    // tree table, is accepted here because a flat table has no units to look up.
    int ask = 1;
    EXPECT_EQ(r.CheckPublicPrivatePosition(&db, 0, parent, "09", "002", ask, 1), 1);
    EXPECT_EQ(r.GetUnit(), "");
    EXPECT_EQ(ask, 0);
}

TEST_P(CodePositionTest, ImportedRowsArePlacedUnderTheirPosition)
{
    // The imported code finds the place but is not kept. With placement 0, 010105 has 01 and 0101
    // above it, so levels is 2, and the proposal is 010102, the code after the existing 010101. 05
    // has no row above it and becomes 04, after 03.
    struct Case {
        const char* unit;
        const char* code;
        int placement;
        const char* parent;
        int levels;
        const char* decidedUnit;
        const char* proposed;
    } cases[] = {
        // The code is the parent: its own row is the deepest on the path.
        {"0101", "0102", 1, "0102", 2, "0101", "010201"},
        // The parent is the deepest row above the code.
        {"0101", "010105", 0, "0101", 2, "", "010102"},
        {"", "05", 0, "", 0, "", "04"},
    };
    for (const Case& c : cases) {
        CQoset r = TestCode();
        CQoset parent = TestCode();
        int levels = -1;
        EXPECT_EQ(r.PlaceImportedRow(&db, 0, c.unit, c.code, parent, levels, c.placement), 1)
            << c.code << " " << db.GetLastError().toStdString();
        EXPECT_EQ(parent.GetCode(), c.parent) << c.code;
        EXPECT_EQ(levels, c.levels) << c.code;
        EXPECT_EQ(r.GetParent(), c.parent) << c.code;
        EXPECT_EQ(r.GetUnit(), c.decidedUnit) << c.code;
        EXPECT_EQ(r.GetCode(), c.proposed) << c.code;
        EXPECT_EQ(r.GetName(), "") << c.code;
    }
    // A position that refuses the unit places nothing.
    CQoset r = TestCode();
    CQoset parent = TestCode();
    int levels = 0;
    EXPECT_EQ(r.PlaceImportedRow(&db, 0, "0101", "02", parent, levels, 1), 0);
    EXPECT_EQ(db.GetLastError(), "此位置公、私有单位混杂，不能再在此位置增加科目。");
}

QOLT_ENGINE_SUITE(CodePositionTest);
