/*
 * Cleans names by deleting and swapping single characters while the rest keeps its order; the two
 * cleaners turn parentheses in opposite directions, so their results are not interchangeable.
 */
#include "foundation/util/NameText.h"

#include "foundation/util/ReplaceTrim.h"

QString NormalizeNameText(const QString& text)
{
    QString name = RemoveChars(text, kQoWhiteSpace);
    name = RemoveChars(name, QStringLiteral("\\"));
    name = ReplaceText(name, QStringLiteral("("), QStringLiteral("（"));
    return ReplaceText(name, QStringLiteral(")"), QStringLiteral("）"));
}

QString GetTextBeforeLast(const QString& text, QChar ch)
{
    const qsizetype at = text.lastIndexOf(ch);
    // "a.b.c" cut at '.' gives "a.b"; a text whose only ch stands first also gives an empty
    // result.
    return at < 0 ? QString() : text.left(at);
}

QString ExportNameText(const QString& text)
{
    QString name;
    for (QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n') ||
            c == QLatin1Char('\\'))
            continue;
        // c is a copy, so the swap leaves text untouched.
        if (c == QChar(0xFF08))
            c = QLatin1Char('(');
        else if (c == QChar(0xFF09))
            c = QLatin1Char(')');
        name += c;
    }
    return name;
}
