/*
 * Checks the accounting calculator: the functions that read the current report, the reuse of
 * loaded reports, variables, period lengths and the decoding of ledger function names. FakeReports
 * stands in for the report subsystem and records each load, so the tests can tell a reused report
 * from one loaded again. A calculator first gets its "#" variables, unit and host, then
 * PrepareDefaults loads the default report, and only then do formulas run against it. The tests
 * that build a calculator clear the current database first where reports or formulas are run.
 */
#include "calculator/CaculateChild.h"
#include "ChildFormula.h"

#include "calculator/QoVar.h"
#include "calculator/ReportServices.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

// Reports the tests ask for: a name's cells are "1".."n"; master number 9 fails to load.
class FakeReports : public CQoReportServices {
public:
    // The object is installed exactly as long as it lives, so the global pointer never outlasts
    // it. Only one should exist at a time, because the destructor installs null and not whatever
    // was there before.
    FakeReports() { InstallReportServices(this); }
    ~FakeReports() override { InstallReportServices(nullptr); }
    int LoadReportFromDataFile(QoReportTable& table, const QString& unit, const QString& host,
                               const QString& name) override
    {
        // The name is recorded before the load can fail, so the size of this list counts attempts,
        // not successes.
        loads << name;
        table = QoReportTable();
        // The separators on both sides make only a whole path part "9" match; a 9 inside a file
        // name or a year does not.
        if (name.contains(QStringLiteral("\\9\\")))
            return -1;
        table.title = QStringLiteral("表") + QString::number(loads.size());
        table.rows = 2;
        table.columns = 3;
        // Cells are stored row by row, so with three columns the text "4" is the first cell of the
        // second row.
        for (int i = 0; i < 6; ++i)
            table.cells << QString::number(i + 1);
        return 0;
    }
    QStringList loads;
};

// The result text, or "error", the code and the message when the formula fails, so one string
// comparison covers both outcomes.
QString run(CCaculateChild& calc, const QString& formula) { return RunChildFormula(calc, formula); }

// A report name has three parts divided by backslashes: the data file, the master number 3 and the
// sub-table path, here April 2015.
const QString kReport = QStringLiteral("/data/books/2015.vqd\\3\\N2015\\Y04");

// Fills in what PrepareDefaults reads, so call it first. Variables hold formulas, not values: the
// report name in "#d" therefore carries its own quotes, while "#q" is the call hdw(), which yields
// the unit code set below.
void prepareReportCalc(CCaculateChild& calc)
{
    CQoVar::AddVar(calc.variables, QStringLiteral("#d"), u'"' + kReport + u'"', QoFormulaText, QString());
    CQoVar::AddVar(calc.variables, QStringLiteral("#q"), QStringLiteral("hdw()"), QoFormulaText, QString());
    calc.unitCode = QStringLiteral("01");
    calc.hostCode = QStringLiteral("H1");
}

} // namespace

