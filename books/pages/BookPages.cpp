/*
 * Turns selected ledger rows into the lines of an account book: the opening balance, the movements
 * with their running balance, month and year totals, and a closing line for the carry-over into
 * the next year. BuildBookPages drives the steps, which append to one page array in that order.
 * The order matters, because the first line of the array later supplies the lower period bound of
 * the movement queries and the starting balance of the totals. Format 6 branches off to separate
 * multi-column builders, except for the cash-flow book.
 */
#include "books/pages/BookPages.h"

#include "books/pages/BookAccounts.h"
#include "books/pages/MonthPages.h"

#include "accounts/CCwBz.h"
#include "codetables/CQodw.h"
#include "codetables/CVrlMonth.h"
#include "codetables/QosetServices.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/NumberText.h"
#include "ledger/LedgerQueries.h"

#include <cmath>

namespace {

// Two texts joined by the engine's concatenation (a bare "+" adds numbers on SQLite and is
// refused by PostgreSQL).
QString concatSql(const QString& a, const QString& b)
{
    return QStringLiteral("\a+(\b%1\a+\b%2\a+)\b").arg(a, b);
}

QString yearOf(const QString& text)
{
    return text.left(4);
}

} // namespace

bool ReadOpeningDate(const LedgerSelection& selection, const CwBookLayout& layout, QString& month, QString& date)
{
    // Month and date are joined before max() so that both come from the same row; two separate
    // maxima could mix two rows. The six-digit month is then cut off the front: "20240120240115"
    // gives month 202401 and date 20240115.
    const QString latest = layout.db->GetText(
        QStringLiteral("max(%1) From %2 Where %3")
            .arg(concatSql(QStringLiteral("rtrim(TT)"), QStringLiteral("rtrim(T)")), CwBookTableName(selection, layout),
                 CwBroughtForwardCondition(selection, QString())));
    if (latest.isEmpty())
        return false;
    month = latest.left(6);
    date = latest.mid(6);
    return true;
}

bool CwBookLayout::HasActiveFilter() const
{
    // The family test lets the cash receipts book (kind 11, last digit 1) use these filters as
    // well.
    return BookKindFamily(nKind) == QoBookActive
        && (!sTextFilter.isEmpty() || !sAmountRange[0].isEmpty() || !sAmountRange[1].isEmpty());
}

QString CwBookTableName(const LedgerSelection& selection, const CwBookLayout& layout)
{
    return CCwBill::GetBookTableName(false, selection.book, BookKindFamily(layout.nKind) == QoBookCashFlow ? 1 : 0);
}

LedgerSelection CwBookSelection(int nBook, int nKind, int flagFilter, const CCwBill& account, bool withUnreviewed)
{
    const int flag = BookKindFamily(nKind) == QoBookCashFlow ? -1 : flagFilter;
    return BookSelection(nBook, account.GetUnit(), account, true, true, flag, flag, withUnreviewed, 0);
}

int BuildBookPages(const LedgerSelection& selection, const CwBookLayout& given, CCwPageArray& pages)
{
    pages.clear();
    // Working on a copy lets the columns pointer be redirected to the local empty list when the
    // caller gave none, without touching the caller's layout. A list the caller did give is used
    // in place, so FinishMultiColumnColumns works on that same list.
    CwBookLayout layout(given);
    CCwPage blank(CwStandardAmounts);
    if (BookKindFamily(layout.nKind) <= QoBookActive && layout.nFormat == 6) {
        QList<CQords> none;
        QList<CQords>& columns = layout.columns ? *layout.columns : none;
        layout.columns = &columns;
        // One value more than there are columns, so three columns give four amounts; CCwPage takes
        // the last one as the balance in format 6.
        blank.Reset(int(columns.size()) + 1);
        if (BuildMultiColumnOpening(selection, layout, blank) == 1) {
            blank.nLineType = CwLineOpening;
            pages << blank;
        }
        if (layout.bSummary)
            BuildMultiColumnMonthLines(selection, layout, pages);
        else
            BuildMultiColumnDetailLines(selection, layout, pages);
        FinishMultiColumnColumns(columns, pages);
        return int(pages.size());
    }
    if (BuildOpeningLine(selection, layout, blank) == 1) {
        blank.nLineType = CwLineOpening;
        pages << blank;
    }
    if (layout.bSummary)
        BuildMonthSummaryLines(selection, layout, pages);
    else
        BuildDetailLines(selection, layout, pages);
    return int(pages.size());
}

