#include "foundation/database/SqlFunctions.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <bitset>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// UTF-8 helpers: Access counts characters, SQLite hands out bytes.
int charCount(const unsigned char* s, int bytes)
{
    int n = 0;
    for (int i = 0; i < bytes; ++i)
        if ((s[i] & 0xC0) != 0x80)
            ++n;
    return n;
}

// Byte offset of the character with index chars (or bytes when the text is shorter).
int byteOffset(const unsigned char* s, int bytes, int chars)
{
    int i = 0;
    while (i < bytes && chars > 0) {
        ++i;
        while (i < bytes && (s[i] & 0xC0) == 0x80)
            ++i;
        --chars;
    }
    return i;
}

struct TextArg {
    const unsigned char* data = nullptr;
    int bytes = 0;
};

bool textArg(sqlite3_value* v, TextArg& out)
{
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return false;
    out.data = sqlite3_value_text(v);
    out.bytes = sqlite3_value_bytes(v);
    return out.data != nullptr;
}

// Every one-byte text, for the results that are one ASCII character.
struct AsciiTexts {
    char at[128];
    constexpr AsciiTexts()
        : at()
    {
        for (int c = 0; c < 128; ++c)
            at[c] = char(c);
    }
};
constexpr AsciiTexts kAsciiTexts;

// The bytes as the function's text result. An empty text and a text of one ASCII character, as
// a statement's Right(text,1) mostly gives, are handed over from constant space: a copy would
// take an allocation for every row.
void resultBytes(sqlite3_context* ctx, const unsigned char* data, int bytes)
{
    if (bytes == 0)
        return sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
    if (bytes == 1 && data[0] < 0x80)
        return sqlite3_result_text(ctx, &kAsciiTexts.at[data[0]], 1, SQLITE_STATIC);
    sqlite3_result_text(ctx, reinterpret_cast<const char*>(data), bytes, SQLITE_TRANSIENT);
}

void resultSlice(sqlite3_context* ctx, const TextArg& t, int fromChar, int count)
{
    const int b = byteOffset(t.data, t.bytes, std::max(fromChar, 0));
    const int e = count < 0 ? t.bytes : b + byteOffset(t.data + b, t.bytes - b, count);
    resultBytes(ctx, t.data + b, e - b);
}

void fnLeft(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    TextArg t;
    if (!textArg(argv[0], t) || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultSlice(ctx, t, 0, std::max(0, sqlite3_value_int(argv[1])));
}

void fnRight(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    TextArg t;
    if (!textArg(argv[0], t) || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // The last n characters, found from the end rather than by counting the whole text. A
    // character starts at the first byte and at every byte that does not continue one, so a
    // text that starts with a continuing byte has one start more than it has characters.
    const int n = std::max(0, sqlite3_value_int(argv[1]));
    const qint64 starts = qint64(n) + (t.bytes > 0 && (t.data[0] & 0xC0) == 0x80 ? 1 : 0);
    int b = t.bytes;
    for (qint64 k = 0; k < starts && b > 0; ++k) {
        --b;
        while (b > 0 && (t.data[b] & 0xC0) == 0x80)
            --b;
    }
    resultBytes(ctx, t.data + b, t.bytes - b);
}

// The blanks a record's reading drops from the end of a text: every blank of the basic plane,
// by its code.
struct ReadBlanks {
    std::bitset<0x10000> code;
};

const ReadBlanks& readBlanks()
{
    static const ReadBlanks blanks = [] {
        ReadBlanks set;
        for (char32_t c = 1; c < 0x10000; ++c) {
            if ((c < 0xD800 || c > 0xDFFF) && QChar(c).isSpace())
                set.code.set(c);
        }
        return set;
    }();
    return blanks;
}

// The number of bytes of the text without the read blanks at its end. A character is taken from
// its first byte and the bytes that continue it; bytes that make none end the blanks.
int bytesBeforeReadBlanks(const unsigned char* data, int bytes)
{
    const ReadBlanks& blanks = readBlanks();
    while (bytes > 0) {
        int start = bytes - 1;
        while (start > 0 && bytes - start < 3 && (data[start] & 0xC0) == 0x80)
            --start;
        const unsigned char first = data[start];
        const int length = bytes - start;
        char32_t c = 0;
        if (first < 0x80 && length == 1)
            c = first;
        else if ((first & 0xE0) == 0xC0 && length == 2)
            c = char32_t(first & 0x1F) << 6 | (data[start + 1] & 0x3F);
        else if ((first & 0xF0) == 0xE0 && length == 3)
            c = char32_t(first & 0x0F) << 12 | char32_t(data[start + 1] & 0x3F) << 6 | (data[start + 2] & 0x3F);
        if (c == 0 || !blanks.code.test(c))
            break;
        bytes = start;
    }
    return bytes;
}

// ReadText(x): the text as a record's reading gives it, a missing one empty and the read blanks
// at its end dropped; any other value as it is. One call instead of a statement's test of the
// last character and a trim by the whole set of blanks.
void fnReadText(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL)
        return sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
    if (type != SQLITE_TEXT)
        return sqlite3_result_value(ctx, argv[0]);
    TextArg t;
    if (!textArg(argv[0], t))
        return sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
    const int kept = bytesBeforeReadBlanks(t.data, t.bytes);
    if (kept == t.bytes)
        return sqlite3_result_value(ctx, argv[0]);
    resultBytes(ctx, t.data, kept);
}

// EndsInReadBlank(x): 1 when x is a text that ends in one of those blanks, else 0. A number
// needs no copy of the text, so a statement tests every text by it and trims only those that
// end in a blank; a text handed back costs a SQLite call several times the test.
void fnEndsInReadBlank(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    TextArg t;
    const bool ends = sqlite3_value_type(argv[0]) == SQLITE_TEXT && textArg(argv[0], t)
        && bytesBeforeReadBlanks(t.data, t.bytes) < t.bytes;
    sqlite3_result_int(ctx, ends ? 1 : 0);
}

// PostgreSQL's ReadText and EndsInReadBlank: the same in its own terms, functions the planner
// writes into the statement in place of their calls.
QString readBlanksText()
{
    QString set;
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (readBlanks().code.test(c))
            set += QChar(c);
    }
    return set;
}

