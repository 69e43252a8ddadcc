#pragma once

#include <QChar>
#include <QString>

// Character tests over UTF-16 texts. A code unit above 127 counts as a wide character.

// Every character is an ASCII digit 0-9 (an empty text passes).
bool IsAllDigits(const QString& text);

// Every character is an ASCII letter A-Z or a-z (an empty text passes).
bool IsAllLetters(const QString& text);

// Classes found in a text, OR-ed together.
enum QoCharClass {
    QoCharDigit = 1,
    QoCharLetter = 2,
    QoCharUpper = 4,
    QoCharLower = 8,
    QoCharWide = 16,
    QoCharOther = 32,
};
int GetCharClassMask(const QString& text);

// Width of the text in the double-byte code page: characters above 127 count twice.
int GetTextByteWidth(const QString& text);

// ASCII punctuation, the Chinese quotation marks, 、。〃 〝〞〟 and the common full-width marks.
bool IsPunctuationChar(QChar ch);

// One Chinese character is one text character in this program.
bool IsWideCharText();
