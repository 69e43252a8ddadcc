/*
 * Matches the table name without regard to case; other names give a null string.
 */
#include "calculator/OwnBookRows.h"

QString BuildOwnBookRowsSql(const QString& table)
{
    if (table.compare(QLatin1String("CwBook2"), Qt::CaseInsensitive) != 0)
        return QString();
    return QStringLiteral("(DZ='1' Or DZ='3')");
}
