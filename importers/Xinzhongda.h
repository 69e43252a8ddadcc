#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CCwChg;
class CQodbs;
class CCwBill;
struct CCwChgOperators;

// What the two 新中大 packages share: one database per unit and year, named with the unit
// (for 银色快车 after a four-character prefix) and the year's four digits, and one voucher
// table per month.

// Finds the databases on the run's server that hold the tables (";"-joined) and merges them
// by unit into found sets of the package.
void XzdProbeYearDatabases(CCwChg& run, const QString& tables, int sourceIndex, const QString& sourceName);

// The year a database's name ends with; 0 when its last four characters are no year.
int XzdYearOfDatabase(const QString& database);

// The users of "b_qx" as the new file's operators, "系统主管" first.
void XzdWriteOperators(CQodbs* source, CQodbs* target, CCwChgOperators& operators, QStringList& passedOver);

// The auxiliary classes 部门, 个人, 单位 and 项目 with their items; the 单位 code and the 项目
// condition differ between the packages.
void XzdWriteAuxiliaryClasses(CQodbs* source, CQodbs* target, const QString& unitCode, const QString& itemWhere,
                              QStringList& passedOver);

// One voucher line's columns as the source query returns them: debit, credit, foreign amount,
// quantity, account, then the items of the groups 0 to 4, then the summary.
struct XzdLine {
    double debit = 0;
    double credit = 0;
    double foreign = 0;
    double quantity = 0;
    QString account;
    QStringList items;  // groups 0 to 4
    QString summary;
};

// The vouchers of the twelve month tables: letters gives the class letters of a voucher type
// (the type column's value; "" when the package has no types). The accounts each group's items
// were seen with are added to used (five lists).
void XzdWriteVouchers(CQodbs* source, CQodbs* target, int year, const QString& lineColumns, bool typed,
                      const QStringList& typeLetters, const CCwChgOperators& operators, QList<QStringList>& used,
                      QStringList& passedOver);
