#pragma once

#include "cashflow/VoucherRange.h"
#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

class CQodbs;
class CQoQuestion;

// One stored link as the generation matches it: the account pattern (KNO, K0-K14, F of a
// ledger row), the item code and the direct treasury payment flag.
struct CQoCashFlowLink {
    CQords pattern;
    QString item;
    int hide = 0;
};

// The links in the table's order: class 0 (cash and cash equivalents) and class 1 (items).
struct CQoCashFlowLinks {
    QList<CQoCashFlowLink> cash;
    QList<CQoCashFlowLink> items;
};

// 1 with both kinds of links loaded; 0 when one kind is not set up ("没有设置现金和现金等价物
// 对应的会计科目！" or "没有设置现金流量项目对应的会计科目！" in the connection); -1 when the
// links cannot be read (the connection's error).
int LoadCashFlowLinks(CQodbs* db, CQoCashFlowLinks& links);
// The link the line posts to: the first match, replaced by a later one whose pattern lies
// within it (the most specific wins, between equal patterns the later). An item link also
// needs the line's direction. Null when none matches.
const CQoCashFlowLink* MatchCashFlowLink(const CQords& line, const QList<CQoCashFlowLink>& links, bool itemLinks);

// -1 when the items cannot be read, 0 without items, 1 when an item name holds "经营活动" (the
// enterprise list), 3 when none does (the list of administrative units).
int CountCashFlowItems(CQodbs* db);

// One row with the signed sums of the rows: F 1, MY, NU and WB Σ F × amount, codes and
// summary empty.
CQords SumLedgerRows(const QList<CQords>& rows);

// The records of one group of lines (one unit, or the whole voucher): each line on an item
// link gives a copy with the item code in KNO, the auxiliary codes empty and the direction
// turned (F × MY the cash flow, inflow positive); lines of budget accounts (class 7 and above)
// take no part. 0 with the reason in error when the lines do not balance, or when cash moves
// and a line is on no link. Without cash lines there are no records, except in a list of
// administrative units outside carry-forward vouchers, where direct treasury payments keep
// theirs and the outflows they paid.
int BuildGroupCashFlow(bool administrative, bool carryForward, const CQoCashFlowLinks& links,
                       const QList<CQords>& lines, QList<CQords>& records, double& netCash, QString& error);
// The same per internal unit when a voucher may hold several units (parameter 24 is 0), a
// unit's failure named by its "KNO(NA)" and "：\n" in front.
int BuildCashFlowByUnit(bool administrative, CQodbs* db, bool carryForward, const CQoCashFlowLinks& links,
                        const QList<CQords>& lines, QList<CQords>& records, double& netCash, QString& error);

// The cash-flow records of a voucher from its lines (with their account classes in LB); on
// success lines holds the records. While the links are not set up the result is acceptNoCash
// and there are no records; links that cannot be read fail. Without acceptNoCash a voucher
// without records fails ("此凭证不是收、付款凭证！"). 1, or 0 with the reason in the
// connection.
int BuildVoucherCashFlow(CQodbs* db, bool acceptNoCash, bool carryForward, QList<CQords>& lines,
                         double* netCash = nullptr);

// Whether the texts (a column's values as a select returns them) are all one value as stored,
// or all missing; true for none.
bool IsOneStoredValue(const QStringList& values);

// The distinct rows of the columns of the range's lines (rangeOfB names the book B), one list
// a column in cols (as many as columns): their count, or -1 on a database failure.
int ReadDistinctLineColumns(CQodbs* db, const QString& rangeOfB, const QStringList& columns, QList<QStringList>& cols);

// Deletes the records of the range from the records table of the book (QoLedgerCashFlow or
// QoLedgerDifference), inside the caller's transaction: 1, or -1 on a database failure.
int DeleteRangeRecords(CQodbs* db, int book, const CQoVoucherRange& range);

// A statement's condition that the text column ends in a blank a record's reading drops (every
// blank of the basic plane), and its value as the reading gives it (a missing text empty, the
// blanks at its end dropped): a value that ends in one is read, and so written, without it.
QString EndsInReadBlank(const QString& column);
QString ReadTextOf(const QString& column);

// Runs an Insert ... Select that writes the records of a whole range (true when it ran). On a
// server, its joins are hash joins for that statement: the planner otherwise looks each of the
// range's lines or vouchers up by index, one after another, which measured about half again as
// long as hashing both sides once (a year of 20,000 vouchers: 120 against 90 ms for the
// cash-flow records, 190 against 140 for the difference records). The caller hands it only
// statements whose joined tables are the range's own rows, or hardly more.
bool ExecuteRangeInsert(CQodbs* db, const QString& sql);

// Rebuilds the records of every voucher of the range, in one transaction from the deletion of
// the old records to the log line. The operator's consent is a question left in question: the
// first run raises it and returns 0, a run with it granted does the work. Vouchers that cannot
// be generated keep no records; the others keep their new ones. Nothing is shown: report
// receives what the operator is to be told (empty while the question waits): how many
// vouchers got their records, the list of those that could not, or the refusal, which is also
// the connection's error. 1 when every voucher got its records.
int RegenerateCashFlowRecords(CQodbs* db, const CQoVoucherRange& range, CQoQuestion& question, QString* report);

// The records of every voucher of the range as the voucher alone gives them, in the order of
// the vouchers (unit, month, number), ready to be stored; failed lists the vouchers that
// cannot be generated as the regeneration reports them. 1, or 0 with the reason in the
// connection. RegenerateCashFlowRecords writes the same records.
int BuildRangeCashFlowRecords(CQodbs* db, const CQoVoucherRange& range, QList<CQords>& rows, QString& failed);

// The stored records of the vouchers of the headers (unit, month, number), in header order,
// appended to out; 1, or 0 when a selection fails.
int CollectVoucherCashFlowRecords(CQodbs* db, const QList<CQords>& headers, QList<CQords>& out);

// The stored records of the voucher into out, compared with those its lines give now: 1 the
// same (also when they cannot be built), 2 different, 0 when the voucher cannot be read.
int CheckVoucherCashFlow(CQodbs* db, const QString& unit, const QString& month, const QString& number,
                         QList<CQords>& out);
