#pragma once

#include <QString>
#include <QStringList>

// True when the text is empty or white space only.
bool IsBlankText(const QString& text);

// The decimal digits of the number as Chinese numerals, without units: 2023 gives 二○二三,
// -5 gives -五.
QString DigitsToChinese(int number);

// Sets every element to an empty text; the size stays.
void ClearStringArrayItems(QStringList& items);
