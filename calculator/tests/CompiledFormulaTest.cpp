#include "calculator/Caculate.h"
#include "calculator/CompiledFormula.h"

#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

namespace {

// A module's calculator whose variables change from row to row, as a table's rows do: "#x" a
// number or a text of the row, "#t" a text; f(a) the argument twice, bad() a failure of the
// module's own, soft(a) that gives its argument's failure up and answers "0".
class CRowCaculate : public CCaculate {
public:
    QString x;
    int xType = QoFormulaNumber;
    bool reuse = false;

    std::unique_ptr<CCaculate> NewCalculator() const override { return std::make_unique<CRowCaculate>(); }
    void CopyContextTo(CCaculate& target) const override
    {
        auto& t = static_cast<CRowCaculate&>(target);
        t.x = x;
        t.xType = xType;
        t.reuse = reuse;
    }
    bool ReusesArgumentCalculator() const override { return reuse; }
    bool GetVariable(const QString& name, QString& value, int& type) override
    {
        if (name == QLatin1String("#x")) {
            value = x;
            type = xType;
            return true;
        }
        if (name == QLatin1String("#t")) {
            value = QStringLiteral("甲");
            type = QoFormulaText;
            return true;
        }
        return CCaculate::GetVariable(name, value, type);
    }
    bool CallFunction(const QString& name, const QString& args, QString& value, int& type) override
    {
        if (name == QLatin1String("f")) {
            QString a;
            int t = QoFormulaNumber;
            if (!CheckArgCount(args, 1) || !EvalArg(args, 0, a, t))
                return false;
            value = a + a;
            type = t;
            return true;
        }
        if (name == QLatin1String("bad")) {
            tokenText = QStringLiteral("bad 的理由");
            errorCode = -201;
            return false;
        }
        if (name == QLatin1String("soft")) {
            QString a;
            int t = QoFormulaNumber;
            EvalArg(args, 0, a, t);
            value = QStringLiteral("0");
            type = QoFormulaNumber;
            return true;
        }
        return CCaculate::CallFunction(name, args, value, type);
    }
};

struct Outcome {
    bool ok = false;
    QString value;
    int type = 0;
    int code = 0;
    QString message;
    int position = 0;
    QString tokenText;
};

template <typename Formula>
Outcome evaluate(CRowCaculate& calc, const Formula& formula)
{
    Outcome o;
    o.ok = calc.Evaluate(o.value, o.type, formula);
    calc.GetError(o.code, o.message, o.position);
    o.tokenText = calc.tokenText;
    return o;
}

} // namespace

// A formula read once gives on every row what its text gives: the value and type, or the
// failure with its code, message and position; a text that does not read all the way is
// evaluated from its text. So it does whether its arguments get a new calculator each or one
// kept for them.
TEST(CompiledFormula, GivesOnEveryRowWhatItsTextGives)
{
    const char* const formulas[] = {
        // literals, words, variables and the operators at every level
        "1", "  ", "-2.50", "\"引号\"", "借", "#x", "#t", "#x+1", "#x-1", "#x*3", "#x/4", "#x%3", "2^#x", "#x^2^2",
        "-#x", "!#x", "+#x", "#x>0", "#x<0", "#x>=0", "#x<=0", "#x=0", "#x!=0", "#x=#t", "#t+#x", "#t-#x", "#t*2",
        "#x>0&&#x<5", "#x>0||#x<-5", "(#x+1)*[#x-1]", "1+2*3-4/2", "((#x))", "7/#x", "7%#x", "0^#x", "1 2",
        "1+", "-", "#x )",
        // built-ins: read once (iif, the one-argument mathematical functions) or as written
        "abs(#x)", "abs(#x-10)", "sqrt(#x)", "ln(#x)", "int(#x/2)", "sign(#x)", "absz(#x)+absf(#x)", "abs(#t)",
        "abs()", "abs(1,2)", "ABS(#x)", "iif(#x>0,借,iif(#x<0,贷,))", "iif(#x,#x*2,\"零\")", "iif(#t,1,2)",
        "iif( ,1,2)", "iif(#x>0,1)", "iif(#x>0,abs(#x),-abs(#x))", "round(#x,1)", "len(#t)+len(#x)",
        "left(#t,1)+str(#x)", "iif(#x>0,1/0,2)", "abs(iif(#x>0,#x,bad()))",
        // the module's functions, arguments as written
        "f(#x)", "f(f(#x))", "f(#x)+1", "bad()", "1+bad()", "soft(bad())+1", "soft(bad()) 5", "soft(bad())*2",
        "f(1,2)", "g(1)", "#nope", "#x-y",
        // texts that do not read all the way
        "1+)", "(1+2", "\"open", "f(1", "1 & 2", "*2", "#a.b+1", "()",
    };
    struct Row {
        const char* x;
        int type;
    };
    const Row rows[] = {{"0", QoFormulaNumber},  {"2", QoFormulaNumber}, {"-3.5", QoFormulaNumber},
                        {"16", QoFormulaNumber}, {"", QoFormulaNumber},  {"乙", QoFormulaText}};
    for (const bool reuse : {false, true})
    for (const char* text : formulas) {
        const QString formula = QString::fromUtf8(text);
        const CCompiledFormula compiled(formula);
        // One calculator through all the rows, as a table's columns are evaluated.
        CRowCaculate byText;
        CRowCaculate byCompiled;
        byCompiled.reuse = reuse;
        for (const Row& row : rows) {
            for (CRowCaculate* calc : {&byText, &byCompiled}) {
                calc->x = QString::fromUtf8(row.x);
                calc->xType = row.type;
            }
            const Outcome a = evaluate(byText, formula);
            const Outcome b = evaluate(byCompiled, compiled);
            SCOPED_TRACE(std::string(text) + " with #x=" + row.x + (reuse ? ", argument calculator kept" : ""));
            EXPECT_EQ(b.ok, a.ok);
            EXPECT_EQ(b.value, a.value);
            EXPECT_EQ(b.type, a.type);
            EXPECT_EQ(b.code, a.code);
            EXPECT_EQ(b.message, a.message);
            EXPECT_EQ(b.position, a.position);
            EXPECT_EQ(b.tokenText, a.tokenText);
            EXPECT_EQ(byCompiled.expressionText, byText.expressionText);
        }
    }
}

TEST(CompiledFormula, ReadsWhatReadsAllTheWayAndKeepsTheRestAsText)
{
    struct Case {
        const char* formula;
        bool read;
    };
    const Case cases[] = {
        {"iif(#x>0,借,iif(#x<0,贷,))", true}, {"abs(#x)", true}, {"1 2", true}, {"", false},
        {"1+)", false},  {"(1+2", false}, {"\"open", false},   {"#a.b", false}, {"--1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCompiledFormula(QString::fromUtf8(c.formula)).IsRead(), c.read) << c.formula;
}

TEST(CompiledFormula, WithThePrePassesOnIsEvaluatedFromItsText)
{
    const QString formula = QStringLiteral("2:#x+1 // 注释");
    const CCompiledFormula compiled(formula);
    CRowCaculate calc;
    calc.x = QStringLiteral("4");
    calc.preprocess = true;
    QString value;
    int type = 0;
    ASSERT_TRUE(calc.Evaluate(value, type, compiled));
    EXPECT_EQ(value, QStringLiteral("5"));
    EXPECT_EQ(calc.formulaSelector, 2);
}
