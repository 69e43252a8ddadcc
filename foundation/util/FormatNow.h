#pragma once

#include <QString>

// The current local time formatted with the C library's date-time codes, for example
// "%Y%m%d%H%M%S". An empty format gives an empty text.
QString FormatNow(const QString& format);
