/*
 * Tables of cases for matching a text against wildcard patterns, for lists of patterns joined by
 * semicolons, for asking whether two patterns can admit the same text, and for merging two lists.
 * The mode picks the wildcard characters and whether an item is a prefix or the whole text. An
 * empty list means different things to different functions, which the cases hold fast.
 */
#include "foundation/util/WildcardPatterns.h"

#include <gtest/gtest.h>

TEST(WildcardMatch, MatchesTheWholeText)
{
    // The text and pattern are compared from end to end here; the wildcard characters are
    // arguments, so the same matcher serves "?" and "*" as well as other pairs.
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    };
    const Case cases[] = {
        {"1001", "10?1", true},
        {"1011", "1*1", true},
        {"11", "1*1", true},
        {"", "", true},
        {"a", "", false},
        {"", "*", true},
        {"", "?", false},
        {"1001", "1001", true},
        {"10011", "1001", false},
        {"aab", "*ab", true},
        {"abcbc", "a*bc", true},
        {"mississippi", "m*iss*ppi", true},
        {"mississippi", "m*iss*pi?", false},
        {"xabc", "*a?c", true},
        // Text after the last literal is not accepted just because a "*" came before.
        {"1012", "1*1", false},
        // A "?" after a "*" stands for exactly one character.
        {"abbbc", "*a?c", false},
        {"abbc", "*a??c", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMatch(c.text, c.pattern, '?', '*'), c.match) << c.text << " ~ " << c.pattern;
}

TEST(WildcardPatterns, MatchAnyPatternTakesItemsAsPrefixes)
{
    struct Case {
        const char* text;
        const char* patterns;
        int mode;
        bool match;
    };
    // An empty list matches whatever is given, the empty text too. Mode 0 reads "?" and "*", mode
    // 1 reads "_" and "%" and takes "?" literally, so "10?1" does not match 1021 there. The exact
    // mode wants the whole text, which is why "10" fails on 1001.
    const Case cases[] = {
        {"1001", "", 0, true},
        {"", "", 0, true},
        {"100101", "2;1001", 0, true},
        {"1002", "2;1001", 0, false},
        {"2", "3;;2", 0, true},
        {"100101", "10?1", 0, true},
        {"110101", "10?1", 0, false},
        {"1021", "10_1", 1, true},
        {"1021", "10?1", 1, false},
        {"102199", "1%9", 1, true},
        {"1001", "10", kPatternExact, false},
        {"10", "2;10", kPatternExact, true},
        {"abc", "ABC", kPatternExact, false},
        {"abc", "ABC", kPatternExactNoCase, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchAnyPattern(c.text, c.patterns, c.mode), c.match) << c.text << " ~ " << c.patterns;

    // The last argument turns prefix matching on: 1001 fails against "10" as a whole and passes as
    // a prefix, while "10*" needs no such help.
    EXPECT_TRUE(MatchPattern("1001", "10*", 0, false));
    EXPECT_FALSE(MatchPattern("1001", "10", 0, false));
    EXPECT_TRUE(MatchPattern("1001", "10", 0, true));
}

TEST(WildcardPatterns, AllItemsMatchPatterns)
{
    EXPECT_TRUE(AllItemsMatchPatterns("1001;2001", "1;2", 0));
    // One failing item is enough: 3001 begins with neither 1 nor 2.
    EXPECT_FALSE(AllItemsMatchPatterns("1001;3001", "1;2", 0));
    EXPECT_TRUE(AllItemsMatchPatterns("1001;;1002", "100", 0));
    // Without items the empty text is tested.
    EXPECT_FALSE(AllItemsMatchPatterns("", "1", 0));
    EXPECT_TRUE(AllItemsMatchPatterns("", "", 0));
    EXPECT_TRUE(AllItemsMatchPatterns("", "*", 0));
}

TEST(WildcardPatterns, PatternsIntersectWhenOneTextMatchesBoth)
{
    struct Case {
        const char* a;
        const char* b;
        bool overlap;
    };
    // A pair overlaps when a single text satisfies both sides: 123 fits "1?3" and "?2?", 121 fits
    // "*12*" and "*21*", and acb fits "a*b" and "*c*".
    const Case cases[] = {
        {"12", "12", true},
        {"12", "13", false},
        {"1?3", "?2?", true},
        {"1?3", "?2?4", false},
        {"*", "", true},
        {"*12*", "*21*", true},
        {"a*b", "*c*", true},
        {"a*b", "b*", false},
        {"*1", "21", true},
        // An empty pattern matches only the empty text.
        {"", "1", false},
        {"1", "", false},
        // "1*" admits "1" itself.
        {"1*", "1", true},
        {"1", "1*", true},
        // "*1" admits only texts that end in 1.
        {"*1", "12", false},
        {"12", "*1", false},
    };
    // Overlap has no direction, so each pair is tried both ways round.
    for (const Case& c : cases) {
        EXPECT_EQ(PatternsIntersect(c.a, c.b, '?', '*'), c.overlap) << c.a << " & " << c.b;
        EXPECT_EQ(PatternsIntersect(c.b, c.a, '?', '*'), c.overlap) << c.b << " & " << c.a;
    }
}

// The voucher classes refuse must-have and must-not-have account lists that share a code.
TEST(WildcardPatterns, PatternListsIntersectTakesItemsAsPrefixes)
{
    struct Case {
        const char* a;
        const char* b;
        int mode;
        bool overlap;
    };
    // As prefixes, 1001 and 10 overlap whichever list holds the longer one, and "*01" meets "2" in
    // 201. An empty list, or one of separators alone, overlaps nothing, although MatchAnyPattern
    // lets an empty list match everything.
    const Case cases[] = {
        {"1001", "10", 0, true},
        {"10", "1001", 0, true},
        {"1001", "1002", 0, false},
        {"1001;2001", "3;20", 0, true},
        {"1001;2001", "3;21", 0, false},
        {"10?1", "1001", 0, true},
        {"10?1", "1012", 0, false},
        {"*01", "2", 0, true},
        {"10_1", "1021", 1, true},
        {"10%", "2", 1, false},
        {"", "1001", 0, false},
        {"1001", "", 0, false},
        {";;", "1001", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PatternListsIntersect(c.a, c.b, c.mode), c.overlap) << c.a << " & " << c.b;

    EXPECT_TRUE(PatternIntersectsList("1001", "2;100", 0));
    EXPECT_FALSE(PatternIntersectsList("1001", "", 0));
    // No text is both 1 and 12, but 12 begins with both, so the prefix argument decides.
    EXPECT_FALSE(PatternsIntersectInMode("1", "12", 0, false));
    EXPECT_TRUE(PatternsIntersectInMode("1", "12", 0, true));
}

TEST(WildcardPatterns, MergeKeepsTheMoreSpecificItem)
{
    struct Case {
        const char* a;
        const char* b;
        const char* merged;
    };
    // Between the lists the narrower item wins: 10 gives way to 1001, and the result holds what is
    // left of the first list, then the second. Within one list the broader item wins, so
    // "1;1001;1002" shrinks to "1". Repeats and blank items drop out.
    const Case cases[] = {
        {"10;2", "1001;3", "2;1001;3"},
        {"1001", "10", "1001"},
        {"10", "10", "10"},
        {"", "1;2", "1;2"},
        {"1;2", "", "1;2"},
        {"", "", ""},
        {"1;1001;1002", "", "1"},
        {"1001;1002", "1", "1001;1002"},
        {"2;1", "10;3", "2;10;3"},
        {"a;;b", "b;c", "a;b;c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MergePatternLists(c.a, c.b), QString(c.merged)) << c.a << " + " << c.b;
}
