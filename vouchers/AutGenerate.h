#pragma once

#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

#include <functional>

class CAutDir;
class CCwBill;
class CPzCaculate;
class CQodbs;
class CQoPrj;

// The question for the month of the vouchers to write, which the window layer installs
// (InstallTransferTemplates): month receives "yyyymm", date the month's last day; false when
// cancelled. Without one no month is chosen. Returns the question it replaces.
using QoVoucherMonthQuestion = std::function<bool(CQodbs* db, QString& date, QString& month)>;
QoVoucherMonthQuestion SetVoucherMonthQuestion(QoVoucherMonthQuestion question);

// The lines of a fixed template for the unit: account, direction and summary of each
// template line, amounts zero.
void GenerateFixedLines(const QString& unit, const QList<CQords>& lines, QList<CQords>& out);

// The lines of a formula template for the unit and the voucher's date (yyyymmdd) and month
// (yyyymm), appended to out ordered as a voucher, HDO the unit. 1 on success, 0 with the
// reason in the connection (a formula error: the calculator's message).
int GenerateFormulaLines(CQodbs* db, const QString& unit, const QString& date, const QString& month,
                         const CAutDir& tmpl, const QList<CQords>& lines, QList<CQords>& out);

// One ledger line per combination of the auxiliary codes the leaf account carries, appended
// to out: for each group the codes of the unit's book rows beginning with the code the
// account text gives (in code order), or that code alone when the book has none. F of each
// line holds the account's kinds: 1 quantities, 2 foreign amounts. Their number, -1 when the
// book cannot be read.
int ExpandAuxiliaryCombinations(const QString& accountText, CQodbs* db, const QString& unit, const CQoPrj& account,
                                QList<CQords>& out);

// Computes the template line for one account combination (work, from the expansion) and
// appends it to out unless amount, quantity and foreign amount are all zero; the side's
// total in the calculator grows by the amount. false with the calculator's message in the
// connection.
bool EvaluateTemplateLine(CQodbs* db, CPzCaculate& calc, const CQords& templateLine, CCwBill work,
                          QList<CQords>& out);

// The lines of the template for the voucher being entered (date yyyymmdd, unit the voucher's),
// nothing written: a fixed template, or any template while each voucher keeps one unit, for
// the voucher's unit; otherwise for every leaf internal unit, unit after unit. false with the
// reason shown.
bool GenerateTemplateLines(CQodbs* db, const QString& templateCode, const QString& unit, const QString& date,
                           QList<CQords>& out);

// Writes the vouchers of a template for the month (yyyymm, dated its last day) into the
// accounting book: for every leaf internal unit (one voucher for all of them, or one per unit
// when each voucher keeps one unit), all in one transaction, numbered in the template's
// voucher class. Messages are shown after the transaction. written (when given) receives the
// number of vouchers. false when nothing could be written. An empty month is asked for
// (the voucher month question) once the template has passed its checks.
bool GenerateTemplateVouchers(CQodbs* db, const QString& templateCode, const QString& month = QString(),
                              int* written = nullptr);

// The templates' tables in the accounting module and their settlement check for the month end,
// without the windows (InstallTransferTemplates adds them).
void InstallTransferTemplateServices();
