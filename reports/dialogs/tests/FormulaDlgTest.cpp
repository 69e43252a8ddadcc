/*
 * Covers formulas in reports: editing and testing one cell's formula, preparing the calculator
 * from a document, collecting audit formulas in a grid and running the audit. The documents are
 * filled in memory with cell texts that name their own position, so a wrong index or a wrong part
 * shows at once. The editor's two sub-dialogs are overridden to answer at once, and messages are
 * caught by a handler that lives as long as its FormulaMessages object.
 */
#include "calculator/CaculateChild.h"
#include "foundation/util/MessageSink.h"
#include "reports/dialogs/BbCheckFmlDlg.h"
#include "reports/dialogs/EditBBFmlDlg.h"
#include "reports/dialogs/QobbCheck.h"
#include "reports/model/CQobbDocState.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

const QString kPart(kBbPartSeparator);

// A report of cols × rows cells whose master text is "m<col>,<row>" and value "v<col>,<row>".
void makeFormulaDoc(CQobbDocState& doc, int cols, int rows)
{
    CQobb& t = doc.Table();
    t.nColNum = cols;
    t.nRowNum = rows;
    // The texts are appended row by row, so cell (c, r) lies at index r * cols + c. Three
    // separators in a row leave parts 1 and 2 empty and put the value into part 3; part 1 is where
    // the formula goes.
    t.cellTexts.clear();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            t.cellTexts << QStringLiteral("m%1,%2").arg(c).arg(r) + kPart + kPart + kPart
                               + QStringLiteral("v%1,%2").arg(c).arg(r);
    // The pair (−1, 0) marks a text cell; there is one pair for each cell.
    t.numFormats = QList<QoBbPair>(cols * rows, QoBbPair{-1, 0});
}

// The editor with the wizard and the variable table answered by the test.
class ScriptedFormulaDlg : public CEditBBFmlDlg {
public:
    using CEditBBFmlDlg::CEditBBFmlDlg;
    QString wizardAnswer;
    QString wizardAsked;
    CQords addedVariable;

protected:
    bool AskWizard(QString& formula) override
    {
        // The argument goes both ways: it brings the selected text in and takes the replacement
        // out, so it has to be recorded before it is overwritten.
        wizardAsked = formula;
        formula = wizardAnswer;
        return true;
    }
    bool AskVariables(QList<CQords>& vars) override
    {
        vars << addedVariable;
        return true;
    }
};

struct FormulaMessages {
    FormulaMessages()
    {
        // The handler keeps this object's address, so the object must stay where it is until its
        // destructor puts the old handler back.
        old = SetQoMessageHandler([this](QoMsgKind, const QString& text) { texts << text; });
    }
    ~FormulaMessages() { SetQoMessageHandler(old); }
    QStringList texts;
    QoMessageHandler old;
};

} // namespace

TEST(FormulaDlgTest, EditorNamesTheCellTestsAndStoresTheFormula)
{
    CQobbDocState doc;
    makeFormulaDoc(doc, 30, 8);
    doc.Table().edit.curCol = 27;
    doc.Table().edit.curRow = 6;
    ScriptedFormulaDlg dlg(doc);
    // Columns are counted from 0 and shown as letters: 25 is Z, 26 is AA and 27 is AB. Row index 6
    // is shown as 7.
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("编辑单元格 AB7 的公式："));

    struct Case {
        QString formula;
        QString result;
    };
    for (const Case& k : {Case{"", ""}, Case{"   ", ""}, Case{"1+2*3", "7"}}) {
        dlg.SetFormula(k.formula);
        dlg.RunTest();
        EXPECT_EQ(dlg.TestResult(), k.result) << k.formula.toStdString();
    }
    dlg.SetFormula("nosuchfunction(1)");
    dlg.RunTest();
    EXPECT_FALSE(dlg.TestResult().isEmpty()) << "the calculator's error is shown";
    // An unknown function must not fall through to the value of its argument.
    EXPECT_NE(dlg.TestResult(), "1");

    // The wizard's answer replaces the selected part of the formula.
    dlg.SetFormula("1+2");
    auto* edit = dlg.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    // Position 2 with length 1 selects the "2" of "1+2", so the wizard is asked about that part
    // and "1+" stays in front of its answer.
    edit->setSelection(2, 1);
    dlg.wizardAnswer = "y(1001)";
    dlg.OnWizard();
    EXPECT_EQ(dlg.wizardAsked, "2");
    EXPECT_EQ(dlg.Formula(), "1+y(1001)");

    // An added variable travels with the report and marks it changed; the formula is one step.
    dlg.OnVariables();
    ASSERT_TRUE(dlg.VariablesChanged());
    ApplyCellFormulaEdit(doc, dlg);
    // The formula goes into part 1 of the cell text, and the master text in part 0 must survive
    // the change.
    EXPECT_EQ(GetCellPartVisible(doc.CellText(27, 6), 1), "1+y(1001)");
    EXPECT_EQ(GetCellPartVisible(doc.CellText(27, 6), 0), "m27,6");
    EXPECT_EQ(doc.Table().vars.size(), 1);
    EXPECT_EQ(doc.counters[8], 1);
    EXPECT_EQ(doc.undoSteps.size(), 1);
}

