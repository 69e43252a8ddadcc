#pragma once

#include <QString>

#include <memory>

class CCompiledFormula;
class CCompiledFormulaReader;

// Value types of formula results.
enum QoFormulaType : int {
    QoFormulaNumber = 4,  // a number text, or the empty text that reads as 0
    QoFormulaText = 5,
    QoFormulaEmpty = 100, // nothing left to evaluate after the pre-passes
};

// The formula evaluator every module uses. A formula is one expression: numbers, quoted
// texts, operators, brackets, "#" variables, bare words and function calls. It is read by a
// recursive-descent reader that computes while it reads; values are texts with a type, and
// every computed number is written back as text (DoubleToText) before the next operation,
// so stored formulas keep giving the figures they always gave.
//
// Modules derive their own calculators and override the virtual operations to add variables
// and functions. A function's arguments are evaluated lazily, each by a fresh calculator of
// the caller's own class (NewCalculator) that has received the caller's context.
class CCaculate {
public:
    CCaculate() = default;
    virtual ~CCaculate() = default;
    CCaculate(const CCaculate&) = delete;
    CCaculate& operator=(const CCaculate&) = delete;

    // Evaluates the formula into a value text and its type. On failure errorCode is set and
    // GetError explains it; the value is then meaningless.
    bool Evaluate(QString& result, int& type, const QString& formula);
    // Evaluate of a formula read once beforehand: the same value, type and failure as of its
    // text. With the pre-passes on it is evaluated from its text.
    bool Evaluate(QString& result, int& type, const CCompiledFormula& formula);
    // Evaluate, then the value must be a number (-14 otherwise).
    bool EvaluateNumber(const QString& formula, double& value);
    // Whether name is one of the functions every calculator knows before a module's own.
    static bool IsBuiltinFunction(const QString& name);

    // The last failure: its code, the message (prefixed by the token that was read last) and
    // the number of characters read up to the failure. False when the last evaluation did not
    // fail.
    virtual bool GetError(int& code, QString& message, int& position) const;
    // The value of a "#" variable; the name arrives with its "#". The base knows none (-6).
    virtual bool GetVariable(const QString& name, QString& value, int& type);
    // A function that is not built in; args is the raw text between the brackets. The base
    // knows none (-7).
    virtual bool CallFunction(const QString& name, const QString& args, QString& value, int& type);
    // Gives a calculator that will evaluate an argument what this one's variables and
    // functions depend on. The base has nothing to give.
    virtual void CopyContextTo(CCaculate& target) const;
    // Takes the failure of an argument's calculator over: its code, and its token and block
    // texts when they are not empty.
    virtual void TakeErrorFrom(const CCaculate& source);
    // Computes a module's default context once before a run of evaluations.
    virtual bool PrepareDefaults();
    // A new, empty calculator of this object's own class. Every derived calculator overrides
    // it, or its functions and variables would not be known inside arguments.
    virtual std::unique_ptr<CCaculate> NewCalculator() const;
    // Whether a calculator of this class that evaluated an argument evaluates the next one as a
    // new calculator would, once CopyContextTo gave it the context again: the arguments of a
    // formula read beforehand are then evaluated by one calculator kept for them rather than a
    // new one each. False unless a module's calculator says so.
    virtual bool ReusesArgumentCalculator() const { return false; }

    // The pre-passes. StripLineComments removes a "//" comment and everything after it;
    // StripFormulaBlocks removes "/* */" comments (mode 0) or "{ }" blocks (mode 1, the last
    // block's text staying in blockText). Both skip what stands inside quotes and fail with
    // -13 on an unterminated quote.
    bool StripLineComments(QString& text);
    bool StripFormulaBlocks(QString& text, int mode);
    // Trims the text and takes a leading selector "n:" or "nn:" off it; 0 when there is none.
    static int TakeFormulaSelector(QString& text);

    // Argument helpers for functions. EvalSub evaluates a text in a new calculator of this
    // class with this one's context; in number mode the value is the number text of the
    // result and type is left alone. A failure is taken over into this calculator.
    bool EvalSub(const QString& text, QString& value, int* type, bool numberMode, bool withPreprocess);
    // The argument of that index, evaluated in text mode without pre-passes.
    bool EvalArg(const QString& args, int index, QString& value, int& type);
    // The argument count is exactly count, or within the bounds; -11 too few, -12 too many.
    bool CheckArgCount(const QString& args, int count);
    bool CheckArgRange(const QString& args, int minimum, int maximum);

    int errorCode = 0;
    // The last operator, name or call read; it prefixes error messages.
    QString tokenText;
    // The text of the last "{ }" block the pre-pass removed.
    QString blockText;
    // Apply the three pre-passes before reading.
    bool preprocess = false;
    // Evaluate only a formula whose selector is wantedSelector.
    bool useSelector = false;
    int wantedSelector = 0;
    // The selector found at the head of the last formula.
    int formulaSelector = 0;
    // The formula being read, after the pre-passes.
    QString expressionText;

private:
    friend class CCompiledFormulaReader;

    enum TokenKind { TokEnd = 0, TokOperator = 1, TokName = 2, TokCall = 3, TokNumber = 4, TokText = 5 };

    // What every evaluation starts from: no value, no failure, nothing of the formula before.
    void BeginEvaluation(QString& result, int& type);
    bool NextToken();
    bool Fail(int code);
    bool IsOperator(const char* op) const;
    bool ReadOr(QString& value, int& type);
    bool ReadCompare(QString& value, int& type);
    bool ReadAdd(QString& value, int& type);
    bool ReadMultiply(QString& value, int& type);
    bool ReadPower(QString& value, int& type);
    bool ReadPrefix(QString& value, int& type);
    bool ReadPrimary(QString& value, int& type);
    bool Combine(const QString& op, QString& left, int& leftType, const QString& right, int rightType);

    // The built-in functions, then CallFunction.
    bool EvaluateCall(const QString& call, QString& value, int& type);
    // The name and the argument text of a call token; false when the name holds a character
    // no function name has.
    static bool SplitCall(const QString& call, QString& name, QString& args);
    bool EvaluateSplitCall(const QString& name, const QString& args, bool nameOk, QString& value, int& type);
    // The index of a one-argument mathematical function among the built-ins, -1 for another name.
    static int MathFunctionIndex(const QString& name);
    // The value of that mathematical function of x, or its domain failure.
    bool ComputeMathFunction(int index, double x, QString& value, int& type);
    // One step of a formula read beforehand (see CCompiledFormula) and what it stands on.
    bool EvaluateStep(const CCompiledFormula& formula, int step, QString& value, int& type);
    // A read argument of a built-in, evaluated as EvalSub evaluates its text.
    bool EvaluateArgument(const CCompiledFormula& argument, QString& value, int& type);
    bool CallBuiltin(const QString& name, const QString& args, QString& value, int& type, bool& known);
    bool EvalNumberArg(const QString& args, int index, double& number, QString* text = nullptr);

    std::unique_ptr<CCaculate> m_argumentCalculator; // see ReusesArgumentCalculator
    qsizetype m_pos = 0;
    qsizetype m_stopPos = 0;
    QString m_token;
    int m_tokenKind = TokEnd;
    int m_depth = 0;
};

// Number of arguments in an argument text: commas outside quotes and at bracket depth 0
// separate them; a blank text has none.
int CountFormulaArgs(const QString& args);
// The untrimmed text of the argument of that index; start receives its first position (-1
// when there are fewer arguments) and end the position of the comma that ends it.
QString GetFormulaArg(const QString& args, int index, int* start = nullptr, int* end = nullptr);

