/*
 * Turns SQL sums or single ledger rows into CCwPage lines for the month-summary and multi-column
 * books, then has totals and a carry-forward line added to pages. In a multi-column line, value i
 * belongs to columns[i] and the last value holds the sum, so the column list and the lines must
 * change together. An opening line has to stand first in pages before the month lines are built,
 * because the running total starts from pages.first(). FinishMultiColumnColumns needs the finished
 * lines, as it judges a column by its amounts on all of them.
 */
#include "books/pages/MonthPages.h"

#include "codetables/CQodw.h"
#include "codetables/CVrlMonth.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/NumberText.h"

#include <cmath>

namespace {

// The ledger column the columns of a multi-column book are matched on.
QString keyColumn(int option)
{
    if (option >= 0)
        return QStringLiteral("K%1").arg(option);
    return option == -1 ? QStringLiteral("KNO") : QStringLiteral("HDO");
}

// The place in a CCwBill row of the field that keyColumn names in SQL. Both must map an option to
// the same field, or detail rows and SQL sums would land in different columns.
int keyPosition(int option)
{
    if (option >= 0)
        return CCwBill::ColAux0 + option;
    return option == -1 ? CCwBill::ColAccount : CCwBill::ColUnit;
}

// The first column whose code begins the key; -1 for none.
// The balance direction of a column record (its "F"); 1 when it has none.
int columnDirection(const CQords& column)
{
    const int pos = column.FindColumnByName(QStringLiteral("F"));
    return pos >= 0 ? column.GetLong(pos) : 1;
}

// Matches by prefix, so a sub-account falls into its parent's column: key 10020101 goes to column
// 100201. The first hit wins, so list order decides where one column's code begins another's.
int matchColumn(const QList<CQords>& columns, const QString& key)
{
    for (int i = 0; i < columns.size(); ++i) {
        if (key.startsWith(columns.at(i).GetCode()))
            return i;
    }
    return -1;
}

// Without columns in the layout this refers to a static empty list, so callers need no null check;
// otherwise the reference is to the layout's own list.
const QList<CQords>& columnsOf(const CwBookLayout& layout)
{
    static const QList<CQords> none;
    return layout.columns ? *layout.columns : none;
}

} // namespace

int BuildMonthSummaryLines(const LedgerSelection& selection, const CwBookLayout& layout, CCwPageArray& pages)
{
    QString sql = QStringLiteral("Select ");
    // With F 1 or -1 the two passes split the sums by side: a row of 100 with F=1 adds
    // 0.5*(1+1)*100 = 100 to the plus sum and 0 to the minus sum.
    for (QChar sign : {QChar(u'+'), QChar(u'-')}) {
        for (const char* col : {"NU", "WB", "MY"})
            sql += QStringLiteral("0.5*Sum((1%1F)*%2),").arg(sign).arg(QLatin1String(col));
    }
    sql += QStringLiteral("rtrim(TT) From %1 Where %2").arg(CwBookTableName(selection, layout), CwMovementsCondition(selection, layout, pages));
    sql += QStringLiteral(" GROUP BY TT ORDER BY TT");
    QStringList cols[7];
    const int n = layout.db->QueryColumns(sql, cols, 7);
    if (n < 0)
        return -1;
    CCwPageArray months;
    for (int i = 0; i < n; ++i) {
        CCwPage line(CwStandardAmounts);
        line.sTT = cols[6].at(i);
        // Follows the order of the select list: NU, WB, MY of the plus side, then of the minus
        // side. UpdatePrices has to wait until all six are set.
        const int positions[6] = {0, 2, 4, 5, 7, 9};
        for (int k = 0; k < 6; ++k)
            line.Set(positions[k], cols[k].at(i).toDouble());
        line.UpdatePrices();
        months << line;
    }
    CVrlMonth own(layout.db, selection.book, layout.sYear);
    AppendMonthTotals(layout.calendar ? *layout.calendar : own, -1, pages, months);
    AddCarryForwardLine(selection, layout, pages);
    return int(pages.size());
}

// Takes monthLines by value and completes that copy. The lines must come sorted by period, since a
// new year is noticed only by comparing the first four characters with the month before.
int AppendMonthTotals(const CVrlMonth& calendar, int nColumns, CCwPageArray& pages, CCwPageArray monthLines)
{
    CCwPage running(nColumns < 0 ? CwStandardAmounts : nColumns + 1);
    // Seeds the total with the opening amounts. Clearing sTT afterwards makes the first month
    // count as a new year, so in the standard layout groups 0 and 1 start afresh while the other
    // amounts stay.
    if (!pages.isEmpty())
        running = pages.first();
    running.sTT.clear();
    int inYear = 0;
    for (CCwPage& month : monthLines) {
        if (month.sTT.left(4) != running.sTT.left(4)) {
            inYear = 0;
            if (nColumns < 0)
                CCwPage::ClearGroups(running, {0, 1});
        }
        running.sTT = month.sTT;
        month.sT = calendar.GetPeriodDate(month.sTT, true);
        running.sT = month.sT;
        month.sMRY = QStringLiteral("    本月合计");
        running.sMRY = QStringLiteral("    本年累计");
        if (nColumns < 0) {
            running.Accumulate(month);
            CCwPage::CopyColumns(month, running, {10, 11, 12, 13, 14});
        } else {
            running.AddAll(month);
        }
        month.nLineType = CwLineMonthTotal;
        running.nLineType = CwLineYearTotal;
        pages << month;
        // In the standard layout the year total is left out after a year's first month: months
        // 202301 and 202302 give three lines, not four. A multi-column book gets it after each
        // month.
        if (nColumns > 0 || inYear > 0)
            pages << running;
        ++inYear;
    }
    return int(pages.size());
}

