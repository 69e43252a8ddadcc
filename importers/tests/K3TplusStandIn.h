#pragma once

#include "importers/tests/OdbcStandIn.h"

#include <QStringList>

// A stand-in SQL Server for the 金蝶K3 and 用友畅捷T+ tests under the data source "k3tp_source".
class K3TplusStandIn : public OdbcStandIn {
public:
    // The name is fixed here, so the tests of both packages use the same data source. DateDigits
    // is handed to the base class as a pointer and not called here.
    K3TplusStandIn() : OdbcStandIn(QStringLiteral("k3tp_source"), &OdbcStandIn::DateDigits) {}
};

// The tables of a 金蝶K3 account set as the importer reads them, with its settings: company,
// start year and current year (either year left out when null).
inline QStringList k3SetStatements(const char* company, const char* start, const char* current)
{
    // Column order matters: many inserts in the tests give VALUES without a column list, so a
    // column added or moved in the middle would shift them. In t_Balance the row (2021, 1, 0, 3,
    // 2, 300) reads as year, period, currency 0, account id 3, detail 2 and the amount 300.
    // t_ItemDetailV has one row per detail and class, so a detail with a customer and a department
    // takes two rows. The journals cn_xjrjz and cn_yhrjz have the same columns.
    static const char* const tables[] = {
        "CREATE TABLE t_SystemProfile (FCategory varchar(20), FKey varchar(40), FValue varchar(255))",
        "CREATE TABLE t_Account (FAccountID int, FNumber varchar(40), FName varchar(80), FDC int, FDetailID int)",
        "CREATE TABLE t_User (FUserID int, Fname varchar(40))",
        "CREATE TABLE t_Item (FItemID int, FItemClassID int, FNumber varchar(40), FName varchar(80))",
        "CREATE TABLE t_ItemClass (FItemClassID int, FName varchar(40))",
        "CREATE TABLE t_ItemDetailV (FDetailID int, FItemClassID int, FItemID int)",
        "CREATE TABLE t_QuantityBalance (FYear int, FPeriod int, FAccountID int, FDetailID int, FBeginQty float)",
        "CREATE TABLE t_Balance (FYear int, FPeriod int, FCurrencyID int, FAccountID int, FDetailID int, "
        "FBeginBalance float)",
        "CREATE TABLE t_VoucherGroup (FGroupID int, FName varchar(20))",
        "CREATE TABLE t_Voucher (FVoucherID int, FYear int, FPeriod int, FGroupID int, FNumber int, FPreparerID int, "
        "FPosterID int, FCashierID int, FAttachments int, FDate timestamp, FExplanation varchar(80), "
        "FRelaxVoucherID int)",
        "CREATE TABLE t_VoucherEntry (FVoucherID int, FEntryID int, FAccountID int, FCurrencyID int, FDC int, "
        "FDetailID int, FQuantity float, FAmountFor float, FAmount float, FExplanation varchar(80))",
        "CREATE TABLE cn_account (FID int, FIsCash int, FKmID int, FKmdm varchar(40), FKmmc varchar(80))",
        "CREATE TABLE cn_lcye (FKmID int, FYe float, FYeB float, FType int, FYear int)",
        "CREATE TABLE cn_xjrjz (FKmID int, FYear int, FPeriod int, FDebit float, FDebitB float, FCredit float, "
        "FCreditB float, FDate timestamp, FExp varchar(80), FLyr varchar(40))",
        "CREATE TABLE cn_yhrjz (FKmID int, FYear int, FPeriod int, FDebit float, FDebitB float, FCredit float, "
        "FCreditB float, FDate timestamp, FExp varchar(80), FLyr varchar(40))",
    };
    // Tables go in first, as the INSERT statements appended afterwards need t_SystemProfile.
    QStringList statements;
    for (const char* table : tables)
        statements << QString::fromUtf8(table);
    statements << QStringLiteral("INSERT INTO t_SystemProfile VALUES ('GL', 'CompanyName', '%1')").arg(QString::fromUtf8(company));
    // A null pointer leaves the row out, while an empty string would still write one.
    if (start)
        statements << QStringLiteral("INSERT INTO t_SystemProfile VALUES ('GL', 'StartYear', '%1')").arg(QString::fromUtf8(start));
    // Tested apart from the start year, so either can be missing alone. The probe does not list a
    // set without this row.
    if (current)
        statements << QStringLiteral("INSERT INTO t_SystemProfile VALUES ('GL', 'CurrentYear', '%1')")
                          .arg(QString::fromUtf8(current));
    return statements;
}

