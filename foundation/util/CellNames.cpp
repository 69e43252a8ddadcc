/*
 * Converts between 0-based column and row numbers and spreadsheet cell names, in both directions.
 */
#include "foundation/util/CellNames.h"

#include "foundation/util/NumberText.h"
#include "foundation/util/TextPieces.h"

#include <limits>

QString ColumnLetters(int column)
{
    QString letters;
    if (column < 0)
        return letters;
    for (;;) {
        letters.prepend(QChar(u'A' + column % 26));
        if (column / 26 < 1)
            break;
        // Letters have no zero digit, hence the extra -1: 701 gives Z, then 701 / 26 - 1 = 25
        // gives the second Z.
        column = column / 26 - 1;
    }
    return letters;
}

int ColumnIndexFromLetters(const QString& letters)
{
    qint64 value = 0;
    for (const QChar ch : letters) {
        char16_t c = ch.unicode();
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
        int d = 0;
        if (c > u'Z')
            d = (c - u'A') % 26;
        else if (c >= u'A')
            d = c - u'A';
        value = value * 26 + d + 1;
        // Checking after each letter keeps the 64-bit value far from overflow, however long the
        // text is.
        if (value - 1 > std::numeric_limits<int>::max())
            return -1;
    }
    return int(value - 1);
}

QString CellName(int column, int row)
{
    return QStringLiteral("%1%2").arg(ColumnLetters(column)).arg(row + 1);
}

void ParseCellRef(const QString& cellName, int& column, int& row)
{
    const QString digits = GetTrailingDigits(cellName);
    // Whatever precedes the trailing digits is taken as the column letters.
    column = ColumnIndexFromLetters(cellName.left(cellName.size() - digits.size()));
    row = StrToInt(digits) - 1;
}
