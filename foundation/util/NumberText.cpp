#include "foundation/util/NumberText.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

namespace {

// Room for the fixed-point digits of any double with the decimals: the largest has 309
// integer digits. The usual decimals fit on the stack, so that formatting a table of amounts
// does not allocate for every cell.
class FixedDigits {
public:
    explicit FixedDigits(int decimals)
    {
        if (size_t(330 + decimals) > m_size) {
            m_heap.resize(size_t(330 + decimals));
            m_data = m_heap.data();
            m_size = m_heap.size();
        }
    }
    FixedDigits(const FixedDigits&) = delete;
    FixedDigits& operator=(const FixedDigits&) = delete;
    // The digits of a finite value; the end of what was written.
    char* Write(double value, int decimals)
    {
        return std::to_chars(m_data, m_data + m_size, value, std::chars_format::fixed, decimals).ptr;
    }
    char* Data() { return m_data; }

private:
    char m_local[512];
    std::string m_heap;
    char* m_data = m_local;
    size_t m_size = sizeof m_local;
};

// Fixed-point text with a "." decimal point. The C library's printf family follows the
// process locale (Qt sets it from the environment), so it cannot be used for stored texts.
QString fixedText(double value, int decimals)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    FixedDigits digits(decimals);
    const char* end = digits.Write(value, decimals);
    return QString::fromLatin1(digits.Data(), qsizetype(end - digits.Data()));
}

} // namespace

bool IsNumberText(const QString& text, int maxIntDigits, int maxDecimals)
{
    if (text.indexOf(QLatin1Char('-'), 1) >= 0)
        return false;
    QStringView s(text);
    if (!s.isEmpty() && (s.front() == QLatin1Char('+') || s.front() == QLatin1Char('-')))
        s = s.mid(1);
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    if (dot >= 0 && maxDecimals == 0)
        return false;
    QStringView intPart = dot < 0 ? s : s.left(dot);
    QStringView decimals = dot < 0 ? QStringView() : s.mid(dot + 1);
    for (QChar c : intPart)
        if (!IsAsciiDigit(c))
            return false;
    for (QChar c : decimals)
        if (!IsAsciiDigit(c))
            return false;
    while (!intPart.isEmpty() && intPart.front() == QLatin1Char('0'))
        intPart = intPart.mid(1);
    if (maxIntDigits > 0 && intPart.size() > maxIntDigits)
        return false;
    while (!decimals.isEmpty() && decimals.back() == QLatin1Char('0'))
        decimals.chop(1);
    return maxDecimals < 1 || maxDecimals >= decimals.size();
}

