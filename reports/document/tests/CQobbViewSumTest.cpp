/*
 * Runs the report view's consolidation and cell-list commands against the fixture's database and
 * checks the cells, messages and undo steps they leave. The fixture stores a small unit tree and
 * the master of report 7; the tests store sub-tables for its units, put the parent's report
 * straight into the document state and attach a view to it. Questions are answered through a
 * message recorder, so the answers have to be set before the command runs. Results are read from
 * the state's cell texts, not from the database. The services, current database and document
 * templates set up on the way are global and are taken down after each test.
 */
#include "reports/document/CQobbView.h"

#include "calculator/QoVar.h"
#include "calculator/ReportServices.h"
#include "codetables/CQodw.h"
#include "documents/DocTemplate.h"
#include "documents/QobbDwDoc.h"
#include "documents/tests/DocTestFixture.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/NumberText.h"
#include "reports/calc/BbSumDlg.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/ReportTables.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSet>

namespace {

// Separates the parts of a cell's text. Three of them in front of a value put it into part 3, the
// part that holds the sub-table value.
const QChar kSumPart = kBbPartSeparator;
// The leaves are saved and the parent is opened under this same number; the consolidation finds
// the leaf tables by it.
const QString kSumPeriod = QStringLiteral("N2024\\Y03");

// A document state whose rights the test decides.
class CSumRightsState : public CQobbDocState {
public:
    // An empty set grants everything. The tests deny 5 to block the consolidation by unit and 4 to
    // block the one with the dialog.
    int CheckRight(int right) const override { return !denied.contains(right); }
    QSet<int> denied;
};

// Two columns and five rows of number cells with up to two decimals; B1 is a text cell. The
// sub-table values are given row by row.
CQobb unitReport(const QStringList& values = {}, int rows = 5)
{
    CQobb bb;
    const int cols = 2;
    bb.nRowNum = rows;
    bb.nColNum = cols;
    bb.sMasterName = QStringLiteral("收支表");
    const int cells = rows * cols;
    // Lines belong to the grid points, not to the cells, so there is one more row and one more
    // column of them: 18 points for 5 rows and 2 columns.
    bb.lineStyles = QList<QoBbPair>((rows + 1) * (cols + 1), QoBbPair{1, 1});
    bb.lineColors = QList<QoBbColorPair>((rows + 1) * (cols + 1));
    bb.bkColors = QList<quint32>(cells, 0xFFFFFFu);
    bb.aligns = bb.blockStarts = bb.blockEnds = QList<QoBbPair>(cells);
    // Index 9 is row 4 × 2 columns + 1, cell B5, so a report built here needs at least five rows.
    bb.aligns[9] = QoBbPair{1, 0};
    bb.numFormats = QList<QoBbPair>(cells, QoBbPair{0, 2});
    // The format -1, -1 is what makes B1 a text cell, which a consolidation must not sum.
    bb.numFormats[1] = QoBbPair{-1, -1};
    bb.rowHeights = QList<quint32>(rows, 60);
    bb.colWidths = QList<quint32>(cols, 250);
    // A short value list is enough: value(i) yields an empty string past its end, so the remaining
    // cells get an empty part 3.
    for (int i = 0; i < cells; ++i)
        bb.cellTexts << QString() + kSumPart + kSumPart + kSumPart + values.value(i);
    return bb;
}

// Report services that hand out a table per unit and count the loads.
class CUnitSources : public CQoReportServices {
public:
    // Keyed by unit code. A unit without an entry here counts as one whose report cannot be
    // loaded.
    QHash<QString, QoReportTable> tables;
    QStringList loads;
    int LoadReportFromDataFile(QoReportTable& table, const QString& unit, const QString& host,
                               const QString& name) override
    {
        // Noted before the lookup, so a load that fails is recorded too, as "unit|host" and in the
        // order of the calls.
        loads << unit + u'|' + host;
        Q_UNUSED(name);
        if (!tables.contains(unit))
            return -1;
        table = tables.value(unit);
        return 1;
    }
};

// Turns a report into the form a load hands out: its size and, for each cell, part 3 alone. Labels
// and formats are not carried over.
QoReportTable tableOf(const CQobb& bb)
{
    QoReportTable t;
    t.rows = bb.nRowNum;
    t.columns = bb.nColNum;
    QStringList values;
    bb.GetCellPartArray(values, 3);
    t.cells = values;
    return t;
}

} // namespace

