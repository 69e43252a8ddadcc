#pragma once

#include <QString>

// Whether a month may get the first and last day: both valid days, in order, and neither more
// than 20 days outside the calendar month. 0 accepts; 1 refuses the first day, 2 the last day,
// with the reason in message.
int CheckMonthBounds(const QString& year, const QString& month, const QString& first, const QString& last,
                     QString* message);
