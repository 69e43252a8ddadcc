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

bool ReadOpeningDate(const CwBookRequest& request, QString& month, QString& date)
{
    const QString latest = request.db->GetText(
        QStringLiteral("max(%1) From %2 Where %3")
            .arg(concatSql(QStringLiteral("rtrim(TT)"), QStringLiteral("rtrim(T)")), request.TableName(),
                 CwBroughtForwardCondition(request, QString())));
    if (latest.isEmpty())
        return false;
    month = latest.left(6);
    date = latest.mid(6);
    return true;
}

bool CwBookRequest::HasActiveFilter() const
{
    return BookKindFamily(nKind) == QoBookActive
        && (!sTextFilter.isEmpty() || !sAmountRange[0].isEmpty() || !sAmountRange[1].isEmpty());
}

QString CwBookRequest::TableName() const
{
    return CCwBill::GetBookTableName(false, nBook, BookKindFamily(nKind) == QoBookCashFlow ? 1 : 0);
}

LedgerSelection CwBookRequest::Selection() const
{
    const int flag = BookKindFamily(nKind) == QoBookCashFlow ? -1 : nFlagFilter;
    return BookSelection(nBook, account.GetUnit(), account, true, true, flag, flag, bWithUnreviewed, 0);
}

int BuildBookPages(const CwBookRequest& given, CCwPageArray& pages)
{
    pages.clear();
    CwBookRequest request(given);
    if (BookKindFamily(request.nKind) == QoBookCashFlow)
        request.nFlagFilter = -1;
    CCwPage blank(CwStandardAmounts);
    if (BookKindFamily(request.nKind) <= QoBookActive && request.nFormat == 6) {
        QList<CQords> none;
        QList<CQords>& columns = request.columns ? *request.columns : none;
        request.columns = &columns;
        blank.Reset(int(columns.size()) + 1);
        if (BuildMultiColumnOpening(request, blank) == 1) {
            blank.nLineType = CwLineOpening;
            pages << blank;
        }
        if (request.bSummary)
            BuildMultiColumnMonthLines(request, pages);
        else
            BuildMultiColumnDetailLines(request, pages);
        FinishMultiColumnColumns(columns, pages);
        return int(pages.size());
    }
    if (BuildOpeningLine(request, blank) == 1) {
        blank.nLineType = CwLineOpening;
        pages << blank;
    }
    if (request.bSummary)
        BuildMonthSummaryLines(request, pages);
    else
        BuildDetailLines(request, pages);
    return int(pages.size());
}

