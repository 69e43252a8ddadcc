/*
 * Reads settings text into a list of values that runs parallel to the caller's keys. Lines are
 * matched first, then a second pass looks for keys that stayed unset. Both write to one message,
 * which decides the result and goes either to the caller or to the operator.
 */
#include "foundation/util/KeyValueLines.h"

#include "foundation/util/MessageSink.h"
#include "foundation/util/ReplaceTrim.h"
#include "foundation/util/TextPieces.h"

#include <QList>

bool ParseKeyValueLines(const QString& text, QStringList& keys, QStringList& values, QString* error)
{
    for (QString& key : keys)
        key = key.toUpper();
    values = QStringList();
    for (qsizetype i = 0; i < keys.size(); ++i)
        values << QString();
    // Tells a key set to an empty value from one never set, since values holds an empty text for
    // both.
    QList<bool> found(keys.size(), false);
    QString message;

    static const QString separators[] = {QStringLiteral(":"), QStringLiteral("："), QStringLiteral(" "),
                                         QStringLiteral("\t")};
    // Repeated lines count once, but a short line must not hide the lines that begin with it.
    QStringList lines;
    SplitString(text, QLatin1Char('\n'), lines, false, true, false);
    for (const QString& rawLine : lines) {
        qsizetype start = 0;
        while (start < rawLine.size() && rawLine.at(start).isSpace())
            ++start;
        const QString line = rawLine.mid(start);
        if (line.startsWith(QLatin1String("//")))
            continue;
        for (const QString& sep : separators) {
            // The text before the separator must be a whole key: "Name: a b" matches NAME at the
            // colon, while the space yields "NAME:", which is a different key.
            const qsizetype at = line.indexOf(sep);
            if (at < 0)
                continue;
            const qsizetype k = keys.indexOf(line.left(at).toUpper());
            if (k < 0)
                continue;
            if (found.at(k))
                message = QStringLiteral("“%1”设置重复！").arg(keys.at(k));
            values[k] = TrimChars(line.mid(at + sep.size()), QStringLiteral(" \n\t\r\n"));
            found[k] = true;
        }
    }
    // Runs after the lines, so a missing key replaces a message about a repeated one.
    for (qsizetype k = 0; k < keys.size(); ++k) {
        if (!found.at(k))
            message = QStringLiteral("未设置“%1”！").arg(keys.at(k));
    }

    if (error)
        *error = message;
    else if (!message.isEmpty())
        QoShowMessage(message, QoMsgKind::Error);
    return message.isEmpty();
}
