/*
 * Formats the local calendar date of a time, so a UTC evening may show the next day.
 */
#include "sysadmin/LogDateText.h"

QString TimeToDateText(const QDateTime& time)
{
    if (!time.isValid())
        return QString();
    return time.toLocalTime().toString(QStringLiteral("yyyy年MM月dd日"));
}
