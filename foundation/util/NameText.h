#pragma once

#include <QChar>
#include <QString>

// A name made comparable and safe to store: white space and backslashes removed, ASCII
// parentheses turned to full-width ones.
QString NormalizeNameText(const QString& text);

// The name of a table or column an export writes, from a file name or a caption: white space and
// backslashes removed, full-width parentheses turned to ASCII ones.
QString ExportNameText(const QString& text);

// The text before the last occurrence of ch; empty when ch does not occur.
QString GetTextBeforeLast(const QString& text, QChar ch);
