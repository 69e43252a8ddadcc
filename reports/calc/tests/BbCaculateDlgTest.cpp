#include "reports/calc/BbCaculateDlg.h"
#include "reports/calc/tests/ReportCalcFixture.h"

#include "calculator/CaculateChild.h"
#include "calculator/QoVar.h"
#include "calculator/ReportServices.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "reports/model/CQobbDocState.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/BbTables.h"
#include "reports/storage/ReportTables.h"
#include "shell/ModuleIds.h"
#include "shell/QoDataType.h"
#include "shell/Qolt.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

const QChar kCalcSep = kBbPartSeparator;

// An open sub-table of report 5 with cols × rows cells: the fetch formulas in part 1, the
// values in part 3, every cell in the number format (2, 2).
void fillState(CQobbDocState& s, int cols, int rows, const QStringList& formulas, const QStringList& values = {})
{
    CQobb& t = s.Table();
    t.nColNum = cols;
    t.nRowNum = rows;
    t.cellTexts.clear();
    for (int i = 0; i < cols * rows; ++i)
        t.cellTexts << QString() + kCalcSep + formulas.value(i) + kCalcSep + kCalcSep + values.value(i);
    t.numFormats = QList<QoBbPair>(cols * rows, QoBbPair{2, 2});
    s.hasSubTable = true;
    s.nNo = 5;
    s.sSubNo = QStringLiteral("N2024\\Y04");
}

} // namespace

class BbCaculateDlgTest : public ReportCalcOf<CQolt> {
protected:
    // The dialog as the operator sees it; 1049 is pressed by the caller.
    std::unique_ptr<CBBCaculateDlg> open()
    {
        auto dlg = std::make_unique<CBBCaculateDlg>(state);
        dlg->show();
        return dlg;
    }

    CQobbDocState state;
};

// The selection decides the areas and their description; a block is computed from its upper
// left cell whichever corner it was drawn from, and further blocks come first.
TEST_P(BbCaculateDlgTest, TheSelectionGivesTheAreas)
{
    struct Case {
        const char* name;
        int selMode;
        QoBbEditState edit;
        QString text;
        QList<QoBbRect> areas;
        int firstCol, firstRow;
    };
    QoBbEditState none;
    QoBbEditState cell;
    cell.selMode = 1;
    cell.curCol = 1;
    cell.curRow = 2;
    QoBbEditState backwards;
    backwards.selMode = 2;
    backwards.anchorCol = 2;
    backwards.anchorRow = 2;
    backwards.cornerCol = 1;
    backwards.cornerRow = 1;
    QoBbEditState oneBlockCell = backwards;
    oneBlockCell.cornerCol = oneBlockCell.cornerRow = 2;
    QoBbEditState two = backwards;
    two.moreBlocks = {QoBbRect{0, 0, 0, 1}};
    const Case cases[] = {
        {"nothing", 0, none, QStringLiteral("全部：A1 至 C3"), {QoBbRect{0, 0, 2, 2}}, 0, 0},
        {"cell", 1, cell, QStringLiteral("单元格：B3"), {QoBbRect{1, 2, 1, 2}}, 1, 2},
        {"block", 2, backwards, QStringLiteral("单区域：B2 至 C3"), {QoBbRect{1, 1, 2, 2}}, 1, 1},
        {"one-cell block", 2, oneBlockCell, QStringLiteral("单元格：C3"), {QoBbRect{2, 2, 2, 2}}, 2, 2},
        {"two blocks", 2, two, QStringLiteral("多区域：共 2 个区域"), {QoBbRect{0, 0, 0, 1}, QoBbRect{1, 1, 2, 2}}, 0, 0},
    };
    fillState(state, 3, 3, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.Table().edit = c.edit;
        auto dlg = open();
        EXPECT_EQ(dlg->AreaText(), c.text);
        EXPECT_EQ(dlg->Areas(), c.areas);
        EXPECT_EQ(dlg->CurrentCol(), c.firstCol);
        EXPECT_EQ(dlg->CurrentRow(), c.firstRow);
        EXPECT_EQ(dlg->StartButton()->text(), QStringLiteral("&B.开始"));
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("报表计算：%1\\5\\N2024\\Y04").arg(db.GetDataFileName(true)));
    }
}

