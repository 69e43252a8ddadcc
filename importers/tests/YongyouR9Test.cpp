#include "importers/tests/R9StandIn.h"
#include "importers/tests/SourcePackageOf.h"

#include "codetables/CVrlMonth.h"
#include "tests/support/MessageRecorder.h"

namespace {

class YongyouR9Test : public R9StandInTest {
protected:
    CQoPrj account(int type, const QString& code)
    {
        CQoPrj row;
        EXPECT_EQ(row.FindByTypeCode(&db, type, code, 0), 1) << code.toStdString();
        return row;
    }
    QStringList rows(const QString& sql)
    {
        QStringList out = column(sql);
        out.sort();
        return out;
    }
};

} // namespace

TEST_F(YongyouR9Test, SetsComeFromTheCatalogueOrOnePerOlderDatabase)
{
    const QString a = standIn.Make(QStringLiteral("a"), r9Catalogue(QStringLiteral("账套A"), QStringLiteral("账套B")));
    const QString b = standIn.Make(QStringLiteral("b"), r9Catalogue(QStringLiteral("账套A"), QStringLiteral("账套C")));
    const QString c = standIn.Make(
        QStringLiteral("c"),
        {QStringLiteral("CREATE TABLE PubHsdw (dwmc varchar(40))"), QStringLiteral("INSERT INTO PubHsdw VALUES ('单位乙')"),
         QStringLiteral("CREATE TABLE GL_YEB (kjnd varchar(4), kmdm varchar(20))"),
         QStringLiteral("INSERT INTO GL_YEB VALUES ('2020','1001'),('2019','1001'),('2020','1002')"),
         QStringLiteral("CREATE TABLE cm_kmye (kjnd varchar(4))"),
         QStringLiteral("INSERT INTO cm_kmye VALUES ('2021'),('2020')")});
    // A database of neither kind gives nothing.
    standIn.Make(QStringLiteral("d"), {QStringLiteral("CREATE TABLE other (x int)")});
    OpenServer(a);
    CCwChg probe;
    probe.ProbeSources(1, QString(), &server);
    QStringList found;
    for (const CCwGrp& set : probe.FoundSets) {
        if (SourcePackageOf(set) != u"用友R9")
            continue;
        QStringList years;
        for (const int y : set.Years)
            years << QString::number(y);
        found << QStringLiteral("%1 %2 %3 %4 %5").arg(set.UnitName, set.UnitCode, set.SetCode, years.join(u','),
                                                         set.Files.join(u','));
    }
    EXPECT_EQ(found, (QStringList{QStringLiteral("单位甲(账套A) 001 01 2021,2022 %1,%1").arg(a),
                                  QStringLiteral("单位甲(账套B) 001 02 2022 %1").arg(a),
                                  QStringLiteral("单位甲(账套A)1 001 01 2021,2022 %1,%1").arg(b),
                                  QStringLiteral("单位甲(账套C) 001 02 2022 %1").arg(b),
                                  QStringLiteral("单位乙   2019,2020,2021 %1,%1,%1").arg(c)}));
}