TEST(AccountingCalculator, ContextFunctionsOfTheDefaultReport)
{
    SetQoDb(nullptr);
    FakeReports reports;
    CCaculateChild calc;
    prepareReportCalc(calc);
    // An assertion, because without the default report nearly every row below would fail for the
    // same reason.
    ASSERT_TRUE(calc.PrepareDefaults());
    // The data file part keeps the separators of the platform's path.
    const QString root = QStringLiteral("/data/books/2015.vqd");
    struct Case {
        const char* formula;
        QString expected;
    };
    // An omitted argument falls back to the default report. prevzw() moves only the sub-table path
    // back a year, from N2015 to N2014; prevzw(,1,1) moves the data file too, from 2015.vqd to
    // 2014.vqd. Quarter J02 starts in month (2 - 1) × 3 + 1 = 4, hence 201504:201506. periodlj()
    // runs from the start of the year to the period, and period(,1) is the same month a year
    // earlier.
    const Case cases[] = {
        {"hdw()", QStringLiteral("01")},
        {"dep()", QStringLiteral("H1")},
        {"bb()", kReport},
        {"zw(bb())", root},
        {"vrl()", root + QStringLiteral("\\3")},
        {"vrln()", QStringLiteral("3")},
        {"bsj()", kReport},
        {"bsjn()", QStringLiteral("N2015\\Y04")},
        {"fyear(bb())", QStringLiteral("2015")},
        {"prevzw()", root + QStringLiteral("\\3\\N2014\\Y04")},
        {"prevzw(,1,1)", QStringLiteral("/data/books/2014.vqd\\3\\N2014\\Y04")},
        {"prevzw(zw(bb()),1)", QStringLiteral("/data/books/2014.vqd")},
        {"prevzw(zw(bb()))", QStringLiteral("/data/books/2014.vqd")},
        {"period()", QStringLiteral("201504")},
        {"periodlj()", QStringLiteral("201501:201504")},
        {"periodylj()", QStringLiteral("201504")},
        {"periodd2()", QStringLiteral("20150430")},
        {"periodname()", QStringLiteral("2015年04月")},
        {"period(,1)", QStringLiteral("201404")},
        {"period(\"/data/b/2015.vqd\\3\\N2015\\J02\")", QStringLiteral("201504:201506")},
        {"rownum()", QStringLiteral("2")},
        {"colnum()", QStringLiteral("3")},
        // Failures carry a code and a message.
        {"hdw(1)", QStringLiteral("error -215 hdw(1)：函数参数出错！")},
        {"bb(\"3\\N2015\\Y04\")", QStringLiteral("error -215 bb(\"3\\N2015\\Y04\")：函数参数出错！")},
        {"vrl(bb(),1)", QStringLiteral("error -215 vrl(bb(),1)：函数参数出错！")},
        {"period(\"/data/b/2015.vqd\\3\\Y04\")", QStringLiteral("error -207 period(\"/data/b/2015.vqd\\3\\Y04\")：月参数出错！")},
        {"rownum(\"/data/b/2015.vqd\\9\\N2015\\Y04\")",
         QStringLiteral("error -202 rownum(\"/data/b/2015.vqd\\9\\N2015\\Y04\")：无此报表！")},
    };
    // One calculator runs all the rows, so they also show that a formula leaves the default report
    // in place for the next one.
    for (const Case& c : cases)
        EXPECT_EQ(run(calc, QString::fromUtf8(c.formula)), c.expected) << c.formula;
}

TEST(AccountingCalculator, ReportContextsAreKeptAndReused)
{
    SetQoDb(nullptr);
    FakeReports reports;
    CCaculateChild calc;
    QStringList names;
    // Seven is the smallest number that shows everything: five fill the recent entries, the sixth
    // overwrites the oldest, and the seventh is still the current report.
    for (int i = 1; i <= 7; ++i)
        names << QStringLiteral("/data/r%1.vqd\\%1\\N2015").arg(i);
    for (const QString& name : names)
        ASSERT_TRUE(calc.SelectReport(QStringLiteral("01"), QString(), name));
    // Reports 1 to 5 went to the recent entries as each next one came; report 6 replaced entry 0.
    EXPECT_EQ(calc.recentReports[0].name, names[5]);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(calc.recentReports[i].name, names[i]) << i;
    EXPECT_EQ(calc.currentReport.name, names[6]);
    EXPECT_EQ(calc.defaultReport.name, names[0]);
    // The first report is reached through the default context without loading again.
    ASSERT_TRUE(calc.SelectReport(QStringLiteral("01"), QString(), names[0]));
    // The first report has lost its recent entry to the sixth, so without the default context this
    // would be an eighth load.
    EXPECT_EQ(reports.loads.size(), 7);
    // Another unit is another context.
    ASSERT_TRUE(calc.SelectReport(QStringLiteral("02"), QString(), names[0]));
    EXPECT_EQ(reports.loads.size(), 8);

    // A sub-calculator sees the same contexts.
    CCaculateChild copy;
    // The copy gets the contexts themselves, so a nested formula does not have to load the reports
    // again.
    calc.CopyContextTo(copy);
    EXPECT_EQ(copy.defaultReport.name, names[0]);
    EXPECT_EQ(copy.recentReports[3].name, names[3]);
}

