/*
 * Checks lookups in short lists: index by value, value by index, matching by prefix, comparison of
 * all elements, and the class name of an object. A failed search gives -1, and a failed fetch
 * gives -1 or empty text, so callers needn't check the range first.
 */
#include "foundation/util/ListLookup.h"

#include <gtest/gtest.h>

#include <QObject>

namespace {

TEST(ListLookup, InlineLists)
{
    EXPECT_EQ(IndexOfInt(3, {1, 2, 3}), 2);
    EXPECT_EQ(IndexOfInt(4, {1, 2, 3}), -1);
    EXPECT_EQ(IndexOfString(QStringLiteral("b"), {QStringLiteral("a"), QStringLiteral("b")}), 1);
    EXPECT_EQ(IndexOfString(QStringLiteral("B"), {QStringLiteral("a"), QStringLiteral("b")}), -1);
    EXPECT_EQ(StringAt(1, {QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("b"));
    EXPECT_EQ(StringAt(2, {QStringLiteral("a"), QStringLiteral("b")}), QString());
    EXPECT_EQ(StringAt(-1, {QStringLiteral("a")}), QString());
    EXPECT_EQ(IntAt(0, {7, 8}), 7);
    // Out of range gives -1, which looks the same as a stored -1.
    EXPECT_EQ(IntAt(2, {7, 8}), -1);
    // With duplicates the first index wins.
    EXPECT_EQ(FindIntInArray(8, {7, 8, 8}), 1);
    EXPECT_EQ(FindIntInArray(9, {7, 8}), -1);
}

// The two prefix modes look in opposite directions: one finds an element that begins with the
// text, the other an element that the text begins with. An unknown mode such as 3 matches nothing,
// even where an equal element exists.
TEST(ListLookup, MatchModesFindCodesAndParents)
{
    const QStringList codes = {QStringLiteral("02"), QStringLiteral("0101")};
    const QStringList parents = {QStringLiteral("02"), QStringLiteral("01")};
    const struct {
        const QStringList* items;
        int mode;
        const char* text;
        bool ignoreCase;
        int index;
    } cases[] = {
        {&codes, QoMatchElementStartsWith, "01", false, 1}, // a sub-code of 01
        {&parents, QoMatchTextStartsWith, "0101", false, 1}, // the parent of 0101
        {&codes, QoMatchEqual, "01", false, -1},
        {&codes, QoMatchEqual, "0101", false, 1},
        {&codes, 3, "0101", false, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindInStringArray(*c.items, c.mode, QString::fromUtf8(c.text), c.ignoreCase), c.index)
            << c.mode << ' ' << c.text;

    const QStringList names = {QStringLiteral("abc"), QStringLiteral("Abcd")};
    EXPECT_EQ(FindInStringArray(names, QoMatchEqual, QStringLiteral("ABC"), true), 0);
    EXPECT_EQ(FindInStringArray(names, QoMatchEqual, QStringLiteral("ABC"), false), -1);
    // Case counts here, so "abc" is passed over and "Abcd" at index 1 is found.
    EXPECT_EQ(FindInStringArray(names, QoMatchElementStartsWith, QStringLiteral("Ab"), false), 1);
    EXPECT_EQ(FindInStringArray({}, QoMatchEqual, QString(), false), -1);

    const QString plain[3] = {QStringLiteral("x"), QStringLiteral("01"), QStringLiteral("0102")};
    // Both "01" and "0102" begin the text; the first in the list is taken, not the longest.
    EXPECT_EQ(FindInStrings(plain, QStringLiteral("010203"), QoMatchTextStartsWith), 1);
}

TEST(ListLookup, AllEqual)
{
    const QString same[2] = {QStringLiteral("a"), QStringLiteral("a")};
    EXPECT_TRUE(AreAllStringsEqual(same, QStringLiteral("a")));
    EXPECT_FALSE(AreAllStringsEqual(same, QStringLiteral("A")));
    // An empty list counts as all equal, whatever the value.
    EXPECT_TRUE(AreAllStringsEqual({}, QStringLiteral("a")));
    // A difference of 0.0000005 is still equal, while 0.00001 is not.
    EXPECT_TRUE(AllDoublesEqual({1.0000005, 0.9999995}, 1.0));
    EXPECT_FALSE(AllDoublesEqual({1.0, 1.00001}, 1.0));
    EXPECT_TRUE(AllDoublesEqual({}, 5.0));
}

TEST(ListLookup, WindowClassName)
{
    QObject o;
    EXPECT_EQ(GetWindowClassName(&o), QStringLiteral("QObject"));
    // A null object gives empty text.
    EXPECT_EQ(GetWindowClassName(nullptr), QString());
}

} // namespace
