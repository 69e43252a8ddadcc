#include "importers/tests/NongyouStandIn.h"
#include "importers/tests/SourcePackageOf.h"
#include "importers/tests/XzdStandIn.h"

namespace {

// A 农友 main database with three account sets: A (2021 to 2023) and B (2023, from March) with
// databases of their own, C (2022) without one. The sets' databases are listed by the server;
// their tables stand in schemas of the main database (see XzdStandInTest).
class NongyouTest : public XzdStandInTest {
protected:
    void MakeSources() override
    {
        XzdStandInTest::MakeSources();
        // A fatal failure inside the base method returns from that method alone, so it has to be
        // asked for here before anything is built on the server.
        if (HasFatalFailure())
            return;
        main = QStringLiteral("nongyou%1").arg(number);
        // With number 7 the ids are 71, 72 and 73, and A's database is cwdb71.
        for (int k = 1; k <= 3; ++k)
            ids << QString::number(number * 10 + k);
        standIn.MakeNamed(main);
        standIn.MakeNamed(QStringLiteral("cwdb") + ids[0]);
        // C gets no database, so the server's list lacks its name; the third set depends on that
        // absence.
        standIn.MakeNamed(QStringLiteral("cwdb") + ids[1]);
        standIn.Run(main, nongyouMain(ids, number));
        OpenServer();
    }

    // Probes afresh and returns a copy, so the set outlives the probe. A set that is not found is
    // a non-fatal failure: the caller goes on with an empty CCwGrp.
    CCwGrp setOf(int k)
    {
        CCwChg probe;
        probe.ProbeSources(1, QString(), &server);
        for (const CCwGrp& set : std::as_const(probe.FoundSets)) {
            if (set.UnitCode == ids.value(k))
                return set;
        }
        ADD_FAILURE() << "set " << k << " not found";
        return CCwGrp();
    }

    void convertSet(const CCwGrp& set, int year)
    {
        convertWith(year, main, [set](CQodbs* source, CQodbs* target, int y, QStringList& left) {
            CCwChg run;
            run.Assign(set);
            return run.ConvertNongyou(source, target, y, left);
        });
    }

    QString main;
    QStringList ids;
};

} // namespace

TEST_F(NongyouTest, EveryAccountSetIsASetWithItsOwnYears)
{
    CCwChg probe;
    probe.ProbeSources(1, QString(), &server);
    ASSERT_EQ(probe.FoundSets.size(), 3);
    // The years run from that of StartAccountDate to that of LastCarryDate: 2021-01-01 to
    // 2023-12-31 gives three, and B's start in March still counts as 2023.
    const struct {
        const char* name;
        QList<int> years;
    } expected[] = {{"甲套", {2021, 2022, 2023}}, {"乙套", {2023}}, {"丙套", {2022}}};
    for (int k = 0; k < 3; ++k) {
        const CCwGrp& set = probe.FoundSets.at(k);
        EXPECT_EQ(set.UnitName, QString::fromUtf8(expected[k].name) + QString::number(number));
        EXPECT_EQ(set.Years, expected[k].years);
        EXPECT_EQ(set.UnitCode, ids[k]);
        EXPECT_EQ(SourcePackageOf(set), QStringLiteral("农友"));
        EXPECT_EQ(set.SourceName, QStringLiteral("农友"));
        // Files holds the main database once per year, even for A and B, which have databases of
        // their own.
        EXPECT_EQ(set.Files, QStringList(set.Years.size(), main));
    }
}