// The unit tree follows the codes: 0101 and 0102 are the leaves below 01, and 02 stands outside
// it, so a sum for 01 that reached 02 would show in the unit count or in the names of left-out
// units.
class CQobbViewSumTest : public DocDbTest {
protected:
    void SetUp() override
    {
        DocDbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        grantAllRights(QStringLiteral("101"));
        InstallReportTables();
        QList<CQoTable> tables;
        GetReportTables(tables);
        tables << CQoTable{0, CQodw()} << CQoTable{0, CQoVar()};
        for (const CQoTable& t : tables)
            ASSERT_TRUE(db.CreateTable(t.record.BuildTableDef(t.nTab))) << db.GetLastError().toStdString();
        // Code that is handed no database uses this global one. It is set once the tables exist
        // and cleared again in TearDown.
        SetQoDb(&db);
        InstallReportStorageServices();
        putUnit(QStringLiteral("01"), QStringLiteral("一厂"));
        putUnit(QStringLiteral("0101"), QStringLiteral("一车间"));
        putUnit(QStringLiteral("0102"), QStringLiteral("二车间"));
        putUnit(QStringLiteral("02"), QStringLiteral("二厂"));
        // The master is stored with empty unit, host and sub-table number. The sub-tables the
        // tests save later belong to this report 7.
        CQobb master = unitReport();
        ASSERT_EQ(SaveReport(master, QString(), QString(), 7, QString(), &db), 1);
    }
    void TearDown() override
    {
        // The view goes first because it points into the state. The globals follow before the base
        // class tears down: a test may have installed services living on its own stack, and the
        // document templates hold lambdas that refer to a local list of the finished test.
        view.reset();
        InstallReportServices(nullptr);
        SetQoDb(nullptr);
        ClearDocTemplates();
        DocDbTest::TearDown();
    }

    void putUnit(const QString& code, const QString& name)
    {
        CQodw unit;
        unit.SetCode(code);
        unit.SetName(name);
        unit.GetStr(CQodw::ColShortName) = name;
        // A failed assertion leaves this helper but not its caller. Called from SetUp it still
        // keeps the test body from running.
        ASSERT_EQ(CQordsSql::Insert(unit, &db, 0), 1) << db.GetLastError().toStdString();
    }

    void putSubTable(const QString& unit, const QStringList& values)
    {
        // Saving the same unit again replaces its earlier values; the cases of the first test rely
        // on that when they store new figures in a loop.
        CQobb bb = unitReport(values);
        ASSERT_EQ(SaveReport(bb, unit, QString(), 7, kSumPeriod, &db), 1) << db.GetLastError().toStdString();
    }

    // The report 7, sub-table N2024\Y03, open for the unit with the values.
    void openReport(const QString& unit, const QStringList& values, const QString& sub = kSumPeriod)
    {
        // The values go into the open document without being saved, so the document can differ
        // from what the database holds for the unit.
        state.Table().CopyFrom(unitReport(values));
        state.hasSubTable = !sub.isEmpty();
        state.nNo = 7;
        state.sSubNo = sub;
        state.HDO = unit;
        // Starts outside the sub-table edit mode, so that a test can see a command switch to mode
        // 3.
        state.editMode = 0;
        view = std::make_unique<CQobbView>(&state);
        view->resize(400, 300);
    }

    // Reads the visible text of part 3. An index past the last cell gives an empty string instead
    // of failing.
    QString value(int index) const { return GetCellPartVisible(state.Table().cellTexts.value(index), 3); }

    // Declared before the view so that it is destroyed after it; the view keeps a pointer to it.
    CSumRightsState state;
    std::unique_ptr<CQobbView> view;
};

