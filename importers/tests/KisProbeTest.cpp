/*
 * Checks how CCwChg::ProbeSources finds KIS account sets in a folder tree and groups them into
 * CCwGrp entries. Each test but the last builds its tree through write, which turns the tables of
 * kisTables into Jet files below a temporary folder. A fresh CCwChg then walks that folder, and
 * the test reads FoundSets, mostly through setNamed. The files have to be written before the
 * probe, since its results are read straight afterwards.
 */
#include "importers/CwChg.h"
#include "importers/tests/JetTestFile.h"
#include "importers/tests/SourcePackageOf.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A KIS file: its settings, a chart, and balances up to the greatest period given (none when 0).
QList<JetTable> kisTables(const QString& company, int firstYear, int lastPeriod)
{
    JetTable pref{QStringLiteral("GLPref"),
                  {{QStringLiteral("FCompany"), JetType::Text}, {QStringLiteral("FCurrYear"), JetType::Long}},
                  {{company, firstYear}}};
    JetTable acct{QStringLiteral("GLAcct"), {{QStringLiteral("FAcctID"), JetType::Text}}, {{QStringLiteral("1001")}}};
    JetTable bal{QStringLiteral("GLBal"),
                 {{QStringLiteral("FAcctID"), JetType::Text}, {QStringLiteral("FPeriod"), JetType::Long}},
                 {}};
    // Only the first and the last period get a row, so the number of rows says nothing about the
    // years. With lastPeriod 30 there are two rows, for periods 1 and 30, and three years are
    // expected.
    if (lastPeriod > 0)
        bal.rows << QVariantList{QStringLiteral("1001"), 1} << QVariantList{QStringLiteral("1001"), lastPeriod};
    return {pref, acct, bal};
}

