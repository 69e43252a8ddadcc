#include "importers/tests/XinzhongdaStandIn.h"
#include "importers/tests/SourcePackageOf.h"
#include "importers/tests/XzdStandIn.h"

namespace {

// 新中大 and 银色快车 books on the stand-in server: one database per unit and year.
class XinzhongdaTest : public XzdStandInTest {
protected:
    // A 新中大 year: the chart, the users, four item classes, openings and the month tables
    // named (a month left out has no table).
    void buildXinzhongda(const QString& database, const QList<int>& months)
    {
        standIn.MakeNamed(database);
        standIn.Run(database, xinzhongdaYear(months));
    }

    // The account's auxiliary groups as digits "0" to "4" carried.
    QString groupsOf(const QString& code)
    {
        CQoPrj account;
        EXPECT_EQ(account.FindByTypeCode(&db, QoAccountLedger, code, 0), 1) << code.toStdString();
        QString out;
        for (int g = 0; g < 5; ++g)
            out += account.GetAuxiliaryModeAt(g) ? QString::number(g) : QString();
        return out;
    }
};

} // namespace

TEST_F(XinzhongdaTest, YearlyDatabasesOfAUnitFormOneSet)
{
    const QString unit = QStringLiteral("xzd%1a").arg(number);
    buildXinzhongda(unit + QStringLiteral("2022"), {1});
    buildXinzhongda(unit + QStringLiteral("2023"), {1});
    // A database without the voucher table of openings is no 新中大 book.
    standIn.MakeNamed(QStringLiteral("xzd%1b2023").arg(number));
    standIn.Run(QStringLiteral("xzd%1b2023").arg(number), {"CREATE TABLE km (kmdm varchar(20))"});
    // Nor is one whose name ends without a year: a year 0 would make a file no one can use.
    standIn.MakeNamed(QStringLiteral("xzd%1cabcd").arg(number));
    standIn.Run(QStringLiteral("xzd%1cabcd").arg(number), {"CREATE TABLE km (kmdm varchar(20))", "CREATE TABLE z_pz00 (j float)"});
    OpenServer();
    CCwChg probe;
    probe.ProbeSources(1, QString(), &server);
    ASSERT_EQ(probe.FoundSets.size(), 1);
    const CCwGrp& set = probe.FoundSets.first();
    EXPECT_EQ(SourcePackageOf(set), QStringLiteral("新中大"));
    EXPECT_EQ(set.SourceName, QStringLiteral("新中大"));
    EXPECT_EQ(set.UnitName, unit);
    EXPECT_EQ(set.Years, (QList<int>{2022, 2023}));
    EXPECT_EQ(set.Files, (QStringList{unit + QStringLiteral("2022"), unit + QStringLiteral("2023")}));
}

