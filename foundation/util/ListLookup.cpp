/*
 * Looks up, reads, compares and fills short lists with plain scans from the front, so among
 * duplicates the first index wins. The two string-array searches share one matching function and
 * differ in how they treat case. A failed lookup comes back as -1 or an empty text, not as an
 * error.
 */
#include "foundation/util/ListLookup.h"

#include <QObject>

#include <cmath>

namespace {

// An empty prefix matches anything: an empty text accepts every element in the element-starts
// mode, and an empty element accepts every text in the text-starts mode. mode is an int, so values
// outside the enum reach the default.
bool matches(const QString& element, const QString& text, int mode, Qt::CaseSensitivity cs)
{
    switch (mode) {
    case QoMatchEqual:
        return element.compare(text, cs) == 0;
    case QoMatchElementStartsWith:
        return element.startsWith(text, cs);
    case QoMatchTextStartsWith:
        return text.startsWith(element, cs);
    default:
        return false;
    }
}

} // namespace

int IndexOfInt(int key, std::initializer_list<int> values)
{
    int i = 0;
    for (int v : values) {
        if (v == key)
            return i;
        ++i;
    }
    return -1;
}

int IndexOfString(const QString& text, std::initializer_list<QString> strings)
{
    int i = 0;
    for (const QString& s : strings) {
        if (s == text)
            return i;
        ++i;
    }
    return -1;
}

int FindInStringArray(const QStringList& items, int mode, const QString& text, bool ignoreCase)
{
    if (!ignoreCase)
        return FindInStrings(std::span<const QString>(items.constData(), size_t(items.size())), text, mode);
    // Upper case on both sides, as the lookup has always compared.
    const QString upper = text.toUpper();
    for (qsizetype i = 0; i < items.size(); ++i)
        if (matches(items[i].toUpper(), upper, mode, Qt::CaseSensitive))
            return int(i);
    return -1;
}

int FindInStrings(std::span<const QString> strings, const QString& text, int mode)
{
    for (size_t i = 0; i < strings.size(); ++i)
        if (matches(strings[i], text, mode, Qt::CaseSensitive))
            return int(i);
    return -1;
}

int FindIntInArray(int value, const QList<int>& values)
{
    return int(values.indexOf(value));
}

QString StringAt(int index, std::initializer_list<QString> strings)
{
    // The sign is tested before the cast, which would turn -1 into a huge unsigned number. With
    // three strings, indexes 0 to 2 pass and 3 gives an empty text.
    if (index < 0 || size_t(index) >= strings.size())
        return QString();
    return *(strings.begin() + index);
}

int IntAt(int index, std::initializer_list<int> values)
{
    if (index < 0 || size_t(index) >= values.size())
        return -1;
    return *(values.begin() + index);
}

bool AreAllStringsEqual(std::span<const QString> strings, const QString& text)
{
    for (const QString& s : strings)
        if (s != text)
            return false;
    return true;
}

bool AllDoublesEqual(const QList<double>& values, double value)
{
    // The test is negated so that a NaN counts as different; asking for a distance above 1e-6
    // would let it through.
    for (double v : values)
        if (!(std::fabs(v - value) <= 1e-6))
            return false;
    return true;
}

void FillStringArray(QStringList& items, const QString& value)
{
    // Without a size argument fill keeps the present length, so an empty list stays empty.
    items.fill(value);
}

void FillIntArray(QList<int>& values, int value)
{
    values.fill(value);
}

void FillStrings(std::span<QString> strings, const QString& value)
{
    for (QString& s : strings)
        s = value;
}

void CopyStringPair(std::span<const QString, 2> source, std::span<QString, 2> target)
{
    target[0] = source[0];
    target[1] = source[1];
}

QString GetWindowClassName(const QObject* window)
{
    // metaObject is virtual, so this names the most derived class that declares Q_OBJECT, not
    // QObject.
    return window ? QString::fromLatin1(window->metaObject()->className()) : QString();
}