// Returns 0 under an active filter, without an opening date, on a failed query, or when no sum
// matches a column; line may be partly filled by then.
int BuildMultiColumnOpening(const LedgerSelection& selection, const CwBookLayout& layout, CCwPage& line)
{
    if (layout.HasActiveFilter())
        return 0;
    const QList<CQords>& columns = columnsOf(layout);
    line.Reset(int(columns.size()) + 1);
    CQodbs* db = layout.db;
    const QString table = CwBookTableName(selection, layout);
    const bool byDays = !layout.sDays[0].isEmpty();
    CVrlMonth own(db, selection.book, layout.sYear);
    const CVrlMonth& calendar = layout.calendar ? *layout.calendar : own;
    // A period start takes its date from the calendar, a day start takes its period from the date,
    // and without a period ReadOpeningDate supplies both.
    if (layout.bByPeriod && !byDays) {
        line.sTT = layout.sYear + layout.sMonths[0];
        line.sT = calendar.GetPeriodDate(line.sTT, false);
    } else if (layout.bByPeriod) {
        line.sT = layout.sYear + layout.sMonths[0] + layout.sDays[0];
        line.sTT = calendar.GetPeriodOfDate(line.sT);
    } else if (!ReadOpeningDate(selection, layout, line.sTT, line.sT)) {
        return 0;
    }
    line.sMRY = QStringLiteral("    %1初余额").arg(line.sTT.mid(4) == QLatin1String("01") ? QStringLiteral("年") : QStringLiteral("期"));
    const bool atStart = StrToInt(line.sTT.left(4)) == GetStartYear()
        && (byDays ? line.sT == calendar.GetPeriodDate(line.sTT, false) : line.sTT.mid(4) == QLatin1String("01"));
    // At the start of the books a summary stored with the brought-forward rows replaces the
    // caption built above; an empty result keeps that caption.
    if (atStart) {
        const QString stored = db->GetText(QStringLiteral("max(MRY) From %1 Where %2").arg(table, CwBroughtForwardCondition(selection, QString())));
        if (!stored.isEmpty())
            line.sMRY = stored;
    }
    const QString key = keyColumn(layout.nColumnOption);
    const QString sql = QStringLiteral("Select sum(F*MY),rtrim(%1) From %2 Where %3 Group By %1")
                            .arg(key, table, CwBroughtForwardCondition(selection, byDays ? line.sT : line.sTT));
    QStringList cols[2];
    const int n = db->QueryColumns(sql, cols, 2);
    if (n < 0)
        return 0;
    bool matched = false;
    for (int i = 0; i < n; ++i) {
        const int c = matchColumn(columns, cols[1].at(i));
        if (c < 0)
            continue;
        // Adds instead of setting, because several keys can share one column.
        line.Set(c, line.At(c) + cols[0].at(i).toDouble());
        matched = true;
    }
    line.SumToLast();
    // Must follow SumToLast: receipts show only the total brought forward, which is summed from
    // the columns cleared here.
    if (layout.nKind == QoBookCashReceipts) {
        for (int c = 0; c + 1 < line.Count(); ++c)
            line.Set(c, 0.0);
    }
    return matched ? 1 : 0;
}