int BuildOpeningLine(const LedgerSelection& selection, const CwBookLayout& layout, CCwPage& line)
{
    if (layout.HasActiveFilter())
        return 0;
    line.Reset(-1);
    CQodbs* db = layout.db;
    const QString table = CwBookTableName(selection, layout);
    const bool byDays = !layout.sDays[0].isEmpty();
    // A book by period starts where the layout says, by month or by day, and derives the other
    // text from it. Without a calendar, month 202403 gets the date 20240301, and day 20240315 gets
    // the month 202403. A book without a period starts at its latest opening row and has no
    // opening line when there is none.
    if (layout.bByPeriod) {
        if (!byDays) {
            line.sTT = layout.sYear + layout.sMonths[0];
            line.sT = layout.calendar ? layout.calendar->GetPeriodDate(line.sTT, false) : line.sTT + QStringLiteral("01");
        } else {
            line.sT = layout.sYear + layout.sMonths[0] + layout.sDays[0];
            line.sTT = layout.calendar ? layout.calendar->GetPeriodOfDate(line.sT) : line.sT.left(6);
        }
    } else if (!ReadOpeningDate(selection, layout, line.sTT, line.sT)) {
        return 0;
    }
    line.sMRY = QStringLiteral("    %1初余额").arg(line.sTT.mid(4, 2) == QLatin1String("01") ? QStringLiteral("年") : QStringLiteral("期"));
    // A text stored on an opening row of that date takes precedence over the generated one; if
    // several differ, max() picks the last in the database's text order.
    const QString stored =
        db->GetText(QStringLiteral("max(MRY) From %1 Where %2").arg(table, CwOpeningRowsOnCondition(selection, line.sT)));
    if (!stored.isEmpty())
        line.sMRY = stored;

    // Grouping by direction, ye and year keeps sides and years apart, since the balance needs them
    // all while the year-to-date figures need just the line's own year. With days given the
    // cut-off is the 8-digit date, otherwise the 6-digit month.
    const QString sql = QStringLiteral("Select F,sum(NU),sum(WB),sum(MY),rtrim(ye),\aMid\b(TT,1,4) From %1 "
                                       "Where %2 Group By ye,F,\aMid\b(TT,1,4)")
                            .arg(table, CwBroughtForwardCondition(selection, byDays ? line.sT : line.sTT));
    QStringList cols[6];
    const int n = db->QueryColumns(sql, cols, 6);
    if (n <= 0)
        return 0;
    for (int i = 0; i < n; ++i) {
        const int f = cols[0].at(i).trimmed().toInt();
        const double quantity = cols[1].at(i).toDouble();
        const double foreign = cols[2].at(i).toDouble();
        const double amount = cols[3].at(i).toDouble();
        // Movements of the line's year (ye other than '0') fill the debit group from 0 or the
        // credit group from 5, so that the year total later includes what was posted before the
        // period. The balance group takes in every row with its sign: an opening debit of 1000 and
        // a credit movement of 300 give credit 300 and balance 700.
        if (cols[4].at(i) != QLatin1String("0") && cols[5].at(i) == yearOf(line.sTT)) {
            const int s = f < 0 ? 5 : 0;
            line.Set(s, quantity);
            line.Set(s + 2, foreign);
            line.Set(s + 4, amount);
        }
        line.Set(10, line.At(10) + f * quantity);
        line.Set(12, line.At(12) + f * foreign);
        line.Set(14, line.At(14) + f * amount);
    }
    // Prices and rates are quotients of the sums, so they have to wait until the sums are
    // complete.
    line.UpdatePrices();
    return 1;
}

