/*
 * Works out the month a period field starts on from the data file's current year, the given day
 * and an installed finder of voucher months.
 */
#include "controls/lists/DefaultPeriod.h"

#include "controls/lists/DataFileHooks.h"

namespace {

QoLastVoucherMonthFinder& finder()
{
    static QoLastVoucherMonthFinder installed;
    return installed;
}

} // namespace

void SetLastVoucherMonthFinder(QoLastVoucherMonthFinder f)
{
    finder() = std::move(f);
}

QString CurrentMonthOfYear(int year, const QDate& today)
{
    const int month = year == today.year() ? today.month() : (year < today.year() ? 12 : 1);
    return QStringLiteral("%1%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

QString GetDefaultPeriod(const QDate& today)
{
    const int year = GetCurrentYear();
    const QString current = CurrentMonthOfYear(year, today);
    const QString last = finder() ? finder()(current.left(4), current) : QString();
    // Six-digit months sort as text: with current "202405", "202403" is taken, while "202312",
    // "202406" or "" falls back to "202405".
    return last.size() == 6 && last.left(4) == current.left(4) && last <= current ? last : current;
}

QString GetDefaultPeriod()
{
    return GetDefaultPeriod(QDate::currentDate());
}