int BuildMultiColumnDetailLines(const LedgerSelection& selection, const CwBookLayout& layout, CCwPageArray& pages)
{
    const QList<CQords>& columns = columnsOf(layout);
    QList<CQords> rows;
    SelectCwDetailRows(selection, layout, pages, rows);
    const bool severalUnits = !CheckLeafUnit(selection.unit, layout.db);
    const int keyPos = keyPosition(layout.nColumnOption);
    CCwPageArray lines;
    for (CQords& row : rows) {
        if (!PassesActiveFilter(layout, row))
            continue;
        CCwPage line(int(columns.size()) + 1);
        const int c = matchColumn(columns, row.GetStr(keyPos));
        if (c < 0)
            continue;
        line.sT = row.GetStr(CCwBill::ColDate);
        line.sTT = row.GetStr(CCwBill::ColMonth);
        line.sCER = row.GetStr(CCwBill::ColNumber);
        if (selection.book == QoLedgerBook2 && row.GetStr(CCwBill::ColSource) != QLatin1String("0")
            && !row.GetStr(CCwBill::ColSource).isEmpty())
            line.sDH = CCwBill(row).GetDocumentNumberText();
        // Done before the summary is copied and compared below, so the unit text also counts when
        // rows are joined.
        if (severalUnits)
            row.GetStr(CCwBill::ColSummary) = QStringLiteral("%1 %2").arg(row.GetUnit(), row.GetStr(CCwBill::ColSummary));
        line.sMRY = row.GetStr(CCwBill::ColSummary);
        for (int k = 0; k < 3; ++k)
            line.sOPR[k] = row.GetStr(CCwBill::ColMaker + k);
        line.nBz = StrToInt(row.GetStr(CCwBill::ColFlag));
        line.Set(c, row.GetLong(CCwBill::ColDirection) * row.GetDouble(CCwBill::ColAmount));
        line.SumToLast();
        bool joined = false;
        // Puts the entries of one voucher side by side: 100 in column 0 and 40 in column 1 become
        // one line with the total 140. A second amount for a filled column starts a new line, so
        // neither is hidden in a sum.
        if (selection.book == QoLedgerBook1) {
            for (CCwPage& earlier : lines) {
                if (earlier.sTT == line.sTT && earlier.sCER == line.sCER && earlier.sMRY == line.sMRY
                    && std::fabs(earlier.At(c)) < kCwZero) {
                    earlier.AddAll(line);
                    joined = true;
                    break;
                }
            }
        }
        if (!joined)
            lines << line;
    }
    CVrlMonth own(layout.db, selection.book, layout.sYear);
    AddPeriodTotals(layout.calendar ? *layout.calendar : own, int(columns.size()), pages, lines);
    // The carry-forward line is built with the standard kind and format 6; a copy is changed
    // because the caller's layout is const.
    CwBookLayout carry(layout);
    carry.nKind = QoBookStandard;
    carry.nFormat = 6;
    AddCarryForwardLine(selection, carry, pages);
    return int(pages.size());
}

int BuildMultiColumnMonthLines(const LedgerSelection& selection, const CwBookLayout& layout, CCwPageArray& pages)
{
    const QList<CQords>& columns = columnsOf(layout);
    const QString key = keyColumn(layout.nColumnOption);
    QString sql = QStringLiteral("Select Sum(F*MY),rtrim(TT),rtrim(%1) From %2 Where %3")
                      .arg(key, CwBookTableName(selection, layout), CwMovementsCondition(selection, layout, pages));
    sql += QStringLiteral(" Group By TT,%1 Order By TT").arg(key);
    QStringList cols[3];
    const int n = layout.db->QueryColumns(sql, cols, 3);
    if (n < 0)
        return -1;
    CCwPageArray months;
    for (int i = 0; i < n; ++i) {
        const int c = matchColumn(columns, cols[2].at(i));
        if (c < 0)
            continue;
        CCwPage line(int(columns.size()) + 1);
        line.Set(c, cols[0].at(i).toDouble());
        line.sTT = cols[1].at(i);
        line.SumToLast();
        bool joined = false;
        // The query groups by full key, so a month can return several rows. Sums of 30 for
        // 10020101 and 20 for 10020102 meet here as 50 under column 100201.
        for (CCwPage& month : months) {
            if (month.sTT == line.sTT) {
                month.AddAll(line);
                joined = true;
                break;
            }
        }
        if (!joined)
            months << line;
    }
    CVrlMonth own(layout.db, selection.book, layout.sYear);
    AppendMonthTotals(layout.calendar ? *layout.calendar : own, int(columns.size()), pages, months);
    CwBookLayout carry(layout);
    carry.nKind = QoBookStandard;
    carry.nFormat = 6;
    AddCarryForwardLine(selection, carry, pages);
    return int(pages.size());
}

int FinishMultiColumnColumns(QList<CQords>& columns, CCwPageArray& pages)
{
    for (int i = 0; i < columns.size();) {
        bool used = false;
        for (const CCwPage& line : std::as_const(pages))
            used = used || std::fabs(line.At(i)) > kCwZero;
        if (used) {
            ++i;
            continue;
        }
        // The index stays put after a removal, since the next column moves into its place. With no
        // lines at all, every column goes.
        columns.removeAt(i);
        for (CCwPage& line : pages) {
            if (i < line.arAmount.size())
                line.arAmount.removeAt(i);
        }
    }
    for (CCwPage& line : pages) {
        // Stops before the last value, so the total keeps its sign: -100 in a column with F=-1
        // becomes 100, while the total still counts it as -100. A second call would turn the
        // amounts back.
        for (int i = 0; i < columns.size(); ++i)
            line.Set(i, line.At(i) * columnDirection(columns.at(i)));
    }
    return int(pages.size());
}