TEST_F(YongyouR9Test, AYearOfASetConvertsWithItsChartItemsOpeningsAndVouchers)
{
    const QString database = standIn.Make(QStringLiteral("books"), r9Months() + r9Books() + r9CashierBooks());
    MessageRecorder recorder;
    ConvertSet(r9Set(database), 2022, &CCwChg::ConvertYongyouR9);
    ASSERT_FALSE(HasFatalFailure());
    // No question about group accounting: this product has none.
    EXPECT_TRUE(recorder.questions.isEmpty());
    EXPECT_EQ(text(QStringLiteral("Select NA From SysTab")), QStringLiteral("单位甲(账套A)"));

    // Operators by ID, users of another unit left out.
    EXPECT_EQ(rows(QStringLiteral("Select OPNO||' '||NA From Opr")),
              (QStringList{QStringLiteral("101 李四"), QStringLiteral("102 张三")}));

    // Business months: a date that is no YYYYMMDD text is left empty.
    CVrlMonth months(&db, 1, QStringLiteral("2022"));
    QStringList bounds;
    for (const CQords& m : months.Months())
        bounds << m.GetStr(CVrlMonth::ColMonth).trimmed() + u' ' + m.GetStr(CVrlMonth::ColFirst).trimmed() + u'-' +
                      m.GetStr(CVrlMonth::ColLast).trimmed();
    EXPECT_TRUE(bounds.contains(QStringLiteral("01 20211226-20220125"))) << bounds.join(u'|').toStdString();
    EXPECT_TRUE(bounds.contains(QStringLiteral("02 -20220225"))) << bounds.join(u'|').toStdString();

    // The chart of the set: auxiliary flags by single digits only, quantity and currency marks,
    // and the project group moved to 14, persons to 1.
    EXPECT_EQ(rows(QStringLiteral("Select KNO From CWPRG10")),
              (QStringList{"1001", "1002", "1403", "4001", "5001"}));
    const CQoPrj material = account(QoAccountLedger, QStringLiteral("1403"));
    EXPECT_EQ(material.GetAuxiliaryModeAt(0), 1);
    EXPECT_EQ(material.GetAuxiliaryModeAt(14), 1);
    EXPECT_EQ(material.CountAuxiliaryGroups(), 2);
    EXPECT_EQ(material.GetAttribute(6), 1);
    EXPECT_EQ(material.GetStr(CQoPrj::ColQuantityUnit).trimmed(), QStringLiteral("吨"));
    const CQoPrj bank = account(QoAccountLedger, QStringLiteral("1002"));
    EXPECT_EQ(bank.CountAuxiliaryGroups(), 0);
    EXPECT_EQ(bank.GetAttribute(7), 1);
    EXPECT_EQ(bank.GetAttribute(6), 0);
    EXPECT_EQ(account(QoAccountLedger, QStringLiteral("4001")).GetInt(CQoPrj::ColDirection), -1);
    EXPECT_EQ(account(QoAccountLedger, QStringLiteral("1001")).GetInt(CQoPrj::ColDirection), 1);
    EXPECT_EQ(account(QoAccountLedger, QStringLiteral("5001")).GetAuxiliaryModeAt(1), 1);

    // Items: departments of the year in group 0 (with the cashier's catch-all), projects in 14,
    // persons (kept without a year) in 1, the further class 5 with its group row.
    EXPECT_EQ(rows(QStringLiteral("Select KNO||NA From CWPRG_FZ0")),
              (QStringList{QStringLiteral("01办公室"), QStringLiteral("02财务科"), QStringLiteral("03其他部门")}));
    EXPECT_EQ(rows(QStringLiteral("Select KNO||NA From CWPRG_FZ14")), QStringList{QStringLiteral("001项目甲")});
    EXPECT_EQ(rows(QStringLiteral("Select KNO||NA From CWPRG_FZ1")), QStringList{QStringLiteral("9张九")});
    EXPECT_EQ(rows(QStringLiteral("Select KNO||NA From CWPRG_FZ5")), QStringList{QStringLiteral("A1小车")});
    EXPECT_EQ(text(QStringLiteral("Select NA From CWPRG_FZ_GRP Where KNO='05'")), QStringLiteral("车辆"));
    EXPECT_EQ(text(QStringLiteral("Select NA From CWPRG_FZ_GRP Where KNO='14'")), QStringLiteral("项目"));
    EXPECT_EQ(text(QStringLiteral("Select NU From Wbt Where KNO='USD'")), QStringLiteral("元"));

    // Openings of the set and year; the cross-check against the source's totals.
    const QHash<QString, double> openings =
        openingBalances({QStringLiteral("1001"), QStringLiteral("1403"), QStringLiteral("4001")});
    EXPECT_DOUBLE_EQ(openings.value(QStringLiteral("1001")), 500);
    EXPECT_DOUBLE_EQ(openings.value(QStringLiteral("1403")), 300);
    EXPECT_DOUBLE_EQ(std::fabs(openings.value(QStringLiteral("4001"))), 800);
    EXPECT_EQ(text(QStringLiteral("Select K0||'/'||K14||'/'||NU From CWBOOK1 Where ye=0 And KNO='1403'")),
              QStringLiteral("01/001/5"));
    EXPECT_EQ(text(QStringLiteral("Select Sum(F*MY) From CWBOOK1 Where ye=0")), QStringLiteral("0"));

    // Vouchers: letters and sequence from the number, voided and other sets' vouchers left out,
    // a number past 9999 given the next free one and listed.
    EXPECT_EQ(rows(QStringLiteral("Select TT||CER From CWDIR1")),
              (QStringList{QStringLiteral("2022030012"), QStringLiteral("2022030013"), QStringLiteral("202203记0012")}));
    EXPECT_EQ(passedOverMatching(QStringLiteral("10000")), 1) << passedOver.join(u'\n').toStdString();
    EXPECT_EQ(passedOverMatching(QStringLiteral("改为0013")), 1) << passedOver.join(u'\n').toStdString();
    EXPECT_TRUE(unbalancedVouchers().isEmpty());
    EXPECT_EQ(text(QStringLiteral("Select OPR0||'/'||OPR1||'/'||PN From CWDIR1 Where CER='记0012'")),
              QStringLiteral("102/101/2"));
    EXPECT_EQ(text(QStringLiteral("Select coalesce(OPR0,'')||'/'||OPR1 From CWDIR1 Where CER='0012'")),
              QStringLiteral("/101"));
    EXPECT_EQ(text(QStringLiteral("Select K0||'/'||K14||'/'||NU||'/'||F||'/'||MY From CWBOOK1 Where ye=1 And KNO='1403'")),
              QStringLiteral("01/001/2/1/100"));
    EXPECT_EQ(passedOverMatching(QStringLiteral("记0012：凭证重复")), 1) << passedOver.join(u'\n').toStdString();
    EXPECT_EQ(text(QStringLiteral("Select K1 From CWBOOK1 Where ye=1 And KNO='5001'")), QStringLiteral("9"));
    EXPECT_EQ(text(QStringLiteral("Select K5 From CWBOOK1 Where ye=1 And CER='0012' And KNO='1001'")),
              QStringLiteral("A1"));
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWBOOK1 Where MRY In ('作废','别套')")), QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral("Select NA From CerCls Where CNO='记'")), QStringLiteral("记账凭证"));
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CerCls Where CNO='X'")), QStringLiteral("0"));
    // The directory rows carry their first line's summary, as the voucher window writes them.
    EXPECT_EQ(rows(QStringLiteral("Select CER||' '||MRY From CWDIR1")),
              (QStringList{QStringLiteral("0012 收入"), QStringLiteral("0013 大号"), QStringLiteral("记0012 领料")}));
    // The projects' group has no kind of its own, not that of the employees' group (员工).
    EXPECT_NE(account(QoAccountGroups, QStringLiteral("14")).GetAttribute(1), 1);
}

