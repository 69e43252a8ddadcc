/*
 * Runs report documents against a real database: creating, opening, saving, restructuring and
 * closing them, alone and through the template and its frame. The fixture creates the tables and
 * an application that grants each right; its helpers store reports, open documents and read single
 * values or log lines back by query. Test documents replace the right check and the new-report
 * dialog, and statement faults make chosen SQL fail in the middle of a save. Rights, password
 * checks, dialogs and messages are thus decided by the test, and the stored tables show what a
 * save really did.
 */
#include "reports/document/CQobbDoc.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "reports/document/CQobbChildFrm.h"
#include "reports/document/CQobbView.h"
#include "reports/document/ReportTemplate.h"

#include "calculator/QoVar.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/BbTables.h"
#include "reports/storage/ReportTables.h"
#include "shell/QoLog.h"
#include "shell/Qolt.h"
#include "shell/SysTab.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QToolBar>
#include <QSet>

#include <memory>

namespace {

const QChar kCellPart = kBbPartSeparator;

// A report of cols × rows whose master texts are "r,c".
CQobb reportOf(int cols, int rows, const QString& name = QStringLiteral("资产表"))
{
    CQobb t;
    t.nColNum = cols;
    t.nRowNum = rows;
    // Each cell gets its own row and column as part 0, counted from 0, with the other three parts
    // empty. A text found after a move therefore tells where it came from.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            t.cellTexts << QStringLiteral("%1,%2").arg(r).arg(c) + kCellPart + kCellPart + kCellPart;
    // Lines are kept for corner points: 3 columns and 2 rows need 4 × 3 = 12 entries, against 6
    // for the cell lists.
    const int points = (rows + 1) * (cols + 1);
    t.colWidths = QList<quint32>(cols, 200);
    t.rowHeights = QList<quint32>(rows, 60);
    t.lineStyles = QList<QoBbPair>(points, QoBbPair{1, 1});
    t.lineColors = QList<QoBbColorPair>(points, QoBbColorPair{0, 0});
    t.bkColors = QList<quint32>(rows * cols, 0xFFFFFF);
    t.aligns = t.blockStarts = t.blockEnds = QList<QoBbPair>(rows * cols);
    t.numFormats = QList<QoBbPair>(rows * cols, QoBbPair{2, 2});
    t.sMasterName = name;
    t.sNa = QStringLiteral("11");
    t.sizePaper = {2100, 2970};
    t.nScrFact = t.nLpFact = 100;
    return t;
}

// An application that grants every right of the report module.
class CGrantingQolt : public CQolt {
public:
    // With each right granted here, a refusal in a test comes from the document's own check.
    int CheckModuleRight(int, int, int) override { return 1; }
};

// A report document whose rights and save dialog the test decides.
class CTestDoc : public CQobbDoc {
public:
    // Rights are granted unless the test lists them, so each case names just what is missing.
    int CheckRight(int right) const override { return !denied.contains(right); }
    QSet<int> denied;
    QoBbNewReport chosen;
    int asked = 0;

protected:
    bool AskNewReport(QoBbNewReport& out) override
    {
        ++asked;
        out = chosen;
        // A number of 0 or below stands for a cancelled dialog, and the save then has no number to
        // use.
        return chosen.nNo > 0;
    }
};

// Fails the statements that contain the text while it lives.
class FailStatements {
public:
    explicit FailStatements(const QString& part)
    {
        // The hook returns true for a statement that is to fail. The text is captured by value,
        // because the hook outlives the constructor's argument.
        m_old = CQodbs::SetStatementFault(
            [part](const QString& sql) { return sql.contains(part, Qt::CaseInsensitive); });
    }
    // Puts back the hook found at the start, so nested or later users keep theirs.
    ~FailStatements() { CQodbs::SetStatementFault(m_old); }

private:
    CQodbs::StatementFault m_old;
};

} // namespace

