#include "reports/document/CQobbChildFrm.h"
#include "reports/document/CQobbDoc.h"
#include "reports/document/CQobbView.h"

#include "calculator/CusvalDlg.h"
#include "calculator/QoVar.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "foundation/util/CommandRefusal.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "reports/calc/BbCaculateDlg.h"
#include "reports/dialogs/CQobbAddRowCol.h"
#include "reports/dialogs/QobbCheck.h"
#include "reports/storage/BbTables.h"
#include "reports/storage/ReportTables.h"
#include "shell/QoDataType.h"
#include "shell/Qolt.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <memory>

namespace {

const QChar kModePart = kBbPartSeparator;

// A report document whose rights the test decides.
class CModeDoc : public CQobbDoc {
public:
    int CheckRight(int right) const override { return !denied.contains(right); }
    QSet<int> denied;
};

// cols × rows cells, each master text "r,c", formula "f" + index and value "v" + index.
void makeModeReport(CQobbDocState& s, int cols, int rows)
{
    CQobb& t = s.Table();
    t.nColNum = cols;
    t.nRowNum = rows;
    t.cellTexts.clear();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            t.cellTexts << QStringLiteral("%1,%2").arg(r).arg(c) + kModePart + kModePart + kModePart;
    t.colWidths = QList<quint32>(cols, 200);
    t.rowHeights = QList<quint32>(rows, 60);
    t.lineStyles = QList<QoBbPair>((rows + 1) * (cols + 1), QoBbPair{1, 1});
    t.lineColors = QList<QoBbColorPair>((rows + 1) * (cols + 1));
    t.bkColors = QList<quint32>(rows * cols, 0xFFFFFF);
    t.aligns = t.blockStarts = t.blockEnds = QList<QoBbPair>(rows * cols);
    t.numFormats = QList<QoBbPair>(rows * cols, QoBbPair{2, 2});
    t.nScrFact = t.nLpFact = 100;
}

// A document in a report frame with its view; the frame owns the view.
struct ModeFixture {
    explicit ModeFixture(int cols = 4, int rows = 5)
    {
        makeModeReport(doc, cols, rows);
        view = new CQobbView(&doc);
        frame = std::make_unique<CQobbChildFrm>();
        frame->SetView(view);
        view->SetDialogRunner([this](QDialog& dialog) {
            shown << QString::fromLatin1(dialog.metaObject()->className());
            return answer ? answer(dialog) : false;
        });
    }
    bool available(int command) const { return view->IsCmdAvailable(command); }
    bool pressed(int command) const
    {
        for (QAction* button : frame->ToolBar()->actions())
            if (CommandIdOf(button) == command)
                return button->isCheckable() && button->isChecked();
        return false;
    }
    // Runs the command as a key or button does.
    void run(int command) { frame->RouteCommand(command); }

    CModeDoc doc;
    CQobbView* view;
    std::unique_ptr<CQobbChildFrm> frame;
    QStringList shown;
    std::function<bool(QDialog&)> answer;
};

// Counts the paint events a widget receives while it lives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintCounter() override { m_widget->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
    int count = 0;

private:
    QWidget* m_widget;
};

// Fills the row-and-column dialog as the operator would and presses OK.
std::function<bool(QDialog&)> rowColAnswer(const QString& startRow, const QString& startCol, const QString& rows,
                                           const QString& cols)
{
    return [=](QDialog& dialog) {
        auto& d = dynamic_cast<CQobbAddRowCol&>(dialog);
        d.Edit(CQobbAddRowCol::kStartRowId)->setText(startRow);
        d.Edit(CQobbAddRowCol::kStartColId)->setText(startCol);
        d.Edit(CQobbAddRowCol::kRowCountId)->setText(rows);
        d.Edit(CQobbAddRowCol::kColCountId)->setText(cols);
        d.accept();
        return d.result() == QDialog::Accepted;
    };
}

} // namespace

