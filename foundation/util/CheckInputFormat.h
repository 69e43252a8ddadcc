#pragma once

#include <QString>

// The input-format language of edit fields, in-cell editors and column definitions:
// "NUMBER 0", "DOUBLE", "STRING DIGIT", "STRING NOT |[]'", "MDBSTRING", "CLASSNOSTRING",
// "TIMESTRING" ... A format is a keyword at the very beginning, then its parameters.
//
// What the two limits mean depends on the keyword:
//   NUMBER, DOUBLE   maximum integer digits (<= 0: any) / maximum decimals (0: none, < 0: any)
//   STRING, other    maximum length in characters (<= 0: any) / unused
//   CLASSNOSTRING    maximum number of separators (< 0: any) / maximum length (<= 0: any)
//   TIMESTRING       parts code: hundreds digit year, tens month, units day / unused

// 1 when inserting `inserted` into `base` at character position `pos` gives a text that
// `spec` accepts, else 0. Shows nothing; the caller reports. An edit passes pos 0 and an
// empty base so that `inserted` is its whole text.
int CheckInputFormat(int pos, int firstLimit, const QString& inserted, const QString& base, const QString& spec,
                     int secondLimit);

// Whether ch belongs to a character class of the STRING format: "NOT" (everything),
// "UPPERCHAR", "LOWERCHAR", "SPACE", "DIGIT", "ASCII", "CHAR_DIGIT", "CHAR", or else the
// class text itself read as a literal set.
bool CharMatchesClass(const QString& charClass, QChar ch);

// 1 when every character of text belongs to the class (also for an empty text), -1 when
// none does, 0 when some do.
int CountMatchingChars(const QString& charClass, const QString& text);

// The text a typed character inserts: empty for ASCII control and other non-printable
// ASCII characters, else the character itself.
QString CharToText(char32_t ch);
