#include "foundation/database/AccessFunctions.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <cstring>

namespace {

const QDate kAccessDayZero(1899, 12, 30);

QString accessText(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void accessResultText(sqlite3_context* ctx, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    sqlite3_result_text(ctx, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

// A date held as text ("yyyy-MM-dd" with an optional time) or as a day number. Access keeps a
// clock time of no zone: it is held in UTC, where no day gains or loses an hour (and no clock
// rule is looked up for every row).
bool accessDate(sqlite3_value* v, QDateTime& out)
{
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        const double days = sqlite3_value_double(v);
        const double whole = std::floor(days);
        out = QDateTime(kAccessDayZero.addDays(qint64(whole)), QTime(0, 0), Qt::UTC)
                  .addMSecs(qint64(std::llround((days - whole) * 86400000.0)));
        return true;
    }
    if (type != SQLITE_TEXT)
        return false;
    // "yyyy-M-d", then " H:mm" or "THH:mm", then ":ss": read by hand, for a date is read for
    // every row of a table.
    const QString t = accessText(v).trimmed();
    qsizetype at = 0;
    const auto digits = [&t, &at](int least, int most, int& value) {
        value = 0;
        int n = 0;
        while (n < most && at < t.size() && t.at(at) >= u'0' && t.at(at) <= u'9') {
            value = value * 10 + (t.at(at).unicode() - u'0');
            ++at;
            ++n;
        }
        return n >= least;
    };
    const auto mark = [&t, &at](QChar c) { return at < t.size() && t.at(at) == c ? (++at, true) : false; };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!digits(4, 4, year) || !mark(u'-') || !digits(1, 2, month) || !mark(u'-') || !digits(1, 2, day))
        return false;
    if (at < t.size()) {
        if (!(mark(u' ') || mark(u'T')) || !digits(1, 2, hour) || !mark(u':') || !digits(2, 2, minute))
            return false;
        if (at < t.size() && (!mark(u':') || !digits(2, 2, second)))
            return false;
        if (at < t.size())
            return false;
    }
    const QDate d(year, month, day);
    const QTime time(hour, minute, second);
    if (!d.isValid() || !time.isValid())
        return false;
    out = QDateTime(d, time, Qt::UTC);
    return true;
}

// A number as Access writes it: up to 15 significant digits, no exponent for ordinary sizes.
QString accessNumberText(double v)
{
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    QString s = QString::number(v, 'f', 15 - qMax(0, int(std::floor(std::log10(std::fabs(v)))) + 1));
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s;
}

void fnCDbl(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        sqlite3_result_double(ctx, sqlite3_value_double(v));
        return;
    default:
        break;
    }
    QDateTime dt;
    if (accessDate(v, dt)) {
        const double days = double(kAccessDayZero.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
        sqlite3_result_double(ctx, days);
        return;
    }
    bool ok = false;
    const double d = accessText(v).trimmed().toDouble(&ok);
    if (!ok) {
        sqlite3_result_error(ctx, "CDbl: type mismatch", -1);
        return;
    }
    sqlite3_result_double(ctx, d);
}

// The value as QString::number(value).rightJustified(width, '0') writes it, without the two
// texts for every field of every row.
void appendPadded(QString& out, int value, int width)
{
    if (value < 0) {
        out += QString::number(value).rightJustified(width, u'0');
        return;
    }
    char digits[12];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int k = n; k < width; ++k)
        out += u'0';
    while (n > 0)
        out += QLatin1Char(digits[--n]);
}

QString accessFormatDate(const QDateTime& dt, const QString& pattern)
{
    // Access patterns: "m" and "mm" are months except right after an hour, where "nn" is
    // the minute anyway; the patterns the importers use never mix the two.
    QString out;
    const QString p = pattern;
    for (qsizetype i = 0; i < p.size();) {
        auto run = [&](QChar c) {
            qsizetype n = 0;
            while (i + n < p.size() && p[i + n].toLower() == c)
                ++n;
            return n;
        };
        const QChar c = p[i].toLower();
        qsizetype n = 0;
        if (c == u'y' && (n = run(u'y')) > 0) {
            appendPadded(out, n >= 3 ? dt.date().year() : dt.date().year() % 100, n >= 3 ? 4 : 2);
        } else if (c == u'm' && (n = run(u'm')) > 0) {
            appendPadded(out, dt.date().month(), n >= 2 ? 2 : 1);
        } else if (c == u'd' && (n = run(u'd')) > 0) {
            appendPadded(out, dt.date().day(), n >= 2 ? 2 : 1);
        } else if (c == u'h' && (n = run(u'h')) > 0) {
            appendPadded(out, dt.time().hour(), n >= 2 ? 2 : 1);
        } else if (c == u'n' && (n = run(u'n')) > 0) {
            appendPadded(out, dt.time().minute(), n >= 2 ? 2 : 1);
        } else if (c == u's' && (n = run(u's')) > 0) {
            appendPadded(out, dt.time().second(), n >= 2 ? 2 : 1);
        } else {
            out += p[i];
            n = 1;
        }
        i += n;
    }
    return out;
}

// The text is the pattern "yyyymmdd", in any case.
bool isDayPattern(sqlite3_value* pattern)
{
    if (sqlite3_value_type(pattern) != SQLITE_TEXT || sqlite3_value_bytes(pattern) != 8)
        return false;
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(pattern));
    return p && qstrnicmp(p, "yyyymmdd", 8) == 0;
}