// Each test starts with empty report tables and a signed-on operator 102. Documents opened through
// the helper belong to the fixture and stay open until TearDown, so two of them in one test can
// see each other.
class CQobbDocTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // When the base class skipped the test or failed, there may be no usable database, so
        // nothing more is built on it. TearDown allows for this by testing the application
        // pointer.
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallReportTables();
        QoRegisterTableClasses<CQoLogTable>();
        app = std::make_unique<CGrantingQolt>();
        app->SysTab().dbKind = kind;
        app->SysTab().db = &db;
        app->SysTab().Operator().SetCode(QStringLiteral("102"));
        app->SysTab().operatorCode = QStringLiteral("102");
        QList<CQoTable> tables;
        GetReportTables(tables);
        // The variable and log tables are added to the report tables because these tests also need
        // them: saves write their log line to QoLog, and logNotes reads it there.
        tables << CQoTable{0, CQoVar()} << CQoTable{0, CQoLog()};
        for (const CQoTable& t : tables)
            ASSERT_TRUE(db.CreateTable(t.record.BuildTableDef(t.nTab))) << db.GetLastError().toStdString();
    }

    void TearDown() override
    {
        // Documents go first, while the application and database they work with still exist.
        docs.clear();
        // The application was only lent the fixture's database, so the pointer is cleared before
        // the application is destroyed.
        if (app)
            app->SysTab().db = nullptr;
        app.reset();
        EngineTest::TearDown();
    }

    // Stores the report (and the sub-table's values, "v" and the cell, when one is named).
    void store(int nNo, const CQobb& report, const QString& sub = QString(), const QString& unit = QString())
    {
        CQobb copy(report);
        // A sub-table is stored with its values in part 3 and the other parts empty: row 1, column
        // 2 becomes "v1,2". Without a sub-table name the master texts are stored as they are.
        if (!sub.isEmpty()) {
            for (int r = 0; r < copy.nRowNum; ++r)
                for (int c = 0; c < copy.nColNum; ++c)
                    copy.cellTexts[copy.CellIndex(c, r)] = kCellPart + QString() + kCellPart + kCellPart
                                                           + QStringLiteral("v%1,%2").arg(r).arg(c);
            // This name appears in brackets in titles and questions, whichever period the key
            // stands for.
            copy.sSubName = QStringLiteral("一季度");
        }
        // A failed assertion leaves just this helper; the test itself would go on, with the
        // failure recorded.
        ASSERT_EQ(::SaveReport(copy, unit, QString(), nNo, sub, &db), 1) << db.GetLastError().toStdString();
    }

    // Creates the document and sets its key, but loads nothing: the test calls OnOpenDocument or
    // OnNewDocument itself, after changing rights if it needs to. The returned pointer stays valid
    // until TearDown.
    CTestDoc* open(int nNo, const QString& sub = QString(), const QString& unit = QString())
    {
        docs.push_back(std::make_unique<CTestDoc>());
        CTestDoc* doc = docs.back().get();
        doc->SetReportKey(nNo, sub, unit, QString(), false);
        return doc;
    }

    // The stored value of a sub-table cell, "" when none.
    QString storedValue(int nNo, const QString& sub, int col, int row)
    {
        QStringList v;
        // Stored coordinates count from 1, so the cell at column 1, row 1 is found under nx=2 and
        // ny=2. Rtrim and the trimming below remove padding from the engine's columns.
        db.QueryColumns(QStringLiteral("Select sValue From bbInfo6 Where nNo=%1 And Rtrim(sSubNo)='%2' And nx=%3 And ny=%4")
                            .arg(nNo)
                            .arg(sub)
                            .arg(col + 1)
                            .arg(row + 1),
                        &v, 1);
        // No matching row gives an empty list, and value(0) then yields an empty text. A missing
        // row and an empty value look the same to the caller.
        return v.value(0).trimmed();
    }

    QStringList logNotes()
    {
        QStringList notes[2];
        db.QueryColumns(QStringLiteral("Select nTaskID, sNote From QoLog"), notes, 2);
        QStringList out;
        // Joins task and note, so a line reads like "0 新增：12".
        for (int i = 0; i < notes[0].size(); ++i)
            out << notes[0].at(i).trimmed() + u' ' + notes[1].at(i).trimmed();
        return out;
    }

    int storedRows(int nNo)
    {
        CQobb t;
        // Returns -1 when no header can be loaded, which differs from a stored report with no
        // rows.
        return LoadReportHeader(t, nNo, &db) > 0 ? t.nRowNum : -1;
    }

    std::unique_ptr<CGrantingQolt> app;
    std::vector<std::unique_ptr<CTestDoc>> docs;
};

TEST_P(CQobbDocTest, NewReportIsSavedUnderTheChosenNumberAndLogged)
{
    MessageRecorder messages;
    CTestDoc* doc = open(-1);
    ASSERT_TRUE(doc->OnNewDocument());
    // The table is filled after OnNewDocument, so it differs from the empty state the document
    // started with and counts as changed.
    doc->Table().CopyFrom(reportOf(3, 2));
    doc->SetTitle();
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("新报表"));
    EXPECT_TRUE(doc->IsModified());
    doc->chosen = {12, QStringLiteral("资产表"), QStringLiteral("1100000"), QString(), QString()};
    ASSERT_TRUE(doc->SaveReport()) << messages.messages.join(u'|').toStdString();
    // The chosen number replaces -1 in the document once the save succeeds, so the same document
    // goes on as report 12.
    EXPECT_EQ(doc->nNo, 12);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("12(资产表)"));
    EXPECT_EQ(storedRows(12), 2);
    EXPECT_TRUE(CQobbDir::ReportExists(12, &db));
    // A new report is logged under task 0; a save of an existing one is logged under task 1.
    EXPECT_EQ(logNotes(), QStringList(QStringLiteral("0 新增：12")));
}

