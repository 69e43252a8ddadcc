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

// How a book lays its rows into pages: the kind of book and its period, the page format, the
// columns of a multi-column book and the filters of the active book. Which rows it reads is
// the book's LedgerSelection (CwBookSelection): its book, unit, account with auxiliary codes,
// review state and flag.
struct CwBookLayout {
    CQodbs* db = nullptr;
    int nKind = QoBookStandard; // QoBookKind
    bool bSummary = false;    // one line per month
    int nFormat = 0;          // page format 0-6
    bool bByPeriod = false;
    bool bKeepAuxLines = false;
    QString sYear;
    QString sMonths[2];
    QString sDays[2];
    QList<CQords>* columns = nullptr; // multi-column book only
    int nColumnOption = -1;
    const CVrlMonth* calendar = nullptr;
    QString sTextFilter;
    QString sAmountRange[2];

    // The active book with a text filter or an amount bound has no opening line.
    bool HasActiveFilter() const;
};

// The rows of a book of the kind: the account's in its unit, plain lines only, reviewed unless
// unreviewed vouchers count, with the flag filter (the cashier book's reconciliation state; the
// cash-flow records carry no flag).
LedgerSelection CwBookSelection(int nBook, int nKind, int flagFilter, const CCwBill& account, bool withUnreviewed);

// The month and date of the latest opening row (ye '0') of the book's rows, read as one text
// joined by the engine's concatenation; false when there is none.
bool ReadOpeningDate(const LedgerSelection& selection, const CwBookLayout& layout, QString& month, QString& date);

// Fills pages with the lines of the selected rows laid out as the layout says; their number.
int BuildBookPages(const LedgerSelection& selection, const CwBookLayout& layout, CCwPageArray& pages);
// The opening line; 1 when there is one.
int BuildOpeningLine(const LedgerSelection& selection, const CwBookLayout& layout, CCwPage& line);
int BuildDetailLines(const LedgerSelection& selection, const CwBookLayout& layout, CCwPageArray& pages);
// The movement lines, not yet placed in pages (which tells the lower bound).
void QueryDetailLines(const LedgerSelection& selection, const CwBookLayout& layout, const CCwPageArray& pages,
                      CCwPageArray& lines);
// The ledger's one folding rule (CompactBookRows, dropZero as its auxDetail): rows without
// amounts removed, or the rows of one voucher line (same account, auxiliary codes and side)
// folded into the first. The remaining count.
int CollapseAuxiliaryLines(bool dropZero, QList<CQords>& rows);
// nColumns -1 for the standard layout, else the multi-column value count minus one.
int AddPeriodTotals(const CVrlMonth& calendar, int nColumns, CCwPageArray& pages, const CCwPageArray& lines);
int AddCarryForwardLine(const LedgerSelection& selection, const CwBookLayout& layout, CCwPageArray& pages);
// Whether the active book's filters let the row through (text contained, amount within the
// bounds with the zero tolerance).
bool PassesActiveFilter(const CwBookLayout& layout, const CQords& row);
// The lower and upper period bounds that the month and detail queries share, as the period of
// the selection: the lower one from the layout, or else from the first page line.
void SetCwPeriodRange(const CwBookLayout& layout, const CCwPageArray& pages, bool fromLayout, LedgerSelection& s);
// The movement lines of the book (the standard and the multi-column layout alike): the
// selected rows within the period bounds in the order of the book, the counter-account rows
// for the cash receipts book, folded by the ledger's one rule. Their count (none when they
// cannot be read).
int SelectCwDetailRows(const LedgerSelection& selection, const CwBookLayout& layout, const CCwPageArray& pages,
                       QList<CQords>& rows);
// The selected rows that make up an opening line: the opening rows and the movements before
// the line's date (8 digits, compared with T) or month (compared with TT); the opening rows
// alone when before is empty.
QString CwBroughtForwardCondition(const LedgerSelection& selection, const QString& before);
// The selected opening rows dated on the day.
QString CwOpeningRowsOnCondition(const LedgerSelection& selection, const QString& date);
// The selected movements within the period bounds of SetCwPeriodRange (lower bound from the
// first page line).
QString CwMovementsCondition(const LedgerSelection& selection, const CwBookLayout& layout, const CCwPageArray& pages);
// The ledger table of the book (the cash-flow records for the cash-flow book).
QString CwBookTableName(const LedgerSelection& selection, const CwBookLayout& layout);

// ---- Counter-account rows ----
// The rows of the pattern's accounts (KNO: ";"-separated patterns) replaced by the lines on
// the other side of their vouchers, carrying the matched line's direction and amount.
void BuildCounterAccountRows(CQodbs* db, CCwBill patterns, QList<CQords>& rows);
// The same on vouchers already loaded, each a list of its lines (for tests and callers that
// hold the lines).
void PairCounterAccountLines(const QString& patterns, QList<CQords> lines, QList<CQords>& out);
