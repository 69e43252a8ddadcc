#pragma once

#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"

#include <QList>
#include <QString>
#include <QStringList>

class CQodbs;

// The key columns of a ledger row, numbered 0 to 16: 0 to 14 the auxiliary codes K0 to K14,
// 15 the account KNO, 16 the unit HDO.
inline constexpr int kQoKeyColumns = 17;
inline constexpr int kQoKeyAccount = 15;
inline constexpr int kQoKeyUnit = 16;

// "K%d" for 0 to 14, "KNO" for 15, "HDO" for 16 and above.
QString GetKeyColumnName(int index);
// The position of a key column in a ledger row.
int KeyColumnPosition(int index);

// The include and exclude patterns of a table: in each row the text of a key column lists
// codes separated by ";" (a code matches itself and the codes that begin with it); an empty
// text sets no condition.
struct CQoKeyPatterns {
    CCwBill include;
    CCwBill exclude;
};

// The filter a summary table, its rows and its columns share.
struct CQoSummaryFilter {
    int book = 1;
    QString unit;            // with its sub-units
    CQoKeyPatterns patterns;
    bool includeUnreviewed = false;
    int flag = -1;           // the carry-forward flag; -1 any
    QList<int> keyOrder;     // the key columns of the row key in order of use; -1 unused
    int extraKey = -1;       // a further key column that must not be empty; -1 none
    CQoBookFilter options;   // voucher class, related units and opening rows
    // The months ("yyyymm", both included) the rows must lie in; an empty bound bounds nothing.
    QString monthFrom;
    QString monthTo;
};

// The rows of a book: the pattern's account and auxiliary codes (beginnings, or whole codes)
// in the unit with its sub-units, of the voucher class (-1 any); in the accounting book the
// reviewed ones unless unreviewed count, of the flag (-1 any); in the cashier book those of
// the reconciliation state (any other number: the book's own rows).
LedgerSelection BookSelection(int book, const QString& unit, const CCwBill& pattern, bool mainByPrefix, bool auxByPrefix,
                              int flag, int reconcileMode, bool includeUnreviewed, int voucherClass);
// The condition of BookSelection (without "Where ").
QString BuildBookFilter(int book, const QString& unit, CCwBill pattern, bool mainByPrefix, bool auxByPrefix, int flag,
                        int reconcileMode, bool includeUnreviewed, int voucherClass);
// BuildBookFilter with prefix matching and voucher class 0 (no internal-transaction rows).
QString BuildBookCondition(int book, const QString& unit, int flag, int reconcileMode, const CCwBill& pattern,
                           bool includeUnreviewed);
// The rows of a summary table: its patterns ("?" any one character), the first key of its
// order and the extra key present, its months, unit, review, flag and options; the cashier
// book's own rows.
LedgerSelection SummarySelection(const CQoSummaryFilter& filter);
// Its condition (without "Where ").
QString BuildSummaryFilter(const CQoSummaryFilter& filter);

// The amount in the money unit of a report: type 0 to 2 decimals, 1 whole units, 2 to 6 in
// hundreds, thousands, ten thousands, millions and hundred millions; halves away from zero.
double ScaleAmount(double amount, int type);

// The amounts of a summary table: per result line and amount kind (money, quantity, foreign)
// one entry of seven numbers (balance, period debit and credit, year-to-end debit and credit,
// whole-year debit and credit) and 21 texts (the 17 key texts, bz, the kind, the book digit and
// the year code).
struct CQoPeriodAmounts {
    QStringList texts[21];
    QList<double> numbers[7];
    int Count() const { return int(numbers[0].size()); }
};

// The amount kinds of a summary query, as bits.
enum : int {
    QoMeasureMoney = 1,
    QoMeasureQuantity = 2,
    QoMeasureForeign = 4,
    QoMeasureAll = 7,
};

// The scopes of the turnovers of a summary query, as bits: the period, the year to the end of
// the period, the whole year.
enum : int {
    QoScopePeriod = 1,
    QoScopeToEnd = 2,
    QoScopeYear = 4,
    QoScopeAll = 7,
};

