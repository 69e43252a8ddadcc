#pragma once

#include "importers/tests/SourcePackageOf.h"
#include "importers/tests/StandInServerTest.h"

// The SQL Server of 用友R9 and 用友票据通 as a stand-in under the data source "r9_source".
class R9StandIn : public OdbcStandIn {
public:
    // Translate is handed over as a plain function pointer, which is why it has to stay static.
    R9StandIn() : OdbcStandIn(QStringLiteral("r9_source"), &Translate) {}

    // Rewrites one query in three passes, each working on the text left by the one before: first
    // the national character types, then the year of AcctDate, then the date digits.
    static QString Translate(const QString& sql)
    {
        QString text = NCharAsVarchar(sql);
        // PostgreSQL has no YEAR function, and its extract does not return an integer, hence the
        // cast. Only this exact spelling is matched, in either letter case: a query with a blank
        // inside the brackets or with another column goes through unchanged.
        text.replace(QStringLiteral("YEAR(AcctDate)"), QStringLiteral("extract(year from AcctDate)::int"),
                     Qt::CaseInsensitive);
        return DateDigits(text);
    }
};

// An importer test on the stand-in server.
using R9StandInTest = StandInServerTest<R9StandIn>;

// The catalogue of a database of two account sets of unit 001, set 01 named a and set 02 b.
inline QStringList r9Catalogue(const QString& a, const QString& b)
{
    // Set 01 is listed for 2022 and 2021, set 02 for 2022 alone. The names are placed between
    // single quotes as they come, so they must not contain a quote. Filling both markers in one
    // arg call keeps a "%2" inside the first name from being replaced by the second.
    return {QStringLiteral("CREATE TABLE GL_Ztcs (hsdwdm varchar(10), hsdwmc varchar(40), ztbh varchar(4), "
                           "ztmc varchar(40), kjnd varchar(4))"),
            QStringLiteral("INSERT INTO GL_Ztcs VALUES ('001','单位甲','01','%1','2022'),('001','单位甲','01','%1','2021'),"
                           "('001','单位甲','02','%2','2022')")
                .arg(a, b)};
}

// The business months of 2022: January starts in the December before, February's first day is
// no YYYYMMDD text.
inline QStringList r9Months()
{
    // The odd start '2022-1-2' is eight characters long, just like a real YYYYMMDD text, so a test
    // of length alone would let it through.
    return {QStringLiteral("CREATE TABLE kjqj (kjnd varchar(4), kjqj int, qsrq varchar(8), zzrq varchar(8))"),
            QStringLiteral("INSERT INTO kjqj VALUES ('2022',1,'20211226','20220125'),('2022',2,'2022-1-2','20220225')")};
}

