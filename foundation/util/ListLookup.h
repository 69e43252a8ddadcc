#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <span>

class QObject;

// Lookups in short lists: inline lists of values, string lists and integer lists.

// The index of the key in the values, -1 when absent.
int IndexOfInt(int key, std::initializer_list<int> values);

// The index of the first string equal to the text (exact, with case), -1 when absent.
int IndexOfString(const QString& text, std::initializer_list<QString> strings);

// How FindInStringArray and FindInStrings compare an element with the text.
enum QoMatchMode {
    QoMatchEqual = 0,            // the element equals the text
    QoMatchElementStartsWith = 1, // the element begins with the text
    QoMatchTextStartsWith = 2,    // the text begins with the element
};

// The index of the first element that matches the text in the mode, -1 when none does (any
// other mode never matches). ignoreCase compares both sides in upper case.
int FindInStringArray(const QStringList& items, int mode, const QString& text, bool ignoreCase);

// FindInStringArray on a plain array of strings, with case.
int FindInStrings(std::span<const QString> strings, const QString& text, int mode);

// The index of the first element equal to the value, -1 when absent.
int FindIntInArray(int value, const QList<int>& values);

// The index-th string, "" when the index is out of range.
QString StringAt(int index, std::initializer_list<QString> strings);

// The index-th value, -1 when the index is out of range.
int IntAt(int index, std::initializer_list<int> values);

// TRUE when every string equals the text exactly (also for none).
bool AreAllStringsEqual(std::span<const QString> strings, const QString& text);

// TRUE when every element lies within 1e-6 of the value (also for none).
bool AllDoublesEqual(const QList<double>& values, double value);

// Set every element to the value; the sizes stay.
void FillStringArray(QStringList& items, const QString& value);
void FillIntArray(QList<int>& values, int value);
void FillStrings(std::span<QString> strings, const QString& value);

// Assigns a pair of texts.
void CopyStringPair(std::span<const QString, 2> source, std::span<QString, 2> target);

// The class name of a window or other object ("QLineEdit", "QComboBox" ...); "" for none.
QString GetWindowClassName(const QObject* window);
