/*
 * Converts sort schemes between their text and two parallel lists, column positions and
 * directions, where one index describes one sort key.
 */
#include "documents/SortScheme.h"
#include "foundation/util/ReplaceTrim.h"

#include <QStringList>

int ParseSortScheme(const QString& scheme, QList<int>& columns, QList<bool>& descending)
{
    columns.clear();
    descending.clear();
    for (const QString& raw : scheme.split(u',')) {
        const QString token = TrimChars(raw, kQoWhiteSpace);
        qsizetype digits = 0;
        // isDigit also accepts digits of other scripts; the limit of 128 keeps to 0 to 9.
        while (digits < token.size() && token.at(digits).isDigit() && token.at(digits).unicode() < 128)
            ++digits;
        if (digits == 0)
            continue;
        bool ok = false;
        const int column = token.left(digits).toInt(&ok);
        // A number too large for int is skipped like a blank item.
        if (!ok)
            continue;
        columns << column;
        descending << (token.mid(digits) == QStringLiteral("D"));
    }
    return int(columns.size());
}

QString FormatSortScheme(const QList<int>& columns, const QList<bool>& descending)
{
    QStringList items;
    for (qsizetype i = 0; i < columns.size(); ++i)
        items << QString::number(columns[i]) + (descending.value(i) ? u'D' : u'A');
    return items.join(u',');
}
