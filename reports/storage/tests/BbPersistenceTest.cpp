/*
 * Checks how reports are saved, loaded, renumbered, moved and deleted in a database, and how
 * period lists are built in memory. The database tests share a fixture that creates the report
 * tables and fixes the years, so the directory rows written by a master save can be counted. Most
 * start from plainReport, change a few members and compare either a fresh load or the stored rows.
 * The statement hook, the year hooks, the open database and the report services are shared by the
 * whole process, so whoever sets one must put it back.
 */
#include "reports/storage/BbPeriods.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/BbTables.h"
#include "reports/storage/ReportTables.h"

#include "calculator/QoVar.h"
#include "calculator/ReportServices.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "reports/model/CQobb.h"
#include "reports/model/CQobbPsdCheck.h"
#include "shell/QoLog.h"

#include <gtest/gtest.h>

namespace {

// Taken from the storage code, so the expected texts follow if the separator changes.
const QChar kSep = kBbPartSeparator;

// Joins the four parts of a cell text in the order master, formula, third, value. Empty parts keep
// their separators, since a part is known only by its position.
QString cell(const QString& master, const QString& formula, const QString& third, const QString& value)
{
    return master + kSep + formula + kSep + third + kSep + value;
}

// A report of rows × columns holding the defaults of a load: black lines, white cells.
CQobb plainReport(int rows, int columns)
{
    CQobb bb;
    bb.nRowNum = rows;
    bb.nColNum = columns;
    // Lines belong to grid points, the other formats to cells: 3 rows and 2 columns have 12 points
    // but 6 cells. Both run row by row, so in a 2 × 2 report cell 3 is B2.
    const int points = (rows + 1) * (columns + 1);
    bb.lineStyles = QList<QoBbPair>(points, QoBbPair{1, 1});
    bb.lineColors = QList<QoBbColorPair>(points, QoBbColorPair{0, 0});
    bb.bkColors = QList<quint32>(rows * columns, 0xFFFFFFu);
    bb.aligns = bb.blockStarts = bb.blockEnds = QList<QoBbPair>(rows * columns);
    bb.numFormats = QList<QoBbPair>(rows * columns, QoBbPair{2, 2});
    bb.rowHeights = QList<quint32>(rows, 60);
    bb.colWidths = QList<quint32>(columns, 250);
    bb.cellTexts = QStringList(rows * columns, cell({}, {}, {}, {}));
    bb.sMasterName = QStringLiteral("报表");
    bb.sCopyRight = "Qobb-> 8.0";
    // These flags stand for years and months, 13 entries a year. The two fixed years thus give the
    // 26 directory rows expected further down.
    bb.sNa = "11";
    bb.rectBound = {200, 250, 200, 200};
    bb.rectStatic = {1, 2, 1, 1};
    bb.sizePaper = {2100, 2970};
    bb.nScrFact = bb.nLpFact = 100;
    return bb;
}

// The years the directory writes for a master save: 2024 and 2025.
class FixedYears {
public:
    // Both hooks answer 2024, and the listing goes one year past the current one. The former hooks
    // are kept so that the destructor can put them back for later tests.
    FixedYears()
    {
        QoDataFileHooks hooks;
        hooks.startYear = [] { return 2024; };
        hooks.currentYear = [] { return 2024; };
        m_old = SetQoDataFileHooks(hooks);
    }
    ~FixedYears() { SetQoDataFileHooks(m_old); }

private:
    QoDataFileHooks m_old;
};

} // namespace

class BbPersistenceTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A failed assertion or a skip in the base set-up only leaves that function, so without
        // this test the code would go on with no usable database.
        if (HasFatalFailure() || IsSkipped())
            return;
        QList<CQoTable> tables;
        GetReportTables(tables);
        // The variables of a report lie in a table of their own that GetReportTables does not
        // list, yet saving and deleting reports touches it.
        tables << CQoTable{0, CQoVar()};
        for (const CQoTable& t : tables)
            ASSERT_TRUE(db.CreateTable(t.record.BuildTableDef(t.nTab))) << db.GetLastError().toStdString();
    }

    // Writes statements counted by their first word while the object lives.
    struct StatementCounter {
        explicit StatementCounter(int* writes)
        {
            // The hook sees each statement before it runs, and returning false lets it run. The
            // counter must outlive this object, as the hook holds a pointer to it.
            old = CQodbs::SetStatementFault([writes](const QString& sql) {
                const QString word = sql.trimmed().section(u' ', 0, 0).toLower();
                if (word == "insert" || word == "delete" || word == "update")
                    ++*writes;
                return false;
            });
        }
        ~StatementCounter() { CQodbs::SetStatementFault(old); }
        CQodbs::StatementFault old;
    };

    // Inserts a directory entry and a figure of the sub-table.
    void subTable(int nNo, const QString& sub, const QString& unit = "01")
    {
        CBbInfo7 e;
        e.SetReportNo(nNo);
        e.SetSubNo(sub);
        e.GetStr(CBbInfo7::ColName) = sub;
        ASSERT_EQ(e.Insert(&db), 1) << db.GetLastError().toStdString();
        // An empty number is the master entry, which gets a directory row but no figure. Counts in
        // BbInfo6 are therefore one lower than in BbInfo7.
        if (sub.isEmpty())
            return;
        CBbInfo6 v;
        v.SetReportNo(nNo);
        v.SetSubNo(sub);
        v.GetStr(CBbInfo6::ColUnit) = unit;
        v.GetLong(CBbInfo6::ColX) = v.GetLong(CBbInfo6::ColY) = 1;
        v.GetStr(CBbInfo6::ColValue) = "9";
        ASSERT_EQ(v.Insert(&db), 1) << db.GetLastError().toStdString();
    }

    QStringList subNos(int nNo, const QString& table = "BbInfo7")
    {
        QStringList col;
        // A sub-table can have several rows in BbInfo6, so repeated numbers are dropped and the
        // result can be compared with a plain list.
        db.QueryColumns(QStringLiteral("Select Distinct sSubNo From %1 Where nNo=%2 Order By sSubNo").arg(table).arg(nNo),
                        &col, 1);
        return col;
    }

    // As a member it is built before SetUp and lives until the test object goes, so the years hold
    // for every save of the test.
    FixedYears years;
};

