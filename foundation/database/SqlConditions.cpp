/*
 * Builds SQL conditions as text in the neutral dialect, with markers between \a and \b that
 * TranslateSqlDialect later replaces for the engine. Values pass through appendEscaped, directly
 * or by way of QuoteText and EscapeLikePrefix, before the Make functions set them beside a field;
 * field names, operators and unquoted values go in as given. Several builders return an empty text
 * for "no restriction", and CombineConditions leaves such parts out when it joins two conditions
 * under a leading keyword. ScrambleText stands apart from this and encodes short texts as digits.
 */
#include "foundation/database/SqlConditions.h"

#include "foundation/util/TextPieces.h"

#include <algorithm>

namespace {

bool isConditionBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

QString trimConditionBlanks(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && isConditionBlank(text[b]))
        ++b;
    while (e > b && isConditionBlank(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

// The keywords are tried once each in this order, so "Where And A=1" loses both. The blank in each
// keyword keeps a field such as "OrderNo" from losing its "Or".
QString stripLeadingKeyword(const QString& part)
{
    QString t = trimConditionBlanks(part);
    for (const char* kw : {"Where ", "And ", "Or ", "Having "}) {
        const QLatin1String k(kw);
        if (t.startsWith(k, Qt::CaseInsensitive))
            t = trimConditionBlanks(t.mid(k.size()));
    }
    return t;
}

const QChar kScrambleMarker(u'~');
// Offset and factors fix the form of the encoded text: what was encoded with other values no
// longer decodes.
constexpr int kScrambleOffset = 37;
constexpr int kFactors[3] = {3, 7, 9};  // hundreds, tens, units; each prime to 10
constexpr int kInverses[3] = {7, 3, 9}; // (f * inverse) % 10 == 1

} // namespace

namespace {

// Appends the text escaped as EscapeLiteral escapes it; a text with nothing to escape, the
// usual one, is appended whole.
void appendEscaped(QString& out, const QString& text, int mode)
{
    // Must name every character the loop below treats specially, since a text without any of them
    // skips that loop.
    const auto special = [mode](QChar c) { return c == u'\'' || c == u'\a' || c == u'\b' || (mode == 1 && c == u'['); };
    if (std::none_of(text.cbegin(), text.cend(), special)) {
        out += text;
        return;
    }
    for (QChar c : text) {
        if (c == u'\'') {
            out += QStringLiteral("''");
        } else if (c == u'\a' || c == u'\b') {
            // The dialect's marker characters never stand inside a literal, where a value could
            // pass for a marker: the literal is closed, the character joined by its number and
            // the literal reopened, so the value keeps it exactly.
            out += QStringLiteral("'\a+\b\aChr\b(%1)\a+\b'").arg(c.unicode());
        } else if (mode != 1 || c != u'[') {
            out += c;
        }
    }
}

} // namespace

QString EscapeLiteral(const QString& text, int mode)
{
    QString t;
    t.reserve(text.size() + 2);
    appendEscaped(t, text, mode);
    return t;
}

// Wildcards are escaped first and quotes afterwards: "A_1'" becomes "A\_1''". The result fits only
// a pattern followed by kLikeEscape, which makes the backslash the escape character.
QString EscapeLikePrefix(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return EscapeLiteral(out);
}

QString QuoteText(const QString& text)
{
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += u'\'';
    appendEscaped(quoted, text, 0);
    quoted += u'\'';
    return quoted;
}

QString TextArrayValue(const QStringList& items)
{
    // Two braces, and per item two quotes and a comma; added backslashes may still make the text
    // grow beyond this.
    qsizetype length = 2;
    for (const QString& item : items)
        length += item.size() + 3;
    QString array;
    array.reserve(length);
    array += u'{';
    for (const QString& item : items) {
        // Longer than the opening brace means an item was written, even an empty one, which leaves
        // two quotes. No items give "{}".
        if (array.size() > 1)
            array += u',';
        array += u'"';
        for (const QChar c : item) {
            if (c == u'\a' || c == u'\b')
                return QString();
            if (c == u'"' || c == u'\\')
                array += u'\\';
            array += c;
        }
        array += u'"';
    }
    array += u'}';
    return array;
}

QString JoinQuoted(const QStringList& items)
{
    QStringList quoted;
    quoted.reserve(items.size());
    for (const QString& item : items)
        quoted << QuoteText(item);
    return quoted.join(u',');
}

QString BracketName(const QString& name)
{
    const QString t = name.trimmed();
    if (t.startsWith(u'['))
        return t;
    return u'[' + t + u']';
}

QString ToFullWidthQuotes(const QString& text)
{
    QString t = text;
    t.replace(u'\'', QStringLiteral("＇"));
    t.replace(u'"', QStringLiteral("＂"));
    return t;
}

QString MakeEqualCondition(const QString& field, const QString& value, bool quote)
{
    if (value.isEmpty())
        return QStringLiteral("(%1='' Or %1 Is NULL)").arg(field);
    // Marker 1 puts '1' before both sides on Oracle and Excel and vanishes elsewhere: field A and
    // value x give '1'||A='1'||'x' on Oracle. Both sides need it, or the comparison fails. One arg
    // call fills both places, so a "%1" in the value stays as it is.
    return QStringLiteral("\a1\b%1=\a1\b%2").arg(field, quote ? QuoteText(value) : value);
}

QString MakeNotEqualCondition(const QString& field, const QString& value, bool quote)
{
    qsizetype e = value.size();
    while (e > 0 && value[e - 1].isSpace())
        --e;
    const QString v = value.left(e);
    return QStringLiteral("\a1\b%1<>\a1\b%2").arg(field, quote ? QuoteText(v) : v);
}

QString MakeLikeCondition(const QString& field, const QString& prefix)
{
    if (prefix.isEmpty())
        return QString();
    // The wildcard is written as a marker after the escaped prefix, so it stays a wildcard while a
    // "%" in the prefix matches itself. replaceMarkers handles this marker even inside a literal.
    return field + QStringLiteral(" Like '") + EscapeLikePrefix(prefix) + QStringLiteral("\a*\b'")
        + QLatin1String(kLikeEscape);
}

QString FoldSearchText(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return out;
}

// The field is folded by the engine through the Fold markers and the text here, so both sides must
// fold alike. An empty text leaves a pattern of wildcards alone, which matches every field that is
// not NULL.
QString MakeSearchCondition(const QString& field, const QString& text, bool anywhere)
{
    return QStringLiteral("\aFold(\b") + field + QStringLiteral("\aFold)\b Like '")
        + (anywhere ? QStringLiteral("\a*\b") : QString()) + EscapeLikePrefix(FoldSearchText(text))
        + QStringLiteral("\a*\b'") + QLatin1String(kLikeEscape);
}

QString MakeLikeAnyCondition(const QString& field, const QStringList& prefixes)
{
    QStringList terms;
    for (const QString& p : prefixes) {
        const QString c = MakeLikeCondition(field, p);
        if (!c.isEmpty())
            terms << c;
    }
    if (terms.isEmpty())
        return QString();
    const QString joined = terms.join(QStringLiteral(" Or "));
    // Brackets keep the Or terms together when the caller adds an And, which binds more tightly.
    return terms.size() > 1 ? u'(' + joined + u')' : joined;
}

QString MakeInCondition(const QString& field, const QString& values, bool like)
{
    QStringList items;
    SplitString(values, u';', items, false, true, false);
    if (like)
        return MakeLikeAnyCondition(field, items);
    // Without items there is no condition at all, as "In ()" would not be valid SQL on most
    // engines.
    if (items.isEmpty())
        return QString();
    return QStringLiteral("%1 In (%2)").arg(field, JoinQuoted(items));
}

QString MakeDateCondition(const QString& date, const QString& op, const QString& field)
{
    if (date.isEmpty())
        return QString();
    QString f = field;
    if (f.isEmpty())
        f = date.size() == 8 ? QStringLiteral("T") : QStringLiteral("TT");
    if (date.size() == 8)
        return f + op + QuoteText(date);
    // Cuts the field to the length of the date: "202405" with ">=" and no field gives
    // Left(TT,6)>='202405'.
    return QStringLiteral("Left(%1,%2)").arg(f).arg(date.size()) + op + QuoteText(date);
}

// Leading keywords are removed from both parts before joining: "Where A=1" and "And B=2" with join
// 4 and prefix 0 give "(A=1 Or B=2)". With join 2 the parts are not bracketed, so a part with an
// Or of its own must arrive in brackets.
QString CombineConditions(int prefix, const QString& a, const QString& b, int join)
{
    const QString x = stripLeadingKeyword(a);
    const QString y = stripLeadingKeyword(b);
    if (x.isEmpty() && y.isEmpty())
        return QString();
    QString result;
    if (!x.isEmpty() && !y.isEmpty()) {
        result = x + (join == 2 ? QStringLiteral(" And ") : QStringLiteral(" Or ")) + y;
        if (join == 4)
            result = u'(' + result + u')';
    } else {
        // With one part empty, the other stands alone and join has no effect.
        result = x.isEmpty() ? y : x;
    }
    switch (prefix) {
    case 0:
        return result;
    case 2:
        return QStringLiteral(" And ") + result;
    case 3:
        return QStringLiteral("Having ") + result;
    default:
        return QStringLiteral("Where ") + result;
    }
}

QString ScrambleText(bool encode, const QString& text)
{
    if (encode) {
        QString out(kScrambleMarker);
        for (QChar c : text) {
            // Three digits hold sums up to 999, so character codes up to 962 survive the round
            // trip. "A" is 65 + 37 = 102; its digits 1, 0, 2 become 3, 0, 8 and are written as
            // "830".
            const int sum = c.unicode() + kScrambleOffset;
            const int digits[3] = {(sum / 100) % 10, (sum / 10) % 10, sum % 10};
            // Written units first, then hundreds, then tens.
            for (int k : {2, 0, 1})
                out += QChar(u'0' + (digits[k] * kFactors[k]) % 10);
        }
        return out;
    }
    // A text without the marker counts as not encoded and comes back unchanged.
    if (!text.startsWith(kScrambleMarker))
        return text;
    QString out;
    // Reads whole groups of three; an incomplete group at the end is ignored.
    for (qsizetype i = 1; i + 3 <= text.size(); i += 3) {
        int digits[3] = {0, 0, 0};
        const int order[3] = {2, 0, 1};
        for (int j = 0; j < 3; ++j) {
            const int k = order[j];
            const int mapped = text[i + j].unicode() - u'0';
            // The double remainder brings a character below "0" into 0 to 9 as well. For "830", 8
            // * 9 = 72 gives units 2, 3 * 7 = 21 gives hundreds 1 and 0 stays 0: 102 - 37 is 65,
            // "A" again.
            digits[k] = ((mapped % 10 + 10) % 10 * kInverses[k]) % 10;
        }
        const int code = digits[0] * 100 + digits[1] * 10 + digits[2] - kScrambleOffset;
        // Groups that decode to zero or less yield no character.
        if (code > 0)
            out += QChar(char16_t(code));
    }
    return out;
}
