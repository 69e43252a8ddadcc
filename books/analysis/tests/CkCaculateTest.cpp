#include "books/analysis/CkCaculate.h"
#include "foundation/util/NumberText.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// One amount row: key texts by column (0-14 auxiliary, 15 account, 16 unit), flag, measure,
// ledger digit, year letter, and the seven sums.
void addRow(CQoPeriodAmounts& a, const QString& account, std::array<double, 7> sums, const QString& flag = "0",
            int measure = 0, const QString& ledger = "0", const QString& year = "A", const QString& auxA = {},
            const QString& unit = {})
{
    for (int i = 0; i < 15; ++i)
        a.texts[i] << (i == 0 ? auxA : QString());
    a.texts[15] << account;
    a.texts[16] << unit;
    a.texts[17] << flag;
    a.texts[18] << QString::number(measure);
    a.texts[19] << ledger;
    a.texts[20] << year;
    for (int j = 0; j < 7; ++j)
        a.numbers[j] << sums[j];
}

class CkCaculateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        report.periodFrom = QStringLiteral("202303");
        report.periodTo = QStringLiteral("202305");
        report.rowKeys[0] = kQoKeyAccount;
        // 1001: a debit balance of 1000; period debit 300 credit 100; year to date 400/150;
        // whole year 600/200.
        addRow(amounts, "1001", {1000, 300, 100, 400, 150, 600, 200});
        // 2001: a credit balance of 500 (sums signed debit positive).
        addRow(amounts, "2001", {-500, 0, 200, 0, 500, 0, 700});
        // 1011: a sibling of 1001, carry-forward flag 1.
        addRow(amounts, "1011", {70, 70, 0, 70, 0, 70, 0}, "1");
        // Quantities of 1001 and the cashier ledger's money of 1001.
        addRow(amounts, "1001", {5, 2, 1, 3, 1, 4, 2}, "0", 1);
        addRow(amounts, "1001", {11, 0, 0, 0, 0, 0, 0}, "0", 0, "1");
        // Last year's 1001.
        addRow(amounts, "1001", {900, 0, 0, 0, 0, 0, 0}, "0", 0, "0", "B");
        // Sub-accounts of 3002.
        addRow(amounts, "300201", {10.5, 0, 0, 0, 0, 0, 0});
        addRow(amounts, "300202", {20, 0, 0, 0, 0, 0, 0});
        calc.amounts = &amounts;
        calc.report = &report;
    }
    QString eval(const QString& account, const QString& formula, int direction = 1)
    {
        calc.rowKeys.fill(QString());
        calc.rowKeys[0] = account;
        calc.rowKeys[17] = QString::number(direction);
        QString value;
        int type = 0;
        if (!calc.Evaluate(value, type, formula))
            return QStringLiteral("<fail>");
        return value;
    }
    CQoPeriodAmounts amounts;
    CCkReportContext report;
    CCkCaculate calc;
};

} // namespace