TEST_P(CQobbDocTest, UsedNumberIsRefusedBeforeAnythingIsWritten)
{
    // Takes the number 12, so that the new report's choice collides with it.
    store(12, reportOf(2, 2));
    MessageRecorder messages;
    CTestDoc* doc = open(-1);
    doc->OnNewDocument();
    doc->Table().CopyFrom(reportOf(3, 2));
    doc->chosen = {12, QStringLiteral("另一表"), QStringLiteral("11"), QString(), QString()};
    int writes = 0;
    // Here the fault hook is just a probe: it counts statements by their first word and returns
    // false, so none of them fails. Counting "begin" too means that the refusal must come before a
    // transaction is opened.
    const auto old = CQodbs::SetStatementFault([&writes](const QString& sql) {
        const QString word = sql.trimmed().section(u' ', 0, 0).toLower();
        writes += word == "insert" || word == "update" || word == "delete" || word == "begin";
        return false;
    });
    EXPECT_FALSE(doc->SaveReport());
    CQodbs::SetStatementFault(old);
    EXPECT_EQ(messages.messages, QStringList(QStringLiteral("此母表号已被使用！")));
    EXPECT_EQ(writes, 0);
    // After the refusal the document is still a new, changed report, so the operator can pick
    // another number and save again.
    EXPECT_EQ(doc->nNo, -1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(storedRows(12), 2);
}

TEST_P(CQobbDocTest, SubTableSaveWritesItsValuesAndLogsThePeriod)
{
    store(12, reportOf(3, 2));
    store(12, reportOf(3, 2), QStringLiteral("N2024\\Y03"), QStringLiteral("01"));
    CTestDoc* doc = open(12, QStringLiteral("N2024\\Y03"), QStringLiteral("01"));
    ASSERT_TRUE(doc->OnOpenDocument());
    // Opening with a sub-table key selects part 3, so the edit below changes a value and not the
    // master text.
    EXPECT_EQ(doc->editMode, 3);
    EXPECT_TRUE(doc->hasSubTable);
    EXPECT_EQ(doc->GetCellPartText(1, 1, 3), QStringLiteral("v1,1"));
    doc->SetCellEditText(1, 1, QStringLiteral("99"));
    // The edit is made by hand in two calls, the text and then its undo step, as no view is there
    // to do it.
    doc->RecordUndoStep(true, true, true, 0, 1, 1, 0, QString());
    ASSERT_TRUE(doc->IsModified());
    ASSERT_TRUE(doc->SaveReport());
    // Read straight from the table, so the check doesn't rest on the document's own copy.
    EXPECT_EQ(storedValue(12, QStringLiteral("N2024\\Y03"), 1, 1), QStringLiteral("99"));
    EXPECT_EQ(logNotes(), QStringList(QStringLiteral("1 保存：12\\N2024\\Y03")));
    EXPECT_FALSE(doc->IsModified());
}

TEST_P(CQobbDocTest, FailedLogLineLeavesTheReportChangedAndNothingStored)
{
    store(12, reportOf(3, 2));
    MessageRecorder messages;
    CTestDoc* doc = open(12);
    ASSERT_TRUE(doc->OnOpenDocument());
    doc->SetCellEditText(0, 0, QStringLiteral("新文字"));
    doc->RecordUndoStep(true, true, true, 0, 0, 0, 0, QString());
    {
        // The fault hits just the log line. The report's own statements can succeed before it, so
        // the old text found below shows that they were taken back along with the log line. The
        // block lifts the fault before the second save.
        FailStatements fail(QStringLiteral("Insert Into QoLog"));
        EXPECT_FALSE(doc->SaveReport());
    }
    EXPECT_TRUE(doc->IsModified());
    CQobb stored;
    ASSERT_EQ(LoadReport(stored, QString(), QString(), 12, QString(), false, &db), 1);
    // Part 0 of the first cell still holds the text written by store.
    EXPECT_EQ(GetCellPart(stored.cellTexts.at(0), 0, false), QStringLiteral("0,0"));
    // The saved copy still differs, so the next save writes the change.
    ASSERT_TRUE(doc->SaveReport());
    ASSERT_EQ(LoadReport(stored, QString(), QString(), 12, QString(), false, &db), 1);
    EXPECT_EQ(GetCellPart(stored.cellTexts.at(0), 0, false), QStringLiteral("新文字"));
}

TEST_P(CQobbDocTest, ClosingAsksOnlyAboutAChangedEditableReport)
{
    store(12, reportOf(3, 2));
    MessageRecorder messages;
    CTestDoc* empty = open(-1);
    empty->OnNewDocument();
    // A new report with no cells yet has nothing to lose: it isn't modified, and SaveModified
    // answers 1, which lets the window close without a question.
    EXPECT_FALSE(empty->IsModified());
    EXPECT_EQ(empty->SaveModified(), 1);
    EXPECT_FALSE(empty->IsCommandEnabled(57603));

    CTestDoc* readOnly = open(12);
    // Without right 3 a master table opens read-only. The counter is then raised by hand to show
    // that a read-only report isn't asked about even with a change on record.
    readOnly->denied = {3};
    ASSERT_TRUE(readOnly->OnOpenDocument());
    EXPECT_TRUE(readOnly->readOnly);
    readOnly->counters[0] = 1;
    EXPECT_EQ(readOnly->SaveModified(), 1);
    EXPECT_TRUE(messages.questions.isEmpty());

    // The question names the report: a master table by the report's name.
    CTestDoc* changed = open(12);
    ASSERT_TRUE(changed->OnOpenDocument());
    changed->counters[0] = 1;
    // The recorder hands out prepared answers. Cancel makes SaveModified return 0 and keeps the
    // report open, while No returns 1 and drops the change.
    messages.answers = {QoAnswerCancel};
    EXPECT_EQ(changed->SaveModified(), 0);
    EXPECT_EQ(messages.questions,
              QStringList(QStringLiteral("当前报表：\n\n  (12)资产表\n\n    已被改变，存盘吗？")));
    // The text counter is still 1 here, so a structure change takes precedence in the wording of
    // the question.
    changed->structChanges << QoBbStructChange{0, 1, 0, 1};
    messages.answers = {QoAnswerNo};
    EXPECT_EQ(changed->SaveModified(), 1);
    EXPECT_EQ(messages.questions.last(), QStringLiteral("当前报表：\n\n  (12)资产表\n\n    的行栏数已被改变，存盘吗？"));

    // Passwords, page set-up, audit formulas and variables alone are the "其他设置" the
    // password dialog tells the operator to look out for when he saves.
    changed->structChanges.clear();
    // The other changes must be cleared first, because this wording appears when the settings
    // counter stands alone.
    changed->counters[0] = 0;
    changed->counters[CQobbDocState::kOtherSettingsCounter] = 1;
    messages.answers = {QoAnswerNo};
    EXPECT_EQ(changed->SaveModified(), 1);
    EXPECT_EQ(messages.questions.last(), QStringLiteral("当前报表：\n\n  (12)资产表\n\n    的“其他设置”已被改变，存盘吗？"));

    // A sub-table after its report, as the window's title names it.
    store(12, reportOf(3, 2), QStringLiteral("N2024\\Y03"));
    CTestDoc* month = open(12, QStringLiteral("N2024\\Y03"));
    ASSERT_TRUE(month->OnOpenDocument());
    // A change of sub-table values gets the general wording again, now with the sub-table's key
    // and name after the report.
    month->counters[3] = 1;
    messages.answers = {QoAnswerNo};
    EXPECT_EQ(month->SaveModified(), 1);
    EXPECT_EQ(messages.questions.last(),
              QStringLiteral("当前报表：\n\n  (12)资产表\\N2024\\Y03(一季度)\n\n    已被改变，存盘吗？"));
}

TEST_P(CQobbDocTest, RightsAndClosedPeriodsDecideHowAReportOpens)
{
    store(12, reportOf(3, 2));
    store(12, reportOf(3, 2), QStringLiteral("N2024\\Y03"));
    store(12, reportOf(3, 2), QStringLiteral("N2024\\Y05"));
    // Periods up to April 2024 are closed, so the stored March sub-table falls inside and the May
    // one outside.
    app->SysTab().GetStr(CSysTab::ColClosed) = QStringLiteral("202404");
    MessageRecorder messages;

    CTestDoc* noQuery = open(12);
    // Without right 2 the report isn't opened at all; the rights in the cases below only decide
    // whether it can be edited.
    noQuery->denied = {2};
    EXPECT_FALSE(noQuery->OnOpenDocument());
    EXPECT_EQ(messages.messages, QStringList(QStringLiteral("你没有报表查询权！")));

    struct Case {
        const char* sub;
        QSet<int> denied;
        bool readOnly;
    };
    // A master table needs right 3 to be editable. A sub-table needs right 3 or 4, so May stays
    // editable without 3 and becomes read-only without both. March is closed and opens read-only
    // even with each right granted.
    const Case cases[] = {
        {"", {}, false},
        {"", {3}, true},
        {"N2024\\Y05", {3}, false},
        {"N2024\\Y05", {3, 4}, true},
        {"N2024\\Y03", {}, true},
    };
    for (const Case& c : cases) {
        CTestDoc* doc = open(12, QString::fromUtf8(c.sub));
        doc->denied = c.denied;
        ASSERT_TRUE(doc->OnOpenDocument()) << c.sub;
        // The failure text gives the sub-table and the number of denied rights, which is enough to
        // tell the five cases apart.
        EXPECT_EQ(doc->readOnly, c.readOnly) << c.sub << " without " << c.denied.size();
    }
}

TEST_P(CQobbDocTest, AProtectedReportOpensOnlyThroughThePasswordCheck)
{
    CQobb report = reportOf(2, 2);
    report.sWritePsd = QStringLiteral("abc");
    store(12, report);
    MessageRecorder messages;
    // With no check installed by the test, the protected report is refused, with exactly one
    // message.
    EXPECT_FALSE(open(12)->OnOpenDocument());
    EXPECT_EQ(messages.messages.size(), 1);

    // The operator cancels the write password and settles for reading; the check knows which
    // report it asks for.
    QString label;
    const auto old = CQobbDoc::SetPasswordCheck([&label](CQobb&, bool, int* readOnly, const QString& reportLabel) {
        label = reportLabel;
        *readOnly = 1;
        return true;
    });
    CTestDoc* doc = open(12);
    EXPECT_TRUE(doc->OnOpenDocument());
    EXPECT_TRUE(doc->readOnly);
    EXPECT_EQ(label, QStringLiteral("12(资产表)"));
    // The check is shared by all report documents, so the old one has to return for later tests.
    CQobbDoc::SetPasswordCheck(old);
}

TEST_P(CQobbDocTest, TitlesNameTheReportAndAreCutBeyondThirtyCharacters)
{
    store(12, reportOf(2, 2, QStringLiteral("资产负债表")));
    store(12, reportOf(2, 2, QStringLiteral("资产负债表")), QStringLiteral("N2024"));
    CTestDoc* doc = open(12, QStringLiteral("N2024"));
    ASSERT_TRUE(doc->OnOpenDocument());
    doc->SetTitle();
    // A sub-table's title is the number, the master name in brackets, a backslash, the key and the
    // sub-table's own name in brackets.
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("12(资产负债表)\\N2024(一季度)"));
    for (const int size : {30, 31}) {
        // "12(" and ")" take four characters, so names of 26 and 27 characters give titles of 30
        // and 31. The first is shown whole; the second is cut to 28 characters plus three dots.
        doc->Table().sMasterName = QString(size - 4, u'表');
        // Leaves the sub-table out of the title, so its length depends on the master name alone.
        doc->hasSubTable = false;
        doc->SetTitle();
        const QString whole = QStringLiteral("12(%1)").arg(doc->Table().sMasterName);
        EXPECT_EQ(doc->GetTitle(), size == 30 ? whole : whole.left(28) + QStringLiteral("..."));
    }
}

