/*
 * Edits a copy of the text by replacing a substring or dropping characters of a set; the argument
 * stays unchanged.
 */
#include "foundation/util/ReplaceTrim.h"

QString ReplaceText(const QString& text, const QString& before, const QString& after)
{
    QString out = text;
    // QString::replace would insert after between every character for an empty before.
    if (!before.isEmpty())
        out.replace(before, after, Qt::CaseSensitive);
    return out;
}

QString TrimChars(const QString& text, const QString& set)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // With the set "ab", "abcab" gives first = 2 and last = 3, leaving "c". A text wholly in the
    // set ends with first == last and gives an empty text.
    while (first < last && set.contains(text.at(first)))
        ++first;
    while (last > first && set.contains(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

QString RemoveChars(const QString& text, const QString& set)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        if (!set.contains(ch))
            out += ch;
    }
    return out;
}
