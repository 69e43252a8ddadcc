/*
 * Holds small helpers that test, convert or empty texts character by character or item by item.
 */
#include "foundation/util/SmallTextHelpers.h"

bool IsBlankText(const QString& text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

QString DigitsToChinese(int number)
{
    static const char16_t numerals[] = u"○一二三四五六七八九";
    QString text = QString::number(number);
    for (QChar& c : text) {
        // '7' - '0' is 7, which picks 七; a minus sign fails the test and stays.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = QChar(numerals[c.unicode() - u'0']);
    }
    return text;
}

void ClearStringArrayItems(QStringList& items)
{
    for (QString& item : items)
        item.clear();
}