double StrToDouble(const QString& text)
{
    if (!IsNumberText(text, -1, -1))
        return 0.0;
    // A number text is ASCII: its characters are copied as they are, on the stack when short.
    QVarLengthArray<char, 64> bytes(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = char(text.at(i).unicode());
    const char* begin = bytes.constData();
    const char* const end = begin + bytes.size();
    bool negative = false;
    if (begin != end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
    }
    double value = 0.0;
    const auto res = std::from_chars(begin, end, value);
    if (res.ec == std::errc::result_out_of_range) {
        // Too many digits for a double: huge when any integer digit is not zero, else tiny.
        const char* const dot = std::find(begin, end, '.');
        const bool huge = std::any_of(begin, dot, [](char c) { return c != '0'; });
        value = huge ? HUGE_VAL : 0.0;
    } else if (res.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

int StrToInt(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || !IsNumberText(t, -1, -1))
        return 0;
    qsizetype i = 0;
    bool negative = false;
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')) {
        negative = t[0] == QLatin1Char('-');
        i = 1;
    }
    qint64 value = 0;
    const qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
    for (; i < t.size() && IsAsciiDigit(t[i]); ++i) {
        value = value * 10 + (t[i].unicode() - '0');
        if (value > limit)
            value = limit;
    }
    if (negative)
        value = -value;
    return int(qBound(qint64(std::numeric_limits<int>::min()), value, qint64(std::numeric_limits<int>::max())));
}

QString DoubleToText(double value)
{
    return SumText(6, value);
}

bool SumTextUnits(int decimals, double value, double& whole)
{
    // The value is rounded as RoundDecimal rounds it, to a whole number of the last decimal's
    // units; below 10^15 of them the fixed text of the rounded value has that number's digits.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    if (decimals < 0 || decimals >= int(std::size(kPowers)) || !std::isfinite(value))
        return false;
    const double scaled = value * kPowers[decimals];
    if (!(std::fabs(scaled) < 1e15))
        return false;
    whole = std::round(scaled);
    return true;
}

QString SumText(int decimals, double value)
{
    double whole = 0;
    if (!SumTextUnits(decimals, value, whole))
        return FormatNumberPrefixed(0, 0, decimals, false, QString(), value).remove(u',');
    // A value that rounds to zero is a blank field.
    if (whole == 0)
        return QString();
    quint64 units = quint64(std::fabs(whole));
    char digits[24];
    int n = 0;
    // The decimals without their trailing zeros, then the integer digits (at least one).
    int shownDecimals = decimals;
    while (shownDecimals > 0 && units % 10 == 0) {
        units /= 10;
        --shownDecimals;
    }
    for (int i = 0; i < shownDecimals; ++i) {
        digits[n++] = char('0' + units % 10);
        units /= 10;
    }
    if (shownDecimals > 0)
        digits[n++] = '.';
    do {
        digits[n++] = char('0' + units % 10);
        units /= 10;
    } while (units);
    if (whole < 0)
        digits[n++] = '-';
    QString text(n, Qt::Uninitialized);
    QChar* to = text.data();
    for (int i = n - 1; i >= 0; --i)
        *to++ = QLatin1Char(digits[i]);
    return text;
}

QString IntToText(int value)
{
    return FormatIntPrefixed(value, 6, QString()).remove(QLatin1Char(','));
}

double RoundDecimal(int decimals, double value)
{
    // The powers of ten a double holds exactly, as std::pow gives them but without its cost:
    // amounts are rounded once for every sum and every cell.
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double scale = decimals >= 0 && decimals < int(std::size(kPowers)) ? kPowers[decimals] : std::pow(10.0, decimals);
    const double scaled = value * scale;
    // From 2^52 on every double is a whole number already; scaling back would only lose bits
    // (or turn an overflow into infinity).
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0)
        return value;
    return std::round(scaled) / scale;
}

