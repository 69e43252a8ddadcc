#pragma once

#include <QChar>
#include <QString>

// A name made comparable and safe to store: white space and backslashes removed, ASCII
// parentheses turned to full-width ones.
QString NormalizeNameText(const QString& text);

// The text before the last occurrence of ch; empty when ch does not occur.
QString GetTextBeforeLast(const QString& text, QChar ch);
