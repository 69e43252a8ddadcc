/*
 * Supplies the SQL that creates and fills one small bookkeeping database, as a new list on each
 * call, so several databases can be built from it without sharing anything. Each table is created
 * ahead of the rows put into it, and the statements must be run in that order. The inserts name no
 * columns, so a changed column order has to be carried into the values here and into rows that
 * tests add themselves.
 */
#pragma once

#include <QStringList>

// A 征东 cooperative's database: its users, the five item tables, a chart whose leaves are
// marked, balances of 2021 and 2022 with items, voucher signs and vouchers of 2021 and 2022.
// zd_account names no set yet: a test adds the row naming the database once it has its name.
inline QStringList zhengdongTables()
{
    // The opening of 2022 is period 1 of zd_gl_accsum, where mbd 0 is a debit and 1 a credit. Its
    // leaves balance: 700 + 300 + 200 is 1200, against 500 + 700. Account 1002 repeats the 300 of
    // its child 1002.01 and would count it twice; the 55 of period 2 and the 66 of 2021 lie
    // outside. The item rows of 5001, 150 and 50, add up to its 200. Mind that zd_gl_accass lists
    // customer before vendor, while zd_gl_accvouch has them the other way round.
    return {
        "CREATE TABLE zd_account (accInfoName varchar(60), dataTable varchar(60))",
        "CREATE TABLE zd_user (realName varchar(20))",
        "INSERT INTO zd_user VALUES ('张三')",
        "CREATE TABLE zd_department (departmentCode varchar(10), departmentName varchar(100))",
        "INSERT INTO zd_department VALUES ('1', '一部'), ('2', '二部'), ('10', '十部')",
        "CREATE TABLE zd_person (personCode varchar(10), personName varchar(60))",
        "CREATE TABLE zd_vendor (vendorCode varchar(10), vendorName varchar(60))",
        "CREATE TABLE zd_customer (customerCode varchar(10), customerName varchar(60))",
        "INSERT INTO zd_customer VALUES ('01', '客户甲')",
        "CREATE TABLE zd_itemClass (itemClassCode varchar(10), itemClassName varchar(60))",
        "INSERT INTO zd_itemClass VALUES ('01', '粮食')",
        "CREATE TABLE zd_item (itemCode varchar(10), itemName varchar(60), itemClasscode varchar(10))",
        "INSERT INTO zd_item VALUES ('001', '小麦', '01'), ('002', '玉米', '01')",
        "CREATE TABLE zd_code (bd varchar(2), codeCode varchar(20), codeFullName varchar(60), isDepartment int, "
        "isPerson int, isSuppliers int, isCustomer int, isitem int, isLeaf int)",
        "INSERT INTO zd_code VALUES ('0', '1001', '库存现金', 0, 0, 0, 0, 0, 1), ('0', '1002', '银行存款', 0, 0, 0, 0, 0, 0), "
        "('0', '1002.01', '工行', 0, 0, 0, 0, 0, 1), ('1', '3001', '股金', 0, 0, 0, 0, 0, 1), "
        "('1', '3002', '公积金', 0, 0, 0, 0, 0, 1), ('0', '5001', '生产成本', 1, 0, 0, 1, 1, 1)",
        "CREATE TABLE zd_gl_accsum (codeCode varchar(20), mbd int, mb float, period int, years int)",
        "INSERT INTO zd_gl_accsum VALUES ('1001', 0, 700, 1, 2022), ('1002.01', 0, 300, 1, 2022), "
        "('1002', 0, 300, 1, 2022), ('3001', 1, 500, 1, 2022), ('3002', 1, 700, 1, 2022), ('5001', 0, 200, 1, 2022), "
        "('1001', 0, 55, 2, 2022), ('1001', 0, 66, 1, 2021)",
        "CREATE TABLE zd_gl_accass (mb float, mbd int, departmentCode varchar(10), personCode varchar(10), "
        "customerCode varchar(10), vendorCode varchar(10), itemClassCode varchar(10), itemCode varchar(10), years int, "
        "period int, codeCode varchar(20))",
        "INSERT INTO zd_gl_accass VALUES (150, 0, '2', '', '01', '', '01', '001', 2022, 1, '5001'), "
        "(50, 0, '10', '', '', '', '01', '002', 2022, 1, '5001')",
        "CREATE TABLE zd_signs (signCode int, signWord varchar(20), signName varchar(10))",
        "INSERT INTO zd_signs VALUES (1, '记账凭证', '记')",
        "CREATE TABLE zd_gl_accvouch (years int, period int, signCode int, signName varchar(10), accvouchCode varchar(10), "
        "digestName varchar(60), doc int, billDate timestamp, billName varchar(20), checkName varchar(20), "
        "bookName varchar(20), md float, mc float, codeCode varchar(20), departmentCode varchar(10), personCode "
        "varchar(10), vendorCode varchar(10), customerCode varchar(10), itemClassCode varchar(10), itemCode varchar(10))",
        "INSERT INTO zd_gl_accvouch VALUES "
        "(2022, 3, 1, '记', '12', '领料', 1, '2022-03-08', '张三', '李四', '', 0, 100, '1002.01', '', '', '', '', '', ''), "
        "(2022, 3, 1, '记', '12', '领料', 1, '2022-03-08', '张三', '李四', '', 100, 0, '5001', '10', '', '', '01', '01', '002'), "
        "(2021, 5, 1, '记', '3', '上年', 0, '2021-05-02', '李四', '', '', 9, 0, '1001', '', '', '', '', '', ''), "
        "(2021, 5, 1, '记', '3', '上年', 0, '2021-05-02', '李四', '', '', 0, 9, '3001', '', '', '', '', '', '')",
    };
}
