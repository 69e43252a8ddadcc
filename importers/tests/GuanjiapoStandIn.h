#pragma once

#include <QStringList>

// A 管家婆 database of 2021 and 2022: the head shop and a branch (each a set), their accounts
// by their own ids, balances, voucher groups, and vouchers with their lines.
inline QStringList guanjiapoTables()
{
    // The creation month, January, selects period 1 for openings: a1 opens 2022 with 300, not with
    // the 999 of period 2 or the 77 of 2021. Account a5 repeats code 1001 for the branch, where
    // the 0.0008 row must not disturb the opening of -250. Voucher 1 balances only if both equal
    // lines count, 40 + 40 against 80. Voucher 2 lies outside 2022, voucher 3 names group 9, which
    // has no row, and voucher 4 names reviewer 9, who is no employee.
    return {
        "CREATE TABLE Ac_Table (CreateDateTime timestamp)",
        "INSERT INTO Ac_Table VALUES ('2021-01-15')",
        "CREATE TABLE Ac_Period (Fyear varchar(10))",
        "INSERT INTO Ac_Period VALUES ('2021'), ('2022')",
        "CREATE TABLE sType (TypeId varchar(30), FullName varchar(60), parid varchar(30))",
        "INSERT INTO sType VALUES ('00001', '总店', 'root'), ('00002', '分店', '00001')",
        "CREATE TABLE employee (typeId varchar(10), FullName varchar(20))",
        "INSERT INTO employee VALUES ('1', 'root'), ('2', '张三')",
        "CREATE TABLE Ac_Voucher_Group (vgid int, fullName varchar(10))",
        "INSERT INTO Ac_Voucher_Group VALUES (1, '记')",
        "CREATE TABLE Ac_Account (FDC int, TypeId varchar(10), usercode varchar(20), FullName varchar(60), "
        "StypeId varchar(30))",
        "INSERT INTO Ac_Account VALUES (1, 'a1', '1001', '库存现金', '00001'), (-1, 'a2', '4001', '实收资本', '00001'), "
        "(1, 'a4', '1002', '银行存款', '00001'), (1, 'a3', '100201', '分店专户', '00002'), "
        "(1, 'a5', '1001', '库存现金', '00002')",
        "CREATE TABLE Ac_Balance (ATypeId varchar(10), FBeginBalance float, FYear int, StypeId varchar(30), FPeriod int)",
        "INSERT INTO Ac_Balance VALUES ('a1', 300, 2022, '00001', 1), ('a2', -300, 2022, '00001', 1), "
        "('a1', 999, 2022, '00001', 2), ('a1', 77, 2021, '00001', 1), ('a3', 120, 2022, '00002', 1), "
        "('a5', 0.0008, 2022, '00002', 1), ('a5', -250, 2022, '00002', 1)",
        "CREATE TABLE Ac_Voucher (BillNumberId int, BillDate timestamp, FlowNo int, AttachFileCount int, "
        "ETypeId varchar(10), AuditId varchar(10), vgid int, stypeId varchar(30))",
        "INSERT INTO Ac_Voucher VALUES (1, '2022-03-05', 12, 2, '1', '2', 1, '00001'), "
        "(2, '2021-12-30', 5, 0, '2', '', 1, '00001'), (3, '2022-04-01', 1, 0, '2', '', 9, '00001'), "
        "(4, '2022-05-01', 1, 0, '2', '9', 1, '00002')",
        "CREATE TABLE Ac_Voucher_Bill (BillNumberId int, Summary varchar(60), ATypeId varchar(10), "
        "FDebitTotal float, FCreditTotal float, stypeId varchar(30))",
        // Two equal lines are two lines.
        "INSERT INTO Ac_Voucher_Bill VALUES (1, '收款', 'a1', 40, 0, '00001'), (1, '收款', 'a1', 40, 0, '00001'), "
        "(1, '收款', 'a2', 0, 80, '00001'), (2, '上年', 'a1', 5, 0, '00001'), (2, '上年', 'a2', 0, 5, '00001'), "
        "(3, '无类别', 'a1', 1, 0, '00001'), (3, '无类别', 'a2', 0, 1, '00001'), "
        "(4, '分店', 'a3', 0.0005, 0, '00002'), (4, '分店', 'a5', 0, 0.0005, '00002')",
    };
}