// Further blocks are computed before the block selected last: a formula of the last block
// reads what a further block computed.
TEST_P(BbCaculateDlgTest, FurtherBlocksAreComputedFirst)
{
    fillState(state, 3, 1, {"sum(B1)+1", "5", "9"}, {"x", "", "old"});
    QoBbEditState& e = state.Table().edit;
    e.selMode = 2;
    e.moreBlocks = {QoBbRect{1, 0, 1, 0}};
    e.anchorCol = e.cornerCol = 0;
    auto dlg = open();
    EXPECT_EQ(dlg->CellText(), QStringLiteral("B1"));
    dlg->OnCommand(CBBCaculateDlg::kStartId);
    EXPECT_EQ(dlg->Values(), QStringList({"6.00", "5.00", "old"}));
}

// One cell: 1049 starts, computes it and offers to confirm; a further press closes with OK.
// Nothing outside the area is touched.
TEST_P(BbCaculateDlgTest, OneCellIsComputedAndConfirmed)
{
    fillState(state, 2, 3, {"1", "2", "3", "1234.5"}, {"a", "b", "c", "d"});
    state.Table().edit.selMode = 1;
    state.Table().edit.curCol = 1;
    state.Table().edit.curRow = 1;
    auto dlg = open();
    EXPECT_EQ(dlg->AreaText(), QStringLiteral("单元格：B2"));
    EXPECT_EQ(dlg->CellText(), QStringLiteral("B2"));
    EXPECT_EQ(dlg->FormulaText(), QStringLiteral("1234.5"));
    dlg->StartButton()->click();
    EXPECT_EQ(dlg->StartButton()->text(), QStringLiteral("&S.确认"));
    EXPECT_FALSE(dlg->NextButton()->isEnabled());
    EXPECT_FALSE(dlg->FormulaEdit()->isEnabled());
    EXPECT_EQ(dlg->HintText(), QStringLiteral("正确!"));
    EXPECT_EQ(dlg->ResultText(), QStringLiteral("1234.50"));
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->Values(), QStringList({"a", "b", "c", "1234.50", "", ""}));
    dlg->OnCommand(CBBCaculateDlg::kStartId);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

// How each result is stored: numbers in the cell's format without thousands separators, zero
// as the empty text, texts as they are; an empty formula keeps the value.
TEST_P(BbCaculateDlgTest, ResultsAreStoredInTheCellsNumberFormat)
{
    const struct {
        QString formula;
        QoBbPair format;
        QString value;
    } cases[] = {
        {"1234.5", {2, 2}, "1234.50"},     {"1234567.891", {0, 2}, "1234567.89"}, {"2.5", {0, 0}, "3"},
        {"1-1", {2, 2}, ""},              {"\"abc\"", {2, 2}, "abc"},           {"", {2, 2}, "old"},
        {"  ", {2, 2}, "old"},             {"-3.14159", {1, 3}, "-3.142"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula.toStdString());
        fillState(state, 1, 1, {c.formula}, {"old"});
        state.Table().numFormats[0] = c.format;
        auto dlg = open();
        dlg->OnCommand(CBBCaculateDlg::kStartId);
        ASSERT_TRUE(dlg->IsFinished());
        EXPECT_EQ(dlg->Values(), QStringList{c.value});
    }
}

// Selectors 0 and 2 in one area: three sweeps, the pass-2 cell computed after every pass-0 cell,
// so it reads their new values.
TEST_P(BbCaculateDlgTest, PassesSweepTheAreaUntilEveryCellHadItsOwn)
{
    fillState(state, 2, 1, {"2:sum(B1)+1", "5"}, {"x", "y"});
    auto dlg = open();
    QStringList steps{QStringLiteral("%1/%2").arg(dlg->CellText()).arg(dlg->Pass())};
    while (!dlg->IsFinished()) {
        dlg->OnNext();
        if (!dlg->IsFinished())
            steps << QStringLiteral("%1/%2").arg(dlg->CellText()).arg(dlg->Pass());
    }
    EXPECT_EQ(steps, QStringList({"A1/0", "B1/0", "A1/1", "B1/1", "A1/2", "B1/2"}));
    EXPECT_EQ(dlg->Values(), QStringList({"6.00", "5.00"}));

    // The same in one run: the sweeps are the same, and a pass-0 cell that reads the pass-2
    // one sees its value from before.
    fillState(state, 3, 1, {"2:sum(B1)+1", "5", "get(A1)"}, {"x", "y", "7"});
    auto run = open();
    run->OnCommand(CBBCaculateDlg::kStartId);
    EXPECT_EQ(run->Values(), QStringList({"6.00", "5.00", "x"}));
}

