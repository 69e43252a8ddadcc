/*
 * Runs formulas through a calculator subclass and checks that its variables and functions work at
 * the top level as well as inside arguments. Evaluate reaches the overridden GetVariable and
 * CallFunction, and a function reads its argument with EvalArg, which needs NewCalculator and
 * CopyContextTo to supply a calculator of the same class with the same context. Results come back
 * as a text with a type code, failures through GetError. The last test covers the free functions
 * that count and cut an argument text, without a calculator.
 */
#include "calculator/Caculate.h"

#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

namespace {

// A module's calculator as modules write them: its own variables and functions, a context
// that argument calculators must receive, and a code of its own.
class CTestCaculate : public CCaculate {
public:
    QString unit;
    // Not owned. The pointer is copied into argument calculators, so a nested call would append to
    // the same list; null means nothing is recorded.
    QStringList* seenArgs = nullptr;

    std::unique_ptr<CCaculate> NewCalculator() const override { return std::make_unique<CTestCaculate>(); }

    void CopyContextTo(CCaculate& target) const override
    {
        // The cast is unchecked, so target must be a CTestCaculate, which is what NewCalculator
        // makes. A field left out here would be at its default inside arguments: without unit,
        // g(#u) would give "g:" instead of "g:001".
        auto& t = static_cast<CTestCaculate&>(target);
        t.unit = unit;
        t.seenArgs = seenArgs;
    }

    bool GetVariable(const QString& name, QString& value, int& type) override
    {
        if (name == QLatin1String("#v")) {
            value = QStringLiteral("5");
            type = QoFormulaNumber;
            return true;
        }
        // Typed as text so that "001" keeps its zeros and + joins: #u+#v gives "0015", not 6.
        if (name == QLatin1String("#u")) {
            value = unit;
            type = QoFormulaText;
            return true;
        }
        // Names not handled above must go to the base class, where an unknown one such as #w ends
        // in error -6.
        return CCaculate::GetVariable(name, value, type);
    }

    bool CallFunction(const QString& name, const QString& args, QString& value, int& type) override
    {
        if (name == QLatin1String("g")) {
            QString x;
            int t = 0;
            // The count is checked first, so g() and g(1,2) fail with -11 and -12 before an
            // argument is evaluated. Returning false at once keeps the code and token those
            // helpers have set.
            if (!CheckArgCount(args, 1) || !EvalArg(args, 0, x, t))
                return false;
            value = QStringLiteral("g:") + x;
            type = QoFormulaText;
            return true;
        }
        // Records the argument text unevaluated and leaves value and type as they came in, so only
        // the list is worth checking after this call.
        if (name == QLatin1String("raw")) {
            if (seenArgs)
                seenArgs->append(args);
            return true;
        }
        if (name == QLatin1String("own")) {
            // Only the code is set; the token stays the call itself, which is why the message
            // begins with "own()".
            errorCode = -201;
            return false;
        }
        return CCaculate::CallFunction(name, args, value, type);
    }
};

} // namespace

TEST(CalculatorExtension, ArgumentsAreEvaluatedByTheModulesOwnCalculator)
{
    struct Case {
        const char* formula;
        const char* value;
        int type;
    };
    // In g(g(#v)) the inner call returns the text "g:5" and the outer one puts its prefix before
    // it. abs writes six decimals, while the operator in #v*2 gives plain "10".
    const Case cases[] = {
        {"g(#v)", "g:5", 5},
        {"g(g(#v))", "g:g:5", 5},
        {"g(#u)", "g:001", 5},
        {"g(#u+#v)", "g:0015", 5},
        // Built-ins read their arguments through the module's calculator too.
        {"abs(#v)", "5.000000", 4},
        {"iif(#v>1,g(#u),0)", "g:001", 5},
        {"#v*2", "10", 4},
    };
    for (const Case& c : cases) {
        CTestCaculate calc;
        calc.unit = QStringLiteral("001");
        QString value;
        int type = 0;
        ASSERT_TRUE(calc.Evaluate(value, type, QString::fromUtf8(c.formula))) << c.formula;
        EXPECT_EQ(value, QString::fromUtf8(c.value)) << c.formula;
        EXPECT_EQ(type, c.type) << c.formula;
    }
}

