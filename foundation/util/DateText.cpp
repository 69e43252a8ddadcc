/*
 * Dates are taken apart into year, month and day, changed as numbers and put together again
 * through SplitDateText and MakeDateCode. A missing part reads as 0 and MakeDateCode leaves out a
 * zero month or day, so a short text can keep its kind on that round trip. DaysInMonth supplies
 * the month lengths for stepping, completing ranges, differences and validation. Typed text has
 * its own path: NormalizeDateInput gathers its digits and ValidateDateText checks an
 * eight-character text.
 */
#include "foundation/util/DateText.h"

#include "foundation/util/FormatNow.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/ReplaceTrim.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <utility>

namespace {

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Orders dates as plain numbers without checking that the day exists. The 64-bit year keeps the
// product from overflowing for any int year passed to DateDiffParts.
qint64 dateKey(qint64 y, int m, int d)
{
    return y * 10000 + m * 100 + d;
}

void focusControl(QObject* ctrl)
{
    // Controls are widgets, which this library cannot name; their setFocus slot is enough.
    if (ctrl)
        QMetaObject::invokeMethod(ctrl, "setFocus", Qt::DirectConnection);
}

} // namespace

int DaysInMonth(int year, int month)
{
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    case 4: case 6: case 9: case 11:
        return 30;
    case 2:
        return isLeapYear(year) ? 29 : 28;
    default:
        return -1;
    }
}

int DaysInMonthOfDate(const QString& date)
{
    return DaysInMonth(StrToInt(date.mid(0, 4)), StrToInt(date.mid(4, 2)));
}

void SplitDateText(const QString& date, int& year, int& month, int& day)
{
    year = StrToInt(date.mid(0, 4));
    month = StrToInt(date.mid(4, 2));
    day = StrToInt(date.mid(6, 2));
}

QString MakeDateCode(int year, int month, int day)
{
    QString code = ZeroPadInt(year, 4);
    if (month > 0) {
        code += ZeroPadInt(month, 2);
        if (day > 0)
            code += ZeroPadInt(day, 2);
    }
    return code;
}

QString MonthEndDate(const QString& date)
{
    return date.left(6) + ZeroPadInt(DaysInMonthOfDate(date), 2);
}

QString PrevDateText(const QString& date)
{
    int y, m, d;
    SplitDateText(date, y, m, d);
    if (date.size() == 4)
        return MakeDateCode(y - 1, 0, 0);
    if (date.size() == 6)
        return m >= 2 ? MakeDateCode(y, m - 1, 0) : MakeDateCode(y - 1, 12, 0);
    if (d >= 2)
        return MakeDateCode(y, m, d - 1);
    // The day before the 1st is the last day of the month before, so the month must step back
    // before its length is looked up: 20240301 goes to February 2024 and gives 20240229.
    if (m >= 2) {
        --m;
    } else {
        m = 12;
        --y;
    }
    return MakeDateCode(y, m, DaysInMonth(y, m));
}

