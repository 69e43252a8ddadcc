/*
 * Checks the report functions and the calculation of whole reports against a fresh data file. One
 * group of cases prepares a calculator with an in-memory report and a path, evaluates single
 * formulas and compares value, type or error code. The other group puts formulas into the cells,
 * runs the calculation for a unit, the batch or the dialog, and reads the results back from cell
 * part 3 or from table BbInfo6. The fixture has to register the report functions with the session
 * first, because the calculator reaches them through that module.
 */
#include "ReportCalcFixture.h"

#include "reports/calc/BbCaculateDlg.h"
#include "shell/Qolt.h"

// The session is CQolt, not the core test session, because the last case opens a calculation
// window.
class ReportCalcTest : public ReportCalcOf<CQolt> {};

// The functions on the report path of a sub-table of report 5, each with its value and type.
TEST_P(ReportCalcTest, PathPositionAndPageFunctions)
{
    CQobb bb = report(3, 3);
    CCaculateChild calc;
    ASSERT_TRUE(PrepareReportCalculator(calc, bb, "", "", path(5, "N2024\\Y04"), 3));
    // Column and row count from zero here, while the formulas see them from one: (2, 1) is cell
    // C2, so col() gives 3 and row() gives 2.
    SetCurrentCell(calc, 2, 1);
    const QString file = dataFile();
    struct Case {
        QString formula;
        QString value;
        int type;
    };
    // The argument of dir, dirt and dirn drops levels from the end of the path, while that of
    // bbpath counts levels after the data file. So dirn() turns Y04 into 4, and dirn(1) turns
    // N2024 into 2024. Column letters carry past Z: 28 = 26 + 2 gives AB. A level beyond the path,
    // as in bbxh(5), is an empty text and not an error.
    const Case cases[] = {
        {"dir()", file + "\\5\\N2024\\Y04", QoFormulaText},
        {"dir(1)", file + "\\5\\N2024", QoFormulaText},
        {"dirt()", "Y04", QoFormulaText},
        {"dirn()", "4", QoFormulaNumber},
        {"dirn(1)", "2024", QoFormulaNumber},
        {"bbxh()", "5", QoFormulaEmpty},
        {"bbxh(1)", "N2024", QoFormulaEmpty},
        {"bbxh(5)", "", QoFormulaEmpty},
        {"bbpath(0)", file, QoFormulaText},
        {"bbpath(1)", file + "\\5", QoFormulaText},
        {"bbpath(2)", file + "\\5\\N2024", QoFormulaText},
        {"char(1)", "A", QoFormulaText},
        {"char(28)", "AB", QoFormulaText},
        {"char(0)", "", QoFormulaText},
        {"col()", "3", QoFormulaNumber},
        {"row()", "2", QoFormulaNumber},
        {"#u", "C2", QoFormulaText},
        {"page()", QString(QChar(0x14)), QoFormulaText},
        {"totalpage()", QString(QChar(0x15)), QoFormulaText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula.toStdString());
        QString value;
        int type = 0;
        ASSERT_TRUE(calc.Evaluate(value, type, c.formula)) << calc.errorCode;
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(type, c.type);
    }
    // A macro is its formula.
    QString macro;
    QString direct;
    int type = 0;
    ASSERT_TRUE(calc.Evaluate(macro, type, "#y1"));
    ASSERT_TRUE(calc.Evaluate(direct, type, "periodlj()"));
    // Two empty results would also compare equal, so the direct call must first prove that it
    // yields something.
    EXPECT_FALSE(direct.isEmpty());
    EXPECT_EQ(macro, direct);
}