TEST_F(YongyouR9Test, TheCashierBooksComeWithTheirGroupsOpeningsAndJournal)
{
    const QString database = standIn.Make(QStringLiteral("cashier"), r9Months() + r9Books() + r9CashierBooks());
    ConvertSet(r9Set(database), 2022, &CCwChg::ConvertYongyouR9);
    ASSERT_FALSE(HasFatalFailure());
    // The cashier's own chart; 1002 takes the department group from an entry that names one.
    EXPECT_EQ(rows(QStringLiteral("Select KNO||NA From CWPRG20")),
              (QStringList{QStringLiteral("1001现金"), QStringLiteral("1002银行存款"), QStringLiteral("100301存出"),
                           QStringLiteral("1003其他货币")}));
    const CQoPrj bank = account(QoAccountCashier, QStringLiteral("1002"));
    EXPECT_EQ(bank.GetAuxiliaryModeAt(0), 1);
    EXPECT_EQ(bank.CountAuxiliaryGroups(), 1);
    EXPECT_EQ(account(QoAccountCashier, QStringLiteral("1001")).CountAuxiliaryGroups(), 0);

    // Openings: 1000 split 600 / 300 by department, the rest on the catch-all item; a parent
    // account gets no row of its own.
    EXPECT_EQ(rows(QStringLiteral("Select KNO||'/'||K0||'/'||MY From CWBOOK2 Where ye=0")),
              (QStringList{QStringLiteral("1001//50"), QStringLiteral("1002/01/600"), QStringLiteral("1002/02/300"),
                           QStringLiteral("1002/03/100"), QStringLiteral("100301//40")}));

    // The journal: both sides of 100 with consecutive sequence numbers, nothing for 0.0005 or a
    // voided entry, one row for an entry without a credit account; an unknown maker keeps 101.
    EXPECT_EQ(column(QStringLiteral("Select RN||' '||KNO||' '||F||' '||MY||' '||K0||' '||OPR0||' '||DH From CWBOOK2 "
                                    "Where ye=1 Order By RN")),
              (QStringList{QStringLiteral("0 1001 1 100  102 现1"), QStringLiteral("1 1002 -1 100 03 102 现1"),
                           QStringLiteral("2 1002 1 200 01 101")}));
    // Cross-check: the book's movement is the source journal's of the year.
    EXPECT_EQ(text(QStringLiteral("Select Sum(F*MY) From CWBOOK2 Where ye=1")), QStringLiteral("200"));
}

