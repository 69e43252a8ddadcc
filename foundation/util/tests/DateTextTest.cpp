/*
 * Exercises date texts of the forms yyyy, yyyymm and yyyymmdd: splitting, stepping, adding months,
 * completing ranges, counting days, formatting, reading typed input and validating. The length of
 * a text decides its kind, so many tables repeat a case for each length. Most tests are plain
 * tables, but the focus test needs widgets, and the last test changes the time zone of the whole
 * process and must put it back. Day counts are also compared with QDate as an independent
 * calendar.
 */
#include "foundation/util/DateText.h"
#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWidget>

#include <ctime>

using namespace Qt::StringLiterals;

TEST(DateText, DaysInMonthFollowsTheLeapYearRule)
{
    // 1900 divides by 100 but not by 400, so its February has 28 days, while 2000 has 29. A month
    // outside 1 to 12 gives -1.
    struct Case { int year, month, days; };
    const Case cases[] = {
        {1900, 2, 28}, {2000, 2, 29}, {2024, 2, 29}, {2023, 2, 28}, {2023, 1, 31}, {2023, 4, 30},
        {2023, 12, 31}, {2024, 13, -1}, {2024, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
    EXPECT_EQ(DaysInMonthOfDate("20240215"), 29);
    EXPECT_EQ(MonthEndDate("20240215"), u"20240229"_s);
    EXPECT_EQ(MonthEndDate("202311"), u"20231130"_s);
}

TEST(DateText, SplitAndMakeReadMissingPartsAsZero)
{
    // Left uninitialised, so the split has to write all three even when the text holds only a
    // year.
    int y, m, d;
    SplitDateText("2023", y, m, d);
    EXPECT_EQ(y, 2023);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(d, 0);
    // Parts are read at fixed places: "ab" in the month's place reads as 0 and the day behind it
    // is still found.
    SplitDateText("2023ab07", y, m, d);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(d, 7);
    EXPECT_EQ(MakeDateCode(2023, 4, 5), u"20230405"_s);
    EXPECT_EQ(MakeDateCode(2023, 4, 0), u"202304"_s);
    // A day is only written after a month.
    EXPECT_EQ(MakeDateCode(2023, 0, 5), u"2023"_s);
    // The year is padded to four digits, because the places of month and day depend on it.
    EXPECT_EQ(MakeDateCode(987, 0, 0), u"0987"_s);
}

// Stepping keeps the kind of the text: a year steps by years, a month by months, a day by days.
TEST(DateText, SteppingKeepsThePeriodKind)
{
    struct Case { const char* date; const char* prev; const char* next; };
    const Case cases[] = {
        {"2023", "2022", "2024"},
        {"202401", "202312", "202402"},
        {"202312", "202311", "202401"},
        {"20231231", "20231230", "20240101"},
        {"20240301", "20240229", "20240302"},
        {"20230301", "20230228", "20230302"},
        {"20240101", "20231231", "20240102"},
        {"20240228", "20240227", "20240229"},
        {"20230228", "20230227", "20230301"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrevDateText(c.date), c.prev) << c.date;
        EXPECT_EQ(NextDateText(c.date), c.next) << c.date;
    }
}

TEST(DateText, NeighbouringMonthsOfAnyKindOfText)
{
    struct Case { const char* date; const char* prev; const char* next; };
    // The result is a six-digit month text whatever the input kind, so the day of 20230115 is
    // dropped.
    const Case cases[] = {
        {"20230115", "202212", "202302"},
        {"202312", "202311", "202401"},
        {"202301", "202212", "202302"},
        // A year text has no month: the month before is December of the year before.
        {"2023", "202212", "202301"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrevMonthText(c.date), c.prev) << c.date;
        EXPECT_EQ(NextMonthText(c.date), c.next) << c.date;
    }
}

TEST(DateText, AddMonthsCutsTheDayToTheNewMonth)
{
    struct Case { const char* date; int months; const char* result; };
    // The day is cut only when the target month is shorter: May 31 plus one month is June 30.
    // Going back 13 months from January 2023 crosses two year ends and lands in December 2021.
    const Case cases[] = {
        {"20230531", 1, "20230630"},
        {"20240131", 1, "20240229"},
        {"20230131", 1, "20230228"},
        {"20230115", -13, "20211215"},
        {"20230115", -1, "20221215"},
        {"20230115", -12, "20220115"},
        {"20231115", 2, "20240115"},
        {"20230115", 25, "20250215"},
        {"20230115", 0, "20230115"},
        // A month text stays a month text.
        {"202301", -1, "202212"},
        {"202311", 3, "202402"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddMonths(c.date, c.months), c.result) << c.date << " " << c.months;
}

TEST(DateText, ExpandDateRangeCompletesBothEnds)
{
    struct Case { const char* from; const char* to; const char* fromOut; const char* toOut; bool ok; };
    // The first end is completed to the start of its period and the second to the end of its
    // period. The order of the ends is not checked, so April to February succeeds. A text of wrong
    // length stays as it is and gives false, yet the other end is still completed.
    const Case cases[] = {
        {"2023", "2023", "20230101", "20231231", true},
        {"202304", "202302", "20230401", "20230228", true},
        {"202402", "202402", "20240201", "20240229", true},
        {"20230415", "20230420", "20230415", "20230420", true},
        {"202", "2023", "202", "20231231", false},
    };
    for (const Case& c : cases) {
        // The range is expanded in place, so each row works on its own strings.
        QString f = c.from, t = c.to;
        EXPECT_EQ(ExpandDateRange(f, t), c.ok) << c.from;
        EXPECT_EQ(f, c.fromOut);
        EXPECT_EQ(t, c.toOut);
    }
    const QString from = "2023", to = "202302";
    QString f, t;
    EXPECT_TRUE(ExpandDateRangeCopy(from, to, f, t));
    EXPECT_EQ(from, u"2023"_s);
    EXPECT_EQ(f, u"20230101"_s);
    EXPECT_EQ(t, u"20230228"_s);
}

// Day counts between two dates: whole years, whole months, then the days of the last part month.
TEST(DateText, DateDifferencesOnTheCalendarAndOn30360)
{
    // partDays is what remains after the whole months. From 20230115 to 20230420, three months
    // reach April 15 and 5 days remain; January, February and March add 31 + 28 + 31, giving 95
    // days. On the 360 basis this is 3 * 30 + 5, again 95.
    struct Case { const char* d1; const char* d2; bool basis360; int months, days, partDays; };
    const Case cases[] = {
        {"20230115", "20230420", false, 3, 95, 5},
        {"20230115", "20230420", true, 3, 95, 5},
        {"20240101", "20240301", false, 2, 60, 0},
        {"20240101", "20240301", true, 2, 60, 0},
        {"20240301", "20240101", false, -2, -60, 0},
        // A whole year counts the February it crosses.
        {"20230301", "20240301", false, 12, 366, 0},
        {"20230201", "20240201", false, 12, 365, 0},
        {"20240201", "20250201", false, 12, 366, 0},
        {"20230301", "20240301", true, 12, 360, 0},
        {"20200101", "20230101", false, 36, 1096, 0},
        {"2023", "202302", false, 1, 31, 0},
        {"20230420", "20230420", false, 0, 0, 0},
        {"20231230", "20240102", false, 0, 3, 3},
        // On 30/360 January ends on the 30th.
        {"20230130", "20230201", true, 0, 1, 1},
        {"20230130", "20230201", false, 0, 2, 2},
        // Months and days out of range are clamped, not refused.
        {"20230000", "20231399", false, 11, 364, 30},
    };
    for (const Case& c : cases) {
        // No row expects -99, so an output that was not written fails the comparison.
        int partDays = -99, months = -99, days = -99;
        DateTextDiff(c.d1, c.d2, partDays, c.basis360, months, days);
        EXPECT_EQ(months, c.months) << c.d1 << "→" << c.d2 << " 360:" << c.basis360;
        EXPECT_EQ(days, c.days) << c.d1 << "→" << c.d2 << " 360:" << c.basis360;
        EXPECT_EQ(partDays, c.partDays) << c.d1 << "→" << c.d2 << " 360:" << c.basis360;
        // The short form has to agree with the day count of the full one.
        EXPECT_EQ(DaysBetweenDates(c.d1, c.d2, c.basis360), c.days);
    }
}

TEST(DateText, CalendarDaysMatchTheRealCalendar)
{
    // Walks from a day that every month has (the 28th or before) count exact calendar days,
    // in either direction.
    for (const QDate start : {QDate(2019, 11, 28), QDate(2023, 2, 1), QDate(2024, 1, 15)}) {
        const QString from = start.toString("yyyyMMdd");
        // Steps of 37 days reach varying days of the month, and the span of over four years takes
        // every walk across at least one February 29.
        for (int offset = 0; offset <= 1600; offset += 37) {
            const QString to = start.addDays(offset).toString("yyyyMMdd");
            EXPECT_EQ(DaysBetweenDates(from, to), offset) << from.toStdString() << "→" << to.toStdString();
            EXPECT_EQ(DaysBetweenDates(to, from), -offset) << to.toStdString() << "→" << from.toStdString();
        }
    }
}

TEST(DateText, FormatDateTextWithAndWithoutSeparator)
{
    struct Case { const char* date; const char* sep; const char* text; };
    // With a separator nothing follows the last part, whereas the empty separator leaves a closing
    // 年, 月 or 日.
    const Case cases[] = {
        {"20230415", "", "2023年04月15日"},
        {"20230415", "-", "2023-04-15"},
        {"202304", "", "2023年04月"},
        {"202304", "-", "2023-04"},
        {"2023", "", "2023年"},
        {"2023", "-", "2023"},
        {"20230415", ".", "2023.04.15"},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateText(c.date, c.sep), QString(c.text)) << c.date << " '" << c.sep << "'";
}

TEST(DateText, TypedDatesBecomeDigitTexts)
{
    struct Case { const char* typed; const char* date; };
    // Runs of digits become the parts, and a single-digit month or day is padded: 2023-4-5 gives
    // 20230405. Text without digits gives an empty date.
    const Case cases[] = {
        {"2023-4-5", "20230405"},
        {"2023年12月1日", "20231201"},
        {"2023/04/15", "20230415"},
        {"20230415", "20230415"},
        {" 20230415 ", "20230415"},
        {"无日期", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeDateInput(c.typed), QString(c.date)) << c.typed;

    // Runs are appended to what the list already holds, and the result is the size of the list:
    // "x" plus three runs makes 4.
    QStringList runs{"x"};
    EXPECT_EQ(SplitDigitRuns("a12bc3--45", runs), 4);
    EXPECT_EQ(runs, (QStringList{"x", "12", "3", "45"}));
}

TEST(DateText, ValidationCodesAndMessages)
{
    struct Case { const char* date; int code; const char* message; const char* after; };
    // A text under eight characters fails on length first, so the empty text gives -1 and not -2.
    // "2023 4 5" has eight characters and is rewritten with zeros; the rejected texts here stay
    // unchanged. Extra digits count as a day out of range.
    const Case cases[] = {
        {"20230415", 0, "", "20230415"},
        {"20240229", 0, "", "20240229"},
        {"2023 4 5", 0, "", "20230405"},
        {"2023041", -1, "时间位数不足", "2023041"},
        {"", -1, "时间位数不足", ""},
        {"18990101", -2, "年度太小", "18990101"},
        {"abcd0101", -2, "年度太小", "abcd0101"},
        {"20231301", -3, "月份超界", "20231301"},
        {"20230001", -3, "月份超界", "20230001"},
        {"20230230", -4, "日期超界", "20230230"},
        {"20230229", -4, "日期超界", "20230229"},
        {"20230400", -4, "日期超界", "20230400"},
        {"2023041501", -4, "日期超界", "2023041501"},
    };
    for (const Case& c : cases) {
        QString date = c.date;
        QString message;
        EXPECT_EQ(ValidateDateText(date, &message), c.code) << c.date;
        EXPECT_EQ(message, QString(c.message)) << c.date;
        EXPECT_EQ(date, QString(c.after)) << c.date;
    }
    // The message pointer may be omitted; the code is the same.
    QString date = "20230230";
    EXPECT_EQ(ValidateDateText(date), -4);
}

TEST(DateText, ValidationFocusesTheFaultyPart)
{
    // The form is never shown. focusWidget() still names the child that last received setFocus(),
    // so no active window is needed. The form owns the three edits.
    QWidget form;
    auto* year = new QLineEdit(&form);
    auto* month = new QLineEdit(&form);
    auto* day = new QLineEdit(&form);
    struct Case { const char* date; QWidget* focused; };
    // Neighbouring rows expect different fields, so focus left over from the row before cannot
    // pass.
    const Case cases[] = {{"2023", year}, {"20231301", month}, {"20230431", day}, {"18000101", year}};
    for (const Case& c : cases) {
        QString date = c.date;
        ValidateDateText(date, nullptr, year, month, day);
        EXPECT_EQ(form.focusWidget(), c.focused) << c.date;
    }
}

TEST(DateText, OleDatesAreLocalMidnight)
{
    EXPECT_EQ(DateTextToOleDate("20230415"), QDateTime(QDate(2023, 4, 15), QTime(0, 0)));
    // A missing month or day counts as 1, unlike in the split, where it is 0.
    EXPECT_EQ(DateTextToOleDate("2023"), QDateTime(QDate(2023, 1, 1), QTime(0, 0)));
    EXPECT_EQ(DateTextToOleDate("202304"), QDateTime(QDate(2023, 4, 1), QTime(0, 0)));
    EXPECT_FALSE(DateTextToOleDate("20230230").isValid());
    // The time of day is dropped, and an invalid date-time gives an empty text.
    EXPECT_EQ(OleDateToText(QDateTime(QDate(2024, 2, 29), QTime(13, 5))), u"20240229"_s);
    EXPECT_EQ(OleDateToText(QDateTime()), u""_s);
}

// Today is the local calendar day, not the UTC one: the test moves the clock to a zone whose
// date differs from the UTC date at this moment.
TEST(DateText, EmptyTextIsTodayInLocalTime)
{
    const QByteArray oldTz = qgetenv("TZ");
    // Kept apart from the value, because an unset TZ means the system's zone while an empty one is
    // a setting of its own.
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    const int utcHour = QDateTime::currentDateTimeUtc().time().hour();
    // These zone names have inverted signs: Etc/GMT+12 is twelve hours behind UTC and Etc/GMT-14
    // fourteen ahead. At 05:00 UTC the first shows 17:00 of the day before; at 15:00 UTC the
    // second shows 05:00 of the next day.
    qputenv("TZ", utcHour < 12 ? "Etc/GMT+12" : "Etc/GMT-14");
    // The C library rereads TZ here, so this must precede the first use of the local date.
    tzset();

    // The date is read on both sides of the call, since midnight may pass in between; either day
    // is then accepted.
    const QDate before = QDate::currentDate();
    const QDateTime today = DateTextToOleDate("");
    const QDate after = QDate::currentDate();
    const QDate utc = QDateTime::currentDateTimeUtc().date();

    // The zone is restored before the assertions, because a failing ASSERT leaves the test at once
    // and later tests would run in the wrong zone.
    if (hadTz)
        qputenv("TZ", oldTz);
    else
        qunsetenv("TZ");
    tzset();

    // If local and UTC dates were equal, the check below could not tell one from the other.
    ASSERT_NE(before, utc) << "the zone change did not reach the clock";
    EXPECT_TRUE(today.date() == before || today.date() == after);
    EXPECT_EQ(today.time(), QTime(0, 0));
}