// The edit modes: F3 needs a sub-table, F4 cells; none of them asks for a right or minds a
// read-only report. The frame shows the mode's button pressed.
TEST(CQobbViewModes, EditModesSwitchWhatTheGridShows)
{
    ModeFixture f;
    EXPECT_TRUE(f.available(QoBbCmd::MasterMode));
    EXPECT_FALSE(f.available(QoBbCmd::SubTableMode));
    EXPECT_TRUE(f.available(QoBbCmd::FormulaMode));

    // The grid is drawn again at once, and only when the mode changes.
    f.frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.frame.get()));
    PaintCounter paints(f.view->viewport());
    f.run(QoBbCmd::FormulaMode);
    EXPECT_EQ(f.doc.editMode, 1);
    f.run(QoBbCmd::FormulaMode);
    EXPECT_EQ(f.doc.editMode, 1);
    EXPECT_EQ(paints.count, 1);
    EXPECT_TRUE(f.pressed(QoBbCmd::FormulaMode));
    EXPECT_FALSE(f.pressed(QoBbCmd::MasterMode));
    // F3 without a sub-table does nothing, whatever asks for it.
    f.run(QoBbCmd::SubTableMode);
    EXPECT_EQ(f.doc.editMode, 1);

    f.doc.hasSubTable = true;
    f.doc.readOnly = true;
    f.doc.denied = {3, 4};
    for (const auto& [command, mode] : {std::pair{QoBbCmd::SubTableMode, 3}, std::pair{QoBbCmd::MasterMode, 0},
                                        std::pair{QoBbCmd::FormulaMode, 1}}) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(f.available(command));
        f.run(command);
        EXPECT_EQ(f.doc.editMode, mode);
        for (int other : {QoBbCmd::MasterMode, QoBbCmd::SubTableMode, QoBbCmd::FormulaMode})
            EXPECT_EQ(f.pressed(other), other == command);
    }

    // An empty report has only the master texts.
    ModeFixture empty(0, 0);
    empty.doc.hasSubTable = true;
    EXPECT_TRUE(empty.available(QoBbCmd::MasterMode));
    EXPECT_FALSE(empty.available(QoBbCmd::SubTableMode));
    EXPECT_FALSE(empty.available(QoBbCmd::FormulaMode));
}

// At most one print mode is on; either may be switched off again.
TEST(CQobbViewModes, PrintModesExcludeEachOther)
{
    const struct {
        QList<int> presses;
        bool byRow, byColumn;
    } cases[] = {
        {{QoBbCmd::RowByRowPrint}, true, false},
        {{QoBbCmd::RowByRowPrint, QoBbCmd::ColumnByColumnPrint}, false, true},
        {{QoBbCmd::ColumnByColumnPrint, QoBbCmd::RowByRowPrint}, true, false},
        {{QoBbCmd::RowByRowPrint, QoBbCmd::RowByRowPrint}, false, false},
        {{QoBbCmd::RowByRowPrint, QoBbCmd::ColumnByColumnPrint, QoBbCmd::ColumnByColumnPrint}, false, false},
    };
    for (const auto& c : cases) {
        ModeFixture f;
        // Always available: a read-only report prints too.
        f.doc.readOnly = true;
        for (int press : c.presses) {
            EXPECT_TRUE(f.available(press));
            f.run(press);
        }
        EXPECT_EQ(f.doc.IsRowByRowPrint(), c.byRow);
        EXPECT_EQ(f.doc.IsColumnByColumnPrint(), c.byColumn);
        EXPECT_EQ(f.pressed(QoBbCmd::RowByRowPrint), c.byRow);
        EXPECT_EQ(f.pressed(QoBbCmd::ColumnByColumnPrint), c.byColumn);
    }
}