int BuildDetailLines(const LedgerSelection& selection, const CwBookLayout& layout, CCwPageArray& pages)
{
    // The movements go into a separate array, since AddPeriodTotals places them in pages itself,
    // interleaved with the totals. The carry-forward line comes last because it is judged by the
    // year and balance of the last line.
    CCwPageArray lines;
    QueryDetailLines(selection, layout, pages, lines);
    CVrlMonth calendar(layout.db, selection.book);
    AddPeriodTotals(layout.calendar ? *layout.calendar : calendar, -1, pages, lines);
    AddCarryForwardLine(selection, layout, pages);
    return int(pages.size());
}

bool PassesActiveFilter(const CwBookLayout& layout, const CQords& row)
{
    if (BookKindFamily(layout.nKind) != QoBookActive)
        return true;
    if (!layout.sTextFilter.isEmpty() && !row.GetStr(CCwBill::ColSummary).contains(layout.sTextFilter))
        return false;
    // Both bounds are inclusive, widened by kCwZero against binary rounding: with a lower bound of
    // 100, an amount of 100 passes and 99.99 does not. The amount is compared with its own sign,
    // without regard to the direction. An empty bound leaves that end open.
    const double my = row.GetDouble(CCwBill::ColAmount);
    if (!layout.sAmountRange[0].isEmpty() && my <= StrToDouble(layout.sAmountRange[0]) - kCwZero)
        return false;
    if (!layout.sAmountRange[1].isEmpty() && StrToDouble(layout.sAmountRange[1]) + kCwZero <= my)
        return false;
    return true;
}

void SetCwPeriodRange(const CwBookLayout& layout, const CCwPageArray& pages, bool fromLayout, LedgerSelection& s)
{
    const bool firstDays = !layout.sDays[0].isEmpty();
    s.from.clear();
    s.to.clear();
    // The bounds keep the length of their source: 202403 for months, 20240315 when days are given.
    // With neither the layout nor a page line to start from, the lower bound stays empty; the
    // upper one is set just for a book by period.
    if (fromLayout)
        s.from = layout.sYear + layout.sMonths[0] + (firstDays ? layout.sDays[0] : QString());
    else if (!pages.isEmpty())
        s.from = firstDays ? pages.first().sT : pages.first().sTT;
    if (layout.bByPeriod)
        s.to = layout.sYear + layout.sMonths[1] + layout.sDays[1];
}

QString CwBroughtForwardCondition(const LedgerSelection& selection, const QString& before)
{
    LedgerSelection s = selection;
    if (before.isEmpty()) {
        s.rows = LedgerSelection::Openings;
    } else {
        s.from = before;
        s.broughtForward = true;
    }
    return BuildLedgerWhere(s).Inline();
}

QString CwOpeningRowsOnCondition(const LedgerSelection& selection, const QString& date)
{
    LedgerSelection s = selection;
    s.rows = LedgerSelection::Openings;
    s.from = s.to = date;
    return BuildLedgerWhere(s).Inline();
}

QString CwMovementsCondition(const LedgerSelection& selection, const CwBookLayout& layout, const CCwPageArray& pages)
{
    LedgerSelection s = selection;
    s.rows = LedgerSelection::Movements;
    SetCwPeriodRange(layout, pages, false, s);
    return BuildLedgerWhere(s).Inline();
}