QString postgresReadText()
{
    return QStringLiteral("CREATE OR REPLACE FUNCTION readtext(text) RETURNS text AS "
                          "$$select case when $1 is null then '' when $1 = '' or strpos('%1', right($1, 1)) = 0 "
                          "then $1 else rtrim($1, '%1') end$$ LANGUAGE sql IMMUTABLE")
        .arg(readBlanksText());
}

QString postgresEndsInReadBlank()
{
    return QStringLiteral("CREATE OR REPLACE FUNCTION endsinreadblank(text) RETURNS integer AS "
                          "$$select case when $1 is null or $1 = '' or strpos('%1', right($1, 1)) = 0 then 0 else 1 end$$"
                          " LANGUAGE sql IMMUTABLE")
        .arg(readBlanksText());
}

void fnMid(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    TextArg t;
    if (!textArg(argv[0], t) || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const int start = std::max(1, sqlite3_value_int(argv[1]));
    const int count = argc > 2 ? std::max(0, sqlite3_value_int(argv[2])) : -1;
    resultSlice(ctx, t, start - 1, count);
}

void fnLen(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    TextArg t;
    if (!textArg(argv[0], t))
        return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, charCount(t.data, t.bytes));
}

void changeCase(sqlite3_context* ctx, sqlite3_value** argv, bool upper)
{
    TextArg t;
    if (!textArg(argv[0], t))
        return sqlite3_result_null(ctx);
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(t.data), t.bytes);
    const QByteArray r = (upper ? s.toUpper() : s.toLower()).toUtf8();
    sqlite3_result_text(ctx, r.constData(), int(r.size()), SQLITE_TRANSIENT);
}

void fnUCase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    changeCase(ctx, argv, true);
}

void fnLCase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    changeCase(ctx, argv, false);
}

// Instr(start, text, find): the 1-based character position of find at or after start, 0 when absent.
void fnInstr3(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    TextArg t, f;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || !textArg(argv[1], t) || !textArg(argv[2], f))
        return sqlite3_result_null(ctx);
    const int start = sqlite3_value_int(argv[0]);
    if (start < 1)
        return sqlite3_result_int(ctx, 0);
    if (start - 1 > charCount(t.data, t.bytes))
        return sqlite3_result_int(ctx, 0);
    const int b = byteOffset(t.data, t.bytes, start - 1);
    const std::string_view hay(reinterpret_cast<const char*>(t.data) + b, size_t(t.bytes - b));
    const std::string_view needle(reinterpret_cast<const char*>(f.data), size_t(f.bytes));
    const size_t pos = hay.find(needle);
    if (pos == std::string_view::npos)
        return sqlite3_result_int(ctx, 0);
    sqlite3_result_int(ctx, start + charCount(t.data + b, int(pos)));
}

