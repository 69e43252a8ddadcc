/*
 * Converts fonts and colours to and from their stored Windows forms. Font sizes pass through
 * pixels, so a font set in points comes back with a pixel size.
 */
#include "controls/app/LogFont.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

double screenDpi()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchY();
    return 96.0;
}

} // namespace

QoLogFont QoLogFont::FromFont(const QFont& font)
{
    QoLogFont lf;
    // pixelSize is -1 for a font set in points. At 96 dpi, 9 points give 9 * 96 / 72 = 12 pixels,
    // stored as -12.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * screenDpi() / 72.0);
    lf.height = -pixels;
    lf.weight = font.weight();
    lf.italic = font.italic() ? 1 : 0;
    lf.underline = font.underline() ? 1 : 0;
    lf.strikeOut = font.strikeOut() ? 1 : 0;
    lf.pitchAndFamily = font.fixedPitch() ? 1 : 0;
    lf.faceName = font.family().left(31);
    return lf;
}

QFont QoLogFont::ToFont() const
{
    QFont font;
    if (!faceName.isEmpty())
        font.setFamily(faceName);
    // The sign is dropped, and 0 keeps the default font's size.
    if (height != 0)
        font.setPixelSize(qAbs(height));
    if (weight > 0)
        font.setWeight(QFont::Weight(qBound(1, weight, 1000)));
    font.setItalic(italic != 0);
    font.setUnderline(underline != 0);
    font.setStrikeOut(strikeOut != 0);
    // The low two bits hold the pitch, with 1 for fixed; the higher bits hold the family.
    font.setFixedPitch((pitchAndFamily & 3) == 1);
    return font;
}

int ColorRefOf(const QColor& colour)
{
    // Red is the lowest byte: (255, 128, 0) gives 0x0080FF. Alpha is dropped.
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

QColor ColorOfColorRef(int colorRef)
{
    return QColor(colorRef & 0xff, (colorRef >> 8) & 0xff, (colorRef >> 16) & 0xff);
}
