#include "foundation/util/NameText.h"

QString NormalizeNameText(const QString& text)
{
    QString name;
    name.reserve(text.size());
    for (const QChar c : text) {
        if (c == u' ' || c == u'\n' || c == u'\t' || c == u'\r' || c == u'\\')
            continue;
        name += c;
    }
    name.replace(u'(', QStringLiteral("（"));
    name.replace(u')', QStringLiteral("）"));
    return name;
}

QString GetTextBeforeLast(const QString& text, QChar ch)
{
    const qsizetype at = text.lastIndexOf(ch);
    return at < 0 ? QString() : text.left(at);
}