// Every stored member of a report comes back as it was saved.
TEST_P(BbPersistenceTest, AReportUsingEveryMemberLoadsBackEqual)
{
    // Every member set here differs from what plainReport gives, so a member lost on the way shows
    // up as a difference after the load.
    CQobb bb = plainReport(3, 2);
    bb.sMasterName = QStringLiteral("资产负债表");
    bb.sSubName = QStringLiteral("一月");
    bb.srptNo = "K01";
    bb.sNa = "1101";
    bb.DEPTAB = "CWBR";
    bb.sWritePsd = QString(100, u'w');
    bb.sReadPsd = "r";
    // Longer than one stored piece, ending in blanks.
    bb.sScript = QString(70, u'汇') + "  ";
    bb.rowHeights = {50, 60, 70};
    bb.colWidths = {300, 400};
    bb.lineStyles[0] = {0, 2};
    bb.lineColors[5] = {0xC0C0C0, 0xC0C0C0};
    bb.bkColors[1] = 0xFF;
    bb.aligns[2] = {1, 2};
    bb.blockStarts[3] = {0, 1};
    bb.blockEnds[3] = {1, 1};
    bb.numFormats[4] = {0, 4};
    bb.cellTexts[0] = cell(QStringLiteral("项目'甲'"), "", "", "");
    bb.cellTexts[1] = cell("", "ZW('1001')", QStringLiteral("附"), "");
    bb.cellTexts[5] = cell("\x1bG" + QStringLiteral("合计"), "A1+A2", "", "");
    bb.auditNames = {QStringLiteral("平衡"), QStringLiteral("空的")};
    bb.auditFormulas = {"A1=B1", ""};
    bb.rectBound = {100, 110, 120, 130};
    bb.rectStatic = {2, 3, 0, 1};
    bb.bIsRowFirst = 3; // columns first, landscape
    bb.sizePaper = {2970, 2100};
    bb.colBreaks = {1};
    bb.rowBreaks = {2, 3};
    bb.nScrFact = 90;
    bb.nLpFact = 80;
    // The 3 is the nSoft value under which the variables of reports are kept in QOVAR, and 4 is
    // the report number used for the save below.
    CQoVar::LoadVars(&db, 3, 4, bb.vars);
    CQoVar::AddVar(bb.vars, QStringLiteral("单位名"), "#q", 0, QStringLiteral("说明"));
    ASSERT_EQ(SaveReport(bb, "01", "", 4, "", &db), 1) << db.GetLastError().toStdString();

    // Values and notes belong to a sub-table, so they are set only after the master has been saved
    // and go to the database with the sub-table save.
    bb.cellTexts[1] = cell("", "ZW('1001')", QStringLiteral("附"), "12.5");
    bb.cellTexts[4] = cell("", "", "", QStringLiteral("值'"));
    bb.subNotes1 = {QStringLiteral("制表人"), "", QStringLiteral("日期")};
    bb.subNotes2 = {QStringLiteral("张三"), QStringLiteral("无"), QStringLiteral("2024")};
    // Saved twice: a number written with "/" replaces its own rows.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(SaveReportSubTable(bb, "01", "", 4, "N2024/Y01", false, &db), 1) << db.GetLastError().toStdString();

    CQobb loaded;
    // The sub-table was written as N2024/Y01 and is read with a backslash, so the load succeeds
    // only if the save changed the separator.
    ASSERT_EQ(LoadReport(loaded, "01", "", 4, "N2024\\Y01", false, &db), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(loaded.sMasterName, bb.sMasterName);
    EXPECT_EQ(loaded.srptNo, bb.srptNo);
    EXPECT_EQ(loaded.sNa, bb.sNa);
    EXPECT_EQ(loaded.DEPTAB, bb.DEPTAB);
    EXPECT_EQ(loaded.sCopyRight, bb.sCopyRight);
    // The save has put the hashes into bb as well, so these two lines compare hashes and not the
    // passwords set above.
    EXPECT_EQ(loaded.sWritePsd, bb.sWritePsd);
    EXPECT_EQ(loaded.sReadPsd, bb.sReadPsd);
    EXPECT_EQ(loaded.sScript, bb.sScript);
    EXPECT_EQ(loaded.nRowNum, 3);
    EXPECT_EQ(loaded.nColNum, 2);
    EXPECT_EQ(loaded.rowHeights, bb.rowHeights);
    EXPECT_EQ(loaded.colWidths, bb.colWidths);
    EXPECT_EQ(loaded.lineStyles, bb.lineStyles);
    EXPECT_EQ(loaded.lineColors, bb.lineColors);
    EXPECT_EQ(loaded.bkColors, bb.bkColors);
    EXPECT_EQ(loaded.aligns, bb.aligns);
    EXPECT_EQ(loaded.blockStarts, bb.blockStarts);
    EXPECT_EQ(loaded.blockEnds, bb.blockEnds);
    EXPECT_EQ(loaded.numFormats, bb.numFormats);
    EXPECT_EQ(loaded.cellTexts, bb.cellTexts);
    // An audit formula without its formula is not kept.
    EXPECT_EQ(loaded.auditNames, QStringList{QStringLiteral("平衡")});
    EXPECT_EQ(loaded.auditFormulas, QStringList{"A1=B1"});
    EXPECT_EQ(loaded.rectBound, bb.rectBound);
    EXPECT_EQ(loaded.rectStatic, bb.rectStatic);
    EXPECT_EQ(loaded.bIsRowFirst, 3);
    EXPECT_EQ(loaded.sizePaper, bb.sizePaper);
    EXPECT_EQ(scalar("Select sizePaper From BbInfo1"), "2100 2970") << "stored in portrait order";
    EXPECT_EQ(loaded.colBreaks, bb.colBreaks);
    EXPECT_EQ(loaded.rowBreaks, bb.rowBreaks);
    EXPECT_EQ(loaded.nScrFact, 90);
    EXPECT_EQ(loaded.nLpFact, 80);
    EXPECT_EQ(loaded.subNotes1, (std::array<QString, 3>{QStringLiteral("制表人"), "", QStringLiteral("日期")}));
    // The second note comes back empty although it was set, because its heading in subNotes1 is
    // empty.
    EXPECT_EQ(loaded.subNotes2, (std::array<QString, 3>{QStringLiteral("张三"), "", QStringLiteral("2024")}));
    CQoVar var;
    ASSERT_TRUE(var.FindVar(QStringLiteral("单位名"), loaded.vars));
    EXPECT_EQ(CQoVar::FormulaOf(var), "#q");
    // Apostrophes are stored as U+000F; the sub-table number with "\".
    EXPECT_EQ(count("BbInfo5", "Where sValue Like '%''%'"), 0);
    EXPECT_EQ(count("BbInfo6", "Where sSubNo='N2024\\Y01'"), 4);

    // A values-only load keeps nothing but the values.
    CQobb values;
    ASSERT_EQ(LoadReport(values, "01", "", 4, "N2024\\Y01", true, &db), 1);
    // Here a cell text is the bare value without separators, so code that splits a text into parts
    // cannot be given the result of such a load.
    EXPECT_EQ(values.cellTexts.at(1), "12.5");
    EXPECT_EQ(values.cellTexts.at(0), "");
    // The master load gives three parts.
    CQobb master;
    ASSERT_EQ(LoadReport(master, "01", "", 4, "", false, &db), 1);
    // With an empty value the helper ends in a separator. Cutting it off leaves three parts with
    // two separators, the form of a master text.
    EXPECT_EQ(master.cellTexts.at(1), cell("", "ZW('1001')", QStringLiteral("附"), "").chopped(1));
}

TEST_P(BbPersistenceTest, StoredRowsOfOneReport)
{
    // A 2 × 2 report of defaults writes no format row; a silver grid point writes one.
    CQobb bb = plainReport(2, 2);
    // The defaults of plainReport must agree with those of the storage code, or this save would
    // write format rows and the zero counts would fail.
    ASSERT_EQ(SaveReport(bb, "", "", 1, "", &db), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(count("BbInfo4"), 0);
    EXPECT_EQ(count("BbInfo5"), 0);
    EXPECT_EQ(count("BbInfo"), 1);
    EXPECT_EQ(count("BbInfo3"), 4);
    // Point 4 is the middle of the 3 × 3 grid points. The colour 0xC0C0C0 is stored in decimal,
    // 192 × 65536 + 192 × 256 + 192 = 12632256, once for each line of the pair.
    bb.lineColors[4] = {0xC0C0C0, 0xC0C0C0};
    ASSERT_EQ(SaveReport(bb, "", "", 1, "", &db), 1);
    EXPECT_EQ(scalar("Select sFlg From BbInfo4"), "1");
    EXPECT_EQ(scalar("Select sValue From BbInfo4"), "12632256 12632256");
    // The master save lists the periods of the data file's years (2024 and 2025) in the
    // directory, each with its name.
    EXPECT_EQ(count("BbInfo7", "Where nNo=1 And sSubNo<>''"), 26);
    EXPECT_EQ(scalar("Select sNa From BbInfo7 Where sSubNo='N2025\\Y03'"), QStringLiteral("月"));

    // A stored negative count reads as its absolute value.
    ASSERT_TRUE(db.Execute("Update BbInfo Set nRowNum=-21 Where nNo=1"));
    CQobb header;
    ASSERT_EQ(LoadReportHeader(header, 1, &db), 1);
    EXPECT_EQ(header.nRowNum, 21);
    EXPECT_EQ(header.sMasterName, QStringLiteral("报表"));
    // Without its page set-up a report loads only values-only.
    ASSERT_TRUE(db.Execute("Delete From BbInfo1"));
    CQobb partial;
    // The answer is 0 for a report that is incomplete, not a negative one as for an error.
    EXPECT_EQ(LoadReport(partial, "", "", 1, "", false, &db), 0);
    EXPECT_EQ(LoadReport(partial, "", "", 1, "", true, &db), 1);
}

TEST_P(BbPersistenceTest, ASecondIncrementalSaveWritesNothing)
{
    CQobb bb = plainReport(2, 3);
    bb.cellTexts[0] = cell("a", "", "", "");
    ASSERT_EQ(SaveReport(bb, "", "", 2, "", &db), 1);
    CQobb copy = plainReport(2, 3);
    // The copy stands for the state last saved. SaveReportMaster compares the report with it and
    // writes the parts that differ.
    copy.CopyFrom(bb);
    copy.vars = bb.vars;
    int writes = 0;
    {
        StatementCounter counter(&writes);
        ASSERT_EQ(SaveReportMaster(bb, "", "", &copy, true, 2, "", &db), 1) << db.GetLastError().toStdString();
    }
    // Only the directory rows of the periods are written again.
    const int directory = writes;
    // The copy still holds "a", so the texts are now the one part that differs. The number of
    // directory rows was measured before instead of being written down, as it depends on the years
    // and period kinds.
    bb.cellTexts[0] = cell("b", "", "", "");
    writes = 0;
    {
        StatementCounter counter(&writes);
        ASSERT_EQ(SaveReportMaster(bb, "", "", &copy, true, 2, "", &db), 1);
    }
    EXPECT_EQ(writes, directory + 2) << "one delete and one insert of the texts";
    EXPECT_EQ(scalar("Select sValue From BbInfo5 Where nNo=2"), "b");
}

TEST_P(BbPersistenceTest, ATextTooWideForItsColumnFailsTheSaveNamingTheCell)
{
    CQobb bb = plainReport(2, 2);
    bb.cellTexts[0] = cell("a", "", "", "");
    ASSERT_EQ(SaveReport(bb, "", "", 3, "", &db), 1);
    struct Case {
        int cell;
        int part;
        const char* name;
    };
    // Cells count row by row, so 3, 2 and 1 are B2, A2 and B1. The parts are 0 for the master
    // text, 1 for the formula and 3 for the value.
    const Case cases[] = {{3, 0, "单元格B2"}, {2, 1, "单元格A2"}, {1, 3, "单元格B1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case widens a fresh copy, so a cell that is too long cannot make the next case fail
        // for the wrong reason.
        CQobb wide(bb);
        QStringList parts = wide.cellTexts[c.cell].split(kSep);
        // One character more than the 250 that the last save of this test shows to fit.
        parts[c.part] = QString(251, u'9');
        wide.cellTexts[c.cell] = parts.join(kSep);
        // A value is written only with a sub-table, so its case needs a sub-table number; the
        // other two fail in the master save.
        EXPECT_EQ(SaveReport(wide, "", "", 3, c.part == 3 ? "N2024" : "", &db), 0);
        EXPECT_TRUE(db.GetLastError().contains(QString::fromUtf8(c.name))) << db.GetLastError().toStdString();
        // The old text must survive, so a save may not remove the former rows and then stop at the
        // wide cell.
        EXPECT_EQ(scalar("Select sValue From BbInfo5 Where nNo=3"), "a") << "nothing written";
        EXPECT_EQ(count("BbInfo6"), 0);
    }
    // 250 characters fit.
    bb.cellTexts[3] = cell(QString(250, u'9'), "", "", "");
    EXPECT_EQ(SaveReport(bb, "", "", 3, "", &db), 1) << db.GetLastError().toStdString();
}

TEST(BbPeriodsTest, PeriodListsOfTheKinds)
{
    struct Case {
        const char* flags;
        int first;
        int last;
        int count;
        QStringList head;
    };
    // The first four flags are years, months, quarters and half years. All kinds in 2024 give 1
    // year, 12 months, 366 days, 36 ten-day periods, 24 half months, 4 quarters and 2 half years,
    // 445 in all. Without the year flag nothing is listed, and the fifth flag adds nothing without
    // months.
    const Case cases[] = {
        {"11", 2023, 2024, 26, {"N2023", "N2023\\Y01", "N2023\\Y02"}},
        {"1111111", 2024, 2024, 445, {"N2024", "N2024\\Y01", "N2024\\Y01\\R01"}},
        {"10001", 2023, 2023, 1, {"N2023"}},
        {"01", 2023, 2023, 0, {}},
        {"", 2023, 2023, 0, {}},
        {"1011", 2023, 2023, 7, {"N2023", "N2023\\J01", "N2023\\J02", "N2023\\J03", "N2023\\J04", "N2023\\B01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        CQobb bb;
        bb.sNa = c.flags;
        QStringList codes;
        QStringList names;
        EXPECT_EQ(BuildPeriodList(bb, codes, names, c.first, c.last), c.count);
        EXPECT_EQ(codes.mid(0, c.head.size()), c.head);
        EXPECT_EQ(names.size(), codes.size());
    }
    CQobb all;
    all.sNa = "1111111";
    QStringList codes;
    QStringList names;
    BuildPeriodList(all, codes, names, 2024, 2024);
    // January: the month, 31 days, three ten-day periods, two half months; February has 29 days.
    EXPECT_EQ(codes.at(33), "N2024\\Y01\\X01");
    EXPECT_EQ(names.mid(33, 5), QStringList({QStringLiteral("上旬"), QStringLiteral("中旬"), QStringLiteral("下旬"), QStringLiteral("上半月"), QStringLiteral("下半月")}));
    EXPECT_EQ(codes.at(38), "N2024\\Y02");
    // February is at 38 and its days follow directly, so day 29 is at 67. It exists because 2024
    // is a leap year.
    EXPECT_EQ(codes.at(38 + 29), "N2024\\Y02\\R29");
    // Quarters and half years come after all months, so they are the last 6 of the 445 entries.
    EXPECT_EQ(codes.mid(439), QStringList({"N2024\\J01", "N2024\\J02", "N2024\\J03", "N2024\\J04", "N2024\\B01", "N2024\\B02"}));
    EXPECT_EQ(names.last(), QStringLiteral("下半年"));
}

TEST(BbPeriodsTest, SettingPeriodKinds)
{
    CQobb bb;
    ASSERT_EQ(bb.sNa, "11");
    // Kinds count from 0, so kind 5 is the sixth character and the gap before it is filled with
    // zeros.
    SetPeriodKind(bb, 5, true);
    EXPECT_EQ(bb.sNa, "110001");
    SetPeriodKind(bb, 1, false);
    EXPECT_EQ(bb.sNa, "100001");
    // A kind far beyond the end does not make the flags grow past 20 characters.
    SetPeriodKind(bb, 40, true);
    EXPECT_EQ(bb.sNa.size(), 20);
    // Any number other than 0 switches a kind on, so the 7 is stored as 1.
    SetPeriodKinds(bb, {1, 0, 1, 0, 0, 7, 0});
    EXPECT_EQ(bb.sNa.left(7), "1010010");
}

TEST_P(BbPersistenceTest, DeletingSubTablesOutsideTheYearsAndKinds)
{
    CQobb bb = plainReport(1, 1);
    bb.sNa = "1101"; // years, months, half years; no quarters
    ASSERT_EQ(SaveReport(bb, "", "", 5, "", &db), 1);
    // The save has listed its own periods; they are removed so that the sub-tables inserted next
    // are the only ones besides the master entry.
    ASSERT_TRUE(db.Execute("Delete From BbInfo7 Where sSubNo<>''"));
    for (const char* sub : {"N2021", "N2022", "N2022\\Y05", "N2024\\J01", "N2024\\B01", "N2025", "01", "n2030"})
        subTable(5, sub);
    subTable(6, "N2021");
    // N2021 and N2025 go because of their year and N2024\J01 because quarters are switched off. 01
    // and n2030 are not read as periods, the second for its small letter, and stay whatever the
    // years.
    ASSERT_EQ(DeleteSubTablesOutsideYears(5, &db, 2022, 2024), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(subNos(5, "BbInfo6"), QStringList({"01", "N2022", "N2022\\Y05", "N2024\\B01", "n2030"}));
    // The master entry stays and the periods of the years are listed again.
    EXPECT_EQ(count("BbInfo7", "Where nNo=5 And sSubNo=''"), 1);
    // The entries for 2023 did not exist before the call: 1 year, 12 months and 2 half years make
    // 15.
    EXPECT_EQ(count("BbInfo7", "Where nNo=5 And sSubNo Like 'N2023%'"), 15);
    EXPECT_EQ(count("BbInfo6", "Where nNo=6"), 1) << "another report is left alone";
    EXPECT_EQ(DeleteSubTablesOutsideYears(77, &db, 2022, 2024), 0) << "no such report";
}

// ---- Directory ----

TEST(BbDirectoryTest, PeriodOpenAfterTheClosedPeriod)
{
    // With the books closed up to June 2023 a period is open if its last month comes later. The
    // second quarter and the first half year end in June and are closed, while the whole year is
    // still open. Numbered sub-tables and the master are open in any case.
    const std::pair<const char*, bool> cases[] = {
        {"N2024", true},      {"N2022", false},     {"N2023", true},     {"N2023\\Y06", false},
        {"N2023\\Y07", true}, {"N2023\\J02", false}, {"N2023\\J03", true}, {"N2023\\B01", false},
        {"N2023\\B02", true}, {"5\\3", true},       {"", true},
    };
    for (const auto& [sub, open] : cases)
        EXPECT_EQ(CQobbDir::IsPeriodOpen(sub, 2023, 6), open) << sub;
}

TEST_P(BbPersistenceTest, DeletingASubTableTakesOnlyItsOwnSubTree)
{
    EXPECT_EQ(CQobbDir::GetMaxReportNo(&db), 0);
    // N20231 begins with the same characters as N2023 but does not lie below it, so a deletion by
    // mere text prefix would wrongly take it.
    for (const char* sub : {"", "N2023", "N2023\\Y01", "N2023\\Y01\\R01", "N20231", "N2024"})
        subTable(4, sub);
    for (const char* sub : {"", "N2023", "N2023\\Y01"})
        subTable(5, sub);
    EXPECT_EQ(CQobbDir::GetMaxReportNo(&db), 5);
    ASSERT_TRUE(CQobbDir::DeleteReport(&db, 4, "N2023")) << db.GetLastError().toStdString();
    EXPECT_EQ(subNos(4), QStringList({"", "N20231", "N2024"}));
    EXPECT_EQ(subNos(4, "BbInfo6"), QStringList({"N20231", "N2024"}));
    EXPECT_EQ(subNos(5).size(), 3);
    // Three directory entries but two sub-tables with figures, as the master entry has none.
    EXPECT_EQ(subNos(5, "BbInfo6").size(), 2);

    // A whole report goes from every table with its variables.
    ASSERT_TRUE(db.Execute("Insert Into QOVAR(nSoft,nNo,SVAR) Values(3,4,'v')"));
    ASSERT_TRUE(db.Execute("Insert Into BbInfo(nNo) Values(4)"));
    ASSERT_TRUE(CQobbDir::DeleteReport(&db, 4, ""));
    EXPECT_EQ(count("BbInfo7", "Where nNo=4") + count("BbInfo6", "Where nNo=4") + count("BbInfo", "Where nNo=4"), 0);
    EXPECT_EQ(count("QOVAR"), 0);
    EXPECT_FALSE(CQobbDir::ReportExists(4, &db));
    EXPECT_TRUE(CQobbDir::ReportExists(5, &db));
}

TEST_P(BbPersistenceTest, RenumberingAReportMovesEveryTable)
{
    CQobb bb = plainReport(1, 1);
    // With no period kinds the save lists no periods, so the directory holds just the master entry
    // and what the test adds.
    bb.sNa = "0";
    // The text, the break and the colour give rows to tables that a report of defaults leaves
    // empty. Otherwise the check for at least one row under the new number could not hold for
    // every table.
    bb.cellTexts[0] = cell("a", "", "", "");
    bb.colBreaks = {1};
    bb.bkColors[0] = 0;
    ASSERT_EQ(SaveReport(bb, "", "", 4, "", &db), 1);
    subTable(4, "01");
    ASSERT_TRUE(db.Execute("Insert Into QOVAR(nSoft,nNo,SVAR) Values(3,4,'v')"));
    CQobbDir old;
    ASSERT_EQ(old.SelectEntries(&db, 4, ""), 1);
    CQobbDir renamed(old);
    renamed.SetReportNo(9);
    renamed.GetStr(CQobbDir::ColName) = QStringLiteral("新表'名");
    {
        // The change runs over many tables and relies on the transaction of its caller, so a
        // failure halfway can be undone as a whole.
        CQoTransaction trans(&db);
        ASSERT_TRUE(renamed.ModifyEntry(&db, old)) << db.GetLastError().toStdString();
        ASSERT_TRUE(trans.Commit());
    }
    for (const char* table : {"BbInfo", "BbInfo1", "BbInfo2", "BbInfo3", "BbInfo4", "BbInfo5", "BbInfo6", "BbInfo7"}) {
        EXPECT_EQ(count(table, "Where nNo=4"), 0) << table;
        EXPECT_GE(count(table, "Where nNo=9"), 1) << table;
    }
    EXPECT_EQ(count("QOVAR", "Where nNo=9 And nSoft=3"), 1);
    EXPECT_EQ(scalar("Select sNa From BbInfo7 Where nNo=9 And sSubNo=''"), QStringLiteral("新表'名"));

    // Onto an existing number: refused, and the caller's rollback leaves everything.
    subTable(4, "");
    CQobbDir four;
    ASSERT_EQ(four.SelectEntries(&db, 4, ""), 1);
    CQobbDir onto(four);
    onto.SetReportNo(9);
    {
        CQoShowErrors quiet(&db, false);
        // Nothing commits this transaction, so it is rolled back at the end of the block, before
        // the counts below are taken.
        CQoTransaction trans(&db);
        EXPECT_FALSE(onto.ModifyEntry(&db, four));
        EXPECT_EQ(db.GetLastError(), QStringLiteral("报表9\\已存在！"));
    }
    EXPECT_EQ(count("BbInfo7", "Where nNo=4"), 1);
    // The master entry and sub-table 01 that came over with the first renumbering.
    EXPECT_EQ(count("BbInfo7", "Where nNo=9"), 2);
}

TEST_P(BbPersistenceTest, MovingASubTableCarriesEverythingBelowIt)
{
    CQobb bb = plainReport(1, 1);
    bb.sNa = "0";
    ASSERT_EQ(SaveReport(bb, "", "", 4, "", &db), 1);
    for (const char* sub : {"1", "1\\3", "1\\3\\5", "10"})
        subTable(4, sub);
    CQobbDir old;
    ASSERT_EQ(old.SelectEntries(&db, 4, "1"), 1);
    struct Case {
        const char* to;
        bool ok;
        const char* error;
    };
    // 1\2\3 has no parent 1\2. ABCDEFGHIJKLM has 13 characters and would fit itself, but 1\3\5
    // below the entry would grow to 17, over the limit of 15. The successful move comes last,
    // because the refused ones need entry 1 in its old place.
    const Case cases[] = {
        {"1\\2\\3", false, "子表4\\1\\2\\3的上级报表不存在！"},
        {"ABCDEFGHIJKLM", false, "修改成目标表号后表号超长！"},
        {"10", false, "报表4\\10已存在！"},
        {"2", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        CQobbDir moved(old);
        moved.SetSubNo(c.to);
        CQoShowErrors quiet(&db, false);
        CQoTransaction trans(&db);
        EXPECT_EQ(moved.ModifyEntry(&db, old), c.ok);
        if (!c.ok)
            EXPECT_EQ(db.GetLastError(), QString::fromUtf8(c.error));
        else
            ASSERT_TRUE(trans.Commit());
    }
    // 10 stays where it was: it starts with 1 but is not below it.
    EXPECT_EQ(subNos(4), QStringList({"", "10", "2", "2\\3", "2\\3\\5"}));
    EXPECT_EQ(subNos(4, "BbInfo6"), QStringList({"10", "2", "2\\3", "2\\3\\5"}));
    // An entry keeps its kind and its report.
    CQobbDir two;
    ASSERT_EQ(two.SelectEntries(&db, 4, "2"), 1);
    CQobbDir wrong(two);
    // A sub-table cannot pass to another report, nor become a master by losing its number.
    wrong.SetReportNo(5);
    EXPECT_FALSE(wrong.ModifyEntry(&db, two));
    wrong = two;
    wrong.SetSubNo("");
    EXPECT_FALSE(wrong.ModifyEntry(&db, two));
    QList<CQords> below;
    // The entry itself is counted with the two below it.
    EXPECT_EQ(two.SelectEntries(&db, 4, "2", &below), 3);
}

// A change of the directory saved without its window: the entries move with their line in the
// operation log; a refused change or a log line that cannot be written leaves neither.
TEST_P(BbPersistenceTest, DirectoryChangesAreLoggedWithTheirEntries)
{
    QoRegisterTableClasses<CQoLogTable>();
    ASSERT_TRUE(db.CreateTable(CQoLog().BuildTableDef(0))) << db.GetLastError().toStdString();
    // The query asks for no order, so both the notes read and the expected ones are sorted before
    // they are compared.
    const auto logNotes = [this] {
        QStringList notes;
        db.QueryColumns(QStringLiteral("Select sNote From QoLog"), &notes, 1);
        notes.sort();
        return notes;
    };
    CQobb bb = plainReport(1, 1);
    bb.sNa = "0";
    ASSERT_EQ(SaveReport(bb, "", "", 4, "", &db), 1);
    subTable(4, "1");
    subTable(4, "2");
    const auto entry = [this](int nNo, const QString& sub) {
        CQobbDir e;
        // An assertion that returns from the function cannot be used in a lambda with a result, so
        // a wrong count is only recorded here.
        EXPECT_EQ(e.SelectEntries(&db, nNo, sub), 1) << nNo << sub.toStdString();
        return e;
    };
    CQoShowErrors quiet(&db, false);

    // The cases build on each other: sub-table 1 has to be still in place for the third, and the
    // fourth takes the moved sub-table 3 along to report 9. An error text must match exactly,
    // while a null one asks only that the change fails.
    const struct Case {
        const char* name;
        int fromNo;
        const char* fromSub;
        int toNo;
        const char* toSub;
        bool logFails;
        const char* error; // empty: stored
    } cases[] = {
        {"sub-table onto another", 4, "1", 4, "2", false, "报表4\\2已存在！"},
        {"log cannot be written", 4, "1", 4, "3", true, nullptr},
        {"sub-table moved", 4, "1", 4, "3", false, ""},
        {"report renumbered", 4, "", 9, "", false, ""},
    };
    QStringList logged;
    for (const Case& c : cases) {
        const QStringList before = subNos(c.fromNo);
        const CQobbDir old = entry(c.fromNo, QString::fromUtf8(c.fromSub));
        CQobbDir changed(old);
        changed.SetReportNo(c.toNo);
        changed.SetSubNo(QString::fromUtf8(c.toSub));
        // Returning true makes a statement fail. Only those naming QoLog are hit, so the entries
        // can be moved first and the failure of the log line has to undo them.
        const CQodbs::StatementFault oldFault = CQodbs::SetStatementFault([&c](const QString& sql) {
            return c.logFails && sql.contains(QStringLiteral("QoLog"), Qt::CaseInsensitive);
        });
        const bool stored = changed.SaveEntryChange(&db, old);
        // The hook is put back before the checks, since logNotes reads QoLog itself and would fail
        // as well.
        CQodbs::SetStatementFault(oldFault);
        // SaveEntryChange handles its own transaction and must have closed it after success and
        // failure alike.
        EXPECT_FALSE(db.IsInTransaction()) << c.name;
        if (c.error && !*c.error) {
            ASSERT_TRUE(stored) << c.name << ": " << db.GetLastError().toStdString();
            logged << (*c.fromSub ? QStringLiteral("修改子表：%1(%2-->%3)").arg(c.fromNo).arg(c.fromSub, c.toSub)
                                  : QStringLiteral("修改母表：%1-->%2").arg(c.fromNo).arg(c.toNo));
        } else {
            EXPECT_FALSE(stored) << c.name;
            if (c.error) {
                EXPECT_EQ(db.GetLastError(), QString::fromUtf8(c.error)) << c.name;
            }
            EXPECT_EQ(subNos(c.fromNo), before) << c.name;
        }
        logged.sort();
        // The notes of all cases so far are compared, so a line left by a refused change would be
        // found too.
        EXPECT_EQ(logNotes(), logged) << c.name;
    }
    EXPECT_EQ(subNos(4), QStringList());
    EXPECT_EQ(subNos(9), QStringList({"", "2", "3"}));
}

// ---- Reports of data files ----

TEST_P(BbPersistenceTest, FormulasReadStoredCellsOfTheOpenDataFile)
{
    InstallReportStorageServices();
    SetQoDb(&db);
    CQobb bb = plainReport(2, 2);
    // Cell 3 is B2. Its value reaches the database with the sub-table save, not with that of the
    // master.
    bb.cellTexts[3] = cell("", "", "", "42");
    {
        // Inside a transaction the run sees what it stored.
        CQoTransaction trans(&db);
        ASSERT_EQ(SaveReport(bb, "", "", 7, "", &db), 1);
        ASSERT_EQ(SaveReportSubTable(bb, "01", "", 7, "N2024", false, &db), 1);
        QoReportTable table;
        // The path is made of the data file, the report number and the sub-table number, joined by
        // backslashes.
        EXPECT_EQ(GetReportServices()->LoadReportFromDataFile(table, "01", "", catalog + "\\7\\N2024"), 1)
            << db.GetLastError().toStdString();
        EXPECT_EQ(table.rows, 2);
        EXPECT_EQ(table.columns, 2);
        EXPECT_EQ(table.cells.value(3), "42");
        EXPECT_EQ(table.title, QStringLiteral("报表"));
        ASSERT_TRUE(trans.Commit());
    }
    QoReportTable none;
    CQoShowErrors quiet(&db, false);
    // This case needs a data file that is a file on disk, so it does not apply to PostgreSQL.
    if (!isPg()) {
        EXPECT_LT(GetReportServices()->LoadReportFromDataFile(none, "01", "", dir.filePath("无.vqd") + "\\7\\N2024"), 0);
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("无.vqd"))) << "a missing data file is never made";
    // Both settings are global and would otherwise still point to the database of this test when
    // the next one runs.
    SetQoDb(nullptr);
    InstallReportServices(nullptr);
}

// The data file never keeps a report password in clear: a password typed in this run and the
// clear value of an older file are both stored as hashes at the next save, and still match.
TEST_P(BbPersistenceTest, PasswordsReachTheFileOnlyAsHashes)
{
    CQobb bb = plainReport(1, 1);
    bb.sWritePsd = "ab12";
    ASSERT_EQ(SaveReport(bb, "", "", 3, "", &db), 1) << db.GetLastError().toStdString();
    const QString stored = scalar("Select sWritePsd From BbInfo Where nNo=3");
    EXPECT_TRUE(IsReportPasswordHash(stored)) << stored.toStdString();
    // The save also replaces the clear text in the report in memory, so a second save starts from
    // the hash.
    EXPECT_EQ(bb.sWritePsd, stored);
    // Letter case does not count when a password is checked.
    EXPECT_TRUE(VerifyReportPassword("AB12", stored));
    EXPECT_FALSE(VerifyReportPassword("AB13", stored));
    // An empty password stays empty instead of being hashed, so a report without a password can
    // still be told from one with.
    EXPECT_EQ(scalar("Select sReadPsd From BbInfo Where nNo=3"), "");

    // A second save keeps the hash as it is.
    ASSERT_EQ(SaveReport(bb, "", "", 3, "", &db), 1);
    // A value that is already a hash has to be recognised; hashing it again would make the
    // password fail from then on.
    EXPECT_EQ(scalar("Select sWritePsd From BbInfo Where nNo=3"), stored);

    // The clear value of an older file is accepted, then hashed when the report is saved.
    ASSERT_TRUE(db.Execute("Update BbInfo Set sReadPsd='Old7' Where nNo=3"));
    CQobb old;
    ASSERT_EQ(LoadReport(old, "", "", 3, "", false, &db), 1);
    // A clear value is still accepted as it was loaded, before any save has turned it into a hash.
    EXPECT_TRUE(VerifyReportPassword("old7", old.sReadPsd));
    ASSERT_EQ(SaveReport(old, "", "", 3, "", &db), 1);
    const QString rehashed = scalar("Select sReadPsd From BbInfo Where nNo=3");
    EXPECT_TRUE(IsReportPasswordHash(rehashed));
    EXPECT_FALSE(rehashed.contains("old7", Qt::CaseInsensitive));
    EXPECT_TRUE(VerifyReportPassword("OLD7", rehashed));
}

QOLT_ENGINE_SUITE(BbPersistenceTest);
