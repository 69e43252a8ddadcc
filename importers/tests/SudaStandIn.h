#pragma once

#include "importers/tests/OdbcStandIn.h"

#include <utility>

// A stand-in SQL Server for the 速达, 速达3x and 浪潮 importers under the data source
// "suda_source".
class SudaStandIn : public OdbcStandIn {
public:
    // The base gets the data source name and a function that rewrites SQL text. DateDigits works
    // on the text first and NCharAsVarchar on its result, so swapping them would hand each one
    // different input. The function captures nothing, so the result depends on the text alone.
    SudaStandIn() : OdbcStandIn(QStringLiteral("suda_source"), [](const QString& sql) { return NCharAsVarchar(DateDigits(sql)); })
    {
    }
};

// The tables of a 速达 database: options, chart, balances, operators, voucher types, vouchers
// and their lines. Options are given as (id, value).
inline QStringList sudaTables(const QList<std::pair<int, QString>>& options)
{
    // Only the options and an empty chart are created here; balances, operators and vouchers are
    // appended by the callers that need them. The probe test uses this short form as it is, since
    // both tables being present with usable years is enough for a set to be found there.
    QStringList sql{
        QStringLiteral("CREATE TABLE Accoptions (optionid int, optionvalue varchar(60))"),
        QStringLiteral("CREATE TABLE Subject (Subid int, Subcode varchar(20), Name varchar(40), DcFlag char(1))"),
    };
    // Rows go in in the order given. The table has no key, so an id listed twice would give two
    // rows, and an empty list leaves the table without options.
    for (const auto& [id, value] : options) {
        // A copy is needed because the loop binds the caller's elements as const, while replace
        // changes the string in place.
        QString quoted = value;
        // A single quote inside an SQL literal is written twice: 甲'乙 goes out as 甲''乙 and is
        // stored as 甲'乙. Left alone, the quote would end the literal after 甲 and break the
        // statement.
        quoted.replace(u'\'', QStringLiteral("''"));
        // The id fills %1 before the value fills %2, so a percent sign with a digit inside a value
        // is not taken for a placeholder. Years are stored as text too: (301, "2009") becomes
        // VALUES (301, '2009').
        sql << QStringLiteral("INSERT INTO Accoptions VALUES (%1, '%2')").arg(id).arg(quoted);
    }
    // Callers get their own list and add to its end, which keeps the tables made here ahead of
    // their later inserts.
    return sql;
}

