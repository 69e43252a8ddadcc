// The built-in functions every calculator knows, whatever module derives it. They are matched
// by exact (case-sensitive) name before a module's CallFunction sees the call.

#include "calculator/Caculate.h"
#include "calculator/FormulaClock.h"

#include "foundation/util/ChineseCapital.h"
#include "foundation/util/DateText.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/ReplaceTrim.h"
#include "foundation/util/SmallTextHelpers.h"

#include <QSet>

#include <cmath>
#include <iterator>
#include <limits>

namespace {

// Results closer to zero than this count as zero, which absorbs rounding left by earlier
// arithmetic. The sign function and the condition of iif use it: a condition of 0.00000005 is
// still false and picks the third argument.
constexpr double kFunctionZero = 1e-7;

// Plain ASCII ranges are compared on purpose. QChar's own letter test would also accept Chinese
// characters, and SplitCall would then let them through as part of a function name.
bool isFunctionWordChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

bool isBlank(const QString& text)
{
    return TrimChars(text, kQoWhiteSpace).isEmpty();
}

// Six decimals always, as the mathematical and banded functions write their results.
QString fixedSix(double value)
{
    return QString::number(value, 'f', 6);
}

QString integerText(int value)
{
    return QString::number(value);
}

// The integer part of a value, held inside the int range.
int truncatedInt(double value)
{
    const double t = std::trunc(value);
    // NaN compares false with both limits below and would reach the cast, where converting it to
    // int is undefined, so it is caught first.
    if (std::isnan(t))
        return 0;
    // The limits are tested on the double, before the cast, because casting a value outside the
    // int range is undefined. 3e9 therefore gives the largest int instead of an arbitrary number.
    if (t >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(t);
}

QString trimLeft(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && kQoWhiteSpace.contains(text[i]))
        ++i;
    return text.mid(i);
}

QString trimRight(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && kQoWhiteSpace.contains(text[n - 1]))
        --n;
    return text.left(n);
}

// The order is free: kMathNames pairs each enumerator with its spelling, and nothing computes with
// the numeric values.
enum MathFunction { Abs, AbsZ, AbsF, Sign, Sqrt, Exp, Ln, Log, Sin, Cos, Tg, Ctg, ArcSin, ArcCos, ArcTg, Int };

struct MathName {
    const char* name;
    MathFunction function;
};

// The position in this table is the index that MathFunctionIndex returns and ComputeMathFunction
// takes. A new function needs an enumerator, a row here and a case in computeMath.
constexpr MathName kMathNames[] = {
    {"abs", Abs}, {"absz", AbsZ}, {"absf", AbsF}, {"sign", Sign},     {"sqrt", Sqrt},     {"exp", Exp},
    {"ln", Ln},   {"log", Log},   {"sin", Sin},   {"cos", Cos},       {"tg", Tg},         {"ctg", Ctg},
    {"arcsin", ArcSin},           {"arccos", ArcCos},                 {"arctg", ArcTg},   {"int", Int},
};

// The names CallBuiltin answers besides kMathNames.
constexpr const char* kOtherBuiltinNames[] = {"iif",  "caseif", "caseone", "strrepl", "formatcode", "round", "len",
                                              "val",  "str",    "left",    "right",   "trim",       "triml", "trimr",
                                              "date", "day",    "changeday", "num",   "money",      "tostr"};

double computeMath(MathFunction f, double x)
{
    switch (f) {
    case Abs: return std::fabs(x);
    // The positive part of x: 5 gives (5 + 5) / 2 = 5, and -5 gives (5 - 5) / 2 = 0.
    case AbsZ: return (std::fabs(x) + x) / 2;
    // The negative part as a positive amount: -5 gives (5 + 5) / 2 = 5, and 5 gives 0. AbsZ minus
    // AbsF is x again.
    case AbsF: return (std::fabs(x) - x) / 2;
    // Values within kFunctionZero of zero have the sign 0, so a tiny rounding remainder is neither
    // positive nor negative.
    case Sign: return x > kFunctionZero ? 1.0 : (x < -kFunctionZero ? -1.0 : 0.0);
    case Sqrt: return std::sqrt(x);
    case Exp: return std::exp(x);
    case Ln: return std::log(x);
    case Log: return std::log10(x);
    case Sin: return std::sin(x);
    case Cos: return std::cos(x);
    case Tg: return std::tan(x);
    case Ctg: return 1.0 / std::tan(x);
    case ArcSin: return std::asin(x);
    case ArcCos: return std::acos(x);
    case ArcTg: return std::atan(x);
    case Int: return std::trunc(x);
    }
    return 0.0;
}

} // namespace

