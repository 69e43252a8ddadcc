#include "calculator/Caculate.h"

#include "foundation/util/NumberText.h"
#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct ValueCase {
    const char* formula;
    const char* value;
    int type;
};

void expectValues(CCaculate& calc, std::initializer_list<ValueCase> cases)
{
    for (const ValueCase& c : cases) {
        const QString formula = QString::fromUtf8(c.formula);
        QString value = QStringLiteral("stale");
        int type = -1;
        const bool ok = calc.Evaluate(value, type, formula);
        int code = 0;
        QString message;
        int position = 0;
        calc.GetError(code, message, position);
        EXPECT_TRUE(ok) << c.formula << " failed with " << code << " " << message.toStdString();
        EXPECT_EQ(value, QString::fromUtf8(c.value)) << c.formula;
        EXPECT_EQ(type, c.type) << c.formula;
    }
}

struct ErrorCase {
    const char* formula;
    int code;
    const char* message;
    int position;
};

void expectErrors(CCaculate& calc, std::initializer_list<ErrorCase> cases)
{
    for (const ErrorCase& c : cases) {
        QString value;
        int type = 0;
        EXPECT_FALSE(calc.Evaluate(value, type, QString::fromUtf8(c.formula))) << c.formula << " gave " << value.toStdString();
        int code = 0;
        QString message;
        int position = -1;
        EXPECT_TRUE(calc.GetError(code, message, position)) << c.formula;
        EXPECT_EQ(code, c.code) << c.formula;
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.formula;
        EXPECT_EQ(position, c.position) << c.formula;
    }
}

} // namespace

// Figures must come out digit for digit as stored reports expect them: every computed number
// is rewritten as text (six decimals at most, zero as the empty text) before the next step.
TEST(Evaluator, NumbersTravelAsTextBetweenOperations)
{
    CCaculate calc;
    expectValues(calc, {
        {"", "", 4},
        {"1-1", "", 4},
        {"0.1+0.2", "0.3", 4},
        {"10/3", "3.333333", 4},
        {"2/3", "0.666667", 4},
        {"1/3*3", "0.999999", 4},
        {"1.50", "1.50", 4},
        {"1.50+0", "1.5", 4},
        {"+1.50", "1.5", 4},
        {"-0.0000001+0", "", 4},
        {"7 % 2.5", "1", 4},
        {"7.9 % 2.5", "1", 4},
        {"-7 % 2", "-1", 4},
        {"7 % 1.5", "", 4},
        {"3e5", "3e5", 5},
        {"1.2.3", "1.2.3", 5},
        {" 3 ", "3", 4},
    });
}

TEST(Evaluator, PrecedenceAndWhereReadingStops)
{
    CCaculate calc;
    expectValues(calc, {
        {"2^3^2", "512", 4},
        {"-2^2", "4", 4},
        {"2^-1", "0.5", 4},
        {"1+2*3", "7", 4},
        {"1<2<3", "1", 4},
        {"3>2>1", "", 4},
        // "||" and "&&" share one level, read left to right.
        {"1 || 0 && 0", "", 4},
        {"(1+2]", "3", 4},
        {"[1+2)*2", "6", 4},
        {"1 2", "1", 4},
        {"abc (1)", "abc", 5},
        {"1+", "1", 4},
        {"!0", "1", 4},
        {"!2", "", 4},
    });
}

TEST(Evaluator, ComparisonsKeepTheirTolerances)
{
    CCaculate calc;
    // x - y = 5e-8: within the tolerance of "=", "!=", ">", "<"; ">=" and "<=" have none.
    expectValues(calc, {
        {"0.00000005=0", "1", 4},
        {"0.00000005!=0", "", 4},
        {"0.00000005>=0", "1", 4},
        {"0.00000005>0", "", 4},
        {"0.00000005<0", "", 4},
        {"0.00000005<=0", "", 4},
        {"1<2", "1", 4},
        {"2<1", "", 4},
        {"\"b\">\"a\"", "1", 4},
        // A false comparison of texts is the text 0, not the empty text.
        {"\"a\">\"b\"", "0", 4},
        {"\"B\"<\"a\"", "1", 4},
        {"\"x\"=\"x\"", "1", 4},
    });
}

