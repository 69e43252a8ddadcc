#pragma once

#include <QString>

// The basic edits the other text helpers are built on.

// A copy of text with every occurrence of before replaced by after (case-sensitive). An empty
// before changes nothing.
QString ReplaceText(const QString& text, const QString& before, const QString& after);

// text without the leading and trailing characters that belong to set.
QString TrimChars(const QString& text, const QString& set);

// text with every character that belongs to set removed.
QString RemoveChars(const QString& text, const QString& set);

// The white-space set the program trims and removes with.
inline const QString kQoWhiteSpace = QStringLiteral(" \n\t\r\n");
