/*
 * Writes amounts and date parts in Chinese capital numerals or full-width digits. The amount
 * functions first format the number to two decimals and drop the point, then work on the digit
 * string from left to right. AmountToChineseCapital gives each digit a unit through
 * ChineseDigitWithUnit, whereas the column variants write digits without units.
 */
#include "foundation/util/ChineseCapital.h"

#include "foundation/util/CharWidth.h"
#include "foundation/util/NumberText.h"

#include <cmath>
#include <cstdio>

namespace {

const QString kCapitalDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

QString capitalDigit(int digit)
{
    return digit >= 0 && digit <= 9 ? QString(kCapitalDigits[digit]) : QString();
}

// Positions count from the yuan digit as 0. Ten, hundred and thousand repeat in each group of
// four, and anything above 11 or below -2 has no unit.
QString unitOfPosition(int position)
{
    switch (position) {
    case -2: return QStringLiteral("分");
    case -1: return QStringLiteral("角");
    case 0: return QStringLiteral("元");
    case 1: case 5: case 9: return QStringLiteral("拾");
    case 2: case 6: case 10: return QStringLiteral("佰");
    case 3: case 7: case 11: return QStringLiteral("仟");
    case 4: return QStringLiteral("万");
    case 8: return QStringLiteral("亿");
    default: return QString();
    }
}

} // namespace

void ChineseDigitWithUnit(int digit, int position, QString& text)
{
    text = digit == 0 ? QString() : capitalDigit(digit);
    // Positions 0, 4 and 8 close a group of four, so their unit is written even after a zero. The
    // remainders for -1 and -2 are not zero, so a zero jiao or fen writes nothing.
    if (digit != 0 || position % 4 == 0)
        text += unitOfPosition(position);
}

QString AmountToChineseCapital(double amount)
{
    const QString sign = amount < -0.009 ? QStringLiteral("负") : QString();
    const double absolute = std::fabs(amount);
    if (absolute < 0.005)
        return QStringLiteral("零元整");
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2lf", absolute);
    const QString digits = QString::fromLatin1(buffer).remove(u'.');
    const int n = int(digits.size());

    QString capital;
    for (int i = 0; i < n; ++i) {
        const int digit = digits[i].unicode() - u'0';
        // The last two digits are decimals: 12.34 becomes "1234" with n = 4, giving positions 1,
        // 0, -1 and -2.
        const int position = n - i - 3;
        // The only leading zero is the yuan digit of an amount below 1; skipping it makes 0.50
        // read 伍角整.
        if (digit == 0 && i == 0)
            continue;
        // The zero is written when the next non-zero digit arrives, so a run of zeros gives a
        // single 零 and trailing zeros give none.
        if (digit != 0 && i > 0 && digits[i - 1] == u'0' && !capital.isEmpty())
            capital += QStringLiteral("零");
        QString part;
        ChineseDigitWithUnit(digit, position, part);
        capital += part;
    }
    // With an empty 万 group both group units meet: 100000000 first gives 壹亿万元, which becomes 壹亿元.
    capital.replace(QStringLiteral("亿万"), QStringLiteral("亿"));
    if (digits.endsWith(u'0'))
        capital += QStringLiteral("整");
    return sign + capital;
}

QString YearToCapital(const QString& year)
{
    if (year.size() != 4)
        return QString();
    QString text;
    for (const QChar c : year) {
        if (c < u'0' || c > u'9')
            return QString();
        text += capitalDigit(c.unicode() - u'0');
    }
    return text;
}

QString DatePartToCapital(const QString& part, bool isDay)
{
    if (part.isEmpty() || part.size() >= 3)
        return QString();
    for (const QChar c : part) {
        if (c < u'0' || c > u'9')
            return QString();
    }
    const int v = part.toInt();
    QString text;
    // Month 3 gives 叁 but day 3 gives 零叁; month 12 gives 壹拾贰 and day 20 gives 零贰拾.
    if (v <= (isDay ? 9 : 2) || v % 10 == 0)
        text += QStringLiteral("零");
    if (v > 9)
        text += capitalDigit(v / 10) + QStringLiteral("拾");
    if (v % 10 != 0)
        text += capitalDigit(v % 10);
    return text;
}

QString AmountToDigitText(double amount, bool showZero, bool withSign)
{
    QString text =
        FormatNumberPrefixed(0, 2, 2, showZero, withSign ? QStringLiteral("￥") : QString(), amount);
    // Point and commas must go before the widening, which would turn them into full-width marks
    // that these calls no longer match.
    text.remove(u'.');
    text.remove(u',');
    return ToFullWidth(text);
}

QString AmountToCapitalColumns(double amount)
{
    QString digits;
    FormatNumber(digits, 0, 2, 2, false, amount);
    digits.remove(u'.');
    digits.remove(u',');
    QString text;
    // Characters other than digits, such as a minus sign, are copied unchanged.
    for (const QChar c : digits)
        text += (c >= u'0' && c <= u'9') ? capitalDigit(c.unicode() - u'0') : QString(c);
    return text;
}
