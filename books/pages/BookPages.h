#pragma once

#include "books/pages/CwPage.h"
#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"

#include <QList>
#include <QString>

class CQodbs;
class CVrlMonth;

// The kinds of account book. Rules that test the kind's last digit put the cash receipts and
// payments book with the active book.
enum QoBookKind {
    QoBookStandard = 0,      // general, detail, summary, day and multi-column books
    QoBookActive = 1,        // the active book with its free filters
    QoBookCashFlow = 2,      // the cash-flow book of a cash-flow item
    QoBookCashReceipts = 11, // the cash receipts and payments detail book
};
// The kind a book behaves as in those rules: its last digit.
inline int BookKindFamily(int kind)
{
    return kind % 10;
}

// What a book is built from: the ledger, the kind of book and its period, the account with its
// unit and auxiliary codes, the columns of a multi-column book and the filters of the active
// book.
struct CwBookRequest {
    CQodbs* db = nullptr;
    int nBook = QoLedgerBook1; // the accounting book, or QoLedgerBook2 the cashier book
    int nKind = QoBookStandard; // QoBookKind
    bool bSummary = false;    // one line per month
    int nFormat = 0;          // page format 0-6
    bool bWithUnreviewed = false;
    bool bByPeriod = false;
    bool bKeepAuxLines = false;
    int nFlagFilter = -1;
    QString sYear;
    QString sMonths[2];
    QString sDays[2];
    CCwBill account;
    QList<CQords>* columns = nullptr; // multi-column book only
    int nColumnOption = -1;
    const CVrlMonth* calendar = nullptr;
    QString sTextFilter;
    QString sAmountRange[2];

    // The active book with a text filter or an amount bound has no opening line.
    bool HasActiveFilter() const;
    // The ledger table of the book (the cash-flow records for the cash-flow book).
    QString TableName() const;
    // The rows of the book's account in its unit, plain lines only, reviewed unless unreviewed
    // vouchers count, with the flag filter.
    LedgerSelection Selection() const;
};

// The month and date of the latest opening row (ye '0') of the request's account, read as one
// text joined by the engine's concatenation; false when there is none.
bool ReadOpeningDate(const CwBookRequest& request, QString& month, QString& date);

// Fills pages with the book's lines; their number.
int BuildBookPages(const CwBookRequest& request, CCwPageArray& pages);
// The opening line; 1 when there is one.
int BuildOpeningLine(const CwBookRequest& request, CCwPage& line);
int BuildDetailLines(const CwBookRequest& request, CCwPageArray& pages);
// The movement lines, not yet placed in pages (which tells the lower bound).
void QueryDetailLines(const CwBookRequest& request, const CCwPageArray& pages, CCwPageArray& lines);
// The ledger's one folding rule (CompactBookRows, dropZero as its auxDetail): rows without
// amounts removed, or the rows of one voucher line (same account, auxiliary codes and side)
// folded into the first. The remaining count.
int CollapseAuxiliaryLines(bool dropZero, QList<CQords>& rows);
// nColumns -1 for the standard layout, else the multi-column value count minus one.
int AddPeriodTotals(const CVrlMonth& calendar, int nColumns, CCwPageArray& pages, const CCwPageArray& lines);
int AddCarryForwardLine(const CwBookRequest& request, CCwPageArray& pages);
// Whether the active book's filters let the row through (text contained, amount within the
// bounds with the zero tolerance).
bool PassesActiveFilter(const CwBookRequest& request, const CQords& row);
// The lower and upper period bounds that the month and detail queries share, as the period of
// the selection: the lower one from the request, or else from the first page line.
void SetCwPeriodRange(const CwBookRequest& request, const CCwPageArray& pages, bool fromRequest, LedgerSelection& s);
// The movement lines of the book (the standard and the multi-column layout alike): the
// request's rows within the period bounds in the order of the book, the counter-account rows
// for the cash receipts book, folded by the ledger's one rule. Their count (none when they
// cannot be read).
int SelectCwDetailRows(const CwBookRequest& request, const CCwPageArray& pages, QList<CQords>& rows);
// The request's rows that make up an opening line: its opening rows and its movements before
// the line's date (8 digits, compared with T) or month (compared with TT); the opening rows
// alone when before is empty.
QString CwBroughtForwardCondition(const CwBookRequest& request, const QString& before);
// The request's opening rows dated on the day.
QString CwOpeningRowsOnCondition(const CwBookRequest& request, const QString& date);
// The request's movements within the period bounds of SetCwPeriodRange (lower bound from the
// first page line).
QString CwMovementsCondition(const CwBookRequest& request, const CCwPageArray& pages);

// ---- Counter-account rows ----
// The rows of the pattern's accounts (KNO: ";"-separated patterns) replaced by the lines on
// the other side of their vouchers, carrying the matched line's direction and amount.
void BuildCounterAccountRows(CQodbs* db, CCwBill patterns, QList<CQords>& rows);
// The same on vouchers already loaded, each a list of its lines (for tests and callers that
// hold the lines).
void PairCounterAccountLines(const QString& patterns, QList<CQords> lines, QList<CQords>& out);
