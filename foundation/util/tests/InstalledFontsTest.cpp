/*
 * Checks the listing and prefix search of font families against the fonts really present, so the
 * machine needs the Noto CJK faces and a mapping from the Chinese family names to them.
 */
#include "foundation/util/InstalledFonts.h"
#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>

using namespace Qt::StringLiterals;

TEST(InstalledFonts, ListsEachInstalledFamilyOnce)
{
    // The old entry shows that the list is replaced, not added to.
    QStringList names{"stale"};
    const int count = GetInstalledFontNames(names);
    EXPECT_EQ(count, names.size());
    EXPECT_FALSE(names.contains("stale"));
    EXPECT_TRUE(names.contains("Noto Sans CJK SC"));
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
}

// Printed forms name the Windows faces; they must land on an installed Chinese face.
TEST(InstalledFonts, ChineseFamiliesResolveToNotoFaces)
{
    for (const char* family : {"宋体", "黑体", "楷体", "仿宋"}) {
        EXPECT_EQ(FindInstalledFont(family), QString(family)) << family;
        // QFont keeps the name asked for; QFontInfo tells which face was really chosen.
        const QFontInfo info{QFont(QString(family))};
        EXPECT_TRUE(info.family().startsWith("Noto S")) << family << " → " << info.family().toStdString();
    }
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("黑体"))).family(), u"Noto Sans CJK SC"_s);
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("宋体"))).family(), u"Noto Serif CJK SC"_s);
}

TEST(InstalledFonts, FindTakesTheFirstFaceWithThePrefix)
{
    EXPECT_EQ(FindInstalledFont("Noto Sans CJK"), u"Noto Sans CJK HK"_s);
    // The prefix is case-sensitive, and no match gives empty text.
    EXPECT_EQ(FindInstalledFont("noto sans"), u""_s);
    EXPECT_EQ(FindInstalledFont("方正舒体"), u""_s);
}

TEST(InstalledFonts, EnumerationKeepsEachNameOnce)
{
    CVrlFont context;
    for (const char* name : {"宋体", "Serif", "宋体", "serif"})
        context.AddFaceName(name);
    // Only exact repeats are dropped: "Serif" and "serif" both stay.
    EXPECT_EQ(context.m_names, (QStringList{"宋体", "Serif", "serif"}));
}
