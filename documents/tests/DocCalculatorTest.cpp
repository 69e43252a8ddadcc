/*
 * Evaluates formulas through a document calculator against a real data file for account names and
 * a fake ledger for amounts. The calculator is given its document variables and row variables
 * first, is then connected to the data file, and evaluates last. Each result is compared as text.
 */
#include "documents/DocCalculator.h"

#include "calculator/QoVar.h"
#include "calculator/tests/AccountTablesFake.h"
#include "calculator/tests/LedgerFunctionsFake.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

// A document's column formulas reach the books through the accounting calculator (the ledger's
// answers stand in for the books here), while the row's cells stay plain values.
class DocCalculatorBooks : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(db.Execute(QStringLiteral("Create Table CWPRG10 (KNO varchar(20), NA varchar(40), HDO varchar(20))")));
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into CWPRG10 Values ('1001','库存现金','')")));
        // The current database is global state, so it is set only once the table is filled.
        SetQoDb(&db);
    }
    void TearDown() override
    {
        // Cleared before the base class takes the database down, so that the global pointer does
        // not outlive it. This also runs when SetUp returned early.
        SetQoDb(nullptr);
        EngineTest::TearDown();
    }
};

TEST_P(DocCalculatorBooks, FormulasReadTheBooksAndCellsStayValues)
{
    AccountTablesFake tables;
    LedgerFunctionsFake ledger({{QStringLiteral("1001"), 100}});
    CQoDocCalculator calc;
    CQoVar::AddVar(calc.variables, QStringLiteral("#y"), QStringLiteral("\"201501\""), QoFormulaText, QString());
    CQoVar::AddVar(calc.variables, QStringLiteral("#z"), QStringLiteral("zw()"), QoFormulaText, QString());
    CQoVar::AddVar(calc.variables, QStringLiteral("#q"), QStringLiteral("hdw()"), QoFormulaText, QString());
    CQoVar::AddVar(calc.variables, QStringLiteral("#q2"), QStringLiteral("dep()"), QoFormulaText, QString());
    CQoVar::AddVar(calc.variables, QStringLiteral("#bz"), QStringLiteral("\"\""), QoFormulaEmpty, QString());
    // Both cells are given as texts. The second would break out of its quotes and call km() if it
    // were pasted into a formula unescaped.
    calc.rowVariables << QoRowVariable{QStringLiteral("#c1"), QStringLiteral("1001"), QoFormulaText}
                      << QoRowVariable{QStringLiteral("#c2"), QStringLiteral("\"+km(1001)+\""), QoFormulaText};
    ASSERT_TRUE(calc.ConnectDataFile(db.GetDataFileName(true)));
    // A failed evaluation yields "error", which none of the expected values equals.
    const auto run = [&](const char* formula) {
        QString value;
        int type = 0;
        return calc.Evaluate(value, type, QString::fromUtf8(formula)) ? value : QStringLiteral("error");
    };
    // The cell #c1 gives account 1001, the ledger answers 100 for it, and doubling makes 200. The
    // one question asked ends at 201501, the value of #y.
    EXPECT_EQ(run("y(#c1)*2"), QStringLiteral("200"));
    ASSERT_EQ(ledger.questions.size(), 1);
    EXPECT_EQ(ledger.questions[0].last, QStringLiteral("201501"));
    EXPECT_EQ(run("km(#c1)"), QStringLiteral("库存现金"));
    // A cell holding quotes and a call is a text, not a formula.
    EXPECT_EQ(run("#c2"), QStringLiteral("\"+km(1001)+\""));
}

QOLT_ENGINE_SUITE(DocCalculatorBooks);
