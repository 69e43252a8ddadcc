/*
 * Evaluates a formula to a value held as text plus a type, in two ways that share the same
 * operators. From plain text, optional pre-passes strip comments and blocks, then a
 * recursive-descent parser computes while it reads, one token ahead. A CCompiledFormula is instead
 * read once into steps, which EvaluateStep walks at each evaluation. Function arguments go to
 * sub-calculators, whose errors are copied back. Both ways report through errorCode, tokenText and
 * the stop position, and the steps record text and position for that purpose, so a change to one
 * grammar must be made in the other too.
 */
#include "calculator/Caculate.h"

#include "calculator/CompiledFormula.h"

#include "foundation/util/NumberText.h"
#include "foundation/util/ReplaceTrim.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// Numbers nearer to each other than this count as equal, and a number below it counts as zero, so
// 0.1+0.2=0.3 gives 1 in spite of binary rounding.
constexpr double kZero = 1e-7;

// The text of a prefix operator applied to a number: "-" negates, "!" is 1 for nothing and 0
// otherwise, "+" leaves it.
QString unaryResult(QChar op, double x)
{
    if (op == QLatin1Char('-'))
        return DoubleToText(-x);
    if (op == QLatin1Char('!'))
        return DoubleToText(std::fabs(x) < kZero ? 1.0 : 0.0);
    return DoubleToText(x);
}

bool inSet(QChar c, const char* set)
{
    for (const char* p = set; *p; ++p)
        if (c == QLatin1Char(*p))
            return true;
    return false;
}

bool isAsciiDigit(QChar c)
{
    // QChar::isDigit would also accept the digits of other scripts. TakeFormulaSelector subtracts
    // '0' from what passes here and needs the range to be exactly 0 to 9.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isWordChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || isAsciiDigit(c) || c == QLatin1Char('_');
}

bool isWord(QStringView text)
{
    // An empty text passes, so a lone "#" gets through the character check and is left to
    // GetVariable.
    for (QChar c : text)
        if (!isWordChar(c))
            return false;
    return true;
}

