/*
 * Tests how found sets are gathered into one list, copied and reset, and the two text helpers for
 * unit names and separated lists. The merge test feeds one growing list, so each step depends on
 * the sets merged before it and their order. No database or file is opened: the paths are plain
 * text.
 */
#include "importers/CwGrp.h"

#include <gtest/gtest.h>

namespace {

// Years and Files run in parallel, one file entry per year. A file holding 2020 and 2021 is
// therefore entered twice under the same path, which is why FilesText must look for differing
// paths and not just count entries.
CCwGrp makeSet(const QString& unit, const QString& file, QList<int> years)
{
    CCwGrp set;
    set.SourceIndex = 2;
    set.SourceName = QStringLiteral("金蝶KIS");
    set.UnitName = unit;
    for (int year : years) {
        set.Years << year;
        set.Files << file;
    }
    return set;
}

} // namespace

TEST(FoundSets, FilesOfOneUnitJoinUnlessTheyShareAYear)
{
    QList<CCwGrp> list;
    makeSet(QStringLiteral("单位甲"), QStringLiteral("/d/a2019.mdb"), {2019}).MergeIntoList(list);
    makeSet(QStringLiteral("单位甲"), QStringLiteral("/d/a2020.mdb"), {2020}).MergeIntoList(list);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].YearsText(), QStringLiteral("2019、2020"));
    EXPECT_EQ(list[0].FilesText(), QStringLiteral("/d/a2019.mdb…"));

    // A second file holding 2020 stays apart, named after its file.
    makeSet(QStringLiteral("单位甲"), QStringLiteral("/e/other.mdb"), {2020, 2021}).MergeIntoList(list);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].UnitName, QStringLiteral("单位甲_other"));
    EXPECT_EQ(list[1].YearsText(), QStringLiteral("2020、2021"));
    // One file of several years shows no "…".
    EXPECT_EQ(list[1].FilesText(), QStringLiteral("/e/other.mdb"));

    // Names that differ in case or only in what a folder name cannot hold join.
    makeSet(QStringLiteral("abc/公司:"), QStringLiteral("/d/x.mdb"), {2018}).MergeIntoList(list);
    // Without the slash and colon the first name is "abc公司", which equals this one when case is
    // ignored. The entry keeps the first spelling, and its years stay in merge order, 2018 before
    // 2017, not sorted.
    makeSet(QStringLiteral("ABC公司"), QStringLiteral("/d/y.mdb"), {2017}).MergeIntoList(list);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[2].UnitName, QStringLiteral("abc公司"));
    EXPECT_EQ(list[2].Years, (QList<int>{2018, 2017}));

    // A set without years is not listed.
    makeSet(QStringLiteral("乙"), QStringLiteral("/d/z.mdb"), {}).MergeIntoList(list);
    EXPECT_EQ(list.size(), 3);
}

TEST(FoundSets, ACopyTakesTheSetButNotItsConnectionOrFinds)
{
    CCwGrp a = makeSet(QStringLiteral("甲"), QStringLiteral("/d/a.mdb"), {2020});
    a.Qualifier = QStringLiteral("q");
    a.FoundSets << makeSet(QStringLiteral("乙"), QStringLiteral("/d/b.mdb"), {2021});
    const CCwGrp b(a);
    EXPECT_EQ(b.UnitName, a.UnitName);
    EXPECT_EQ(b.Qualifier, QStringLiteral("q"));
    EXPECT_EQ(b.Files, a.Files);
    EXPECT_TRUE(b.FoundSets.isEmpty());
    a.Reset();
    EXPECT_TRUE(a.UnitName.isEmpty());
    EXPECT_TRUE(a.Years.isEmpty());
    // Reset empties the set's own name and years but leaves the sets found through it, so the one
    // added above is still there.
    EXPECT_EQ(a.FoundSets.size(), 1);
}

TEST(FoundSets, CleanNamesAndSplitTexts)
{
    EXPECT_EQ(CleanUnitName(QStringLiteral("a\\b/c:d\"e?f>g<h|i*j\tk\r\nl")), QStringLiteral("abcdefghijkl"));
    // Only the characters shown above are stripped; dots stay, so a name made of dots alone comes
    // back unchanged.
    EXPECT_EQ(CleanUnitName(QStringLiteral("..")), QStringLiteral(".."));

    const struct {
        const char* text;
        QStringList parts;
    } cases[] = {
        {"a,b,,", {"a", "b", "", ""}},
        {"", {""}},
        {"abc", {"abc"}},
        {",", {"", ""}},
    };
    for (const auto& c : cases) {
        // The old entry must vanish, which shows that SplitAtChar replaces the list instead of
        // appending. Three separators in "a,b,," give four parts, as empty ones are kept.
        QStringList parts{QStringLiteral("old")};
        EXPECT_EQ(SplitAtChar(QString::fromUtf8(c.text), u',', parts), c.parts.size()) << c.text;
        EXPECT_EQ(parts, c.parts) << c.text;
    }
}
