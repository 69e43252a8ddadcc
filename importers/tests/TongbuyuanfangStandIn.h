#pragma once

#include <QStringList>

// The tables of a 同步远方 database: the settings, users, kinds, chart, balances and vouchers.
inline QStringList tongbuyuanfangTables()
{
    return {
        "CREATE TABLE glsys (FCode varchar(20), FVaLue varchar(40))",
        "CREATE TABLE gluser (FUser varchar(40))",
        "CREATE TABLE auxdefine (FCode varchar(10), FDesc varchar(40))",
        "CREATE TABLE glacnt (FCode varchar(20), FDesc varchar(60), FsAuxs varchar(100), DebCre varchar(2))",
        "CREATE TABLE glacntr (FCode varchar(20), FMD float, FMC float, FCusco varchar(20), FDptco varchar(20), "
        "FItmco varchar(20), FPerco varchar(20), FPrdco varchar(20), FPrjco varchar(20), FMonth varchar(2))",
        "CREATE TABLE glvch (FTerm varchar(10), FDay varchar(2), FNo varchar(10), FAtt int, FCode varchar(20), "
        "FDig varchar(100), FMD float, FMC float, FCusco varchar(20), FDptco varchar(20), FItmco varchar(20), "
        "FPerco varchar(20), FPrdco varchar(20), FPrjco varchar(20), FMaker varchar(40), FChker varchar(40), "
        "FPoster varchar(40), Fseq int)",
    };
}

// One line of a 同步远方 voucher: its term ("yyyy.mm") and day, number, line sequence, account,
// debit and credit, department and person, maker and poster; the summary is "摘要" and the
// number, the checker 李四.
struct TongbuyuanfangLine {
    const char* term;
    const char* day;
    const char* number;
    int seq;
    const char* account;
    double md, mc;
    const char* dpt;
    const char* per;
    const char* maker;
    const char* poster;
};

inline QString tongbuyuanfangLine(const TongbuyuanfangLine& l)
{
    return QStringLiteral("INSERT INTO glvch VALUES ('%1', '%2', '%3', 1, '%4', '摘要%5', %6, %7, '', '%8', '', "
                          "'%9', '', '', '%10', '李四', '%11', %12)")
        .arg(QString::fromLatin1(l.term), QString::fromLatin1(l.day), QString::fromLatin1(l.number),
             QString::fromLatin1(l.account), QString::fromLatin1(l.number))
        .arg(l.md)
        .arg(l.mc)
        .arg(QString::fromLatin1(l.dpt), QString::fromLatin1(l.per), QString::fromUtf8(l.maker),
             QString::fromUtf8(l.poster))
        .arg(l.seq);
}

// The books of the unit 同步单位 on those tables: its name, terms from 2020.01 to 2021.12, two
// users, seven kinds (five with items, a seventh that is not filled), a chart of five accounts,
// balances of 2021 (one on an account the chart lacks) and vouchers of 2021 and 2020 (one of
// them numbered past 9999).
inline QStringList tongbuyuanfangUnitBooks()
{
    QStringList s {
        "CREATE TABLE comsys (FCode varchar(20), FValue varchar(60))",
        "INSERT INTO comsys VALUES ('COMPNAME', '同步单位')",
        "INSERT INTO glsys VALUES ('TERMINI', '2020.01 '), ('TERMCUR', '2021.12'), ('OTHER', '1999.01')",
        "INSERT INTO gluser VALUES ('张三'), ('李四')",
        "INSERT INTO auxdefine VALUES ('01', '部门'), ('02', '个人'), ('03', '往来单位'), ('04', '项目'), "
        "('05', '产品'), ('06', '存货'), ('07', '第七')",
        "CREATE TABLE gl01 (FCode varchar(20), FDesc varchar(100))",
        "CREATE TABLE gl02 (FCode varchar(20), FDesc varchar(100))",
        "CREATE TABLE gl03 (FCode varchar(20), FDesc varchar(100))",
        "CREATE TABLE gl04 (FCode varchar(20), FDesc varchar(100))",
        "CREATE TABLE gl07 (FCode varchar(20), FDesc varchar(100))",
        "INSERT INTO gl01 VALUES ('01', '办公室')",
        "INSERT INTO gl02 VALUES ('0003', '王五')",
        "INSERT INTO gl03 VALUES ('C1', '客户甲')",
    };
    s << QStringLiteral("INSERT INTO gl04 VALUES ('P1', '%1')").arg(QString(70, QChar(u'项')));
    s << "INSERT INTO gl07 VALUES ('X1', '不该出现')"
      << "INSERT INTO glacnt VALUES ('1001', '库存现金', '', 'D'), ('1122', '应收账款', '往来单位,部门', 'D'), "
         "('2001', '短期借款', '', 'C'), ('4001', '实收资本', '', ''), ('6601', '管理费用', '部门,个人', 'D')"
      << "INSERT INTO glacntr VALUES ('1001', 1000, 0, '', '', '', '', '', '', '00'), "
         "('1122', 200, 0, 'C1', '01', '', '', '', '', '00'), ('4001', 0, 1200, '', '', '', '', '', '', '00'), "
         "('1001', 5, 0, '', '', '', '', '', '', '03'), ('9999', 40, 0, '', '', '', '', '', '', '00')";
    const TongbuyuanfangLine lines[] = {
        {"2021.03", "05", "1", 1, "1001", 100, 0, "", "", "张三", ""},
        {"2021.03", "05", "1", 2, "6601", 0, 100, "01", "0003", "张三", "赵六"},
        {"2021.03", "08", "1", 1, "1001", 0, 75, "", "", "李四", ""},
        {"2021.03", "08", "1", 2, "1122", 75, 0, "01", "", "李四", ""},
        {"2021.04", "01", "12345", 1, "1001", 9, 0, "", "", "张三", ""},
        {"2021.04", "01", "12345", 2, "4001", 0, 9, "", "", "张三", ""},
        {"2020.12", "31", "5", 1, "1001", 3, 0, "", "", "张三", ""},
        {"2020.12", "31", "5", 2, "4001", 0, 3, "", "", "张三", ""},
    };
    for (const TongbuyuanfangLine& l : lines)
        s << tongbuyuanfangLine(l);
    return s;
}
