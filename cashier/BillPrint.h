#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class CQoPrint;
class CQodbs;
class CYsMoney;
class CVrlCard;
class CVrlCell;
class QPrinter;

// Printing the bills of the bill book on the workstation's current printer, without the
// printer dialog, onto the bank's pre-printed form (套打) or on plain paper. Without a printer
// the operator may preview the bill on its paper or save it as a PDF file; neither counts as
// a print. A print counts in
// the bill's PR (and, but for allocation vouchers, whose list logs them, in the operation log)
// only once the printer accepted the job: a refused or failed print, or a form without fields,
// leaves the bill as it was. Each answers whether the bill was printed; the bill is read again
// by its identity, of its own unit only.

// Prints the bill (unit, kind, sub-kind, year of TT and number of the record) on its template:
// 8000 + 100 × kind + the bank code of its own account (of the paying account MNO1 for a
// transfer deposit slip), the sub-kind for receipt and payment documents, 0 for payment-in
// slips. The caller asks first when the bill was printed before.
bool PrintBillByTemplate(const CYsMoney& bill, CQodbs* db);
// The same overlay in the print preview, on the form's paper (on a PDF-backed printer when none
// is installed): nothing goes to the printer and nothing counts. False when nothing was shown.
bool PreviewBillByTemplate(const CYsMoney& bill, CQodbs* db);

// Prints allocation voucher `number` of the unit in the period's year on the template of its
// payee account's allocation method (9601 + Fs of MNO1). Nothing without the bill or for a
// method of 4 or more.
bool PrintAllocationBill(const QString& unit, const QString& period, const QString& number, CQodbs* db);
// Prints each numbered bill onto its bank form. A bill the printer took counts in PR and gets
// the log line "套打第%s号单据"; a refused or cancelled print leaves both untouched. The numbers
// printed.
QStringList PrintAllocationBills(CQodbs* db, const QString& unit, const QString& period, const QStringList& numbers);

// Prints a receipt or payment document on plain paper as a ruled form; its page settings are
// kept under the card key 18000 + 100 × kind + sub-kind.
bool PrintBillPlain(const CYsMoney& bill, CQodbs* db);
// The page of that plain print: default margins (left and right 20 mm, top 10 mm, bottom
// 222 mm) and what is stored for the current printer under the card key.
void PrepareBillPlainCard(CQodbs* db, int kind, int subKind, const QString& titleText, CVrlCard& card,
                          CVrlCell& title);

// Prints a fund request bill's form (template 9600) with the variables the caller adds; title
// names a PDF file of it (on a computer without a printer).
bool PrintFundRequestForm(CQodbs* db, const std::function<void(CQoPrint&)>& addVariables,
                          const QString& title = QString());

// What the overlay prints are made of, for the callers that show or test them: the template
// key of a bill and of an allocation voucher (-1 for a payee method without a form), and the
// print variables of the bill (holding its total).
int BillTemplateKey(const CYsMoney& bill, CQodbs* db);
void SetBillPrintVariables(CQoPrint& print, const CYsMoney& bill, CQodbs* db);
int AllocationTemplateKey(const CYsMoney& bill, CQodbs* db);
void SetAllocationPrintVariables(CQoPrint& print, const CYsMoney& bill, CQodbs* db);

// The printer a bill print is sent to, after the current printer was chosen; replaceable for
// tests, which print into a PDF file. Returns the one replaced.
using QoBillPrinterSetup = std::function<void(QPrinter& printer)>;
QoBillPrinterSetup SetBillPrinterSetup(QoBillPrinterSetup setup);
