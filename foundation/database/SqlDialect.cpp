#include "foundation/database/SqlDialect.h"

#include "foundation/database/QoConnInfo.h"
#include "foundation/util/CharClass.h"

namespace {

const QChar kMarkStart(0x07);
const QChar kMarkEnd(0x08);

// One marker and its replacement per engine, in the order the replacements run.
struct Marker {
    const char16_t* name;
    const char16_t* access;
    const char16_t* excel;
    const char16_t* sqlServer;
    const char16_t* oracle;
    const char16_t* mySql;
    const char16_t* sqlite;
    const char16_t* postgres;
};

const Marker kMarkers[] = {
    {u"N", u"", u"", u"", u"N", u"", u"", u""},
    {u"*", u"%", u"%", u"%", u"%", u"%", u"%", u"%"},
    {u"?", u"_", u"_", u"_", u"_", u"_", u"_", u"_"},
    {u"Mid", u"Mid", u"Mid", u"Substring", u"Substr", u"Mid", u"substr", u"substr"},
    {u"Long", u"Long", u"Long", u"INT", u"Number(19,0)", u"INT", u"INTEGER", u"integer"},
    {u"Char", u"Char", u"nChar", u"nChar", u"nChar", u"nChar", u"VARCHAR", u"varchar"},
    {u"Upper", u"UCase", u"UCase", u"Upper", u"Upper", u"UCase", u"upper", u"upper"},
    {u"Lower", u"LCase", u"LCase", u"Lower", u"Lower", u"LCase", u"lower", u"lower"},
    {u"Len", u"Len", u"Len", u"Len", u"Length", u"Char_Length", u"length", u"length"},
    {u"Image", u"LongBinary", u"Binary", u"Image", u"BLOB", u"LONGBLOB", u"BLOB", u"bytea"},
    {u"Chr", u"Chr", u"Chr", u"Char", u"Char", u"Char", u"char", u"chr"},
    {u"Asc", u"Asc", u"Asc", u"Ascii", u"Ascii", u"Ascii", u"unicode", u"ascii"},
    {u"As", u"", u"", u"", u"", u"", u"", u""},
    {u"1", u"", u"'1'+", u"", u"'1'||", u"", u"", u""},
    {u"UID", u"UID", u"UID", u"UID", u"UserID", u"UID", u"UID", u"UID"},
    {u"+(", u"", u"", u"", u"", u"Concat(", u"", u""},
    {u"+", u"+", u"+", u"+", u"||", u",", u"||", u"||"},
    {u"+)", u"", u"", u"", u"", u")", u"", u""},
    {u"Mod(", u"", u"", u"", u"Mod(", u"", u"", u""},
    {u"Mod,", u" Mod ", u" Mod ", u"%", u",", u"%", u"%", u"%"},
    {u"Mod)", u"", u"", u"", u")", u"", u"", u""},
    // A typed search folds ASCII letters only, whatever the server's locale would fold.
    {u"Fold(", u"UCase(", u"UCase(", u"Upper(", u"Upper(", u"UCase(", u"upper(", u"upper("},
    {u"Fold)", u")", u")", u")", u")", u")", u")", u" COLLATE \"C\")"},
};

const char16_t* replacementFor(const Marker& m, QoSqlEngine engine)
{
    switch (engine) {
    case QoSqlEngine::Access:
        return m.access;
    case QoSqlEngine::Excel:
        return m.excel;
    case QoSqlEngine::SqlServer:
        return m.sqlServer;
    case QoSqlEngine::Oracle:
        return m.oracle;
    case QoSqlEngine::MySql:
        return m.mySql;
    case QoSqlEngine::Sqlite:
        return m.sqlite;
    case QoSqlEngine::Postgres:
        return m.postgres;
    case QoSqlEngine::None:
        break;
    }
    return nullptr;
}

// The form of a "Numeric(p,s)" marker; args is "(p,s)".
QString numericForm(QStringView args, QoSqlEngine engine)
{
    switch (engine) {
    case QoSqlEngine::Access:
    case QoSqlEngine::Excel:
        return QStringLiteral("Double");
    case QoSqlEngine::Oracle:
        return QStringLiteral("Number") + args.toString();
    case QoSqlEngine::Sqlite:
        return QStringLiteral("NUMERIC") + args.toString();
    case QoSqlEngine::Postgres:
        return QStringLiteral("numeric") + args.toString();
    default:
        return QStringLiteral("Numeric") + args.toString();
    }
}

// The replacement of the marker called name, false when there is no such marker.
bool markerForm(QStringView name, QoSqlEngine engine, QString& form)
{
    if (name.startsWith(u"Numeric")) {
        form = numericForm(name.mid(7), engine);
        return true;
    }
    for (const Marker& m : kMarkers) {
        if (name == QStringView(m.name)) {
            form = QString::fromUtf16(replacementFor(m, engine));
            return true;
        }
    }
    return false;
}

// The rewrites below work on the text outside string literals and quoted names, so that a
// value that happens to read like SQL is never changed.

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Index just after the quoted piece that starts at i (a ' literal or a " name).
qsizetype skipQuoted(const QString& text, qsizetype i)
{
    const QChar q = text[i];
    ++i;
    while (i < text.size()) {
        if (text[i] == q) {
            if (i + 1 < text.size() && text[i + 1] == q) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;
}

qsizetype skipSpaces(const QString& text, qsizetype i)
{
    while (i < text.size() && text[i].isSpace())
        ++i;
    return i;
}

// Walks the words of the text that stand outside quotes; f(wordStart, wordEnd) returns the
// index to continue from (or -1 to go on after the word).
template <typename F>
void forEachCodeWord(const QString& text, F f)
{
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            i = skipQuoted(text, i);
            continue;
        }
        if (isWordChar(c)) {
            qsizetype e = i;
            while (e < text.size() && isWordChar(text[e]))
                ++e;
            const qsizetype next = f(i, e);
            i = next >= 0 ? next : e;
            continue;
        }
        ++i;
    }
}

// SQLite reads LEFT and RIGHT as keywords, so calls of the registered functions of those
// names are written with the quoted name.
QString quoteLeftRightCalls(const QString& sql)
{
    if (!sql.contains(QStringLiteral("left"), Qt::CaseInsensitive)
        && !sql.contains(QStringLiteral("right"), Qt::CaseInsensitive))
        return sql;
    QString out;
    qsizetype copied = 0;
    forEachCodeWord(sql, [&](qsizetype b, qsizetype e) -> qsizetype {
        const QStringView word = QStringView(sql).mid(b, e - b);
        const bool left = word.compare(u"left", Qt::CaseInsensitive) == 0;
        const bool right = !left && word.compare(u"right", Qt::CaseInsensitive) == 0;
        if (!left && !right)
            return -1;
        const qsizetype p = skipSpaces(sql, e);
        if (p >= sql.size() || sql[p] != u'(')
            return -1;
        out += QStringView(sql).mid(copied, b - copied);
        out += left ? QStringLiteral("\"Left\"") : QStringLiteral("\"Right\"");
        copied = e;
        return -1;
    });
    if (copied == 0)
        return sql;
    out += QStringView(sql).mid(copied);
    return out;
}

// Whether text may hold word (lower-case ASCII letters) in any case. Each character is
// compared by its ASCII letter alone, several times faster than a search without case, which
// folds every character of a statement that may run to tens of kilobytes (lists of codes); a
// character outside ASCII whose folded case is ASCII counts as a possible match, so that the
// search without case decides as before.
bool mayContainWord(const QString& text, QLatin1StringView word)
{
    const qsizetype size = text.size();
    const qsizetype length = word.size();
    const QChar* chars = text.constData();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i].unicode();
        if (c >= 0x80) {
            if (QChar::toCaseFolded(c) < 0x80)
                return true;
            continue;
        }
        if (i + length > size)
            continue;
        qsizetype j = 0;
        for (; j < length; ++j) {
            char16_t d = chars[i + j].unicode();
            if (d >= u'A' && d <= u'Z')
                d = char16_t(d + (u'a' - u'A'));
            if (d != char16_t(word[j].unicode()))
                break;
        }
        if (j == length)
            return true;
    }
    return false;
}