TEST_F(XinzhongdaTest, AYearConvertsWithItsItemsOpeningsAndVouchers)
{
    const QString database = QStringLiteral("xzd%1a2023").arg(number);
    QList<int> months;
    for (int m = 1; m <= 12; ++m) {
        if (m != 2)
            months << m;
    }
    buildXinzhongda(database, months);
    OpenServer();
    convertWith(2023, database, &CCwChg::ConvertXinzhongda);

    EXPECT_EQ(text(QStringLiteral("Select NA From SysTab")), QStringLiteral("xzd%1a").arg(number));
    // "系统主管" leads wherever the user list has him.
    EXPECT_EQ(column(QStringLiteral("Select OPNO||NA From Opr Order By OPNO")),
              (QStringList{"101系统主管", "102张三", "103李四"}));

    // Only the 项目 group is new; the others keep the file's own rows.
    EXPECT_EQ(column(QStringLiteral("Select KNO||NA From CWPRG_FZ_GRP Order By KNO")),
              (QStringList{"00部门", "01职员", "02应付单位", "03应收单位", "04项目"}));
    CQoPrj group;
    ASSERT_EQ(group.FindByTypeCode(&db, QoAccountGroups, QStringLiteral("04"), 0), 1);
    EXPECT_EQ(group.GetAttribute(1), 9);
    EXPECT_EQ(column(QStringLiteral("Select KNO||NA||NT From CWPRG_FZ2 Order By KNO")),
              (QStringList{"01单位丁D01", "02单位戊D02"}));
    EXPECT_EQ(column(QStringLiteral("Select KNO||NA From CWPRG_FZ1")), QStringList{"001王五"});

    // Openings: a credit balance stays negative on a debit row; quantities unsigned.
    EXPECT_EQ(column(QStringLiteral("Select KNO||':'||Cast(F As Integer)||':'||Cast(MY As Integer)||':'||Cast(NU As Integer)||':'||K2 From CWBOOK1 Where ye=0 Order By KNO")),
              (QStringList{"1001:1:1000:0:", "1122:1:500:3:02", "4001:1:-1500:0:"}));

    // Eleven months of two vouchers; the month without its table is listed.
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWDIR1")), QStringLiteral("22"));
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWDIR1 Where TT='202302'")), QStringLiteral("0"));
    EXPECT_EQ(passedOverMatching(QStringLiteral("z_pz02")), 1) << passedOver.join(u'\n').toStdString();
    EXPECT_EQ(column(QStringLiteral("Select CER||':'||T||':'||OPR0||':'||OPR1||':'||Cast(PN As Integer) From CWDIR1 Where TT='202303' "
                                    "Order By CER")),
              (QStringList{"0001:20230305:102:103:2", "0002:20230306:103::0"}));
    EXPECT_EQ(column(QStringLiteral("Select KNO||':'||Cast(F As Integer)||':'||Cast(MY As Integer)||':'||K0||':'||K4 From CWBOOK1 Where ye=1 And TT='202303' "
                                    "Order By CER,KNO")),
              (QStringList{"1001:-1:200::", "5001:1:200:01:01", "1001:1:80::", "1122:-1:80::"}));
    EXPECT_TRUE(unbalancedVouchers().isEmpty());

    // The chart came last, its groups from the items its rows carried.
    EXPECT_EQ(groupsOf(QStringLiteral("5001")), QStringLiteral("04"));
    EXPECT_EQ(groupsOf(QStringLiteral("1122")), QStringLiteral("2"));
    EXPECT_EQ(groupsOf(QStringLiteral("1001")), QString());
    EXPECT_EQ(text(QStringLiteral("Select F From CWPRG10 Where KNO='4001'")), QStringLiteral("-1"));

    // The ledger's openings are the source's, each in its account's direction.
    const QHash<QString, double> booked = bookedOpenings();
    const QHash<QString, double> source{{"1001", 1000}, {"1122", 500}, {"4001", -1500}};
    for (auto it = source.cbegin(); it != source.cend(); ++it) {
        const double direction = text(QStringLiteral("Select F From CWPRG10 Where KNO='%1'").arg(it.key())).toDouble();
        EXPECT_NEAR(booked.value(it.key()), direction * it.value(), 0.001) << it.key().toStdString();
    }
    expectSoundYear(2023);
}

