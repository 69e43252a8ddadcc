#pragma once

#include "budget/CYsZb.h"

#include <QList>
#include <QString>
#include <QStringList>

class CQodbs;

// One line of an indicator ledger: an indicator row with the amount values of the ledger's
// amount columns. Three roles: a detail line has a 单号 (DH); a heading has none and holds
// an item code in the row group's column with its indented code and name for display; a
// total has none and a label in MRY.
struct CZbLedgerLine {
    CYsZb row;
    QList<double> values;
    QString indentedCode;
    QString indentedName;

    bool IsDetail() const { return !row.GetStr(CCwBill::ColDocument).isEmpty(); }
};
using CZbLedgerLines = QList<CZbLedgerLine>;

// The amount columns of the general ledger, in order.
enum {
    ZbGeneralOwnAllotted,   // 已分本级
    ZbGeneralUpperAllotted, // 已分上级
    ZbGeneralAllotted,      // 已分合计
    ZbGeneralOwnPending,    // 本级待分
    ZbGeneralUpperPending,  // 上级待分
    ZbGeneralPending,       // 待分合计
    ZbGeneralTotal,         // 指标合计
    ZbGeneralValues
};
// Of the pending and upper-level ledgers: 原指标, 已分指标, 待分数.
enum { ZbPendingSource, ZbPendingAllotted, ZbPendingRest, ZbPendingValues };
// Of the three-column ledger: 本级指标, 上级指标, 余额.
enum { ZbThreeOwn, ZbThreeUpper, ZbThreeBalance, ZbThreeValues };

// Whether an item code passes the code filter: a prefix, or a pattern with "?" and "*".
bool MatchesItemFilter(const QString& itemCode, const QString& code);

// "%s%d" of WNZ and WNO, "" without a word: the 文号 column of the ledgers.
void ShortenDocumentNumber(CYsZb& row);
// The short document number, then the amounts of the general ledger or of the pending one.
void AddGeneralAmounts(CZbLedgerLine& line);
void AddPendingAmounts(CZbLedgerLine& line);

// Headings for the items of the row group g of the lines (ordered by that item), each above
// the first line of its item, and for their parents up to the level under the code filter
// (up to the top without filter). A repeated item, 文号 and budget unit are printed once.
// items: the group's items at and under the code, in code order.
void InsertItemHeadings(int g, const QList<CQords>& items, const QString& code, CZbLedgerLines& lines);
// Adds the detail lines into the headings above them, and leaf headings into their parents.
void RollUpHeadings(int g, CZbLedgerLines& lines);
// "    本年合计" with the sum of the detail lines, after a non-empty ledger.
void AppendYearTotal(CZbLedgerLines& lines);

// The ledgers. Each returns -1 when a select fails (the error stays in the connection and
// the lines empty), 0 when nothing is selected, else the number of lines.
int QueryGeneralLedger(CQodbs* db, const QString& unit, const QString& period, int g, const QString& code,
                       const QString& dept, const QList<CQords>& items, CZbLedgerLines& lines);
// digit 2: this level's reserve (22 with its 32 distributions); 3: the upper level's special
// funds (23 with 33), narrowed to one 文号 by wnz and wno (wno < 0: any number).
int QueryPendingLedger(CQodbs* db, const QString& unit, const QString& period, int digit, int g,
                       const QString& code, const QString& dept, const QString& wnz, int wno, bool withDistributions,
                       const QList<CQords>& items, CZbLedgerLines& lines);
// The upper level's special funds, each document's item followed by every distribution made
// from it, whatever the month.
int QueryUpperLedger(CQodbs* db, const QString& unit, const QString& period, int g, const QString& code,
                     const QString& dept, const QString& wnz, int wno, const QList<CQords>& items,
                     CZbLedgerLines& lines);
// Date order with a running balance, "    本月合计" and "    本年累计" lines.
int QueryThreeColumnLedger(CQodbs* db, const QString& unit, const QString& period, int g, const QString& code,
                           const QString& budgetUnit, bool allotted, bool ownPending, bool upperPending,
                           CZbLedgerLines& lines);
// One budget unit's distributions by the row group's items, one value per column pattern
// list of the column group (an empty list takes every row).
int QueryUnitLedger(CQodbs* db, const QString& unit, const QString& period, int rowGroup, int columnGroup,
                    const QString& budgetUnit, const QStringList& columnPatterns, const QList<CQords>& items,
                    CZbLedgerLines& lines);