// A parent unit's number cells become the sums of its leaf units; a zero sum is written as
// nothing; text cells and labels keep the parent's own text. Undo brings the old values back.
TEST_P(CQobbViewSumTest, AParentTakesTheSumsOfItsLeafUnits)
{
    struct Case {
        const char* first;
        const char* second;
        const char* sum;
    };
    // 10 + 2.5 gives 12.5 and 10 - 10 gives an empty cell. 0.125 + 1 must stay 1.125 although the
    // cell's format has two decimals: the stored sum is not rounded to the format.
    const Case cases[] = {{"10", "2.5", "12.5"}, {"10", "-10", ""}, {"0.125", "1", "1.125"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sum);
        putSubTable(QStringLiteral("0101"), {"1", "甲", "", "", "", "", "", "", "", QString::fromUtf8(c.first)});
        // A1 adds up to 1 + 2 = 3. The 5 in A2 has to be ignored, because the parent has a label
        // in that cell.
        putSubTable(QStringLiteral("0102"), {"2", "乙", "5", "", "", "", "", "", "", QString::fromUtf8(c.second)});
        openReport(QStringLiteral("01"), {"99", "说明", "标签", "", "", "", "", "", "", "7"});
        MessageRecorder messages;
        messages.answers = {QoAnswerYes};
        // The question is asked with no transaction open.
        bool inTransaction = true;
        // Passing nullptr takes the recorder's handler out and returns it, so the wrapper below
        // can look at the database at the moment of the question and then let the recorder answer.
        const QoQuestionHandler recorder = SetQoQuestionHandler(nullptr);
        SetQoQuestionHandler([&](const QString& text, int buttons) {
            inTransaction = db.IsInTransaction();
            return recorder(text, buttons);
        });
        ASSERT_TRUE(view->IsCmdAvailable(QoBbCmd::ConsolidateByUnit));
        ASSERT_TRUE(view->RunCommand(QoBbCmd::ConsolidateByUnit));
        // The wrapper refers to locals of this loop pass, so it must be replaced before they go
        // out of scope.
        SetQoQuestionHandler(recorder);
        // The flag starts as true, so this also fails if the question was never asked.
        EXPECT_FALSE(inTransaction);
        EXPECT_EQ(messages.questions, QStringList(QStringLiteral("真的要将此表按01(一厂)的所有子单位汇总吗？")));
        EXPECT_EQ(messages.messages, QStringList(QStringLiteral("一共汇总了2个子单位的报表！")));
        EXPECT_EQ(value(0), QStringLiteral("3"));
        EXPECT_EQ(value(1), QStringLiteral("说明")) << "a text cell keeps the parent's text";
        EXPECT_EQ(value(2), QStringLiteral("标签")) << "a label adds nothing and stays";
        EXPECT_EQ(value(9), QString::fromUtf8(c.sum));
        EXPECT_EQ(state.editMode, 3);
        // The whole consolidation is one step, so a single undo must bring back both A1 and B5.
        ASSERT_EQ(state.undoSteps.size(), 1);
        EXPECT_EQ(state.undoSteps.first().kind, 2);
        state.UndoRedo(true);
        EXPECT_EQ(value(0), QStringLiteral("99"));
        EXPECT_EQ(value(9), QStringLiteral("7"));
    }
}

