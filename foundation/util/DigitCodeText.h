#pragma once

#include <QChar>
#include <QString>

// A code of digit groups joined by one separator character, as the input formats accept it:
// no separator at either end, no group that starts with 0 after a separator, nothing but digits
// and separators, and at most maxSeparators separators (any number when it is negative). An
// empty text passes.
bool IsDigitCodeText(const QString& text, int maxSeparators, QChar sep);
