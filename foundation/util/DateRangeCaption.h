#pragma once

#include <QString>

// The caption of a period in the titles of books and reports. The texts are years, months or days
// (4, 6 or 8 digits); an empty to-text means the from-period alone, any other length gives an
// empty caption. With expand the pair is completed to days and the caption names whole years and
// months where it can (202301 to 202303 gives 2023年01月～03月); without it both ends are written
// as given (2023年01月～2023年03月). A separator such as "-" takes the place of 年, 月 and 日.
QString FormatDateRange(bool expand, const QString& from, const QString& to, const QString& sep = QString());