TEST(Evaluator, TextsJoinAndNamesStandForThemselves)
{
    CCaculate calc;
    expectValues(calc, {
        {"\"a\"-\"b\"", "a-b", 5},
        {"\"a\"+1", "a1", 5},
        {"12abc + 1", "12abc1", 5},
        {"a-b", "a-b", 5},
        {"abc", "abc", 5},
        {"\"\"", "", 5},
        {"汉字+1", "汉字1", 5},
        {"\"a\"+", "a", 5},
    });
}

// Each failure names its code, its message (after the token that was read last) and how far
// reading came.
TEST(Evaluator, FailuresSayWhatAndWhere)
{
    CCaculate calc;
    expectErrors(calc, {
        {"1/0", -2, "除数为零！", 3},
        {"1/0*2", -2, "*：除数为零！", 4},
        {"5 / 0.00000001", -2, "除数为零！", 14},
        {"7 % 1", -2, "除数为零！", 5},
        {"1)", -1, "括号出错！", 2},
        {"(1", -1, "括号出错！", 2},
        {"\"abc", -13, "引号不配对！", 4},
        {"a & b", -9, "a：运算符号出错！", 3},
        {"#a%b", -4, "#a%b：函数名或变量名中有非法字符！", 4},
        {"#a-b", -6, "#a：变量名出错！", 2},
        {"--1", -8, "-：符号出错！", 2},
        {"1+*2", -8, "*：符号出错！", 3},
        {"0^0", -10, "幂运算出错！", 3},
        {"-\"a\"", -14, "数据类型不匹配！", 4},
        {"\"a\"*2", -14, "数据类型不匹配！", 5},
        {"f(1", -5, "函数无右括号！", 3},
        {"ABS(1)", -7, "ABS(1)：函数名出错！", 6},
        {"f#(1)", -4, "f#(1)：函数名或变量名中有非法字符！", 5},
    });
}

TEST(Evaluator, GetErrorAfterSuccessReportsNoError)
{
    CCaculate calc;
    QString value;
    int type = 0;
    ASSERT_TRUE(calc.Evaluate(value, type, QStringLiteral("1+abc")));
    int code = 1;
    QString message;
    int position = 1;
    EXPECT_FALSE(calc.GetError(code, message, position));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(position, 0);
}

// A calculator evaluates formula after formula; a pre-pass failure must not carry the token
// of the formula before it into its message.
TEST(Evaluator, AFormulaFailingInAPrePassDoesNotReportThePreviousToken)
{
    CCaculate calc;
    calc.preprocess = true;
    QString value;
    int type = 0;
    ASSERT_FALSE(calc.Evaluate(value, type, QStringLiteral("1/0*2")));
    ASSERT_FALSE(calc.Evaluate(value, type, QStringLiteral("\"abc // x")));
    int code = 0;
    QString message;
    int position = 0;
    ASSERT_TRUE(calc.GetError(code, message, position));
    EXPECT_EQ(code, -13);
    EXPECT_EQ(message, QStringLiteral("引号不配对！"));
}

TEST(Evaluator, PrePassesRemoveCommentsAndBlocks)
{
    CCaculate calc;
    calc.preprocess = true;
    expectValues(calc, {
        // The comment runs to the end of the formula, not of the line.
        {"1+2 // c\n+3", "3", 4},
        {"\"a//b\"+1", "a//b1", 5},
        {"1/*x*/+2", "3", 4},
        {"\"/*\"+1", "/*1", 5},
        {"1+2/* open", "3", 4},
        {"// only a comment", "", 100},
        {"   ", "", 100},
        {"{note}", "", 100},
    });

    struct BlockCase {
        const char* formula;
        const char* value;
        const char* block;
    };
    for (const BlockCase& c : {BlockCase{"{total}a", "a", "total"}, BlockCase{"a{rest", "a", "rest"},
                               BlockCase{"{x}1+{y}2", "3", "y"}, BlockCase{"\"{a}\"", "{a}", ""}}) {
        QString value;
        int type = 0;
        ASSERT_TRUE(calc.Evaluate(value, type, QString::fromUtf8(c.formula))) << c.formula;
        EXPECT_EQ(value, QString::fromUtf8(c.value)) << c.formula;
        EXPECT_EQ(calc.blockText, QString::fromUtf8(c.block)) << c.formula;
    }

    expectErrors(calc, {{"\"abc // x", -13, "引号不配对！", 0}, {"\"x /* y", -13, "引号不配对！", 0}});

    // Without the pre-passes the slashes are read as operators.
    CCaculate plain;
    expectErrors(plain, {{"1+2 // c", -8, "/：符号出错！", 6}});
}

