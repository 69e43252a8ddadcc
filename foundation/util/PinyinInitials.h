#pragma once

#include <QString>

// The text with every ideograph from U+4E00 to U+9FA5 replaced by the upper-case initial of
// its pinyin (中国 gives ZG), so that typed initials find Chinese names. Other characters,
// and the few ideographs without a known reading, stay as they are.
QString GetPinyinInitials(const QString& text);