TEST_F(NongyouTest, ASetConvertsAsABookOfItsOwn)
{
    convertSet(setOf(0), 2023);
    EXPECT_EQ(text(QStringLiteral("Select NA From SysTab")), QStringLiteral("甲套%1").arg(number));
    // Users in ID order, then the reviewer the user list lacks.
    EXPECT_EQ(column(QStringLiteral("Select OPNO||NA From Opr Order By OPNO")),
              (QStringList{"101张三", "102李四", "103王五"}));
    // The common chart and the set's own account, no unit rows and no unit marks.
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWPRG10 Order By KNO")),
              (QStringList{"1001", "1002", "100201", "4001"}));
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From Qodw")), QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWBOOK1 Where HDO<>''")), QStringLiteral("0"));

    // Openings of the leaves, signed as kept.
    EXPECT_EQ(column(QStringLiteral("Select KNO||':'||Cast(F As Integer)||':'||Cast(MY As Integer) From CWBOOK1 "
                                    "Where ye=0 Order By KNO")),
              (QStringList{"1001:1:1000", "100201:1:-500", "4001:1:-500"}));

    // The year's vouchers: the second "…0001" of January is renumbered and listed.
    EXPECT_EQ(column(QStringLiteral("Select TT||CER||':'||OPR0||':'||OPR1||':'||Cast(PN As Integer) From CWDIR1 "
                                    "Order By CER")),
              (QStringList{"2023010001:101:103:2", "2023010002:102:103:0"}));
    // Voucher 2023020001 is dated 2023-01-09, and the date decides its month. In January 0001 is
    // already taken by 2023010001, so it becomes 0002.
    EXPECT_EQ(passedOverMatching(QStringLiteral("改为0002")), 1) << passedOver.join(u'\n').toStdString();
    // An entry's sign moves into F and MY stays positive: -500 on 4001 becomes F -1 and MY 500.
    // The openings above differ, with F 1 and a negative MY.
    EXPECT_EQ(column(QStringLiteral("Select KNO||':'||Cast(F As Integer)||':'||Cast(MY As Integer) From CWBOOK1 "
                                    "Where ye=1 And CER='0001' Order By KNO")),
              (QStringList{"1001:1:500", "4001:-1:500"}));
    EXPECT_TRUE(unbalancedVouchers().isEmpty());
    expectSoundYear(2023);

    const QHash<QString, double> booked = bookedOpenings();
    // 1002 also has -500 in the source, but as the parent of 100201 it would count that amount
    // twice; the three leaves add up to 0.
    const QHash<QString, double> source{{"1001", 1000}, {"100201", -500}, {"4001", -500}};
    for (auto it = source.cbegin(); it != source.cend(); ++it) {
        const double direction = text(QStringLiteral("Select F From CWPRG10 Where KNO='%1'").arg(it.key())).toDouble();
        EXPECT_NEAR(booked.value(it.key()), direction * it.value(), 0.001) << it.key().toStdString();
    }
}

TEST_F(NongyouTest, OpeningsComeFromTheFirstMonthAndASetWithoutDatabaseKeepsTheCommonChart)
{
    // B's 202304 row with 900 is inserted before its 202303 row with 700, so taking the first row
    // instead of the earliest month would show as 900.
    convertSet(setOf(1), 2023);
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWPRG10 Order By KNO")),
              (QStringList{"1001", "1002", "1009", "4001"}));
    EXPECT_EQ(column(QStringLiteral("Select KNO||':'||Cast(MY As Integer) From CWBOOK1 Where ye=0 Order By KNO")),
              (QStringList{"1001:700", "1009:5"}));

    // The second conversion of this test gets a folder of its own, set before convertSet runs.
    unitFolder = dir.filePath(QStringLiteral("丙"));
    convertSet(setOf(2), 2022);
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWPRG10 Order By KNO")), (QStringList{"1001", "1002", "4001"}));
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWBOOK1")), QStringLiteral("0"));
    EXPECT_EQ(passedOverMatching(QStringLiteral("cwdb") + ids[2]), 1) << passedOver.join(u'\n').toStdString();
}

TEST_F(NongyouTest, AVoucherThatDoesNotBalanceOrStandsOnAParentIsListedAndNotWritten)
{
    const QString a = QStringLiteral("cwdb") + ids[0];
    // March: one voucher off balance by its maker no user list names, one on the parent 1002.
    standIn.Run(main, QStringLiteral("INSERT INTO %1.cw_voucher VALUES (4,'2023030001','2023-03-02','赵六','','0'),"
                             "(5,'2023030002','2023-03-03','张三','','0')")
                  .arg(a));
    // Voucher 4 has 300 against 200 and is off by 100. Voucher 5 balances at 50, so its parent
    // account is the one reason to refuse it.
    standIn.Run(main, QStringLiteral("INSERT INTO %1.cw_entry VALUES (7,4,'差额','1001',300),(8,4,'差额','4001',-200),"
                             "(9,5,'上级','1002',50),(10,5,'上级','4001',-50)")
                  .arg(a));
    convertSet(setOf(0), 2023);
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWBOOK1 Where ye=3")), QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWDIR1 Where ye=3")), QStringLiteral("0"));
    // One line per refused voucher: the two reasons below match once each.
    EXPECT_EQ(passedOverMatching(QStringLiteral("2023-03")), 2) << passedOver.join(u'\n').toStdString();
    EXPECT_EQ(passedOverMatching(QStringLiteral("借贷不平衡")), 1);
    EXPECT_EQ(passedOverMatching(QStringLiteral("“1002”不是末级科目")), 1);
    // Only a written voucher's maker becomes an operator.
    EXPECT_EQ(column(QStringLiteral("Select NA From Opr Order By OPNO")), (QStringList{"张三", "李四", "王五"}));
    // The vouchers that stand are the same as without the refused ones.
    EXPECT_EQ(column(QStringLiteral("Select TT||CER From CWDIR1 Order By CER")),
              (QStringList{"2023010001", "2023010002"}));
    expectSoundYear(2023);
}