int BuildOpeningLine(const CwBookRequest& request, CCwPage& line)
{
    if (request.HasActiveFilter())
        return 0;
    line.Reset(-1);
    CQodbs* db = request.db;
    const QString table = request.TableName();
    const bool byDays = !request.sDays[0].isEmpty();
    if (request.bByPeriod) {
        if (!byDays) {
            line.sTT = request.sYear + request.sMonths[0];
            line.sT = request.calendar ? request.calendar->GetPeriodDate(line.sTT, false) : line.sTT + QStringLiteral("01");
        } else {
            line.sT = request.sYear + request.sMonths[0] + request.sDays[0];
            line.sTT = request.calendar ? request.calendar->GetPeriodOfDate(line.sT) : line.sT.left(6);
        }
    } else if (!ReadOpeningDate(request, line.sTT, line.sT)) {
        return 0;
    }
    line.sMRY = QStringLiteral("    %1初余额").arg(line.sTT.mid(4, 2) == QLatin1String("01") ? QStringLiteral("年") : QStringLiteral("期"));
    const QString stored =
        db->GetText(QStringLiteral("max(MRY) From %1 Where %2").arg(table, CwOpeningRowsOnCondition(request, line.sT)));
    if (!stored.isEmpty())
        line.sMRY = stored;

    const QString sql = QStringLiteral("Select F,sum(NU),sum(WB),sum(MY),rtrim(ye),\aMid\b(TT,1,4) From %1 "
                                       "Where %2 Group By ye,F,\aMid\b(TT,1,4)")
                            .arg(table, CwBroughtForwardCondition(request, byDays ? line.sT : line.sTT));
    QStringList cols[6];
    const int n = db->QueryColumns(sql, cols, 6);
    if (n <= 0)
        return 0;
    for (int i = 0; i < n; ++i) {
        const int f = cols[0].at(i).trimmed().toInt();
        const double quantity = cols[1].at(i).toDouble();
        const double foreign = cols[2].at(i).toDouble();
        const double amount = cols[3].at(i).toDouble();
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
    line.UpdatePrices();
    return 1;
}

int BuildDetailLines(const CwBookRequest& request, CCwPageArray& pages)
{
    CCwPageArray lines;
    QueryDetailLines(request, pages, lines);
    CVrlMonth calendar(request.db, request.nBook);
    AddPeriodTotals(request.calendar ? *request.calendar : calendar, -1, pages, lines);
    AddCarryForwardLine(request, pages);
    return int(pages.size());
}

bool PassesActiveFilter(const CwBookRequest& request, const CQords& row)
{
    if (BookKindFamily(request.nKind) != QoBookActive)
        return true;
    if (!request.sTextFilter.isEmpty() && !row.GetStr(CCwBill::ColSummary).contains(request.sTextFilter))
        return false;
    const double my = row.GetDouble(CCwBill::ColAmount);
    if (!request.sAmountRange[0].isEmpty() && my <= StrToDouble(request.sAmountRange[0]) - kCwZero)
        return false;
    if (!request.sAmountRange[1].isEmpty() && StrToDouble(request.sAmountRange[1]) + kCwZero <= my)
        return false;
    return true;
}

void SetCwPeriodRange(const CwBookRequest& request, const CCwPageArray& pages, bool fromRequest, LedgerSelection& s)
{
    const bool firstDays = !request.sDays[0].isEmpty();
    s.from.clear();
    s.to.clear();
    if (fromRequest)
        s.from = request.sYear + request.sMonths[0] + (firstDays ? request.sDays[0] : QString());
    else if (!pages.isEmpty())
        s.from = firstDays ? pages.first().sT : pages.first().sTT;
    if (request.bByPeriod)
        s.to = request.sYear + request.sMonths[1] + request.sDays[1];
}

QString CwBroughtForwardCondition(const CwBookRequest& request, const QString& before)
{
    LedgerSelection s = request.Selection();
    if (before.isEmpty()) {
        s.rows = LedgerSelection::Openings;
    } else {
        s.from = before;
        s.broughtForward = true;
    }
    return BuildLedgerWhere(s).Inline();
}

QString CwOpeningRowsOnCondition(const CwBookRequest& request, const QString& date)
{
    LedgerSelection s = request.Selection();
    s.rows = LedgerSelection::Openings;
    s.from = s.to = date;
    return BuildLedgerWhere(s).Inline();
}

QString CwMovementsCondition(const CwBookRequest& request, const CCwPageArray& pages)
{
    LedgerSelection s = request.Selection();
    s.rows = LedgerSelection::Movements;
    SetCwPeriodRange(request, pages, false, s);
    return BuildLedgerWhere(s).Inline();
}

int SelectCwDetailRows(const CwBookRequest& request, const CCwPageArray& pages, QList<CQords>& rows)
{
    LedgerSelection s = request.Selection();
    s.rows = LedgerSelection::Movements;
    SetCwPeriodRange(request, pages, request.bByPeriod && request.HasActiveFilter(), s);
    const int group = BookKindFamily(request.nKind) == QoBookCashFlow ? 1 : 0;
    if (SelectLedgerLines(request.db, s, group, rows) < 0)
        rows.clear();
    if (request.nKind == QoBookCashReceipts)
        BuildCounterAccountRows(request.db, request.account, rows);
    CollapseAuxiliaryLines(request.bKeepAuxLines || request.nBook != QoLedgerBook1, rows);
    return int(rows.size());
}

void QueryDetailLines(const CwBookRequest& request, const CCwPageArray& pages, CCwPageArray& lines)
{
    QList<CQords> rows;
    SelectCwDetailRows(request, pages, rows);
    const bool parentUnit = !CheckLeafUnit(request.account.GetUnit(), request.db);
    for (CQords& row : rows) {
        if (!PassesActiveFilter(request, row))
            continue;
        if (parentUnit)
            row.GetStr(CCwBill::ColSummary) = QStringLiteral("%1 %2").arg(row.GetUnit(), row.GetStr(CCwBill::ColSummary));
        CCwPage line(CwStandardAmounts);
        line.LoadFromRecord(row);
        if (request.nBook == QoLedgerBook2)
            line.sDH = CCwBill(row).GetDocumentNumberText();
        lines << line;
    }
}

int CollapseAuxiliaryLines(bool dropZero, QList<CQords>& rows)
{
    CompactBookRows(dropZero, rows);
    return int(rows.size());
}

int AddPeriodTotals(const CVrlMonth& calendar, int nColumns, CCwPageArray& pages, const CCwPageArray& given)
{
    const bool standard = nColumns < 0;
    CCwPage year(standard ? CwStandardAmounts : nColumns + 1);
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
            if (monthLines > 1)
                pages << month;
            if (monthLines > 0 && (standard ? monthsOfYear > 1 : monthsOfYear > 0))
                pages << year;
            if (i == n)
                break;
            monthLines = 0;
            const QString& tt = lines.at(i).sTT;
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

int AddCarryForwardLine(const CwBookRequest& request, CCwPageArray& pages)
{
    if (BookKindFamily(request.nKind) != QoBookStandard || request.bWithUnreviewed || !request.bByPeriod)
        return int(pages.size());
    const QString closed = GetQosetServices().GetClosedPeriodText(false);
    const int closedYear = StrToInt(closed.left(4));
    const int year = StrToInt(request.sYear);
    if (year > closedYear)
        return int(pages.size());
    CVrlMonth own(request.db, request.nBook, request.sYear);
    const CVrlMonth& calendar = request.calendar ? *request.calendar : own;
    if (request.sDays[0].isEmpty()) {
        if (request.sMonths[0] != QLatin1String("01") || request.sMonths[1] != QLatin1String("12"))
            return int(pages.size());
    } else {
        if (request.sYear + request.sMonths[0] + request.sDays[0] != calendar.GetPeriodDate(request.sYear, false)
            || request.sYear + request.sMonths[1] + request.sDays[1] != calendar.GetPeriodDate(request.sYear, true))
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
    if (request.nFormat <= 5) {
        if (last.IsBalanceZero(request.nFormat))
            return int(pages.size());
    } else if (request.nFormat == 6) {
        bool any = false;
        for (double v : last.arAmount)
            any = any || std::fabs(v) > 1e-6;
        if (!any)
            return int(pages.size());
    }
    CCwPage line(pages.first().Count());
    line.sT = calendar.GetPeriodDate(request.sYear, true);
    line.sTT = request.sYear + QStringLiteral("12");
    line.sMRY = QStringLiteral("    结转下年");
    line.nLineType = CwLineCarryForward;
    pages << line;
    return int(pages.size());
}