// ---- Restructuring ----

TEST(CQobbDocStructure, ChangesAreAppliedInOrderOrRefusedWithTheirCode)
{
    // The change routine works on cell texts and counts here, so plain texts without parts or
    // styles are enough.
    const auto sub = [](int cols, int rows) {
        CQobb t;
        t.nColNum = cols;
        t.nRowNum = rows;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                t.cellTexts << QStringLiteral("%1,%2").arg(r).arg(c);
        return t;
    };
    CQobb grown = sub(4, 5);
    // A change holds start column, start row, columns and rows, with positive counts inserting.
    // Three rows go in before row 2, then one column before column 0, so 4 × 5 cells become 4 × 8
    // and then 5 × 8. The two numbers after the list are the size that must come out.
    EXPECT_EQ(CQobbDoc::ApplyStructureChanges({{0, 2, 0, 3}, {0, 0, 1, 0}}, 5, 8, grown), 0);
    EXPECT_EQ(grown.nColNum, 5);
    EXPECT_EQ(grown.nRowNum, 8);
    // Old row 2 moves down by three to row 5, and old column 0 moves right by one to column 1.
    EXPECT_EQ(grown.cellTexts.at(grown.CellIndex(1, 5)), QStringLiteral("2,0"));
    // Row 1 lies above the insertion, so here only the column moves.
    EXPECT_EQ(grown.cellTexts.at(grown.CellIndex(1, 1)), QStringLiteral("1,0"));
    for (int r = 0; r < 8; ++r)
        EXPECT_TRUE(grown.cellTexts.at(grown.CellIndex(0, r)).isEmpty()) << r;
    // The inserted rows are 2 to 4; row 3 stands for them.
    for (int c = 1; c < 5; ++c)
        EXPECT_TRUE(grown.cellTexts.at(grown.CellIndex(c, 3)).isEmpty()) << c;

    CQobb shrunk = sub(4, 5);
    // Negative counts delete: columns 1 and 2 and row 1 go. Columns 0 and 3 with rows 0, 2, 3 and
    // 4 remain, which gives the eight texts below.
    EXPECT_EQ(CQobbDoc::ApplyStructureChanges({{1, 1, -2, -1}}, 2, 4, shrunk), 0);
    EXPECT_EQ(shrunk.cellTexts, QStringList({"0,0", "0,3", "2,0", "2,3", "3,0", "3,3", "4,0", "4,3"}));

    struct Refusal {
        QoBbStructChange change;
        int code;
    };
    // Each change is tried on a table of 4 columns and 5 rows that is expected to end at the same
    // size. In the last case the insertion itself fits, but it gives 6 rows where 5 are expected.
    const Refusal refusals[] = {
        {{0, 4, 0, -2}, -4},      // two rows from the last one
        {{-1, 0, 1, 0}, -3},      // before the first column
        {{5, 0, 1, 0}, -3},       // beyond the last column
        {{4, 5, -1, -1}, -3},     // a deletion at the far corner
        {{0, 0, 46341, 0}, -2},   // more columns than a table holds
        {{0, 0, 0, 1}, -5},       // a layout that ends unlike the report's
    };
    for (const Refusal& r : refusals) {
        // Every case gets a fresh table, so a refused change can't influence the next one.
        CQobb t = sub(4, 5);
        EXPECT_EQ(CQobbDoc::ApplyStructureChanges({r.change}, 4, 5, t), r.code) << r.change.startCol;
    }
    EXPECT_EQ(CQobbDoc::StructureErrorText(QStringLiteral("(12)表\\01"), -4),
              QStringLiteral("(12)表\\01\n\n删除区域过大，修改失败！"));
    // A code without a message of its own yields an empty text.
    EXPECT_TRUE(CQobbDoc::StructureErrorText(QStringLiteral("x"), -9).isEmpty());
}