bool wordIs(const QString& text, qsizetype b, qsizetype e, QStringView w)
{
    return QStringView(text).mid(b, e - b).compare(w, Qt::CaseInsensitive) == 0;
}

qsizetype wordEnd(const QString& text, qsizetype i)
{
    while (i < text.size() && isWordChar(text[i]))
        ++i;
    return i;
}

// Walks from i over quoted texts and nested brackets to the first character at bracket
// depth 0 that ends the walk: an unmatched ")" or one for which stop(c) holds; the text's
// size when there is none.
template <typename Stop>
qsizetype scanTopLevel(const QString& text, qsizetype i, Stop stop)
{
    int depth = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            i = skipQuoted(text, i);
            continue;
        }
        if (c == u')' && depth == 0)
            return i;
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (depth == 0 && stop(c))
            return i;
        ++i;
    }
    return text.size();
}

// The end of the select that starts before i: the closing bracket of its enclosing
// parenthesis, a ";" outside brackets, or the end of the text; trailing blanks stay behind.
qsizetype selectEnd(const QString& text, qsizetype i)
{
    qsizetype end = scanTopLevel(text, i, [](QChar c) { return c == u';'; });
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return end;
}

// "Select [Distinct] Top n ..." becomes "Select [Distinct] ... LIMIT n".
QString topToLimit(const QString& sql)
{
    if (!mayContainWord(sql, QLatin1StringView("top")) || !sql.contains(QStringLiteral("top"), Qt::CaseInsensitive))
        return sql;
    QString text = sql;
    qsizetype from = 0;
    for (;;) {
        qsizetype topStart = -1, topStop = -1, afterSelect = -1;
        QString count;
        qsizetype i = from;
        while (i < text.size()) {
            const QChar c = text[i];
            if (c == u'\'' || c == u'"') {
                i = skipQuoted(text, i);
                continue;
            }
            if (!isWordChar(c)) {
                ++i;
                continue;
            }
            const qsizetype e = wordEnd(text, i);
            if (wordIs(text, i, e, u"select")) {
                qsizetype p = skipSpaces(text, e);
                qsizetype pe = wordEnd(text, p);
                if (wordIs(text, p, pe, u"distinct")) {
                    p = skipSpaces(text, pe);
                    pe = wordEnd(text, p);
                }
                if (wordIs(text, p, pe, u"top") && pe < text.size() && text[pe].isSpace()) {
                    const qsizetype n = skipSpaces(text, pe);
                    qsizetype ne = n;
                    while (ne < text.size() && text[ne].isDigit())
                        ++ne;
                    const qsizetype after = wordEnd(text, ne);
                    if (ne > n && after == ne) {
                        const qsizetype np = skipSpaces(text, ne);
                        const qsizetype npe = wordEnd(text, np);
                        if (!wordIs(text, np, npe, u"percent")) {
                            topStart = p;
                            topStop = np;
                            count = text.mid(n, ne - n);
                            afterSelect = e;
                            break;
                        }
                    }
                }
            }
            i = e;
        }
        if (topStart < 0)
            return text;
        text.remove(topStart, topStop - topStart);
        const qsizetype end = selectEnd(text, topStart);
        text.insert(end, QStringLiteral(" LIMIT ") + count);
        from = afterSelect;
    }
}

