#pragma once

#include <QDate>
#include <QString>

#include <functional>

// The period a condition dialog opens on when the operator has chosen none yet: the last month
// that holds vouchers, up to the current month of the data file's year, and without vouchers
// that current month. Every period field that must be filled starts from here, so books,
// tables and ledgers open on the same month.

// The latest month "yyyymm" with vouchers from the start of the year up to upTo ("yyyymm");
// "" when there is none. The ledger installs it; without it no vouchers are known.
using QoLastVoucherMonthFinder = std::function<QString(const QString& year, const QString& upTo)>;
void SetLastVoucherMonthFinder(QoLastVoucherMonthFinder finder);

// The current month of a data file of that year on the given day: the day's month in its own
// year, December of an earlier year, January of a later one ("yyyymm").
QString CurrentMonthOfYear(int year, const QDate& today);
// The default period ("yyyymm") of the open data file on the given day.
QString GetDefaultPeriod(const QDate& today);
QString GetDefaultPeriod();