// What stops the command before it asks, and No at its question: nothing changes.
TEST_P(CQobbViewSumTest, TheCommandStopsForALeafAMissingSubTableOrTheRight)
{
    struct Case {
        const char* unit;
        const char* sub;
        int deniedRight;
        int answer;
        const char* message;
    };
    // A denied right of 0 means none is denied, and an empty text means no message is expected.
    // The first three cases have Yes ready, so a command that wrongly went on to ask would also go
    // on to sum.
    const Case cases[] = {
        {"0101", "N2024\\Y03", 0, QoAnswerYes, "当前打开的是一个末级单位报表，不能汇总！"},
        {"01", "", 0, QoAnswerYes, "目标表号有误！"},
        {"01", "N2024\\Y03", 5, QoAnswerYes, "您没有“报表”模块的“报表汇总”权限！"},
        {"01", "N2024\\Y03", 0, QoAnswerNo, ""},
    };
    // Gives the parent something to sum: a command that did not stop would replace its 99 with
    // this 1.
    putSubTable(QStringLiteral("0101"), {"1"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        openReport(QString::fromUtf8(c.unit), {"99"}, QString::fromUtf8(c.sub));
        state.denied = c.deniedRight ? QSet<int>{c.deniedRight} : QSet<int>{};
        MessageRecorder messages;
        messages.answers = {c.answer};
        view->RunCommand(QoBbCmd::ConsolidateByUnit);
        EXPECT_EQ(messages.messages, *c.message ? QStringList(QString::fromUtf8(c.message)) : QStringList());
        EXPECT_EQ(value(0), QStringLiteral("99"));
        EXPECT_TRUE(state.undoSteps.isEmpty());
    }
}

// A leaf whose table has another size, or cannot be loaded, is left out, named and not
// counted; each leaf is loaded once, for the document's secondary host, whatever host codes
// the report's host table holds.
TEST_P(CQobbViewSumTest, LeftOutUnitsAreNamedAndEachLeafIsAddedOnce)
{
    // With these two, unit 01 has four leaves: two that can be added, one of the wrong size and
    // one that has no table to load.
    putUnit(QStringLiteral("0103"), QStringLiteral("三车间"));
    putUnit(QStringLiteral("0104"), QStringLiteral("四车间"));
    CUnitSources sources;
    sources.tables[QStringLiteral("0101")] = tableOf(unitReport({"10"}));
    sources.tables[QStringLiteral("0102")] = tableOf(unitReport({"2.5"}));
    // Six rows against the parent's five. The large value would stand out in the sum if the unit
    // were added in spite of its size.
    sources.tables[QStringLiteral("0103")] = tableOf(unitReport({"1000"}, 6));
    InstallReportServices(&sources);
    openReport(QStringLiteral("01"), {"99"});
    // Naming a host table gives the document a secondary host. The code 05 must then appear in
    // each of the loads, and no unit may be loaded a second time for another host.
    state.Table().DEPTAB = QStringLiteral("CQoPrj");
    state.DEP = QStringLiteral("05");
    MessageRecorder messages;
    messages.answers = {QoAnswerYes};
    view->RunCommand(QoBbCmd::ConsolidateByUnit);
    EXPECT_EQ(value(0), QStringLiteral("12.5"));
    EXPECT_EQ(sources.loads, (QStringList{"0101|05", "0102|05", "0103|05", "0104|05"}));
    // The count and the reasons for both left-out units arrive together in one message.
    ASSERT_EQ(messages.messages.size(), 1);
    const QString text = messages.messages.first();
    EXPECT_TRUE(text.startsWith(QStringLiteral("一共汇总了2个子单位的报表！"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("子 报 表：0103(三车间)\n\t6行\t2栏\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n\t5行\t2栏\n本报表和目标报表的行、栏不相等！"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("无法打开0104(四车间)的报表！"))) << text.toStdString();
}

// The cells of a list: the further blocks first, then the current block, each cell once.
TEST_P(CQobbViewSumTest, TheCellListTakesEachSelectedCellOnce)
{
    openReport(QStringLiteral("01"), {});
    QoBbEditState& e = state.Table().edit;
    e.selMode = 2;
    // Zero-based column and row of two corners, here B2:C3. The current block below runs from D3
    // back to C3, so its corners have to be put in order first, and C3 lies in both blocks.
    e.moreBlocks = {QoBbRect{1, 1, 2, 2}};
    e.anchorCol = 3;
    e.anchorRow = 2;
    e.cornerCol = 2;
    e.cornerRow = 2;
    // The report was opened with two columns. It is widened to four here, so the formats and
    // alignments must be sized anew to 20 cells.
    state.Table().nColNum = 4;
    state.Table().nRowNum = 5;
    state.Table().numFormats = QList<QoBbPair>(20, QoBbPair{0, 2});
    state.Table().numFormats[state.Table().CellIndex(2, 1)] = QoBbPair{-1, -1};
    state.Table().aligns = QList<QoBbPair>(20);
    // Four heading values come first: report, sub-table, unit and title. Then the cells follow row
    // by row; the last two numbers of an entry are the cell's number format. C3 comes with the
    // first block, which leaves D3 alone for the second.
    EXPECT_EQ(CQobbView::CellListParameters(state),
              (QStringList{"7", "N2024\\Y03", "01", "收支表", "B2,0,0,2", "C2,0,-1,-1", "B3,0,0,2", "C3,0,0,2", "D3,0,0,2"}));
    // Without a block the current cell is the whole list; mid(4) drops the heading values.
    e.selMode = 0;
    e.curCol = 1;
    e.curRow = 4;
    EXPECT_EQ(CQobbView::CellListParameters(state).mid(4), QStringList("B5,0,0,2"));
}

// 43358 on B5 opens the list across units: one row per unit, and its totals row is what the
// consolidation by unit gave the parent. 43359 opens the list across periods.
TEST_P(CQobbViewSumTest, TheListsOfACellOpenTheirDocuments)
{
    QList<CVrlDoc*> opened;
    // The list commands create their documents through the registered templates, so these
    // factories can note the document each command opens.
    AddDocTemplate(std::make_unique<CQoDocTemplate>(
        [&opened]() -> CVrlDoc* {
            auto* doc = new CQobbDwDoc;
            opened << doc;
            return doc;
        },
        nullptr, nullptr, CQobbDwDoc::kTemplateKey, 0));
    AddDocTemplate(std::make_unique<CQoDocTemplate>(
        [&opened]() -> CVrlDoc* {
            auto* doc = new CQobbTimeDoc;
            opened << doc;
            return doc;
        },
        nullptr, nullptr, CQobbTimeDoc::kTemplateKey, 0));
    putSubTable(QStringLiteral("0101"), {"", "", "", "", "", "", "", "", "", "10"});
    putSubTable(QStringLiteral("0102"), {"", "", "", "", "", "", "", "", "", "2.5"});
    openReport(QStringLiteral("01"), {});
    MessageRecorder messages;
    messages.answers = {QoAnswerYes};
    view->RunCommand(QoBbCmd::ConsolidateByUnit);
    ASSERT_EQ(value(9), QStringLiteral("12.5"));
    // Stores the sums as the parent's own sub-table, so that the list below has a row for 01 as
    // well as for its two leaves.
    ASSERT_EQ(SaveReportSubTable(state.Table(), QStringLiteral("01"), QString(), 7, kSumPeriod, false, &db), 1);

    state.Table().edit.selMode = 0;
    state.Table().edit.curCol = 1;
    state.Table().edit.curRow = 4;
    ASSERT_TRUE(view->IsCmdAvailable(QoBbCmd::ListCellsByUnit));
    view->RunCommand(QoBbCmd::ListCellsByUnit);
    ASSERT_EQ(opened.size(), 1) << messages.messages.join(u'|').toStdString();
    auto* byUnit = qobject_cast<CQobbDwDoc*>(opened.first());
    ASSERT_NE(byUnit, nullptr);
    EXPECT_EQ(byUnit->CellNames(), QStringList("B5"));
    // The units below the open one: the parent and its two leaves.
    ASSERT_EQ(byUnit->RowCount(), 3) << messages.messages.join(u'|').toStdString();
    QStringList totals;
    // The total must be 10 + 2.5 = 12.5. Adding the parent's stored 12.5 to its leaves would give
    // 25.
    byUnit->BuildTotalsRow(0, -1, totals);
    EXPECT_EQ(StrToDouble(totals.value(2)), 12.5);

    view->RunCommand(QoBbCmd::ListCellsByPeriod);
    ASSERT_EQ(opened.size(), 2);
    auto* byPeriod = qobject_cast<CQobbTimeDoc*>(opened.last());
    ASSERT_NE(byPeriod, nullptr);
    EXPECT_EQ(byPeriod->ByPeriod(), 1);
    EXPECT_GE(byPeriod->RowCount(), 1);
    for (CVrlDoc* doc : opened)
        doc->OnCloseDocument();
    // The test runs no event loop, so deletions still waiting in the queue are carried out here,
    // before the fixture is torn down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// F8 needs rows, the sub-table right and an open sub-table; the dialog's sums become the
// values of the open sub-table as one undo step, and Cancel changes nothing.
TEST_P(CQobbViewSumTest, ConsolidationTakesTheDialogsSumsAsOneStep)
{
    // The stored figures differ from the 1 in the open document, which shows whether the dialog's
    // result was taken over.
    putSubTable(QStringLiteral("01"), {"4", "", "", "", "", "", "", "", "", "6"});
    openReport(QStringLiteral("01"), {"1"});
    EXPECT_TRUE(view->IsCmdAvailable(QoBbCmd::Consolidate));
    state.denied = {4};
    EXPECT_FALSE(view->IsCmdAvailable(QoBbCmd::Consolidate));
    state.denied.clear();
    state.readOnly = true;
    EXPECT_FALSE(view->IsCmdAvailable(QoBbCmd::Consolidate));
    state.readOnly = false;
    state.hasSubTable = false;
    EXPECT_FALSE(view->IsCmdAvailable(QoBbCmd::Consolidate));
    state.hasSubTable = true;

    // A source line for the dialog names the data file, the report number and the sub-table,
    // parted by backslashes.
    const QString line = db.GetDataFileName(true) + QStringLiteral("\\7\\N2024\\Y03");
    bool accept = false;
    // Takes the place of showing the dialog. It fills in the same line in both runs and reads
    // accept by reference, so the first run stands for Cancel and the second for OK.
    view->SetDialogRunner([&](QDialog& dialog) {
        auto& sum = dynamic_cast<CBbSumDlg&>(dialog);
        sum.SetEditMode(1);
        sum.SetEditText(line);
        if (!accept)
            return false;
        return sum.CheckAndAccept() != 0;
    });
    MessageRecorder messages;
    view->RunCommand(QoBbCmd::Consolidate);
    EXPECT_EQ(value(0), QStringLiteral("1"));
    EXPECT_TRUE(state.undoSteps.isEmpty());
    accept = true;
    view->RunCommand(QoBbCmd::Consolidate);
    // The dialog's sum replaces the old value: the result is 4, not 1 + 4 = 5.
    EXPECT_EQ(value(0), QStringLiteral("4")) << messages.messages.join(u'|').toStdString();
    EXPECT_EQ(value(9), QStringLiteral("6"));
    EXPECT_EQ(state.editMode, 3);
    ASSERT_EQ(state.undoSteps.size(), 1);
    EXPECT_EQ(state.undoSteps.first().kind, 2);
}

QOLT_ENGINE_SUITE(CQobbViewSumTest);

// With a secondary host table each leaf unit is added once, with its figures for the
// document's own host code; the figures it keeps under other host codes stay out.
TEST_P(CQobbViewSumTest, WithHostCodesEachLeafIsAddedOnceForTheDocumentsHost)
{
    const auto store = [this](const QString& unit, const QString& host, const QString& value) {
        CQobb bb = unitReport({value});
        // The host table is named in the stored report too, so that a unit's figures are kept
        // apart by host code.
        bb.DEPTAB = QStringLiteral("CQoPrj");
        ASSERT_EQ(SaveReport(bb, unit, host, 7, kSumPeriod, &db), 1) << db.GetLastError().toStdString();
    };
    store(QStringLiteral("0101"), QString(), QStringLiteral("10"));
    store(QStringLiteral("0101"), QStringLiteral("A1"), QStringLiteral("100"));
    store(QStringLiteral("0102"), QString(), QStringLiteral("2.5"));
    store(QStringLiteral("0102"), QStringLiteral("A1"), QStringLiteral("200"));
    const struct {
        const char* host;
        // Without a host 10 + 2.5 = 12.5, for A1 100 + 200 = 300. Mixing the hosts would give
        // 312.5 in both cases.
        const char* sum;
    } cases[] = {{"", "12.5"}, {"A1", "300"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        openReport(QStringLiteral("01"), {"99"});
        state.Table().DEPTAB = QStringLiteral("CQoPrj");
        // Set after openReport, which fills in the unit but leaves the host code alone.
        state.DEP = QString::fromUtf8(c.host);
        MessageRecorder messages;
        messages.answers = {QoAnswerYes};
        view->RunCommand(QoBbCmd::ConsolidateByUnit);
        EXPECT_EQ(value(0), QString::fromUtf8(c.sum));
        EXPECT_EQ(messages.messages, QStringList(QStringLiteral("一共汇总了2个子单位的报表！")));
    }
}
