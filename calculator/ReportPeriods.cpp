/*
 * Turns period codes such as "N2024\Y03\R05" into display names and into the bounds of the period.
 * The pieces run from year to finer unit, each a letter followed by a number. The naming functions
 * look at the last piece alone, while DecodeReportPeriod reads up to three pieces and fills six
 * texts.
 */
#include "calculator/ReportPeriods.h"

#include "foundation/util/CharClass.h"
#include "foundation/util/DateText.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TextPieces.h"

namespace {

// The n-th character (from 0) of the word, or "" outside it.
QString charOf(const char16_t* word, int n)
{
    const QString w = QString::fromUtf16(word);
    // The range check lets callers pass number minus one unchecked; a bad number simply drops the
    // prefix.
    return n >= 0 && n < w.size() ? QString(w[n]) : QString();
}

QString twoDigits(int value)
{
    return ZeroPadInt(value, 2);
}

} // namespace

QChar GetPeriodLetter(int kind)
{
    // The order of the letters is the numbering of kinds, so moving one changes what every kind
    // number means.
    static const char letters[] = "NYJBRXC";
    return kind >= 0 && kind < 7 ? QChar(QLatin1Char(letters[kind])) : QChar();
}

QString GetPeriodName(const QString& code)
{
    // Without a backslash lastIndexOf gives -1, so the whole code is taken.
    const QString part = code.mid(code.lastIndexOf(u'\\') + 1);
    if (part.isEmpty())
        return QString();
    // Zero-based for charOf: "B2" gives 1, which picks the second character.
    const int n = StrToInt(part.mid(1)) - 1;
    switch (part[0].unicode()) {
    case u'N':
        return QStringLiteral("年");
    case u'Y':
        return QStringLiteral("月");
    case u'J':
        return QStringLiteral("季");
    case u'R':
        return QStringLiteral("日");
    case u'B':
        return charOf(u"上下", n) + QStringLiteral("半年");
    case u'X':
        return charOf(u"上中下", n) + QStringLiteral("旬");
    case u'C':
        return charOf(u"上下", n) + QStringLiteral("半月");
    default:
        return QString();
    }
}

QString GetPeriodKindName(int kind, int index)
{
    const QChar letter = GetPeriodLetter(kind);
    if (letter.isNull())
        return QString();
    QString code(letter);
    // Index counts from 0 and the code from 1, so index 0 becomes "01"; a negative index names the
    // kind without a number.
    if (index >= 0)
        code += twoDigits(index + 1);
    return GetPeriodName(code);
}

bool DecodeReportPeriod(QStringList& out, const QString& code)
{
    // The entries are year start, month or period start, period start, period end, last day and
    // caption. The first four are written as year, yyyymm or yyyymmdd to suit the period. On
    // failure all six remain empty.
    out = QStringList(6);
    const QString first = GetDelimitedField(code, 0, u'\\');
    if (!first.startsWith(u'N') || !IsAllDigits(first.mid(1)) || first.size() < 2)
        return false;
    const int y = StrToInt(first.mid(1));
    const QString t = GetDelimitedField(code, 1, u'\\');
    const QString u = GetDelimitedField(code, 2, u'\\');
    const QString ys = QString::number(y);
    const QChar tl = t.isEmpty() ? QChar() : t[0];
    // A missing or other second piece means the whole year.
    if (tl != u'Y' && tl != u'J' && tl != u'B') {
        out[0] = out[1] = out[2] = out[3] = ys;
        out[4] = MakeDateCode(y, 12, 31);
        out[5] = FormatDateText(ys);
        return true;
    }
    const QChar ul = u.isEmpty() ? QChar() : u[0];
    if (ul == u'R' || ul == u'X' || ul == u'C') {
        const int m = StrToInt(t.mid(1));
        const int k = StrToInt(u.mid(1));
        // Kept as the code's own digits because it is joined into dates; it needs its leading zero
        // for an eight-digit result.
        const QString month = t.mid(1);
        out[0] = ys + QStringLiteral("0101");
        out[1] = ys + month + QStringLiteral("01");
        if (ul == u'R') {
            out[2] = out[3] = out[4] = ys + month + u.mid(1);
            out[5] = FormatDateText(out[2]);
        } else if (ul == u'X') {
            // The tens digit is k - 1, so parts 1, 2 and 3 start on 01, 11 and 21.
            out[2] = ys + month + QString::number(k - 1) + u'1';
            // The third part ends with the month: for February 2024 it runs from 20240221 to
            // 20240229.
            const int last = k <= 2 ? 10 * k : DaysInMonth(y, m);
            out[3] = out[4] = QString::number(y * 10000 + m * 100 + last);
            out[5] = QStringLiteral("%1年%2月%3旬").arg(y).arg(month, charOf(u"上中下", k - 1));
        } else {
            // 15k - 14 gives day 1 for the first half and 16 for the second.
            out[2] = QString::number(y * 10000 + m * 100 + 15 * k - 14);
            const int last = k == 1 ? 15 : DaysInMonth(y, m);
            out[3] = out[4] = QString::number(y * 10000 + m * 100 + last);
            out[5] = QStringLiteral("%1年%2月%3半月").arg(y).arg(month, k == 1 ? QStringLiteral("上") : QStringLiteral("下"));
        }
        return true;
    }
    const int n = StrToInt(t.mid(1));
    out[0] = ys + QStringLiteral("01");
    if (tl == u'Y') {
        out[1] = out[2] = out[3] = ys + t.mid(1);
        out[4] = MakeDateCode(y, n, DaysInMonth(y, n));
        out[5] = FormatDateText(out[1]);
    } else if (tl == u'J') {
        // Quarter 2 of 2024 gives 202404 here and 202406 as its end.
        out[1] = out[2] = QString::number(y * 100 + 3 * n - 2);
        out[3] = QString::number(y * 100 + 3 * n);
        out[4] = MakeDateCode(y, 3 * n, DaysInMonth(y, 3 * n));
        out[5] = QStringLiteral("%1年%2季度").arg(y).arg(n);
    } else {
        // Half-year 2 of 2024 runs from 202407 to 202412.
        out[1] = out[2] = QString::number(y * 100 + 6 * n - 5);
        out[3] = QString::number(y * 100 + 6 * n);
        out[4] = MakeDateCode(y, 6 * n, DaysInMonth(y, 6 * n));
        out[5] = QStringLiteral("%1年%2半年").arg(y).arg(n == 1 ? QStringLiteral("上") : QStringLiteral("下"));
    }
    return true;
}
