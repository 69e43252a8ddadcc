#include "importers/tests/SourcePackageOf.h"
#include "importers/tests/NanjixingStandIn.h"
#include "importers/tests/ServerSetStandIn.h"
#include "importers/tests/StandInServerTest.h"
#include "importers/ServerSourceSteps.h"

#include "shell/Opr.h"

namespace {

// 南极星 databases on the stand-in server: one database, several units with tables of their
// own by year and month.
class NanjixingTest : public StandInServerTest<ServerSetStandIn> {
protected:
    QString create(const QStringList& sql) { return standIn.Make(QStringLiteral("njx_nanjixing"), sql); }

    void probe(CCwChg& run) { run.ProbeSources(1, QString(), OpenServer(firstDatabase)); }

    void convertSet(const CCwGrp& set, int year) { ConvertSet(set, year, &CCwChg::ConvertNanjixing); }

    QString firstDatabase;
};

} // namespace

// Two units built in 2019 and 2020 are two sets; the first unit's 2019 converts with the
// shared and its own accounts, its leaf openings, and vouchers from the tables of each month.
TEST_F(NanjixingTest, EachUnitIsASetConvertedFromItsOwnTables)
{
    QStringList sql = nanjixingTables({QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("赵六")});
    sql << "INSERT INTO UnitInfo VALUES ('001', '单位甲', '王经理', '', '2019-03-01'), "
           "('002', '单位乙', '', '', '2020-02-01')"
        << "INSERT INTO AccDataInfo VALUES (2019), (2020)"
        << "CREATE TABLE AccountSubject0012019 (subjectid varchar(20), SubjectName varchar(60), SubjectSort int)"
        << "INSERT INTO AccountSubject0012019 VALUES ('100201', '工行户', 1)"
        << "CREATE TABLE SubjectAndBalance00120190 (AccSubjectID varchar(20), DebitSum float, CreditSum float, deptid varchar(10))"
        // 1002 has a sub-account in the table and is not read; unit 002's row is not this unit's.
        << "INSERT INTO SubjectAndBalance00120190 VALUES ('1001', 250, 50, '001'), ('1002', 800, 0, '001'), "
           "('100201', 800, 0, '001'), ('4001', 0, 1000, '001'), ('1001', 999, 0, '002')";
    // January from the tables ending 20191, December from those ending 201912.
    sql << nanjixingVoucherTables(QStringLiteral("00120191"), {"1, '2019-01-05', '张三', '李四', 2"},
                         {"1, 1, '提现', '1001', 50, 0", "2, 1, '提现', '100201', 0, 50"});
    sql << nanjixingVoucherTables(QStringLiteral("001201912"),
                         {"3, '2019-12-02', '王五', '', 0", "12345, '2019-12-20', '王五', '张三', 1",
                          "4, '2018-12-31', '张三', '', 0"},
                         {"1, 3, '付款', '4001', 30, 0", "2, 3, '付款', '1001', 0, 30",
                          "3, 12345, '收款', '1001', 0.0005, 0", "4, 12345, '收款', '1001', 70, 0",
                          "5, 12345, '收款', '4001', 0, 70.0005", "6, 4, '上年', '1001', 1, 0",
                          "7, 4, '上年', '4001', 0, 1"});
    firstDatabase = create(sql);
    ASSERT_FALSE(firstDatabase.isEmpty());

    CCwChg run;
    probe(run);
    ASSERT_EQ(run.FoundSets.size(), 2);
    const CCwGrp* first = setNamed(run, QStringLiteral("单位甲"));
    const CCwGrp* second = setNamed(run, QStringLiteral("单位乙"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(SourcePackageOf(*first), QStringLiteral("南极星"));
    EXPECT_EQ(first->SourceName, QStringLiteral("南极星"));
    EXPECT_EQ(first->UnitCode, QStringLiteral("001"));
    EXPECT_EQ(first->Years, (QList<int>{2019, 2020}));
    EXPECT_EQ(first->Files, (QStringList{firstDatabase, firstDatabase}));
    EXPECT_EQ(second->Years, QList<int>{2020});

    const CCwGrp set = *first;
    convertSet(set, 2019);
    EXPECT_EQ(text(QStringLiteral("Select NA From SysTab")), QStringLiteral("单位甲"));
    EXPECT_EQ(column(QStringLiteral("Select Count(*) From Qodw")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWPRG10 Order By KNO")),
              (QStringList{"1001", "1002", "100201", "4001"}));
    EXPECT_EQ(text(QStringLiteral("Select FNO From CWPRG10 Where KNO='100201'")), QStringLiteral("1002"));

    // The openings as the balance table reads them are the source's debit less credit.
    const QHash<QString, double> balances = openingBalances({"1001", "100201", "4001"});
    const struct {
        const char* code;
        double source;
    } openings[] = {{"1001", 200}, {"100201", 800}, {"4001", -1000}};
    for (const auto& o : openings) {
        const int direction = text(QStringLiteral("Select F From CWPRG10 Where KNO='%1'").arg(QLatin1String(o.code))).toInt();
        EXPECT_NEAR(balances.value(QLatin1String(o.code)), o.source * direction, 1e-6) << o.code;
    }
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWBOOK1 Where ye=0 And KNO='1002'")), QStringLiteral("0"));

    // 12345 takes the month's next free number; the 2018 voucher in the table is listed.
    EXPECT_EQ(column(QStringLiteral("Select TT||CER From CWDIR1 Order By TT, CER")),
              (QStringList{"2019010001", "2019120003", "2019120004"}));
    EXPECT_EQ(passedOver.filter(QStringLiteral("12345")).filter(QStringLiteral("0004")).size(), 1)
        << passedOver.join(u'\n').toStdString();
    EXPECT_EQ(passedOverMatching(QStringLiteral("不在2019年度")), 1);
    EXPECT_TRUE(unbalancedVouchers().isEmpty()) << unbalancedVouchers().join(u' ').toStdString();
    expectSoundYear(2019);

    // The maker missing from UserInfo is operator 104, once; no reviewer leaves OPR1 empty.
    EXPECT_EQ(column(QStringLiteral("Select OPNO||NA From Opr Order By OPNO")),
              (QStringList{"101张三", "102李四", "103赵六", "104王五"}));
    EXPECT_EQ(column(QStringLiteral("Select OPR0||'/'||OPR1 From CWDIR1 Order By TT, CER")),
              (QStringList{"101/102", "104/", "104/101"}));
}

// A database without users gets the administrator as its one operator, who logs in with the
// password typed for the run; a unit built after the year is not a set of that year.
TEST_F(NanjixingTest, NoUsersGiveTheAdministrator)
{
    QStringList sql = nanjixingTables({});
    sql << "INSERT INTO UnitInfo VALUES ('01', '单位丙', '', '', NULL), ('02', '单位丁', '', '', '2022-01-01')"
        << "INSERT INTO AccDataInfo VALUES (2021)";
    sql << nanjixingVoucherTables(QStringLiteral("0120213"), {"7, '2021-03-05', '', '', 0"},
                         {"1, 7, '收款', '1001', 10, 0", "2, 7, '收款', '4001', 0, 10"});
    firstDatabase = create(sql);
    ASSERT_FALSE(firstDatabase.isEmpty());
    CCwChg run;
    probe(run);
    ASSERT_EQ(run.FoundSets.size(), 1);
    EXPECT_EQ(run.FoundSets.first().UnitName, QStringLiteral("单位丙"));
    const CCwGrp set = run.FoundSets.first();
    convertSet(set, 2021);
    EXPECT_EQ(column(QStringLiteral("Select OPNO||NA From Opr")), QStringList{QStringLiteral("101管理员")});
    COpr admin;
    ASSERT_EQ(CQordsSql::Select(admin, &db, 0, QStringLiteral("Where OPNO='101'")), 1);
    EXPECT_TRUE(admin.VerifyPassword(&db, QStringLiteral("ABC123")));
    EXPECT_EQ(column(QStringLiteral("Select TT||CER From CWDIR1")), QStringList{QStringLiteral("2021030007")});
    // Without its own tables of the year the unit has the shared chart.
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWPRG10 Order By KNO")), (QStringList{"1001", "1002", "4001"}));
}

// Dates reach the importers as date values or as the server's text; both give "yyyymmdd".
TEST(ServerSourceDates, DateValuesAndTextsGiveTheirDigits)
{
    const struct {
        QVariant value;
        const char* digits;
    } cases[] = {
        {QVariant(QDate(2019, 3, 5)), "20190305"},
        {QVariant(QDateTime(QDate(2019, 12, 31), QTime(23, 59))), "20191231"},
        {QVariant(QStringLiteral("2019-03-05 00:00:00.000")), "20190305"},
        {QVariant(QStringLiteral("20190305")), "20190305"},
        {QVariant(QStringLiteral("2019/3/5")), ""},
        {QVariant(QStringLiteral("无")), ""},
        {QVariant(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SourceDateDigits(c.value), QLatin1String(c.digits)) << c.value.toString().toStdString();
    EXPECT_EQ(SourceDateYear(QVariant(QStringLiteral("2020-02-01"))), 2020);
    EXPECT_EQ(SourceDateYear(QVariant()), 0);
}

// A voucher that does not balance, one on an account with sub-accounts and one with an amount
// no column holds are listed and not written; a maker only such a voucher names is no operator.
// The vouchers written keep their lines in the places read, a line that holds nothing left out.
TEST_F(NanjixingTest, VouchersTheBookCannotHoldAreListedAndNotWritten)
{
    QStringList sql = nanjixingTables({QStringLiteral("张三")});
    sql << "INSERT INTO UnitInfo VALUES ('001', '单位甲', '', '', '2019-01-01')"
        << "INSERT INTO AccDataInfo VALUES (2019)"
        << "CREATE TABLE AccountSubject0012019 (subjectid varchar(20), SubjectName varchar(60), SubjectSort int)"
        << "INSERT INTO AccountSubject0012019 VALUES ('100201', '工行户', 1)";
    sql << nanjixingVoucherTables(QStringLiteral("00120193"),
                         {"1, '2019-03-01', '张三', '', 0", "2, '2019-03-02', '钱七', '', 0",
                          "3, '2019-03-03', '孙八', '', 0", "4, '2019-03-04', '周九', '', 0"},
                         {"1, 1, '', '1001', 0, 0", "2, 1, '收款', '1001', 10, 0", "3, 1, '收款', '4001', 0, 10",
                          "4, 2, '差额', '1001', 300, 0", "5, 2, '差额', '4001', 0, 200",
                          "6, 3, '上级', '1002', 50, 0", "7, 3, '上级', '4001', 0, 50",
                          "8, 4, '过大', '1001', 1e20, 0", "9, 4, '过大', '4001', 0, 1e20"});
    firstDatabase = create(sql);
    ASSERT_FALSE(firstDatabase.isEmpty());
    CCwChg run;
    probe(run);
    ASSERT_EQ(run.FoundSets.size(), 1);
    const CCwGrp set = run.FoundSets.first();
    convertSet(set, 2019);

    EXPECT_EQ(column(QStringLiteral("Select TT||CER From CWDIR1")), QStringList{QStringLiteral("2019030001")});
    EXPECT_EQ(column(QStringLiteral("Select CER||'/'||RN||'/'||KNO||'/'||MY From CWBOOK1 Where ye=1 Order By RN")),
              (QStringList{"0001/1/1001/10", "0001/2/4001/10"}));
    EXPECT_EQ(text(QStringLiteral("Select MRY||'/'||MY From CWDIR1")), QStringLiteral("收款/0"));
    const QString list = passedOver.join(u'\n');
    EXPECT_EQ(passedOverMatching(QStringLiteral("借贷不平衡")), 1) << list.toStdString();
    EXPECT_EQ(passedOverMatching(QStringLiteral("“1002”不是末级科目")), 1) << list.toStdString();
    EXPECT_EQ(passedOverMatching(QStringLiteral("金额不是有效数字或超出范围")), 1) << list.toStdString();
    EXPECT_EQ(column(QStringLiteral("Select NA From Opr Order By OPNO")), QStringList{QStringLiteral("张三")});
    expectSoundYear(2019);
}
