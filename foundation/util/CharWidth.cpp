#include "foundation/util/CharWidth.h"

namespace {

constexpr char16_t kIdeographicSpace = 0x3000;
constexpr char16_t kWidthShift = 0xFEE0;

QChar fullWidthOf(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c == u' ')
        return QChar(kIdeographicSpace);
    // Only '!' to '~' have full-width forms; shifting a line end or a tab would turn it
    // into an unrelated letter of another script.
    if (c > u' ' && c < 127)
        return QChar(char16_t(c + kWidthShift));
    return ch;
}

} // namespace

QString ToHalfWidth(const QString& text)
{
    QString out = text;
    for (QChar& ch : out) {
        const char16_t c = ch.unicode();
        if (c == kIdeographicSpace)
            ch = QChar(u' ');
        else if (c >= 0xFF01 && c <= 0xFF5E)
            ch = QChar(char16_t(c - kWidthShift));
    }
    return out;
}

QString ToFullWidth(const QString& text)
{
    QString out = text;
    for (QChar& ch : out)
        ch = fullWidthOf(ch);
    return out;
}

QString ToFullWidthChars(const QString& text, const QString& set)
{
    QString out = text;
    for (QChar& ch : out) {
        if (set.contains(ch))
            ch = fullWidthOf(ch);
    }
    return out;
}