// Inserting needs room (fewer than 900 rows and 60 columns) and the format right; deleting and
// the variables need cells as well.
TEST(CQobbViewModes, StructureCommandsFollowTheLimitsAndRights)
{
    const struct {
        const char* name;
        int cols, rows;
        bool readOnly;
        QSet<int> denied;
        bool insert, others;
    } cases[] = {
        {"899 rows", 10, 899, false, {}, true, true},
        {"900 rows", 10, 900, false, {}, false, true},
        {"59 columns", 59, 10, false, {}, true, true},
        {"60 columns", 60, 10, false, {}, false, true},
        {"empty", 0, 0, false, {}, true, false},
        {"read-only", 5, 5, true, {}, false, false},
        {"no format right", 5, 5, false, {3}, false, false},
        {"no sub-table right", 5, 5, false, {4}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModeFixture f(c.cols, c.rows);
        f.doc.readOnly = c.readOnly;
        f.doc.denied = c.denied;
        EXPECT_EQ(f.available(QoBbCmd::InsertRowsColumns), c.insert);
        EXPECT_EQ(f.available(QoBbCmd::DeleteRowsColumns), c.others);
        EXPECT_EQ(f.available(QoBbCmd::Variables), c.others);
    }
}

// 报表计算 and 报表审核 need an open sub-table, the sub-table right and a writable report; the
// audit is off while the formulas are edited.
TEST(CQobbViewModes, ReportActionsNeedAnOpenSubTable)
{
    const struct {
        const char* name;
        bool hasSub;
        int nNo;
        QString sSubNo;
        int mode;
        bool readOnly;
        QSet<int> denied;
        bool calculate, audit;
        // How the greyed calculation's tip begins.
        const char* why;
    } cases[] = {
        {"master texts", true, 5, "N2024", 0, false, {}, true, true, ""},
        {"sub-table values", true, 5, "N2024", 3, false, {}, true, true, ""},
        {"formulas", true, 5, "N2024", 1, false, {}, true, false, ""},
        {"no sub-table", false, 5, "N2024", 0, false, {}, false, false, "当前打开的是母表"},
        {"unsaved report", true, -1, "N2024", 0, false, {}, false, false, "报表还没有保存"},
        {"no sub-table number", true, 5, "", 0, false, {}, false, false, "当前打开的是母表"},
        {"read-only", true, 5, "N2024", 3, true, {}, false, false, "报表以只读方式打开"},
        {"no sub-table right", true, 5, "N2024", 3, false, {4}, false, false, ""},
        // The right of another command does not become this one's reason.
        {"no format right", true, 5, "N2024", 3, false, {3}, true, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModeFixture f;
        f.doc.hasSubTable = c.hasSub;
        f.doc.nNo = c.nNo;
        f.doc.sSubNo = c.sSubNo;
        f.doc.editMode = c.mode;
        f.doc.readOnly = c.readOnly;
        f.doc.denied = c.denied;
        {
            QoCommandCheck check;
            EXPECT_EQ(f.available(QoBbCmd::Calculate), c.calculate);
            // A null reason does not start with an empty text; the emptiness is checked apart.
            EXPECT_EQ(check.Reason().isEmpty(), *c.why == 0) << check.Reason().toStdString();
            if (*c.why) {
                EXPECT_TRUE(check.Reason().startsWith(QString::fromUtf8(c.why))) << check.Reason().toStdString();
            }
        }
        EXPECT_EQ(f.available(QoBbCmd::Audit), c.audit);
    }
    // The report's own button says it.
    {
        ModeFixture f;
        f.doc.hasSubTable = false;
        f.doc.nNo = 5;
        f.frame->UpdateToolBarStates();
        QAction* calculate = nullptr;
        for (QAction* button : f.frame->ToolBar()->actions()) {
            if (CommandIdOf(button) == QoBbCmd::Calculate)
                calculate = button;
        }
        ASSERT_NE(calculate, nullptr);
        EXPECT_FALSE(calculate->isEnabled());
        EXPECT_TRUE(calculate->statusTip().startsWith(QStringLiteral("当前打开的是母表"))) << calculate->statusTip().toStdString();
    }
    ModeFixture empty(0, 0);
    empty.doc.hasSubTable = true;
    empty.doc.nNo = 5;
    empty.doc.sSubNo = QStringLiteral("N2024");
    EXPECT_FALSE(empty.available(QoBbCmd::Calculate));
}

// Two rows before row 3 and a column before B: one snapshot step "1 2 1 2 " and the rectangle in
// the structure changes; deleting them records the negated counts. Cancel records nothing.
TEST(CQobbViewModes, InsertionAndDeletionRecordTheirStructureSteps)
{
    ModeFixture f(4, 5);
    f.answer = [](QDialog&) { return false; };
    f.run(QoBbCmd::InsertRowsColumns);
    EXPECT_EQ(f.shown, QStringList("CQobbAddRowCol"));
    EXPECT_TRUE(f.doc.undoSteps.isEmpty());
    EXPECT_TRUE(f.doc.structChanges.isEmpty());

    f.answer = rowColAnswer("3", "B", "2", "1");
    f.run(QoBbCmd::InsertRowsColumns);
    ASSERT_EQ(f.doc.undoSteps.size(), 1);
    EXPECT_EQ(f.doc.undoSteps.last().kind, 10);
    EXPECT_EQ(f.doc.undoSteps.last().text, QStringLiteral("1 2 1 2 "));
    EXPECT_EQ(f.doc.structChanges, (QList<QoBbStructChange>{QoBbStructChange{1, 2, 1, 2}}));
    EXPECT_EQ(f.doc.Table().nRowNum, 7);
    EXPECT_EQ(f.doc.Table().nColNum, 5);
    EXPECT_EQ(f.doc.GetCellPartText(2, 4, 0), QStringLiteral("2,1"));

    f.answer = rowColAnswer("3", "B", "2", "1");
    f.run(QoBbCmd::DeleteRowsColumns);
    ASSERT_EQ(f.doc.undoSteps.size(), 2);
    EXPECT_EQ(f.doc.undoSteps.last().text, QStringLiteral("1 2 -1 -2 "));
    EXPECT_EQ(f.doc.structChanges.last(), (QoBbStructChange{1, 2, -1, -2}));
    EXPECT_EQ(f.doc.Table().nRowNum, 5);
    EXPECT_EQ(f.doc.Table().nColNum, 4);
    EXPECT_EQ(f.doc.GetCellPartText(1, 2, 0), QStringLiteral("2,1"));
}

// A report without rows and columns starts with "行、栏操作"; one that has cells does not.
TEST(CQobbViewModes, ANewReportStartsWithItsRowsAndColumns)
{
    QStringList shown;
    const QoBbDialogRunner old = CQobbView::SetDefaultDialogRunner([&](QDialog& dialog) {
        shown << dialog.windowTitle();
        return rowColAnswer("1", "A", "3", "2")(dialog);
    });
    {
        ModeFixture fresh(0, 0);
        // The fixture answers its own view's dialogs; this view takes the default way.
        auto* view = new CQobbView(&fresh.doc);
        CQobbChildFrm frame;
        frame.SetView(view);
        view->OnInitialUpdate();
        EXPECT_EQ(shown, QStringList(QStringLiteral("行、栏操作")));
        EXPECT_EQ(fresh.doc.Table().nRowNum, 3);
        EXPECT_EQ(fresh.doc.Table().nColNum, 2);
        EXPECT_EQ(fresh.doc.structChanges, (QList<QoBbStructChange>{QoBbStructChange{0, 0, 2, 3}}));
        EXPECT_TRUE(frame.IsCommandAvailable(QoBbCmd::DeleteRowsColumns));

        shown.clear();
        view->OnInitialUpdate();
        EXPECT_TRUE(shown.isEmpty());
    }
    CQobbView::SetDefaultDialogRunner(old);
}

// The variable table works on a copy: an unchanged list changes nothing, an edited one replaces
// the report's variables and counts as a change. No undo step either way.
TEST(CQobbViewModes, EditedVariablesReplaceTheReportsOwn)
{
    ModeFixture f;
    CQoVar::AddVar(f.doc.Table().vars, QStringLiteral("#a"), QStringLiteral("1"), 4, QStringLiteral("甲"));
    const QList<CQords> before = f.doc.Table().vars;
    f.answer = [](QDialog& dialog) {
        dialog.accept();
        return dialog.result() == QDialog::Accepted;
    };
    f.run(QoBbCmd::Variables);
    EXPECT_EQ(f.shown, QStringList("CCusval"));
    EXPECT_EQ(f.doc.counters[8], 0);
    EXPECT_TRUE(MatchRecordSets(f.doc.Table().vars, before));

    f.answer = [](QDialog& dialog) {
        auto& d = dynamic_cast<CCusval&>(dialog);
        CQoVar::AddVar(d.List()->m_vars, QStringLiteral("#b"), QStringLiteral("2"), 4, QStringLiteral("乙"));
        d.accept();
        return d.result() == QDialog::Accepted;
    };
    f.run(QoBbCmd::Variables);
    EXPECT_EQ(f.doc.Table().vars.size(), before.size() + 1);
    EXPECT_EQ(f.doc.counters[8], 1);
    EXPECT_TRUE(f.doc.undoSteps.isEmpty());

    // Cancel keeps the list.
    f.answer = [](QDialog& dialog) {
        CQoVar::AddVar(dynamic_cast<CCusval&>(dialog).List()->m_vars, QStringLiteral("#c"), QStringLiteral("3"), 4,
                       QString());
        return false;
    };
    f.run(QoBbCmd::Variables);
    EXPECT_EQ(f.doc.Table().vars.size(), before.size() + 1);
    EXPECT_EQ(f.doc.counters[8], 1);
}

// ---- Calculation and audit on a data file ----

namespace {

// A module whose data check of the period fails with its own text.
class CPeriodCheckModule : public CQoDataType {
public:
    void RegisterTemplates() override { SetIdentity(7, QStringLiteral("账务"), 128); }
    int TableStep(int step, const QString& text, const QVariant&, const QString& text2, QString& out,
                  const QList<int>&) override
    {
        if (step != 15)
            return 1;
        asked << text + u'|' + text2;
        out = QStringLiteral("2024年4月还有未记账的凭证。");
        return 0;
    }
    QStringList asked;
};

// An application that grants the report module's rights.
class CModeQolt : public CQolt {
public:
    int CheckModuleRight(int, int, int) override { return 1; }
};

} // namespace

class CQobbViewCalcTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallReportTables();
        QList<CQoTable> tables;
        GetReportTables(tables);
        tables << CQoTable{0, CQoVar()};
        for (const CQoTable& t : tables)
            ASSERT_TRUE(db.CreateTable(t.record.BuildTableDef(t.nTab))) << db.GetLastError().toStdString();
        app = std::make_unique<CModeQolt>();
        app->SysTab().dbKind = kind;
        app->SysTab().db = &db;
        SetQoDb(&db);
        f = std::make_unique<ModeFixture>(3, 2);
        f->doc.hasSubTable = true;
        f->doc.nNo = 5;
        f->doc.sSubNo = QStringLiteral("N2024\\Y04");
        f->doc.HDO = QStringLiteral("001");
        // Row 1: formulas; row 2: values only. No master texts, which would hold no values.
        const QStringList formulas{"1", "(2", "3", "", "", ""};
        const QStringList values{"", "old", "", "", "kept", ""};
        for (int i = 0; i < 6; ++i)
            f->doc.Table().cellTexts[i] = kModePart + formulas.at(i) + kModePart + kModePart + values.at(i);
    }
    void TearDown() override
    {
        f.reset();
        SetQoDb(nullptr);
        if (app)
            app->SysTab().db = nullptr;
        app.reset();
        EngineTest::TearDown();
    }

    // Drives the calculation dialog: pause on, run, correct the failing formula, run on, confirm.
    static bool correctAndConfirm(QDialog& dialog)
    {
        auto& d = dynamic_cast<CBBCaculateDlg&>(dialog);
        d.show();
        d.OnCommand(CBBCaculateDlg::kPauseId);
        d.OnCommand(CBBCaculateDlg::kStartId);
        if (!d.IsFinished()) {
            d.FormulaEdit()->setText(d.FormulaEdit()->text() + QStringLiteral(")+2"));
            d.OnCommand(CBBCaculateDlg::kStartId);
        }
        d.OnCommand(CBBCaculateDlg::kStartId);
        return d.result() == QDialog::Accepted;
    }
    QString part(int col, int row, int k) const { return GetCellPartVisible(f->doc.CellText(col, row), k); }

    std::unique_ptr<CModeQolt> app;
    std::unique_ptr<ModeFixture> f;
};

