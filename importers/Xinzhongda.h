#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CCwChg;
class CQodbs;
struct CQoConvertedBook;

// What the two 新中大 packages share: one database per unit and year, named with the unit
// (for 银色快车 after a four-character prefix) and the year's four digits, and one voucher
// table per month.

// Finds the databases on the run's server that hold the tables (";"-joined) and merges them
// by unit into found sets of the package whose probe runs.
void XzdProbeYearDatabases(CCwChg& run, const QString& tables);

// The year a database's name ends with; 0 when its last four characters are no year.
int XzdYearOfDatabase(const QString& database);

// The forms of a year's book of either package: its own voucher numbers kept where this system
// takes them and the lines as read; the book names the year's database as its source. The
// database's name.
QString XzdYearBookForms(CQodbs* source, CQoConvertedBook& book);

// The users of "b_qx" as the book's operators, "系统主管" first.
void XzdReadOperators(CQodbs* source, CQoConvertedBook& book, QStringList& passedOver);

// The auxiliary classes 部门, 个人, 单位 and 项目 with their items; the 单位 code and the 项目
// condition differ between the packages. The fixed groups keep the file's names, 项目 is group 4.
void XzdReadAuxiliaryClasses(CQodbs* source, CQoConvertedBook& book, const QString& unitCode, const QString& itemWhere,
                             QStringList& passedOver);

// The vouchers of the twelve month tables, each line as read under the summary of its last line
// that has one. lineColumns reads the items of the groups 0 to 4 of a line; typed reads the
// voucher type "pzlx" too, whose value n (1 to 5) gives the class letters typeLetters[n - 1]
// (none for another value). The accounts each group's items were seen with are added to used
// (five lists). A month without its table is listed.
void XzdReadVouchers(CQodbs* source, CQoConvertedBook& book, const QString& lineColumns, bool typed,
                     const QStringList& typeLetters, QList<QStringList>& used, QStringList& passedOver);