// Val(text): the number at the start of the text, blanks ignored; 0 when there is none.
void fnVal(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    TextArg t;
    if (!textArg(argv[0], t))
        return sqlite3_result_null(ctx);
    std::string s;
    s.reserve(size_t(t.bytes));
    for (int i = 0; i < t.bytes; ++i) {
        const char c = char(t.data[i]);
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            s += c;
    }
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    const size_t digitsStart = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
        ++i;
    size_t mantissaDigits = i - digitsStart;
    if (i < s.size() && s[i] == '.') {
        const size_t frac = ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i;
        mantissaDigits += i - frac;
    }
    if (mantissaDigits == 0)
        return sqlite3_result_double(ctx, 0.0);
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        const size_t expDigits = j;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
            ++j;
        if (j > expDigits)
            i = j;
    }
    sqlite3_result_double(ctx, std::strtod(s.substr(0, i).c_str(), nullptr));
}

QList<QoSqlFunction> baseFunctions()
{
    const QString opts = QStringLiteral(" LANGUAGE sql IMMUTABLE STRICT");
    return {
        // PostgreSQL has left and right of its own.
        {QStringLiteral("Left"), 2, fnLeft, QString()},
        {QStringLiteral("Right"), 2, fnRight, QString()},
        {QStringLiteral("Mid"), 2, fnMid,
         QStringLiteral("CREATE OR REPLACE FUNCTION mid(text, integer) RETURNS text AS "
                        "'select substr($1, greatest($2, 1))'") + opts},
        {QStringLiteral("Mid"), 3, fnMid,
         QStringLiteral("CREATE OR REPLACE FUNCTION mid(text, integer, integer) RETURNS text AS "
                        "'select substr($1, greatest($2, 1), greatest($3, 0))'") + opts},
        {QStringLiteral("UCase"), 1, fnUCase,
         QStringLiteral("CREATE OR REPLACE FUNCTION ucase(text) RETURNS text AS 'select upper($1)'") + opts},
        {QStringLiteral("LCase"), 1, fnLCase,
         QStringLiteral("CREATE OR REPLACE FUNCTION lcase(text) RETURNS text AS 'select lower($1)'") + opts},
        {QStringLiteral("Len"), 1, fnLen,
         QStringLiteral("CREATE OR REPLACE FUNCTION len(text) RETURNS integer AS 'select char_length($1)'") + opts},
        // SQLite has instr(text, find) of its own.
        {QStringLiteral("Instr"), 2, nullptr,
         QStringLiteral("CREATE OR REPLACE FUNCTION instr(text, text) RETURNS integer AS 'select strpos($1, $2)'") + opts},
        {QStringLiteral("Instr"), 3, fnInstr3,
         QStringLiteral("CREATE OR REPLACE FUNCTION instr(integer, text, text) RETURNS integer AS "
                        "'select case when $1 < 1 or strpos(substr($2, $1), $3) = 0 then 0 "
                        "else strpos(substr($2, $1), $3) + $1 - 1 end'") + opts},
        {QStringLiteral("ReadText"), 1, fnReadText, postgresReadText()},
        {QStringLiteral("EndsInReadBlank"), 1, fnEndsInReadBlank, postgresEndsInReadBlank()},
        {QStringLiteral("Val"), 1, fnVal,
         QStringLiteral("CREATE OR REPLACE FUNCTION val(text) RETURNS double precision AS "
                        "$$select coalesce(substring(regexp_replace($1, '[ \\t\\r\\n]', '', 'g') "
                        "from '^[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?')::double precision, 0)$$")
             + opts},
    };
}

struct Registry {
    QMutex mutex;
    QList<QoSqlFunction> functions = baseFunctions();
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

QList<QoSqlFunction> GetQoSqlFunctions()
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.functions;
}

void AddQoSqlFunction(const QoSqlFunction& function)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    for (QoSqlFunction& f : r.functions) {
        if (f.name.compare(function.name, Qt::CaseInsensitive) == 0 && f.argCount == function.argCount) {
            f = function;
            return;
        }
    }
    r.functions.append(function);
}

bool RegisterSqliteFunctions(sqlite3* db, QString* error)
{
    for (const QoSqlFunction& f : GetQoSqlFunctions()) {
        if (!f.sqlite)
            continue;
        const QByteArray name = f.name.toUtf8();
        const int rc = sqlite3_create_function_v2(db, name.constData(), f.argCount, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                                  nullptr, f.sqlite, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
    }
    return true;
}
