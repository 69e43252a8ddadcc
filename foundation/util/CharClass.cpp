#include "foundation/util/CharClass.h"

bool IsAllDigits(const QString& text)
{
    for (const QChar ch : text) {
        if (ch < u'0' || ch > u'9')
            return false;
    }
    return true;
}

bool IsAllLetters(const QString& text)
{
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return false;
    }
    return true;
}

int GetCharClassMask(const QString& text)
{
    int mask = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= u'0' && c <= u'9')
            mask |= QoCharDigit;
        else if (c >= u'A' && c <= u'Z')
            mask |= QoCharLetter | QoCharUpper;
        else if (c >= u'a' && c <= u'z')
            mask |= QoCharLetter | QoCharLower;
        else if (c <= 127)
            mask |= QoCharOther;
        else {
            mask |= QoCharWide;
            // The second half of a surrogate pair belongs to the same character; a plain
            // UTF-16 character after a wide one is a character of its own and is read.
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
        }
    }
    return mask;
}

int GetTextByteWidth(const QString& text)
{
    int width = 0;
    for (const QChar ch : text)
        width += ch.unicode() > 127 ? 2 : 1;
    return width;
}

bool IsPunctuationChar(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c <= 127) {
        // The C library's ispunct in the "C" locale: printable, not blank, not alphanumeric.
        return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
    }
    if (c >= 0x2018 && c <= 0x201F)
        return true;
    if (c >= 0x3001 && c <= 0x3003)
        return true;
    if (c >= 0x301D && c <= 0x301F)
        return true;
    switch (c) {
    case 0xFF01:
    case 0xFF02:
    case 0xFF07:
    case 0xFF0C:
    case 0xFF0E:
    case 0xFF1A:
    case 0xFF1B:
    case 0xFF1F:
    case 0xFF61:
    case 0xFF65:
        return true;
    default:
        return false;
    }
}

bool IsWideCharText()
{
    return true;
}