// A 速达 database that starts its books in July 2009: its chart with a dotted sub-account, the
// balances of July 2009 and January 2010, three vouchers of August 2009 of which two carry
// the number 记5, and one of 2010.
inline QStringList sudaBooks()
{
    // Option 202 is the unit name, 301 and 303 bound the years, and 302 is the month the books
    // start in. With 2009 and 7 the first opening falls in 200907, while 2010 opens in 201001. The
    // quote in the name checks that it survives from the source to the converted books.
    QStringList sql = sudaTables({{202, QStringLiteral("甲'乙")}, {301, QStringLiteral("2009")},
                                  {302, QStringLiteral("7")}, {303, QStringLiteral("2011")}});
    // July's openings balance: 500 on 1001 and 300 on 1002.01 against 800 on 4001. The other rows
    // are there to be left out: 300 on the parent 1002 would count twice, 999 belongs to 200901,
    // and 7 stands under moneyid 1, so 1001 must open with 500. Vouchers 10 and 11 share number 5
    // and voucher 12 holds 6, so the repeated one has to move to 7. Voucher 11 also names a maker
    // absent from Operator, and its second line has no summary.
    sql << QStringLiteral("INSERT INTO Subject VALUES (1,'1001','库存现金','T'),(2,'1002','银行存款','T'),"
                          "(3,'1002.01','工行','T'),(5,'1002.02','建行','T'),(4,'4001','实收资本','F')")
        << QStringLiteral("CREATE TABLE Balance (subid int, bdebit float, ybcredit float, moneyid int, yearmon varchar(6))")
        << QStringLiteral("INSERT INTO Balance VALUES (1,500,0,0,'200907'),(3,300,0,0,'200907'),(2,300,0,0,'200907'),"
                          "(4,0,800,0,'200907'),(1,999,0,0,'200901'),(1,7,0,1,'200907'),"
                          "(1,600,0,0,'201001'),(4,0,600,0,'201001')")
        << QStringLiteral("CREATE TABLE Operator (opid int, Opcode varchar(10), Opname varchar(20))")
        << QStringLiteral("INSERT INTO Operator VALUES (1,'01','张三'),(2,'02','李四')")
        << QStringLiteral("CREATE TABLE credtype (ID int, Name varchar(10))")
        << QStringLiteral("INSERT INTO credtype VALUES (1,'记'),(2,'收')")
        << QStringLiteral("CREATE TABLE credence (credtype int, credno int, billnumber int, creddate timestamp, "
                          "credid int, billmaker varchar(20), billcheck varchar(20))")
        << QStringLiteral("INSERT INTO credence VALUES (1,5,2,'2009-08-03',10,'张三','李四'),"
                          "(1,5,0,'2009-08-20',11,'王五',''),(1,6,0,'2009-08-21',12,'张三',''),"
                          "(2,1,0,'2010-01-05',13,'张三','')")
        << QStringLiteral("CREATE TABLE Creditem (Credid int, Subid int, Debit float, Credit float, Brief varchar(60), "
                          "Fenluno int)")
        << QStringLiteral("INSERT INTO Creditem VALUES (10,1,100,0,'收款',1),(10,4,0,100,'',2),"
                          "(11,3,50,0,'存''入',1),(11,1,0,50,'',2),(12,1,-20,0,'冲',1),(12,4,0,-20,'冲',2),"
                          "(13,1,10,0,'下年',1),(13,4,0,10,'下年',2)");
    // Each voucher above balances, the negative one with -20 on both sides. Keep it so: a test
    // appends vouchers 20 and 21 and expects exactly one report of an imbalance, which a further
    // unbalanced voucher would upset.
    return sql;
}