TEST(AccountingCalculator, AReportThatFailsToLoadStaysFailed)
{
    SetQoDb(nullptr);
    FakeReports reports;
    CCaculateChild calc;
    const QString bad = QStringLiteral("/data/2015.vqd\\9\\N2015");
    EXPECT_FALSE(calc.SelectReport(QString(), QString(), bad));
    EXPECT_EQ(calc.errorCode, QoCalcNoReport);
    // Cleared so that the next check proves the second call reports the failure itself and does
    // not just leave the old code standing.
    calc.errorCode = 0;
    EXPECT_FALSE(calc.SelectReport(QString(), QString(), bad));
    EXPECT_EQ(calc.errorCode, QoCalcNoReport);

    CCaculateChild withDefault;
    CQoVar::AddVar(withDefault.variables, QStringLiteral("#d"), u'"' + bad + u'"', QoFormulaText, QString());
    CQoVar::AddVar(withDefault.variables, QStringLiteral("#q"), QStringLiteral("hdw()"), QoFormulaText, QString());
    // A default report that cannot be loaded has a code of its own, so the user can tell it from a
    // report named in the formula.
    EXPECT_FALSE(withDefault.PrepareDefaults());
    EXPECT_EQ(withDefault.errorCode, QoCalcBadDefaultReport);
    withDefault.errorCode = 0;
    EXPECT_FALSE(withDefault.PrepareDefaults());
    EXPECT_EQ(withDefault.errorCode, QoCalcBadDefaultReport);

    // Without "#d" there is no default report, and that is no failure.
    CCaculateChild none;
    EXPECT_TRUE(none.PrepareDefaults());
    EXPECT_FALSE(none.defaultReport.isSet);
    EXPECT_EQ(none.errorCode, 0);
}