class KisProbe : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so nothing is written to a folder
    // that could not be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString write(const QString& relative, const QList<JetTable>& tables, int jet = 4)
    {
        return WriteJetTestFile(dir.filePath(relative), tables, jet);
    }

    // The pointer leads into run.FoundSets and holds only while that list is unchanged; probe
    // first, then look up. Null means that no set has the name.
    const CCwGrp* setNamed(const CCwChg& run, const QString& unit)
    {
        for (const CCwGrp& set : run.FoundSets) {
            if (set.UnitName == unit)
                return &set;
        }
        return nullptr;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(KisProbe, YearsRunFromTheFirstYearToTheGreatestPeriod)
{
    // Periods count on across years, twelve to a year: from 2021, period 30 falls in the third
    // year, giving 2021 to 2023. Period 12 is still in the first year, and a file without balances
    // keeps its first year alone.
    const struct {
        const char* company;
        int firstYear;
        int lastPeriod;
        QList<int> years;
    } cases[] = {
        {"三年公司", 2021, 30, {2021, 2022, 2023}},
        {"一年公司", 2020, 12, {2020}},
        {"空白公司", 2019, 0, {2019}},
    };
    // The first year names the folder, so each case needs a different one or its file would land
    // on another's path.
    for (const auto& c : cases)
        write(QStringLiteral("%1/kis.mdb").arg(c.firstYear),
              kisTables(QString::fromUtf8(c.company), c.firstYear, c.lastPeriod));
    CCwChg run;
    run.ProbeSources(0, dir.path() + u'/', nullptr);
    ASSERT_EQ(run.FoundSets.size(), 3);
    for (const auto& c : cases) {
        const CCwGrp* set = setNamed(run, QString::fromUtf8(c.company));
        ASSERT_NE(set, nullptr) << c.company;
        EXPECT_EQ(set->Years, c.years) << c.company;
        EXPECT_EQ(SourcePackageOf(*set), QStringLiteral("金蝶KIS"));
        EXPECT_EQ(set->SourceName, QStringLiteral("金蝶KIS"));
        // Files runs parallel to Years: the single kis.mdb that covers 2021 to 2023 has to be
        // entered three times.
        EXPECT_EQ(set->Files.size(), c.years.size());
    }
}

TEST_F(KisProbe, FilesOfOneCompanyJoinAndOthersArePassedOver)
{
    const QString a = write(QStringLiteral("a/2020.mdb"), kisTables(QStringLiteral("单位甲"), 2020, 1));
    // This file is written with jet 3 and the other with the default 4, so the join must work
    // across both formats.
    const QString b = write(QStringLiteral("b/2021.mdb"), kisTables(QStringLiteral("单位甲"), 2021, 1), 3);
    // Not KIS files, or not usable ones: no chart, a year out of range, a text file.
    QList<JetTable> noChart = kisTables(QStringLiteral("无科目"), 2020, 1);
    // Index 1 is GLAcct in the order kisTables returns; a change of that order would remove
    // another table.
    noChart.removeAt(1);
    write(QStringLiteral("c/nochart.mdb"), noChart);
    write(QStringLiteral("c/old.mdb"), kisTables(QStringLiteral("太早"), 1800, 1));
    QFile text(dir.filePath(QStringLiteral("c/readme.mdb")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a database");
    text.close();
    // A file without a company name is listed under its title.
    write(QStringLiteral("d/无名.mdb"), kisTables(QString(), 2022, 1));
    // A link back up the tree does not make the walk go round.
    ASSERT_TRUE(QFile::link(dir.path(), dir.filePath(QStringLiteral("d/loop"))));

    CCwChg run;
    run.ProbeSources(0, dir.path(), nullptr);
    // The two sets are 单位甲, joined from a and b, and 无名; nothing under c may add a third.
    ASSERT_EQ(run.FoundSets.size(), 2);
    const CCwGrp* joined = setNamed(run, QStringLiteral("单位甲"));
    ASSERT_NE(joined, nullptr);
    // Years follow the order in which the walk met the files, so a copy is sorted before
    // comparing.
    QList<int> years = joined->Years;
    std::sort(years.begin(), years.end());
    EXPECT_EQ(years, (QList<int>{2020, 2021}));
    EXPECT_TRUE(joined->Files.contains(a));
    EXPECT_TRUE(joined->Files.contains(b));
    EXPECT_NE(setNamed(run, QStringLiteral("无名")), nullptr);
    EXPECT_TRUE(run.IsKnownSourceFile(a));
    EXPECT_FALSE(run.IsKnownSourceFile(dir.filePath(QStringLiteral("c/old.mdb"))));
}

TEST_F(KisProbe, TwoSetsOfOneYearStayApart)
{
    // Same company and same year: unlike the files of 2020 and 2021 above, these cannot be joined,
    // and one set takes its file's base name as a suffix.
    write(QStringLiteral("x/first.mdb"), kisTables(QStringLiteral("单位乙"), 2021, 1));
    write(QStringLiteral("y/second.mdb"), kisTables(QStringLiteral("单位乙"), 2021, 1));
    CCwChg run;
    run.ProbeSources(0, dir.path(), nullptr);
    ASSERT_EQ(run.FoundSets.size(), 2);
    QStringList names{run.FoundSets[0].UnitName, run.FoundSets[1].UnitName};
    names.sort();
    // Which file the walk meets first is the file system's order.
    EXPECT_TRUE(names == (QStringList{QStringLiteral("单位乙"), QStringLiteral("单位乙_first")})
                || names == (QStringList{QStringLiteral("单位乙"), QStringLiteral("单位乙_second")}))
        << names.join(u',').toStdString();
}

TEST_F(KisProbe, NothingIsSearchedWithoutAFolder)
{
    CCwChg run;
    run.ProbeSources(0, QString(), nullptr);
    // A path of slashes alone has to count as no folder too. Both probes fill the same run, so one
    // check covers them.
    run.ProbeSources(0, QStringLiteral("///"), nullptr);
    EXPECT_TRUE(run.FoundSets.isEmpty());
}
