#pragma once

#include <QList>
#include <QStringList>

// A 新中大 year's database: the chart, the users, four item classes, openings and the month
// tables named (a month left out has no table), each with two vouchers of 2023.
inline QStringList xinzhongdaYear(const QList<int>& months)
{
    // The openings balance: debits of 1000 and 500 against a credit of 1500. The chart has no
    // column for auxiliary kinds, so only the codes on opening and voucher rows can show which
    // kinds an account carries.
    QStringList s {
        "CREATE TABLE km (kmdm varchar(20), kmmc varchar(40), yefx int)",
        "INSERT INTO km VALUES ('1001','库存现金',1),('1122','应收账款',1),('4001','实收资本',2),"
        "('5001','事业支出',1)",
        "CREATE TABLE b_qx (XM varchar(20))",
        "INSERT INTO b_qx VALUES ('张三'),('系统主管'),('李四')",
        "CREATE TABLE Z_bmry (dm varchar(10), xm varchar(20))",
        "INSERT INTO Z_bmry VALUES ('01','办公室'),('02','财务科')",
        "CREATE TABLE Z_gr (dm varchar(10), xm varchar(20))",
        "INSERT INTO Z_gr VALUES ('001','王五')",
        "CREATE TABLE Dwtx (dwdm varchar(10), dwmc varchar(40))",
        "INSERT INTO Dwtx VALUES ('D01','单位丁'),('D02','单位戊')",
        "CREATE TABLE z_items (dm varchar(10), mc varchar(40))",
        "INSERT INTO z_items VALUES ('P1','项目一')",
        "CREATE TABLE z_pz00 (j float, d float, wbje float, sl float, kmdm varchar(20), bmry varchar(10), "
        "dwdm varchar(10), proj varchar(10))",
        "INSERT INTO z_pz00 VALUES (1000,0,0,0,'1001','','',''),(500,0,0,3,'1122','','D02',''),"
        "(0,1500,0,0,'4001','','','')",
    };
    // An empty list leaves the chart, users, items and openings without any voucher table; a month
    // given twice would fail on its second CREATE TABLE.
    for (const int m : months) {
        // Two digits, zero-padded: month 3 gives z_pz03.
        const QString table = QStringLiteral("z_pz%1").arg(m, 2, 10, QLatin1Char('0'));
        // %2 fills the month in all four dates, but the year is fixed, so a database named for
        // 2022 still holds vouchers of 2023. Voucher 1 moves 200 from 1001 to 5001 with department
        // 01 and item P1; voucher 2 has its credit line first and no checker.
        s << QStringLiteral("CREATE TABLE %1 (pzh int, pzrq timestamp, zy varchar(60), zdy varchar(20), shy varchar(20), "
                            "fj int, zkpzfl int, j float, d float, wbje float, sl float, kmdm varchar(20), "
                            "bmry varchar(10), dwdm varchar(10), proj varchar(10))")
                 .arg(table)
          << QStringLiteral("INSERT INTO %1 VALUES "
                            "(1,'2023-%2-05','付款','张三','李四',2,1,200,0,0,0,'5001','01','','P1'),"
                            "(1,'2023-%2-05','付款','张三','李四',2,2,0,200,0,0,'1001','','',''),"
                            "(2,'2023-%2-06','收回','李四','',0,1,0,80,0,0,'1122','','D01',''),"
                            "(2,'2023-%2-06','收回','李四','',0,2,80,0,0,0,'1001','','','')")
                 .arg(table)
                 .arg(m, 2, 10, QLatin1Char('0'));
    }
    return s;
}

// The units "PUBDATA" lists for 银色快车: 002 and 001, each with its legal representative and head.
inline QStringList yinseUnits()
{
    // Unit 002 stands first, so taking the first row instead of matching the code would give the
    // wrong name.
    return {
        "CREATE TABLE unit (dwdm varchar(10), dwmc varchar(40), frdb varchar(20), zg varchar(20))",
        "INSERT INTO unit VALUES ('002','别的单位','甲','乙'),('001','银色单位','赵法人','钱主管')",
    };
}