TEST_F(CkCaculateTest, LedgerFunctionsAsATable)
{
    struct Case {
        const char* account;
        const char* formula;
        const char* result;
    };
    const Case cases[] = {
        // Balances: the end of the period, in the direction of the letter.
        {"2001", "y()", "-500"},
        {"2001", "yd()", "500"},
        {"1001", "y()", "1000"},
        // Opening balance of the period (March), of the year, end of the whole year.
        {"1001", "yc()", "800"},
        {"1001", "yc(,1)", "750"},
        {"1001", "yc(,2)", "750"},
        {"1001", "y(,2)", "1150"},
        // Turnovers by scope, net movement.
        {"1001", "f()", "300"},
        {"1001", "fd()", "100"},
        {"1001", "fd(,1)", "150"},
        {"1001", "f(,2)", "600"},
        {"1001", "n()", "200"},
        {"1001", "nd(,1)", "-250"},
        // Quantities read the quantity rows, never money.
        {"1001", "sly()", "5"},
        {"1001", "slfd(,1)", "1"},
        {"1001", "slfd(,2)", "2"},
        {"1001", "wby()", ""},
        // The cashier ledger reads its own rows.
        {"1001", "xmy()", "11"},
        // Year letter B; period "B" is "B0", "1" is "A1".
        {"1001", "y(,\"B\")", "900"},
        {"1001", "f(,\"b\")", ""},
        {"1001", "fd(,\"1\")", "150"},
        {"1001", "fd(,1)", "150"},
        // Carry-forward flags from the digits and argument 5; ignored on the cashier ledger.
        {"1", "y0()", "1000"},
        {"1", "y1()", "70"},
        {"1", "y(,,,,\"1\")", "70"},
        {"1", "y()", "1070"},
        {"1001", "xmy1()", "11"},
        // Code arguments: a prefix, "_" for one character, a sibling gives nothing.
        {"1", "y(\"10_1\")", "1070"},
        {"1001", "y(\"1011\")", ""},
        {"3002", "y(\"3002\")", "30.5"},
        {"3002", "y(\"300201;3002\")", "30.5"},
        {"3002", "y(\"30%2\")", "30.5"},
        // A zero sum is an empty cell; one decimal stays one decimal.
        {"300201", "y()", "10.5"},
        {"4001", "y()", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(c.account, c.formula), QString::fromUtf8(c.result)) << c.account << " " << c.formula;
}

TEST_F(CkCaculateTest, DirectionFunctionsAndFailures)
{
    // A ledger function inside another function's argument.
    EXPECT_DOUBLE_EQ(eval("2001", "abs(y())").toDouble(), 500);
    EXPECT_EQ(eval("2001", "kmfx()", -1), "-1");
    EXPECT_EQ(eval("2001", "kmfxna()", -1), QStringLiteral("贷"));
    calc.rowKeys.fill(QString());
    QString v;
    int t = 0;
    ASSERT_TRUE(calc.Evaluate(v, t, "kmfxna()"));
    EXPECT_EQ(v, QStringLiteral("借"));
    // The days of the report's period, in any case of the name, and those of another period
    // once the report's dates change; without a report none.
    const struct {
        const char* from;
        const char* to;
        const char* days;
    } periods[] = {{"202303", "202305", "92"}, {"202303", "202305", "92"}, {"202301", "202312", "365"},
                   {"202402", "202402", "29"}, {"20240210", "20240219", "10"}, {"202303", "202305", "92"}};
    for (const auto& period : periods) {
        report.periodFrom = QString::fromLatin1(period.from);
        report.periodTo = QString::fromLatin1(period.to);
        EXPECT_EQ(eval("1001", "cwrptdays()"), period.days) << period.from << "-" << period.to;
        EXPECT_EQ(eval("1001", "CwRptDays()"), period.days) << period.from << "-" << period.to;
        EXPECT_EQ(eval("1001", "cwrptdays()*2"), QString::number(2 * QString::fromLatin1(period.days).toInt()));
    }
    calc.report = nullptr;
    EXPECT_EQ(eval("1001", "cwrptdays()"), "0");
    calc.report = &report;
    EXPECT_EQ(eval("1001", "kmfx(1)"), "<fail>");
    // Seven arguments, a group letter after O and a ledger the tables do not read fail.
    EXPECT_EQ(eval("1001", "y(,,,,,,)"), "<fail>");
    EXPECT_EQ(eval("1001", "y(\"1001\\P01\")"), "<fail>");
    EXPECT_EQ(eval("1001", "xjy()"), "<fail>");
    EXPECT_EQ(eval("1001", "nosuch()"), "<fail>");
    // A row without any code sums nothing.
    EXPECT_EQ(eval("", "y()"), "");
}

TEST_F(CkCaculateTest, RowKeysAndClassLetters)
{
    CQoPeriodAmounts a;
    addRow(a, "1001", {100, 0, 0, 0, 0, 0, 0}, "0", 0, "0", "A", "01");
    addRow(a, "1001", {7, 0, 0, 0, 0, 0, 0});
    addRow(a, "6001", {40, 0, 0, 0, 0, 0, 0});
    calc.amounts = &a;
    report.rowKeys[0] = 0; // auxiliary group A
    report.rowKeys[1] = kQoKeyAccount;
    calc.rowKeys.fill(QString());
    calc.rowKeys[0] = "01";
    calc.rowKeys[1] = "1001";
    QString v;
    int t = 0;
    ASSERT_TRUE(calc.Evaluate(v, t, "y()"));
    EXPECT_EQ(v, "100");
    // The account's rows without a code of group A.
    calc.rowKeys[0].clear();
    ASSERT_TRUE(calc.Evaluate(v, t, "y()"));
    EXPECT_EQ(v, "7");

    // Class-led rows: the class letter at row key 0 gathers its accounts.
    report.rowKeys = {};
    report.rowKeys.fill(-1);
    report.rowKeys[0] = kQoKeyAccount;
    report.accountClassLeading = true;
    calc.rowKeys.fill(QString());
    calc.rowKeys[0] = "B";
    ASSERT_TRUE(calc.Evaluate(v, t, "y()"));
    EXPECT_EQ(v, "40");
    calc.rowKeys[0] = "A";
    ASSERT_TRUE(calc.Evaluate(v, t, "y()"));
    EXPECT_EQ(v, "107");
}

// Rows by account, item and unit find the amount rows under their codes: an item code takes
// the items it begins; below a unit an empty item takes the rows without an item, and a row
// with no code below its account takes all of the account's; whichever rows were asked before
// and in whatever order. Each amount row's balance is a power of two, so that each sum names
// the rows it took.
TEST_F(CkCaculateTest, RowsUnderAnAccountAndAnItem)
{
    CQoPeriodAmounts a;
    const struct {
        const char* account;
        const char* item;
        const char* unit;
    } lines[] = {{"1001", "01", "U"},   {"1001", "", "U"},   {"1001", "0101", "U"}, {"1001", "02", "U"},
                 {"100101", "01", "U"}, {"100101", "", "V"}, {"1002", "01", "U"},   {"1001", "1", "U"},
                 {"10", "01", "U"},     {"1001", "01", "U"}};
    double balance = 1;
    for (const auto& line : lines) {
        addRow(a, line.account, {balance, 0, 0, 0, 0, 0, 0}, "0", 0, "0", "A", line.item, line.unit);
        balance *= 2;
    }
    // The quantities of one item, which the money sums leave.
    addRow(a, "1001", {4096, 0, 0, 0, 0, 0, 0}, "0", 1, "0", "A", "01", "U");
    calc.amounts = &a;
    report.rowKeys[0] = kQoKeyAccount;
    report.rowKeys[1] = 0;
    report.rowKeys[2] = kQoKeyUnit;
    const struct {
        const char* account;
        const char* item;
        const char* unit;
        const char* sum;
    } rows[] = {
        {"1001", "01", "", "533"},  // 1 + 4 + 16 + 512
        {"1001", "", "", "703"},    // all under 1001
        {"1001", "", "U", "2"},     // no item, unit U
        {"1001", "", "V", "32"},    // no item, unit V
        {"1001", "0", "", "541"},   // 1 + 4 + 8 + 16 + 512
        {"1001", "0101", "", "4"},  //
        {"1001", "03", "", ""},     // none
        {"100101", "01", "", "16"}, //
        {"1002", "01", "", "64"},   //
        {"10", "01", "", "853"},    // 1 + 4 + 16 + 64 + 256 + 512
        {"10", "", "U", "2"},       //
        {"1001", "1", "", "128"},   //
        {"1001", "01", "U", "533"}, // as without the unit
        {"1001", "01", "V", ""},    // none
        {"1001", "01", "", "533"},  // asked again after the others
        {"1", "01", "", "853"},     // as "10"
    };
    const auto direct = CCkCaculate::ParseDirectFormula(QStringLiteral("y()"));
    ASSERT_TRUE(direct.has_value());
    for (const auto& row : rows) {
        calc.rowKeys.fill(QString());
        calc.rowKeys[0] = QString::fromLatin1(row.account);
        calc.rowKeys[1] = QString::fromLatin1(row.item);
        calc.rowKeys[2] = QString::fromLatin1(row.unit);
        QString value;
        int type = 0;
        ASSERT_TRUE(calc.Evaluate(value, type, QStringLiteral("y()")));
        EXPECT_EQ(value, QString::fromLatin1(row.sum)) << row.account << " " << row.item << " " << row.unit;
        ASSERT_TRUE(calc.EvaluateDirect(*direct, value, type));
        EXPECT_EQ(value, QString::fromLatin1(row.sum)) << row.account << " " << row.item << " " << row.unit;
        // The same rows with the index the rows' builder makes, and with one by the account alone.
        for (const int second : {0, -1}) {
            CCkCaculate shared;
            shared.amounts = &a;
            shared.report = &report;
            shared.ShareAmountIndex(std::make_shared<const CCkAmountIndex>(a, kQoKeyAccount, second));
            shared.rowKeys = calc.rowKeys;
            ASSERT_TRUE(shared.EvaluateDirect(*direct, value, type));
            EXPECT_EQ(value, QString::fromLatin1(row.sum)) << row.account << " " << row.item << " " << row.unit;
        }
    }
    // The rows under an account and an item are the same, in the same order, whether the
    // index orders the rows of an account by their items already or not, for accounts with
    // rows of their own and with sub-accounts, for every item prefix and none.
    const auto byItems = std::make_shared<const CCkAmountIndex>(a, kQoKeyAccount, 0);
    const auto byAccount = std::make_shared<const CCkAmountIndex>(a, kQoKeyAccount);
    EXPECT_EQ(byItems->SecondColumn(), 0);
    EXPECT_EQ(byAccount->SecondColumn(), -1);
    CCkSubIndex fromItems;
    CCkSubIndex fromAccount;
    for (const char* account : {"1001", "100101", "1002", "10", "1", "2"}) {
        for (const char* item : {"", "0", "01", "0101", "02", "1", "03"}) {
            const QString code = QString::fromLatin1(account);
            const std::span<const int> ordered =
                fromItems.RowsUnder(byItems, byItems->RowsUnder(code), 0, QString::fromLatin1(item));
            const std::span<const int> sorted =
                fromAccount.RowsUnder(byAccount, byAccount->RowsUnder(code), 0, QString::fromLatin1(item));
            EXPECT_EQ(std::vector<int>(ordered.begin(), ordered.end()), std::vector<int>(sorted.begin(), sorted.end()))
                << account << " " << item;
        }
    }
}

// The turnover scopes a call is collected with are those its value reads: turnovers of the
// other scopes changed leave every value as it was.
TEST_F(CkCaculateTest, CollectedScopesAreTheTurnoversRead)
{
    const struct {
        const char* formula;
        int scopes;
    } cases[] = {
        {"y()", 0},
        {"y(,1)", 0},
        {"y(,2)", QoScopeToEnd | QoScopeYear},
        {"yc()", QoScopePeriod},
        {"ycd(,1)", QoScopeToEnd},
        {"yc(,2)", QoScopeToEnd},
        {"f()", QoScopePeriod},
        {"fd(,1)", QoScopeToEnd},
        {"f(,2)", QoScopeYear},
        {"nd()", QoScopePeriod},
        {"n(,\"B1\")", QoScopeToEnd},
        {"slyc(,1)", QoScopeToEnd},
        {"yc()+f(,2)", QoScopePeriod | QoScopeYear},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        CCkCaculate collecting;
        collecting.collect = true;
        int scopes = 0;
        collecting.collectedScopes = &scopes;
        QString v;
        int t = 0;
        ASSERT_TRUE(collecting.Evaluate(v, t, c.formula));
        EXPECT_EQ(scopes, c.scopes);
        CQoPeriodAmounts changed = amounts;
        for (int n = 1; n < 7; ++n) {
            if (scopes & (1 << ((n - 1) / 2)))
                continue;
            for (double& x : changed.numbers[n])
                x += 12345;
        }
        for (const char* account : {"1001", "2001", "1"}) {
            calc.amounts = &amounts;
            const QString before = eval(account, c.formula);
            calc.amounts = &changed;
            EXPECT_EQ(eval(account, c.formula), before) << account;
        }
    }
}

TEST_F(CkCaculateTest, CollectionRecordsTheQueries)
{
    QStringList records;
    calc.collect = true;
    calc.collected = &records;
    QString v;
    int t = 0;
    int measures = 0;
    calc.collectedMeasures = &measures;
    ASSERT_TRUE(calc.Evaluate(v, t, "yc()+xmfd(\"1001\\A01\",\"B1\")+sly(,2,,\"01\")+kmfx()"));
    EXPECT_EQ(records, (QStringList{"0A0y", "1B1f1001\\A01", "0A2y01\\\\"}));
    EXPECT_EQ(measures, QoMeasureMoney | QoMeasureQuantity);
    // A call inside another function's argument is collected too.
    measures = 0;
    ASSERT_TRUE(calc.Evaluate(v, t, "abs(wby())"));
    EXPECT_EQ(measures, QoMeasureForeign);
    // The ledger other than the tables' fails; an unknown name passes empty.
    EXPECT_FALSE(calc.Evaluate(v, t, "y(\"1\\Q1\")"));
    records.clear();
    ASSERT_TRUE(calc.Evaluate(v, t, "max(1,2)"));
    EXPECT_TRUE(records.isEmpty());
}

TEST_F(CkCaculateTest, DirectFormulasGiveWhatTheCalculatorGives)
{
    // The plain calls the balance tables write, alone, after "kmfx()*" and inside "abs()" (whose
    // call rounds at the default decimals whatever the column's), and those with a scope digit
    // alone as their period, as the ageing table writes its older buckets, on rows of either
    // direction, with sums that are zero, whole, fractional and of several rows.
    const char* formulas[] = {"y()",    "yc()",        "yd()",        "f()",         "fd()",
                              "n()",    "sly()",       "slfd()",      "wby()",       "xmy()",
                              "y1()",   "kmfx()*y()",  "kmfx()*yc()", "kmfx()*fd()", "kmfx()*wby()",
                              "kmfx()*sly()", "abs(y())", "abs(yc())", "abs(fd())", "abs(sly())",
                              "abs(wby())", "iif(y()>0,借,iif(y()<0,贷,))", "iif(sly()>0,借,iif(sly()<0,贷,))",
                              "iif(fd()>0,甲方,iif(fd()<0,乙,))", "y(,1)", "f(,1)", "fd(,2)", "yc(,1)", "sly(,1)",
                              "slfd(,2)", "n(,1)", "f(,0)", "f(,7)", "kmfx()*fd(,1)", "iif(y(,2)>0,借,iif(y(,2)<0,贷,))"};
    const char* accounts[] = {"1001", "2001", "1", "3002", "300201", "4001", ""};
    // The formula evaluated directly (at the decimals given) gives on every account, for both
    // directions and two decimals, the success, value and type the calculator gives.
    const auto expectAsCalculator = [&](const char* formula, const auto& direct) {
        for (const char* account : accounts) {
            for (int direction : {1, -1}) {
                for (int decimals : {2, 0}) {
                    calc.decimals = decimals;
                    const QString expected = eval(account, formula, direction);
                    QString expectedValue;
                    int expectedType = -1;
                    const bool expectedOk = calc.Evaluate(expectedValue, expectedType, QString::fromUtf8(formula));
                    QString value;
                    int type = -1;
                    const bool ok = direct(decimals, value, type);
                    EXPECT_EQ(ok, expectedOk) << formula << " " << account;
                    EXPECT_EQ(ok ? value : QStringLiteral("<fail>"), expected)
                        << formula << " " << account << " " << direction << " " << decimals;
                    if (ok) {
                        EXPECT_EQ(type, expectedType) << formula;
                    }
                }
            }
        }
    };
    for (const char* formula : formulas) {
        const auto direct = CCkCaculate::ParseDirectFormula(QString::fromUtf8(formula));
        ASSERT_TRUE(direct.has_value()) << formula;
        // A side's formula fails at zero, as the calculator's does.
        expectAsCalculator(formula, [&](int, QString& value, int& type) { return calc.EvaluateDirect(*direct, value, type); });
    }
    // All of them at once, each with decimals of its own, give on every row what each gives.
    QList<CCkCaculate::DirectColumn> columns;
    for (const char* formula : formulas)
        columns.append({*CCkCaculate::ParseDirectFormula(QString::fromUtf8(formula)), int(columns.size() % 3)});
    for (const char* account : accounts) {
        for (const char* direction : {"1", "-1", "", "2"}) {
            QStringList expected;
            for (const CCkCaculate::DirectColumn& column : std::as_const(columns)) {
                calc.decimals = column.decimals;
                expected << eval(account, formulas[expected.size()], 1);
                calc.rowKeys[17] = QString::fromLatin1(direction);
                QString value;
                int type = 0;
                // A column that fails is empty.
                const bool ok = calc.Evaluate(value, type, QString::fromUtf8(formulas[expected.size() - 1]));
                expected.last() = ok ? value : QString();
            }
            QList<QString> values(columns.size());
            calc.EvaluateDirectColumns(columns, values);
            for (qsizetype c = 0; c < columns.size(); ++c)
                EXPECT_EQ(values.at(c), expected.at(c)) << formulas[c] << " " << account << " " << direction;
        }
    }

    // Products and quotients of the calls and cwrptdays(), as the ageing and turnover tables
    // write them: each call summed at the column's decimals (an "abs()" call at the default),
    // combined left to right, a division by a zero sum failing; on rows whose sums are zero,
    // whole and fractional, without a code, for both directions and two decimals.
    const char* chains[] = {"f()/abs(y())",     "fd()/abs(y())",  "cwrptdays()*abs(y())/fd()", "y()*f()",
                            "abs(fd())/cwrptdays()", "cwrptdays()*y()", "f()/fd()/abs(yc())",  "sly()/wby()",
                            "y()/n()",          "abs(sly())*y1()", "yc()/cwrptdays()*fd()", "f(,1)/abs(y())",
                            "f()/y(,1)"};
    for (const char* formula : chains) {
        const auto chain = CCkCaculate::ParseDirectChain(QString::fromUtf8(formula));
        ASSERT_TRUE(chain.has_value()) << formula;
        expectAsCalculator(formula, [&](int decimals, QString& value, int& type) {
            QList<CCkCaculate::DirectColumn> calls;
            for (const std::optional<CCkCaculate::DirectFormula>& operand : std::as_const(chain->operands))
                if (operand)
                    calls.append({*operand, decimals});
            QList<QString> callValues(calls.size());
            QList<bool> callsOk(calls.size());
            QList<double> callNumbers(calls.size());
            calc.EvaluateDirectColumns(calls, callValues, callsOk, callNumbers);
            return calc.FinishChain(*chain, callNumbers, callsOk, value, type);
        });
    }
    // A call that fails fails the chain.
    {
        const auto chain = CCkCaculate::ParseDirectChain(QStringLiteral("f()/abs(y())"));
        ASSERT_TRUE(chain.has_value());
        const double numbers[] = {300, 1000};
        const bool oks[] = {true, false};
        QString value;
        int type = 0;
        EXPECT_FALSE(calc.FinishChain(*chain, numbers, oks, value, type));
        EXPECT_TRUE(value.isEmpty());
    }
    for (const char* other : {"f()", "cwrptdays()", "abs(y())", "f()+abs(y())", "kmfx()*y()/f()", "f()/kmfx()", "f()/2",
                              "-f()/y()", "f()//y()", "f()/", "/f()", "(f())/y()", "f()/(y())", "f()/abs(kmfx())",
                              "iif(y()>0,借,iif(y()<0,贷,))/f()", "f()%y()", "f()^y()", "f() /y()", "f()*kmfx()*y()",
                              "f()/y(,1 )", "cwrptdays()*cwrptdays(1)", "F()/y()", ""})
        EXPECT_FALSE(CCkCaculate::ParseDirectChain(QString::fromUtf8(other)).has_value()) << other;

    // An empty direction multiplies by 1, as kmfx() gives it.
    const auto turned = CCkCaculate::ParseDirectFormula(QStringLiteral("kmfx()*y()"));
    ASSERT_TRUE(turned.has_value());
    calc.rowKeys.fill(QString());
    calc.rowKeys[0] = QStringLiteral("2001");
    QString expected;
    QString value;
    int type = 0;
    ASSERT_TRUE(calc.Evaluate(expected, type, QStringLiteral("kmfx()*y()")));
    ASSERT_TRUE(calc.EvaluateDirect(*turned, value, type));
    EXPECT_EQ(value, expected);

    // Everything else stays with the calculator: arguments, other shapes, the calculator's own
    // functions and the row functions, names it would not take as they are written.
    for (const char* other : {"y(,1 )", "y(, 1)", "y(,12)", "y(,a)", "y(1,)", "y(,1,)", "abs(y(,1))",
                              "y(\"1001\")", "Y()", "y ()", "y()*kmfx()", "kmfx()*abs(y())", "abs(kmfx()*y())",
                              "abs(y(1))", "abs( y())", "abs(y())+abs(y())", "abs(kmfx())", "abs(abs())", "abs(())",
                              "abs(y()", "iif(y()>0,借,iif(sly()<0,贷,))", "iif(y()>0,a,iif(y()<0,b,))",
                              "iif(y()>0,借,iif(y()<0,贷,0))", "iif(y()>=0,借,iif(y()<0,贷,))", "iif(y()>0,借 ,iif(y()<0,贷,))",
                              "iif(y()>0,,iif(y()<0,贷,))", "iif(kmfx()>0,借,iif(kmfx()<0,贷,))", "iif(y()>0,借,iif(y()<0,贷,))+1",
                              "iif(y(1)>0,借,iif(y(1)<0,贷,))", "iif(y()>0,借1,iif(y()<0,贷,))", "kmfx()*iif(y()>0,借,iif(y()<0,贷,))",
                              "kmfx()", "kmfxna()", "cwrptdays()", "abs()", "int()", "num()", "len()", "day()",
                              "date()", "sign()", "ln()", "nosuch()", "xjy()", "kmfx()*", "()", "", "y()+0"})
        EXPECT_FALSE(CCkCaculate::ParseDirectFormula(QString::fromUtf8(other)).has_value()) << other;
}

// A "kmfx()*" column turns the sum's text by the row's direction without reading it as a
// number where that gives the same text: for every direction and sum text, of small and huge
// sums at every number of decimals, the text is the one the product of the numbers gives.
// An "abs(…)" column writes its sum's text without reading it as a number where that gives
// the same text: for sum texts of small and huge sums at every number of decimals, and for
// texts no sum has, the text is the one abs() of the number gives.
TEST(CkCaculate, AbsoluteAmountTextsAreTheTextsOfTheMagnitudes)
{
    QStringList values{QString(), QStringLiteral("0.01"), QStringLiteral("-0.01"), QStringLiteral("0"),
                       QStringLiteral("-0"), QStringLiteral(".5"), QStringLiteral("5."), QStringLiteral("007"),
                       QStringLiteral("1e5"), QStringLiteral("inf"), QStringLiteral("-"), QStringLiteral("1.2.3"),
                       QStringLiteral("12a"), QStringLiteral("0.1234567")};
    for (const double magnitude : {1e-3, 0.5, 7.0, 1234.5, 1e6, 99999999.99, 999999999.99, 1e9, 4.5e9, 1e10, 1e12,
                                   4.5e13, 1e15}) {
        for (const double mantissa : {1.0, 1.123456789, 3.14159265358979, 9.87654321987, 7.777777777777})
            for (int decimals = 0; decimals <= 8; ++decimals)
                for (const double sign : {1.0, -1.0}) {
                    values << FormatNumberPrefixed(0, 0, decimals, false, QString(), sign * magnitude * mantissa)
                                  .remove(u',');
                    values << SumText(decimals, sign * magnitude * mantissa);
                }
    }
    for (const QString& value : std::as_const(values))
        EXPECT_EQ(AbsoluteAmountText(value), QString::number(std::fabs(StrToDouble(value)), 'f', 6)) << value.toStdString();
}

TEST(CkCaculate, TurnedAmountTextsAreTheTextsOfTheProducts)
{
    const char* directions[] = {"1", "-1", "", "2", "0", "-0.5"};
    QStringList values{QString(), QStringLiteral("0.01"), QStringLiteral("-0.01")};
    for (const double magnitude : {1e-3, 0.5, 7.0, 1234.5, 1e6, 99999999.99, 999999999.99, 1e9, 4.5e9, 1e10, 1e12,
                                   4.5e13, 1e15}) {
        for (const double mantissa : {1.0, 1.123456789, 3.14159265358979, 9.87654321987, 7.777777777777})
            for (int decimals = 0; decimals <= 8; ++decimals)
                for (const double sign : {1.0, -1.0})
                    values << FormatNumberPrefixed(0, 0, decimals, false, QString(), sign * magnitude * mantissa)
                                  .remove(u',');
    }
    for (const char* direction : directions) {
        const QString d = QString::fromLatin1(direction);
        for (const QString& value : std::as_const(values))
            EXPECT_EQ(TurnedAmountText(d, value), DoubleToText((d.isEmpty() ? 1.0 : StrToDouble(d)) * StrToDouble(value)))
                << direction << " " << value.toStdString();
    }
}

// The direct columns give their numbers (what their texts read as) without reading the
// texts, and the chains combine those numbers: on sums that round at half a cent either way,
// that cancel to zero or to less than the last decimal, of nine and ten integer digits and
// beyond the units SumText writes itself, at decimals with and without their own writing,
// on rows of every direction, the texts, the numbers and the chains' texts are those of the
// calculator, and the columns read only by their numbers give the same numbers.
TEST_F(CkCaculateTest, DirectNumbersAreWhatTheTextsReadAs)
{
    struct Sums {
        const char* account;
        std::initializer_list<double> balances; // one amount row each, the turnovers alike
    };
    const Sums rows[] = {
        {"5001", {1234.565}},        {"5002", {-2.675}},         {"5003", {0.005, 0.0049}},
        {"5004", {-0.005}},          {"5005", {100.1, -100.1}},  {"5006", {0.0000001}},
        {"5007", {999999999.994}},   {"5008", {999999999.995}},  {"5009", {-1234567890.125}},
        {"5010", {45678901234.5678}}, {"5011", {3e14}},          {"5012", {0.1, 0.2}},
        {"5013", {-7.5, 2.4999}},    {"5014", {1e-9}},
    };
    for (const Sums& row : rows)
        for (const double x : row.balances)
            addRow(amounts, QString::fromLatin1(row.account), {x, x / 3, -x, x, x / 7, x, -x / 9});
    const char* formulas[] = {"y()", "fd()", "f()", "yc()", "kmfx()*y()", "kmfx()*fd()", "abs(y())", "abs(f())",
                              "iif(y()>0,借,iif(y()<0,贷,))", "f(,1)"};
    const char* chains[] = {"f()/abs(y())", "fd()/abs(y())", "cwrptdays()*abs(y())/fd()", "y()*f()", "f()/fd()/abs(yc())",
                            "abs(f())*y()*fd()", "y()/cwrptdays()", "f(,1)/y()"};
    for (const Sums& row : rows) {
        for (const char* direction : {"1", "-1", "", "2"}) {
            for (const int decimals : {0, 2, 3, 6, 7}) {
                calc.rowKeys.fill(QString());
                calc.rowKeys[0] = QString::fromLatin1(row.account);
                calc.rowKeys[17] = QString::fromLatin1(direction);
                calc.decimals = decimals;
                const auto where = [&] { return std::string(row.account) + " " + direction + " " + std::to_string(decimals); };
                QList<CCkCaculate::DirectColumn> columns;
                for (const char* formula : formulas)
                    columns.append({*CCkCaculate::ParseDirectFormula(QString::fromUtf8(formula)), decimals});
                QList<CCkCaculate::DirectColumn> unshown = columns;
                for (CCkCaculate::DirectColumn& column : unshown)
                    column.shown = false;
                QList<QString> values(columns.size());
                QList<bool> ok(columns.size());
                QList<double> numbers(columns.size());
                calc.EvaluateDirectColumns(columns, values, ok, numbers);
                QList<QString> unshownValues(columns.size());
                QList<bool> unshownOk(columns.size());
                QList<double> unshownNumbers(columns.size());
                calc.EvaluateDirectColumns(unshown, unshownValues, unshownOk, unshownNumbers);
                for (qsizetype c = 0; c < columns.size(); ++c) {
                    QString expected;
                    int type = 0;
                    const bool expectedOk = calc.Evaluate(expected, type, QString::fromUtf8(formulas[c]));
                    EXPECT_EQ(ok.at(c), expectedOk) << formulas[c] << " " << where();
                    EXPECT_EQ(values.at(c), expectedOk ? expected : QString()) << formulas[c] << " " << where();
                    const double read = StrToDouble(values.at(c));
                    EXPECT_EQ(numbers.at(c), read) << formulas[c] << " " << where();
                    EXPECT_EQ(std::signbit(numbers.at(c)), std::signbit(read)) << formulas[c] << " " << where();
                    EXPECT_EQ(unshownOk.at(c), ok.at(c)) << formulas[c] << " " << where();
                    EXPECT_EQ(unshownNumbers.at(c), numbers.at(c)) << formulas[c] << " " << where();
                }
                for (const char* formula : chains) {
                    const auto chain = CCkCaculate::ParseDirectChain(QString::fromUtf8(formula));
                    ASSERT_TRUE(chain.has_value()) << formula;
                    QList<CCkCaculate::DirectColumn> calls;
                    for (const std::optional<CCkCaculate::DirectFormula>& operand : std::as_const(chain->operands))
                        if (operand)
                            calls.append({*operand, decimals, false});
                    QList<QString> callValues(calls.size());
                    QList<bool> callsOk(calls.size());
                    QList<double> callNumbers(calls.size());
                    calc.EvaluateDirectColumns(calls, callValues, callsOk, callNumbers);
                    QString value;
                    int type = -1;
                    const bool chained = calc.FinishChain(*chain, callNumbers, callsOk, value, type);
                    QString expected;
                    int expectedType = -1;
                    const bool expectedOk = calc.Evaluate(expected, expectedType, QString::fromUtf8(formula));
                    EXPECT_EQ(chained, expectedOk) << formula << " " << where();
                    EXPECT_EQ(chained ? value : QStringLiteral("<fail>"), expectedOk ? expected : QStringLiteral("<fail>"))
                        << formula << " " << where();
                    if (chained) {
                        EXPECT_EQ(type, expectedType) << formula;
                    }
                }
            }
        }
    }
}

// The index orders and finds codes as QString compares them: by UTF-16 code units (a
// character beyond the basic plane, two units from 0xD800 on, before 0xFFFF), a prefix first,
// empty first; the rows under a code are those beginning with it, in that order, equal codes
// by their codes at the second column, then by index.
TEST(CkCaculate, AmountIndexOrdersCodesAsQStringCompares)
{
    const QString codes[] = {QStringLiteral("1001"), QStringLiteral("100"), QString(), QStringLiteral("1001"),
                             QStringLiteral("10011"), QStringLiteral("1002"), QStringLiteral("现金"), QStringLiteral("现"),
                             QStringLiteral("\U0001F600"), QStringLiteral("\uFFFF"), QStringLiteral("\uE000"),
                             QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("1001"), QStringLiteral("10")};
    const QString items[] = {QStringLiteral("02"), QString(), QStringLiteral("01"), QStringLiteral("01"),
                             QStringLiteral("1"), QStringLiteral("现"), QString(), QStringLiteral("\uFFFF"),
                             QStringLiteral("\U0001F600"), QString(), QString(), QString(), QString(),
                             QStringLiteral("0"), QString()};
    CQoPeriodAmounts a;
    for (size_t i = 0; i < std::size(codes); ++i)
        addRow(a, codes[i], {1, 0, 0, 0, 0, 0, 0}, "0", 0, "0", "A", items[i]);
    for (const int second : {-1, 0}) {
        const CCkAmountIndex index(a, kQoKeyAccount, second);
        for (const QString& probe : {QString(), QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("1001"),
                                     QStringLiteral("现"), QStringLiteral("\U0001F600"), QString(QChar(0xD83D)),
                                     QStringLiteral("\uFFFF"), QStringLiteral("2"), QStringLiteral("a")}) {
            std::vector<int> expected;
            for (int j = 0; j < a.Count(); ++j)
                if (probe.isEmpty() ? codes[j].isEmpty() : codes[j].startsWith(probe))
                    expected.push_back(j);
            std::stable_sort(expected.begin(), expected.end(), [&](int x, int y) {
                if (codes[x] != codes[y])
                    return codes[x] < codes[y];
                return second >= 0 && items[x] < items[y];
            });
            const std::span<const int> found = index.RowsUnder(probe);
            EXPECT_EQ(std::vector<int>(found.begin(), found.end()), expected) << second << " " << probe.toStdString();
        }
    }
}
