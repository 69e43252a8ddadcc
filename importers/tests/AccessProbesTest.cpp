/*
 * Writes tiny JET files with just the tables and columns the probes look for, then checks which
 * sets CCwChg finds in them and which converter it picks. The first test probes one folder that
 * holds the files of four packages. The second skips the probe, fills a CCwChgState by hand and
 * runs ConvertChosen from inside the fixture's conversion.
 */
#include "importers/tests/AccessImporterFixture.h"
#include "importers/tests/SourcePackageOf.h"

#include <QFile>

namespace {

// The least each package's probe recognises.
JetTable probeTable(const char* name, std::initializer_list<const char*> columns, QList<QVariantList> rows = {})
{
    JetTable t{QString::fromLatin1(name), {}, rows};
    for (const char* c : columns)
        t.columns << JetColumn{QString::fromLatin1(c), JetType::Text};
    return t;
}

class AccessProbes : public AccessImporterTest {};

} // namespace

// A folder of all four packages' files lists one row per set, each under its package; a
// folder already found by one probe is not searched again by the next.
TEST_F(AccessProbes, OneRowPerSetOfEveryPackage)
{
    write(QStringLiteral("u8/单位U8/2022/UFDATA.MDB"),
          {probeTable("Code", {"Ccode"}), probeTable("gl_accvouch", {"ccode"})});
    write(QStringLiteral("7x/单位7x/2006/zw.mdb"), {probeTable("g_code", {"ccode"}), probeTable("g_pvouchs", {"ccode"})});
    // The start date gives 2020 and the voucher 2021, so the set is expected with both years.
    write(QStringLiteral("jsp/jsp.mdb"),
          {probeTable("Business", {"strUserName", "strStartDate"}, {{QStringLiteral("单位金"), "2020-01-01"}}),
           probeTable("Voucher", {"intYear"}, {{"2021"}})});
    write(QStringLiteral("a9/a9.mdb"),
          {probeTable("ZT7_ZTSDXX", {"XXDM", "XXZ"},
                      {{"DWMC", QStringLiteral("单位A9")}, {"QYKJN", "2023"}, {"DQKJN", "2023"}})});
    // A plain text file beside the A9 database must neither stop the probe nor add a row.
    QFile text(dir.filePath(QStringLiteral("a9/readme.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a database");
    text.close();

    CCwChg run;
    run.ProbeSources(0, dir.path(), nullptr);
    QStringList rows;
    for (const CCwGrp& set : run.FoundSets)
        rows << QStringLiteral("%1 %2 %3 %4").arg(SourcePackageOf(set), set.SourceName, set.UnitName, set.YearsText());
    // Sorted so that the check does not depend on the order in which the probes report their sets.
    rows.sort();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("A9 A9 单位A9 2023"), QStringLiteral("用友7x 用友7x 单位7x 2006"),
                                 QStringLiteral("用友U8 用友U8 单位U8 2022"), QStringLiteral("金算盘 金算盘 单位金 2020、2021")}));
    EXPECT_EQ(run.FoundSets.size(), 4);
}

// A set's package picks its converter; any other package converts nothing and says so.
TEST_F(AccessProbes, TheConverterFollowsThePackage)
{
    const QString path = write(QStringLiteral("a9/a9.mdb"),
                               {probeTable("ZT7_ZTSDXX", {"XXDM", "XXZ"}, {{"DWMC", QStringLiteral("单位A9")}})});
    CQodbs src;
    ASSERT_TRUE(OpenAccessSource(src, path, nullptr));
    CCwGrp set;
    set.SourceIndex = SourcePackageNumber(QStringLiteral("A9"));
    set.SetCode = QStringLiteral("ZT7_");
    CCwChgState state;
    state.FoundSets << set;
    state.ChosenSet = 0;
    state.SourceDb = &src;
    // The state is captured by reference: the run supplies target and year on each call, and the
    // list of passed-over rows is copied back for the run's result.
    const auto byPackage = [&](CQodbs* target, int year, QStringList& left) {
        state.TargetDb = target;
        state.Year = year;
        const bool converted = CCwChg().ConvertChosen(state);
        left = state.PassedOver;
        return converted;
    };
    convert(2023, byPackage);
    EXPECT_EQ(text(QStringLiteral("Select NA From SysTab")), QStringLiteral("单位A9"));

    // The same state goes on with an index no converter answers to; the name is changed as well
    // because the error message quotes it.
    state.FoundSets[0].SourceIndex = 19;
    state.FoundSets[0].SourceName = QStringLiteral("其他");
    db.Close();
    // Called directly, since the fixture's convert asserts that the year was converted and here it
    // must fail.
    const CCwChgRunResult result =
        RunConversion(dir.filePath(QStringLiteral("其他")), {2023}, QStringLiteral("abc123"), byPackage);
    EXPECT_TRUE(result.converted.isEmpty());
    EXPECT_TRUE(result.failed.value(2023).contains(QStringLiteral("“其他”的数据不能转换")))
        << result.failed.value(2023).toStdString();
}
