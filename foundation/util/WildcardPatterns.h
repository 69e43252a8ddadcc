#pragma once

#include <QChar>
#include <QString>

// Wildcard patterns and ";"-separated pattern lists, as account and code filters use them.
// A pattern mixes literal characters with a one-character wildcard and a many-character
// wildcard (any run, the empty one included). Mode 0 uses "?" and "*"; every other mode
// uses the SQL characters "_" and "%", except the two exact modes of MatchPattern.

// Exact comparison modes of MatchPattern.
constexpr int kPatternExact = -1;
constexpr int kPatternExactNoCase = -2;

// True when the whole text matches the pattern.
bool WildcardMatch(const QString& text, const QString& pattern, QChar one, QChar many);

// Mode -1: equal; mode -2: equal without regard to case; otherwise WildcardMatch with the
// wildcards of the mode, the pattern followed by the many-character wildcard when prefix is set.
bool MatchPattern(const QString& text, const QString& pattern, int mode, bool prefix);

// True when the text matches an item of the list, each item taken as a prefix pattern
// (1001 admits 100101). An empty list matches every text.
bool MatchAnyPattern(const QString& text, const QString& patterns, int mode);

// True when every item of the ";"-separated item list passes MatchAnyPattern; without
// items, the empty text is tested.
bool AllItemsMatchPatterns(const QString& items, const QString& patterns, int mode);

// True when some text matches both patterns.
bool PatternsIntersect(const QString& a, const QString& b, QChar one, QChar many);

// PatternsIntersect with the wildcards of the mode ("?" and "*" for 0, "_" and "%"
// otherwise); with prefix set both patterns are taken as prefixes.
bool PatternsIntersectInMode(const QString& a, const QString& b, int mode, bool prefix);

// True when the prefix pattern overlaps any item of the list; false for an empty list.
bool PatternIntersectsList(const QString& pattern, const QString& patterns, int mode);

// True when any item of list A overlaps any item of list B; false when A is empty.
bool PatternListsIntersect(const QString& patternsA, const QString& patternsB, int mode);

// Merges two pattern lists. Of two items one of which begins with the other only the longer,
// more specific one stays (of two equal items the one in A); the items of A come first.
QString MergePatternLists(const QString& patternsA, const QString& patternsB);