TEST(AccountingCalculator, AddCellsAddsScaledNumbers)
{
    // The added number is divided by 10 to the power of the third argument and the sum rounded to
    // the decimals in the fourth: 10 + 12345 / 10000 = 11.2345, which becomes 11.23. A cell that
    // holds no number, such as "abc", keeps its text.
    CCaculateChildData mine, theirs;
    mine.Set(QString(), QString(), QString(), QStringLiteral("a"), 1, 3, {"10", "abc", "1"});
    theirs.Set(QString(), QString(), QString(), QStringLiteral("b"), 2, 2, {"12345", "5", "7", "8"});
    const QList<QPair<int, int>> mask{{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    mine.AddCells(theirs, mask, 4, 2);
    EXPECT_EQ(mine.cells, (QStringList{"11.23", "abc", "1"}));
    // A masked-out cell is left alone.
    mine.AddCells(theirs, {{-1, 0}, {0, 0}}, 0, 2);
    // With scale 0 an unmasked first cell would have become 11.23 + 12345 = 12356.23.
    EXPECT_EQ(mine.cells.first(), QStringLiteral("11.23"));
}

TEST(AccountingCalculator, VariablesCheckTheirTypesAndTheirDepth)
{
    SetQoDb(nullptr);
    CCaculateChild calc;
    // A variable's formula is evaluated when it is used, and its result must then fit the declared
    // type: "#n" promises a number but yields a text and fails with -14. QoFormulaEmpty accepts
    // any type.
    CQoVar::AddVar(calc.variables, QStringLiteral("#n"), QStringLiteral("\"abc\""), QoFormulaNumber, QString());
    CQoVar::AddVar(calc.variables, QStringLiteral("#any"), QStringLiteral("\"abc\""), QoFormulaEmpty, QString());
    CQoVar::AddVar(calc.variables, QStringLiteral("#two"), QStringLiteral("1+1"), QoFormulaNumber, QString());
    // This one refers to itself, and the two below refer to each other. Only the limit on the
    // depth of references ends their evaluation, with an error instead of a stack overflow.
    CQoVar::AddVar(calc.variables, QStringLiteral("#self"), QStringLiteral("#self+1"), QoFormulaNumber, QString());
    CQoVar::AddVar(calc.variables, QStringLiteral("#a"), QStringLiteral("#b"), QoFormulaEmpty, QString());
    CQoVar::AddVar(calc.variables, QStringLiteral("#b"), QStringLiteral("#a"), QoFormulaEmpty, QString());
    EXPECT_TRUE(run(calc, QStringLiteral("#n")).startsWith(QStringLiteral("error -14 ")));
    EXPECT_EQ(run(calc, QStringLiteral("#any")), QStringLiteral("abc"));
    // The variable is worked out first and used as a value: (1+1)*3 = 6. Pasting its text into the
    // formula would give 1+1*3 = 4.
    EXPECT_EQ(run(calc, QStringLiteral("#two*3")), QStringLiteral("6"));
    EXPECT_TRUE(run(calc, QStringLiteral("#self")).contains(QStringLiteral("变量引用层次过深！")));
    EXPECT_TRUE(run(calc, QStringLiteral("#a")).startsWith(QStringLiteral("error -214 ")));
    EXPECT_TRUE(run(calc, QStringLiteral("#none")).startsWith(QStringLiteral("error -6 ")));
}

// The parser takes a name apart into a canonical name, a direction, trailing digits and two
// numbers, or refuses it.
TEST(LedgerFunctionNames, DecodeOrRefuse)
{
    struct Case {
        const char* name;
        bool ok;
        const char* canonical;
        int book, measure;
        const char* direction;
        const char* digits;
    };
    // Case and letter order are normalised: YDC and cyd both become ydc. The direction is "j"
    // unless the name says "d", but a d is not simply searched for: gdzjy contains one and is
    // still "j". Digits must end the name, so f01 splits into f and 01 while f0a is refused.
    const Case cases[] = {
        {"y", true, "y", 0, 0, "j", ""},
        {"ydc", true, "ydc", 0, 0, "d", ""},
        {"YDC", true, "ydc", 0, 0, "d", ""},
        {"cyd", true, "ydc", 0, 0, "d", ""},
        {"fd", true, "fd", 0, 0, "d", ""},
        {"slnd", true, "slnd", 0, 1, "d", ""},
        {"xmwbq", true, "xmwbq", 1, 2, "j", ""},
        {"zbf", true, "zbf", 5, 0, "j", ""},
        {"tll", true, "tll", 0, 0, "j", ""},
        {"kd", true, "kd", 0, 0, "d", ""},
        {"f01", true, "f", 0, 0, "j", "01"},
        {"gdzjy", true, "gdzjy", 3, 2, "j", ""},
        {"fc", false, "", 0, 0, "", ""},
        {"yf", false, "", 0, 0, "", ""},
        {"xjz", false, "", 0, 0, "", ""},
        {"abc", false, "", 0, 0, "", ""},
        {"xmtl", false, "", 0, 0, "", ""},
        {"f0a", false, "", 0, 0, "", ""},
        {"dirt", false, "", 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        QString name = QString::fromUtf8(c.name), direction, kind, digits;
        // Both start at -1, a value no accepted row expects, so a number the parser forgets to set
        // cannot pass as 0.
        int book = -1, measure = -1;
        // The name goes in as written and comes back in its canonical form. After a refusal the
        // outputs are not looked at.
        ASSERT_EQ(ParseLedgerFuncCode(name, direction, kind, digits, book, measure, true), c.ok) << c.name;
        if (!c.ok)
            continue;
        EXPECT_EQ(name, QString::fromUtf8(c.canonical)) << c.name;
        EXPECT_EQ(book, c.book) << c.name;
        EXPECT_EQ(measure, c.measure) << c.name;
        EXPECT_EQ(direction, QString::fromUtf8(c.direction)) << c.name;
        EXPECT_EQ(digits, QString::fromUtf8(c.digits)) << c.name;
    }
}

TEST(AccountingCalculator, PeriodLengths)
{
    SetQoDb(nullptr);
    CCaculateChild calc;
    // "#y" supplies the period when a function gets no argument, so tday() counts the days of
    // February 2015.
    CQoVar::AddVar(calc.variables, QStringLiteral("#y"), QStringLiteral("\"201502\""), QoFormulaText, QString());
    EXPECT_EQ(run(calc, QStringLiteral("tday(201502)")), QStringLiteral("28"));
    EXPECT_EQ(run(calc, QStringLiteral("tday()")), QStringLiteral("28"));
    EXPECT_EQ(run(calc, QStringLiteral("tmonth(201501:201503)")), QStringLiteral("3"));
    // Calendar months touched are counted, not elapsed time: 15 January to 20 February is only 37
    // days but gives 2.
    EXPECT_EQ(run(calc, QStringLiteral("tmonth(20150115:20150220)")), QStringLiteral("2"));
    EXPECT_EQ(run(calc, QStringLiteral("tday(2015)")), QStringLiteral("365"));
    // A period has four, six or eight digits; five match none of these and are refused.
    EXPECT_EQ(run(calc, QStringLiteral("tday(20150)")), QStringLiteral("error -207 tday(20150)：月参数出错！"));
    EXPECT_TRUE(run(calc, QStringLiteral("tday(2015,1)")).startsWith(QStringLiteral("error -215 ")));
    // A good period leaves no error behind for a later failure to report.
    EXPECT_EQ(run(calc, QStringLiteral("tday(201502)")), QStringLiteral("28"));
    EXPECT_EQ(calc.errorCode, 0);
}
