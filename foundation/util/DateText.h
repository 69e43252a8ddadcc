#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class QObject;

// Dates and accounting periods travel as digit texts: a year "YYYY", a month "YYYYMM" or a day
// "YYYYMMDD", zero-padded and without separators. The stepping operations tell the kinds apart
// by length alone: 4 is a year, 6 a month, anything else a day. A part that is missing or not a
// number reads as 0.

// 28 to 31 by the Gregorian leap-year rule; -1 for a month outside 1-12.
int DaysInMonth(int year, int month);
int DaysInMonthOfDate(const QString& date);

// Year from characters 1-4, month from 5-6, day from 7-8.
void SplitDateText(const QString& date, int& year, int& month, int& day);
// YYYY, then MM when month > 0, then DD when day > 0 as well.
QString MakeDateCode(int year, int month, int day);
// The date's month with its last day: 20240215 gives 20240229.
QString MonthEndDate(const QString& date);

// The neighbouring year, month or day, of the same kind as the text.
QString PrevDateText(const QString& date);
QString NextDateText(const QString& date);
// YYYYMM of the month before / after the text's month, whatever the text's kind.
QString PrevMonthText(const QString& date);
QString NextMonthText(const QString& date);
// Moves the date by whole months; the day is cut to the new month's length, a missing day stays
// missing.
QString AddMonths(const QString& date, int months);

// Completes a period pair to days: the from-text to its first day, the to-text to its last day.
// True when both texts end up 8 characters long.
bool ExpandDateRange(QString& from, QString& to);
bool ExpandDateRangeCopy(const QString& fromIn, const QString& toIn, QString& fromOut, QString& toOut);

// Signed day count from date1 to date2; with basis360 every month counts 30 days.
int DaysBetweenDates(const QString& date1, const QString& date2, bool basis360 = false);
void DateTextDiff(const QString& date1, const QString& date2, int& partDays, bool basis360, int& months, int& days);
// Whole months, all days, and the days of the trailing incomplete month between two dates;
// negative when the second date lies before the first.
void DateDiffParts(int y1, int m1, int d1, int y2, int m2, int d2, int& months, int& days, int& partDays,
                   bool basis360);

// 2023年04月15日 without a separator, 2023-04-15 with "-"; shorter texts give fewer parts.
QString FormatDateText(const QString& date, const QString& sep = QString());

// The date at 00:00:00 local time; an empty text is today. A year or month text gets its first day.
QDateTime DateTextToOleDate(const QString& date);
// "YYYYMMDD"; an invalid value gives an empty text.
QString OleDateToText(const QDateTime& value);

// Appends the runs of ASCII digits of the text to the list; returns the list's new size.
int SplitDigitRuns(const QString& text, QStringList& runs);
// A typed date turned to digits: 2023-4-5 gives 20230405, 2023年12月1日 gives 20231201.
QString NormalizeDateInput(const QString& text);

// Checks an 8-character day text: 0 when valid (and the text is rewritten as plain YYYYMMDD),
// otherwise -1 too short, -2 year below 1900, -3 month out of range, -4 day out of range. On a
// failure the message (when given) receives the reason and the control for the faulty part (when
// given) receives the focus through its setFocus slot.
int ValidateDateText(QString& date, QString* message = nullptr, QObject* yearCtrl = nullptr,
                     QObject* monthCtrl = nullptr, QObject* dayCtrl = nullptr);

void SwapStrings(QString& a, QString& b);