// A 银色快车 year of unit 001: its chart with kinds and departments, users, four item classes,
// openings by department and by current account, and January's vouchers of three types.
inline QStringList yinseYear()
{
    // Details add up to the totals in hz: 1122 has 300 + 200 = 500, its 999 of month 3 being no
    // opening, and 500101 has 200 - 100 = 100, as jhd 2 marks a credit. Account 5002 is kept by
    // departments but has no row in bmhz, and 9999 is not in the chart; the test expects both to
    // be listed. Two vouchers share number 12 and differ only by type.
    return {
        "CREATE TABLE km (kmdm varchar(20), kmmc varchar(40), yefx int, kmxz int, bm int)",
        "INSERT INTO km VALUES ('1001','库存现金',1,0,0),('1122','应收账款',1,5,0),('1221','其他应收款',1,6,0),"
        "('4001','实收资本',2,0,0),('5001','事业支出',1,0,1),('500101','基本支出',1,0,1),('5002','其他支出',1,0,1)",
        "CREATE TABLE b_qx (XM varchar(20))",
        "INSERT INTO b_qx VALUES ('张三')",
        "CREATE TABLE Z_bmry (dm varchar(10), xm varchar(20))",
        "INSERT INTO Z_bmry VALUES ('01','办公室'),('02','财务科'),('03','后勤')",
        "CREATE TABLE Z_gr (dm varchar(10), xm varchar(20))",
        "INSERT INTO Z_gr VALUES ('001','王五')",
        "CREATE TABLE Dwtx (dqh varchar(4), dwdm varchar(10), dwmc varchar(40))",
        "INSERT INTO Dwtx VALUES ('11','D1','客户一'),('11','D2','客户二')",
        "CREATE TABLE z_items (dm varchar(10), mc varchar(40), td1 int)",
        "INSERT INTO z_items VALUES ('P0','总类',1),('P1','项目一',0)",
        "CREATE TABLE hz (ncye float, sf int, yefx int, kmdm varchar(20))",
        "INSERT INTO hz VALUES (1000,0,1,'1001'),(500,0,1,'1122'),(80,0,1,'1221'),(1680,0,2,'4001'),"
        "(100,0,1,'5001'),(100,0,1,'500101'),(7,0,1,'9999'),(70,0,1,'5002')",
        "CREATE TABLE bmhz (dm varchar(10), kmdm varchar(20), ncye float, jhd int)",
        "INSERT INTO bmhz VALUES ('01','500101',200,1),('02','500101',100,2),('03','1122',300,1)",
        "CREATE TABLE z_dwwl (kmdm varchar(20), j float, d float, wbje float, sl float, dqh varchar(4), "
        "dwdm varchar(10), mon int)",
        "INSERT INTO z_dwwl VALUES ('1122',300,0,0,0,'11','D1',0),('1122',200,0,0,0,'11','D2',0),"
        "('1122',999,0,0,0,'11','D1',3)",
        "CREATE TABLE z_grwl (kmdm varchar(20), j float, d float, wbje float, sl float, xm varchar(20), mon int)",
        "INSERT INTO z_grwl VALUES ('1221',80,0,0,0,'王五',0)",
        "CREATE TABLE z_pz01 (pzlx int, pzh int, pzrq timestamp, zy varchar(60), zdy varchar(20), shy varchar(20), "
        "fj int, zkpzfl int, j float, d float, wbje float, sl float, kmdm varchar(20), bmry varchar(10), "
        "dqh varchar(4), dwdm varchar(10), proj varchar(10))",
        "INSERT INTO z_pz01 VALUES "
        "(3,12,'2023-01-10','收款','张三','',0,1,50,0,0,0,'1001','','','',''),"
        "(3,12,'2023-01-10','收款','张三','',0,2,0,50,0,0,'1122','','11','D2',''),"
        "(5,12,'2023-01-11','支出','张三','',0,1,30,0,0,0,'500101','01','','','P1'),"
        "(5,12,'2023-01-11','支出','张三','',0,2,0,30,0,0,'1001','','','',''),"
        "(9,1,'2023-01-12','其他','张三','',0,1,5,0,0,0,'1001','','','',''),"
        "(9,1,'2023-01-12','其他','张三','',0,2,0,5,0,0,'4001','','','','')",
    };
}