// A 速达3x database of 2021: departments and employees on receivables, goods on stock, a
// foreign-currency bank account, balances by item, two vouchers numbered 记1.
inline QStringList suda3xBooks()
{
    // Balances are signed, debit positive. Account 1001 has no row for January 2021, so its
    // opening comes from December 2020: 400 plus the month's debit of 100 is 500. With 100, 40 and
    // 70 this meets the -710 of 4001. Receivables of 100 are split both by department (30 and 70)
    // and by employee (40 and 60); the rows expected are 70 for department 02, 60 for employee 22
    // and the difference, 100 - 70 - 60 = -30, on the first line. Payables are zero in total
    // although their departments hold 50 and -50, so they must give no opening row.
    return {
        QStringLiteral("CREATE TABLE am_sysparam (paramid int, datavalue varchar(60))"),
        QStringLiteral("INSERT INTO am_sysparam VALUES (202,'单位丙'),(301,'2021'),(302,'1'),(303,'2021')"),
        QStringLiteral("CREATE TABLE al_subject (Subjectid int, Subcode varchar(20), Name varchar(40), isDebit int, "
                       "moneyid int, unitid int, tofmoney int, toqty int, todepartment int, toemp int, totrader int, "
                       "toproject int, togoods int)"),
        QStringLiteral("INSERT INTO al_subject VALUES (1,'1001','库存现金',1,1,0,0,0,0,0,0,0,0),"
                       "(2,'1122','应收账款',1,1,0,0,0,1,1,0,0,0),(3,'1405','库存商品',1,1,1,0,1,0,0,0,0,1),"
                       "(4,'1002','银行存款',1,2,0,1,0,0,0,0,0,0),(5,'4001','实收资本',0,1,0,0,0,0,0,0,0,0),"
                       "(6,'2202','应付账款',0,1,0,0,0,1,0,0,0,0)"),
        QStringLiteral("CREATE TABLE m_operator (opid int, Opcode varchar(10), Opname varchar(20))"),
        QStringLiteral("INSERT INTO m_operator VALUES (7,'01','赵一')"),
        QStringLiteral("CREATE TABLE al_money (moneyid int, name varchar(20))"),
        QStringLiteral("INSERT INTO al_money VALUES (1,'人民币'),(2,'美元')"),
        QStringLiteral("CREATE TABLE l_unit (unitid int, name varchar(10))"),
        QStringLiteral("INSERT INTO l_unit VALUES (1,'件')"),
        QStringLiteral("CREATE TABLE l_department (departmentid int, code varchar(10), name varchar(20))"),
        QStringLiteral("INSERT INTO l_department VALUES (11,'01','财务部'),(12,'02','办公室')"),
        QStringLiteral("CREATE TABLE l_employ (empid int, name varchar(20))"),
        QStringLiteral("INSERT INTO l_employ VALUES (21,'甲'),(22,'乙')"),
        QStringLiteral("CREATE TABLE l_trader (traderid int, code varchar(10), name varchar(20))"),
        QStringLiteral("CREATE TABLE al_project (projectid int, code varchar(10), name varchar(20))"),
        QStringLiteral("CREATE TABLE l_goods (goodsid int, code varchar(10), name varchar(20), unitid int)"),
        QStringLiteral("INSERT INTO l_goods VALUES (31,'G1','螺丝',1)"),
        QStringLiteral("CREATE TABLE aa_mssub (subjectid int, nyear int, nmonth int, bmbala float, tmsumdebit float, "
                       "tmsumcredit float)"),
        QStringLiteral("INSERT INTO aa_mssub VALUES (1,2020,11,300,0,0),(1,2020,12,400,100,0),(2,2021,1,100,0,0),"
                       "(3,2021,1,40,0,0),(4,2021,1,70,0,0),(5,2021,1,-710,0,0),(5,2021,2,-710,0,0),"
                       "(6,2021,1,0,0,0)"),
        QStringLiteral("CREATE TABLE aa_msdep (subjectid int, departmentid int, nyear int, nmonth int, bmbala float, "
                       "tmsumdebit float, tmsumcredit float)"),
        QStringLiteral("INSERT INTO aa_msdep VALUES (2,11,2021,1,30,0,0),(2,12,2021,1,70,0,0),(6,11,2021,1,50,0,0),"
                       "(6,12,2021,1,-50,0,0)"),
        QStringLiteral("CREATE TABLE aa_msemp (subjectid int, empid int, nyear int, nmonth int, bmbala float, "
                       "tmsumdebit float, tmsumcredit float)"),
        QStringLiteral("INSERT INTO aa_msemp VALUES (2,21,2021,1,40,0,0),(2,22,2021,1,60,0,0)"),
        QStringLiteral("CREATE TABLE aa_mstrader (subjectid int, traderid int, nyear int, nmonth int, bmbala float, "
                       "tmsumdebit float, tmsumcredit float)"),
        QStringLiteral("CREATE TABLE aa_msproj (subjectid int, projectid int, nyear int, nmonth int, bmbala float, "
                       "tmsumdebit float, tmsumcredit float)"),
        QStringLiteral("CREATE TABLE aa_msgoods (subjectid int, goodsid int, nyear int, nmonth int, bmbala float, "
                       "tmsumdebit float, tmsumcredit float)"),
        QStringLiteral("INSERT INTO aa_msgoods VALUES (3,31,2021,1,40,0,0)"),
        QStringLiteral("CREATE TABLE al_credtype (credtypeid int, Name varchar(10))"),
        QStringLiteral("INSERT INTO al_credtype VALUES (1,'记')"),
        QStringLiteral("CREATE TABLE aa_cred (credtypeid int, credno int, writerid int, auditorid int, credid int, "
                       "billdate timestamp, credyearmonth varchar(6))"),
        QStringLiteral("INSERT INTO aa_cred VALUES (1,1,7,NULL,100,'2021-02-03','202102'),"
                       "(1,1,99,7,101,'2021-02-04','202102')"),
        QStringLiteral("CREATE TABLE aa_creditem (credid int, itemno int, subjectid int, departmentid int, empid int, "
                       "traderid int, projectid int, goodsid int, debit float, credit float, rawdebit float, "
                       "rawcredit float, quantity float, brief varchar(60))"),
        QStringLiteral("INSERT INTO aa_creditem VALUES (100,1,2,11,21,NULL,NULL,NULL,80,0,0,0,0,'销售'),"
                       "(100,2,5,NULL,NULL,NULL,NULL,NULL,0,80,0,0,0,''),"
                       "(101,1,3,NULL,NULL,NULL,NULL,31,30,0,0,0,3,'进货'),"
                       "(101,2,4,NULL,NULL,NULL,NULL,NULL,0,30,0,5,-3,'付款')"),
    };
}

