#pragma once

#include "books/analysis/CkCaculate.h"
#include "foundation/records/CQords.h"
#include "ledger/LedgerQueries.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class CQodbs;

// The coded records of one row key, in the layout of the chart: 0 unit, 1 level, 2 code,
// 3 parent code, 4 name, 5 direction.
using CCkKeyRecords = QList<CQords>;
using CCkKeyCodes = std::array<QString, kCkHiddenCells>;

// True when some amount row belongs to the codes: at every used row key from the deepest
// non-empty one up, an empty code needs an empty key and a code needs a key that begins with
// it (or, leading by account classes, the class letter at row key 0). False without codes.
// With an index of the amounts only the rows it finds under the code at row key 0 are read.
bool KeyHasAmounts(const CCkReportContext& report, const CCkKeyCodes& codes, const CQoPeriodAmounts& amounts,
                   const CCkAmountIndex* index = nullptr);

// The load state of the rows: where the key columns stand among the shown cells.
struct CCkRowLayout {
    int shownCount = 0;
    int namePos = -1;                              // the common name column (class-led rows)
    std::array<int, kCkRowKeys> codePos;           // per group, the code column
    std::array<std::array<int, 4>, kCkRowKeys> levelPos; // per group, identifiers 11 + 5g + k
    bool classLed = false;                         // tree rows with indented names
    bool deleteEmpty = false;
    QString unit;                                  // the document's unit code

    CCkRowLayout()
    {
        codePos.fill(-1);
        for (auto& l : levelPos)
            l.fill(-1);
    }
};

// Builds the body rows of an analysis report from the coded records of each row key: each
// row its shown cells followed by 18 hidden cells (codes of row keys 0-16, the direction).
class CCkRowBuilder {
public:
    CCkRowBuilder(const CCkReportContext& report, const CCkRowLayout& layout, const QList<CCkKeyRecords>& lists,
                  const CQoPeriodAmounts& amounts);

    // The rows of row key level and, below each, of the deeper row keys.
    void BuildRows(int level, CCkKeyCodes& codes, std::array<int, kCkRowKeys>& levels);
    // Flat mode: keeps the deepest row of every branch with its code and name columns filled.
    void CompleteFlatRows();
    // The whole build: the rows, then in flat mode their completion.
    QList<QStringList> Build();
    // The index of the amounts by row key 0 the build reads, for the evaluation of the rows.
    const std::shared_ptr<const CCkAmountIndex>& AmountIndex() const { return m_index; }

    QList<QStringList> rows;

private:
    void FillKeyCells(int level, const CQords& record, int recordLevel, QStringList& row) const;
    // KeyHasAmounts of the codes, the rows under the codes at row keys 0 and 1 found by the
    // indexes.
    bool HasAmounts(const CCkKeyCodes& codes);

    const CCkReportContext& m_report;
    const CCkRowLayout& m_layout;
    const QList<CCkKeyRecords>& m_lists;
    const CQoPeriodAmounts& m_amounts;
    std::shared_ptr<const CCkAmountIndex> m_index; // the amounts by row key 0, for the test of empty rows
    CCkSubIndex m_under; // the rows of one code at row key 0 by their codes at row key 1
    // Of each list's records, read once rather than for every row above them: the level, and
    // for the accounts the direction's text.
    QList<QList<int>> m_levels;
    QList<QStringList> m_directions;
};

// Whether the row ends its branch: the last row, or one whose next row does not continue its
// codes at some used row key. False for a row without codes.
bool EndsBranch(const CCkReportContext& report, const QList<QStringList>& rows, int row, int shownCount);
// Deletes, from the last row up, the rows whose amounts are all zero and that end their branch;
// leading by account classes the class rows stay. isZero tells a row without amounts. The
// number of rows deleted.
int DeleteEmptyRows(const CCkReportContext& report, QList<QStringList>& rows, int shownCount,
                    const std::function<bool(int)>& isZero);

// Whether a row of a class-led table is already contained in an earlier row: its code at row
// key 0 begins with the code of an earlier row. An empty code is nobody's beginning, so rows
// without a code at row key 0 are never taken for nested ones.
bool IsNestedRow(const QList<QStringList>& rows, int row, int shownCount);

// The queries the formulas of a report need, from the collection records of its calculator:
// the query codes (ledger digit + 10 × year letter) in the order first met, whether a balance
// is asked (parameter 0), the widest scope (parameter 1), and the groups named by the codes.
// measures, the amount kinds to read (QoMeasure bits), and scopes, the turnovers to read
// (QoScope bits), are the calculator's to narrow.
struct CCkQueryPlan {
    QList<int> codes;
    int balance = 0;
    int scope = 0;
    int measures = QoMeasureAll;
    int scopes = QoScopeAll;
    std::array<int, kCkRowKeys> used;
    CCkQueryPlan() { used.fill(0); }
};
void PlanQueries(const QStringList& records, CCkQueryPlan& plan);

// The book of a ledger digit: 1 the cashier book 2, 5 and 6 the indicator books 4 and 5,
// anything else the accounting book 1.
int BookOfLedgerDigit(int digit);

// The amount rows of one query code: the current year's data file, or for a year before the
// data file's first year that year's own data file, opened on a second connection with the
// credentials of the first and closed after the query. Nothing when that file does not exist
// or cannot be opened. yearFileName gives the name of the data file of the year offset
// (negative), empty when there is none.
void QueryAmountsOfCode(CQodbs* db, int code, const CCkQueryPlan& plan, const CQoSummaryFilter& filter,
                        const QString& from, const QString& to, int moneyType,
                        const std::function<QString(int offset)>& yearFileName, CQoPeriodAmounts& out);
// The data file year (PY) and the first year (MM) of the open data file; false when they cannot
// be read.
bool ReadDataFileYears(CQodbs* db, int& year, int& firstYear);
// The name of the data file of the year offset beside the open one when it exists, else "".
QString FindYearDataFile(CQodbs* db, int offset);