// The options of the amounts: balanceFlag nonzero reads from the first ledger row on, zero the
// movements from the period's lower bound; rangeMode 0, 1 or 2; measures the amount kinds
// summed (the others give no entries); scopes the turnovers summed. The turnovers of the other
// scopes read as zero, but a group with a nonzero line in them still gives its entry, so that
// which groups have amounts does not depend on the scopes read.
struct CQoAmountOptions {
    int balanceFlag = 1;
    int rangeMode = 0;
    int measures = QoMeasureAll;
    int scopes = QoScopeAll;
};

// The accounts (keyColumn -1 or 15), units (-2 or 16) or auxiliary subjects of group 0 to 14
// that the patterns select, parents of included codes with them, in code order; rows at or
// beyond the level limit (not negative) are left out. Rows other than accounts get direction 1.
// The number of rows, -1 when they cannot be read.
int SelectAccountsByPattern(CQodbs* db, int accountType, int arrange, bool withSubUnits, const QString& unit,
                            const CQoKeyPatterns& patterns, int keyColumn, int levelLimit, QList<CQords>& rows);
// The distinct values of the key column among the rows the filter selects; the number of
// values, negative when the query fails.
int SelectDistinctKeyValues(CQodbs* db, const CQoSummaryFilter& filter, int keyColumn, QStringList& values);
// The codes of the rows the patterns select that occur in the ledger (leaves only unless all
// levels are asked); their number, -1 for a negative key column or a failed query.
int SelectUsedKeyRows(CQodbs* db, const CQoSummaryFilter& filter, int keyColumn, int levelLimit, bool allLevels,
                      QStringList& codes);
// The column rows of a distribution table, with "合计" rows before the children of a parent
// that has two or more of them when totals are asked; the number of rows, -1 for a negative
// key column.
int BuildDistributionColumns(CQodbs* db, const CQoSummaryFilter& filter, int keyColumn, int levelLimit, bool usedOnly,
                             bool withTotals, QList<CQords>& rows);
// The balance direction of a group of rows: their common direction, else that of the row or
// account the codes have in common; 0 when none tells.
int GetGroupBalanceDirection(CQodbs* db, int accountType, const QString& unit, const QList<CQords>& rows);
// The text of a chosen grouping: the descriptors' names (column 4; the letter 'A' + index
// when the descriptor has no code) with "(level)", separated by ",".
QString FormatKeyColumnsText(const QList<CQords>& descriptors, const QList<int>& indexes, const QList<int>& levels);

// The movement rows of the selection in the order of a book's lines (SelectLedgerLines),
// compacted (CompactBookRows), appended to out. The number of rows in out, or -1 when they
// cannot be read (out unchanged).
int SelectDetailRows(CQodbs* db, const LedgerSelection& selection, int group, bool auxDetail, QList<CQords>& out);
// The rows of the selection in the order of a book's lines: date, unit, voucher number and
// line in the accounting book; date, unit, line and codes in the cashier book. group 1 reads
// the cash-flow records. The count, or -1 when they cannot be read.
int SelectLedgerLines(CQodbs* db, const LedgerSelection& selection, int group, QList<CQords>& rows);
// The opening balance of every unit and account (and auxiliary codes with auxDetail) of the
// movements' selection in front of the rows of out, in code order: the book's own rows of its
// unit and codes whatever their review state or flag, brought forward to the selection's lower
// period bound (without one: the opening rows only), its amount bounds applied to each group's
// balance. DZ 3, the balance unsigned in MY with its side in F (0 within 1e-7 of zero), the
// summary "期初余额", "年初余额" (from the month 01) or, without a lower bound, "最初余额"
// with the earliest date of the group. The number of rows in out, or -1 when the balances
// cannot be read (out unchanged).
int QueryOpeningBalances(CQodbs* db, const LedgerSelection& movements, bool auxDetail, QList<CQords>& out);
// With auxDetail the rows whose MY, NU and WB are all within 1e-7 of zero go; without it a
// later row that carries auxiliary codes and has the same HDO, TT, CER, KNO, auxiliary codes
// and F as an earlier one is added into that one and goes: the kept row reads the main-line
// summary (MRYCK) when the folded row has one, else keeps its own or takes the folded one's.
// Rows of other auxiliary codes stay apart, so a line never shows a subject it does not hold
// alone. Every book folds its rows by this one rule.
void CompactBookRows(bool auxDetail, QList<CQords>& rows);