// The computed values and the corrected formula reach the document as one step, in the
// sub-table mode; undo brings back the old values and formulas. A calculation that changes
// nothing records no step.
TEST_P(CQobbViewCalcTest, ACalculationIsOneUndoableStep)
{
    f->answer = correctAndConfirm;
    f->run(QoBbCmd::Calculate);
    EXPECT_EQ(f->shown, QStringList("CBBCaculateDlg"));
    EXPECT_EQ(f->doc.editMode, 3);
    EXPECT_TRUE(f->pressed(QoBbCmd::SubTableMode));
    EXPECT_EQ(part(0, 0, 3), QStringLiteral("1.00"));
    EXPECT_EQ(part(1, 0, 3), QStringLiteral("4.00"));
    EXPECT_EQ(part(1, 0, 1), QStringLiteral("(2)+2"));
    EXPECT_EQ(part(2, 0, 3), QStringLiteral("3.00"));
    EXPECT_EQ(part(1, 1, 3), QStringLiteral("kept"));
    ASSERT_EQ(f->doc.undoSteps.size(), 1);
    EXPECT_EQ(f->doc.undoSteps.last().kind, 102);
    EXPECT_TRUE(f->doc.HasChanges());

    f->doc.editMode = 0;
    f->run(QoCmd::Undo);
    EXPECT_EQ(part(1, 0, 3), QStringLiteral("old"));
    EXPECT_EQ(part(1, 0, 1), QStringLiteral("(2"));
    EXPECT_EQ(part(0, 0, 3), QString());
    EXPECT_EQ(f->doc.editMode, 3);

    // Again with the formula corrected in the table: the same values, then nothing new.
    f->run(QoCmd::Redo);
    const int steps = int(f->doc.undoSteps.size());
    f->answer = correctAndConfirm;
    f->run(QoBbCmd::Calculate);
    EXPECT_EQ(f->doc.undoSteps.size(), steps);
    EXPECT_EQ(part(1, 0, 3), QStringLiteral("4.00"));

    // Cancel changes nothing.
    f->answer = [](QDialog&) { return false; };
    SetCellPart(f->doc.Table().cellTexts[0], QStringLiteral("9"), 1);
    ASSERT_EQ(part(0, 0, 1), QStringLiteral("9"));
    f->run(QoBbCmd::Calculate);
    EXPECT_EQ(part(0, 0, 3), QStringLiteral("1.00"));
    EXPECT_EQ(f->doc.undoSteps.size(), steps);
}