TEST_F(YongyouR9Test, DepartmentsOnEveryRowStayItemsWithoutAQuestion)
{
    // Every balance and line carries a department: the source meets every condition of the
    // group accounting question, which this product never asks.
    const QString database = standIn.Make(
        QStringLiteral("dept"),
        {QStringLiteral("CREATE TABLE GL_Kmxx (kmdm varchar(20), kmmc varchar(40), kmxz int, yefx varchar(2), "
                        "fzsm varchar(20), fzhs varchar(20), kmdw varchar(10), kmbz varchar(10), kjnd varchar(4), "
                        "gsdm varchar(10), ZTH varchar(4))"),
         QStringLiteral("INSERT INTO GL_Kmxx VALUES ('1001','现金',1,'J','','0','','','2022','001','01'),"
                        "('4001','资本',3,'D','','0','','','2022','001','01')"),
         QStringLiteral("CREATE TABLE PubBmxx (bmdm varchar(10), bmmc varchar(20), gsdm varchar(10), kjnd varchar(4))"),
         QStringLiteral("INSERT INTO PubBmxx VALUES ('01','办公室','001','2022')"),
         QStringLiteral("CREATE TABLE GL_YEB (kjnd varchar(4), kmdm varchar(20), yeblx varchar(1), ncj float, ncd float, "
                        "fzdm0 varchar(10), fzdm1 varchar(10), fzdm2 varchar(10), fzdm3 varchar(10), fzdm4 varchar(10), "
                        "fzdm5 varchar(10), fzdm6 varchar(10), fzdm7 varchar(10), fzdm8 varchar(10), fzdm9 varchar(10), "
                        "gsdm varchar(10), ZTH varchar(4))"),
         QStringLiteral("INSERT INTO GL_YEB (kjnd,kmdm,yeblx,ncj,ncd,fzdm0,gsdm,ZTH) VALUES "
                        "('2022','1001','B',10,0,'01','001','01'),('2022','4001','B',0,10,'01','001','01')"),
         QStringLiteral("CREATE TABLE GL_Pzml (srID int, shID int, fjzs int, Pzrq varchar(8), kjqj varchar(6), "
                        "pzh varchar(10), pzzy varchar(40), ZT varchar(2), gsdm varchar(10), ZTH varchar(4))"),
         QStringLiteral("INSERT INTO GL_Pzml VALUES (1,1,0,'20220105','202201','记0001','','1','001','01')"),
         QStringLiteral("CREATE TABLE GL_Pznr (kjqj varchar(6), pzh varchar(10), flh int, sl float, wbje float, je float, "
                        "kmdm varchar(20), bmdm varchar(10), xmdm varchar(10), wldm varchar(10), jdbz varchar(2), "
                        "zy varchar(40), gsdm varchar(10), ZTH varchar(4))"),
         QStringLiteral("INSERT INTO GL_Pznr VALUES ('202201','记0001',1,0,0,5,'1001','01','','','借','a','001','01'),"
                        "('202201','记0001',2,0,0,5,'4001','01','','','贷','a','001','01')")});
    MessageRecorder recorder;
    ConvertSet(r9Set(database), 2022, &CCwChg::ConvertYongyouR9);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(recorder.questions.isEmpty()) << recorder.questions.join(u'\n').toStdString();
    EXPECT_EQ(account(QoAccountLedger, QStringLiteral("1001")).GetAuxiliaryModeAt(0), 1);
    EXPECT_EQ(rows(QStringLiteral("Select KNO||NA From CWPRG_FZ0")), QStringList{QStringLiteral("01办公室")});
    EXPECT_EQ(rows(QStringLiteral("Select coalesce(HDO,'')||'/'||K0||'/'||ye From CWBOOK1")),
              (QStringList{"/01/0", "/01/0", "/01/1", "/01/1"}));
    EXPECT_EQ(column(QStringLiteral("Select TT||CER From CWDIR1")), QStringList{QStringLiteral("202201记0001")});
    // The set lists no voucher classes: the class its vouchers use is made for them.
    EXPECT_EQ(text(QStringLiteral("Select NA From CerCls Where CNO='记'")), QStringLiteral("记"));
    // Neither a cashier chart nor its tables: no cashier data.
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWPRG20")), QStringLiteral("0"));
}