QString NextDateText(const QString& date)
{
    int y, m, d;
    SplitDateText(date, y, m, d);
    if (date.size() == 4)
        return MakeDateCode(y + 1, 0, 0);
    if (date.size() == 6)
        return m + 1 > 12 ? MakeDateCode(y + 1, 1, 0) : MakeDateCode(y, m + 1, 0);
    // The carry runs from day to month to year: 20231231 makes day 32, then month 13, and ends as
    // 20240101.
    if (++d > DaysInMonth(y, m)) {
        d = 1;
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    return MakeDateCode(y, m, d);
}

QString PrevMonthText(const QString& date)
{
    int y, m, d;
    SplitDateText(date, y, m, d);
    return m >= 2 ? MakeDateCode(y, m - 1, 0) : MakeDateCode(y - 1, 12, 0);
}

QString NextMonthText(const QString& date)
{
    int y, m, d;
    SplitDateText(date, y, m, d);
    return m + 1 > 12 ? MakeDateCode(y + 1, 1, 0) : MakeDateCode(y, m + 1, 0);
}

QString AddMonths(const QString& date, int months)
{
    int y, m, d;
    SplitDateText(date, y, m, d);
    // Floor division, so that a negative step borrows whole years.
    int q = months / 12;
    // C++ division rounds toward zero, so a negative remainder needs one more year borrowed. For
    // 20240131 and -2 months, q becomes -1 and r 10; month 11 of 2023 has 30 days, which gives
    // 20231130.
    if (months % 12 < 0)
        --q;
    const int r = months - 12 * q;
    m += r;
    y += q;
    if (m > 12) {
        m -= 12;
        ++y;
    }
    // A missing day is 0 and stays 0 here, so MakeDateCode leaves it out again.
    d = std::min(d, DaysInMonth(y, m));
    return MakeDateCode(y, m, d);
}

// The checks by length build on each other: a year first becomes a month and then falls into the
// next test, so 2023 as the to-text grows to 202312 and then 20231231. Texts of other lengths,
// empty ones included, stay as they are and make the result false, though the other text may
// already have been completed.
bool ExpandDateRange(QString& from, QString& to)
{
    if (from.size() == 4)
        from += QStringLiteral("01");
    if (from.size() == 6)
        from += QStringLiteral("01");
    if (to.size() == 4)
        to += QStringLiteral("12");
    if (to.size() == 6)
        to += ZeroPadInt(DaysInMonth(StrToInt(to.mid(0, 4)), StrToInt(to.mid(4, 2))), 2);
    return from.size() == 8 && to.size() == 8;
}

// fromOut is written before toIn is read, so the two must not be the same string.
bool ExpandDateRangeCopy(const QString& fromIn, const QString& toIn, QString& fromOut, QString& toOut)
{
    fromOut = fromIn;
    toOut = toIn;
    return ExpandDateRange(fromOut, toOut);
}

int DaysBetweenDates(const QString& date1, const QString& date2, bool basis360)
{
    int partDays, months, days;
    DateTextDiff(date1, date2, partDays, basis360, months, days);
    return days;
}

// The outputs stand in another order here than in DateDiffParts. All three are int references, so
// a mix-up would still compile.
void DateTextDiff(const QString& date1, const QString& date2, int& partDays, bool basis360, int& months, int& days)
{
    int y1, m1, d1, y2, m2, d2;
    SplitDateText(date1, y1, m1, d1);
    SplitDateText(date2, y2, m2, d2);
    DateDiffParts(y1, m1, d1, y2, m2, d2, months, days, partDays, basis360);
}

void DateDiffParts(int y1, int m1, int d1, int y2, int m2, int d2, int& months, int& days, int& partDays,
                   bool basis360)
{
    // Months are clamped before days, because DaysInMonth gives -1 for a month out of range and
    // std::clamp needs an upper bound not below the lower. A missing month or day, read as 0,
    // counts as 1.
    m1 = std::clamp(m1, 1, 12);
    m2 = std::clamp(m2, 1, 12);
    d1 = std::clamp(d1, 1, DaysInMonth(y1, m1));
    d2 = std::clamp(d2, 1, DaysInMonth(y2, m2));

    int sign = 1;
    qint64 y = y1;
    int m = m1, d = d1;
    qint64 end = dateKey(y2, m2, d2);
    // The walk goes forward from the earlier date, and the sign is put back at the end. Equal
    // dates also land here, but the loop then never runs and all results stay 0.
    if (dateKey(y1, m1, d1) >= dateKey(y2, m2, d2)) {
        sign = -1;
        y = y2;
        m = m2;
        d = d2;
        end = dateKey(y1, m1, d1);
    }

    months = days = partDays = 0;
    // The keys are compared as plain numbers, so the cursor may stand on a day its month does
    // not have (the 31st of February on a walk from the 31st).
    while (dateKey(y, m, d) < end) {
        const qint64 ny = m == 12 ? y + 1 : y;
        const int nm = m == 12 ? 1 : m + 1;
        // The largest step that does not pass the end is taken: a year, else a month, else a day.
        // From 20230115 to 20240320 that is 365 days to January 2024, 31 and 29 to 15 March, then
        // 5 single days: 14 months, 430 days, 5 of them in partDays.
        if (dateKey(y + 1, m, d) <= end) {
            months += 12;
            // A year step starting after February crosses the February of the next year, so that
            // year decides about the leap day.
            days += basis360 ? 360 : 365 + (isLeapYear(int(m > 2 ? y + 1 : y)) ? 1 : 0);
            ++y;
        } else if (dateKey(ny, nm, d) <= end) {
            months += 1;
            days += basis360 ? 30 : DaysInMonth(int(y), m);
            y = ny;
            m = nm;
        } else {
            ++days;
            ++partDays;
            // With basis360 each month rolls over after day 30, February included.
            if (d < (basis360 ? 30 : DaysInMonth(int(y), m))) {
                ++d;
            } else {
                d = 1;
                y = ny;
                m = nm;
            }
        }
    }
    months *= sign;
    days *= sign;
    partDays *= sign;
}

QString FormatDateText(const QString& date, const QString& sep)
{
    if (date.isEmpty())
        return QString();
    QString text = date.mid(0, 4) + (sep.isEmpty() ? QStringLiteral("年") : sep);
    if (date.size() >= 5)
        text += date.mid(4, 2) + (sep.isEmpty() ? QStringLiteral("月") : sep);
    if (date.size() >= 7)
        text += date.mid(6, 2) + (sep.isEmpty() ? QStringLiteral("日") : QString());
    // Year and month each bring a separator along, so a text without a day ends in one: 202304
    // with "-" is first 2023-04- and then 2023-04.
    if (!sep.isEmpty() && text.endsWith(sep))
        text.chop(sep.size());
    return text;
}

QDateTime DateTextToOleDate(const QString& date)
{
    QString text = date.isEmpty() ? FormatNow(QStringLiteral("%Y%m%d")) : date;
    if (text.size() <= 4)
        text += QStringLiteral("0101");
    else if (text.size() <= 6)
        text += QStringLiteral("01");
    int y, m, d;
    SplitDateText(text, y, m, d);
    // Parts that form no real date give an invalid value, which OleDateToText turns into an empty
    // text.
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

QString OleDateToText(const QDateTime& value)
{
    if (!value.isValid())
        return QString();
    return value.date().toString(QStringLiteral("yyyyMMdd"));
}

int SplitDigitRuns(const QString& text, QStringList& runs)
{
    // The last entry is the run being filled. Starting a fresh one keeps digits from being added
    // to an entry the caller's list already holds, and an empty last entry absorbs several
    // separators in a row.
    runs.append(QString());
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            runs.last().append(c);
        else if (!runs.last().isEmpty())
            runs.append(QString());
    }
    if (runs.last().isEmpty())
        runs.removeLast();
    return int(runs.size());
}

QString NormalizeDateInput(const QString& text)
{
    QStringList runs;
    SplitDigitRuns(text, runs);
    // A single run is taken as already compact and is not padded, so 20230405 stays as typed and a
    // lone 5 stays 5. A text without digits gives an empty result.
    if (runs.size() == 1)
        return runs.first();
    QString joined;
    for (const QString& run : runs)
        joined += run.size() == 1 ? QStringLiteral("0") + run : run;
    return joined;
}

int ValidateDateText(QString& date, QString* message, QObject* yearCtrl, QObject* monthCtrl, QObject* dayCtrl)
{
    // Reports the first fault only; the date text is left unchanged on every failure.
    auto fail = [&](int code, const QString& text, QObject* ctrl) {
        if (message)
            *message = text;
        focusControl(ctrl);
        return code;
    };
    if (date.size() < 8)
        return fail(-1, QStringLiteral("时间位数不足"), yearCtrl);
    const int y = StrToInt(TrimChars(date.mid(0, 4), kQoWhiteSpace));
    if (y < 1900)
        return fail(-2, QStringLiteral("年度太小"), yearCtrl);
    const int m = StrToInt(TrimChars(date.mid(4, 2), kQoWhiteSpace));
    if (m < 1 || m > 12)
        return fail(-3, QStringLiteral("月份超界"), monthCtrl);
    // The month has passed its check by now, so DaysInMonth cannot return -1. The day is read to
    // the end of the text, so 202304151 has day 151 and fails.
    const int d = StrToInt(TrimChars(date.mid(6), kQoWhiteSpace));
    if (d < 1 || d > DaysInMonth(y, m))
        return fail(-4, QStringLiteral("日期超界"), dayCtrl);
    // With a year of at least 1900 the sum has its zeros in place without padding: 2023, 4 and 5
    // give 20230405.
    date = QString::number(y * 10000 + m * 100 + d);
    return 0;
}

void SwapStrings(QString& a, QString& b)
{
    std::swap(a, b);
}
