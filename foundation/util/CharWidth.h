#pragma once

#include <QString>

// Conversions between the full-width forms (U+FF01 to U+FF5E, the ideographic space U+3000)
// and ASCII.

// U+3000 becomes a blank, U+FF01..U+FF5E become their ASCII characters; the rest stays.
QString ToHalfWidth(const QString& text);

// A blank becomes U+3000 and every printable ASCII character its full-width form; control
// characters (line ends, tabs) and everything from 127 on stay.
QString ToFullWidth(const QString& text);

// The same as ToFullWidth, applied only to the characters of the text that occur in set.
QString ToFullWidthChars(const QString& text, const QString& set);
