/*
 * Builds cell formats from a number of decimals, either given or counted in the value's own
 * formatted text.
 */
#include "foundation/util/ExcelNumberFormat.h"

#include "foundation/util/NumberText.h"

QString ExcelNumberFormat(int decimals)
{
    QString format = QStringLiteral("#,##0");
    if (decimals > 0)
        format += u'.' + QString(decimals, u'0');
    return format;
}

QString ExcelNumberFormatOf(double value, int fewestDecimals, int mostDecimals, bool separators)
{
    const QString shown = FormatNumberPrefixed(0, fewestDecimals, mostDecimals, false, QString(), value).trimmed();
    const qsizetype point = shown.indexOf(u'.');
    // In 12.50 the size is 5 and the point stands at 2, so 5 - 2 - 1 gives 2 decimals.
    const int decimals = point < 0 ? 0 : int(shown.size() - point - 1);
    QString format = ExcelNumberFormat(decimals);
    if (!separators)
        format.remove(0, 4); // "#,##"
    return format;
}