TEST_P(CQobbDocTest, InsertedRowsAreCarriedIntoEveryStoredSubTable)
{
    store(12, reportOf(2, 3));
    store(12, reportOf(2, 3), QStringLiteral("01"), QStringLiteral("A"));
    store(12, reportOf(2, 3), QStringLiteral("02"), QStringLiteral("B"));
    CTestDoc* doc = open(12);
    ASSERT_TRUE(doc->OnOpenDocument());
    // Two rows inserted before row 1 of the working table.
    CQobb& t = doc->Table();
    // The working table is simply replaced by one of five rows. How the stored sub-tables must
    // follow is told by the structure change alone, so both have to agree on the final size.
    CQobb wider = reportOf(2, 5);
    t.CopyFrom(wider);
    doc->structChanges << QoBbStructChange{0, 1, 0, 2};
    ASSERT_TRUE(doc->SaveReport());
    EXPECT_EQ(storedRows(12), 5);
    for (const char* sub : {"01", "02"}) {
        // With two rows inserted before row 1, old row 0 stays, old row 1 moves to row 3 and old
        // row 2 to row 4. Row 1 is new and has no stored value.
        EXPECT_EQ(storedValue(12, sub, 1, 0), QStringLiteral("v0,1"));
        EXPECT_EQ(storedValue(12, sub, 1, 1), QString());
        EXPECT_EQ(storedValue(12, sub, 1, 3), QStringLiteral("v1,1"));
        EXPECT_EQ(storedValue(12, sub, 0, 4), QStringLiteral("v2,0"));
    }
    // The carried-out changes are dropped after the save; kept, they would be applied to the
    // sub-tables again by the next one.
    EXPECT_TRUE(doc->structChanges.isEmpty());
    EXPECT_FALSE(doc->IsModified());
}

