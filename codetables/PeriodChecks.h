#pragma once

#include <QString>

// The checks every module runs before it changes data. Each returns true when the change may
// go on; a refusal puts its message into error when the caller passes one, else shows it.

// A date typed in part completed to "yyyymmdd" from today (the server's clock on a server data
// file), its year forced into the open data file's years (up to the data file's year: that
// year; later: the year after) and its day cut to the month's length.
QString CompleteDateText(const QString& text);
// The same with today's date given.
QString CompleteDateText(const QString& text, const QString& today);
// Whether data of the year (the text's first four characters) may be changed in this data file:
// from the lowest open year to the data file's year, and the next year while its own data file
// does not exist.
bool CheckDateYear(const QString& text, QString* error = nullptr);
// Whether the period ("yyyy", "yyyymm" or "yyyymmdd") lies after the closed month.
bool CheckPeriodOpen(const QString& period, QString* error = nullptr);
// Whether the open data file may still be changed at all: not once its year is closed and
// carried into the next year's data file. The reason stays as the connection's last error and
// is shown when the connection shows its errors.
bool CheckYearOpen();