// Cuts "round(2.345,2)" into the name "round" and the argument text "2.345,2", evaluating nothing.
// When the name holds a character outside letters, digits and the underscore, the result is false
// and args is left as the caller had it.
bool CCaculate::SplitCall(const QString& call, QString& name, QString& args)
{
    qsizetype bracket = 0;
    while (bracket < call.size() && call[bracket] != QLatin1Char('(') && call[bracket] != QLatin1Char('['))
        ++bracket;
    // Without an opening bracket the whole text is the name, and the mid below starts past the end
    // and yields empty arguments.
    name = call.left(bracket);
    for (const QChar c : name)
        if (!isFunctionWordChar(c))
            return false;
    const QString rest = call.mid(bracket + 1);
    // The search runs from the end so that nested calls keep their brackets: for "iif(abs(x),1,2)"
    // the arguments are "abs(x),1,2", not "abs(x".
    qsizetype close = rest.lastIndexOf(QLatin1Char(']'));
    if (close < 0)
        close = rest.lastIndexOf(QLatin1Char(')'));
    // A call whose closing bracket is absent is accepted, with everything after the opening one as
    // its arguments.
    args = close < 0 ? rest : rest.left(close);
    return true;
}

bool CCaculate::EvaluateCall(const QString& call, QString& value, int& type)
{
    QString name;
    QString args;
    const bool nameOk = SplitCall(call, name, args);
    return EvaluateSplitCall(name, args, nameOk, value, type);
}

// Takes a call already split, so a caller that keeps the parts need not split the text again.
// nameOk carries SplitCall's result, and a bad name fails here with -4 before any function is
// looked up.
bool CCaculate::EvaluateSplitCall(const QString& name, const QString& args, bool nameOk, QString& value, int& type)
{
    // Both outputs are reset first, so a failing call leaves no value from an earlier one, and a
    // function that sets no type returns a number.
    value.clear();
    type = QoFormulaNumber;
    if (!nameOk)
        return Fail(-4);
    bool known = true;
    const bool ok = CallBuiltin(name, args, value, type, known);
    // A built-in that failed must stop here as well. Passing it on to CallFunction would let a
    // module answer a call whose arguments were already rejected.
    if (known)
        return ok;
    return CallFunction(name, args, value, type);
}

int CCaculate::MathFunctionIndex(const QString& name)
{
    for (int i = 0; i < int(std::size(kMathNames)); ++i)
        if (name == QLatin1String(kMathNames[i].name))
            return i;
    return -1;
}

// The index must come from MathFunctionIndex and be 0 or more, since it is used on the table
// without a range check.
bool CCaculate::ComputeMathFunction(int index, double x, QString& value, int& type)
{
    const MathFunction f = kMathNames[index].function;
    // Roots and logarithms of clearly negative numbers end as error -15 instead of a NaN written
    // out as text: sqrt of -4 stops here.
    if ((f == Sqrt || f == Ln || f == Log) && x < -1e-6)
        return Fail(-15);
    value = fixedSix(computeMath(f, x));
    type = QoFormulaNumber;
    return true;
}

// This set is the gate of CallBuiltin. A name with a branch there but no entry in kMathNames or
// kOtherBuiltinNames would go to the module and the branch would not run.
bool CCaculate::IsBuiltinFunction(const QString& name)
{
    // Every call of a formula asks, so the names are looked up rather than compared in turn.
    static const QSet<QString> kNames = [] {
        // Built once, on the first call, from the two tables, so the tables stay the single place
        // where names are listed.
        QSet<QString> names;
        for (const MathName& m : kMathNames)
            names.insert(QLatin1String(m.name));
        for (const char* other : kOtherBuiltinNames)
            names.insert(QLatin1String(other));
        return names;
    }();
    return kNames.contains(name);
}