// Splits the argument list that starts after the "(" at open; returns the index of the
// closing ")" or -1.
qsizetype splitArguments(const QString& text, qsizetype open, QStringList& args)
{
    qsizetype start = open + 1;
    for (;;) {
        const qsizetype stop = scanTopLevel(text, start, [](QChar c) { return c == u','; });
        if (stop >= text.size())
            return -1;
        args << text.mid(start, stop - start);
        if (text[stop] == u')')
            return stop;
        start = stop + 1;
    }
}

// PostgreSQL has no iif: iif(a,b,c) becomes (CASE WHEN a THEN b ELSE c END).
QString iifToCase(const QString& sql)
{
    if (!mayContainWord(sql, QLatin1StringView("iif")) || !sql.contains(QStringLiteral("iif"), Qt::CaseInsensitive))
        return sql;
    QString out;
    qsizetype copied = 0;
    forEachCodeWord(sql, [&](qsizetype b, qsizetype e) -> qsizetype {
        if (!wordIs(sql, b, e, u"iif"))
            return -1;
        const qsizetype p = skipSpaces(sql, e);
        if (p >= sql.size() || sql[p] != u'(')
            return -1;
        QStringList args;
        const qsizetype close = splitArguments(sql, p, args);
        if (close < 0 || args.size() != 3)
            return -1;
        out += QStringView(sql).mid(copied, b - copied);
        out += QStringLiteral("(CASE WHEN ") + iifToCase(args[0].trimmed()) + QStringLiteral(" THEN ")
            + iifToCase(args[1].trimmed()) + QStringLiteral(" ELSE ") + iifToCase(args[2].trimmed())
            + QStringLiteral(" END)");
        copied = close + 1;
        return close + 1;
    });
    if (copied == 0)
        return sql;
    out += QStringView(sql).mid(copied);
    return out;
}

