#pragma once

#include <QString>

class CQodbs;

// The two buttons of the month-end dialog as the closed period makes them.
struct CMonthEndButtons {
    QString closeText;
    bool closeEnabled = false;
    QString cancelText;
    bool cancelEnabled = false;
};

// The buttons for the closed period "yyyymm" of a data file of the year with its start year;
// hasRight is right 14 of the management module, without which both stay disabled.
CMonthEndButtons GetMonthEndButtons(const QString& closed, int year, int startYear, bool hasRight);
// The closed period after closing the next month: November closes into "(y+1)00", month 00
// into "y01".
QString ClosedPeriodAfterClosing(const QString& closed);
// The closed period after cancelling the last closing: January gives "y00", month 00 "(y-1)11".
QString ClosedPeriodAfterCancelling(const QString& closed);
// Whether the closed period can belong to the data file: not before the start year and not
// after month 00 of the year after the data file's year.
bool IsClosedPeriodPlausible(const QString& closed, int startYear, int year);
// Writes the closed period into the identity row together with its log line (management
// module, task 30) in one transaction; false leaves both unchanged, the reason in the
// connection.
bool WriteClosedPeriod(CQodbs* db, const QString& closed, const QString& logText);
