#pragma once

#include <QStringList>

// A 农友 main database with three account sets of the ids given: A (2021 to 2023) and B (2023,
// from March) with databases of their own, C (2022) without one; the sets' names end in the
// number. The sets' tables stand in schemas "cwdb<id>" of the main database, as the stand-in
// server reaches them (see XzdStandInServer); the databases "cwdb<id>" of A and B are made
// beside it so that the server lists them.
inline QStringList nongyouMain(const QStringList& ids, int number)
{
    QStringList s {
        "CREATE TABLE cw_account (ID int, AccountName varchar(40), Director varchar(20), "
        "StartAccountDate varchar(20), LastCarryDate varchar(20))",
        "CREATE TABLE cw_users (ID int, RealName varchar(20))",
        "INSERT INTO cw_users VALUES (2,'李四'),(1,'张三')",
        "CREATE TABLE cw_subject (subjectno varchar(20), subjectname varchar(40), subjecttype int)",
        "INSERT INTO cw_subject VALUES ('1001','库存现金',1),('1002','银行存款',1),('4001','实收资本',3)",
    };
    s << QStringLiteral("INSERT INTO cw_account VALUES (%1,'甲套%4','赵','2021-01-01','2023-12-31'),"
                        "(%2,'乙套%4','钱','2023-03-01','2023-12-31'),(%3,'丙套%4','孙','2022-01-01','2022-12-31')")
             .arg(ids[0], ids[1], ids[2])
             .arg(number);
    for (int k = 0; k < 2; ++k) {
        const QString schema = QStringLiteral("cwdb") + ids[k];
        s << QStringLiteral("CREATE SCHEMA %1").arg(schema);
        s << QStringLiteral("CREATE TABLE %1.cw_subject (id int, subjectno varchar(20), subjectname varchar(40), "
                            "subjecttype int)")
                 .arg(schema);
        s << QStringLiteral("CREATE TABLE %1.cw_subjectsum (subjectid int, yearmonth varchar(6), "
                            "beginbalance float)")
                 .arg(schema);
        s << QStringLiteral("CREATE TABLE %1.cw_voucher (id int, voucherno varchar(20), voucherdate varchar(20), "
                            "dobill varchar(20), assessor varchar(20), addonscount varchar(4))")
                 .arg(schema);
        s << QStringLiteral("CREATE TABLE %1.cw_entry (ID int, VoucherID int, VSummary varchar(60), "
                            "SubjectNo varchar(20), SumMoney float)")
                 .arg(schema);
    }
    const QString a = QStringLiteral("cwdb") + ids[0];
    s << QStringLiteral("INSERT INTO %1.cw_subject VALUES (1,'1001','库存现金',1),(2,'1002','银行存款',1),"
                        "(3,'100201','工行',1),(4,'4001','实收资本',3)")
             .arg(a);
    s << QStringLiteral("INSERT INTO %1.cw_subjectsum VALUES (1,'202301',1000),(2,'202301',-500),"
                        "(3,'202301',-500),(4,'202301',-500),(1,'202202',1)")
             .arg(a);
    s << QStringLiteral("INSERT INTO %1.cw_voucher VALUES (1,'2023010001','2023-01-05','张三','王五','2'),"
                        "(2,'2023020001','2023-01-09','李四','王五','0'),(3,'2022120003','2022-12-01','张三','',"
                        "'0')")
             .arg(a);
    s << QStringLiteral("INSERT INTO %1.cw_entry VALUES (1,1,'收款','1001',500),(2,1,'收款','4001',-500),"
                        "(4,2,'存款','1001',-200),(3,2,'存款','100201',200),(5,3,'上年','1001',1),"
                        "(6,3,'上年','4001',-1)")
             .arg(a);
    const QString b = QStringLiteral("cwdb") + ids[1];
    s << QStringLiteral("INSERT INTO %1.cw_subject VALUES (1,'1001','库存现金',1),(2,'1009','乙的科目',1)").arg(b);
    s << QStringLiteral("INSERT INTO %1.cw_subjectsum VALUES (1,'202304',900),(1,'202303',700),(2,'202303',5)")
             .arg(b);
    return s;
}
