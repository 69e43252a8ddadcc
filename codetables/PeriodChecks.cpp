/*
 * Decides whether data of a given year or month may still be changed, and completes partly typed
 * dates. The limits come from the open data file's year and from the closed period and next-year
 * file that the installed services report. CheckPeriodOpen and CheckYearOpen both build on
 * CheckDateYear. The first two checks hand a refusal to the caller's string or the screen, while
 * CheckYearOpen reports through the connection when there is one.
 */
#include "codetables/PeriodChecks.h"
#include "codetables/QosetServices.h"

#include "controls/lists/DataFileHooks.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/DateText.h"
#include "foundation/util/FormatNow.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"

namespace {

// Returns false in both cases, so a check can report and refuse in one return statement.
bool refuse(const QString& text, QString* error)
{
    if (error)
        *error = text;
    else
        QoShowMessage(text, QoMsgKind::Error);
    return false;
}

int closedYear(const QString& closed)
{
    return StrToInt(closed.left(4));
}

int closedMonth(const QString& closed)
{
    return StrToInt(closed.mid(4, 2));
}

} // namespace

QString CompleteDateText(const QString& text, const QString& today)
{
    int year = StrToInt(today.left(4));
    int month = StrToInt(today.mid(4, 2));
    int day = StrToInt(today.mid(6, 2));
    // Each length threshold adds one part and the rest stays as today: on 20240315 the text
    // "202402" gives month 2 and keeps day 15, and five characters count as a year alone.
    if (text.size() >= 4)
        year = StrToInt(text.left(4));
    if (text.size() >= 6)
        month = StrToInt(text.mid(4, 2));
    if (text.size() >= 8)
        day = StrToInt(text.mid(6, 2));
    const int current = GetCurrentYear();
    // In a 2024 data file, 2019 becomes 2024 and 2030 becomes 2025.
    year = year <= current ? current : current + 1;
    // The day is cut last because the month's length depends on the forced year: "202402"
    // completed on 20240131 gives 20240229.
    const int days = DaysInMonth(year, month);
    if (days > 0 && day > days)
        day = days;
    return MakeDateCode(year, month, day);
}

QString CompleteDateText(const QString& text)
{
    const QString format = QStringLiteral("%Y%m%d");
    CQodbs* db = GetQoDb();
    return CompleteDateText(text, db && db->IsOpen() ? db->GetServerTime(format) : FormatNow(format));
}

bool CheckDateYear(const QString& text, QString* error)
{
    const QString yearText = text.left(4);
    const int year = StrToInt(yearText);
    const int current = GetCurrentYear();
    const QString closed = GetQosetServices().GetClosedPeriodText(false);
    // Closed "202403" makes 2024 the lowest year; closed "202400", with no month of 2024 closed
    // yet, still admits 2023.
    const int lowest = closedMonth(closed) != 0 ? closedYear(closed) : closedYear(closed) - 1;
    if (year >= lowest && year <= current)
        return true;
    if (year == current + 1) {
        if (GetQosetServices().GetNextYearFileName().isEmpty())
            return true;
        return refuse(QStringLiteral("%1年度的数据文件已经存在，").arg(yearText) +
                          QStringLiteral("不能再在%1年度的数据文件中操作%2年度的数据.").arg(current).arg(yearText) +
                          QStringLiteral("若真要操作%1年度的数据，请打开%1年度的数据文件！").arg(yearText),
                      error);
    }
    return refuse(QStringLiteral("在本数据文件中，不能操作%1年度的数据！").arg(yearText), error);
}

bool CheckPeriodOpen(const QString& period, QString* error)
{
    if (!CheckDateYear(period.left(4), error))
        return false;
    // A bare year is judged by its January: with "202403" closed, "2024" becomes "202401" and is
    // refused below.
    const QString text = period.size() == 4 ? period + QStringLiteral("01") : period;
    if (!GetQosetServices().HasMonthEndClosing())
        return true;
    const QString closed = GetQosetServices().GetClosedPeriodText(false);
    const QString year = text.left(4);
    const QString closedYearText = closed.left(4);
    if (year > closedYearText)
        return true;
    // Still needed after CheckDateYear, which lets 2023 pass when "202400" is the closed period.
    if (year < closedYearText)
        return refuse(QStringLiteral("当前操作年度是%1年，不能操作以前年度数据！").arg(closedYearText), error);
    if (text.mid(4, 2) <= closed.mid(4, 2))
        return refuse(QStringLiteral("%1已经月结！").arg(FormatDateText(text)), error);
    return true;
}

bool CheckYearOpen()
{
    CQosetServices& services = GetQosetServices();
    if (!IsYearlyDataFile() || !services.HasMonthEndClosing())
        return true;
    const int current = GetCurrentYear();
    const QString closed = services.GetClosedPeriodText(false);
    const int year = closedYear(closed);
    if (year < current || (year == current && closedMonth(closed) < 12))
        return true;
    // For the year after the data file's, CheckDateYear depends only on whether that year's file
    // exists. The local string keeps its message off the screen, as another text is reported
    // below.
    QString error;
    if (CheckDateYear(QString::number(current + 1), &error))
        return true;
    const QString text = QStringLiteral("%1已经年结，%2年度数据文件已经生成，不能再操作%1年度的数据")
                             .arg(current)
                             .arg(current + 1);
    // Every caller is a command that stops here: the refusal is shown, unless batch work
    // holds the connection quiet.
    if (CQodbs* db = GetQoDb()) {
        db->SetErrorText(text);
        db->ShowLastError();
    } else {
        QoShowMessage(text, QoMsgKind::Error);
    }
    return false;
}