// Replaces the markers outside string literals and quoted names. Inside a literal only the
// wildcard markers of Like patterns act; any other marker character there belongs to a value
// and stays as it is.
QString replaceMarkers(const QString& text, QoSqlEngine engine)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype e = skipQuoted(text, i);
            QString piece = text.mid(i, e - i);
            if (c == u'\'' && piece.contains(kMarkStart)) {
                for (const char16_t* name : {u"*", u"?"}) {
                    QString form;
                    markerForm(QStringView(name), engine, form);
                    piece.replace(kMarkStart + QString::fromUtf16(name) + kMarkEnd, form);
                }
            }
            out += piece;
            i = e;
            continue;
        }
        if (c == kMarkStart) {
            const qsizetype end = text.indexOf(kMarkEnd, i + 1);
            QString form;
            if (end > i && markerForm(QStringView(text).mid(i + 1, end - i - 1), engine, form)) {
                out += form;
                i = end + 1;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace

QoSqlEngine EngineOfKind(int kind)
{
    switch (kind) {
    case QoDbLocal:
        return QoSqlEngine::Sqlite;
    case QoDbServer:
        return QoSqlEngine::Postgres;
    case QoDbExcel:
        return QoSqlEngine::Excel;
    case QoDbOracle:
        return QoSqlEngine::Oracle;
    case QoDbMySql:
        return QoSqlEngine::MySql;
    default:
        return QoSqlEngine::None;
    }
}

bool ReplaceMarker(QString& text, const QString& name, const QString& replacement)
{
    text.replace(kMarkStart + name + kMarkEnd, replacement);
    return text.contains(kMarkStart);
}

QString TranslateSqlDialect(const QString& sql, int kind)
{
    return TranslateSqlDialect(sql, EngineOfKind(kind));
}

QString TranslateSqlDialect(const QString& sql, QoSqlEngine engine)
{
    if (engine == QoSqlEngine::None)
        return sql;
    QString text = sql;

    if (engine == QoSqlEngine::Access || engine == QoSqlEngine::Excel) {
        static const QString pieces[] = {QStringLiteral("case when "), QStringLiteral(" then "),
                                         QStringLiteral(" else "), QStringLiteral(" end")};
        static const QString iifPieces[] = {QStringLiteral("iif("), QStringLiteral(","), QStringLiteral(","),
                                            QStringLiteral(")")};
        bool all = true;
        for (const QString& p : pieces)
            all = all && text.contains(p);
        if (all) {
            for (int i = 0; i < 4; ++i)
                text.replace(pieces[i], iifPieces[i]);
        }
    }
    if (engine == QoSqlEngine::MySql)
        text.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));

    if (text.contains(kMarkStart))
        text = replaceMarkers(text, engine);

    if (engine == QoSqlEngine::Sqlite) {
        text = quoteLeftRightCalls(text);
        text = topToLimit(text);
    } else if (engine == QoSqlEngine::Postgres) {
        text = topToLimit(text);
        text = iifToCase(text);
    }
    return text;
}

QString FitSqlText(const QString& text, int maxLength, QoSqlEngine engine)
{
    QString t = text;
    if (engine == QoSqlEngine::Access)
        t.replace(u'|', QStringLiteral("｜"));
    if (maxLength >= 0) {
        if (engine == QoSqlEngine::Access || engine == QoSqlEngine::Sqlite || engine == QoSqlEngine::Postgres) {
            t.truncate(maxLength);
        } else {
            while (!t.isEmpty() && GetTextByteWidth(t) > maxLength)
                t.chop(1);
        }
    }
    return t;
}

QString FormatInstrCall(const QString& find, const QString& within, QoSqlEngine engine)
{
    switch (engine) {
    case QoSqlEngine::Access:
    case QoSqlEngine::Sqlite:
    case QoSqlEngine::Postgres:
        return QStringLiteral("Instr(%1,%2)").arg(within, find);
    default:
        return QStringLiteral("CharIndex(%1,%2)").arg(find, within);
    }
}