// A period the modules find not ready is asked about first; only Yes computes.
TEST_P(CQobbViewCalcTest, APeriodTheModulesObjectToIsAskedAbout)
{
    auto* module = new CPeriodCheckModule;
    module->Register();
    MessageRecorder messages;
    messages.answers = {QoAnswerNo, QoAnswerCancel, QoAnswerYes};
    f->answer = correctAndConfirm;
    for (int i = 0; i < 2; ++i) {
        f->run(QoBbCmd::Calculate);
        EXPECT_TRUE(f->shown.isEmpty());
    }
    EXPECT_EQ(part(0, 0, 3), QString());
    f->run(QoBbCmd::Calculate);
    EXPECT_EQ(f->shown, QStringList("CBBCaculateDlg"));
    EXPECT_EQ(part(0, 0, 3), QStringLiteral("1.00"));
    ASSERT_EQ(messages.questions.size(), 3);
    EXPECT_EQ(messages.questions.first(), QStringLiteral("2024年4月还有未记账的凭证。\n\n还要执行报表计算吗？"));
    EXPECT_EQ(module->asked.first(), QStringLiteral("001|001\n202404"));

    // A free sub-table number has no period to check.
    f->doc.sSubNo = QStringLiteral("01");
    f->shown.clear();
    f->run(QoBbCmd::Calculate);
    EXPECT_EQ(f->shown, QStringList("CBBCaculateDlg"));
    EXPECT_EQ(messages.questions.size(), 3);
    EXPECT_EQ(module->asked.size(), 3);
}

// 报表审核 shows the audit of the open sub-table and changes nothing.
TEST_P(CQobbViewCalcTest, TheAuditChangesNothing)
{
    f->doc.Table().auditNames = {QStringLiteral("合计")};
    f->doc.Table().auditFormulas = {QStringLiteral("1=1")};
    const QStringList before = f->doc.Table().cellTexts;
    int rows = -1;
    f->answer = [&rows](QDialog& dialog) {
        rows = dynamic_cast<CQobbCheck&>(dialog).List()->topLevelItemCount();
        return true;
    };
    f->run(QoBbCmd::Audit);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(f->doc.Table().cellTexts, before);
    EXPECT_TRUE(f->doc.undoSteps.isEmpty());
    EXPECT_FALSE(f->doc.HasChanges());
}

QOLT_ENGINE_SUITE(CQobbViewCalcTest);
