/*
 * Decides whether a piece of typed or pasted text may go into a field, given a format keyword with
 * parameters and two limits. CheckInputFormat first normalises the format, then builds the text as
 * it would stand after the insertion and hands it to the checker for its keyword. Number, time and
 * class-number checks judge that composed text, while the string check applies its length limit to
 * the composed text and its character classes to the inserted part. Nothing is stored between
 * calls.
 */
#include "foundation/util/CheckInputFormat.h"

#include "foundation/util/DateText.h"
#include "foundation/util/DigitCodeText.h"
#include "foundation/util/NumberText.h"

namespace {

bool isAsciiUpper(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }
bool isAsciiLower(QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z'); }
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Splits a parameter part at its first blank, unless that blank comes first.
void splitAtFirstBlank(const QString& part, QString& head, QString& tail)
{
    const qsizetype blank = part.indexOf(QLatin1Char(' '));
    if (blank > 0) {
        head = part.left(blank);
        tail = part.mid(blank + 1);
    } else {
        head = part;
        tail.clear();
    }
}

QString trimmedLeft(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return s.mid(i);
}

// Checks the digit counts first, then an optional range written as minimum, blank, maximum. A "-"
// in either place leaves that side open. Because the text may still be half typed, a bound is
// enforced only as far as further digits could not bring the value back inside it.
int checkNumber(const QString& text, const QString& spec, int maxIntDigits, int maxDecimals)
{
    if (!IsNumberText(text, maxIntDigits, maxDecimals))
        return 0;
    const QString range = trimmedLeft(spec.mid(6));
    if (range.isEmpty())
        return 1;
    QString min, max;
    splitAtFirstBlank(range, min, max);
    // The split stops at the first blank, so extra blanks end up here: "0  100" leaves " 100",
    // which becomes "100".
    max.remove(QLatin1Char(' '));
    if (min == QLatin1String("-") && max == QLatin1String("+"))
        return 1;

    const double value = StrToDouble(text);
    if (min != QLatin1String("-")) {
        const double lo = StrToDouble(min);
        // The small tolerance makes a minimum of 0 count as non-negative. With a minimum of 10,
        // typing "1" has to pass, or "15" could never be entered.
        if (lo > -0.0000001) {
            // Only the sign of a non-negative minimum can be checked while the number is typed.
            if (value < 0 || text.startsWith(QLatin1Char('-')))
                return 0;
        } else if (value < lo) {
            // A negative minimum can be enforced at once, since more digits only lead further away
            // from it: with -5, a value of -6 is refused.
            return 0;
        }
    }
    if (max != QLatin1String("-") && !max.isEmpty()) {
        const double hi = StrToDouble(max);
        // With a maximum of -5, "-1" must pass because it may grow into "-10"; only a positive
        // value is hopeless. A positive maximum is enforced directly, as more integer digits only
        // make the value larger.
        if (hi < 0) {
            if (value > 0.000001)
                return 0;
        } else if (hi > 0 && value > hi) {
            return 0;
        }
    }
    return 1;
}

// Each non-zero decimal digit of partsCode switches one part on, so 111 expects up to 8 digits as
// year, month and day, and 110 up to 6. The parts are cut out by position, which means the text
// has to be complete: a missing month is empty, sorts before "01" and is refused.
int checkTime(const QString& text, int partsCode)
{
    const int y = (partsCode / 100) % 10 != 0 ? 1 : 0;
    const int m = (partsCode / 10) % 10 != 0 ? 1 : 0;
    const int d = partsCode % 10 != 0 ? 1 : 0;
    if (!IsNumberText(text, 4 * y + 2 * m + 2 * d, 0))
        return 0;
    // Comparing as text gives the numeric order here because the years have four digits.
    if (y && text.left(4) < QLatin1String("1990"))
        return 0;
    const QString month = m ? text.mid(4 * y, 2) : QString();
    if (m && (month < QLatin1String("01") || month > QLatin1String("12")))
        return 0;
    const QString day = d ? text.mid(4 * y + 2 * m) : QString();
    if (d && (day < QLatin1String("01") || day > QLatin1String("31")))
        return 0;
    if (m && d) {
        // Without a year the leap year 2000 stands in, so 29 February is accepted. With one,
        // 20230230 fails because the day exceeds the length of that month.
        const int year = y ? text.left(4).toInt() : 2000;
        const int dayNumber = day.toInt();
        if (dayNumber < 1 || dayNumber > DaysInMonth(year, month.toInt()))
            return 0;
    }
    return 1;
}

int checkClassNo(int pos, const QString& composed, const QString& base, const QString& spec, int maxSeparators,
                 int maxLength)
{
    // 13 is the length of the keyword. The first non-blank character after it is the separator,
    // and "-" is used when there is none.
    QString param = spec.mid(13);
    param.remove(QLatin1Char(' '));
    const QChar sep = param.isEmpty() ? QLatin1Char('-') : param.at(0);
    if (maxLength > 0 && composed.size() > maxLength)
        return 0;
    QString probe = composed;
    // A separator just typed at the end is fine: the next group follows.
    if (pos >= base.size())
        probe += QLatin1Char('1');
    return IsDigitCodeText(probe, maxSeparators, sep) ? 1 : 0;
}

// A bare STRING checks only the length. Otherwise the first word names the class that every
// inserted character must belong to, and the rest names characters of which none may occur:
// "STRING NOT |[]'" allows everything except those four. The excluded part goes through the same
// class lookup, so a keyword such as DIGIT works there too.
int checkString(const QString& inserted, const QString& composed, const QString& spec, int maxLength)
{
    if (maxLength > 0 && composed.size() > maxLength)
        return 0;
    if (spec == QLatin1String("STRING"))
        return 1;
    QString charClass, excluded;
    splitAtFirstBlank(trimmedLeft(spec.mid(6)), charClass, excluded);
    if (CountMatchingChars(charClass, inserted) != 1)
        return 0;
    if (!excluded.isEmpty() && CountMatchingChars(excluded, inserted) != -1)
        return 0;
    return 1;
}

} // namespace

bool CharMatchesClass(const QString& charClass, QChar ch)
{
    if (charClass.startsWith(QLatin1String("NOT")))
        return true;
    if (charClass.startsWith(QLatin1String("UPPERCHAR")))
        return isAsciiUpper(ch);
    if (charClass.startsWith(QLatin1String("LOWERCHAR")))
        return isAsciiLower(ch);
    if (charClass.startsWith(QLatin1String("SPACE")))
        return ch == QLatin1Char(' ') || (ch >= QChar(9) && ch <= QChar(13));
    if (charClass.startsWith(QLatin1String("DIGIT")))
        return isAsciiDigit(ch);
    if (charClass.startsWith(QLatin1String("ASCII")))
        return ch.unicode() < 128;
    // This has to be tested before CHAR, which is a prefix of it and would otherwise match first
    // and refuse digits.
    if (charClass.startsWith(QLatin1String("CHAR_DIGIT")))
        return isAsciiUpper(ch) || isAsciiLower(ch) || isAsciiDigit(ch);
    if (charClass.startsWith(QLatin1String("CHAR")))
        return isAsciiUpper(ch) || isAsciiLower(ch);
    return charClass.contains(ch);
}

int CountMatchingChars(const QString& charClass, const QString& text)
{
    qsizetype matching = 0;
    for (const QChar c : text) {
        if (CharMatchesClass(charClass, c))
            ++matching;
    }
    // An empty text meets both this test and the one for no match, so the order decides that it
    // counts as matching.
    if (matching == text.size())
        return 1;
    return matching == 0 ? -1 : 0;
}

QString CharToText(char32_t ch)
{
    if (ch < 128 && (ch < 0x20 || ch == 0x7f))
        return QString();
    // A character above U+FFFF becomes two UTF-16 units, so the result can be longer than one
    // QChar.
    return QString::fromUcs4(&ch, 1);
}

int CheckInputFormat(int pos, int firstLimit, const QString& inserted, const QString& base, const QString& spec,
                     int secondLimit)
{
    QString format = spec;
    QString text = inserted;
    if (format.startsWith(QLatin1String("DOUBLE"))) {
        // Both keywords have six letters, so the parameters keep their place for checkNumber.
        // Commas are dropped from the inserted text only, which lets a pasted "1,234" count as
        // 1234.
        format = QLatin1String("NUMBER") + format.mid(6);
        text.remove(QLatin1Char(','));
    }
    // This also accepts an insertion that consisted of nothing but commas.
    if (text.isEmpty())
        return 1;
    // Texts that end up in database names and SQL may not carry these characters.
    if (format == QLatin1String("MDBSTRING"))
        format = QStringLiteral("STRING NOT |[]'");
    if (format.isEmpty())
        return 1;

    // A position outside the base is clamped, so the text is put in front or at the end instead.
    const int at = qBound(0, pos, int(base.size()));
    const QString composed = base.left(at) + text + base.mid(at);
    format = trimmedLeft(format);

    if (format.startsWith(QLatin1String("NUMBER")))
        return checkNumber(composed, format, firstLimit, secondLimit);
    if (format.startsWith(QLatin1String("TIMESTRING")))
        return checkTime(composed, firstLimit);
    if (format.startsWith(QLatin1String("CLASSNOSTRING")))
        return checkClassNo(pos, composed, base, format, firstLimit, secondLimit);
    if (format.startsWith(QLatin1String("STRING")))
        return checkString(text, composed, format, firstLimit);
    return 1;
}
