/*
 * Tests the ends and the group starts of a code before walking its characters to count separators.
 */
#include "foundation/util/DigitCodeText.h"

bool IsDigitCodeText(const QString& text, int maxSeparators, QChar sep)
{
    if (text.isEmpty())
        return true;
    if (text.front() == sep || text.back() == sep)
        return false;
    // A group of just 0 is refused as well, so 1.0 fails with "." as separator, while 01.2 passes
    // because its zero follows no separator.
    if (text.indexOf(QString(sep) + u'0', 1) >= 0)
        return false;
    int separators = 0;
    for (const QChar c : text) {
        if (c == sep)
            ++separators;
        else if (c < u'0' || c > u'9')
            return false;
    }
    return maxSeparators < 0 || separators <= maxSeparators;
}
