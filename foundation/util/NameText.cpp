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
    return at < 0 ? QString() : text.left(at);
}