// The date of a text of the plain form "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss" (as the copy of an
// Access file holds its dates) as "yyyymmdd" in out; false for any other text, which accessDate
// reads instead. A text read here reads there as the same day.
bool plainDayText(sqlite3_value* v, char* out)
{
    const int n = sqlite3_value_bytes(v);
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
    if (!t || (n != 10 && n != 19))
        return false;
    const auto digit = [t](int at) { return t[at] >= '0' && t[at] <= '9'; };
    const auto number = [t](int at, int width) {
        int value = 0;
        for (int k = 0; k < width; ++k)
            value = value * 10 + (t[at + k] - '0');
        return value;
    };
    for (int at : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!digit(at))
            return false;
    }
    if (t[4] != '-' || t[7] != '-')
        return false;
    if (n == 19) {
        for (int at : {11, 12, 14, 15, 17, 18}) {
            if (!digit(at))
                return false;
        }
        if (t[10] != ' ' || t[13] != ':' || t[16] != ':' || !QTime::isValid(number(11, 2), number(14, 2), number(17, 2)))
            return false;
    }
    if (!QDate::isValid(number(0, 4), number(5, 2), number(8, 2)))
        return false;
    std::memcpy(out, t, 4);
    std::memcpy(out + 4, t + 5, 2);
    std::memcpy(out + 6, t + 8, 2);
    return true;
}

void fnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    sqlite3_value* v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The day of a date text, as the importers read every voucher line's, without the parse
    // and the pattern's walk for every row.
    if (char day[8]; argc > 1 && sqlite3_value_type(v) == SQLITE_TEXT && isDayPattern(argv[1]) && plainDayText(v, day)) {
        sqlite3_result_text(ctx, day, 8, SQLITE_TRANSIENT);
        return;
    }
    const QString pattern = argc > 1 ? accessText(argv[1]) : QString();
    const int type = sqlite3_value_type(v);
    QDateTime dt;
    if (type == SQLITE_TEXT && accessDate(v, dt)) {
        accessResultText(ctx, pattern.isEmpty() ? accessText(v) : accessFormatDate(dt, pattern));
        return;
    }
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        const double d = sqlite3_value_double(v);
        static const QRegularExpression numeric(QStringLiteral("^[0#]*(?:\\.([0#]*))?$"));
        const QRegularExpressionMatch m = numeric.match(pattern);
        if (!pattern.isEmpty() && m.hasMatch()) {
            accessResultText(ctx, QString::number(d, 'f', int(m.captured(1).size())));
            return;
        }
        accessResultText(ctx, accessNumberText(d));
        return;
    }
    accessResultText(ctx, accessText(v));
}

QString accessValueText(sqlite3_value* v)
{
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return accessNumberText(sqlite3_value_double(v));
    return accessText(v);
}

void fnStr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_value* v = argv[0];
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QString t = accessValueText(v);
    if ((type == SQLITE_INTEGER || type == SQLITE_FLOAT) && sqlite3_value_double(v) >= 0)
        t.prepend(u' ');
    accessResultText(ctx, t);
}

void fnCStr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    accessResultText(ctx, accessValueText(argv[0]));
}

template <int Part>
void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    QDateTime dt;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || !accessDate(argv[0], dt)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDate d = dt.date();
    sqlite3_result_int(ctx, Part == 0 ? d.year() : Part == 1 ? d.month() : d.day());
}

} // namespace

bool RegisterAccessFunctions(sqlite3* db, QString* error)
{
    struct Entry {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    static const Entry entries[] = {
        {"CDbl", 1, fnCDbl},     {"Format", 1, fnFormat},       {"Format", 2, fnFormat},
        {"Str", 1, fnStr},       {"CStr", 1, fnCStr},           {"Year", 1, fnDatePart<0>},
        {"Month", 1, fnDatePart<1>}, {"Day", 1, fnDatePart<2>},
    };
    for (const Entry& e : entries) {
        const int rc = sqlite3_create_function_v2(db, e.name, e.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                                  e.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
    }
    return true;
}