// Each failure with the calculator's code; bbna with two arguments is no report function.
TEST_P(ReportCalcTest, FailuresGiveTheirCodes)
{
    CQobb bb = report(3, 3);
    CCaculateChild calc;
    ASSERT_TRUE(PrepareReportCalculator(calc, bb, "", "", path(5, "N2024"), 3));
    // The codes fall into groups: -11 too few arguments, -12 too many, -14 an argument of the
    // wrong kind. -200 is an unusable area: a lower-case column, row 0, three column letters, or
    // more than one cell for get. -203 is a list of several sub-tables or units where get takes
    // one, and -202 a report that is not stored, here number 99.
    const struct {
        QString formula;
        int code;
    } cases[] = {
        {"char()", -11},        {"char(1,2)", -12},       {"dir(1,2,3)", -12},     {"dir(\"x\")", -14},
        {"bbxh(1,2)", -12},     {"row(1)", -12},          {"sum()", -11},          {"sum(a1)", -200},
        {"sum(A0)", -200},      {"sum(ABC1)", -200},      {"get(A1:B1)", -200},    {"get(\"A1;B1\")", -200},
        {"get(A1,\"x\";\"y\")", -203}, {"get(A1,,\"01;02\")", -203}, {"get(A1,\"" + dataFile() + "\\99\")", -202},
        {"bbna(1,2)", -7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula.toStdString());
        QString value;
        int type = 0;
        EXPECT_FALSE(calc.Evaluate(value, type, c.formula));
        int code = 0;
        int position = 0;
        QString message;
        calc.GetError(code, message, position);
        EXPECT_EQ(code, c.code) << message.toStdString();
        if (c.code == -7) {
            EXPECT_TRUE(message.endsWith(QStringLiteral("函数名出错！"))) << message.toStdString();
        }
    }
    // Without a default report an area of it cannot be read.
    CCaculateChild bare;
    // Only the system variables are set and PrepareReportCalculator is left out. The name sum is
    // still found, so the code is -201 for the absent report and not -7 for an unknown function.
    CQoVar::AddSystemVars(bare.variables);
    QString value;
    int type = 0;
    EXPECT_FALSE(bare.Evaluate(value, type, "sum(A1)"));
    EXPECT_EQ(bare.errorCode, -201);
}

// Areas of the report being computed: both corner orders, clipped to the report, ";"-pieces.
TEST_P(ReportCalcTest, SumAndCountOverAreas)
{
    // Values run row by row: 1, x, empty; 2.5, 3, empty; empty, empty, 4. A1:C2 sums to 1 + 2.5 +
    // 3 = 6.5 with the text x adding nothing, while count takes all six cells, empty ones
    // included. A1:Z99 is cut to the nine cells of the report.
    CQobb bb = report(3, 3, {}, {"1", "x", "", "2.5", "3", "", "", "", "4"});
    CCaculateChild calc;
    ASSERT_TRUE(PrepareReportCalculator(calc, bb, "", "", path(5, "N2024"), 3));
    const struct {
        QString formula;
        QString value;
    } cases[] = {
        {"sum(A1:C2)", "6.500000"},
        {"sum(C2:A1)", "6.500000"},
        {"count(A1:C2)", "6.000000"},
        {"sum(A1:Z99)", "10.500000"},
        {"count(A1:Z99)", "9.000000"},
        {"sum(A1;C3)", "5.000000"},
        {"count(A1:C2,,,#k)", "2.000000"},
        {"get(B1)", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula.toStdString());
        QString value;
        int type = 0;
        ASSERT_TRUE(calc.Evaluate(value, type, c.formula)) << calc.errorCode;
        EXPECT_EQ(value, c.value);
    }
}

// The directory name of the parent table, or of a named one.
TEST_P(ReportCalcTest, BbnaReadsTheDirectory)
{
    putReport(report(1, 1), 5, {"N2024", "N2024\\Y04"});
    // putReport names each entry after its sub-table number; a different name proves that bbna
    // reads sNa and does not just return the path level.
    ASSERT_TRUE(db.Execute(QStringLiteral("Update BbInfo7 Set sNa='年表' Where nNo=5 And sSubNo='N2024'")));
    CQobb bb = report(1, 1);
    CCaculateChild calc;
    ASSERT_TRUE(PrepareReportCalculator(calc, bb, "", "", path(5, "N2024\\Y04"), 3));
    const struct {
        QString formula;
        QString value;
    } cases[] = {
        {"bbna()", QStringLiteral("年表")},
        {"bbna(\"" + path(5, "") + "\")", QStringLiteral("表")},
        {"bbna(\"" + path(5, "N2099") + "\")", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula.toStdString());
        QString value;
        int type = 0;
        ASSERT_TRUE(calc.Evaluate(value, type, c.formula)) << calc.errorCode;
        EXPECT_EQ(value, c.value);
    }
}

