#pragma once

#include <QColor>

// A colour that stands out against the given one: the partner of one of the sixteen
// standard colours, else the palette's window-text colour. With keep set, the colour itself.
QColor ContrastColor(const QColor& colour, bool keep);
