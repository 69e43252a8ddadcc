#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <span>

// Pieces of texts: delimited fields, splitting and joining, first words, even wrapping and
// runs of digits. Digits are the ASCII digits "0" to "9".

// The index-th field (from 0) of the text. With a quote character (a null QChar for none),
// separators between quotes do not count, and the quotes stay in the field. "" when the
// text has fewer fields.
QString GetDelimitedField(const QString& text, int index, QChar separator, QChar quote = QChar());

// The number of separators outside quotes + 1; the empty text has one field.
int CountDelimitedFields(const QString& text, QChar separator, QChar quote = QChar());

// Fills out with the fields of the text (empty ones only with keepEmpty), then cleans the
// list: with removeDuplicates later copies of an item go, with removeStartingWith every item
// that begins with another one goes (of a code and its sub-codes only the shortest stays).
// Returns the number of items.
int SplitString(const QString& text, QChar separator, QStringList& out, bool keepEmpty, bool removeDuplicates,
                bool removeStartingWith);

// Cleans the caller's list in place as SplitString does, then joins it. Without keepEmpty,
// empty items are skipped; with it they keep their places between separators.
QString JoinStrings(QStringList& items, QChar separator, bool keepEmpty, bool removeDuplicates,
                    bool removeStartingWith);

// The values in decimal, joined with the separator.
QString JoinIntegers(const QList<int>& values, QChar separator);

// The non-empty ones of five texts, joined with the separator text.
QString JoinFiveTexts(std::span<const QString, 5> texts, const QString& separator);

// The text up to its first blank, tab, line feed or carriage return.
QString GetFirstWord(const QString& text);

// The text up to its first character that is wide (above 127), white space or a control.
QString GetLeadingToken(const QString& text);

// The text cut into pieces of nearly equal size, no piece much over maxWidth, joined with
// "\". Each piece is also appended to pieces when given.
QString WrapTextEvenly(const QString& text, int maxWidth, QStringList* pieces = nullptr);

// The digits of the text in order. White space, "-", ".", "/" and "\" are skipped; any other
// character is skipped before the first digit and ends the scan after it, so 2024-03-15 gives
// 20240315.
QString ExtractDigits(const QString& text);

// The digits at the start of the text; "" when it does not start with one.
QString GetLeadingDigits(const QString& text);

// The digits at the end of the text.
QString GetTrailingDigits(const QString& text);

// An optional sign, then digits with at most one ".": 12.5元 gives 12.5, 1.2.3 gives 1.2.
QString GetLeadingNumber(const QString& text);