TEST_P(CQobbDocTest, ASubTableTheChangeDoesNotFitKeepsItsLayoutWithItsMessage)
{
    store(12, reportOf(2, 5));
    store(12, reportOf(2, 5), QStringLiteral("01"));
    MessageRecorder messages;
    CTestDoc* doc = open(12);
    ASSERT_TRUE(doc->OnOpenDocument());
    doc->Table().CopyFrom(reportOf(2, 3));
    // Deletes two rows from row 4, but the stored sub-table ends with row 4, so the change reaches
    // past its end.
    doc->structChanges << QoBbStructChange{0, 4, 0, -2};
    // A sub-table that can't follow is reported but doesn't fail the save, unlike the database
    // error in a later test.
    EXPECT_TRUE(doc->SaveReport());
    EXPECT_EQ(messages.messages, QStringList(QStringLiteral("(12)\\01\n\n删除区域过大，修改失败！")));
    // The last row of the sub-table is still there, so nothing of the refused deletion was
    // written.
    EXPECT_EQ(storedValue(12, "01", 0, 4), QStringLiteral("v4,0"));
}

TEST_P(CQobbDocTest, RestructuringIsRefusedWhileTheReportIsOpenElsewhere)
{
    store(12, reportOf(2, 3));
    store(12, reportOf(2, 3), QStringLiteral("01"));
    MessageRecorder messages;
    // This document holds a sub-table of the same report. Restructuring would change its stored
    // layout while it is open, so the save below must be refused.
    CTestDoc* other = open(12, QStringLiteral("01"));
    ASSERT_TRUE(other->OnOpenDocument());
    CTestDoc* doc = open(12);
    ASSERT_TRUE(doc->OnOpenDocument());
    doc->Table().CopyFrom(reportOf(2, 4));
    doc->structChanges << QoBbStructChange{0, 0, 0, 1};
    EXPECT_FALSE(doc->SaveReport());
    EXPECT_EQ(messages.messages.join(u'|').toStdString(),
              QStringLiteral("    请关闭下列已打开的报表后，\n才可以将当前的报表存盘！\n\n    (12)一季度/01").toStdString());
    // Nothing was stored and the change is still pending, so the save can be repeated once the
    // other document is closed.
    EXPECT_EQ(storedRows(12), 3);
    EXPECT_TRUE(doc->IsModified());
}