// The 浪潮 tables of one year under an owner ("" for dbo) and a suffix ("" or the year), with
// a cash account whose name tells the year's tables apart, openings, two vouchers of March sharing
// the number 0001 and a single voucher type.
inline QStringList lsconfYear(const QString& owner, const QString& suffix, int year, const QString& cashName)
{
    // An empty owner leaves the names unqualified, without a leading dot; any other owner is put
    // before the table name with a dot.
    const QString p = owner.isEmpty() ? QString() : owner + u'.';
    // Owner, name and suffix are joined in one place so that a table's CREATE and INSERT cannot
    // drift apart: owner "u1" and suffix "2010" turn ZWPZK into u1.ZWPZK2010. The lambda refers to
    // p and suffix by reference, so it must not outlive this call.
    const auto t = [&](const char* name) { return p + QString::fromLatin1(name) + suffix; };
    // The year is kept as text because the year columns are varchar and because the voucher dates
    // are built by joining it to month and day: 2010 and "0305" give 20100305.
    const QString y = QString::number(year);
    // January opens with 300 on 1001 and -300 on 4001, which cancel out; the 999 stands under
    // period 02, so reading the wrong period shows at once. Account 100201 has a zero amount but a
    // quantity of 4 and a foreign amount of 15, held in tables of their own. A voucher line has
    // one amount and a side, '1' or '2': P1 carries 120 on each side and P2 30. The cash name
    // enters its literal unchanged, so a quote in it must already be doubled.
    return {
        QStringLiteral("CREATE TABLE %1 (F_VKEY varchar(20), F_VAL varchar(60))").arg(t("LSCONF")),
        QStringLiteral("INSERT INTO %1 VALUES ('CW_SYDWBH','001'),('CW_SYDWMC','单位''丁'),('ZW_CWZG','钱主管'),"
                       "('ZW_KJND','%2')")
            .arg(t("LSCONF"), y),
        QStringLiteral("CREATE TABLE %1 (ZWKMJE_KJND varchar(4), ZWKMJE_KJQJ varchar(2), ZWKMJE_KMBH varchar(20), "
                       "ZWKMJE_NCYE float)")
            .arg(t("ZWKMJE")),
        QStringLiteral("INSERT INTO %1 VALUES ('%2','01','1001',300),('%2','01','100201',0),('%2','01','4001',-300),"
                       "('%2','01','1002',0),('%2','02','1001',999)")
            .arg(t("ZWKMJE"), y),
        QStringLiteral("CREATE TABLE %1 (ZWKMZD_KMBH varchar(20), ZWKMZD_KMMC varchar(40), ZWKMZD_HSSL int, "
                       "ZWKMZD_HSWB int, ZWKMZD_WBBH varchar(8), ZWKMZD_YEFX varchar(2))")
            .arg(t("ZwKmZd")),
        QStringLiteral("INSERT INTO %1 VALUES ('1001','%2',0,0,'','1'),('1002','银行',0,1,'USD','1'),"
                       "('100201','美元户',1,1,'USD','1'),('4001','实收资本',0,0,'','2'),('5999','其他收入',0,0,'','2')")
            .arg(t("ZwKmZd"), cashName),
        QStringLiteral("CREATE TABLE %1 (ZWKMSL_KJND varchar(4), ZWKMSL_KJQJ varchar(2), ZwKmSL_KMBH varchar(20), "
                       "ZwKmSL_NCYE float)")
            .arg(t("ZwKmSL")),
        QStringLiteral("INSERT INTO %1 VALUES ('%2','01','100201',4)").arg(t("ZwKmSL"), y),
        QStringLiteral("CREATE TABLE %1 (ZWKMWB_KJND varchar(4), ZWKMWB_KJQJ varchar(2), ZwKmWB_KMBH varchar(20), "
                       "ZwKmWB_NCYE float)")
            .arg(t("ZwKmWB")),
        QStringLiteral("INSERT INTO %1 VALUES ('%2','01','100201',15)").arg(t("ZwKmWB"), y),
        QStringLiteral("CREATE TABLE %1 (LsWbZd_WBBH varchar(8), LsWbZd_BM varchar(20), LsWbZd_DBF varchar(8), "
                       "LsWbZd_BWB int)")
            .arg(t("LsWbZd")),
        QStringLiteral("INSERT INTO %1 VALUES ('RMB','人民币','元',1),('USD','美元','美元',0)").arg(t("LsWbZd")),
        QStringLiteral("CREATE TABLE %1 (F_NAME varchar(20), F_ZGBH varchar(8))").arg(t("LsPass")),
        QStringLiteral("INSERT INTO %1 VALUES ('周','2'),('吴','1')").arg(t("LsPass")),
        QStringLiteral("CREATE TABLE %1 (ZWPZLX_LXBH varchar(4), ZWPZLX_LXMC varchar(10))").arg(t("ZWPZLX")),
        QStringLiteral("INSERT INTO %1 VALUES ('01','记')").arg(t("ZWPZLX")),
        QStringLiteral("CREATE TABLE %1 (ZWPZK_FJZS int, ZWPZK_PZNM varchar(20), ZWPZK_KJND varchar(4), "
                       "ZWPZK_KJQJ varchar(2), ZWPZK_PZRQ varchar(8), ZWPZK_LXBH varchar(4), ZWPZK_PZBH varchar(8), "
                       "ZWPZK_ZDR varchar(20), ZWPZK_FHR varchar(20), ZWPZK_CN varchar(20))")
            .arg(t("ZWPZK")),
        // The days are whole arguments: "%2" before digits would read as a higher placeholder.
        QStringLiteral("INSERT INTO %1 VALUES (1,'P1','%2','03','%3','01','0001','孙','李',''),"
                       "(0,'P2','%2','03','%4','01','0001','孙','','')")
            .arg(t("ZWPZK"), y, y + QStringLiteral("0305"), y + QStringLiteral("0306")),
        QStringLiteral("CREATE TABLE %1 (ZWPZFL_PZNM varchar(20), ZWPZFL_FLBH int, ZWPZFL_FLNM varchar(20), "
                       "ZWPZFL_KMBH varchar(20), ZWPZFL_JZFX varchar(2), ZWPZFL_JE float, ZWPZFL_SL float, "
                       "ZWPZFL_WB float, ZWPZFL_ZY varchar(60))")
            .arg(t("ZWPZFL")),
        QStringLiteral("INSERT INTO %1 VALUES ('P1',1,'a','1001','1',120,0,0,'收回'),('P1',2,'b','4001','2',120,0,0,''),"
                       "('P2',1,'c','1001','1',30,0,0,'再收'),('P2',2,'d','5999','2',30,0,0,'再收')")
            .arg(t("ZWPZFL")),
    };
}

// Who owns what: the login users and the owners of LSCONF and ZWKMJE.
inline QStringList lsconfCatalogue(const QString& owner, int uid, bool login)
{
    // These rows only describe ownership; the tables themselves come from lsconfYear, called with
    // the same owner. Owner "u1" with uid 5 and no login gives the users (dbo,1,1) and (u1,5,0),
    // with both objects under uid 5. The object names carry no year suffix, so they match tables
    // made with an empty one.
    return {
        QStringLiteral("CREATE TABLE Sysusers (name varchar(40), uid int, islogin int)"),
        QStringLiteral("INSERT INTO Sysusers VALUES ('dbo',1,1),('%1',%2,%3)").arg(owner).arg(uid).arg(login ? 1 : 0),
        QStringLiteral("CREATE TABLE sysobjects (name varchar(40), uid int, xtype char(2))"),
        QStringLiteral("INSERT INTO sysobjects VALUES ('LSCONF',%1,'U'),('ZWKMJE',%1,'U')").arg(uid),
    };
}