// A failure inside an argument reports the argument's code and token, at the position the
// calling formula had reached.
TEST(CalculatorExtension, ArgumentFailuresReachTheCaller)
{
    struct Case {
        const char* formula;
        int code;
        const char* message;
        int position;
    };
    // Positions count in the outer formula: g(1/0*2) is 8 characters long, so reading stopped at 8
    // with "+1" still unread, although the token "*" comes from the argument.
    const Case cases[] = {
        {"g(1/0*2)+1", -2, "*：除数为零！", 8},
        {"g(#w)", -6, "#w：变量名出错！", 5},
        {"1+g(f(1))", -7, "f(1)：函数名出错！", 9},
        // The argument's token is empty (it stopped at the end), so the call stays the token.
        {"abs(1/0)", -2, "abs(1/0)：除数为零！", 8},
        {"g(1,2)", -12, "g(1,2)：函数参数数目过多！", 6},
        {"g()", -11, "g()：函数参数数目过少！", 3},
        // A module's own code adds no text of the base table.
        {"own()", -201, "own()：", 5},
    };
    for (const Case& c : cases) {
        CTestCaculate calc;
        QString value;
        int type = 0;
        EXPECT_FALSE(calc.Evaluate(value, type, QString::fromUtf8(c.formula))) << c.formula;
        int code = 0;
        QString message;
        int position = 0;
        ASSERT_TRUE(calc.GetError(code, message, position)) << c.formula;
        EXPECT_EQ(code, c.code) << c.formula;
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.formula;
        EXPECT_EQ(position, c.position) << c.formula;
    }
}

TEST(CalculatorExtension, FunctionsReceiveTheRawArgumentText)
{
    QStringList seen;
    CTestCaculate calc;
    calc.seenArgs = &seen;
    QString value;
    int type = 0;
    // One calculator runs all five formulas, so the list grows in their order, and raw() adds an
    // empty entry rather than none.
    for (const char* formula : {"raw(a[1])", "raw(a(1))", "raw[a(1)]", "raw( x , \")\" )", "raw()"})
        ASSERT_TRUE(calc.Evaluate(value, type, QString::fromUtf8(formula))) << formula;
    // The argument text ends at the last "]", or at the last ")" when there is none.
    EXPECT_EQ(seen, (QStringList{"a[1", "a(1)", "a(1)", " x , \")\" ", ""}));
}

TEST(CalculatorExtension, EvalSubInNumberAndTextMode)
{
    CTestCaculate calc;
    QString value = QStringLiteral("stale");
    int type = 77;
    // In number mode the type is not written, hence the 77 that must survive, and a zero result
    // replaces the stale value with the empty text.
    ASSERT_TRUE(calc.EvalSub(QStringLiteral("1-1"), value, &type, true, false));
    EXPECT_EQ(value, QString());
    EXPECT_EQ(type, 77);
    ASSERT_TRUE(calc.EvalSub(QStringLiteral("#v/4"), value, &type, true, false));
    EXPECT_EQ(value, QStringLiteral("1.25"));

    // With number mode off the type is written too.
    ASSERT_TRUE(calc.EvalSub(QStringLiteral("1-1"), value, &type, false, false));
    EXPECT_EQ(value, QString());
    EXPECT_EQ(type, 4);
    // A null type pointer is accepted here, and the last flag turns on the removal of comments
    // before reading.
    ASSERT_TRUE(calc.EvalSub(QStringLiteral("1 // note"), value, nullptr, false, true));
    EXPECT_EQ(value, QStringLiteral("1"));

    EXPECT_FALSE(calc.EvalSub(QStringLiteral("\"a\""), value, &type, true, false));
    EXPECT_EQ(calc.errorCode, -14);
}

TEST(FormulaArgs, CountAndCut)
{
    struct CountCase {
        const char* args;
        int count;
    };
    // A comma counts only outside quotes, parentheses and square brackets: "x,y",f(1,2) holds
    // three commas but two arguments. A trailing comma opens one more, empty argument, while blank
    // text has none.
    for (const CountCase& c : {CountCase{"", 0}, CountCase{" \t\r\n", 0}, CountCase{"1", 1}, CountCase{"1,", 2},
                               CountCase{"f(1,2),3", 2}, CountCase{"\"a,b\"", 1}, CountCase{"x[1,2]", 1},
                               CountCase{"a,,b", 3}, CountCase{"\"x,y\",f(1,2)", 2}})
        EXPECT_EQ(CountFormulaArgs(QString::fromUtf8(c.args)), c.count) << c.args;

    struct ArgCase {
        int index;
        const char* arg;
        int start;
        int end;
    };
    // Start and end form a half-open range that keeps the blanks: " b " fills indexes 2 to 4, so
    // it is reported as 2 and 5. An index past the last argument gives -1 for both, which tells a
    // missing argument from an empty one.
    const QString args = QStringLiteral("a, b ,c");
    for (const ArgCase& c : {ArgCase{0, "a", 0, 1}, ArgCase{1, " b ", 2, 5}, ArgCase{2, "c", 6, 7},
                             ArgCase{3, "", -1, -1}}) {
        int start = 99;
        int end = 99;
        EXPECT_EQ(GetFormulaArg(args, c.index, &start, &end), QString::fromUtf8(c.arg)) << c.index;
        EXPECT_EQ(start, c.start) << c.index;
        EXPECT_EQ(end, c.end) << c.index;
    }
    EXPECT_EQ(GetFormulaArg(QStringLiteral("f(1,2),\"x,y\""), 1), QStringLiteral("\"x,y\""));
}