TEST_P(CQobbDocTest, AFailedSubTableLeavesEveryStoredTableAsItWas)
{
    store(12, reportOf(2, 3));
    store(12, reportOf(2, 3), QStringLiteral("01"), QStringLiteral("A"));
    store(12, reportOf(2, 3), QStringLiteral("02"), QStringLiteral("B"));
    MessageRecorder messages;
    CTestDoc* doc = open(12);
    ASSERT_TRUE(doc->OnOpenDocument());
    doc->Table().CopyFrom(reportOf(2, 4));
    doc->structChanges << QoBbStructChange{0, 0, 0, 1};
    {
        // The second sub-table's values cannot be written.
        int inserts = 0;
        // The counter goes up just for inserts into bbInfo6, because it stands last in the chain
        // of conditions. The first such insert passes and later ones fail, so some values are
        // already written when the save breaks off.
        const auto old = CQodbs::SetStatementFault([&inserts](const QString& sql) {
            return sql.contains(QStringLiteral("bbInfo6"), Qt::CaseInsensitive)
                   && sql.trimmed().startsWith(QStringLiteral("insert"), Qt::CaseInsensitive) && ++inserts > 1;
        });
        EXPECT_FALSE(doc->SaveReport());
        CQodbs::SetStatementFault(old);
    }
    // The old row count and old values in both sub-tables show that the part written before the
    // failure was undone too.
    EXPECT_EQ(storedRows(12), 3);
    for (const char* sub : {"01", "02"}) {
        EXPECT_EQ(storedValue(12, sub, 0, 0), QStringLiteral("v0,0")) << sub;
        EXPECT_EQ(storedValue(12, sub, 1, 2), QStringLiteral("v2,1")) << sub;
    }
    EXPECT_TRUE(doc->IsModified());
    // The change stays on the list; without it a repeated save could no longer carry the row into
    // the sub-tables.
    EXPECT_EQ(doc->structChanges.size(), 1);
}

// ---- Template and frame ----