// Evaluates one argument and insists on a number, failing with -14 for text. The optional text
// output hands back the evaluated text, from which callers read whole numbers with StrToInt. Both
// outputs are written only on success.
bool CCaculate::EvalNumberArg(const QString& args, int index, double& number, QString* text)
{
    QString value;
    int type = QoFormulaNumber;
    if (!EvalArg(args, index, value, type))
        return false;
    if (type != QoFormulaNumber)
        return Fail(-14);
    number = StrToDouble(value);
    if (text)
        *text = value;
    return true;
}

// The result and known have to be read together. False with known false means the name is not
// built in and no error was set; false with known true is a real failure that the caller must
// report.
bool CCaculate::CallBuiltin(const QString& name, const QString& args, QString& value, int& type, bool& known)
{
    // The report's own functions, most of the calls of its formulas, are none of these: they
    // are told so at once rather than after a comparison with every name below.
    if (!IsBuiltinFunction(name)) {
        known = false;
        return false;
    }
    known = true;
    const auto is = [&name](const char* builtin) { return name == QLatin1String(builtin); };

    if (const int math = MathFunctionIndex(name); math >= 0) {
        double x = 0.0;
        // The count is checked before the argument is read, so a wrong number of arguments is
        // reported as such and not as an evaluation error.
        if (!CheckArgCount(args, 1) || !EvalNumberArg(args, 0, x))
            return false;
        return ComputeMathFunction(math, x, value, type);
    }

    if (is("iif")) {
        if (!CheckArgCount(args, 3))
            return false;
        // The argument is fetched as text and not yet evaluated, so a blank one can be told apart
        // and fail with -11.
        const QString condition = GetFormulaArg(args, 0);
        if (isBlank(condition))
            return Fail(-11);
        QString conditionValue;
        int conditionType = QoFormulaNumber;
        if (!EvalSub(condition, conditionValue, &conditionType, false, false))
            return false;
        if (conditionType != QoFormulaNumber)
            return Fail(-14);
        // Only the chosen branch is evaluated, so the other may hold what would fail.
        const QString chosen = GetFormulaArg(args, std::fabs(StrToDouble(conditionValue)) > kFunctionZero ? 1 : 2);
        if (isBlank(chosen))
            return Fail(-11);
        // The branch decides the type too, so iif can return text in one case and a number in the
        // other.
        return EvalSub(chosen, value, &type, false, false);
    }

    if (is("caseif") || is("caseone")) {
        // The arguments are x, then n lower bounds, then n rates. With no bounds at all the answer
        // is 0, and a lone x is not even evaluated.
        const int count = CountFormulaArgs(args);
        if (count <= 1) {
            value = QStringLiteral("0");
            type = QoFormulaNumber;
            return true;
        }
        // x plus pairs of bound and rate makes an odd count; an even one means a bound without its
        // rate.
        if (count % 2 == 0)
            return Fail(-11);
        // Five arguments give n = 2: numbers[1] and numbers[2] are the bounds, numbers[3] and
        // numbers[4] their rates.
        const int n = (count - 1) / 2;
        QList<double> numbers(count);
        // Unlike iif, all arguments are evaluated, so a failing rate fails the call even when its
        // band is not reached.
        for (int i = 0; i < count; ++i)
            if (!EvalNumberArg(args, i, numbers[i]))
                return false;
        const double x = numbers[0];
        const auto bound = [&numbers](int k) { return numbers[1 + k]; };
        const auto rate = [&numbers, n](int k) { return numbers[1 + n + k]; };
        double result = 0.0;
        if (is("caseif")) {
            // Progressive: each band's rate applies to the part of x inside the band.
            for (int k = 0; k < n && x > bound(k); ++k) {
                // The last band has no upper bound and runs up to x. For x = 150, bounds 0 and 100
                // and rates 0.1 and 0.2, the sum is 0.1 × 100 + 0.2 × 50 = 20. The bounds have to
                // ascend for the parts to add up to x.
                const double upper = k + 1 < n ? std::min(x, bound(k + 1)) : x;
                result += rate(k) * (upper - bound(k));
                if (k + 1 < n && x <= bound(k + 1))
                    break;
            }
        } else {
            // Here the single rate of the band holding x is the result: with the same arguments
            // 150 gives 0.2. A bound belongs to the band below it, so 100 gives 0.1, and x at or
            // below the first bound gives 0.
            for (int k = 0; k < n && x > bound(k); ++k) {
                if (k + 1 == n || x <= bound(k + 1)) {
                    result = rate(k);
                    break;
                }
            }
        }
        value = fixedSix(result);
        type = QoFormulaNumber;
        return true;
    }

    if (is("strrepl")) {
        if (!CheckArgCount(args, 3))
            return false;
        // The argument's own text is tested before anything is evaluated, so a missing search text
        // is error -11.
        if (isBlank(GetFormulaArg(args, 1)))
            return Fail(-11);
        QString texts[3];
        for (int i = 0; i < 3; ++i) {
            int t = QoFormulaNumber;
            if (!EvalArg(args, i, texts[i], t))
                return false;
        }
        value = ReplaceText(texts[0], texts[1], texts[2]);
        type = QoFormulaText;
        return true;
    }

    if (is("formatcode")) {
        if (!CheckArgRange(args, 2, 3))
            return false;
        const int count = CountFormulaArgs(args);
        // The pad may be left out altogether, but once its place is given it must not be blank.
        if (isBlank(GetFormulaArg(args, 1)) || (count == 3 && isBlank(GetFormulaArg(args, 2))))
            return Fail(-11);
        QString code;
        QString length;
        int codeType = QoFormulaNumber;
        int lengthType = QoFormulaNumber;
        if (!EvalArg(args, 0, code, codeType) || !EvalArg(args, 1, length, lengthType))
            return false;
        // A length that is not a number, a pad that is not one character and a code longer
        // than the length all fail as unusable argument data, so the failure has a message.
        if (lengthType != QoFormulaNumber)
            return Fail(-14);
        QString pad = QStringLiteral("0");
        if (count == 3) {
            int padType = QoFormulaNumber;
            if (!EvalArg(args, 2, pad, padType))
                return false;
        }
        const int width = StrToInt(length);
        // The last test also keeps the repeat count below from going negative. Code "12" with
        // length 5 gets three pad characters and becomes "00012"; a code exactly as long as the
        // length is returned unchanged.
        if (pad.size() != 1 || width < code.size())
            return Fail(-14);
        value = QString(width - code.size(), pad[0]) + code;
        type = QoFormulaText;
        return true;
    }

    if (is("round")) {
        if (!CheckArgRange(args, 1, 3))
            return false;
        const int count = CountFormulaArgs(args);
        double x = 0.0;
        QString texts[3];
        for (int i = 0; i < count; ++i) {
            double ignored = 0.0;
            if (!EvalNumberArg(args, i, i == 0 ? x : ignored, &texts[i]))
                return false;
        }
        const int least = StrToInt(texts[1]);
        // With two arguments the second is both the least and the most number of decimals; a third
        // one sets the upper limit apart.
        const int most = count == 3 ? StrToInt(texts[2]) : least;
        FormatNumber(value, 0, least, most, false, x);
        // The result is a number that further arithmetic may read, so no separators may stay in
        // it.
        value.remove(QLatin1Char(','));
        type = QoFormulaNumber;
        return true;
    }

    if (is("len") || is("val")) {
        if (!CheckArgCount(args, 1))
            return false;
        QString text;
        int t = QoFormulaNumber;
        if (!EvalArg(args, 0, text, t))
            return false;
        // A number is brought to DoubleToText's form first, so len counts the characters of that
        // form and not those of the raw evaluated text. For val this step is the conversion itself
        // and applies to text as well.
        if (t == QoFormulaNumber || is("val"))
            text = DoubleToText(StrToDouble(text));
        value = is("len") ? integerText(int(text.size())) : text;
        type = QoFormulaNumber;
        return true;
    }

    if (is("str") || is("left") || is("right") || is("trim") || is("triml") || is("trimr")) {
        const bool trims = name.startsWith(QLatin1String("trim"));
        // Trimming takes the text alone, left and right one count more, and str a start and a
        // length.
        if (!CheckArgRange(args, 1, trims ? 1 : (is("str") ? 3 : 2)))
            return false;
        QString text;
        int t = QoFormulaNumber;
        if (!EvalArg(args, 0, text, t))
            return false;
        if (t == QoFormulaNumber)
            text = DoubleToText(StrToDouble(text));
        type = QoFormulaText;
        if (is("trim")) {
            value = TrimChars(text, kQoWhiteSpace);
            return true;
        }
        if (is("triml")) {
            value = trimLeft(text);
            return true;
        }
        if (is("trimr")) {
            value = trimRight(text);
            return true;
        }
        // str counts its start from 0: start 2 and length 3 take "cde" from "abcdef". A start at
        // or past the end gives empty text, and without a length the rest is taken.
        const int count = CountFormulaArgs(args);
        int numbers[2] = {0, 0};
        for (int i = 1; i < count; ++i) {
            QString number;
            double ignored = 0.0;
            if (!EvalNumberArg(args, i, ignored, &number))
                return false;
            // Negative counts become 0. QString's left and right return the whole text for a
            // negative count, where nothing should be taken.
            numbers[i - 1] = std::max(StrToInt(number), 0);
        }
        if (count == 1)
            value = text;
        else if (is("left"))
            value = text.left(numbers[0]);
        else if (is("right"))
            value = text.right(numbers[0]);
        else if (numbers[0] >= text.size())
            value.clear();
        else
            value = count == 3 ? text.mid(numbers[0], numbers[1]) : text.mid(numbers[0]);
        return true;
    }

    if (is("date")) {
        if (!CheckArgRange(args, 0, 1))
            return false;
        // The local date: the accounts of a day begin at local midnight, not at UTC's.
        const QDate today = FormulaNow().toLocalTime().date();
        if (CountFormulaArgs(args) == 0) {
            // 5 March 2024 becomes 20240000 + 300 + 5 = 20240305. It is typed as text, since it is
            // a date and not an amount.
            value = integerText(today.year() * 10000 + today.month() * 100 + today.day());
            type = QoFormulaText;
            return true;
        }
        QString number;
        if (!EvalSub(GetFormulaArg(args, 0), number, nullptr, true, false))
            return false;
        const int part = truncatedInt(StrToDouble(number));
        // 0 asks for the year, 1 for the month, and every other number for the day.
        value = integerText(part == 0 ? today.year() : (part == 1 ? today.month() : today.day()));
        type = QoFormulaNumber;
        return true;
    }

    if (is("day")) {
        if (!CheckArgCount(args, 2))
            return false;
        QString year;
        QString month;
        double ignored = 0.0;
        if (!EvalNumberArg(args, 0, ignored, &year) || !EvalNumberArg(args, 1, ignored, &month))
            return false;
        const int y = StrToInt(year);
        const int m = StrToInt(month);
        // Year and month are checked before DaysInMonth is asked, and each has its own error code.
        // day(2024,2) gives 29.
        if (y < 0)
            return Fail(-16);
        if (m < 1 || m > 12)
            return Fail(-17);
        value = integerText(DaysInMonth(y, m));
        type = QoFormulaNumber;
        return true;
    }

    if (is("changeday") || is("num") || is("money")) {
        if (!CheckArgCount(args, 1))
            return false;
        QString text;
        int t = QoFormulaNumber;
        if (!EvalArg(args, 0, text, t))
            return false;
        const double x = StrToDouble(text);
        // num drops the fraction and is held to the int range, so 12.9 is written as 12. changeday
        // works on the evaluated text itself and does not use x.
        if (is("money"))
            value = AmountToChineseCapital(x);
        else if (is("num"))
            value = DigitsToChinese(truncatedInt(x));
        else
            value = FormatDateText(text, QString());
        type = QoFormulaText;
        return true;
    }

    if (is("tostr")) {
        if (!CheckArgRange(args, 1, 5))
            return false;
        const int count = CountFormulaArgs(args);
        double x = 0.0;
        // The defaults for arguments two to five: least decimals, most decimals, the flag passed
        // on to FormatNumber, and whether commas stay. An omitted argument keeps its default, and
        // a last one of 0 removes the commas.
        int settings[4] = {2, 2, 0, 1};
        for (int i = 0; i < count; ++i) {
            QString text;
            double number = 0.0;
            if (!EvalNumberArg(args, i, number, &text))
                return false;
            if (i == 0)
                x = number;
            else
                settings[i - 1] = StrToInt(text);
        }
        FormatNumber(value, 0, settings[0], settings[1], settings[2] != 0, x);
        if (settings[3] == 0)
            value.remove(QLatin1Char(','));
        type = QoFormulaNumber;
        return true;
    }

    // Reached only by a name that is listed in kOtherBuiltinNames but has no branch above; it is
    // then offered to the module.
    known = false;
    return false;
}
