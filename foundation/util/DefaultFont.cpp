/*
 * Replaces the caller's font as a whole, so none of its earlier settings survive.
 */
#include "foundation/util/DefaultFont.h"

void InitDefaultLogFont(QFont& font)
{
    font = QFont(QStringLiteral("宋体"));
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    font.setStyleHint(QFont::SansSerif);
}