void FormatNumber(QString& out, int width, int minDecimals, int maxDecimals, bool showZero, double value)
{
    width = width == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : std::abs(width);
    minDecimals = std::max(minDecimals, 0);
    maxDecimals = std::max(maxDecimals, minDecimals);

    // The digits are written into one buffer, once to round and once to show.
    FixedDigits digits(maxDecimals);
    char* const buf = digits.Data();

    // A shown zero: also a value that only rounds to zero, which would otherwise come out
    // blank although zeros were asked to show. The value is rounded through its text, so that
    // the sign test sees exactly what will be shown (a value that is no number reads as 0).
    double rounded = 0.0;
    double written = std::numeric_limits<double>::quiet_NaN();
    const char* writtenEnd = buf;
    if (const double r = RoundDecimal(maxDecimals, value); std::isfinite(r)) {
        writtenEnd = digits.Write(r, maxDecimals);
        written = r;
        std::from_chars(buf, writtenEnd, rounded);
    }
    const bool zero = std::fabs(value) < 1e-6 || std::fabs(rounded) <= 1e-7;
    if (showZero && zero) {
        QString t = fixedText(std::fabs(value) < 1e-6 ? value : 0.0, minDecimals);
        if (t.startsWith(QLatin1Char('-'))) {
            bool allZero = true;
            for (qsizetype i = 1; i < t.size() && allZero; ++i)
                allZero = t[i] == QLatin1Char('0') || t[i] == QLatin1Char('.');
            if (allZero)
                t.remove(0, 1);
        }
        out = t.rightJustified(width, QLatin1Char(' '));
        return;
    }

    const double v = rounded;
    const int sign = v > 1e-7 ? 1 : (v < -1e-7 ? -1 : 0);
    if (sign == 0) {
        out = QString(width, QLatin1Char(' '));
        return;
    }

    // The digits of the rounded value are those written to round it whenever reading them
    // gave that very value back, as it does but for the largest ones.
    const char* end = nullptr;
    if (v == written) {
        end = writtenEnd;
        if (v < 0) {
            std::memmove(buf, buf + 1, size_t(end - buf - 1));
            --end;
        }
    } else {
        end = digits.Write(std::fabs(v), maxDecimals);
    }
    qsizetype length = qsizetype(end - buf);
    const char* const point = std::find<const char*>(buf, end, '.');
    const qsizetype intDigits = qsizetype(point - buf);
    for (int drop = maxDecimals - minDecimals; drop > 0 && length > 0 && buf[length - 1] == '0'; --drop)
        --length;
    if (length > 0 && buf[length - 1] == '.')
        --length;

    const qsizetype signWidth = sign < 0 ? 1 : 0;
    if (width > 0 && width < length + signWidth) {
        out = QString(width, QLatin1Char('*'));
        return;
    }

    const qsizetype separators = (intDigits - 1) / 3;
    if (width > 0 && width < length + signWidth + separators) {
        out = QString::fromLatin1(buf, length).rightJustified(width, QLatin1Char(' '));
        if (sign < 0)
            out[width - length - 1] = QLatin1Char('-');
        return;
    }

    QString r(signWidth + separators + length, Qt::Uninitialized);
    QChar* to = r.data();
    if (sign < 0)
        *to++ = QLatin1Char('-');
    for (qsizetype i = 0; i < length; ++i) {
        if (i > 0 && i < intDigits && (intDigits - i) % 3 == 0)
            *to++ = QLatin1Char(',');
        *to++ = QLatin1Char(buf[i]);
    }
    out = width > r.size() ? r.rightJustified(width, QLatin1Char(' ')) : r;
}

QString FormatNumberPrefixed(int width, int minDecimals, int maxDecimals, bool showZero, const QString& prefix,
                             double value)
{
    QString text;
    FormatNumber(text, width, minDecimals, maxDecimals, showZero, value);
    if (!prefix.isEmpty()) {
        const QString number = text.trimmed();
        if (!number.isEmpty())
            return prefix + number;
    }
    return text;
}

QString FormatIntPrefixed(int value, int maxDecimals, const QString& prefix)
{
    return FormatNumberPrefixed(0, 0, maxDecimals, false, prefix, double(value));
}

bool FormatZeroPadInt(QString& out, int value, int width, bool keepZero)
{
    const qint64 magnitude = qAbs(qint64(value));
    if (magnitude == 0 && !keepZero) {
        out.clear();
        return false;
    }
    bool ok = value >= 0;
    QString t = QString::number(magnitude);
    width = std::max(width, 0);
    if (t.size() > width) {
        t = t.right(width);
        ok = false;
    } else {
        t = t.rightJustified(width, QLatin1Char('0'));
    }
    out = t;
    return ok;
}

QString ZeroPadInt(int value, int width)
{
    QString text;
    FormatZeroPadInt(text, value, width, true);
    return text;
}

bool PadLeftWithZeros(QString& text, int width, bool allowAllZero)
{
    if (text.size() > width)
        return false;
    text = text.rightJustified(width, QLatin1Char(' '));
    text.replace(QLatin1Char(' '), QLatin1Char('0'));
    if (allowAllZero)
        return true;
    for (QChar c : std::as_const(text))
        if (c != QLatin1Char('0'))
            return true;
    return false;
}

QString ZeroPadText(const QString& text, int width)
{
    QString padded = text;
    PadLeftWithZeros(padded, width, true);
    return padded;
}
