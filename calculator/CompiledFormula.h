#pragma once

#include <QList>
#include <QString>

#include <memory>

class CCaculate;

// A formula read once into the steps the calculator takes on it, for a formula evaluated on
// many rows (an analysis table's column): CCaculate::Evaluate of it gives the value, the type,
// the failure and its message of Evaluate of the text, without reading the text again.
//
// The steps are read by the calculator's own token reader and in the order of its grammar.
// The arguments of iif() and of the one-argument mathematical functions are read once too and
// evaluated, as the calculator evaluates them, by a new calculator of the caller's class that
// received the caller's context; every other call hands its argument text to the functions as
// written. A text that fails to read, or reads only part of the way, keeps no steps: it is
// evaluated from its text every time, so that where it fails, and what it computed before,
// stay exactly those of the text.
class CCompiledFormula {
public:
    CCompiledFormula() = default;
    explicit CCompiledFormula(const QString& formula);

    const QString& Text() const { return m_text; }
    // Whether the text was read into steps (else it is evaluated from its text).
    bool IsRead() const { return m_root >= 0; }

private:
    friend class CCaculate;
    friend class CCompiledFormulaReader;

    enum StepKind { StepEnd, StepNumber, StepText, StepVariable, StepCall, StepMath, StepIif, StepPrefix, StepBinary };

    // Where the calculator's reader stood when the step was taken: the last token text it had
    // set (whether a token after the last call set one) and its position, as a failure there
    // reports them.
    struct ReaderPlace {
        QString tokenText;
        bool tokenSet = false;
        qsizetype position = 0;
    };

    struct Step {
        StepKind kind = StepEnd;
        QString text;      // literal, variable name, operator, or the call's token
        QString name;      // call: the function's name and its argument text
        QString args;
        bool nameOk = true;
        int function = 0;  // Math: the function's index
        int left = -1;     // Prefix, Binary: the operand steps
        int right = -1;
        ReaderPlace place;
        // Math: the argument; Iif: the condition and the two branches, each with whether it is blank.
        QList<std::shared_ptr<const CCompiledFormula>> arguments;
        QList<bool> blank;
    };

    QString m_text;
    QList<Step> m_steps;
    int m_root = -1;
    ReaderPlace m_end; // where the reader stands after the formula
};
