#pragma once

#include "importers/tests/OdbcStandIn.h"

#include <QList>
#include <QString>
#include <QStringList>

// The SQL Server of 用友U8 as a stand-in under the data source "u8_source": the T-SQL of U8 in
// PostgreSQL's words, the year of a date and nChar columns.
class U8StandIn : public OdbcStandIn {
public:
    U8StandIn()
        : OdbcStandIn(QStringLiteral("u8_source"), [](const QString& sql) {
              QString text = NCharAsVarchar(DateDigits(sql));
              text.replace(QStringLiteral("year(dbill_date)"), QStringLiteral("extract(year from dbill_date)::int"));
              return text;
          })
    {
    }
};

// A line of a U8 database's vouchers (gl_accvouch): made by 张三 and checked by 李四.
struct U8ServerLine {
    int year = 0; // written only where the table keeps the year (iyear)
    int period = 0;
    int number = 0;
    QString date; // yyyy-mm-dd
    double md = 0;
    double mc = 0;
    QString account;
    QString summary;
};

// The statements of a U8 database of 2023 on the stand-in: the chart (1001 and 4001), the
// vouchers' table with the lines given, kept with their year (iyear) or without, and the voucher
// class 记.
inline QStringList u8ServerBooks(bool withYear, const QList<U8ServerLine>& lines)
{
    QStringList s {
        "CREATE TABLE Code (iyear int, Ccode varchar(20), ccode_name varchar(40), cclass varchar(10), cass_item varchar(4), "
        "cmeasure varchar(10), bdept int, bperson int, bsup int, bcus int, bitem int, bproperty int)",
        "INSERT INTO Code VALUES (2023, '1001', '库存现金', '资产', '', '', 0, 0, 0, 0, 0, 1)",
        "INSERT INTO Code VALUES (2023, '4001', '实收资本', '权益', '', '', 0, 0, 0, 0, 0, 0)",
        QStringLiteral("CREATE TABLE gl_accvouch (%1iperiod int, ino_id int, idoc int, dbill_date timestamp, csign varchar(4), "
                       "cbill varchar(20), ccheck varchar(20), iflag varchar(2), nd_s float, nc_s float, md_f float, "
                       "mc_f float, md float, mc float, ccode varchar(20), cdept_id varchar(12), cperson_id varchar(12), "
                       "csup_id varchar(12), ccus_id varchar(12), citem_id varchar(12), citem_class varchar(4), "
                       "cdigest varchar(60))")
            .arg(withYear ? QStringLiteral("iyear int, ") : QString()),
    };
    const QString columns = withYear ? QStringLiteral("(iyear, iperiod, ino_id, idoc, dbill_date, csign, cbill, ccheck, md, mc, ccode, cdigest)")
                                     : QStringLiteral("(iperiod, ino_id, idoc, dbill_date, csign, cbill, ccheck, md, mc, ccode, cdigest)");
    for (const U8ServerLine& l : lines) {
        QString values = QStringLiteral("%1, %2, 0, '%3', '记', '张三', '李四', %4, %5, '%6', '%7'")
                             .arg(l.period)
                             .arg(l.number)
                             .arg(l.date)
                             .arg(l.md)
                             .arg(l.mc)
                             .arg(l.account, l.summary);
        if (withYear)
            values = QString::number(l.year) + QStringLiteral(", ") + values;
        s << QStringLiteral("INSERT INTO gl_accvouch %1 VALUES (%2)").arg(columns, values);
    }
    s << QStringLiteral("CREATE TABLE dsign (Csign varchar(4), Ctext varchar(20))")
      << QStringLiteral("INSERT INTO dsign VALUES ('记', '记账凭证')");
    return s;
}

// The lines of the U8 databases the tests make: 记7 of April 2023 and 记3 of June 2022.
inline QList<U8ServerLine> u8ServerLines()
{
    return {
        {2023, 4, 7, QStringLiteral("2023-04-02"), 25, 0, QStringLiteral("1001"), QStringLiteral("本年")},
        {2023, 4, 7, QStringLiteral("2023-04-02"), 0, 25, QStringLiteral("4001"), QStringLiteral("本年")},
        {2022, 6, 3, QStringLiteral("2022-06-09"), 8, 0, QStringLiteral("1001"), QStringLiteral("上年")},
        {2022, 6, 3, QStringLiteral("2022-06-09"), 0, 8, QStringLiteral("4001"), QStringLiteral("上年")},
    };
}
