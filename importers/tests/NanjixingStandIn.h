/*
 * Builds the SQL statements from which tests make a 南极星 database. A test takes nanjixingTables
 * first, appends its own units and years, since UnitInfo and AccDataInfo start empty, and then
 * adds nanjixingVoucherTables once for each month. Statements must run in list order, as every
 * table is created before its rows.
 */
#pragma once

#include <QString>
#include <QStringList>

// The tables every 南极星 database has (the units, shared chart, years and users), with the users given.
inline QStringList nanjixingTables(const QStringList& users)
{
    QStringList sql{
        "CREATE TABLE UnitInfo (UnitID varchar(10), UnitName varchar(60), UnitPrincipal varchar(20), "
        "UnitFinanceCharge varchar(20), BuildAccTime timestamp)",
        "CREATE TABLE BaseAccountSubject (subjectid varchar(20), SubjectName varchar(60), SubjectSort int)",
        "CREATE TABLE AccDataInfo (TheFinancialYear int)",
        "CREATE TABLE UserInfo (UserName varchar(20))",
        "INSERT INTO BaseAccountSubject VALUES ('1001', '库存现金', 1), ('1002', '银行存款', 1), ('4001', '实收资本', 4)",
    };
    // The order given matters: importers number operators from 101 in this order.
    for (const QString& user : users)
        sql << QStringLiteral("INSERT INTO UserInfo VALUES ('%1')").arg(user);
    return sql;
}

// The voucher tables of unit and year-month suffix with the headers and lines given.
inline QStringList nanjixingVoucherTables(const QString& suffix, const QStringList& headers, const QStringList& lines)
{
    // The suffix has no zero before the month: 00120191 is January 2019 of unit 001, 001201912 its
    // December.
    QStringList sql{
        QStringLiteral("CREATE TABLE AccCredenceAdditionalInfo%1 (CredenceNo int, CredenceTime timestamp, "
                       "filler varchar(20), checker varchar(20), accessories int)")
            .arg(suffix),
        QStringLiteral("CREATE TABLE AccountCredence%1 (ID int, CredenceNo int, Summary varchar(60), "
                       "accsubjectid varchar(20), DebitSum float, CreditSum float)")
            .arg(suffix),
    };
    // Each header is a ready list of values in column order, text already quoted. Passing both
    // strings to one arg call keeps a percent sign in them from being taken as a place marker.
    for (const QString& h : headers)
        sql << QStringLiteral("INSERT INTO AccCredenceAdditionalInfo%1 VALUES (%2)").arg(suffix, h);
    for (const QString& l : lines)
        sql << QStringLiteral("INSERT INTO AccountCredence%1 VALUES (%2)").arg(suffix, l);
    return sql;
}