// One account set (unit 001, set 01) of 2022 with its rows, and rows of another unit, another
// set and another year that must stay out.
inline QStringList r9Books()
{
    // The opening amounts of set 01 balance only when the rows of type B are taken alone: 500 +
    // 300 on the debit side against 800 on the credit side. Counting the S row of 1403 as money
    // would give 805. The W row of 1002 holds zeros, and the rows of set 02 and of 2021 would add
    // 7 and 9.
    QStringList s;
    s << "CREATE TABLE GL_Czy (ID int, Name varchar(20), gsdm varchar(10))"
      << "INSERT INTO GL_Czy VALUES (2,'张三','001'),(1,'李四',''),(3,'王五','002')"
      << "CREATE TABLE GL_Kmxx (kmdm varchar(20), kmmc varchar(40), kmxz int, yefx varchar(2), fzsm varchar(20), "
         "fzhs varchar(20), kmdw varchar(10), kmbz varchar(10), kjnd varchar(4), gsdm varchar(10), ZTH varchar(4))"
      << "INSERT INTO GL_Kmxx VALUES ('1001','库存现金',1,'J','','','','','2022','001','01'),"
         "('1002','银行存款',1,'J','','10,W','','USD','2022','001','01'),"
         "('1403','材料',1,'J','','0, 1,S','吨','','2022','001','01'),"
         "('4001','实收资本',3,'d','','','','','2022','001','01'),"
         "('5001','收入',4,'D','','2','','','2022','001','01'),"
         "('6001','别的账套',4,'D','','','','','2022','001','02')"
      << "CREATE TABLE PubBmxx (bmdm varchar(10), bmmc varchar(20), gsdm varchar(10), kjnd varchar(4))"
      << "INSERT INTO PubBmxx VALUES ('01','办公室','001','2022'),('02','财务科','001','2022'),('09','上年科','001','2021')"
      << "CREATE TABLE GL_Xmzl (xmdm varchar(10), xmmc varchar(20), gsdm varchar(10), kjnd varchar(4))"
      << "INSERT INTO GL_Xmzl VALUES ('001','项目甲','001','2022')"
      << "CREATE TABLE Pubzyxx (zydm varchar(10), zyxm varchar(20), gsdm varchar(10), kjnd varchar(4))"
      // Persons kept without a year are read when the year has none.
      << "INSERT INTO Pubzyxx VALUES ('9','张九','001','')"
      << "CREATE TABLE PubKszl (dwdm varchar(10), dwmc varchar(20), gsdm varchar(10), kjnd varchar(4))"
      << "CREATE TABLE GL_Fzxlb (lbdm varchar(4), lbmc varchar(20), gsdm varchar(10), kjnd varchar(4))"
      << "INSERT INTO GL_Fzxlb VALUES ('5','车辆','001','2022'),('12','两位类','001','2022')"
      << "CREATE TABLE GL_Fzxzl (lbdm varchar(4), fzdm varchar(10), fzmc varchar(20), gsdm varchar(10), kjnd varchar(4))"
      << "INSERT INTO GL_Fzxzl VALUES ('5','A1','小车','001','2022'),('12','X','两位','001','2022')"
      << "CREATE TABLE PubBizh (wbdm varchar(4), wbmc varchar(10), wbdw varchar(4), gsdm varchar(10))"
      << "INSERT INTO PubBizh VALUES ('USD','美元','元','001')"
      << "CREATE TABLE GL_YEB (kjnd varchar(4), kmdm varchar(20), yeblx varchar(1), ncj float, ncd float, fzdm0 varchar(10), "
         "fzdm1 varchar(10), fzdm2 varchar(10), fzdm3 varchar(10), fzdm4 varchar(10), fzdm5 varchar(10), fzdm6 varchar(10), "
         "fzdm7 varchar(10), fzdm8 varchar(10), fzdm9 varchar(10), gsdm varchar(10), ZTH varchar(4))"
      << "INSERT INTO GL_YEB (kjnd,kmdm,yeblx,ncj,ncd,fzdm0,fzdm1,gsdm,ZTH) VALUES "
         "('2022','1001','B',500,0,'','','001','01'),"
         "('2022','1403','B',300,0,'01','001','001','01'),('2022','1403','S',5,0,'01','001','001','01'),"
         "('2022','4001','B',0,800,'','','001','01'),"
         "('2022','1002','W',0,0,'','','001','01'),"
         "('2022','1001','B',7,0,'','','001','02'),('2021','1001','B',9,0,'','','001','01')"
      << "CREATE TABLE GL_Pzml (srID int, shID int, fjzs int, Pzrq varchar(8), kjqj varchar(6), pzh varchar(10), "
         "pzzy varchar(40), ZT varchar(2), gsdm varchar(10), ZTH varchar(4))"
      // The second 记0012 of March cannot be told from the first by its lines.
      << "INSERT INTO GL_Pzml VALUES (2,1,2,'20220305','202203','记0012','','1','001','01'),"
         "(1,1,0,'20220309','202203','记0012','','1','001','01'),"
         "(99,1,0,'20220306','202203','12','','1','001','01'),"
         "(1,1,0,'20220307','202203','10000','','1','001','01'),"
         "(1,1,0,'20220308','202203','记0020','','0','001','01'),"
         "(1,1,0,'20210308','202103','记0001','','1','001','01'),"
         "(1,1,0,'20220308','202203','记0030','','1','001','02')"
      << "CREATE TABLE GL_Pznr (kjqj varchar(6), pzh varchar(10), flh int, sl float, wbje float, je float, kmdm varchar(20), "
         "bmdm varchar(10), xmdm varchar(10), zydm varchar(10), wldm varchar(10), fzdm5 varchar(10), jdbz varchar(2), "
         "zy varchar(40), gsdm varchar(10), ZTH varchar(4))"
      << "INSERT INTO GL_Pznr VALUES "
         "('202203','记0012',1,2,0,100,'1403','01','001','','','','借','领料','001','01'),"
         "('202203','记0012',2,0,0,100,'1001','','','','','','贷','领料','001','01'),"
         "('202203','12',2,0,0,50,'5001','','','9','','','贷','收入','001','01'),"
         "('202203','12',1,0,0,50,'1001','','','','','A1','借','收入','001','01'),"
         "('202203','10000',1,0,0,30,'1001','','','','','','借','大号','001','01'),"
         "('202203','10000',2,0,0,30,'4001','','','','','','贷','大号','001','01'),"
         "('202203','记0020',1,0,0,1,'1001','','','','','','借','作废','001','01'),"
         "('202203','记0020',2,0,0,1,'4001','','','','','','贷','作废','001','01'),"
         "('202203','记0030',1,0,0,1,'1001','','','','','','借','别套','001','02'),"
         "('202203','记0030',2,0,0,1,'4001','','','','','','贷','别套','001','02')"
      << "CREATE TABLE GL_Pzlx (pzlxdm varchar(4), pzlxmc varchar(20), pzlxjc varchar(4), gsdm varchar(10), ZTH varchar(4))"
      << "INSERT INTO GL_Pzlx VALUES ('记','记账凭证','记','001','01'),('x','别套凭证','x','001','02')";
    return s;
}