// The tables of a 用友畅捷T+ account set as the importer reads them, with its company and the
// year it was enabled.
inline QStringList tplusSetStatements(const QString& company, const QString& enableYear)
{
    // GL_Journal keeps debit and credit in separate columns, where the K3 entry table has one
    // amount and its side in FDC. It also has one item column per auxiliary kind, matched by a
    // flag in AA_Account: idauxAccPerson goes with isauxaccperson. Accounts and vouchers carry an
    // accountingyear, so one database can hold several years. Here too, inserts without a column
    // list rest on the order of the columns.
    static const char* const tables[] = {
        "CREATE TABLE EAP_AccInformation (Name varchar(40), Value varchar(255))",
        "CREATE TABLE AA_Account (id int, accountingyear int, code varchar(40), name varchar(80), isquantity int, "
        "idUnit int, dcdirection int, iddefaultcurrencyDTO int, isauxaccdepartment int, isauxaccperson int, "
        "isauxaccsupplier int, isauxacccustomer int, isauxaccproject int, isauxaccinventory int)",
        "CREATE TABLE CS_CashAccountDaily (year int, idbankaccount int, summary varchar(80), code varchar(30), "
        "amountDr float, amountCr float, maker varchar(40), voucherdate timestamp)",
        "CREATE TABLE GL_Doc (accountingyear int, accountingperiod int, attachedvouchernum int, iddoctype int, "
        "code varchar(30), maker varchar(40), auditor varchar(40), reviser varchar(40), bookkeepername varchar(40), "
        "madedate timestamp)",
        "CREATE TABLE AA_Unit (id int, Code varchar(20))",
        "CREATE TABLE AA_Currency (id int, Name varchar(20), isNative int)",
        "CREATE TABLE AA_Department (id int, code varchar(20), name varchar(40))",
        "CREATE TABLE AA_Person (id int, code varchar(20), name varchar(40))",
        "CREATE TABLE AA_Partner (id int, code varchar(20), name varchar(40))",
        "CREATE TABLE AA_Project (id int, code varchar(20), name varchar(40))",
        "CREATE TABLE AA_Inventory (id int, code varchar(20), name varchar(40))",
        "CREATE TABLE GL_Journal (rowno int, year int, idaccount int, currentperiod int, idDocType int, docno varchar(30), "
        "idauxAccDepartment int, idauxAccPerson int, idauxAccSupplier int, idauxAccCustomer int, idauxAccProject int, "
        "idauxAccInventory int, periodBeginAmountDr float, periodBeginAmountCr float, periodBeginQuantityDr float, "
        "periodBeginQuantityCr float, amountDr float, amountCr float, quantityDr float, quantityCr float, "
        "OrigAmountDr float, OrigAmountCr float, summary varchar(80))",
        "CREATE TABLE AA_DocType (id int, Code varchar(10), Name varchar(40))",
        "CREATE TABLE AA_BankAccount (bankNoType int, id int, name varchar(40))",
        "CREATE TABLE CS_CashAccountPeriodBeginning_b (idbankaccount int, amount float)",
    };
    QStringList statements;
    for (const char* table : tables)
        statements << QString::fromUtf8(table);
    // Both settings go in with one INSERT. The arg call with two values fills %1 and %2 in a
    // single pass, so a company name that itself contains %2 is not filled a second time. The year
    // is written in every case, unlike the years of k3SetStatements, which null leaves out.
    statements << QStringLiteral("INSERT INTO EAP_AccInformation VALUES ('CompanyName', '%1'), ('EnableYear', '%2')")
                      .arg(company, enableYear);
    return statements;
}
