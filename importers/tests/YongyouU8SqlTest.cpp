#include "importers/tests/StandInServerTest.h"
#include "importers/tests/SourcePackageOf.h"
#include "importers/tests/U8StandIn.h"

namespace {

// U8 databases on a stand-in server under the data source "u8_source". The databases' names are
// the test's own, "UFSystem" is shared and held under a lock.
class YongyouU8Sql : public StandInServerTest<U8StandIn> {
protected:
    void MakeSources() override
    {
        // Taken before any database is made: the name UFSystem is fixed, so two tests making it at
        // once would collide.
        lock = std::make_unique<PgTestLock>(QStringLiteral("u8 UFSystem"));
        ASSERT_TRUE(lock->isHeld());
        const int n = PgTestServer::shared().nextNumber();
        withYear = QStringLiteral("UFDATA_%1_2023").arg(n);
        // The offset gives a number with no row in ua_account, so this database stays unnamed.
        // With n = 7 the two are UFDATA_7_2023 and UFDATA_500007_2023.
        withoutYear = QStringLiteral("UFDATA_%1_2023").arg(n + 500000);
        for (const QString& name : {withYear, withoutYear, QStringLiteral("UFSystem")})
            ASSERT_FALSE(standIn.MakeNamed(name).isEmpty());
        standIn.Run(QStringLiteral("UFSystem"),
                    {QStringLiteral("CREATE TABLE ua_account (cAcc_ID varchar(12), cAcc_Name varchar(60))"),
                     QStringLiteral("INSERT INTO ua_account VALUES ('%1', '单位甲')").arg(n)});
        for (const QString& database : {withYear, withoutYear})
            standIn.Run(database, u8ServerBooks(database == withYear, u8ServerLines()));

        // The connection names one database, yet the probe through it is expected to find the
        // other too.
        OpenServer(withYear);
    }

    void TearDown() override
    {
        // The test's databases go, "UFSystem" with them, before the lock is given back.
        StandInServerTest::TearDown();
        lock.reset();
    }

    void convertDatabase(const CCwGrp& set, const QString& database, int year)
    {
        CQodbs src;
        // A failed ASSERT here leaves this helper only; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(standIn.Open(src, database)) << src.GetLastError().toStdString();
        CCwChg run;
        run.Assign(set);
        convert(year, [&](CQodbs* target, int y, QStringList& left) { return run.ConvertYongyouU8(&src, target, y, left); });
    }

    std::unique_ptr<PgTestLock> lock;
    QString withYear;
    QString withoutYear;
};

} // namespace

TEST_F(YongyouU8Sql, DatabasesAreFoundNamedAndConvertedByYear)
{
    CCwChg probe;
    probe.ProbeSources(1, QString(), &server);
    ASSERT_EQ(probe.FoundSets.size(), 2);
    const CCwGrp* named = setNamed(probe, QStringLiteral("单位甲"));
    // Without a unit name the set goes by its database name less the year: UFDATA_500007_2023
    // gives UFDATA_500007.
    const QString bare = withoutYear.left(withoutYear.lastIndexOf(u'_'));
    const CCwGrp* unnamed = setNamed(probe, bare);
    ASSERT_NE(named, nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(named->SetCode, withYear);
    EXPECT_EQ(named->Years, (QList<int>{2022, 2023}));
    // Files runs parallel to Years, so one database holding two years is listed twice.
    EXPECT_EQ(named->Files, (QStringList{withYear, withYear}));
    EXPECT_EQ(unnamed->Years, (QList<int>{2022, 2023}));
    EXPECT_EQ(SourcePackageOf(*named), QStringLiteral("用友U8"));

    // With iyear the 2023 file reads only 2023.
    const CCwGrp namedSet = *named;
    const CCwGrp unnamedSet = *unnamed;
    convertDatabase(namedSet, withYear, 2023);
    EXPECT_EQ(text(QStringLiteral("Select NA From SysTab")), QStringLiteral("单位甲"));
    EXPECT_EQ(column(QStringLiteral("Select TT||CER From CWDIR1")), QStringList{QStringLiteral("202304记0007")});
    EXPECT_TRUE(passedOver.filter(QStringLiteral("不在2023年度")).isEmpty()) << passedOver.join(u'\n').toStdString();
    EXPECT_TRUE(unbalancedVouchers().isEmpty());

    // Without it the whole database is read: 2022's voucher is listed, not written.
    unitFolder = dir.filePath(QStringLiteral("第二个"));
    convertDatabase(unnamedSet, withoutYear, 2023);
    EXPECT_EQ(column(QStringLiteral("Select TT||CER From CWDIR1")), QStringList{QStringLiteral("202304记0007")});
    EXPECT_EQ(passedOverMatching(QStringLiteral("不在2023年度")), 1);
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWBOOK1 Where MRY='上年'")), QStringLiteral("0"));
}
