/*
 * Replaces ideographs in a copy of the text, one character for one, through a table indexed by the
 * distance from U+4E00.
 */
#include "foundation/util/PinyinInitials.h"

namespace QoPinyin {
extern const char kInitials[];
} // namespace QoPinyin

QString GetPinyinInitials(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u < 0x4E00 || u > 0x9FA5)
            continue;
        const char letter = QoPinyin::kInitials[u - 0x4E00];
        // Any table entry other than a lower-case letter leaves the ideograph standing.
        if (letter >= 'a' && letter <= 'z')
            c = QChar(char16_t(letter - 'a' + 'A'));
    }
    return out;
}