TEST_F(YongyouR9Test, AnOlderDatabaseTakesTheFirstUnitOfItsBooks)
{
    // No catalogue: the set names no unit. The chart has neither a unit nor a year column; the
    // vouchers hold units 003 and 002: 002 is the unit, and rows of no unit belong to it too.
    const QString database = standIn.Make(
        QStringLiteral("old"),
        {QStringLiteral("CREATE TABLE PubHsdw (dwmc varchar(40))"), QStringLiteral("INSERT INTO PubHsdw VALUES ('单位乙')"),
         QStringLiteral("CREATE TABLE GL_Kmxx (kmdm varchar(20), kmmc varchar(40), kmxz int, yefx varchar(2), "
                        "fzsm varchar(20), fzhs varchar(20), kmdw varchar(10), kmbz varchar(10))"),
         QStringLiteral("INSERT INTO GL_Kmxx VALUES ('1001','现金',1,'J','','S','','')"),
         QStringLiteral("CREATE TABLE GL_Kmye (kjnd varchar(4), kmdm varchar(20), yeblx varchar(1), kmncj float, "
                        "kmncd float, gsdm varchar(10))"),
         QStringLiteral("INSERT INTO GL_Kmye VALUES ('2020','1001','B',30,0,'003'),('2020','1001','B',20,0,'002'),"
                        "('2020','1001','B',1,0,''),('2020','1001','S',4,0,'002')"),
         QStringLiteral("CREATE TABLE GL_Pzml (srID int, shID int, fjzs int, Pzrq varchar(8), kjqj varchar(6), "
                        "pzh varchar(10), pzzy varchar(40), ZT varchar(2), gsdm varchar(10))"),
         QStringLiteral("INSERT INTO GL_Pzml VALUES (1,1,0,'20200105','202001','0001','','1','003'),"
                        "(1,1,0,'20200106','202001','0002','','1','002')"),
         QStringLiteral("CREATE TABLE GL_Pznr (kjqj varchar(6), pzh varchar(10), flh int, sl float, wbje float, je float, "
                        "kmdm varchar(20), bmdm varchar(10), xmdm varchar(10), wldm varchar(10), jdbz varchar(2), "
                        "zy varchar(40), gsdm varchar(10))"),
         QStringLiteral("INSERT INTO GL_Pznr VALUES ('202001','0001',1,0,0,5,'1001','','','','借','三','003'),"
                        "('202001','0001',2,0,0,5,'1001','','','','贷','三','003'),"
                        "('202001','0002',1,0,0,6,'1001','','','','借','二','002'),"
                        "('202001','0002',2,0,0,6,'1001','','','','贷','二','002')")});
    CCwGrp set;
    set.SourceIndex = SourcePackageNumber(QStringLiteral("用友R9"));
    set.UnitName = QStringLiteral("单位乙");
    set.Files << database;
    set.Years << 2020;
    ConvertSet(set, 2020, &CCwChg::ConvertYongyouR9);
    ASSERT_FALSE(HasFatalFailure());
    // A chart without a unit column is read whole rather than lost to a failed condition.
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWPRG10")), QStringList{QStringLiteral("1001")});
    EXPECT_DOUBLE_EQ(db.GetDouble(QStringLiteral("MY From CWBOOK1 Where ye=0")), 21);
    EXPECT_DOUBLE_EQ(db.GetDouble(QStringLiteral("NU From CWBOOK1 Where ye=0")), 4);
    EXPECT_EQ(column(QStringLiteral("Select TT||CER From CWDIR1")), QStringList{QStringLiteral("2020010002")});
    EXPECT_EQ(column(QStringLiteral("Select Distinct MRY From CWBOOK1 Where ye=1")), QStringList{QStringLiteral("二")});
}