// The cashier's tables: its own chart, entries without a partner column, balances and their
// split by department.
inline QStringList r9CashierBooks()
{
    // Three entries of 2022 have Zt '1': 100, 0.0005 and 200, the last with an empty DFKM and a
    // ZDR that GL_Czy does not list. The 500 has Zt '0' and the 70 belongs to 2021. In the
    // balances 1003 and its sub-account 100301 both hold 40, so adding up both counts that amount
    // twice.
    QStringList s;
    // The split of 1002 in CM_Fzye writes one share as a negative credit. Taken as debit less
    // credit, the two rows give 600 and 300, together 900, which is 100 short of the 1000 that
    // cm_kmye holds for the account.
    s << "CREATE TABLE kmk (kmdm varchar(20), kmmc varchar(40))"
      << "INSERT INTO kmk VALUES ('1001','现金'),('1002','银行存款'),('1003','其他货币'),('100301','存出')"
      << "CREATE TABLE CM_SFPD (JE float, JFKM varchar(20), DFKM varchar(20), ndqj varchar(6), SFRQ varchar(8), "
         "ZY varchar(40), ZDR varchar(20), SGPZ varchar(10), Zt varchar(2), BMDM varchar(10), XMDM varchar(10), "
         "FZDM5 varchar(10), gsdm varchar(10))"
      << "INSERT INTO CM_SFPD VALUES (100,'1001','1002','202203','20220310','提现','张三','现1','1','','','','001'),"
         "(0.0005,'1001','1002','202203','20220311','零头','张三','','1','','','','001'),"
         "(200,'1002','','202203','20220312','收款','无名','','1','01','','','001'),"
         "(500,'1001','1002','202203','20220313','作废','张三','','0','','','','001'),"
         "(70,'1001','1002','202103','20210313','上年','张三','','1','','','','001')"
      << "CREATE TABLE cm_kmye (kjnd varchar(4), yeblx varchar(1), kmncj float, kmncd float, kmdm varchar(20), gsdm varchar(10))"
      << "INSERT INTO cm_kmye VALUES ('2022','B',1000,0,'1002','001'),('2022','B',50,0,'1001','001'),"
         "('2022','S',9,0,'1001','001'),('2022','B',40,0,'1003','001'),('2022','B',40,0,'100301','001')"
      << "CREATE TABLE CM_Fzye (kjnd varchar(4), ncj float, ncd float, fzdm1 varchar(10), kmdm varchar(20), gsdm varchar(10))"
      << "INSERT INTO CM_Fzye VALUES ('2022',600,0,'01','1002','001'),('2022',0,-300,'02','1002','001')";
    return s;
}

