#include "foundation/util/ExcelNumberFormat.h"

QString ExcelNumberFormat(int decimals)
{
    QString format = QStringLiteral("#,##0");
    if (decimals > 0)
        format += u'.' + QString(decimals, u'0');
    return format;
}
