#pragma once

#include <QString>

// Report cell texts carry format codes that begin with ESC (code 27): ESC and a character up
// to 'I' is a two-character code; ESC 'O', 'P' or 'Q' runs up to and including the next FS
// (code 28); any other ESC is a code by itself.
//
// Cuts text to at most count visible characters (none when count is 0 or less), codes removed.
// Codes before the first character taken are consumed, codes after the last one are not.
// Afterwards text holds the characters taken and count their number; the result is the number
// of characters of the incoming text consumed, codes included.
int TakeVisibleText(QString& text, int& count);