TEST_F(XinzhongdaTest, SilverExpressTakesItsUnitTypesAndDepartmentOpenings)
{
    const QString database = QStringLiteral("ysyx0012023");
    standIn.MakeNamed(QStringLiteral("PUBDATA"));
    standIn.MakeNamed(database);
    standIn.Run(QStringLiteral("PUBDATA"), yinseUnits());
    standIn.Run(database, yinseYear());
    OpenServer();
    CCwChg probe;
    probe.ProbeSources(1, QString(), &server);
    ASSERT_EQ(probe.FoundSets.size(), 1);
    EXPECT_EQ(SourcePackageOf(probe.FoundSets.first()), QStringLiteral("新中大银色快车"));
    EXPECT_EQ(probe.FoundSets.first().SourceName, QStringLiteral("新中大银色快车"));
    EXPECT_EQ(probe.FoundSets.first().Years, QList<int>{2023});

    convertWith(2023, database, &CCwChg::ConvertXinzhongdaYinse);
    EXPECT_EQ(column(QStringLiteral("Select NA||'|'||T1||'|'||KJ From SysTab")), QStringList{"银色单位|赵法人|钱主管"});
    EXPECT_EQ(column(QStringLiteral("Select CNO From CerCls Order By CNO")).size(), 5);
    EXPECT_EQ(column(QStringLiteral("Select KNO||NA From CWPRG_FZ4")), QStringList{"01项目一"});

    // Openings: unit and personal current accounts by their detail, a department account by
    // department signed by its own direction, the parent and the account missing from km not.
    EXPECT_EQ(column(QStringLiteral("Select KNO||':'||Cast(MY As Integer)||':'||K0||':'||K1||':'||K2 From CWBOOK1 Where ye=0 "
                                    "Order By KNO,MY")),
              (QStringList{"1001:1000:::", "1122:200:::02", "1122:300:03::01", "1221:80::王五:", "4001:-1680:::",
                           "500101:-100:02::", "500101:200:01::"}));
    EXPECT_EQ(passedOverMatching(QStringLiteral("9999")), 1) << passedOver.join(u'\n').toStdString();
    // An account kept by departments whose balance names none is listed, not opened without one.
    EXPECT_EQ(passedOver.filter(QStringLiteral("期初余额“5002”")).size(), 1) << passedOver.join(u'\n').toStdString();

    // Type 3 number 12 is 银收0012; a type outside the five has no letters.
    EXPECT_EQ(column(QStringLiteral("Select CER From CWDIR1 Order By CER")),
              (QStringList{"0001", "转账0012", "银收0012"}));
    EXPECT_EQ(column(QStringLiteral("Select KNO||':'||K0||':'||K2||':'||K4 From CWBOOK1 Where ye=1 And MY=30 Order By KNO")),
              (QStringList{"1001:::", "500101:01::"}));
    EXPECT_EQ(text(QStringLiteral("Select K2 From CWBOOK1 Where ye=1 And KNO='1122'")), QStringLiteral("02"));
    EXPECT_TRUE(unbalancedVouchers().isEmpty());

    const QHash<QString, double> booked = bookedOpenings();
    const QHash<QString, double> source{{"1001", 1000}, {"1122", 500}, {"1221", 80}, {"4001", -1680}, {"500101", 100}};
    for (auto it = source.cbegin(); it != source.cend(); ++it) {
        const double direction = text(QStringLiteral("Select F From CWPRG10 Where KNO='%1'").arg(it.key())).toDouble();
        EXPECT_NEAR(booked.value(it.key()), direction * it.value(), 0.001) << it.key().toStdString();
    }
    CQoPrj account;
    ASSERT_EQ(account.FindByTypeCode(&db, QoAccountLedger, QStringLiteral("1122"), 0), 1);
    EXPECT_EQ(account.GetAuxiliaryModeAt(2), 1);
    ASSERT_EQ(account.FindByTypeCode(&db, QoAccountLedger, QStringLiteral("1221"), 0), 1);
    EXPECT_EQ(account.GetAuxiliaryModeAt(1), 1);
    ASSERT_EQ(account.FindByTypeCode(&db, QoAccountLedger, QStringLiteral("500101"), 0), 1);
    EXPECT_EQ(account.GetAuxiliaryModeAt(0), 1);
    expectSoundYear(2023);

    // A unit "PUBDATA" does not know is named after its database.
    standIn.MakeNamed(QStringLiteral("ysyx0092023"));
    standIn.Run(QStringLiteral("ysyx0092023"), {"CREATE TABLE km (kmdm varchar(20), kmmc varchar(40), yefx int, kmxz int, bm int)"});
    unitFolder = dir.filePath(QStringLiteral("未知单位"));
    convertWith(2023, QStringLiteral("ysyx0092023"), &CCwChg::ConvertXinzhongdaYinse);
    EXPECT_EQ(text(QStringLiteral("Select NA From SysTab")), QStringLiteral("ysyx009"));
}

// A voucher or an opening the book cannot hold is listed and not written at all, where it used
// to go in as it stood; the sound vouchers of the month are written.
TEST_F(XinzhongdaTest, AVoucherOrOpeningTheBookCannotHoldIsListedAndNotWritten)
{
    const QString database = QStringLiteral("xzd%1h2023").arg(number);
    buildXinzhongda(database, {1});
    const struct {
        int number;
        const char* date;
        const char* debitAccount;
        double debit;
        double credit;
        const char* summary;
        const char* why;
    } cases[] = {
        {3, "2023-01-07", "9999", 60, 60, "科目不在", "不是末级科目"},
        {4, "2023-01-07", "1001", 60, 50, "借贷不等", "借贷不平衡"},
        {5, "2022-01-07", "1001", 60, 60, "去年日期", "日期"},
    };
    for (const auto& c : cases) {
        standIn.Run(database, QStringLiteral("INSERT INTO z_pz01 VALUES (%1,'%2','%3','张三','',0,1,%4,0,0,0,'%5','','',''),"
                                     "(%1,'%2','%3','张三','',0,2,0,%6,0,0,'4001','','','')")
                          .arg(c.number)
                          .arg(QString::fromLatin1(c.date), QString::fromUtf8(c.summary))
                          .arg(c.debit)
                          .arg(QString::fromLatin1(c.debitAccount))
                          .arg(c.credit));
    }
    standIn.Run(database, "INSERT INTO z_pz00 VALUES (70,0,0,0,'9999','','','')");
    OpenServer();
    convertWith(2023, database, &CCwChg::ConvertXinzhongda);

    EXPECT_EQ(column(QStringLiteral("Select CER From CWDIR1 Order By CER")), (QStringList{"0001", "0002"}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        expectRefusedVoucher(QStringLiteral("2023-01 -%1：").arg(c.number), c.summary, c.why);
    }
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWBOOK1 Where KNO='9999'")), QStringLiteral("0"));
    EXPECT_EQ(passedOver.filter(QStringLiteral("期初余额“9999”")).size(), 1) << passedOver.join(u'\n').toStdString();
    expectSoundYear(2023);
}