TEST_P(CQobbDocTest, TheTemplateOpensAReportInItsFrameWithBothToolBars)
{
    store(12, reportOf(3, 2));
    MessageRecorder messages;
    // The template is declared before the document pointer and lives until the test ends, so it
    // outlasts the frame and document, which are closed further down.
    std::unique_ptr<CQoDocTemplate> docTemplate = MakeReportTemplate();
    CQobbDoc* doc = OpenReport(*docTemplate, 12, QString(), QString(), QString(), false, true);
    ASSERT_NE(doc, nullptr) << messages.messages.join(u'|').toStdString();
    auto* frame = qobject_cast<CQobbChildFrm*>(doc->Frames().value(0));
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(qobject_cast<CQobbView*>(frame->View()), nullptr);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("12(资产表)"));
    EXPECT_EQ(doc->SavedCopy().nRowNum, 2);

    // Each tool bar is found by the command that shows or hides it.
    QToolBar* tools = frame->FindBar(QoCmd::ToggleToolBar);
    QToolBar* format = frame->FindBar(QoCmd::ToggleFormatBar);
    ASSERT_TRUE(tools && format);
    const QList<QAction*> buttons = tools->actions();
    EXPECT_EQ(CommandIdOf(buttons.first()), QoCmd::FileSave);
    EXPECT_EQ(buttons.first()->text(), QStringLiteral("保存"));
    EXPECT_TRUE(buttons.first()->isEnabled());
    // The font face and size lead the format bar, the zoom ends it.
    EXPECT_EQ(format->widgetForAction(format->actions().first()), frame->Combo(CQobbChildFrm::kFontFaceCombo));
    EXPECT_EQ(format->widgetForAction(format->actions().at(1)), frame->Combo(CQobbChildFrm::kFontSizeCombo));
    EXPECT_EQ(format->widgetForAction(format->actions().last()), frame->Combo(CQobbChildFrm::kZoomCombo));
    // The opened report filled them: the sixteen sizes and its zoom.
    EXPECT_EQ(frame->Combo(CQobbChildFrm::kFontSizeCombo)->count(), 16);
    EXPECT_EQ(frame->Combo(CQobbChildFrm::kZoomCombo)->currentText(), QStringLiteral("100%"));
    // Starts at 1 so that the 0 expected below must have been written by the call.
    int hide = 1;
    QString tip;
    frame->GetCommandText(43313, hide, tip);
    EXPECT_EQ(tip, QStringLiteral("母表\n报表中不随报告期变化而化的固定文字、样式和属性"));
    EXPECT_EQ(hide, 0);
    // Printing is the view's; 新建 is no command of a report window, whatever asks for it.
    EXPECT_TRUE(frame->IsCommandAvailable(QoCmd::Print));
    EXPECT_FALSE(frame->IsCommandAvailable(QoCmd::FileNew));
    // The frame reports the command as handled although it isn't available. Nothing is passed on
    // that could open a second report, which the count of open documents confirms.
    EXPECT_TRUE(frame->RouteCommand(QoCmd::FileNew));
    EXPECT_EQ(CQobbDoc::OpenDocuments().size(), 1);

    frame->RouteCommand(QoCmd::ToggleFormatBar);
    EXPECT_TRUE(format->isHidden());

    // The accelerators of the window: F2 is 母表, Ctrl+S saves.
    QList<int> commands;
    // The matching commands are collected in table order, so the comparison also expects F2 to
    // stand before Ctrl+S.
    for (const QoAccelerator& key : LoadAcceleratorTable(CQobbChildFrm::kResourceId)) {
        if (key.keys == QKeySequence(Qt::Key_F2) || key.keys == QKeySequence(Qt::CTRL | Qt::Key_S))
            commands << key.commandId;
    }
    EXPECT_EQ(commands, QList<int>({43313, QoCmd::FileSave}));

    // A changed report asks before its window closes; Cancel keeps it.
    doc->counters[0] = 1;
    messages.answers = {QoAnswerCancel};
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(messages.questions.size(), 1);
    doc->counters[0] = 0;
    EXPECT_TRUE(frame->close());
    // Qt carries out deferred deletions in an event loop, which this test doesn't run. They are
    // sent by hand, so that the document is gone before the list of open ones is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(CQobbDoc::OpenDocuments().isEmpty());
}

TEST_P(CQobbDocTest, AReportThatCannotBeOpenedLeavesNoWindow)
{
    store(12, reportOf(3, 2));
    MessageRecorder messages;
    // Starts from an empty template list, so the first opening fails at the lookup, before a
    // document is made.
    ClearDocTemplates();
    EXPECT_EQ(OpenReportDocument(12, QString(), QString(), QString(), false), nullptr);
    EXPECT_EQ(messages.messages, QStringList(QStringLiteral("没有安装报表处理模块！")));

    ASSERT_TRUE(AddDocTemplate(MakeReportTemplate()));
    // Report 99 was never stored. The document and frame are made before the load fails, so this
    // path has to clean both up.
    EXPECT_EQ(OpenReportDocument(99, QString(), QString(), QString(), false), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(CQobbDoc::OpenDocuments().isEmpty());
    // The new report's row-and-column dialog is cancelled: it stays empty.
    const QoBbDialogRunner oldRunner = CQobbView::SetDefaultDialogRunner([](QDialog&) { return false; });
    CQobbDoc* fresh = OpenReportDocument(-1, QString(), QString(), QString(), false);
    // The default runner is shared by later views, so it is put back right after the one opening
    // that needs it.
    CQobbView::SetDefaultDialogRunner(oldRunner);
    ASSERT_NE(fresh, nullptr);
    // Cancelling the dialog doesn't close the new report: it stays open with no rows and can still
    // be given a size.
    EXPECT_EQ(fresh->Table().nRowNum, 0);
    EXPECT_EQ(fresh->GetTitle(), QStringLiteral("新报表"));
    // This document isn't owned by the fixture, so the test closes it and carries out the deferred
    // deletion before the templates are cleared.
    fresh->OnCloseDocument();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ClearDocTemplates();
}

// Parameterised tests run only once their suite is instantiated. The structure test above is a
// plain TEST and needs no database.
QOLT_ENGINE_SUITE(CQobbDocTest);
