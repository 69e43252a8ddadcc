/*
 * Turns a start and an end period into one caption, as short as the two dates allow. Without
 * expand, the periods are formatted as given and joined. With it, both are widened to full dates
 * and compared, so that whole years, whole months and repeated year or month parts can be
 * shortened. An empty separator selects the Chinese unit words.
 */
#include "foundation/util/DateRangeCaption.h"

#include "foundation/util/DateText.h"

namespace {

bool isPeriodLength(qsizetype n)
{
    // Year, year and month, or full date; other lengths give an empty caption.
    return n == 4 || n == 6 || n == 8;
}

} // namespace

QString FormatDateRange(bool expand, const QString& from, const QString& to, const QString& sep)
{
    QString f = from;
    QString t = to.isEmpty() ? from : to;
    if (!isPeriodLength(f.size()) || !isPeriodLength(t.size()))
        return QString();

    if (!expand) {
        if (f == t)
            return FormatDateText(f, sep);
        return FormatDateText(f, sep) + QStringLiteral("～") + FormatDateText(t, sep);
    }

    ExpandDateRange(f, t);
    const QString y = f.mid(0, 4), m = f.mid(4, 2), d = f.mid(6, 2);
    const QString y2 = t.mid(0, 4), m2 = t.mid(4, 2), d2 = t.mid(6, 2);
    const bool plain = sep.isEmpty();
    const QString tilde = QStringLiteral("～");

    if (f == t)
        return plain ? QStringLiteral("%1年%2月%3日").arg(y, m, d) : y + sep + m + sep + d;

    int year2, month2, day2;
    SplitDateText(t, year2, month2, day2);
    // Starting on the 1st and ending on a month's last day lets the days be dropped: 20230101 to
    // 20230331 gives 2023年01月～03月.
    const bool wholeMonths = d == QStringLiteral("01") && day2 == DaysInMonth(year2, month2);
    const bool sameYear = y == y2;
    const bool sameMonth = sameYear && m == m2;

    if (wholeMonths) {
        // The full span from January to December drops the months too, leaving 2023年 or
        // 2022年～2023年.
        const bool wholeYears = m == QStringLiteral("01") && m2 == QStringLiteral("12");
        if (sameMonth)
            return plain ? QStringLiteral("%1年%2月").arg(y, m) : y + sep + m;
        if (sameYear && wholeYears)
            return plain ? QStringLiteral("%1年").arg(y) : y;
        if (sameYear)
            return plain ? QStringLiteral("%1年%2月～%3月").arg(y, m, m2) : y + sep + m + tilde + m2;
        if (wholeYears)
            return plain ? QStringLiteral("%1年～%2年").arg(y, y2) : y + tilde + y2;
        return plain ? QStringLiteral("%1年%2月～%3年%4月").arg(y, m, y2, m2) : y + sep + m + tilde + y2 + sep + m2;
    }
    // From here on days are needed, and the end date omits what it shares with the start: 20230305
    // to 20230320 gives 2023年03月05日～20日.
    if (sameMonth)
        return plain ? QStringLiteral("%1年%2月%3日～%4日").arg(y, m, d, d2) : y + sep + m + sep + d + tilde + d2;
    if (sameYear)
        return plain ? QStringLiteral("%1年%2月%3日～%4月%5日").arg(y, m, d, m2, d2)
                     : y + sep + m + sep + d + tilde + m2 + sep + d2;
    return plain ? QStringLiteral("%1年%2月%3日～%4年%5月%6日").arg(y, m, d, y2, m2, d2)
                 : y + sep + m + sep + d + tilde + y2 + sep + m2 + sep + d2;
}
