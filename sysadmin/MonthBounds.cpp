/*
 * Checks the first and last day given to a month against the calendar month. Dates are handled as
 * year, month and day digits in fixed width, so comparing the texts compares the dates. Once the
 * two are in order, one limit on each side is enough to keep both inside the permitted span.
 */
#include "sysadmin/MonthBounds.h"

#include "foundation/util/DateText.h"
#include "foundation/util/NumberText.h"

namespace {

constexpr int kSpanDays = 20;

QString moveDays(QString date, int days)
{
    for (int i = 0; i < days; ++i)
        date = NextDateText(date);
    for (int i = 0; i > days; --i)
        date = PrevDateText(date);
    return date;
}

} // namespace

int CheckMonthBounds(const QString& year, const QString& month, const QString& first, const QString& last,
                     QString* message)
{
    QString text;
    QString a = first;
    if (ValidateDateText(a, &text) != 0) {
        if (message)
            *message = text;
        return 1;
    }
    QString b = last;
    if (ValidateDateText(b, &text) != 0) {
        if (message)
            *message = text;
        return 2;
    }
    const auto refuse = [message](const QString& why, int which) {
        if (message)
            *message = why;
        return which;
    };
    if (a > b)
        return refuse(QStringLiteral("月初、月末日期倒置！"), 1);
    const int days = DaysInMonth(StrToInt(year), StrToInt(month));
    // The month must have two digits here. For 2024 and 02 the limits are 20240112 and 20240320,
    // twenty days before 1 February and after 29 February.
    const QString earliest = moveDays(year + month + QStringLiteral("01"), -kSpanDays);
    const QString latest = moveDays(year + month + QStringLiteral("%1").arg(days, 2, 10, QLatin1Char('0')), kSpanDays);
    if (a < earliest)
        return refuse(QStringLiteral("月初日太过提前！"), 1);
    if (b > latest)
        return refuse(QStringLiteral("月末日太过推后！"), 2);
    return 0;
}