int SelectCwDetailRows(const LedgerSelection& selection, const CwBookLayout& layout, const CCwPageArray& pages,
                       QList<CQords>& rows)
{
    LedgerSelection s = selection;
    s.rows = LedgerSelection::Movements;
    // A filtered active book gets no opening line, so the page array is still empty and offers no
    // start; the lower bound then has to come from the layout.
    SetCwPeriodRange(layout, pages, layout.bByPeriod && layout.HasActiveFilter(), s);
    const int group = BookKindFamily(layout.nKind) == QoBookCashFlow ? 1 : 0;
    if (SelectLedgerLines(layout.db, s, group, rows) < 0)
        rows.clear();
    if (layout.nKind == QoBookCashReceipts) {
        // The counter lines are those of the accounts the book reads.
        CCwBill patterns;
        patterns.GetStr(CCwBill::ColAccount) = selection.include[LedgerSelection::KeyAccount];
        BuildCounterAccountRows(layout.db, patterns, rows);
    }
    // Folding follows the counter-account step, so it applies to the substituted rows. Books other
    // than QoLedgerBook1 pass dropZero as true whatever bKeepAuxLines says.
    CollapseAuxiliaryLines(layout.bKeepAuxLines || selection.book != QoLedgerBook1, rows);
    return int(rows.size());
}

void QueryDetailLines(const LedgerSelection& selection, const CwBookLayout& layout, const CCwPageArray& pages,
                      CCwPageArray& lines)
{
    QList<CQords> rows;
    SelectCwDetailRows(selection, layout, pages, rows);
    const bool parentUnit = !CheckLeafUnit(selection.unit, layout.db);
    // The text filter sees the summary as stored; if the unit were put in front first, a unit code
    // could match the filter. LoadFromRecord has to follow the prefix, because it copies the
    // summary, and precede the document number, because it overwrites sDH.
    for (CQords& row : rows) {
        if (!PassesActiveFilter(layout, row))
            continue;
        if (parentUnit)
            row.GetStr(CCwBill::ColSummary) = QStringLiteral("%1 %2").arg(row.GetUnit(), row.GetStr(CCwBill::ColSummary));
        CCwPage line(CwStandardAmounts);
        line.LoadFromRecord(row);
        if (selection.book == QoLedgerBook2)
            line.sDH = CCwBill(row).GetDocumentNumberText();
        lines << line;
    }
}

int CollapseAuxiliaryLines(bool dropZero, QList<CQords>& rows)
{
    CompactBookRows(dropZero, rows);
    return int(rows.size());
}

// Walks the movements with one spare pass at the end (i == n) that writes the last totals. At a
// change of month it first writes the totals of the finished month, then prepares both
// accumulators for the new one. Lines of one month must be adjacent, because a month that came
// back later would be totalled as a new one.
int AddPeriodTotals(const CVrlMonth& calendar, int nColumns, CCwPageArray& pages, const CCwPageArray& given)
{
    const bool standard = nColumns < 0;
    CCwPage year(standard ? CwStandardAmounts : nColumns + 1);
    // The opening line seeds both accumulators with its balance and its year-to-date sides;
    // without one they start from zero. Clearing sTT makes the first movement count as a new
    // month.
    if (!pages.isEmpty())
        year = pages.first();
    year.sTT.clear();
    CCwPage month(year);
    CCwPageArray lines(given);
    int monthLines = 0;
    int monthsOfYear = 0;
    const int n = int(lines.size());
    for (int i = 0; i <= n; ++i) {
        if (!(i < n && lines.at(i).sTT == month.sTT)) {
            month.nLineType = CwLineMonthTotal;
            year.nLineType = CwLineYearTotal;
            // A month with a single line gets no month total, which would repeat that line's
            // amounts. In the standard layout the year total also waits for the second month with
            // movements: one line in January gives neither total, three lines in February then
            // give both.
            if (monthLines > 1)
                pages << month;
            if (monthLines > 0 && (standard ? monthsOfYear > 1 : monthsOfYear > 0))
                pages << year;
            if (i == n)
                break;
            monthLines = 0;
            const QString& tt = lines.at(i).sTT;
            // The standard month total drops its debit and credit sides but keeps the running
            // balance; a multi-column one starts again from zero in all its values.
            if (standard) {
                CCwPage::ClearGroups(month, {0, 1});
            } else {
                month.arAmount.fill(0.0);
            }
            if (yearOf(tt) != yearOf(month.sTT)) {
                monthsOfYear = 0;
                if (standard)
                    CCwPage::ClearGroups(year, {0, 1});
            }
            year.sTT = tt;
            month.sTT = tt;
            year.sT = calendar.GetPeriodDate(tt, true);
            month.sT = year.sT;
            month.sMRY = QStringLiteral("    本月合计");
            year.sMRY = QStringLiteral("    本年累计");
            ++monthsOfYear;
        }
        CCwPage& line = lines[i];
        if (standard) {
            month.Accumulate(line);
            year.Accumulate(line);
            // The movement shows the balance reached after it, price and rate included. It is read
            // from the year accumulator, so Accumulate has to run first.
            for (int k = 10; k <= 14; ++k)
                line.Set(k, year.At(k));
        } else {
            year.AddAll(line);
            month.AddAll(line);
        }
        line.nLineType = CwLineMovement;
        pages << line;
        ++monthLines;
    }
    return int(pages.size());
}