TEST(Evaluator, SelectorPicksTheFormula)
{
    struct Case {
        const char* text;
        int selector;
        const char* rest;
    };
    for (const Case& c : {Case{"2:a+b", 2, "a+b"}, Case{" 12:x", 12, "x"}, Case{"123:x", 0, "123:x"},
                          Case{":x", 0, ":x"}, Case{"a:x", 0, "a:x"}, Case{"1a:x", 0, "1a:x"}}) {
        QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(CCaculate::TakeFormulaSelector(text), c.selector) << c.text;
        EXPECT_EQ(text, QString::fromUtf8(c.rest)) << c.text;
    }

    CCaculate calc;
    calc.preprocess = true;
    QString value;
    int type = 0;
    ASSERT_TRUE(calc.Evaluate(value, type, QStringLiteral("2:5*3")));
    EXPECT_EQ(value, QStringLiteral("15"));
    EXPECT_EQ(calc.formulaSelector, 2);

    calc.useSelector = true;
    calc.wantedSelector = 1;
    // Not the wanted formula: nothing is read, so even a faulty expression gives no error.
    for (const char* formula : {"2:5*3", "2:1/0"}) {
        value = QStringLiteral("stale");
        type = 0;
        ASSERT_TRUE(calc.Evaluate(value, type, QString::fromUtf8(formula))) << formula;
        EXPECT_EQ(value, QString()) << formula;
        EXPECT_EQ(type, 4) << formula;
        EXPECT_EQ(calc.formulaSelector, 2) << formula;
    }
    calc.wantedSelector = 2;
    ASSERT_TRUE(calc.Evaluate(value, type, QStringLiteral("2:5*3")));
    EXPECT_EQ(value, QStringLiteral("15"));
}

TEST(Evaluator, EvaluateNumberWantsANumber)
{
    CCaculate calc;
    double x = 0.0;
    ASSERT_TRUE(calc.EvaluateNumber(QStringLiteral("10/4"), x));
    EXPECT_DOUBLE_EQ(x, 2.5);
    EXPECT_FALSE(calc.EvaluateNumber(QStringLiteral("\"a\""), x));
    int code = 0;
    QString message;
    int position = 0;
    ASSERT_TRUE(calc.GetError(code, message, position));
    EXPECT_EQ(code, -14);
    EXPECT_EQ(message, QStringLiteral("数据类型不匹配！"));
}

// A computed number's text (a ledger sum's, or DoubleToText's at 6 decimals) is written from its
// whole number of the last decimal's units: for values that are zero, tiny, whole, fractional,
// halfway, near the powers of ten and beyond the digits a double holds, of either sign and at
// every number of decimals (the fast ones and the others), the text is the one
// FormatNumberPrefixed gives without separators.
TEST(Evaluator, SumTextsAreTheFormattedTexts)
{
    QList<double> values{0.0,         -0.0,          1e-9,       -1e-9,       4e-7,        5e-7,
                         9.9999e-7,   1e-6,          0.000004,   0.005,       0.0049999,   0.015,
                         0.125,       0.5,           1.0,        10.0,        100.5,       1234.5,
                         99999.995,   999999999.99,  1e9,        123456789012.34, 4503599627370.49, 9.99999e14,
                         1e15,        4.5e15,        1e16,       1.7976931348623157e308, qInf(), qQNaN()};
    // A sweep of amounts of every size, with the same sequence on every run.
    quint64 seed = 12345;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const double mantissa = double(seed >> 11) / double(1ULL << 53);
        values << mantissa * std::pow(10.0, (i % 19) - 4);
    }
    for (const double value : std::as_const(values)) {
        for (int decimals = -1; decimals <= 8; ++decimals) {
            for (const double sign : {1.0, -1.0}) {
                const double v = sign * value;
                EXPECT_EQ(SumText(decimals, v), FormatNumberPrefixed(0, 0, decimals, false, QString(), v).remove(u','))
                    << v << " " << decimals;
                // The sums the calculator makes are rounded first.
                const double rounded = RoundDecimal(decimals, v);
                EXPECT_EQ(SumText(decimals, rounded),
                          FormatNumberPrefixed(0, 0, decimals, false, QString(), rounded).remove(u','))
                    << rounded << " " << decimals;
            }
        }
    }
}