int countQuotes(QStringView text)
{
    return int(text.count(QLatin1Char('"')));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Evaluation

void CCaculate::BeginEvaluation(QString& result, int& type)
{
    // The result starts as an empty number. ReadPrimary and StepEnd rely on this: where the text
    // ends in place of an operand, they leave the value as it is.
    result.clear();
    type = QoFormulaNumber;
    blockText.clear();
    formulaSelector = 0;
    m_depth = 0;
    m_stopPos = 0;
    // A calculator serves one formula after another: what an earlier formula left must not
    // show up in the message of a later one that fails in a pre-pass.
    errorCode = 0;
    tokenText.clear();
}

bool CCaculate::Evaluate(QString& result, int& type, const QString& formula)
{
    BeginEvaluation(result, type);
    // An empty formula succeeds as an empty number, whereas a text that the pre-passes reduce to
    // nothing ends below with the type QoFormulaEmpty.
    if (formula.isEmpty())
        return true;

    QString text = formula;
    if (preprocess) {
        if (!StripLineComments(text) || !StripFormulaBlocks(text, 0) || !StripFormulaBlocks(text, 1))
            return false;
        formulaSelector = TakeFormulaSelector(text);
        // A formula meant for another selector is no error: the call succeeds with an empty
        // number, and formulaSelector holds the selector that was found.
        if (useSelector && formulaSelector != wantedSelector)
            return true;
    }
    expressionText = text;
    if (expressionText.isEmpty()) {
        type = QoFormulaEmpty;
        return true;
    }

    m_pos = 0;
    m_tokenKind = TokEnd;
    m_token.reserve(expressionText.size() + 10);
    // The Read methods expect the first token of their operand to be loaded already, and they
    // return with the token after the operand loaded. Without this first NextToken, ReadOr would
    // start on nothing.
    const bool ok = NextToken() && ReadOr(result, type);
    m_stopPos = m_pos;
    m_token = QString();
    return ok;
}

bool CCaculate::EvaluateNumber(const QString& formula, double& value)
{
    QString text;
    int type = QoFormulaNumber;
    if (!Evaluate(text, type, formula))
        return false;
    // The type QoFormulaEmpty fails here as well, so a formula emptied by the pre-passes has no
    // number value.
    if (type != QoFormulaNumber)
        return Fail(-14);
    value = StrToDouble(text);
    return true;
}

bool CCaculate::Fail(int code)
{
    // Only the code is set. tokenText and m_pos stay as they are and tell where the failure
    // happened, so nothing should read on after a Fail.
    errorCode = code;
    return false;
}

bool CCaculate::GetError(int& code, QString& message, int& position) const
{
    // The codes fix the order: code -n takes entry n-1, so -2 is the second message. A new message
    // belongs at the end, together with a new lower bound in the test below.
    static const char* const messages[] = {
        "括号出错！",
        "除数为零！",
        "数字出错！",
        "函数名或变量名中有非法字符！",
        "函数无右括号！",
        "变量名出错！",
        "函数名出错！",
        "符号出错！",
        "运算符号出错！",
        "幂运算出错！",
        "函数参数数目过少！",
        "函数参数数目过多！",
        "引号不配对！",
        "数据类型不匹配！",
        "数学函数的定义域出错！",
        "取月末日函数据的年参数出错！",
        "取月末日函数据的月参数出错！",
    };
    code = errorCode;
    message.clear();
    position = 0;
    if (!tokenText.isEmpty())
        message = tokenText + QStringLiteral("：");
    // The token text is the last one set when the failure was found, which is often the token
    // after the operand. In "1/0+2" the "+" has already been read when the divisor is tested, so
    // the message is "+：除数为零！" with position 4. With code 0 the message is the bare token text and
    // the method returns false.
    if (code == 0)
        message = tokenText;
    else if (code <= -1 && code >= -17)
        message += QString::fromUtf8(messages[-code - 1]);
    if (code >= 0)
        return false;
    position = int(m_stopPos);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Pre-passes

bool CCaculate::StripLineComments(QString& text)
{
    // Keeps what stands before the first "//" outside quotes and drops the rest of the text. For
    // 1+"a//b"+2//c the first slashes are quoted, so 1+"a//b" is copied and the search goes on in
    // +2//c, which adds +2.
    QString out;
    QStringView rest(text);
    for (;;) {
        const qsizetype at = rest.indexOf(QLatin1String("//"));
        if (at < 0) {
            out += rest;
            break;
        }
        // rest begins outside a quoted text on each round, so an odd number of quotes before the
        // slashes means that they stand inside one.
        if (countQuotes(rest.left(at)) % 2 == 0) {
            out += rest.left(at);
            break;
        }
        // The slashes stand inside a quoted text: keep it up to its closing quote.
        const qsizetype close = rest.indexOf(QLatin1Char('"'), at + 2);
        if (close < 0)
            return Fail(-13);
        out += rest.left(close + 1);
        rest = rest.mid(close + 1);
    }
    text = out;
    return true;
}

bool CCaculate::StripFormulaBlocks(QString& text, int mode)
{
    const QLatin1String opener = mode == 0 ? QLatin1String("/*") : QLatin1String("{");
    const QLatin1String closer = mode == 0 ? QLatin1String("*/") : QLatin1String("}");
    QString out;
    QStringView rest(text);
    for (;;) {
        const qsizetype at = rest.indexOf(opener);
        if (at < 0) {
            out += rest;
            break;
        }
        if (countQuotes(rest.left(at)) % 2 != 0) {
            const qsizetype close = rest.indexOf(QLatin1Char('"'), at + opener.size());
            if (close < 0)
                return Fail(-13);
            out += rest.left(close + 1);
            rest = rest.mid(close + 1);
            continue;
        }
        out += rest.left(at);
        const qsizetype inner = at + opener.size();
        const qsizetype end = rest.indexOf(closer, inner);
        // A block without a closer runs to the end of the text and is no error: what stood before
        // it is kept, and in mode 1 its content still goes to blockText.
        if (end < 0) {
            if (mode == 1)
                blockText = rest.mid(inner).toString();
            break;
        }
        if (mode == 1)
            blockText = rest.mid(inner, end - inner).toString();
        rest = rest.mid(end + closer.size());
    }
    text = out;
    return true;
}

int CCaculate::TakeFormulaSelector(QString& text)
{
    // The text stays trimmed even when no selector is found, so a formula of blanks becomes empty
    // and Evaluate gives it the type QoFormulaEmpty.
    text = TrimChars(text, QStringLiteral(" \t\r\n"));
    // A selector is one or two digits before a colon: "12:A" gives 12 and leaves "A". A non-digit
    // before the colon gives 0 and leaves the colon in place. 0 also stands for no selector at
    // all.
    for (qsizetype colon = 1; colon <= 2; ++colon) {
        if (colon >= text.size() || text[colon] != QLatin1Char(':'))
            continue;
        int selector = 0;
        bool digits = true;
        for (qsizetype i = 0; i < colon && digits; ++i) {
            digits = isAsciiDigit(text[i]);
            selector = selector * 10 + (text[i].unicode() - '0');
        }
        if (!digits)
            return 0;
        text.remove(0, colon + 1);
        return selector;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Token reader

bool CCaculate::NextToken()
{
    // Reads one token from m_pos into m_token and m_tokenKind. Operators, names, calls and the end
    // of the text set tokenText, while numbers and quoted texts leave the earlier one standing.
    // CCompiledFormulaReader::next follows the same rule and must change with it.
    const QString& s = expressionText;
    const qsizetype n = s.size();
    m_token.clear();
    m_tokenKind = TokEnd;
    while (m_pos < n && inSet(s[m_pos], " \t\r\n"))
        ++m_pos;
    // The end of the text is an empty name and not a failure. It can be read again and again,
    // which lets each grammar level look ahead freely.
    if (m_pos >= n) {
        m_tokenKind = TokName;
        tokenText.clear();
        return true;
    }

    const QChar c = s[m_pos];
    if (inSet(c, "+-/%*()[]^&|!=<>")) {
        m_tokenKind = TokOperator;
        m_token = c;
        ++m_pos;
        // The depth only catches a closer without an opener: in "1)" it drops to -1 and fails at
        // once. An opener that is never closed is found in ReadPrimary instead. Brackets of a call
        // are part of its token and are not counted here.
        if (c == QLatin1Char('(') || c == QLatin1Char('['))
            ++m_depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char(']')) {
            if (--m_depth < 0)
                return Fail(-1);
        } else if (inSet(c, "!<&|>")) {
            const QChar next = m_pos < n ? s[m_pos] : QChar();
            // "!", "<" and ">" may take a "=" behind them, while "&" and "|" must be doubled; a
            // single one fails with -9.
            const bool pair = (next == QLatin1Char('=') && inSet(c, "!<>")) || (next == c && inSet(c, "&|"));
            if (pair) {
                m_token += next;
                ++m_pos;
            } else if (c == QLatin1Char('&') || c == QLatin1Char('|')) {
                return Fail(-9);
            }
        }
        tokenText = m_token;
        return true;
    }

    if (c == QLatin1Char('"')) {
        // There is no escape for a quote, so a text ends at the very next one. If none follows,
        // the position moves to the end of the formula before the failure.
        const qsizetype close = s.indexOf(QLatin1Char('"'), m_pos + 1);
        if (close < 0) {
            m_pos = n;
            return Fail(-13);
        }
        m_token = s.mid(m_pos + 1, close - m_pos - 1);
        m_tokenKind = TokText;
        m_pos = close + 1;
        return true;
    }

    if (isAsciiDigit(c) || c == QLatin1Char('.')) {
        const qsizetype start = m_pos;
        while (m_pos < n && !inSet(s[m_pos], " \t+-*/%()[]^!<&|>="))
            ++m_pos;
        m_token = s.mid(start, m_pos - start);
        // A run that starts like a number but is refused by IsNumberText is kept as text and is no
        // error, so codes beginning with a digit need no quotes.
        m_tokenKind = IsNumberText(m_token, -1, -1) ? TokNumber : TokText;
        return true;
    }

    // Whatever is left starts a name, including characters outside ASCII, so Chinese words can
    // stand in a formula without quotes.
    const qsizetype start = m_pos;
    m_tokenKind = TokName;
    while (m_pos < n) {
        const QChar d = s[m_pos];
        if (d == QLatin1Char('"') || inSet(d, " \t+-*/)]^!=<&|>"))
            break;
        if (d == QLatin1Char('(') || d == QLatin1Char('[')) {
            // A call runs to the bracket that closes the first one; quoted brackets do not count.
            m_tokenKind = TokCall;
            int open = 0;
            bool quoted = false;
            for (; m_pos < n; ++m_pos) {
                const QChar e = s[m_pos];
                if (e == QLatin1Char('"'))
                    quoted = !quoted;
                else if (!quoted && (e == QLatin1Char('(') || e == QLatin1Char('[')))
                    ++open;
                else if (!quoted && (e == QLatin1Char(')') || e == QLatin1Char(']')) && --open == 0)
                    break;
            }
            if (m_pos >= n)
                return Fail(-5);
            // The whole call with its brackets is one token: f(")",g(1))+2 yields f(")",g(1)) and
            // leaves +2. The quoted bracket is skipped, and the count goes 1, 2, 1, 0.
            ++m_pos;
            break;
        }
        ++m_pos;
    }
    m_token = s.mid(start, m_pos - start);
    tokenText = m_token;
    return true;
}

bool CCaculate::IsOperator(const char* op) const
{
    return m_tokenKind == TokOperator && m_token == QLatin1String(op);
}

// ---------------------------------------------------------------------------------------------
// Grammar: each level reads its operands from the next one and computes at once.

bool CCaculate::ReadOr(QString& value, int& type)
{
    if (!ReadCompare(value, type))
        return false;
    // Both operators share one level and join from the left, so 1||0&&0 is (1||0)&&0 and gives 0.
    // The right side is computed in any case: 0&&1/0 fails with -2. Only iif() leaves a part out.
    while (IsOperator("||") || IsOperator("&&")) {
        const QString op = m_token;
        QString right;
        int rightType = QoFormulaNumber;
        if (!NextToken() || !ReadCompare(right, rightType) || !Combine(op, value, type, right, rightType))
            return false;
    }
    return true;
}

bool CCaculate::ReadCompare(QString& value, int& type)
{
    if (!ReadAdd(value, type))
        return false;
    // A chain compares the 1 or 0 of the step before: 3>2>1 becomes 1>1 and gives 0.
    while (IsOperator("=") || IsOperator("!=") || IsOperator("<") || IsOperator(">") || IsOperator("<=")
           || IsOperator(">=")) {
        const QString op = m_token;
        QString right;
        int rightType = QoFormulaNumber;
        if (!NextToken() || !ReadAdd(right, rightType) || !Combine(op, value, type, right, rightType))
            return false;
    }
    return true;
}

bool CCaculate::ReadAdd(QString& value, int& type)
{
    if (!ReadMultiply(value, type))
        return false;
    while (IsOperator("+") || IsOperator("-")) {
        // The operator must be copied before NextToken, which overwrites m_token with the start of
        // the right operand.
        const QString op = m_token;
        QString right;
        int rightType = QoFormulaNumber;
        if (!NextToken() || !ReadMultiply(right, rightType) || !Combine(op, value, type, right, rightType))
            return false;
    }
    return true;
}

bool CCaculate::ReadMultiply(QString& value, int& type)
{
    if (!ReadPower(value, type))
        return false;
    while (IsOperator("*") || IsOperator("/") || IsOperator("%")) {
        const QString op = m_token;
        QString right;
        int rightType = QoFormulaNumber;
        if (!NextToken() || !ReadPower(right, rightType))
            return false;
        // Combine divides without a test of its own, so the divisor is checked before it is
        // called. "%" needs a higher limit than "/" because Combine cuts both operands to whole
        // numbers, which would turn a divisor of 0.5 into 0.
        const double divisor = std::fabs(StrToDouble(right));
        if ((op == QLatin1String("/") && divisor < kZero) || (op == QLatin1String("%") && divisor < 1.0000001))
            return Fail(-2);
        if (!Combine(op, value, type, right, rightType))
            return false;
    }
    return true;
}

bool CCaculate::ReadPower(QString& value, int& type)
{
    if (!ReadPrefix(value, type))
        return false;
    if (!IsOperator("^"))
        return true;
    QString right;
    int rightType = QoFormulaNumber;
    // The right operand is read by this same level, so powers join from the right: 2^3^2 is 2^9,
    // or 512. The prefix is read one level below and binds tighter: -2^2 is 4, and 2^-1 is
    // allowed.
    if (!NextToken() || !ReadPower(right, rightType))
        return false;
    // Zero to the power of zero is refused here, since std::pow would return 1 for it.
    if (std::fabs(StrToDouble(value)) < kZero && std::fabs(StrToDouble(right)) < kZero)
        return Fail(-10);
    return Combine(QStringLiteral("^"), value, type, right, rightType);
}

bool CCaculate::ReadPrefix(QString& value, int& type)
{
    // The operand after a prefix is read by ReadPrimary, which takes no prefix itself, so "--2"
    // fails with -8 while "-(-2)" gives 2.
    if (!(IsOperator("!") || IsOperator("+") || IsOperator("-")))
        return ReadPrimary(value, type);
    const QChar op = m_token[0];
    if (!NextToken() || !ReadPrimary(value, type))
        return false;
    if (type != QoFormulaNumber)
        return Fail(-14);
    value = unaryResult(op, StrToDouble(value));
    return true;
}

bool CCaculate::ReadPrimary(QString& value, int& type)
{
    if (IsOperator("(") || IsOperator("[")) {
        if (!NextToken() || !ReadOr(value, type))
            return false;
        // ReadOr has already loaded the token after the expression, so the closer must be the
        // current token. Either kind closes either opener: "(1+2]" is accepted.
        if (!(m_token.startsWith(QLatin1Char(')')) || m_token.startsWith(QLatin1Char(']'))))
            return Fail(-1);
        return NextToken();
    }
    // An operator stands where an operand is due, like the second star in "2**3". Quoted texts are
    // exempt because they may begin with these characters.
    if (m_tokenKind != TokText && !m_token.isEmpty() && inSet(m_token[0], "+-/%*()[]^!=<&|>"))
        return Fail(-8);

    switch (m_tokenKind) {
    case TokName:
        if (m_token.isEmpty())
            break; // the end of the text: the value stays as the caller set it
        // Only names with "#" are variables. The rest of the name may hold ASCII letters, digits
        // and underscores, and this is checked before GetVariable is asked.
        if (m_token.startsWith(QLatin1Char('#'))) {
            if (!isWord(QStringView(m_token).mid(1)))
                return Fail(-4);
            if (!GetVariable(m_token, value, type))
                return false;
        } else {
            // Any other bare name stands for itself as text, so abc="abc" gives 1.
            value = m_token;
            type = QoFormulaText;
        }
        break;
    case TokCall:
        if (!EvaluateCall(m_token, value, type))
            return false;
        break;
    case TokNumber:
        value = m_token;
        type = QoFormulaNumber;
        break;
    default:
        value = m_token;
        type = QoFormulaText;
        break;
    }
    return NextToken();
}

bool CCaculate::Combine(const QString& op, QString& left, int& leftType, const QString& right, int rightType)
{
    const bool compare = op == QLatin1String("=") || op == QLatin1String("!=") || op == QLatin1String("<")
        || op == QLatin1String(">") || op == QLatin1String("<=") || op == QLatin1String(">=");

    // One text operand is enough to make this a text operation. "+" joins the two and "-" joins
    // them with a hyphen, so 2023-"01" gives the text 2023-01. Comparisons give the number 1 or 0,
    // and other operators fail with -14.
    if (leftType != QoFormulaNumber || rightType != QoFormulaNumber) {
        if (op == QLatin1String("+")) {
            left += right;
            leftType = QoFormulaText;
            return true;
        }
        if (op == QLatin1String("-")) {
            left += QLatin1Char('-') + right;
            leftType = QoFormulaText;
            return true;
        }
        if (!compare)
            return Fail(-14);
        // Texts compare by code unit, without locale and case folding.
        const int c = QString::compare(left, right, Qt::CaseSensitive);
        // As texts "10"<"9" is true, because "1" comes before "9"; as numbers 10<9 is false. The
        // operand types therefore decide the answer.
        bool truth = false;
        if (op == QLatin1String("="))
            truth = c == 0;
        else if (op == QLatin1String("!="))
            truth = c != 0;
        else if (op == QLatin1String("<"))
            truth = c < 0;
        else if (op == QLatin1String(">"))
            truth = c > 0;
        else if (op == QLatin1String("<="))
            truth = c <= 0;
        else
            truth = c >= 0;
        left = QString::number(truth ? 1 : 0);
        leftType = QoFormulaNumber;
        return true;
    }

    const double x = StrToDouble(left);
    const double y = StrToDouble(right);
    // "%" works on whole numbers and takes its sign from the left operand: 7.9%3.2 is fmod(7, 3)
    // and gives 1, and -7%3 gives -1. "&&" and "||" take a number as true when it is further from
    // zero than kZero.
    double r = 0.0;
    if (op == QLatin1String("+"))
        r = x + y;
    else if (op == QLatin1String("-"))
        r = x - y;
    else if (op == QLatin1String("*"))
        r = x * y;
    else if (op == QLatin1String("/"))
        r = x / y;
    else if (op == QLatin1String("%"))
        r = std::fmod(std::trunc(x), std::trunc(y));
    else if (op == QLatin1String("^"))
        r = std::pow(x, y);
    else if (op == QLatin1String("&&"))
        r = std::fabs(x) > kZero && std::fabs(y) > kZero;
    else if (op == QLatin1String("||"))
        r = std::fabs(x) > kZero || std::fabs(y) > kZero;
    else if (op == QLatin1String("="))
        r = std::fabs(x - y) < kZero;
    else if (op == QLatin1String("!="))
        r = std::fabs(x - y) > kZero;
    else if (op == QLatin1String(">"))
        r = x - y > kZero;
    else if (op == QLatin1String("<"))
        r = x - y < -kZero;
    else if (op == QLatin1String(">="))
        r = x - y >= 0;
    else if (op == QLatin1String("<="))
        r = x - y <= 0;
    // The result goes back into left as text, where the next operator of the same level picks it
    // up as its left operand.
    left = DoubleToText(r);
    leftType = QoFormulaNumber;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Formulas read once

// Reads a formula into the steps of a CCompiledFormula with the calculator's own token reader,
// in the order of the grammar above; any failure to read leaves the formula without steps.
class CCompiledFormulaReader {
public:
    using Step = CCompiledFormula::Step;

    explicit CCompiledFormulaReader(CCompiledFormula& out) : m_out(out) {}

    void Read()
    {
        // No evaluation runs here, so the fields that the token reader uses are set by hand.
        // m_calc only reads tokens: variables and functions are not looked up until the steps are
        // evaluated.
        m_calc.expressionText = m_out.m_text;
        m_calc.m_pos = 0;
        m_calc.m_depth = 0;
        m_calc.m_tokenKind = CCaculate::TokEnd;
        int root = -1;
        // Steps collected before a failure are dropped, so that a half-read formula is never
        // walked. An empty formula has no steps either.
        if (m_out.m_text.isEmpty() || !next() || !readOr(root)) {
            m_out.m_steps.clear();
            return;
        }
        // Operands are stored before the operator that uses them, so the root is known only at the
        // end. m_end keeps the state after the last token, which Evaluate restores on success.
        m_out.m_root = root;
        m_out.m_end = place();
    }

private:
    // The next token; tokens other than numbers and quoted texts set the token text.
    bool next()
    {
        if (!m_calc.NextToken())
            return false;
        // m_tokenSet tells who wrote the token text last: true for a token, false for a variable
        // or call, whose text is only known when it is evaluated.
        const int kind = m_calc.m_tokenKind;
        if (kind == CCaculate::TokOperator || kind == CCaculate::TokName || kind == CCaculate::TokCall)
            m_tokenSet = true;
        return true;
    }
    // For operators the place is taken after the operands, with the look-ahead token already read,
    // just where the text parser stands when it computes. In "1/0+2" the place of "/" is position
    // 4 with the text "+".
    CCompiledFormula::ReaderPlace place() const { return {m_calc.tokenText, m_tokenSet, m_calc.m_pos}; }
    bool is(const char* op) const { return m_calc.IsOperator(op); }
    int add(Step step)
    {
        // Steps refer to each other by index and not by pointer, because appending may move the
        // list's elements.
        m_out.m_steps.append(std::move(step));
        return int(m_out.m_steps.size()) - 1;
    }
    int binary(const QString& op, int left, int right)
    {
        Step step;
        step.kind = CCompiledFormula::StepBinary;
        step.text = op;
        step.left = left;
        step.right = right;
        step.place = place();
        return add(std::move(step));
    }

    // One level of operators that join from the left: operands read by the next level.
    bool readLevel(int& step, bool (CCompiledFormulaReader::*operand)(int&), std::initializer_list<const char*> ops)
    {
        if (!(this->*operand)(step))
            return false;
        // Each finished pair becomes the left operand of the next. "1-2-3" gives step 0 for 1,
        // step 1 for 2, step 2 for 0-1, step 3 for 3 and step 4 for 2-3, so the root is 4.
        while (std::any_of(ops.begin(), ops.end(), [this](const char* op) { return is(op); })) {
            const QString op = m_calc.m_token;
            int right = -1;
            if (!next() || !(this->*operand)(right))
                return false;
            step = binary(op, step, right);
        }
        return true;
    }
    bool readOr(int& step) { return readLevel(step, &CCompiledFormulaReader::readCompare, {"||", "&&"}); }
    bool readCompare(int& step)
    {
        return readLevel(step, &CCompiledFormulaReader::readAdd, {"=", "!=", "<", ">", "<=", ">="});
    }
    bool readAdd(int& step) { return readLevel(step, &CCompiledFormulaReader::readMultiply, {"+", "-"}); }
    bool readMultiply(int& step) { return readLevel(step, &CCompiledFormulaReader::readPower, {"*", "/", "%"}); }
    bool readPower(int& step)
    {
        if (!readPrefix(step))
            return false;
        if (!is("^"))
            return true;
        int right = -1;
        // The recursion makes powers join from the right, which is why this level does not use
        // readLevel.
        if (!next() || !readPower(right))
            return false;
        step = binary(QStringLiteral("^"), step, right);
        return true;
    }
    bool readPrefix(int& step)
    {
        if (!(is("!") || is("+") || is("-")))
            return readPrimary(step);
        Step prefix;
        prefix.kind = CCompiledFormula::StepPrefix;
        prefix.text = m_calc.m_token;
        if (!next() || !readPrimary(prefix.left))
            return false;
        prefix.place = place();
        step = add(std::move(prefix));
        return true;
    }
    bool readPrimary(int& step)
    {
        // This is a reference to the reader's current token, so after readOr it shows the closing
        // bracket without being fetched again. For the same reason the text is copied into the
        // step before next() replaces it.
        const QString& token = m_calc.m_token;
        if (is("(") || is("[")) {
            if (!next() || !readOr(step))
                return false;
            if (!(token.startsWith(QLatin1Char(')')) || token.startsWith(QLatin1Char(']'))))
                return false;
            return next();
        }
        const int kind = m_calc.m_tokenKind;
        if (kind != CCaculate::TokText && !token.isEmpty() && inSet(token[0], "+-/%*()[]^!=<&|>"))
            return false;
        Step primary;
        primary.text = token;
        // Unlike that of an operator, this place is taken before the look-ahead token is read,
        // since the text parser also resolves a variable or call before it moves on.
        primary.place = place();
        // A variable or a call that fails leaves the token text as it made it.
        primary.place.tokenSet = false;
        switch (kind) {
        case CCaculate::TokName:
            if (token.isEmpty()) {
                primary.kind = CCompiledFormula::StepEnd;
            } else if (token.startsWith(QLatin1Char('#'))) {
                if (!isWord(QStringView(token).mid(1)))
                    return false;
                primary.kind = CCompiledFormula::StepVariable;
                // What the module's variable does to the token text stays until a token sets it.
                m_tokenSet = false;
            } else {
                primary.kind = CCompiledFormula::StepText;
            }
            break;
        case CCaculate::TokCall:
            readCall(primary);
            m_tokenSet = false;
            break;
        case CCaculate::TokNumber:
            primary.kind = CCompiledFormula::StepNumber;
            break;
        default:
            primary.kind = CCompiledFormula::StepText;
            break;
        }
        step = add(std::move(primary));
        return next();
    }
    // A call: iif() and the one-argument mathematical functions with their arguments read, any
    // other as its name and argument text.
    static void readCall(Step& call)
    {
        call.kind = CCompiledFormula::StepCall;
        call.nameOk = CCaculate::SplitCall(call.text, call.name, call.args);
        if (!call.nameOk || !CCaculate::IsBuiltinFunction(call.name))
            return;
        const int count = CountFormulaArgs(call.args);
        const int math = CCaculate::MathFunctionIndex(call.name);
        const bool iif = call.name == QLatin1String("iif");
        // With another number of arguments the call stays a StepCall and goes to EvaluateSplitCall
        // as text. The formula still counts as read, and a complaint comes only when the call is
        // evaluated.
        if (!((math >= 0 && count == 1) || (iif && count == 3)))
            return;
        call.kind = iif ? CCompiledFormula::StepIif : CCompiledFormula::StepMath;
        call.function = math;
        for (int i = 0; i < count; ++i) {
            const QString argument = GetFormulaArg(call.args, i);
            // Each argument is read as a formula of its own, to any depth. One that cannot be read
            // falls back to its text alone, so iif(1,5,2**3) still gives 5, because the third
            // argument is never evaluated.
            call.arguments.append(std::make_shared<const CCompiledFormula>(argument));
            call.blank.append(TrimChars(argument, kQoWhiteSpace).isEmpty());
        }
    }

    CCompiledFormula& m_out;
    CCaculate m_calc;
    // Evaluate starts with the token text cleared.
    bool m_tokenSet = true;
};

CCompiledFormula::CCompiledFormula(const QString& formula) : m_text(formula)
{
    CCompiledFormulaReader(*this).Read();
}

bool CCaculate::Evaluate(QString& result, int& type, const CCompiledFormula& formula)
{
    // The steps come from the raw text without any pre-pass, so they do not fit when preprocess is
    // on. A formula that could not be read takes the text route as well and reports its error
    // there.
    if (preprocess || !formula.IsRead())
        return Evaluate(result, type, formula.Text());
    BeginEvaluation(result, type);
    expressionText = formula.Text();
    m_pos = 0;
    const bool ok = EvaluateStep(formula, formula.m_root, result, type);
    // On success the token text and position are put where reading the text would have left them.
    // After a failure the failing step has already set them.
    if (ok) {
        if (formula.m_end.tokenSet)
            tokenText = formula.m_end.tokenText;
        m_pos = formula.m_end.position;
    }
    m_stopPos = m_pos;
    m_tokenKind = TokEnd;
    m_token = QString();
    return ok;
}

bool CCaculate::EvaluateArgument(const CCompiledFormula& argument, QString& value, int& type)
{
    std::unique_ptr<CCaculate> fresh;
    CCaculate* sub = nullptr;
    // A calculator kept for reuse is still enough for nested calls: an argument within an argument
    // is evaluated by sub, which keeps a calculator of its own.
    if (ReusesArgumentCalculator()) {
        if (!m_argumentCalculator)
            m_argumentCalculator = NewCalculator();
        sub = m_argumentCalculator.get();
    } else {
        fresh = NewCalculator();
        sub = fresh.get();
    }
    // The context is copied each time because a reused calculator still holds that of the previous
    // argument. preprocess must be off, or Evaluate would ignore the steps and parse the text
    // again.
    CopyContextTo(*sub);
    sub->preprocess = false;
    const bool ok = sub->Evaluate(value, type, argument);
    if (!ok)
        TakeErrorFrom(*sub);
    return ok;
}

bool CCaculate::EvaluateStep(const CCompiledFormula& formula, int index, QString& value, int& type)
{
    const CCompiledFormula::Step& step = formula.m_steps.at(index);
    // A failure reports where the reader would have stood.
    const auto failAt = [this, &step](int code) {
        // Code 0 keeps the error code that the called method has set and only moves the place.
        // Where the place has no token text, the one left by the variable or call remains.
        if (step.place.tokenSet)
            tokenText = step.place.tokenText;
        m_pos = step.place.position;
        return code ? Fail(code) : false;
    };
    switch (step.kind) {
    // In "5+" the right operand is missing, and the value stays the empty number that the caller
    // prepared.
    case CCompiledFormula::StepEnd:
        return true;
    case CCompiledFormula::StepNumber:
        value = step.text;
        type = QoFormulaNumber;
        return true;
    case CCompiledFormula::StepText:
        value = step.text;
        type = QoFormulaText;
        return true;
    case CCompiledFormula::StepVariable:
        // The name is set before the call so that a failing variable is named in the message,
        // unless GetVariable puts another text there.
        tokenText = step.text;
        return GetVariable(step.text, value, type) || failAt(0);
    case CCompiledFormula::StepCall:
        tokenText = step.text;
        return EvaluateSplitCall(step.name, step.args, step.nameOk, value, type) || failAt(0);
    case CCompiledFormula::StepMath: {
        // As CallBuiltin: the argument must be a number.
        tokenText = step.text;
        value.clear();
        type = QoFormulaNumber;
        QString argument;
        int argumentType = QoFormulaNumber;
        // EvaluateArgument has already taken over the error of the sub-calculator. Its position
        // counts within the argument, so failAt replaces it with the place just after the call in
        // this formula.
        if (!EvaluateArgument(*step.arguments.at(0), argument, argumentType))
            return failAt(0);
        if (argumentType != QoFormulaNumber)
            return failAt(-14);
        return ComputeMathFunction(step.function, StrToDouble(argument), value, type) || failAt(0);
    }
    case CCompiledFormula::StepIif: {
        // As CallBuiltin: only the chosen branch is evaluated.
        tokenText = step.text;
        value.clear();
        type = QoFormulaNumber;
        // A blank argument would evaluate as an empty number, so it is refused by its flag. The
        // branch is tested only once it is chosen: iif(1,5,) gives 5, but iif(0,5,) fails with
        // -11.
        if (step.blank.at(0))
            return failAt(-11);
        QString condition;
        int conditionType = QoFormulaNumber;
        if (!EvaluateArgument(*step.arguments.at(0), condition, conditionType))
            return failAt(0);
        if (conditionType != QoFormulaNumber)
            return failAt(-14);
        const int chosen = std::fabs(StrToDouble(condition)) > kZero ? 1 : 2;
        if (step.blank.at(chosen))
            return failAt(-11);
        return EvaluateArgument(*step.arguments.at(chosen), value, type) || failAt(0);
    }
    case CCompiledFormula::StepPrefix: {
        // A failing operand has recorded its own place. Passing through failAt here would
        // overwrite it with the place of this step.
        if (!EvaluateStep(formula, step.left, value, type))
            return false;
        if (type != QoFormulaNumber)
            return failAt(-14);
        value = unaryResult(step.text.at(0), StrToDouble(value));
        return true;
    }
    case CCompiledFormula::StepBinary: {
        if (!EvaluateStep(formula, step.left, value, type))
            return false;
        QString right;
        int rightType = QoFormulaNumber;
        if (!EvaluateStep(formula, step.right, right, rightType))
            return false;
        const QString& op = step.text;
        // These are the tests of ReadMultiply and ReadPower, made at the same point, after both
        // operands and before Combine. The limits must stay equal in both places, or a formula
        // would behave differently once it is read into steps.
        if (op == QLatin1String("/") || op == QLatin1String("%")) {
            const double divisor = std::fabs(StrToDouble(right));
            if ((op == QLatin1String("/") && divisor < kZero) || (op == QLatin1String("%") && divisor < 1.0000001))
                return failAt(-2);
        } else if (op == QLatin1String("^")) {
            if (std::fabs(StrToDouble(value)) < kZero && std::fabs(StrToDouble(right)) < kZero)
                return failAt(-10);
        }
        return Combine(op, value, type, right, rightType) || failAt(0);
    }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Extension interface

bool CCaculate::GetVariable(const QString&, QString&, int&)
{
    // The base class has no variables, so each "#" name fails here with -6 until a subclass
    // overrides this. CallFunction does the same for functions with -7.
    return Fail(-6);
}

bool CCaculate::CallFunction(const QString&, const QString&, QString&, int&)
{
    return Fail(-7);
}

void CCaculate::CopyContextTo(CCaculate&) const { }

void CCaculate::TakeErrorFrom(const CCaculate& source)
{
    // The code is taken in any case, but the texts only when they are filled, so the name of the
    // call stays in the message if the sub-calculator has no token text. The position is not taken
    // over.
    errorCode = source.errorCode;
    if (!source.tokenText.isEmpty())
        tokenText = source.tokenText;
    if (!source.blockText.isEmpty())
        blockText = source.blockText;
}

bool CCaculate::PrepareDefaults()
{
    return true;
}

std::unique_ptr<CCaculate> CCaculate::NewCalculator() const
{
    // A subclass with its own variables or functions must return its own kind here. Otherwise its
    // arguments run in a plain calculator, where GetVariable and CallFunction fail.
    return std::make_unique<CCaculate>();
}

// ---------------------------------------------------------------------------------------------
// Argument helpers

int CountFormulaArgs(const QString& args)
{
    // A list of blanks has no arguments, but a blank between commas counts: "1,," has three.
    if (TrimChars(args, kQoWhiteSpace).isEmpty())
        return 0;
    int count = 1;
    int depth = 0;
    bool quoted = false;
    // Only commas outside quotes and brackets separate: a,f(b,c),"d,e" has three arguments.
    for (const QChar c : args) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('(') || c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char(']'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0)
            ++count;
    }
    return count;
}

QString GetFormulaArg(const QString& args, int index, int* start, int* end)
{
    int current = 0;
    int depth = 0;
    bool quoted = false;
    qsizetype first = 0;
    const qsizetype n = args.size();
    // The loop runs one step past the last character so that the end of the text closes the last
    // argument. For "a,f(b,c)" and index 1 the comma at 1 sets first to 2, the inner comma is
    // skipped at depth 1, and the end at 8 returns "f(b,c)".
    for (qsizetype i = 0; i <= n; ++i) {
        const QChar c = i < n ? args[i] : QChar();
        const bool ends = i == n || (!quoted && depth == 0 && c == QLatin1Char(','));
        if (ends) {
            if (current == index) {
                if (start)
                    *start = int(first);
                if (end)
                    *end = int(i);
                return args.mid(first, i - first);
            }
            ++current;
            first = i + 1;
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('(') || c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char(']'))
            --depth;
    }
    // -1 marks an index past the last argument. An empty argument gets a real range instead: in
    // "a," the one at index 1 starts and ends at 2.
    if (start)
        *start = -1;
    if (end)
        *end = -1;
    return QString();
}

bool CCaculate::EvalSub(const QString& text, QString& value, int* type, bool numberMode, bool withPreprocess)
{
    // The work is done in a separate calculator because this one may be in the middle of a
    // formula, and its expression text, position and current token must survive.
    std::unique_ptr<CCaculate> sub = NewCalculator();
    CopyContextTo(*sub);
    sub->preprocess = withPreprocess;
    bool ok = false;
    if (numberMode) {
        // In number mode value is written only on success and type is left alone. In the other
        // mode both are reset as soon as the evaluation starts.
        double number = 0.0;
        ok = sub->EvaluateNumber(text, number);
        if (ok)
            value = DoubleToText(number);
    } else {
        int localType = QoFormulaNumber;
        ok = sub->Evaluate(value, type ? *type : localType, text);
    }
    if (!ok)
        TakeErrorFrom(*sub);
    return ok;
}

bool CCaculate::EvalArg(const QString& args, int index, QString& value, int& type)
{
    // An index past the last argument gives an empty text, which evaluates without error to an
    // empty number. A missing argument therefore has to be caught beforehand with CheckArgCount or
    // CheckArgRange.
    return EvalSub(GetFormulaArg(args, index), value, &type, false, false);
}

bool CCaculate::CheckArgCount(const QString& args, int count)
{
    return CheckArgRange(args, count, count);
}

bool CCaculate::CheckArgRange(const QString& args, int minimum, int maximum)
{
    const int count = CountFormulaArgs(args);
    // Both bounds are inclusive: with 1 to 2 allowed, no argument fails with -11 and three fail
    // with -12.
    if (count < minimum)
        return Fail(-11);
    if (count > maximum)
        return Fail(-12);
    return true;
}