// Passes: a later pass reads what an earlier one stored, an earlier one the value from before;
// numbers are rounded to the cell's decimals and zero stays empty.
TEST_P(ReportCalcTest, CalculationRunsPassByPass)
{
    // A leading "n:" puts a formula into pass n; without it the formula runs in pass 0. In "three
    // passes" C1 gives 1, then B1 = 1 + 1 = 2, then A1 = 2 + 1 = 3, against the order of the
    // cells.
    const struct {
        const char* name;
        QStringList formulas;
        QStringList before;
        QStringList after;
    } cases[] = {
        {"pass 1 reads pass 0", {"5", "1:val(get(A1))+1", ""}, {}, {"5", "6", ""}},
        {"pass 0 reads the old value", {"get(B1)", "1:7", ""}, {"", "3", ""}, {"3", "7", ""}},
        {"three passes", {"2:val(get(B1))+1", "1:val(get(C1))+1", "1"}, {}, {"3", "2", "1"}},
        {"rounded, zero empty, text kept", {"3.14159", "0", "\"文\""}, {"", "9", ""}, {"3.14", "", QStringLiteral("文")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CQobb bb = report(1, 3, c.formulas, c.before);
        ASSERT_TRUE(CalculateReportForUnit(bb, "", "", path(5, "N2024")));
        QStringList values;
        bb.GetCellPartArray(values, 3);
        EXPECT_EQ(values, c.after);
    }
}

// The batch stores a number as the interactive calculation does: in the cell's number format
// (at least its fewest decimals), without thousands separators, zero as the empty text.
TEST_P(ReportCalcTest, TheBatchStoresNumbersInTheCellsNumberFormat)
{
    // The format pair holds the fewest and the most decimals: {1, 3} rounds -3.14159 to -3.142,
    // and {2, 4} fills 1.5 up to 1.50. With {0, 0} the half in 2.5 is rounded up to 3.
    const struct {
        QString formula;
        QoBbPair format;
        QString value;
    } cases[] = {
        {"253799.5", {2, 2}, "253799.50"}, {"1234567.891", {0, 2}, "1234567.89"}, {"2.5", {0, 0}, "3"},
        {"1-1", {2, 2}, ""},              {"-3.14159", {1, 3}, "-3.142"},       {"1.5", {2, 4}, "1.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula.toStdString());
        // The cell starts with "old", so the empty result of 1-1 shows that a zero replaces the
        // former value.
        CQobb bb = report(1, 1, {c.formula}, {"old"});
        bb.numFormats[0] = c.format;
        ASSERT_TRUE(CalculateReportForUnit(bb, "", "", path(5, "N2024\\Y01")));
        QStringList values;
        bb.GetCellPartArray(values, 3);
        EXPECT_EQ(values, QStringList{c.value});
    }
}

// A failing cell names the table and the cell and asks whether to go on.
TEST_P(ReportCalcTest, AFailingCellAsksWhetherToGoOn)
{
    // get accepts a single cell, so the area A1:B1 makes the first cell fail while the second can
    // still be computed.
    CQobb bb = report(1, 2, {"get(A1:B1)", "2"});
    rec.answers = {QoAnswerYes};
    ASSERT_TRUE(CalculateReportForUnit(bb, "", "", path(5, "N2024")));
    ASSERT_EQ(rec.questions.size(), 1);
    EXPECT_TRUE(rec.questions.first().startsWith(path(5, "N2024") + QStringLiteral("，A1单元格出错！\n公式：get(A1:B1)\n错误：")))
        << rec.questions.first().toStdString();
    EXPECT_TRUE(rec.questions.first().endsWith(QStringLiteral("\n\n继续吗？")));
    QStringList values;
    bb.GetCellPartArray(values, 3);
    // After Yes the failed cell is left empty and the run continues to B1.
    EXPECT_EQ(values, QStringList({"", "2"}));

    // The unit must exist with a name, since for a unit the question opens with its code and name
    // instead of the report path.
    putUnit("01");
    rec.questions.clear();
    rec.answers = {QoAnswerNo};
    EXPECT_FALSE(CalculateReportForUnit(bb, "01", "", path(5, "N2024")));
    ASSERT_EQ(rec.questions.size(), 1);
    EXPECT_TRUE(rec.questions.first().startsWith(QStringLiteral("(01)单位01，A1"))) << rec.questions.first().toStdString();
}

// The batch and the interactive calculation store the same texts for the same sub-table:
// numbers in the cell's number format, zero empty, texts as computed, later passes reading
// earlier results, a cell without formula empty.
TEST_P(ReportCalcTest, BatchAndDialogStoreTheSameTexts)
{
    const QString sub = QStringLiteral("N2024\\Y03");
    // B2 has no pass prefix and adds A1 and B1 of the same pass: 253799.5 + 1234567.89 gives
    // 1488367.4 with one decimal. A2 waits for pass 1 and doubles A1 to 507599.00.
    CQobb bb = report(2, 4, {"253799.5", "1234567.891", "1-1", "\"文\"", "1:val(get(A1))*2", "sum(A1:B1)", "", "-3.14159"});
    bb.numFormats = {{2, 2}, {0, 2}, {2, 2}, {-1, 0}, {2, 4}, {1, 1}, {0, 2}, {1, 3}};
    putReport(bb, 5, {sub});
    // The fixed order lets the rows of both runs be compared position by position.
    const QString rows = QStringLiteral("Select nx, ny, sValue From BbInfo6 Where nNo=5 And sSubNo=%1 Order By ny, nx")
                             .arg(QuoteText(sub));

    QoBbBatch batch;
    batch.reports = {5};
    int count = 0;
    ASSERT_EQ(RunReportBatch(&db, batch, count), QoBbBatchEnd::Finished);
    ASSERT_EQ(count, 1);
    QStringList byBatch[3];
    ASSERT_GT(db.QueryColumns(rows, byBatch, 3), 0);
    // The batch's rows must go before the report is loaded for the dialog; otherwise they could be
    // taken for the dialog's own results.
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From BbInfo6 Where nNo=5")));

    CQobbDocState state;
    ASSERT_EQ(LoadReport(state.Table(), "", "", 5, sub, false, &db), 1) << db.GetLastError().toStdString();
    state.hasSubTable = true;
    state.nNo = 5;
    state.sSubNo = sub;
    {
        CBBCaculateDlg dlg(state);
        dlg.show();
        // One press of the start button need not finish the calculation, so it is repeated; the
        // limit of three keeps a stuck dialog from looping forever.
        for (int press = 0; press < 3 && !dlg.IsFinished(); ++press)
            dlg.OnCommand(CBBCaculateDlg::kStartId);
        ASSERT_TRUE(dlg.IsFinished());
        // The dialog's results are copied into part 3 here, as the save below writes what the
        // document's table holds.
        state.Table().SetCellPartArray(dlg.Values(), 3);
    }
    ASSERT_EQ(SaveReportSubTable(state.Table(), "", "", 5, sub, false, &db), 1) << db.GetLastError().toStdString();
    QStringList byDialog[3];
    ASSERT_GT(db.QueryColumns(rows, byDialog, 3), 0);

    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(byDialog[c].join(u'|').toStdString(), byBatch[c].join(u'|').toStdString()) << "column " << c;
    // Fixed texts are checked as well, because two equal results could both be wrong.
    const QString expected[] = {"253799.50", "1234567.89", "", QStringLiteral("文"), "507599.00", "1488367.4", "", "-3.142"};
    for (int i = 0; i < byBatch[2].size(); ++i) {
        // nx and ny count from one and a row has four cells: nx 2, ny 2 gives (2 - 1) * 4 + 2 - 1
        // = 5, the sum in B2. Using the stored coordinates avoids relying on a row for every cell.
        const int cell = (byBatch[1].at(i).toInt() - 1) * 4 + byBatch[0].at(i).toInt() - 1;
        EXPECT_EQ(byBatch[2].at(i).toStdString(), expected[cell].toStdString()) << "cell " << cell;
    }
}

// Cases written with TEST_P run only once the suite is instantiated with its parameters, here the
// database engines.
QOLT_ENGINE_SUITE(ReportCalcTest);
