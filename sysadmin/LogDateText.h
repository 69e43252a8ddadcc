#pragma once

#include <QDateTime>
#include <QString>

// The date of a time in local time as "%Y年%m月%d日"; empty for an invalid time.
QString TimeToDateText(const QDateTime& time);
