/*
 * Runs the calculator tools on a small table with scripted calculators and checks when a result
 * reaches the current cell. The operator's rights and the calculator hooks are fakes that install
 * themselves for as long as they live, so they must exist before a tool runs. The result is
 * written if the calculator accepts, the document is writable and the operator holds the right
 * that goes with the edit mode.
 */
#include "controls/app/Calculators.h"
#include "controls/app/KelApp.h"
#include "foundation/database/QoListServices.h"
#include "reports/model/CQobbDocState.h"
#include "reports/model/CalculatorTools.h"

#include <gtest/gtest.h>

namespace {

// The operator holds the rights the test gives.
class ToolsRights : public CQoListServices {
public:
    // The destructor leaves null behind rather than the former services, so two of these must not
    // overlap.
    ToolsRights() { SetQoListServices(this); }
    ~ToolsRights() override { SetQoListServices(nullptr); }
    QList<int> rights{3, 4};
    int CheckModuleRight(int, int right, bool) override { return rights.contains(right); }
};

// An application with a scripted tax calculator.
class ToolsApp : public CKelApp {
public:
    // Income tax comes through the application object and not through the hooks, so the test needs
    // a ToolsApp although it does not name it again.
    int ShowIncomeTaxDlg(int, QString* text) override
    {
        *text = "88";
        return 1;
    }
};

// Installs calculators that answer with the given result (or cancel) and note what they saw.
struct FakeCalculators {
    explicit FakeCalculators(bool accept)
    {
        QoCalculatorHooks hooks;
        // The lambda holds this, so the hooks must go before the object does, which the destructor
        // sees to. The result is filled in even on a cancel, so the return value alone has to stop
        // the write.
        hooks.calculator = [this, accept](QWidget*, bool writable, const QString& start, QString* result) {
            opened = true;
            seenStart = start;
            seenWritable = writable;
            *result = "3.5";
            return accept;
        };
        hooks.interest = [accept](QWidget*, bool, QString* result) {
            *result = "12.25";
            return accept;
        };
        old = SetQoCalculatorHooks(hooks);
    }
    ~FakeCalculators() { SetQoCalculatorHooks(old); }
    QoCalculatorHooks old;
    bool opened = false;
    QString seenStart;
    bool seenWritable = false;
};

void makeToolsTable(CQobbDocState& doc)
{
    CQobb& t = doc.Table();
    t.nColNum = 3;
    t.nRowNum = 2;
    t.cellTexts = {"1", "", "2.5", "a", "b", "c"};
    t.numFormats = QList<QoBbPair>(6, QoBbPair{-1, 0});
    QoBbEditState& e = t.edit;
    e.selMode = 2;
    e.anchorCol = e.anchorRow = e.curCol = e.curRow = 0;
    e.cornerCol = 2;
    e.cornerRow = 0;
}

} // namespace

TEST(CalculatorToolsTest, AResultIsWrittenOnlyWithTheRightOfTheMode)
{
    ToolsApp app;
    ToolsRights operatorRights;
    {
        FakeCalculators calc(true);
        CQobbDocState doc;
        makeToolsTable(doc);
        ASSERT_TRUE(RunCalculatorTool(doc, QoBbCalcTool::Calculator, nullptr));
        // The selected cells hold 1, nothing and 2.5; the empty one is left out of the sum.
        EXPECT_EQ(calc.seenStart, "1+2.5");
        EXPECT_TRUE(calc.seenWritable);
        EXPECT_EQ(doc.CellText(0, 0), "3.5");
        ASSERT_EQ(doc.undoSteps.size(), 1);
        doc.UndoRedo(true);
        EXPECT_EQ(doc.CellText(0, 0), "1");

        ASSERT_TRUE(RunCalculatorTool(doc, QoBbCalcTool::Interest, nullptr));
        EXPECT_EQ(doc.CellText(0, 0), "12.25");
        ASSERT_TRUE(RunCalculatorTool(doc, QoBbCalcTool::IncomeTax, nullptr));
        EXPECT_EQ(doc.CellText(0, 0), "88");
    }
    struct Case {
        const char* name;
        bool readOnly;
        int editMode;
        QList<int> rights;
        bool accept;
    };
    // Each case breaks one condition: edit mode 3 goes with right 4, and edit mode 0 with right 3.
    const Case refused[] = {
        {"read-only", true, 0, {3, 4}, true},
        {"sub-table without right 04", false, 3, {3}, true},
        {"master text without right 03", false, 0, {4}, true},
        {"cancelled", false, 0, {3, 4}, false},
    };
    for (const Case& k : refused) {
        FakeCalculators calc(k.accept);
        operatorRights.rights = k.rights;
        CQobbDocState doc;
        makeToolsTable(doc);
        doc.readOnly = k.readOnly;
        doc.editMode = k.editMode;
        const QStringList before = doc.Table().cellTexts;
        EXPECT_FALSE(RunCalculatorTool(doc, QoBbCalcTool::Calculator, nullptr)) << k.name;
        EXPECT_TRUE(calc.opened) << k.name << ": the calculator opens all the same";
        EXPECT_EQ(doc.Table().cellTexts, before) << k.name;
        EXPECT_TRUE(doc.undoSteps.isEmpty()) << k.name;
    }
}