// Without the pause a failing cell keeps its value and the run goes on; the hint names the
// error. No box shows, not even for a database error while a formula reads.
TEST_P(BbCaculateDlgTest, AFailingFormulaWithoutThePauseKeepsItsValue)
{
    MessageRecorder messages;
    ASSERT_TRUE(db.Execute(QStringLiteral("Drop Table BbInfo7")));
    fillState(state, 3, 1, {"(1", "bbna()", "7"}, {"old", "old2", ""});
    auto dlg = open();
    dlg->OnCommand(CBBCaculateDlg::kStartId);
    EXPECT_TRUE(dlg->IsFinished());
    EXPECT_EQ(dlg->Values(), QStringList({"old", "old2", "7.00"}));
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join(u'|').toStdString();
    EXPECT_TRUE(messages.questions.isEmpty());

    // Stepping onto a failing cell shows why it failed.
    auto step = open();
    step->OnNext();
    EXPECT_EQ(step->CellText(), QStringLiteral("B1"));
    EXPECT_FALSE(step->HintText().isEmpty());
    EXPECT_NE(step->HintText(), QStringLiteral("正确!"));
    EXPECT_TRUE(messages.messages.isEmpty());
}

// With the pause the run stops at the failing cell; the corrected formula computes it and is
// what the dialog hands back.
TEST_P(BbCaculateDlgTest, APausedRunGoesOnWithTheCorrectedFormula)
{
    fillState(state, 3, 1, {"1", "(2", "3"}, {"", "old", ""});
    auto dlg = open();
    dlg->OnCommand(CBBCaculateDlg::kPauseId);
    EXPECT_TRUE(dlg->PauseOnError());
    dlg->OnCommand(CBBCaculateDlg::kStartId);
    EXPECT_FALSE(dlg->IsFinished());
    EXPECT_EQ(dlg->CellText(), QStringLiteral("B1"));
    EXPECT_EQ(dlg->StartButton()->text(), QStringLiteral("&C.继续"));
    EXPECT_EQ(dlg->Values(), QStringList({"1.00", "old", ""}));
    EXPECT_FALSE(dlg->HintText().isEmpty());
    EXPECT_NE(dlg->HintText(), QStringLiteral("正确!"));

    dlg->FormulaEdit()->setText(QStringLiteral("(2)+2"));
    dlg->OnCommand(CBBCaculateDlg::kStartId);
    EXPECT_TRUE(dlg->IsFinished());
    EXPECT_EQ(dlg->Values(), QStringList({"1.00", "4.00", "3.00"}));
    EXPECT_EQ(dlg->Formulas(), QStringList({"1", "(2)+2", "3"}));
    dlg->OnCommand(CBBCaculateDlg::kStartId);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);

    // 下一个 passes over the cell at which the run stopped.
    auto skip = open();
    skip->OnCommand(CBBCaculateDlg::kPauseId);
    skip->OnCommand(CBBCaculateDlg::kStartId);
    skip->OnNext();
    EXPECT_EQ(skip->CellText(), QStringLiteral("C1"));
    EXPECT_EQ(skip->Values(), QStringList({"1.00", "old", "3.00"}));
    EXPECT_TRUE(skip->IsFinished() || skip->StartButton()->text() == QStringLiteral("&C.继续"));
}

// A cell evaluated again after its correction counts once: the later pass still runs.
TEST_P(BbCaculateDlgTest, ACorrectedCellDoesNotCutALaterPassShort)
{
    fillState(state, 2, 1, {"(1", "1:3"}, {"", ""});
    auto dlg = open();
    dlg->OnCommand(CBBCaculateDlg::kPauseId);
    dlg->OnCommand(CBBCaculateDlg::kStartId);
    ASSERT_EQ(dlg->CellText(), QStringLiteral("A1"));
    dlg->FormulaEdit()->setText(QStringLiteral("2"));
    dlg->OnCommand(CBBCaculateDlg::kStartId);
    EXPECT_TRUE(dlg->IsFinished());
    EXPECT_EQ(dlg->Values(), QStringList({"2.00", "3.00"}));

    // A formula corrected into a pass the run has left is never met in its own pass: the run
    // still ends after the last pass, the cell keeping its value.
    fillState(state, 2, 1, {"1", "2:(1"}, {"", "old"});
    auto late = open();
    late->OnCommand(CBBCaculateDlg::kPauseId);
    late->OnCommand(CBBCaculateDlg::kStartId);
    ASSERT_EQ(late->CellText(), QStringLiteral("B1"));
    ASSERT_EQ(late->Pass(), 2);
    late->FormulaEdit()->setText(QStringLiteral("7"));
    late->OnCommand(CBBCaculateDlg::kStartId);
    EXPECT_TRUE(late->IsFinished());
    EXPECT_EQ(late->Values(), QStringList({"1.00", "old"}));
    EXPECT_EQ(late->Formulas(), QStringList({"1", "7"}));
}

QOLT_ENGINE_SUITE(BbCaculateDlgTest);
