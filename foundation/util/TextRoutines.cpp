/*
 * Holds the text routines that need no template.
 */
#include "foundation/util/TextRoutines.h"

QString QoTextDetail::FormatWithoutArguments(const char* format)
{
    QString text = QString::fromUtf8(format);
    // Without arguments no printf runs, so "100%%" is turned into "100%" here.
    text.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return text;
}

QString ToUpperCopy(const QString& text)
{
    return text.toUpper();
}

QString ToLowerCopy(const QString& text)
{
    return text.toLower();
}

QString TrimRightChars(QString text, const QString& set)
{
    // With the set "ab", "xab" becomes "xa": "a" is not tried again after "b" has gone.
    for (const QChar c : set) {
        while (text.endsWith(c))
            text.chop(1);
    }
    return text;
}