// Set 01 of unit 001 as the probe finds it, its 2022 in the database.
inline CCwGrp r9Set(const QString& database)
{
    // UnitCode and SetCode have to equal the gsdm and ZTH values of r9Books, or the set selects no
    // rows. The package number is looked up from the same name that goes into SourceName, so the
    // two must be changed together.
    CCwGrp set;
    set.SourceIndex = SourcePackageNumber(QStringLiteral("用友R9"));
    set.SourceName = QStringLiteral("用友R9");
    set.UnitCode = QStringLiteral("001");
    set.SetCode = QStringLiteral("01");
    set.UnitName = QStringLiteral("单位甲(账套A)");
    set.Files << database;
    set.Years << 2022;
    return set;
}

// A 用友票据通 database, which keeps a cashier's books only: twelve accounts; account 5 opens
// with 60 and moved 40 in 2021, account 2's movement of 2021 cancels its opening amount. Without
// cashiers the journal names none (or a blank one).
inline QStringList pjtBooks(bool withCashiers)
{
    // At the start of 2022 account 5 stands at 60 + 40 = 100 and account 2 at 50 - 50 = 0.
    QStringList s;
    s << "CREATE TABLE CN_AcctInfo (ID int, AcctType int, AcctName varchar(40), FPreBalance float)"
      << "CREATE TABLE CN_AcctBook (ID int, AcctID int, Period int, Debit float, Credit float, Summary varchar(40), "
         "AcctDate timestamp, Cashier varchar(20))"
      << "CREATE TABLE CN_Unit (UnitName varchar(40), IsCancel int)"
      << "INSERT INTO CN_Unit VALUES ('单位丙',0),('作废单位',1)";
    QStringList accounts;
    // Each arg call fills the lowest marker left, and %1 occurs twice, so id 5 gives
    // (5,1,'账户5',60), id 2 gives (2,1,'账户2',50) and id 1 gives (1,0,'账户1',0). Account 1 is the
    // only one of type 0.
    for (int id = 1; id <= 12; ++id)
        accounts << QStringLiteral("(%1,%2,'账户%1',%3)").arg(id).arg(id == 1 ? 0 : 1).arg(id == 5 ? 60 : id == 2 ? 50 : 0);
    s << QStringLiteral("INSERT INTO CN_AcctInfo VALUES ") + accounts.join(u',');
    // The quotes belong to the value, since NULL has to reach the SQL as a bare keyword and not as
    // a text.
    const QString cashier = withCashiers ? QStringLiteral("'出纳甲'") : QStringLiteral("NULL");
    // Row 8 pairs a debit of 0.0005 with a credit of 30, and row 9 has no amount on either side.
    // Row 21 takes the second marker, so it has a cashier of its own, or an empty text where the
    // other rows have NULL.
    s << QStringLiteral("INSERT INTO CN_AcctBook VALUES "
                        "(3,5,12,40,0,'上年','2021-12-01',%1),(4,2,6,0,50,'上年','2021-06-01',%1),"
                        "(7,5,3,100,0,'收款','2022-03-04',%1),(8,5,3,0.0005,30,'付款','2022-03-05',%1),"
                        "(9,1,3,0,0,'空','2022-03-06',%1),(21,12,4,12.5,0,'存入','2022-04-01',%2)")
             .arg(cashier, withCashiers ? QStringLiteral("'外人'") : QStringLiteral("''"));
    return s;
}

// The database's set of 2022 as the dialog gives it, without a probe.
inline CCwGrp pjtSet(const QString& database)
{
    // UnitCode, SetCode and SourceName are left as CCwGrp creates them. The unit name is that of
    // the CN_Unit row whose IsCancel is 0.
    CCwGrp set;
    set.SourceIndex = SourcePackageNumber(QStringLiteral("用友票据通"));
    set.UnitName = QStringLiteral("单位丙");
    set.Files << database;
    set.Years << 2022;
    return set;
}