// Leaves pages as they are unless a standard book over reviewed rows, by period, covers a whole
// year no later than the closed one. The closed period text starts with year and month: 202406
// gives closed year 2024, so a book of 2025 gets no such line.
int AddCarryForwardLine(const LedgerSelection& selection, const CwBookLayout& layout, CCwPageArray& pages)
{
    if (BookKindFamily(layout.nKind) != QoBookStandard || !selection.reviewedOnly || !layout.bByPeriod)
        return int(pages.size());
    const QString closed = GetQosetServices().GetClosedPeriodText(false);
    const int closedYear = StrToInt(closed.left(4));
    const int year = StrToInt(layout.sYear);
    if (year > closedYear)
        return int(pages.size());
    CVrlMonth own(layout.db, selection.book, layout.sYear);
    const CVrlMonth& calendar = layout.calendar ? *layout.calendar : own;
    // The whole year is required, either as months 01 to 12 or as days equal to the calendar's
    // first and last date of the year.
    if (layout.sDays[0].isEmpty()) {
        if (layout.sMonths[0] != QLatin1String("01") || layout.sMonths[1] != QLatin1String("12"))
            return int(pages.size());
    } else {
        if (layout.sYear + layout.sMonths[0] + layout.sDays[0] != calendar.GetPeriodDate(layout.sYear, false)
            || layout.sYear + layout.sMonths[1] + layout.sDays[1] != calendar.GetPeriodDate(layout.sYear, true))
            return int(pages.size());
    }
    // In the open year with months still open the balance is carried only into an existing
    // next year's data file.
    if (year == GetCurrentYear() && closedYear == year && StrToInt(closed.mid(4, 2)) != 12
        && GetQosetServices().GetNextYearFileName().isEmpty())
        return int(pages.size());
    if (pages.isEmpty() || StrToInt(yearOf(pages.last().sTT)) > closedYear)
        return int(pages.size());
    const CCwPage& last = pages.last();
    // A zero balance leaves nothing to carry over. Formats 0 to 5 test the balance values chosen
    // by the format, while format 6 goes through all values of the last line and is content with
    // one above 0.000001 in magnitude.
    if (layout.nFormat <= 5) {
        if (last.IsBalanceZero(layout.nFormat))
            return int(pages.size());
    } else if (layout.nFormat == 6) {
        bool any = false;
        for (double v : last.arAmount)
            any = any || std::fabs(v) > 1e-6;
        if (!any)
            return int(pages.size());
    }
    // The new line has as many amounts as the first one, and they stay zero: text and date mark
    // the carry-over without repeating the balance.
    CCwPage line(pages.first().Count());
    line.sT = calendar.GetPeriodDate(layout.sYear, true);
    line.sTT = layout.sYear + QStringLiteral("12");
    line.sMRY = QStringLiteral("    结转下年");
    line.nLineType = CwLineCarryForward;
    pages << line;
    return int(pages.size());
}
