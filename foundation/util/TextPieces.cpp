/*
 * Cuts texts into fields, words, digit runs or wrapped pieces, and joins lists back into one text.
 * The field functions share one scanning rule: a quote character toggles a state in which
 * separators are plain text. SplitString and JoinStrings both pass their list through cleanItems,
 * so the same flags drop the same items in either direction. Nothing is kept between calls;
 * results go into the return value and the caller's lists.
 */
#include "foundation/util/TextPieces.h"

#include "foundation/util/NumberText.h"

namespace {

// Later copies of an item go with removeDuplicates; items that begin with another item go
// with removeStartingWith. The empty item begins nothing: it would wipe out every other one.
void cleanItems(QStringList& items, bool removeDuplicates, bool removeStartingWith)
{
    if (!removeDuplicates && !removeStartingWith)
        return;
    // Item h is the one kept, and the inner loop drops what it makes superfluous. Of equal items
    // the first stays, because it is the first to serve as h. removeStartingWith also drops equal
    // non-empty items, since a text begins with itself.
    for (qsizetype h = 0; h < items.size(); ++h) {
        for (qsizetype l = 0; l < items.size();) {
            const bool drop = l != h
                && ((removeDuplicates && items[l] == items[h])
                    || (removeStartingWith && !items[h].isEmpty() && items[l].startsWith(items[h])));
            if (!drop) {
                ++l;
                continue;
            }
            items.removeAt(l);
            // Removing an item before h shifts the kept one down by a place. With "1001", "10" and
            // h = 1, "1001" goes and "10" moves to 0; without the step back h would point past it.
            if (l < h)
                --h;
        }
    }
}

} // namespace

QString GetDelimitedField(const QString& text, int index, QChar separator, QChar quote)
{
    if (index < 0)
        return QString();
    int field = 0;
    qsizetype start = 0;
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Quotes only toggle the state, so a doubled quote leaves it as it was, and an unclosed
        // one makes the rest of the text a single field.
        if (!quote.isNull() && c == quote) {
            inQuotes = !inQuotes;
        } else if (c == separator && !inQuotes) {
            if (field == index)
                return text.mid(start, i - start);
            ++field;
            start = i + 1;
        }
    }
    // The last field has no separator behind it and ends with the text. For "a,b" the loop ends
    // with field 1, so index 1 gives "b" and index 2 gives "".
    return field == index ? text.mid(start) : QString();
}

int CountDelimitedFields(const QString& text, QChar separator, QChar quote)
{
    // The scan follows the same quote rule as GetDelimitedField, so with the same separator and
    // quote the valid indexes there are 0 to count - 1.
    int count = 1;
    bool inQuotes = false;
    for (QChar c : text) {
        if (!quote.isNull() && c == quote)
            inQuotes = !inQuotes;
        else if (c == separator && !inQuotes)
            ++count;
    }
    return count;
}

int SplitString(const QString& text, QChar separator, QStringList& out, bool keepEmpty, bool removeDuplicates,
                bool removeStartingWith)
{
    out.clear();
    // With keepEmpty an empty text yields one empty item, without it none.
    if (!text.isEmpty() || keepEmpty)
        out = text.split(separator, keepEmpty ? Qt::KeepEmptyParts : Qt::SkipEmptyParts);
    cleanItems(out, removeDuplicates, removeStartingWith);
    return int(out.size());
}

QString JoinStrings(QStringList& items, QChar separator, bool keepEmpty, bool removeDuplicates,
                    bool removeStartingWith)
{
    cleanItems(items, removeDuplicates, removeStartingWith);
    QString joined;
    // A flag is needed because joined can still be empty after a kept empty item: "" and "a" must
    // give ",a".
    bool first = true;
    for (const QString& item : std::as_const(items)) {
        if (item.isEmpty() && !keepEmpty)
            continue;
        if (!first)
            joined += separator;
        joined += item;
        first = false;
    }
    return joined;
}

QString JoinIntegers(const QList<int>& values, QChar separator)
{
    QString joined;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            joined += separator;
        joined += QString::number(values[i]);
    }
    return joined;
}

QString JoinFiveTexts(std::span<const QString, 5> texts, const QString& separator)
{
    QString joined;
    for (const QString& t : texts) {
        if (t.isEmpty())
            continue;
        // Empty texts are skipped above, so a non-empty joined reliably means that something
        // precedes this text.
        if (!joined.isEmpty())
            joined += separator;
        joined += t;
    }
    return joined;
}

QString GetFirstWord(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u' ' || c == u'\n' || c == u'\r' || c == u'\t')
            return text.left(i);
    }
    return text;
}

QString GetLeadingToken(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c > 127 || c <= u' ' || c == 127)
            return text.left(i);
    }
    return text;
}

QString WrapTextEvenly(const QString& text, int maxWidth, QStringList* pieces)
{
    QString result;
    if (text.isEmpty())
        return result;
    const qsizetype len = text.size();
    const qsizetype width = maxWidth < 1 ? len : maxWidth;
    // Rounded up, so 25 characters at width 10 give count 3 and piece 8; a remainder forms a last,
    // shorter piece. count never exceeds len, so piece is at least 1 and each round of the loop
    // takes something.
    const qsizetype count = (len - 1) / width + 1;
    const qsizetype piece = len / count;
    QStringView rest(text);
    while (!rest.isEmpty()) {
        qsizetype cut = 0;
        // A wide character counts twice.
        while (cut < rest.size() && cut < piece)
            cut += rest[cut].unicode() > 127 ? 2 : 1;
        // A step of 2 can pass the end of rest, and the check below indexes with cut.
        cut = std::min(cut, rest.size());
        // Never part the two halves of a character outside the basic plane.
        if (cut < rest.size() && rest[cut - 1].isHighSurrogate() && rest[cut].isLowSurrogate())
            ++cut;
        const QStringView part = rest.left(cut);
        if (!result.isEmpty())
            result += QLatin1Char('\\');
        result += part;
        if (pieces)
            pieces->append(part.toString());
        rest = rest.mid(cut);
    }
    return result;
}

QString ExtractDigits(const QString& text)
{
    QString digits;
    for (QChar c : text) {
        if (IsAsciiDigit(c)) {
            digits += c;
            continue;
        }
        if (c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('/')
            || c == QLatin1Char('\\'))
            continue;
        // "No. 12-34 ab 5" gives 1234: the letters in front are passed over, and the "a" after the
        // digits ends the scan.
        if (!digits.isEmpty())
            break;
    }
    return digits;
}

QString GetLeadingDigits(const QString& text)
{
    qsizetype n = 0;
    while (n < text.size() && IsAsciiDigit(text[n]))
        ++n;
    return text.left(n);
}

QString GetTrailingDigits(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && IsAsciiDigit(text[n - 1]))
        --n;
    return text.mid(n);
}

QString GetLeadingNumber(const QString& text)
{
    qsizetype n = 0;
    // A sign or a dot is kept even when no digit follows, so "-x" gives "-"; the result need not
    // be a convertible number.
    if (n < text.size() && (text[n] == QLatin1Char('+') || text[n] == QLatin1Char('-')))
        ++n;
    bool seenDot = false;
    for (; n < text.size(); ++n) {
        const QChar c = text[n];
        if (c == QLatin1Char('.') && !seenDot)
            seenDot = true;
        else if (!IsAsciiDigit(c))
            break;
    }
    return text.left(n);
}
