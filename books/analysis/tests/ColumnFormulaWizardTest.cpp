#include "TestBalDoc.h"
#include "calculator/FunctionDlg.h"
#include "controls/dialogs/CQoEdit.h"
#include "ledger/tests/VoucherFixture.h"
#include "views/PubEditors.h"
#include "views/ViewDialogs.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class ColumnFormulaWizardTest : public VoucherTest {
protected:
    void TearDown() override
    {
        SetQoDialogRunner({});
        VoucherTest::TearDown();
    }
};

} // namespace

// The "…" beside a value column's formula in the column editor of an analysis table opens the
// function wizard of the summary reports on the formula and takes its answer; a cancelled
// wizard leaves the formula. A plain table document offers no chooser.
TEST_P(ColumnFormulaWizardTest, DotsOpenTheSummaryWizardOnTheFormula)
{
    TestBalDoc doc(&db, 1, false);
    doc.load();
    CQoFormList form;
    form.CopyTemplate(doc.Template());
    int index = -1;
    for (int m = 0; m < form.columns.size() && index < 0; ++m)
        if (form.columns.at(m).Identifier() == 0)
            index = m;
    ASSERT_GE(index, 0);
    const QString formula = form.columns.at(index).GetFormula();
    ASSERT_FALSE(formula.isEmpty());

    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        int asked = 0;
        QString seen;
        SetQoDialogRunner([&](QDialog* d) {
            auto* wizard = dynamic_cast<CQoFunctionDlg*>(d);
            if (!wizard)
                return int(QDialog::Rejected);
            ++asked;
            EXPECT_EQ(wizard->Mode(), QoWizardSummary);
            seen = wizard->Formula();
            wizard->SetFormula(QStringLiteral("y(,1)"));
            return int(accept ? QDialog::Accepted : QDialog::Rejected);
        });
        CQoPubPage2ModifyDlg editor(&form, &doc, false, index);
        ASSERT_TRUE(editor.m_formulaButton->isVisibleTo(&editor));
        EXPECT_EQ(asked, 0);
        editor.m_formulaButton->click();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(seen, formula);
        EXPECT_EQ(editor.m_formula->text(), accept ? QStringLiteral("y(,1)") : formula);
    }

    CQoDoc plain;
    int offered = 0;
    EXPECT_EQ(plain.EditFormulaText(&offered, formula), formula);
    EXPECT_EQ(offered, 0);
}

QOLT_ENGINE_SUITE(ColumnFormulaWizardTest);