TEST(FormulaDlgTest, CalculatorSeesTheSubTableOrTheMasterTexts)
{
    CQobbDocState doc;
    makeFormulaDoc(doc, 2, 2);
    doc.HDO = "001";
    doc.DEP = "D1";
    doc.Table().DEPTAB = "Dep";
    doc.nNo = 12;
    doc.sSubNo = "N2026\\Y03";
    for (const bool sub : {false, true}) {
        doc.hasSubTable = sub;
        CCaculateChild calc;
        PrepareReportCalculator(calc, doc, {});
        // Index 3 is cell (1, 1) in a table two columns wide: 1 * 2 + 1. With a sub-table the
        // calculator gets the value part, without one the master text.
        EXPECT_EQ(calc.defaultReport.cells.value(3), sub ? "v1,1" : "m1,1");
        EXPECT_EQ(calc.defaultReport.rows, 2);
        EXPECT_EQ(calc.defaultReport.unit, "001");
        EXPECT_EQ(calc.defaultReport.host, "D1");
        EXPECT_TRUE(calc.defaultReport.name.endsWith("\\12\\N2026\\Y03"));
    }
}

TEST(FormulaDlgTest, AuditFormulaRowsAreCollectedInOrder)
{
    FormulaMessages messages;
    auto* grid = new CBbCheckFmlGrid;
    grid->names = {"a", "", "c"};
    grid->formulas = {"1", "", " 2 "};
    CBbCheckFmlDlg dlg(grid);
    ASSERT_GE(grid->Rows(), 4);
    EXPECT_EQ(dlg.CheckAndAccept(), 1);
    // The blank middle row is dropped and " 2 " is trimmed, so the two lists stay in step.
    EXPECT_EQ(grid->names, (QStringList{"a", "c"}));
    EXPECT_EQ(grid->formulas, (QStringList{"1", "2"}));

    // Grid row 0 is the heading, so row 2 is the blank second item. Giving it a name but no
    // formula must fail and move the cursor to the formula column; a formula without a name fails
    // below with the other message.
    grid->SetTextMatrix(2, 1, QStringLiteral("名称"));
    EXPECT_EQ(dlg.CheckAndAccept(), 0);
    EXPECT_EQ(messages.texts.value(0), QStringLiteral("审核公式不能为空"));
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Col(), 2);
    grid->SetTextMatrix(2, 1, QString());
    grid->SetTextMatrix(2, 2, QStringLiteral("3"));
    EXPECT_EQ(dlg.CheckAndAccept(), 0);
    EXPECT_EQ(messages.texts.value(1), QStringLiteral("审核项目名称不能为空"));
}

TEST(FormulaDlgTest, AuditListsEveryItemWithItsResult)
{
    CQobbDocState doc;
    makeFormulaDoc(doc, 2, 2);
    doc.nNo = 7;
    doc.Table().auditNames = {"holds", "fails", "blank", "broken"};
    doc.Table().auditFormulas = {"2-1", "1-1", "   ", "nosuchfunction(1)"};
    // A copy taken before the audit, to compare the cell texts with afterwards.
    const CQobb before(doc.Table());
    CQobbCheck dlg(doc);
    EXPECT_TRUE(dlg.windowTitle().startsWith(QStringLiteral("报表审核：")));
    EXPECT_TRUE(dlg.windowTitle().endsWith("\\7\\"));
    // A formula holds when its result is not zero: 2-1 gives 1 and passes, 1-1 gives 0 and fails.
    // A blank formula and one that cannot be calculated have different texts but share image 610.
    const struct {
        const char16_t* result;
        int image;
    } expected[] = {{u"正确", 581}, {u"错误", 580}, {u"无公式", 610}, {u"公式错误", 610}};
    ASSERT_EQ(dlg.List()->topLevelItemCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const QTreeWidgetItem* item = dlg.List()->topLevelItem(i);
        EXPECT_EQ(item->text(0), doc.Table().auditNames.at(i));
        EXPECT_EQ(item->text(1), QString::fromUtf16(expected[i].result)) << i;
        EXPECT_EQ(item->data(0, Qt::UserRole).toInt(), expected[i].image) << i;
        EXPECT_EQ(item->text(2), doc.Table().auditFormulas.at(i));
    }
    EXPECT_EQ(doc.Table().cellTexts, before.cellTexts) << "the audit changes nothing";
    EXPECT_FALSE(doc.HasChanges());
}
