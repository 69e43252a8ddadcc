/*
 * Holds the one set of application services the grid calls, and a small calculator for arithmetic
 * text. The calculator descends from Sum() through Product() to Factor(), which gives * and /
 * precedence over + and -, and brackets lead back to Sum(). The methods share m_pos, which moves
 * forward only.
 */
#include "controls/grid/GridHost.h"

#include <cmath>

namespace {
CQoGridHost g_host;

// Recursive descent over the expression text; pos walks the characters.
class Arithmetic {
public:
    explicit Arithmetic(const QString& text) : m_text(text) {}

    // Text left over after a complete sum is an error, so "2 3" fails, and so does a result that
    // overflowed to infinity.
    bool Evaluate(double& value)
    {
        if (!Sum(value))
            return false;
        SkipBlanks();
        return m_pos == m_text.size() && std::isfinite(value);
    }

private:
    void SkipBlanks()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }
    bool Peek(QChar c)
    {
        SkipBlanks();
        return m_pos < m_text.size() && m_text[m_pos] == c;
    }
    bool Sum(double& value)
    {
        if (!Product(value))
            return false;
        for (;;) {
            if (Peek('+') || Peek('-')) {
                const QChar op = m_text[m_pos++];
                double rhs = 0;
                if (!Product(rhs))
                    return false;
                // Folding from the left makes 10-4-3 come out as 3, not 9.
                value = op == '+' ? value + rhs : value - rhs;
            } else {
                return true;
            }
        }
    }
    bool Product(double& value)
    {
        if (!Factor(value))
            return false;
        for (;;) {
            if (Peek('*') || Peek('/')) {
                const QChar op = m_text[m_pos++];
                double rhs = 0;
                if (!Factor(rhs))
                    return false;
                if (op == '/' && rhs == 0)
                    return false;
                value = op == '*' ? value * rhs : value / rhs;
            } else {
                return true;
            }
        }
    }
    bool Factor(double& value)
    {
        // A sign binds to the factor behind it and may be repeated: 2*-3 gives -6 and --4 gives 4.
        if (Peek('-') || Peek('+')) {
            const QChar op = m_text[m_pos++];
            if (!Factor(value))
                return false;
            if (op == '-')
                value = -value;
            return true;
        }
        if (Peek('(')) {
            ++m_pos;
            if (!Sum(value) || !Peek(')'))
                return false;
            ++m_pos;
            return true;
        }
        SkipBlanks();
        const int start = m_pos;
        while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == '.'))
            ++m_pos;
        bool ok = false;
        value = m_text.mid(start, m_pos - start).toDouble(&ok);
        return ok;
    }

    QString m_text;
    qsizetype m_pos = 0;
};
} // namespace

CQoGridHost& GridHost() { return g_host; }

CQoGridHost SetGridHost(const CQoGridHost& host)
{
    CQoGridHost old = g_host;
    g_host = host;
    return old;
}

// On false, value may hold a partial result: "2+" leaves 2 in it.
bool EvaluateArithmetic(const QString& expression, double& value)
{
    value = 0;
    return Arithmetic(expression).Evaluate(value);
}
