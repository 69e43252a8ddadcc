/*
 * Tests texts against wildcard patterns, and patterns against each other. WildcardMatch walks one
 * text along one pattern; PatternsIntersect searches for a text that both patterns accept. The
 * functions around them pick the wildcards of the mode, append the many-character wildcard for
 * prefixes and run over the ";"-separated lists, whose empty items are dropped. MergePatternLists
 * compares plain beginnings instead and treats wildcards as ordinary characters.
 */
#include "foundation/util/WildcardPatterns.h"

#include "foundation/util/TextPieces.h"

#include <QStringList>

#include <vector>

namespace {
QChar oneWildcard(int mode)
{
    return mode == 0 ? QLatin1Char('?') : QLatin1Char('_');
}

QChar manyWildcard(int mode)
{
    return mode == 0 ? QLatin1Char('*') : QLatin1Char('%');
}

QStringList splitPatterns(const QString& list)
{
    return list.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}
} // namespace

bool WildcardMatch(const QString& text, const QString& pattern, QChar one, QChar many)
{
    // Backtracks to the last many-character wildcard only, which is enough for a whole-text
    // match: a later wildcard can always absorb what an earlier one would have taken.
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype starP = -1;
    qsizetype starT = 0;
    while (t < text.size()) {
        // Tested before the literal comparison, so that a "*" in the text does not use up the
        // pattern's wildcard as an ordinary character.
        if (p < pattern.size() && pattern.at(p) == many) {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && (pattern.at(p) == one || pattern.at(p) == text.at(t))) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            // Lets the last wildcard take one more character and retries behind it. For "aab" and
            // "*ab" the first try fails at the second "a"; starT becomes 1, and "ab" then matches.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // The text is used up, but wildcards left at the end can still stand for nothing.
    while (p < pattern.size() && pattern.at(p) == many)
        ++p;
    return p == pattern.size();
}

bool MatchPattern(const QString& text, const QString& pattern, int mode, bool prefix)
{
    // The exact modes must return before the wildcards are chosen, because manyWildcard and
    // oneWildcard would treat them as SQL modes.
    if (mode == kPatternExact)
        return text == pattern;
    if (mode == kPatternExactNoCase)
        return text.compare(pattern, Qt::CaseInsensitive) == 0;
    const QChar many = manyWildcard(mode);
    return WildcardMatch(text, prefix ? pattern + many : pattern, oneWildcard(mode), many);
}

bool MatchAnyPattern(const QString& text, const QString& patterns, int mode)
{
    const QStringList items = splitPatterns(patterns);
    if (items.isEmpty())
        return true;
    for (const QString& item : items) {
        // In the exact modes the prefix flag has no effect, so items are compared whole there.
        if (MatchPattern(text, item, mode, true))
            return true;
    }
    return false;
}

bool AllItemsMatchPatterns(const QString& items, const QString& patterns, int mode)
{
    const QStringList list = splitPatterns(items);
    // The empty text passes when there are no patterns or one consists of many-character wildcards
    // alone; a pattern such as 1001 rejects it.
    if (list.isEmpty())
        return MatchAnyPattern(QString(), patterns, mode);
    for (const QString& item : list) {
        if (!MatchAnyPattern(item, patterns, mode))
            return false;
    }
    return true;
}

bool PatternsIntersect(const QString& a, const QString& b, QChar one, QChar many)
{
    // Walks both patterns at once over every pair of positions that one common text can
    // reach; the two intersect when both ends are reached together.
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    // One cell for each pair of positions, ends included, hence the + 1. A pair is queued once at
    // most, which bounds the search and keeps two many-character wildcards from looping.
    std::vector<char> seen(size_t((n + 1) * (m + 1)), 0);
    std::vector<std::pair<qsizetype, qsizetype>> todo;
    auto visit = [&](qsizetype i, qsizetype j) {
        char& s = seen[size_t(i * (m + 1) + j)];
        if (!s) {
            s = 1;
            todo.emplace_back(i, j);
        }
    };
    visit(0, 0);
    while (!todo.empty()) {
        const auto [i, j] = todo.back();
        todo.pop_back();
        if (i == n && j == m)
            return true;
        const bool aMany = i < n && a.at(i) == many;
        const bool bMany = j < m && b.at(j) == many;
        if (aMany) {
            visit(i + 1, j); // the wildcard ends here
            // When both positions hold a many-character wildcard, ending either one is enough. In
            // "10*" and "1?5" the "*" takes the "5", and both ends are reached with 105 as a
            // common text.
            if (j < m && !bMany)
                visit(i, j + 1); // it takes the character that B's position stands for
        }
        if (bMany) {
            visit(i, j + 1);
            if (i < n && !aMany)
                visit(i + 1, j);
        }
        if (i < n && j < m && !aMany && !bMany) {
            const QChar ca = a.at(i);
            const QChar cb = b.at(j);
            if (ca == one || cb == one || ca == cb)
                visit(i + 1, j + 1);
        }
    }
    return false;
}

bool PatternsIntersectInMode(const QString& a, const QString& b, int mode, bool prefix)
{
    const QChar one = oneWildcard(mode);
    const QChar many = manyWildcard(mode);
    // As prefixes 10 and 1001 intersect, because "10*" admits all that "1001*" does; without the
    // wildcard they would be two different literals.
    if (prefix)
        return PatternsIntersect(a + many, b + many, one, many);
    return PatternsIntersect(a, b, one, many);
}

bool PatternIntersectsList(const QString& pattern, const QString& patterns, int mode)
{
    // An empty list gives false here, whereas MatchAnyPattern lets it admit everything.
    for (const QString& item : splitPatterns(patterns)) {
        if (PatternsIntersectInMode(pattern, item, mode, true))
            return true;
    }
    return false;
}

bool PatternListsIntersect(const QString& patternsA, const QString& patternsB, int mode)
{
    for (const QString& item : splitPatterns(patternsA)) {
        if (PatternIntersectsList(item, patternsB, mode))
            return true;
    }
    return false;
}

QString MergePatternLists(const QString& patternsA, const QString& patternsB)
{
    QStringList a;
    QStringList b;
    // Within one list the shorter item stays, across the lists the longer: "10;1001" and
    // "100101;20" are first cleaned to "10" and "100101;20", then merged to "100101;20".
    SplitString(patternsA, QLatin1Char(';'), a, false, true, true);
    SplitString(patternsB, QLatin1Char(';'), b, false, true, true);
    for (qsizetype i = 0; i < a.size();) {
        bool removedA = false;
        for (qsizetype j = 0; j < b.size();) {
            if (a.at(i).startsWith(b.at(j))) {
                b.removeAt(j);
            } else if (b.at(j).startsWith(a.at(i))) {
                // An item of A that has displaced one of B cannot end up here: B would then hold
                // two items, one beginning with the other, which the cleaning above rules out.
                a.removeAt(i);
                removedA = true;
                break;
            } else {
                ++j;
            }
        }
        if (!removedA)
            ++i;
    }
    QStringList merged = a + b;
    return JoinStrings(merged, QLatin1Char(';'), false, true, true);
}