TEST_F(YongyouR9Test, WithoutAChartOfItsOwnTheCashierTakesTheLedgersChartAndTheGroupsOfItsEntries)
{
    // No cashier's chart: the cashier keeps the set's ledger chart, each account kept by the
    // groups its entries name (the ledger's groups not), a unit column with no items giving a
    // catch-all item of its own.
    QStringList cashier;
    cashier << "CREATE TABLE CM_SFPD (JE float, JFKM varchar(20), DFKM varchar(20), ndqj varchar(6), SFRQ varchar(8), "
               "ZY varchar(40), ZDR varchar(20), SGPZ varchar(10), Zt varchar(2), BMDM varchar(10), KHDM varchar(10), "
               "gsdm varchar(10))"
            << "INSERT INTO CM_SFPD VALUES (80,'1001','','202204','20220401','存入','李四','','1','01','','001'),"
               "(60,'','1002','202204','20220402','付款','张三','支1','1','','K1','001'),"
               "(20,'1002','1001','202204','20220403','转账','','','1','','','001')"
            << "CREATE TABLE cm_kmye (kjnd varchar(4), yeblx varchar(1), kmncj float, kmncd float, kmdm varchar(20), gsdm varchar(10))"
            << "INSERT INTO cm_kmye VALUES ('2022','B',500,0,'1002','001'),('2022','B',50,0,'1001','001'),"
               "('2022','B',10,0,'1403','001')"
            << "CREATE TABLE CM_Fzye (kjnd varchar(4), ncj float, ncd float, fzdm1 varchar(10), kmdm varchar(20), gsdm varchar(10))"
            << "INSERT INTO CM_Fzye VALUES ('2022',200,0,'K1','1002','001')";
    const QString database = standIn.Make(QStringLiteral("ledgerchart"), r9Months() + r9Books() + cashier);
    ConvertSet(r9Set(database), 2022, &CCwChg::ConvertYongyouR9);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(rows(QStringLiteral("Select KNO||NA||'/'||F||'/'||CK From CWPRG20")),
              (QStringList{QStringLiteral("1001库存现金/1/1"), QStringLiteral("1002银行存款/1/   1"),
                           QStringLiteral("1403材料/1/"), QStringLiteral("4001实收资本/-1/"),
                           QStringLiteral("5001收入/-1/")}));
    // The accounts are the ledger's as written, the class the ledger found for 5001 too.
    EXPECT_EQ(text(QStringLiteral("Select LB From CWPRG20 Where KNO='5001'")), QStringLiteral("05"));
    EXPECT_EQ(rows(QStringLiteral("Select KNO||NA From CWPRG_FZ3")), QStringList{QStringLiteral("001其他应收单位")});
    // 1002's 500 is 200 on its unit and the rest on the catch-all; 1403 is kept by no group here.
    EXPECT_EQ(rows(QStringLiteral("Select KNO||'/'||K0||'/'||K3||'/'||MY From CWBOOK2 Where ye=0")),
              (QStringList{QStringLiteral("1001/03//50"), QStringLiteral("1002//001/300"), QStringLiteral("1002//K1/200"),
                           QStringLiteral("1403///10")}));
    // A side without a code of a group its account is kept by takes the catch-all item.
    EXPECT_EQ(column(QStringLiteral("Select RN||' '||KNO||' '||F||' '||MY||' '||K0||' '||K3||' '||OPR0 From CWBOOK2 "
                                    "Where ye=1 Order By RN")),
              (QStringList{QStringLiteral("0 1001 1 80 01  101"), QStringLiteral("1 1002 -1 60  K1 102"),
                           QStringLiteral("2 1002 1 20  001 101"), QStringLiteral("3 1001 -1 20 03  101")}));
}
