#include "importers/tests/AccessImporterFixture.h"
#include "importers/tests/SampleSourceBooks.h"

#include <algorithm>

// Writes one account set of each Access package into a folder: 金蝶KIS apart under "金蝶KIS",
// 用友7x, 用友U8, 金算盘 and A9 together under "Access". With QOLT_SAMPLE_SOURCES set the files
// stay in that folder, for trying the conversion dialog by hand; otherwise they go into the
// test's own folder. Either way the probe must list one set per package.
namespace {

using namespace sample_books;

class SampleSourceFiles : public AccessImporterTest {
protected:
    QString writeInto(const QString& root, const QString& relative, const QList<JetTable>& tables, int jet = 4)
    {
        return WriteJetTestFile(root + u'/' + relative, tables, jet);
    }

    // The found sets as "package:unit:years", sorted.
    static QStringList setRows(const QString& folder)
    {
        CCwChg run;
        run.ProbeSources(0, folder, nullptr);
        QStringList rows;
        for (const CCwGrp& set : std::as_const(run.FoundSets))
            rows << set.SourceName + u':' + set.UnitName + u':' + set.YearsText();
        rows.sort();
        return rows;
    }
};

} // namespace

TEST_F(SampleSourceFiles, OneSetOfEachPackageIsWrittenAndFound)
{
    const QString named = qEnvironmentVariable("QOLT_SAMPLE_SOURCES");
    const QString root = named.isEmpty() ? dir.filePath(QStringLiteral("samples")) : named;
    const QString kis = root + QStringLiteral("/金蝶KIS");
    const QString access = root + QStringLiteral("/Access");

    QDir().mkpath(kis);
    QString error;
    EXPECT_TRUE(kisSampleBook().Write(kis + QStringLiteral("/单位甲.AIS"), &error)) << error.toStdString();
    writeInto(access, QStringLiteral("用友7x/账套/2005/zw.mdb"), yy7xTables());
    writeInto(access, QStringLiteral("用友7x/账套/2006/ZW.MDB"), yy7xTables(), 3);
    writeInto(access, QStringLiteral("用友U8/ZT001/2023/UFDATA.MDB"), u8Tables(kU8Lines, true));
    writeInto(access, QStringLiteral("金算盘/账套.mdb"), jspTables());
    writeInto(access, QStringLiteral("A9/a9.mdb"), a9Tables(QStringLiteral("ZT001_"), kA9Information));

    const QStringList kisRows = setRows(kis);
    ASSERT_EQ(kisRows.size(), 1) << kisRows.join(u'|').toStdString();
    EXPECT_EQ(kisRows.first(), QStringLiteral("金蝶KIS:单位甲:2021、2022、2023"));

    const QStringList accessRows = setRows(access);
    ASSERT_EQ(accessRows.size(), 4) << accessRows.join(u'|').toStdString();
    const QStringList packages = {QStringLiteral("A9"), QStringLiteral("用友7x"), QStringLiteral("用友U8"),
                                  QStringLiteral("金算盘")};
    for (const QString& package : packages) {
        EXPECT_EQ(std::count_if(accessRows.begin(), accessRows.end(),
                                [&](const QString& row) { return row.startsWith(package + u':'); }),
                  1)
            << package.toStdString() << ' ' << accessRows.join(u'|').toStdString();
    }
}
